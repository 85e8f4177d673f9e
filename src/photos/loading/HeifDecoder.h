#pragma once
#include "photos/loading/PhotoDecoder.h"

// HEIC, HEIF and AVIF photos (a phone's camera) through libheif, which also
// turns them upright by the rotation and mirroring the file records.
namespace photos {

// The picture's primary image, held whole (kMaxWholePhotoPixels), as the
// viewer shows it; the error says why when it cannot be shown.
DecodedPhoto DecodeHeif(const std::uint8_t* data, std::size_t size, const PhotoRequest& request);

} // namespace photos
