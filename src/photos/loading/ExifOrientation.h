#pragma once
#include <QSize>
#include <QImage>

#include <cstddef>
#include <cstdint>

namespace photos {

// The orientation tag of an EXIF block (the body of a JPEG APP1 segment,
// starting with "Exif\0\0", or a bare TIFF header): 1..8, or 1 when the block
// holds none or is damaged. Every offset is checked against the block.
int ExifOrientation(const std::uint8_t* data, std::size_t size);

struct ByteSpan {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};
// The EXIF chunk of a WebP file (its chunks walked with every size checked
// against the file); empty when it has none.
ByteSpan WebpExifChunk(const std::uint8_t* data, std::size_t size);

// Orientations 5..8 store the picture turned by a quarter.
inline bool SwapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }
inline QSize Oriented(QSize stored, int orientation) { return SwapsAxes(orientation) ? stored.transposed() : stored; }

// The stored picture turned upright.
QImage ApplyOrientation(const QImage& stored, int orientation);

} // namespace photos
