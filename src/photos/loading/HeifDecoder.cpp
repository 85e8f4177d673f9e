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
    // Opaque pixels are shrunk as libheif gave them, each byte averaged
    // alike, and only the shrunk picture changes its byte order; alpha is
    // premultiplied first, so that a clear pixel adds no colour.
    const bool alpha = whole.image.hasAlphaChannel();
    const QImage picture = alpha ? whole.image.convertToFormat(QImage::Format_ARGB32_Premultiplied) : whole.image;
    const DecodePlan plan(picture.size(), 1, request);
    AreaScaler scaler(picture.size(), plan.ShrinkTarget(picture.size()), picture.format());
    for (int y = 0; y < picture.height(); ++y)
        scaler.PushRow(reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y)));
    result.image = plan.Finish(scaler.Result());
    if (!alpha)
        result.image = std::move(result.image).convertToFormat(QImage::Format_RGB32);
    return result;
}

} // namespace photos
