/*
 * Works out how a subtitle's bytes are encoded and whether they are SAMI, then turns them into
 * UTF-8 text for the player. InspectSubtitle takes the code page from a byte-order mark, or else
 * from whether text::IsUtf8 accepts the bytes, and it looks for "<sami" among the first
 * characters. SubtitleForPlayer and TextSubtitleForPlayer start from that result, skip the same
 * mark through DetectBom and BomSize, and decode with DecodeText. SAMI text is counted and cut by
 * its "<sync" tags in the raw bytes, so the part past MaxSubtitleCues is never decoded. The Read…
 * and Inspect…File forms read the file, capped at MaxSubtitleBytes, and pass its bytes on.
 */
#include "video/SubtitleFile.h"

#include "base/UserFile.h"
#include "text/CodePage.h"
#include "text/TextHelpers.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace video {
namespace {

// The byte-order marks recognised; None covers every other start, including buffers too short to
// hold a mark.
enum class Bom { None, Utf8, Utf16Le, Utf16Be };

Bom DetectBom(const unsigned char* p, std::size_t size)
{
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return Bom::Utf8;
    if (size >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        return Bom::Utf16Le;
    if (size >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        return Bom::Utf16Be;
    return Bom::None;
}

// The first characters of the text as lower-case ASCII; other characters
// become '?', so that only the tag itself can match.
std::string AsciiPrefix(const unsigned char* p, std::size_t size, Bom bom)
{
    std::string out;
    // UTF-16 text is read two bytes per character, so the 4096-character window covers up to 8192
    // bytes and a trailing odd byte is ignored.
    const std::size_t unit = (bom == Bom::Utf16Le || bom == Bom::Utf16Be) ? 2 : 1;
    const std::size_t count = std::min(size / unit, SamiTagWindow);
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Rebuilding the whole UTF-16 unit matters: a unit such as 0x013C has '<' in its low byte
        // but is not '<', and it becomes '?' here.
        unsigned code = p[i * unit];
        if (bom == Bom::Utf16Le)
            code = p[i * 2] | (p[i * 2 + 1] << 8);
        else if (bom == Bom::Utf16Be)
            code = (p[i * 2] << 8) | p[i * 2 + 1];
        char ch = code < 0x80 ? static_cast<char>(code) : '?';
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
        out.push_back(ch);
    }
    return out;
}

// codePage is one of the names InspectSubtitle sets; any name other than cp949 and the two UTF-16
// names is decoded as UTF-8.
QString DecodeText(const char* kept, qsizetype keptSize, const char* codePage)
{
    if (!std::strcmp(codePage, "cp949"))
        return text::FromCodePage949(kept, keptSize);
    QStringDecoder decoder(!std::strcmp(codePage, "utf-16le") ? QStringConverter::Utf16LE
                               : !std::strcmp(codePage, "utf-16be") ? QStringConverter::Utf16BE
                                                                   : QStringConverter::Utf8);
    return decoder.decode(QByteArrayView(kept, keptSize));
}

// Bytes to skip before the text: 3 for the UTF-8 mark, 2 for either UTF-16 mark, 0 without one.
std::size_t BomSize(Bom bom) { return bom == Bom::Utf8 ? 3 : bom == Bom::None ? 0 : 2; }

} // namespace

TSubtitleInfo InspectSubtitle(const char* data, std::size_t size)
{
    TSubtitleInfo info;
    if (!data || size == 0)
        return info;
    auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const Bom bom = DetectBom(bytes, size);
    const std::size_t skip = BomSize(bom);
    const unsigned char* text = bytes + skip;
    const std::size_t length = size - skip;

    switch (bom) {
    case Bom::Utf16Le: info.CodePage = "utf-16le"; break;
    case Bom::Utf16Be: info.CodePage = "utf-16be"; break;
    case Bom::Utf8: info.CodePage = "utf-8"; break;
    case Bom::None:
        // Without a mark the whole text decides: UTF-8 if text::IsUtf8 accepts it, else code page
        // 949. fromRawData wraps the bytes without copying them.
        info.CodePage = text::IsUtf8(QByteArray::fromRawData(reinterpret_cast<const char*>(text), qsizetype(length))) ? "utf-8" : "cp949";
        break;
    }
    // Matches "<sami" anywhere in the window with letter case ignored, so leading blanks or other
    // text before the tag still count.
    info.IsSami = AsciiPrefix(text, length, bom).find("<sami") != std::string::npos;
    return info;
}

std::optional<TSubtitleInfo> InspectSubtitleFile(const QString& path)
{
    // Opening a named pipe would wait for a writer; only plain files are read.
    const base::UserFileBytes read = base::ReadUserFile(path, std::int64_t(MaxSubtitleBytes));
    if (!read.Ok())
        return std::nullopt;
    return InspectSubtitle(read.Bytes.constData(), static_cast<std::size_t>(read.Bytes.size()));
}

std::optional<TPlayerSubtitle> SubtitleForPlayer(const char* data, std::size_t size)
{
    const TSubtitleInfo info = InspectSubtitle(data, size);
    if (!info.IsSami)
        return std::nullopt;
    auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const Bom bom = DetectBom(bytes, size);
    const std::size_t begin = BomSize(bom);

    // The cues are counted, and the text cut, in the bytes themselves, so
    // that what is left out is never decoded. "<" starts a character in
    // every code page here: a tag found in the bytes is a tag of the text.
    const std::size_t unit = bom == Bom::Utf16Le || bom == Bom::Utf16Be ? 2 : 1;
    const std::size_t low = bom == Bom::Utf16Be ? 1 : 0; // where a code unit's ASCII byte is
    // Gives the lower-cased ASCII byte of the code unit at `at`, or -1 when the other byte of a
    // UTF-16 unit is non-zero. Bytes of 0x80 and up never equal a tag letter.
    const auto asciiAt = [&](std::size_t at) -> int {
        if (unit == 2 && bytes[at + 1 - low] != 0)
            return -1;
        const int c = bytes[at + low];
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    };
    static constexpr char sync[] = "<sync";
    TPlayerSubtitle subtitle;
    // end is rounded down to whole code units: 2 + 7 bytes of UTF-16 give end 8, which drops the
    // odd last byte from both the search and the kept text.
    std::size_t end = begin + (size - begin) / unit * unit;
    for (std::size_t at = begin; at + 5 * unit <= end; at += unit) {
        std::size_t k = 0;
        while (k < 5 && asciiAt(at + k * unit) == sync[k])
            ++k;
        if (k < 5)
            continue;
        // Meeting a tag once the limit is reached cuts the text just before that tag. With
        // MaxSubtitleCues at 16384, the 16385th "<sync" ends the kept bytes and Cues stays at
        // 16384.
        if (subtitle.Cues == MaxSubtitleCues) {
            end = at;
            subtitle.Cut = true;
            break;
        }
        ++subtitle.Cues;
    }

    const char* kept = data + begin;
    const qsizetype keptSize = qsizetype(end - begin);
    QString text = DecodeText(kept, keptSize, info.CodePage);
    text.remove(QChar(0));
    // Only a cut text gets the closing tags, because the cut also drops the file's own end tags.
    if (subtitle.Cut)
        text += QStringLiteral("\n</BODY>\n</SAMI>\n");
    subtitle.Utf8 = text.toUtf8();
    return subtitle;
}

std::optional<TPlayerSubtitle> ReadSubtitleForPlayer(const QString& path)
{
    const base::UserFileBytes read = base::ReadUserFile(path, std::int64_t(MaxSubtitleBytes));
    if (!read.Ok())
        return std::nullopt;
    return SubtitleForPlayer(read.Bytes.constData(), static_cast<std::size_t>(read.Bytes.size()));
}

std::optional<TPlayerSubtitle> TextSubtitleForPlayer(const char* data, std::size_t size)
{
    // Unlike SubtitleForPlayer, any text is accepted and decoded whole; Cues stays 0 and Cut stays
    // false.
    if (!data || size == 0)
        return std::nullopt;
    const TSubtitleInfo info = InspectSubtitle(data, size);
    const std::size_t begin = BomSize(DetectBom(reinterpret_cast<const unsigned char*>(data), size));
    QString text = DecodeText(data + begin, qsizetype(size - begin), info.CodePage);
    text.remove(QChar(0));
    if (text.trimmed().isEmpty())
        return std::nullopt;
    TPlayerSubtitle subtitle;
    subtitle.Utf8 = text.toUtf8();
    return subtitle;
}

std::optional<TPlayerSubtitle> ReadTextSubtitleForPlayer(const QString& path)
{
    const base::UserFileBytes read = base::ReadUserFile(path, std::int64_t(MaxSubtitleBytes));
    if (!read.Ok())
        return std::nullopt;
    return TextSubtitleForPlayer(read.Bytes.constData(), static_cast<std::size_t>(read.Bytes.size()));
}

} // namespace video
