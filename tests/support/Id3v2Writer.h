#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Builds ID3v2 tags (versions 2.2, 2.3, 2.4) byte by byte for tests and
// fixtures, including damaged ones: every size and flag can be set by hand.
namespace testsupport {

// Inserts $00 after every $FF, which a reader undoes by turning each $FF $00
// back into $FF.
QByteArray Unsynchronise(const QByteArray& bytes);

// The data of a text frame: encoding byte, text, terminator. Encoding 0 is
// written in code page 949, 1 as UTF-16 with the mark $FF $FE, 2 as UTF-16
// big-endian, 3 as UTF-8.
QByteArray TextFrameData(const QString& text, int encoding);
// Text in an encoding as it appears inside a frame, terminator included.
QByteArray EncodedText(const QString& text, int encoding);

// The data of an "APIC" frame (versions 2.3, 2.4).
QByteArray ApicData(const QByteArray& mime, std::uint8_t pictureType, const QString& description, int encoding,
                    const QByteArray& picture);
// The data of a "PIC" frame (version 2.2); format is three letters such as "JPG".
QByteArray PicData(const QByteArray& format, std::uint8_t pictureType, const QString& description, int encoding,
                   const QByteArray& picture);

// count MPEG-1 Layer III frames of silence (128 kbit/s, 44.1 kHz, 417 bytes
// each), to put audio behind a tag.
QByteArray SilentMp3Frames(int count);

// A pseudo-random block that starts and ends like a JPEG file; reproducible
// for a seed.
QByteArray FakeJpeg(int size, std::uint32_t seed = 1);

class Id3v2Writer {
public:
    explicit Id3v2Writer(int version = 3, int revision = 0);

    // A frame with its header built from the data's length (or sizeField).
    Id3v2Writer& Frame(const QByteArray& id, const QByteArray& data, std::uint8_t formatFlags = 0,
                       std::optional<std::uint32_t> sizeField = std::nullopt);
    Id3v2Writer& Text(const QByteArray& id, const QString& text, int encoding = 3);
    // Bytes added to the body as they are (padding, garbage, partial frames).
    Id3v2Writer& Raw(const QByteArray& bytes);
    Id3v2Writer& Padding(int count);
    // The header's flag byte.
    Id3v2Writer& Flags(std::uint8_t flags);
    // Written right after the header, as given (size field included).
    Id3v2Writer& ExtendedHeader(const QByteArray& bytes);
    // Unsynchronises the body and sets the header flag.
    Id3v2Writer& Unsynchronised();
    // Claims a size other than the real one.
    Id3v2Writer& SizeField(std::uint32_t size);

    QByteArray Body() const;
    // Header, extended header, body and, with the footer flag on version 2.4,
    // the footer.
    QByteArray Build() const;

    static QByteArray Syncsafe(std::uint32_t value);
    static QByteArray BigEndian(std::uint32_t value, int bytes);

private:
    int version_;
    int revision_;
    std::uint8_t flags_ = 0;
    bool unsynchronise_ = false;
    QByteArray extended_;
    QByteArray body_;
    std::optional<std::uint32_t> sizeField_;
};

} // namespace testsupport
