/*
 * Builds ID3v2 tag bytes for tests. Free helpers encode text, picture frame data, silent MPEG
 * audio and JPEG-like blobs. Id3v2Writer appends frames to a body in call order, and the frame
 * header layout depends on the version given at construction. Flags, ExtendedHeader,
 * Unsynchronised and SizeField only store state that Build reads later. Flags replaces the whole
 * flag byte, so calling it after ExtendedHeader or Unsynchronised clears the bits those set. Build
 * unsynchronises the body if asked, then writes the header, the extended header, the body and, for
 * 2.4 with flag 0x10, a footer.
 */
#include "Id3v2Writer.h"

#include "text/CodePage.h"

#include <random>

namespace testsupport {

QByteArray Unsynchronise(const QByteArray& bytes)
{
    QByteArray out;
    // Each $FF gains exactly one $00, so the final size is known in advance: "FF E0" becomes "FF
    // 00 E0".
    out.reserve(bytes.size() + bytes.count('\xFF'));
    for (char c : bytes) {
        out.append(c);
        if (c == '\xFF')
            out.append('\0');
    }
    return out;
}

QByteArray EncodedText(const QString& text, int encoding)
{
    QByteArray out;
    switch (encoding) {
    case 1:
        // Little-endian UTF-16 after the byte order mark, low byte first: 'A' (0x0041) becomes 41
        // 00. The terminator is two zero bytes.
        out.append("\xFF\xFE", 2);
        for (QChar c : text) {
            out.append(char(c.unicode() & 0xFF));
            out.append(char(c.unicode() >> 8));
        }
        out.append("\0\0", 2);
        break;
    case 2:
        for (QChar c : text) {
            // Big-endian UTF-16 with no byte order mark: 'A' becomes 00 41.
            out.append(char(c.unicode() >> 8));
            out.append(char(c.unicode() & 0xFF));
        }
        out.append("\0\0", 2);
        break;
    case 3:
        out = text.toUtf8();
        out.append('\0');
        break;
    default:
        // Every other value, 0 included, goes through code page 949 with a single zero terminator.
        out = text::ToCodePage949(text);
        out.append('\0');
        break;
    }
    return out;
}

QByteArray TextFrameData(const QString& text, int encoding)
{
    // With encoding 3, "Hi" gives 03 48 69 00.
    return char(encoding) + EncodedText(text, encoding);
}

QByteArray ApicData(const QByteArray& mime, std::uint8_t pictureType, const QString& description, int encoding,
                    const QByteArray& picture)
{
    QByteArray out;
    out.append(char(encoding));
    out.append(mime);
    // The MIME string ends with a single zero whatever the description's encoding.
    out.append('\0');
    out.append(char(pictureType));
    out.append(EncodedText(description, encoding));
    out.append(picture);
    return out;
}

QByteArray PicData(const QByteArray& format, std::uint8_t pictureType, const QString& description, int encoding,
                   const QByteArray& picture)
{
    QByteArray out;
    out.append(char(encoding));
    // Cut or space-padded to exactly three bytes, with no terminator: "PN" becomes "PN " and
    // "JPEG" becomes "JPE".
    out.append(format.left(3).leftJustified(3, ' '));
    out.append(char(pictureType));
    out.append(EncodedText(description, encoding));
    out.append(picture);
    return out;
}

QByteArray SilentMp3Frames(int count)
{
    // One 417-byte frame, a 4-byte header followed by zeros, repeated count times; a count of 0
    // gives an empty array.
    QByteArray frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    frame[3] = '\x00';
    return frame.repeated(count);
}

QByteArray FakeJpeg(int size, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    QByteArray out(size, Qt::Uninitialized);
    // Each byte is the low 8 bits of one generator output, so the same seed always yields the same
    // block.
    for (char& c : out)
        c = char(generator());
    // Blocks shorter than four bytes stay fully random; a 4-byte block becomes exactly FF D8 FF
    // D9.
    if (size >= 4) {
        out[0] = '\xFF';
        out[1] = '\xD8';
        out[size - 2] = '\xFF';
        out[size - 1] = '\xD9';
    }
    return out;
}

Id3v2Writer::Id3v2Writer(int version, int revision) : version_(version), revision_(revision) {}

QByteArray Id3v2Writer::Syncsafe(std::uint32_t value)
{
    QByteArray out(4, '\0');
    // Seven bits per byte, most significant first, with every top bit zero. For example, 200
    // becomes 00 00 01 48. Bits above 28 are dropped.
    for (int i = 3; i >= 0; --i, value >>= 7)
        out[i] = char(value & 0x7F);
    return out;
}

QByteArray Id3v2Writer::BigEndian(std::uint32_t value, int bytes)
{
    QByteArray out(bytes, '\0');
    // Most significant byte first, truncated to the given width: 0x012345 with 3 bytes becomes 01
    // 23 45.
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[i] = char(value & 0xFF);
    return out;
}

Id3v2Writer& Id3v2Writer::Frame(const QByteArray& id, const QByteArray& data, std::uint8_t formatFlags,
                                std::optional<std::uint32_t> sizeField)
{
    const std::uint32_t size = sizeField.value_or(static_cast<std::uint32_t>(data.size()));
    body_.append(id);
    // Version 2 gets a 3-byte size and no flags. The other versions get a 4-byte size (syncsafe
    // only in 2.4), a zero status byte and the format-flags byte.
    if (version_ == 2) {
        body_.append(BigEndian(size, 3));
    } else {
        body_.append(version_ == 4 ? Syncsafe(size) : BigEndian(size, 4));
        body_.append('\0');
        body_.append(char(formatFlags));
    }
    body_.append(data);
    return *this;
}

Id3v2Writer& Id3v2Writer::Text(const QByteArray& id, const QString& text, int encoding)
{
    return Frame(id, TextFrameData(text, encoding));
}

Id3v2Writer& Id3v2Writer::Raw(const QByteArray& bytes)
{
    body_.append(bytes);
    return *this;
}

Id3v2Writer& Id3v2Writer::Padding(int count)
{
    body_.append(QByteArray(count, '\0'));
    return *this;
}

Id3v2Writer& Id3v2Writer::Flags(std::uint8_t flags)
{
    flags_ = flags;
    return *this;
}

Id3v2Writer& Id3v2Writer::ExtendedHeader(const QByteArray& bytes)
{
    extended_ = bytes;
    // Bit 0x40 announces the extended header.
    flags_ |= 0x40;
    return *this;
}

Id3v2Writer& Id3v2Writer::Unsynchronised()
{
    unsynchronise_ = true;
    flags_ |= 0x80;
    return *this;
}

Id3v2Writer& Id3v2Writer::SizeField(std::uint32_t size)
{
    sizeField_ = size;
    return *this;
}

QByteArray Id3v2Writer::Body() const
{
    // Only the body is unsynchronised, and only here, so frame sizes already written still count
    // the bytes before insertion.
    return unsynchronise_ ? Unsynchronise(body_) : body_;
}

QByteArray Id3v2Writer::Build() const
{
    const QByteArray body = Body();
    const bool footer = version_ == 4 && (flags_ & 0x10);
    QByteArray header("ID3");
    header.append(char(version_));
    header.append(char(revision_));
    header.append(char(flags_));
    // Unless overridden, the size counts the extended header plus the possibly unsynchronised
    // body, never the header or footer.
    header.append(Syncsafe(sizeField_.value_or(static_cast<std::uint32_t>(extended_.size() + body.size()))));
    QByteArray out = header + extended_ + body;
    if (footer) {
        // The footer repeats the header with "3DI" in place of "ID3".
        header[0] = '3';
        header[1] = 'D';
        header[2] = 'I';
        out.append(header);
    }
    return out;
}

} // namespace testsupport
