/*
 * Reads an ID3v2 tag from the start of a stream. ReadFromStream clears the object, then ReadHeader
 * parses the ten-byte header and skips any extended header. The body is read into memory,
 * resynchronised when flagged, and ReadFrames splits it into frames until it meets padding.
 * FrameID, FindPicture and GetPicture then find attached pictures by the id for the tag's version.
 * Exceptions during reading become TagError, a log warning and a call to the notice set with
 * SetErrorNotice, which is shared process-wide under a mutex.
 */
#include "tags/ID3v2Tag.h"

#include "tags/FrameTypeTable.h"
#include "tags/TagBytes.h"
#include "tags/TagsLog.h"

#include <algorithm>
#include <exception>
#include <mutex>

namespace tags {
namespace {

constexpr int kHeaderSize = 10;
constexpr int kFooterSize = 10;

// Function-local statics, so the lock and the notice are built on first use, whatever order other
// files' statics are initialised in.
std::mutex& NoticeLock()
{
    static std::mutex lock;
    return lock;
}

ErrorNotice& Notice()
{
    static ErrorNotice notice;
    return notice;
}

void ShowErrorNotice(const QString& message)
{
    // The callback is copied under the lock and called after the lock is released, so a notice
    // that itself calls SetErrorNotice does not deadlock on the non-recursive mutex.
    ErrorNotice notice;
    {
        std::lock_guard guard(NoticeLock());
        notice = Notice();
    }
    if (notice)
        notice(QStringLiteral("Error"), message);
}

} // namespace

void SetErrorNotice(ErrorNotice notice)
{
    std::lock_guard guard(NoticeLock());
    Notice() = std::move(notice);
}

TID3v2Tag::TID3v2Tag() : CodePage(DefaultCodePage()) {}

void TID3v2Tag::Clear()
{
    Version = 3;
    Revision = 0;
    TagSize = 0;
    PaddingSize = 0;
    Exists = false;
    PaddingFound = true;
    FlagUnsynchronised = FlagCompression = FlagExtendedHeader = false;
    FlagExperimental = FlagFooter = FlagUnknown = false;
    Frames.clear();
}

int TID3v2Tag::ReadFromStream(base::Stream& stream)
{
    // Clearing first means no flag, size or frame from an earlier read outlives this one.
    Clear();
    try {
        std::int64_t bodySize = 0;
        const int code = ReadHeader(stream, bodySize);
        if (!Exists || code != TagOk)
            return code;
        // Only the frames and padding are read: not the footer, nor the audio
        // that follows the tag, whose bytes must never be taken for a frame.
        QByteArray body = bytes::ReadUpTo(stream, bodySize);
        // Positive when the file ends inside the claimed body; ReadFrames counts these absent
        // bytes as padding.
        const std::int64_t missingBytes = bodySize - body.size();
        if (Version != 4 && FlagUnsynchronised)
            body = bytes::Resynchronise(body);
        base::MemoryStream bodyStream(std::move(body));
        return ReadFrames(bodyStream, missingBytes);
    } catch (const std::exception& e) {
        qCWarning(lcTags) << "ID3v2 tag not read:" << e.what();
        ShowErrorNotice(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        qCWarning(lcTags) << "ID3v2 tag not read: unknown exception";
        ShowErrorNotice(QStringLiteral("Unknown error while reading the tag"));
    }
    // Reached only after an exception, once the warning is logged and the notice is shown.
    return TagError;
}

int TID3v2Tag::ReadHeader(base::Stream& stream, std::int64_t& bodySize)
{
    unsigned char h[kHeaderSize];
    // The tag is looked for at byte 0 only, whatever the stream's position was.
    stream.SetPosition(0);
    if (!stream.ReadExact(h, kHeaderSize))
        return TagReadError;
    if (h[0] != 'I' || h[1] != 'D' || h[2] != '3')
        return NoTag;
    if (h[3] < 2 || h[3] > 4)
        return UnsupportedVersion;
    // Syncsafe size that excludes header and footer: bytes 00 00 02 01 give 2*128+1 = 257, so
    // TagSize becomes 267.
    const std::int64_t sizeField = (std::int64_t(h[6]) << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
    TagSize = static_cast<int>(sizeField + kHeaderSize);
    Exists = true;

    const std::uint8_t flags = h[5];
    int code = TagOk;
    FlagUnsynchronised = (flags & 0x80) != 0;
    if (h[3] == 2) {
        FlagCompression = (flags & 0x40) != 0;
        FlagUnknown = (flags & 0x3F) != 0;
        // Exists is already true, so the caller gets CompressedTag for a tag whose frames are
        // never read.
        if (FlagCompression)
            code = CompressedTag;
    } else {
        FlagExtendedHeader = (flags & 0x40) != 0;
        FlagExperimental = (flags & 0x20) != 0;
        if (h[3] == 3) {
            FlagUnknown = (flags & 0x1F) != 0;
        } else {
            FlagFooter = (flags & 0x10) != 0;
            FlagUnknown = (flags & 0x0F) != 0;
            if (FlagFooter)
                TagSize += kFooterSize;
        }
    }
    Version = h[3];
    Revision = h[4];

    std::int64_t extendedSize = 0;
    if (FlagExtendedHeader) {
        unsigned char e[4];
        if (!stream.ReadExact(e, 4))
            return TagReadError;
        // Version 4 counts the whole extended header, version 3 only what
        // follows its size; a version 4 size below 4 skips nothing.
        const std::int64_t skip = Version == 4 ? std::max<std::int64_t>(std::int64_t(bytes::Syncsafe(e)) - 4, 0)
                                               : std::int64_t(bytes::BigEndian(e, 4));
        // Some taggers set the flag on tags that have no extended header: a
        // size that does not fit in the tag means the frames start at byte 10.
        if (4 + skip <= sizeField) {
            stream.Seek(skip, base::SeekOrigin::Current);
            extendedSize = 4 + skip;
        } else {
            // The four size bytes are given back and no extended size is subtracted from the body.
            stream.SetPosition(kHeaderSize);
        }
    }
    bodySize = std::max<std::int64_t>(sizeField - extendedSize, 0);
    return code;
}

int TID3v2Tag::ReadFrames(base::Stream& body, std::int64_t missingBytes)
{
    // Clear leaves this true; here it stays false when the body ends exactly after the last frame.
    PaddingFound = false;
    const qsizetype idLength = Version == 2 ? 3 : 4;
    Frames.clear();
    const std::int64_t end = body.Size();
    while (body.Position() < end) {
        const std::int64_t idStart = body.Position();
        const QByteArray id = bytes::ReadUpTo(body, idLength);
        // The first id that IsValidId rejects ends the frames; everything from it onward is
        // padding.
        if (!TID3v2Frame::IsValidId(id, Version)) {
            // Counted as it lies in the file, including any bytes the file
            // lacks at its end.
            PaddingSize = static_cast<int>(end - idStart + missingBytes);
            PaddingFound = true;
            break;
        }
        auto frame = std::make_unique<TID3v2Frame>(id, Version);
        // A frame whose data runs past the body ends the read; frames already pushed stay in
        // Frames.
        if (!frame->ReadFrame(body))
            return TagReadError;
        // Each frame takes the tag's code page settings as they are now; SetUseCodePage changes
        // them later.
        frame->CodePage = CodePage;
        frame->UseCodePage = UseCodePage;
        Frames.push_back(std::move(frame));
    }
    return TagOk;
}

QByteArray TID3v2Tag::FrameID(int frameType) const
{
    if (frameType < 0 || frameType >= static_cast<int>(FrameTypeTable.size()))
        return {};
    const TFrameType& row = FrameTypeTable[static_cast<std::size_t>(frameType)];
    switch (Version) {
    case 2: return row.V22;
    case 3: return row.V23;
    case 4: return row.V24;
    default: return {};
    }
}

int TID3v2Tag::FindPicture(const QString& description) const
{
    const QByteArray pictureId = FrameID(AttachedPictureFrameType);
    // With "*" the first picture frame wins, whatever its description.
    const bool any = description == QLatin1String("*");
    for (std::size_t i = 0; i < Frames.size(); ++i) {
        if (Frames[i]->ID != pictureId)
            continue;
        // The description is decoded afresh from each candidate frame's data.
        if (any || Frames[i]->PictureParts().Description == description)
            return static_cast<int>(i);
    }
    return -1;
}

bool TID3v2Tag::GetPicture(base::Stream& stream, const QString& description, QByteArray& mime) const
{
    mime.clear();
    const int index = FindPicture(description);
    if (index < 0)
        return false;
    // ExtractPicture also yields the type and description, which GetPicture does not pass on.
    std::uint8_t pictureType = 0;
    QString pictureDescription;
    return Frames[static_cast<std::size_t>(index)]->ExtractPicture(stream, mime, pictureType, pictureDescription);
}

void TID3v2Tag::SetUseCodePage(bool value)
{
    // Reaches frames already read; ReadFrames copies the value into frames read later.
    UseCodePage = value;
    for (auto& frame : Frames)
        frame->UseCodePage = value;
}

} // namespace tags
