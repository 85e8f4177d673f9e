#include "tags/ID3v2Frames.h"

#include "tags/TagBytes.h"
#include "text/CodePage.h"

#include <algorithm>
#include <cstring>

namespace tags {
namespace {

// Format-flag bits, the last header byte.
constexpr std::uint8_t kGrouping23 = 0x20;
constexpr std::uint8_t kUnsupported23 = 0xDF; // compression, encryption, undefined bits
constexpr std::uint8_t kGrouping24 = 0x40;
constexpr std::uint8_t kUnsynchronised24 = 0x02;
constexpr std::uint8_t kLengthIndicator24 = 0x01;
constexpr std::uint8_t kUnsupported24 = 0xBC;

int KnownEncoding(int encoding)
{
    return encoding >= Latin1Encoding && encoding <= Utf8Encoding ? encoding : Latin1Encoding;
}

bool IsTwoByteEncoding(int encoding)
{
    return encoding == Utf16WithMarkEncoding || encoding == Utf16BigEndianEncoding;
}

QString Utf16Text(const unsigned char* p, qsizetype chars, bool bigEndian)
{
    QString text(chars, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < chars; ++i, p += 2)
        out[i] = QChar(bigEndian ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]));
    return text;
}

// Removes characters up to and including the space at both ends.
QString TrimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

// Whether a frame may end `offset` bytes past the stream's position: on the
// end of the tag, on a frame id, or on zero padding that runs to the end.
// The position is left where it was.
bool FrameCanEndAt(base::Stream& stream, std::int64_t offset, std::int64_t remaining)
{
    if (offset >= remaining)
        return offset == remaining;
    const std::int64_t start = stream.Position();
    stream.Seek(offset, base::SeekOrigin::Current);
    const QByteArray id = bytes::ReadUpTo(stream, 4);
    bool fits = id.size() == 4 && TID3v2Frame::IsValidId(id, 4);
    if (!fits) {
        fits = !id.isEmpty() && id.count('\0') == id.size();
        for (std::int64_t left = remaining - offset - id.size(); fits && left > 0;) {
            const QByteArray more = bytes::ReadUpTo(stream, std::min<std::int64_t>(left, 4096));
            fits = !more.isEmpty() && more.count('\0') == more.size();
            left -= more.size();
        }
    }
    stream.SetPosition(start);
    return fits;
}

// Some widely used taggers write version 2.4 frame sizes as plain big-endian
// numbers. The syncsafe reading stands unless no frame could follow where it
// ends while one could follow where the plain reading ends. Decided frame by
// frame, as such taggers keep syncsafe sizes in frames they did not write.
std::int64_t Version4FrameSize(base::Stream& stream, const unsigned char* sizeBytes)
{
    const std::int64_t syncsafe = bytes::Syncsafe(sizeBytes);
    const std::int64_t plain = bytes::BigEndian(sizeBytes, 4);
    const std::int64_t remaining = bytes::Remaining(stream);
    if (plain == syncsafe || remaining < 0 || FrameCanEndAt(stream, syncsafe, remaining)
        || !FrameCanEndAt(stream, plain, remaining))
        return syncsafe;
    return plain;
}

} // namespace

TID3v2Frame::TID3v2Frame(const QByteArray& id, std::uint8_t version)
    : Version(version), CodePage(DefaultCodePage())
{
    const qsizetype idLength = version == 2 ? 3 : 4;
    ID = IsValidId(id, version) ? id : QByteArray(idLength, 'X');
    HeaderBytes = QByteArray(version == 2 ? 6 : 10, '\0');
    std::memcpy(HeaderBytes.data(), ID.constData(), static_cast<size_t>(idLength));
}

bool TID3v2Frame::IsValidId(QByteArrayView id, std::uint8_t version)
{
    if (id.size() != (version == 2 ? 3 : 4))
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
}

bool TID3v2Frame::ReadFrame(base::Stream& stream)
{
    const qsizetype idLength = ID.size();
    // A stream that ends inside the header leaves the rest of it zero.
    const QByteArray rest = bytes::ReadUpTo(stream, HeaderBytes.size() - idLength);
    std::memcpy(HeaderBytes.data() + idLength, rest.constData(), static_cast<size_t>(rest.size()));
    const auto* header = reinterpret_cast<const unsigned char*>(HeaderBytes.constData());

    std::int64_t size = 0;
    bool grouped = false;
    bool unsynchronised = false;
    bool lengthIndicator = false;
    if (Version == 2) {
        size = bytes::BigEndian(header + 3, 3);
    } else if (Version == 3) {
        const std::uint8_t flags = header[9];
        size = bytes::BigEndian(header + 4, 4);
        Supported = (flags & kUnsupported23) == 0;
        grouped = (flags & kGrouping23) != 0;
    } else {
        const std::uint8_t flags = header[9];
        size = Version4FrameSize(stream, header + 4);
        Supported = (flags & kUnsupported24) == 0;
        grouped = (flags & kGrouping24) != 0;
        unsynchronised = (flags & kUnsynchronised24) != 0;
        lengthIndicator = (flags & kLengthIndicator24) != 0;
    }

    QByteArray data;
    if (unsynchronised)
        data = bytes::Resynchronise(bytes::ReadUpTo(stream, size));
    else if (!bytes::ReadExactly(stream, size, data))
        return false;

    if (Supported) {
        // The grouping byte and the length indicator are taken from within
        // the frame's own size, so a frame too small to hold them cannot pull
        // bytes of the next frame.
        qsizetype at = 0;
        if (grouped && at < data.size())
            GroupId = static_cast<std::uint8_t>(data[at++]);
        if (lengthIndicator) {
            const qsizetype n = std::min<qsizetype>(4, data.size() - at);
            std::memcpy(DataLengthIndicator.data(), data.constData() + at, static_cast<size_t>(n));
            at += n;
        }
        if (at > 0)
            data.remove(0, at);
    }
    DataBytes = std::move(data);
    return true;
}

