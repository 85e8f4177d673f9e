/*
 * Chooses a decoder from the first bytes of a file and returns one DecodedPhoto, upright and at
 * the size the viewer shows. DecodePhotoFile reads the whole file, up to kMaxPhotoFileBytes, into
 * memory and hands it to DecodePhoto. JPEG, PNG and HEIF have their own decoders. The formats Qt
 * decodes whole all go through DecodeWithQt: it checks the size from the header, decodes the
 * picture, then feeds every row through an AreaScaler and lets DecodePlan finish the result.
 * PhotoTargetSize gives the size that every path aims at.
 */
#include "photos/loading/PhotoDecoder.h"

#include "base/UserFile.h"
#include "photos/loading/DecodePlan.h"
#include "photos/loading/HeifDecoder.h"
#include "photos/loading/JpegDecoder.h"
#include "photos/loading/PngDecoder.h"
#include "photos/transitions/MulDiv.h"
#include "toolkit/HeifPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstring>

namespace photos {
namespace {

DecodedPhoto Failed(const QString& why)
{
    // Null image and no flags: the caller sees an error and nothing to show.
    DecodedPhoto result;
    result.error = why;
    return result;
}

bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t length)
{
    // The length is checked first, so memcmp never reads past the end of a short file.
    return size >= length && std::memcmp(data, magic, length) == 0;
}

// BMP, GIF, WebP and TIFF through Qt's readers: they are held whole, so
// their size is checked before anything is decoded. A TIFF's own
// orientation tag turns it upright; a WebP's EXIF chunk, which Qt's reader
// does not look at, is read here.
DecodedPhoto DecodeWithQt(const std::uint8_t* data, std::size_t size, const char* format, const PhotoRequest& request)
{
    DecodedPhoto result;
    // fromRawData does not copy, so `data` has to outlive the buffer and the reader, which it does
    // because both are local to this call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Lets Qt turn the picture upright by any orientation its handler reports, such as a TIFF's
    // own tag.
    reader.setAutoTransform(true);
    // Read from the header only, so an oversized picture is refused before memory is taken for its
    // pixels.
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) {
        result.error = reader.errorString();
        return result;
    }
    if (TooManyPixels(stored, kMaxWholePhotoPixels)) {
        result.error = QStringLiteral("%1 too large: %2 x %3").arg(QString::fromLatin1(format).toUpper()).arg(stored.width()).arg(stored.height());
        return result;
    }
    QImage whole = reader.read();
    if (whole.isNull()) {
        result.error = reader.errorString();
        return result;
    }
    int orientation = 1;
    // Only when Qt applied no turn of its own, so a WebP is never turned twice.
    if (std::strcmp(format, "webp") == 0 && reader.transformation() == QImageIOHandler::TransformationNone) {
        const ByteSpan exif = WebpExifChunk(data, size);
        orientation = ExifOrientation(exif.data, exif.size);
    }
    const bool alpha = whole.hasAlphaChannel();
    // Rows are pushed below as 32-bit pixels, so the image has to be in one of these two 32-bit
    // formats for the cast of constScanLine to hold.
    whole = std::move(whole).convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // whole.size() is taken after Qt's own turn, with orientation 1 in that case, so the plan has
    // no further turning to do.
    const DecodePlan plan(whole.size(), orientation, request);
    AreaScaler scaler(whole.size(), plan.ShrinkTarget(whole.size()), whole.format());
    for (int y = 0; y < whole.height(); ++y)
        scaler.PushRow(reinterpret_cast<const std::uint32_t*>(whole.constScanLine(y)));
    result.image = plan.Finish(scaler.Result());
    return result;
}

} // namespace

// Example with own size: a 4000 x 3000 picture in a 1920 x 1080 box gives 1080/3000 = 0.36 against
// 1920/4000 = 0.48, so the height fits and MulDiv(4000, 1080, 3000) gives 1440 x 1080.
QSize PhotoTargetSize(QSize image, const PhotoRequest& request)
{
    const int bw = request.box.width(), bh = request.box.height();
    // An empty picture, or a box of no size, keeps the picture's size, raised to at least 1 x 1.
    if (image.isEmpty() || bw <= 0 || bh <= 0)
        return image.expandedTo(QSize(1, 1));
    // Stretched mode always fills the whole box, whatever the picture's proportions.
    if (!request.originalSize)
        return request.box;
    const int w = image.width(), h = image.height();
    // A picture that already fits is never enlarged.
    if (w <= bw && h <= bh)
        return image;
    // Shrunk to fit, as the picture-show control lays a proportional picture out.
    if (static_cast<double>(bh) / h > static_cast<double>(bw) / w)
        return QSize(bw, std::max(1, MulDiv(h, bw, w)));
    return QSize(std::max(1, MulDiv(w, bh, h)), bh);
}

DecodedPhoto DecodePhoto(const std::uint8_t* data, std::size_t size, const PhotoRequest& request,
                         const std::atomic<bool>* cancel, bool useSecondCore)
{
    // Null or empty data fails here before any signature is compared.
    if (!data || size == 0)
        return Failed(QStringLiteral("empty file"));
    if (StartsWith(data, size, "\xff\xd8\xff", 3))
        return DecodeJpeg(data, size, request, cancel, useSecondCore);
    if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8))
        return DecodePng(data, size, request, cancel);
    if (StartsWith(data, size, "BM", 2))
        return DecodeWithQt(data, size, "bmp", request);
    if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6))
        return DecodeWithQt(data, size, "gif", request);
    // The size test has to come first, because the second memcmp reads bytes 8 to 11.
    if (size >= 12 && StartsWith(data, size, "RIFF", 4) && std::memcmp(data + 8, "WEBP", 4) == 0)
        return DecodeWithQt(data, size, "webp", request);
    if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4))
        return DecodeWithQt(data, size, "tiff", request);
    // Tested after every fixed signature, so a file matching one of those never reaches the HEIF
    // check.
    if (toolkit::LooksLikeHeif(data, size))
        return DecodeHeif(data, size, request);
    return Failed(QStringLiteral("not a BMP, JPEG, PNG, GIF, WebP, TIFF, HEIF or AVIF picture"));
}

DecodedPhoto DecodePhotoFile(const QString& path, const PhotoRequest& request, const std::atomic<bool>* cancel,
                             bool useSecondCore)
{
    // Read, not mapped: a file on a disk pulled out while mapped would end
    // the program instead of failing one photo.
    const base::UserFileBytes read = base::ReadUserFile(path, kMaxPhotoFileBytes);
    // The reader's reason, such as a file over the byte limit, becomes the photo's error.
    if (!read.Ok())
        return Failed(read.Reason());
    const QByteArray& bytes = read.Bytes;
    return DecodePhoto(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()),
                       request, cancel, useSecondCore);
}

} // namespace photos
