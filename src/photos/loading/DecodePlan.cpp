#include "photos/loading/DecodePlan.h"

#include <algorithm>

namespace photos {

DecodePlan::DecodePlan(QSize storedSize, int exifOrientation, const PhotoRequest& request)
    : stored(storedSize), orientation(exifOrientation)
{
    upright = PhotoTargetSize(Oriented(stored, orientation), request);
    storedTarget = Oriented(upright, orientation);
}

QSize DecodePlan::ShrinkTarget(QSize decoded) const
{
    return QSize(std::max(1, std::min(storedTarget.width(), decoded.width())),
                 std::max(1, std::min(storedTarget.height(), decoded.height())));
}

QImage DecodePlan::Finish(const QImage& shrunk) const
{
    QImage shown = ApplyOrientation(shrunk, orientation);
    // Only pictures smaller than the box on some axis still need scaling:
    // growing is smooth interpolation from the small picture.
    if (shown.size() != upright)
        shown = shown.scaled(upright, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return shown;
}

} // namespace photos
