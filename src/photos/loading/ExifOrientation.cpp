/*
 * Reads the EXIF orientation from a TIFF-structured block, finds the EXIF chunk in a WebP file,
 * and turns a stored picture upright. ExifOrientation strips an optional "Exif\0\0" prefix and
 * takes the byte order from the II or MM mark. It then checks the value 42 and walks only the
 * first directory's entries through TiffReader, checking each offset against the block. Any damage
 * or absence gives 1, which leaves the picture as stored. WebpExifChunk walks the RIFF chunks with
 * every length checked, and ApplyOrientation maps 2 to 8 onto mirrors and quarter turns.
 */
#include "photos/loading/ExifOrientation.h"

#include <QTransform>
#include <cstring>

namespace photos {
namespace {

class TiffReader {
public:
    TiffReader(const std::uint8_t* data, std::size_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian)
    {
    }
    // It is written as a subtraction after offset <= size_, so offset + count cannot overflow for
    // large offsets taken from the file.
    bool Has(std::size_t offset, std::size_t count) const { return offset <= size_ && count <= size_ - offset; }
    std::uint16_t U16(std::size_t at) const
    {
        // II means least significant byte first, so the byte at at + 1 is the high byte.
        return bigEndian_ ? std::uint16_t(data_[at] << 8 | data_[at + 1]) : std::uint16_t(data_[at + 1] << 8 | data_[at]);
    }
    std::uint32_t U32(std::size_t at) const
    {
        return bigEndian_ ? std::uint32_t(U16(at)) << 16 | U16(at + 2) : std::uint32_t(U16(at + 2)) << 16 | U16(at);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool bigEndian_;
};

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

} // namespace

int ExifOrientation(const std::uint8_t* data, std::size_t size)
{
    if (!data)
        return 1;
    if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
        data += 6;
        size -= 6;
    }
    // Eight bytes hold the byte-order mark, the value 42 and the offset of the first directory.
    if (size < 8)
        return 1;
    bool bigEndian;
    if (data[0] == 'I' && data[1] == 'I')
        bigEndian = false;
    else if (data[0] == 'M' && data[1] == 'M')
        bigEndian = true;
    else
        return 1;
    const TiffReader tiff(data, size, bigEndian);
    if (tiff.U16(2) != 42)
        return 1;
    // The directory offset counts from the TIFF header, which is after the prefix once it is
    // stripped.
    const std::size_t ifd = tiff.U32(4);
    if (!tiff.Has(ifd, 2))
        return 1;
    const std::size_t count = tiff.U16(ifd);
    for (std::size_t i = 0; i < count; ++i) {
        // Each entry is 12 bytes: tag (2), type (2), count (4) and value (4), so entry i starts at
        // ifd + 2 + 12 * i.
        const std::size_t entry = ifd + 2 + i * 12;
        // A directory that claims more entries than the block holds gives 1, not a read past the
        // end.
        if (!tiff.Has(entry, 12))
            return 1;
        if (tiff.U16(entry) != kOrientationTag)
            continue;
        // A tag with the wrong type or a zero count ends the search with 1; later entries are not
        // tried.
        if (tiff.U16(entry + 2) != kTypeShort || tiff.U32(entry + 4) < 1)
            return 1;
        // One short sits in the first two bytes of the value field.
        const int value = tiff.U16(entry + 8);
        // Values outside 1..8, such as 0 or 9, count as no orientation.
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

ByteSpan WebpExifChunk(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kRiffHeader = 12, kChunkHeader = 8;
    if (!data || size < kRiffHeader || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WEBP", 4) != 0)
        return {};
    std::size_t at = kRiffHeader;
    // at never passes size (checked below), so size - at cannot wrap around.
    while (size - at >= kChunkHeader) {
        const std::uint8_t* chunk = data + at;
        // Each chunk is a four-letter name, then a 32-bit length with the least significant byte
        // first.
        const std::size_t length = std::size_t(chunk[4]) | std::size_t(chunk[5]) << 8 | std::size_t(chunk[6]) << 16
            | std::size_t(chunk[7]) << 24;
        at += kChunkHeader;
        if (length > size - at)
            return {};
        if (std::memcmp(chunk, "EXIF", 4) == 0)
            return { data + at, length };
        // Chunks are padded to an even length.
        at += length + (length & 1);
        // The pad byte of the last chunk can reach past the end; that gives empty.
        if (at > size)
            return {};
    }
    return {};
}

QImage ApplyOrientation(const QImage& stored, int orientation)
{
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    // Orientation 5 is a quarter turn clockwise followed by a left-right mirror; 7 is the same
    // with three quarter turns.
    case 5: return stored.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return stored.transformed(QTransform().rotate(90));
    case 7: return stored.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8: return stored.transformed(QTransform().rotate(270));
    // Orientation 1 and any unknown value return the picture unchanged.
    default: return stored;
    }
}

} // namespace photos
