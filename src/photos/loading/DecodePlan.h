#pragma once
#include "photos/loading/AreaScaler.h"
#include "photos/loading/ExifOrientation.h"
#include "photos/loading/PhotoDecoder.h"

#include <optional>

// What the format decoders share: from the stored size and orientation to the
// size rows are shrunk to while they arrive, and from the shrunk picture to
// the upright one the viewer shows.
namespace photos {

struct DecodePlan {
    QSize stored;        // as the file holds it
    int orientation = 1;
    QSize upright;       // what the viewer shows, upright
    QSize storedTarget;  // the same, before turning upright

    DecodePlan(QSize storedSize, int exifOrientation, const PhotoRequest& request);
    // Rows of `decoded` size (the file's, or a scaled decode's) are shrunk to
    // this; it never grows a picture.
    QSize ShrinkTarget(QSize decoded) const;
    // Turns the shrunk picture upright and brings it to its final size.
    QImage Finish(const QImage& shrunk) const;
};

inline bool TooManyPixels(QSize size, std::int64_t limit)
{
    return std::int64_t(size.width()) * size.height() > limit;
}

} // namespace photos
