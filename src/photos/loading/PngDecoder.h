#pragma once
#include "photos/loading/PhotoDecoder.h"

namespace photos {

// Decodes a PNG row by row, shrinking rows as they arrive; interlaced
// pictures, whose rows arrive in seven passes, are held whole and so have
// the smaller size limit. Transparent pictures come out premultiplied. A
// file cut short shows what arrived.
DecodedPhoto DecodePng(const std::uint8_t* data, std::size_t size, const PhotoRequest& request,
                       const std::atomic<bool>* cancel);

} // namespace photos
