#pragma once
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>

// HEIC, HEIF and AVIF pictures (a phone's camera) through libheif, which
// also turns them upright by the rotation and mirroring the file records.
namespace toolkit {

// Whether the bytes start an ISO media file of a still-picture brand.
bool LooksLikeHeif(const std::uint8_t* data, std::size_t size);

struct HeifPicture {
    // libheif's own pixels, not copied: RGBX8888, or RGBA8888 (not
    // premultiplied) when the picture has alpha.
    QImage image;
    QString error;
};

// The file's primary picture, whole and upright. One larger than maxPixels
// as shown is refused before any pixel is decoded.
HeifPicture DecodeHeifPicture(const std::uint8_t* data, std::size_t size, std::int64_t maxPixels);

} // namespace toolkit
