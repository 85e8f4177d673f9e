#include "photos/loading/HeifDecoder.h"

#include "photos/loading/DecodePlan.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace photos {
namespace {

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleRelease {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

DecodedPhoto Failed(const QString& why)
{
    DecodedPhoto result;
    result.error = why;
    return result;
}

QString Why(const heif_error& error) { return QString::fromUtf8(error.message ? error.message : "HEIF error"); }

} // namespace

bool LooksLikeHeif(const std::uint8_t* data, std::size_t size)
{
    if (size < 12 || std::memcmp(data + 4, "ftyp", 4) != 0)
        return false;
    static const char* const brands[] = { "heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis" };
    for (const char* brand : brands)
        if (std::memcmp(data + 8, brand, 4) == 0)
            return true;
    return false;
}

DecodedPhoto DecodeHeif(const std::uint8_t* data, std::size_t size, const PhotoRequest& request)
{
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context)
        return Failed(QStringLiteral("out of memory"));
    heif_error error = heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr);
    if (error.code != heif_error_Ok)
        return Failed(Why(error));
    heif_image_handle* rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    std::unique_ptr<heif_image_handle, HandleRelease> handle(rawHandle);
    if (error.code != heif_error_Ok)
        return Failed(Why(error));
    // The size as shown, rotations applied, checked before any pixel is decoded.
    const QSize shown(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    if (shown.isEmpty())
        return Failed(QStringLiteral("HEIF picture without size"));
    if (TooManyPixels(shown, kMaxWholePhotoPixels))
        return Failed(QStringLiteral("HEIF too large: %1 x %2").arg(shown.width()).arg(shown.height()));

    heif_image* rawImage = nullptr;
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    std::unique_ptr<heif_image, ImageRelease> image(rawImage);
    if (error.code != heif_error_Ok)
        return Failed(Why(error));
    int stride = 0;
    const std::uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const QSize decoded(heif_image_get_width(image.get(), heif_channel_interleaved),
                        heif_image_get_height(image.get(), heif_channel_interleaved));
    if (!pixels || decoded.isEmpty())
        return Failed(QStringLiteral("HEIF picture without pixels"));
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    const QImage whole = QImage(pixels, decoded.width(), decoded.height(), stride, QImage::Format_RGBA8888)
                             .convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);

    const DecodePlan plan(whole.size(), 1, request);
    AreaScaler scaler(whole.size(), plan.ShrinkTarget(whole.size()), whole.format());
    for (int y = 0; y < whole.height(); ++y)
        scaler.PushRow(reinterpret_cast<const std::uint32_t*>(whole.constScanLine(y)));
    DecodedPhoto result;
    result.image = plan.Finish(scaler.Result());
    return result;
}

} // namespace photos
