#pragma once
// Pictures made on the spot for the photo tests.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace fixtures {

// An EXIF block (the APP1 body, "Exif\0\0" first) holding one orientation.
QByteArray ExifBlock(int orientation, bool bigEndian = false);
// A JPEG of the picture, with the EXIF block inserted right after SOI.
QByteArray JpegBytes(const QImage& picture, const QByteArray& exif = {}, int quality = 90);
QByteArray PngBytes(const QImage& picture);
// An interlaced (Adam7) PNG of an opaque picture, written with libpng.
QByteArray InterlacedPngBytes(const QImage& picture);
QByteArray BmpBytes(const QImage& picture);
// An animated GIF of w x h, one frame per colour.
QByteArray GifBytes(int w, int h, const std::vector<QColor>& frames);

bool WriteFile(const QString& path, const QByteArray& bytes);

// Left half one colour, right half another: shows turns and mirrors.
QImage TwoHalves(int w, int h, QColor left, QColor right);

// A picture in a format Qt writes through its plug-ins ("WEBP", "TIFF").
QByteArray QtBytes(const QImage& image, const char* format);
// A TIFF whose orientation tag holds an EXIF orientation (1..8).
QByteArray TiffBytes(const QImage& image, int orientation);
// An extended WebP holding the picture and, in an EXIF chunk, the block
// (ExifBlock; bare TIFF when withPrefix is false).
QByteArray WebpBytes(const QImage& image, const QByteArray& exif, bool withPrefix = false);
// A picture encoded by libheif's own heif-enc tool: HEIC, or AVIF with "-A";
// empty when the tool failed.
QByteArray HeifBytes(const QImage& image, const QStringList& options = {});
// A HEIC made with libheif's encoder whose rotation and mirroring boxes turn
// it by an EXIF orientation, with the same orientation also in its EXIF
// metadata as a phone writes it; empty when libheif failed.
QByteArray TurnedHeicBytes(const QImage& image, int orientation);

} // namespace fixtures