QString TID3v2Frame::DecodeSingleByte(const char* data, qsizetype size) const
{
    if (UseCodePage) {
        const QString text = text::FromCodePage(CodePage.CodePageNumber, data, size);
        if (!text.isEmpty())
            return text.normalized(QString::NormalizationForm_C);
    }
    // The system code page of a Korean system, in which most Korean tags
    // are written despite the encoding byte's claim of ISO-8859-1.
    return text::FromCodePage949(data, size);
}

QString TID3v2Frame::DecodeText(qsizetype from, qsizetype to, int encoding) const
{
    to = std::min(to, DataBytes.size() - 1);
    from = std::max<qsizetype>(from, 0);
    if (to < from)
        return {};
    const qsizetype n = to - from + 1;
    const auto* p = reinterpret_cast<const unsigned char*>(DataBytes.constData()) + from;

    QString text;
    switch (KnownEncoding(encoding)) {
    case Utf16WithMarkEncoding: {
        // Some taggers leave the mark out: such text is little-endian from
        // its first byte.
        const bool bigEndian = n >= 2 && p[0] == 0xFE && p[1] == 0xFF;
        const bool mark = bigEndian || (n >= 2 && p[0] == 0xFF && p[1] == 0xFE);
        const qsizetype chars = n / 2 - (mark ? 1 : 0);
        if (chars > 0)
            text = Utf16Text(p + (mark ? 2 : 0), chars, bigEndian);
        break;
    }
    case Utf16BigEndianEncoding:
        text = Utf16Text(p, n / 2, true);
        break;
    case Utf8Encoding:
        text = text::FromUtf8(reinterpret_cast<const char*>(p), n);
        break;
    default:
        text = DecodeSingleByte(reinterpret_cast<const char*>(p), n);
        break;
    }
    return TrimControls(text);
}

qsizetype TID3v2Frame::TextEnd(qsizetype from, int encoding) const
{
    const auto* d = reinterpret_cast<const unsigned char*>(DataBytes.constData());
    const qsizetype length = DataBytes.size();
    if (IsTwoByteEncoding(encoding)) {
        qsizetype i = from;
        while (i < length - 1 && !(d[i] == 0 && d[i + 1] == 0))
            i += 2;
        return i;
    }
    if (from >= length)
        return from;
    const void* zero = std::memchr(d + from, 0, static_cast<size_t>(length - from));
    return zero ? static_cast<const unsigned char*>(zero) - d : length;
}

TPictureParts TID3v2Frame::PictureParts() const
{
    TPictureParts parts;
    const qsizetype length = DataBytes.size();
    if (!Supported || length <= (Version == 2 ? 6 : 4))
        return parts;
    const auto* d = reinterpret_cast<const unsigned char*>(DataBytes.constData());
    const int encoding = KnownEncoding(d[0]);

    qsizetype descriptionStart = 0;
    bool typeByte = true;
    if (Version == 2) {
        parts.Mime = DataBytes.mid(1, 3);
        parts.PictureType = d[4];
        descriptionStart = 5;
    } else {
        const void* zero = std::memchr(d + 1, 0, static_cast<size_t>(length - 1));
        const qsizetype mimeEnd = zero ? static_cast<const unsigned char*>(zero) - d : length;
        parts.Mime = DataBytes.mid(1, mimeEnd - 1);
        typeByte = mimeEnd + 1 < length;
        if (typeByte)
            parts.PictureType = d[mimeEnd + 1];
        descriptionStart = mimeEnd + 2;
    }

    const qsizetype descriptionEnd = TextEnd(descriptionStart, encoding);
    parts.Description = DecodeText(descriptionStart, descriptionEnd, encoding);
    parts.PictureStart = descriptionEnd + (IsTwoByteEncoding(encoding) ? 2 : 1);
    parts.HasPicture = parts.PictureStart < length;
    parts.Result = parts.HasPicture && typeByte;
    return parts;
}

bool TID3v2Frame::ExtractPicture(base::Stream& stream, QByteArray& mime, std::uint8_t& pictureType,
                                 QString& description) const
{
    const TPictureParts parts = PictureParts();
    mime = parts.Mime;
    pictureType = parts.PictureType;
    description = parts.Description;
    if (!parts.HasPicture)
        return false;
    stream.Write(DataBytes.constData() + parts.PictureStart, DataBytes.size() - parts.PictureStart);
    return parts.Result;
}

} // namespace tags
