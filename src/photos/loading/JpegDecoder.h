#pragma once
#include "photos/loading/PhotoDecoder.h"

namespace photos {

// The scale (numerator over 8) at which the JPEG is decoded: the strongest
// of 1/8, 1/4, 1/2 and 1/1 (the ones libjpeg-turbo does fastest) that still
// gives at least `need` pixels on both axes.
int JpegScaleNumerator(QSize stored, QSize need);

// Decodes a JPEG at a reduced DCT scale, shrinking its rows as they arrive
// and turning the result upright by its EXIF orientation. A file cut short
// shows what arrived (partial); a damaged one is refused with libjpeg's text.
DecodedPhoto DecodeJpeg(const std::uint8_t* data, std::size_t size, const PhotoRequest& request,
                        const std::atomic<bool>* cancel);

} // namespace photos
