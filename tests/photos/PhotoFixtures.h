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
// A picture encoded by libheif's own heif-enc tool: HEIC, or AVIF with "-A";
// empty when the tool failed.
QByteArray HeifBytes(const QImage& image, const QStringList& options = {});

} // namespace fixtures
