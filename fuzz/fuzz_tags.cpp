// Arbitrary bytes through the album art path: ReadFromStream, GetPicture,
// and the text and picture decoding of every frame read.
#include "base/Stream.h"
#include "tags/CodePageTable.h"
#include "tags/ID3v2Tag.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Memory streams never throw, so the error notice means a fault.
    static const bool noticeSet = [] {
        tags::SetErrorNotice([](const QString&, const QString&) { std::abort(); });
        return true;
    }();
    (void)noticeSet;

    base::MemoryStream stream(data, static_cast<std::int64_t>(size));
    tags::TID3v2Tag tag;
    if (size % 2 == 1) {
        tag.CodePage = tags::CodePageTable[data[size - 1] % tags::CodePageTable.size()].ToCodePage();
        tag.SetUseCodePage(true);
    }
    tag.ReadFromStream(stream);

    base::MemoryStream cover;
    QByteArray mime;
    tag.GetPicture(cover, QStringLiteral("*"), mime);
    tag.FindPicture(QStringLiteral("back"));

    for (const auto& frame : tag.Frames) {
        const QByteArray& bytes = frame->DataBytes;
        if (!bytes.isEmpty())
            frame->DecodeText(1, bytes.size() - 1, static_cast<std::uint8_t>(bytes[0]));
        base::MemoryStream picture;
        std::uint8_t pictureType = 0;
        QString description;
        frame->ExtractPicture(picture, mime, pictureType, description);
    }
    return 0;
}
