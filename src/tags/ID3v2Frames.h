#pragma once
#include "base/Stream.h"
#include "tags/CodePageTable.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace tags {

// The encoding byte that starts text-bearing frames; any other value reads as
// Latin1Encoding, which this system decodes in the system code page (949).
enum TextEncoding : int {
    Latin1Encoding = 0,
    Utf16WithMarkEncoding = 1,
    Utf16BigEndianEncoding = 2,
    Utf8Encoding = 3,
};

// Where the parts of a picture frame lie in its data, found without copying
// the picture itself.
struct TPictureParts {
    QByteArray Mime;
    std::uint8_t PictureType = 0;
    QString Description;
    qsizetype PictureStart = 0; // picture bytes run from here to the end
    bool HasPicture = false;    // PictureStart is below the data's length
    bool Result = false;        // what ExtractPicture answers
};

// One frame of an ID3v2 tag: its header, its data, and the decoding of text
// and attached pictures.
class TID3v2Frame {
public:
    // An id that is not 3 (version 2) or 4 digits/upper-case letters becomes
    // "XXX" or "XXXX".
    TID3v2Frame(const QByteArray& id, std::uint8_t version);

    static bool IsValidId(QByteArrayView id, std::uint8_t version);

    // Reads the rest of the header and the data; the stream stands just after
    // the id. False when the data runs past the end of the stream.
    bool ReadFrame(base::Stream& stream);

    // DataBytes[from..to] as text in the given encoding, trimmed of spaces and
    // control characters (terminating NULs included) at both ends.
    QString DecodeText(qsizetype from, qsizetype to, int encoding) const;

    // Writes the picture bytes of a "PIC" (version 2) or "APIC" frame to
    // stream and gives its MIME type (for version 2 the image format, such as
    // "JPG"), picture type and description.
    bool ExtractPicture(base::Stream& stream, QByteArray& mime, std::uint8_t& pictureType,
                        QString& description) const;
    TPictureParts PictureParts() const;

    std::uint8_t Version;
    QByteArray ID;
    QByteArray HeaderBytes; // 6 bytes for version 2, 10 otherwise; starts with the id
    QByteArray DataBytes;   // after any grouping byte and data-length indicator
    std::uint8_t GroupId = 0;
    std::array<std::uint8_t, 4> DataLengthIndicator{};
    bool UseCodePage = false;
    TCodePage CodePage;
    bool Supported = true; // false: compressed, encrypted or unknown flags; data kept undecoded

private:
    QString DecodeSingleByte(const char* data, qsizetype size) const;
    qsizetype TextEnd(qsizetype from, int encoding) const;
};

} // namespace tags
