/*
 * Reads a picture file from the user's folders into a QImage, optionally bounded by a size. The
 * bytes come through base::ReadUserFile. Files whose header marks them as HEIF go to ReadHeif,
 * which decodes with libheif and scales afterwards. Every other file goes through QImageReader,
 * which can scale while decoding and applies the EXIF orientation. An error text is written only
 * when the caller passes a pointer for it.
 */
#include "toolkit/PictureFile.h"

#include "base/UserFile.h"
#include "toolkit/HeifPicture.h"

#include <QBuffer>
#include <QImageReader>

namespace toolkit {
namespace {

// As many pixels as the photo viewer holds whole.
constexpr std::int64_t kMaxHeifPixels = std::int64_t(1) << 25;

// Qt has no reader for HEIF: libheif decodes it whole and it is shrunk after.
QImage ReadHeif(const QByteArray& bytes, QSize fitInto, QString* error)
{
    // The limit makes libheif refuse a picture bigger than kMaxHeifPixels before it decodes
    // anything.
    HeifPicture read = DecodeHeifPicture(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                         static_cast<std::size_t>(bytes.size()), kMaxHeifPixels);
    if (read.image.isNull()) {
        if (error)
            *error = read.error;
        return {};
    }
    const QSize full = read.image.size();
    // Scaled only when fitInto is valid and the picture is larger in either dimension; for
    // example, 4000x3000 fitted into 1920x1080 becomes 1440x1080.
    QImage picture = fitInto.isValid() && (full.width() > fitInto.width() || full.height() > fitInto.height())
        ? read.image.scaled(full.scaled(fitInto, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        : std::move(read.image);
    // Qt's premultiplied ARGB32 and RGB32 are the formats its raster painter draws directly.
    const QImage::Format shown = picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    // The rvalue overload lets Qt convert in place where it can, avoiding yet another full copy.
    return std::move(picture).convertToFormat(shown);
}

} // namespace

QImage ReadPictureFile(const QString& path, QSize fitInto, QString* error)
{
    const base::UserFileBytes read = base::ReadUserFile(path, base::MaxPictureFileBytes);
    if (!read.Ok()) {
        if (error)
            *error = read.Reason();
        return {};
    }
    if (LooksLikeHeif(reinterpret_cast<const std::uint8_t*>(read.Bytes.constData()), static_cast<std::size_t>(read.Bytes.size())))
        return ReadHeif(read.Bytes, fitInto, error);
    QBuffer buffer;
    buffer.setData(read.Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // size() reads only the header. An unknown size is invalid, so scaling is skipped and the
    // picture is decoded at full size.
    const QSize full = reader.size();
    if (fitInto.isValid() && full.isValid() && (full.width() > fitInto.width() || full.height() > fitInto.height()))
        reader.setScaledSize(full.scaled(fitInto, Qt::KeepAspectRatio));
    QImage picture = reader.read();
    if (picture.isNull() && error)
        *error = reader.errorString();
    return picture;
}

} // namespace toolkit
