/*
 * Recognises HEIF-family files by their ISO media brand and decodes the primary picture through
 * libheif into a QImage that shares libheif's pixel buffer. Each libheif object is held by a
 * unique_ptr with one of the deleters below, so every early return frees what was made so far. The
 * size limit is checked on the image handle, before any decoding. On success the decoded
 * heif_image leaves its unique_ptr and is released by the QImage's cleanup function instead.
 */
#include "toolkit/HeifPicture.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace toolkit {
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

// A failed result is a null image plus its reason; callers test image.isNull(), not the text.
HeifPicture Failed(const QString& why) { return { {}, why }; }

// A null message falls back to a generic text.
QString Why(const heif_error& error) { return QString::fromUtf8(error.message ? error.message : "HEIF error"); }

} // namespace

bool LooksLikeHeif(const std::uint8_t* data, std::size_t size)
{
    // An ISO media file starts with a 4-byte box size, then the type 'ftyp', then the major brand
    // at offset 8, so 12 bytes is the least that can be checked. Only the major brand is compared,
    // not the compatible-brands list after it.
    if (size < 12 || std::memcmp(data + 4, "ftyp", 4) != 0)
        return false;
    static const char* const brands[] = { "heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis" };
    for (const char* brand : brands)
        if (std::memcmp(data + 8, brand, 4) == 0)
            return true;
    return false;
}

HeifPicture DecodeHeifPicture(const std::uint8_t* data, std::size_t size, std::int64_t maxPixels)
{
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context)
        return Failed(QStringLiteral("out of memory"));
    // libheif reads the bytes in place, so data must stay valid while the context lives; the
    // context is freed when this function returns.
    heif_error error = heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr);
    if (error.code != heif_error_Ok)
        return Failed(Why(error));
    heif_image_handle* rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    // Wrapped before the error check, so a handle that comes back together with an error is still
    // released.
    std::unique_ptr<heif_image_handle, HandleRelease> handle(rawHandle);
    if (error.code != heif_error_Ok)
        return Failed(Why(error));
    // The size as shown, rotations applied, checked before any pixel is decoded.
    const int w = heif_image_handle_get_width(handle.get()), h = heif_image_handle_get_height(handle.get());
    if (w <= 0 || h <= 0)
        return Failed(QStringLiteral("HEIF picture without size"));
    // The product is taken in 64 bits: 40000 x 60000 would overflow int, but here it is 2400000000
    // and is compared exactly with maxPixels.
    if (std::int64_t(w) * h > maxPixels)
        return Failed(QStringLiteral("HEIF too large: %1 x %2").arg(w).arg(h));

    heif_image* rawImage = nullptr;
    // Asks for 8-bit interleaved RGBA even without alpha; the fourth byte is then ignored through
    // RGBX8888 below.
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    std::unique_ptr<heif_image, ImageRelease> image(rawImage);
    if (error.code != heif_error_Ok)
        return Failed(Why(error));
    int stride = 0;
    std::uint8_t* pixels = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    // The size comes from the decoded plane itself, since the QImage must describe the buffer
    // actually delivered.
    const int dw = heif_image_get_width(image.get(), heif_channel_interleaved),
              dh = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || dw <= 0 || dh <= 0)
        return Failed(QStringLiteral("HEIF picture without pixels"));
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    // The picture keeps libheif's pixels and releases them with its last
    // copy: a phone's photo is not copied whole once more.
    QImage picture(
        pixels, dw, dh, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888,
        [](void* owned) { heif_image_release(static_cast<heif_image*>(owned)); }, image.get());
    // If QImage could not wrap the buffer, image still owns it and its unique_ptr frees it on
    // return.
    if (picture.isNull())
        return Failed(QStringLiteral("out of memory"));
    // Ownership passes only now; releasing it here keeps the unique_ptr from freeing the image the
    // QImage's cleanup function will free with the last copy.
    image.release();
    return { std::move(picture), {} };
}

} // namespace toolkit
