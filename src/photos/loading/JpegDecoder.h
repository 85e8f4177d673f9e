#pragma once
#include "photos/loading/PhotoDecoder.h"

namespace photos {

// The scale (numerator over 8) at which the JPEG is decoded: the strongest
// that still gives at least `need` pixels on both axes. Reading the data
// costs the same at any scale; fewer pixels out make the rest cheaper.
int JpegScaleNumerator(QSize stored, QSize need);

// Decodes a JPEG at a reduced DCT scale, shrinking its rows as they arrive
// and turning the result upright by its EXIF orientation. A file cut short
// shows what arrived (partial); a damaged one is refused with libjpeg's text.
// With useSecondCore, rows are shrunk on a second thread while libjpeg
// decodes the next ones.
DecodedPhoto DecodeJpeg(const std::uint8_t* data, std::size_t size, const PhotoRequest& request,
                        const std::atomic<bool>* cancel, bool useSecondCore = false);

} // namespace photos
