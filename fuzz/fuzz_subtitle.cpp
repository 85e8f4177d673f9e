// The subtitle check the video player runs on the .smi file beside a video,
// and the text it hands the player, on arbitrary bytes. Qt's own UTF-8
// decoder is the oracle for the character-set guess.
#include "video/SubtitleFile.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool StartsWith(const std::uint8_t* data, std::size_t size, const char* prefix, std::size_t length)
{
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto info = video::InspectSubtitle(reinterpret_cast<const char*>(data), size);
    const char* page = info.CodePage;
    Check(!std::strcmp(page, "utf-8") || !std::strcmp(page, "cp949") || !std::strcmp(page, "utf-16le")
          || !std::strcmp(page, "utf-16be"));

    const bool utf16 = StartsWith(data, size, "\xFF\xFE", 2) || StartsWith(data, size, "\xFE\xFF", 2);
    const bool utf8Bom = StartsWith(data, size, "\xEF\xBB\xBF", 3);
    if (!utf16 && !utf8Bom) {
        // Stateless: a sequence cut off at the end is an error, not state kept for more.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        (void)text;
        Check(!std::strcmp(page, decoder.hasError() ? "cp949" : "utf-8"));
        // A SAMI verdict needs the tag in the bytes themselves.
        if (info.IsSami) {
            const QByteArray lower = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).toLower();
            Check(lower.contains("<sami"));
        }
    }
    // What the player gets: SAMI only, valid UTF-8 without zero bytes, and
    // no more cues than the limit.
    const auto subtitle = video::SubtitleForPlayer(reinterpret_cast<const char*>(data), size);
    Check(subtitle.has_value() == info.IsSami);
    if (subtitle) {
        Check(!subtitle->Utf8.contains('\0'));
        QStringDecoder strict(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        (void)strict.decode(subtitle->Utf8);
        Check(!strict.hasError());
        Check(subtitle->Cues <= video::MaxSubtitleCues);
        Check(!subtitle->Cut || subtitle->Cues == video::MaxSubtitleCues);
        Check(std::size_t(subtitle->Utf8.toLower().count("<sync")) >= subtitle->Cues);
    }
    return 0;
}
