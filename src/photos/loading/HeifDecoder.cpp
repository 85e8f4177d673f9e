#include "photos/loading/HeifDecoder.h"

#include "photos/loading/DecodePlan.h"
#include "toolkit/HeifPicture.h"

namespace photos {

DecodedPhoto DecodeHeif(const std::uint8_t* data, std::size_t size, const PhotoRequest& request)
{
    const toolkit::HeifPicture whole = toolkit::DecodeHeifPicture(data, size, kMaxWholePhotoPixels);
    DecodedPhoto result;
    if (whole.image.isNull()) {
        result.error = whole.error;
        return result;
    }
    const QImage& picture = whole.image;
    const DecodePlan plan(picture.size(), 1, request);
    AreaScaler scaler(picture.size(), plan.ShrinkTarget(picture.size()), picture.format());
    for (int y = 0; y < picture.height(); ++y)
        scaler.PushRow(reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y)));
    result.image = plan.Finish(scaler.Result());
    return result;
}

} // namespace photos
