/*
 * Builds test pictures as encoded bytes in memory. JPEG gets a hand-made EXIF orientation block
 * spliced in; PNG, BMP, WebP and TIFF go through Qt's writers; an Adam7 PNG goes through libpng
 * directly; an animated GIF is assembled byte by byte; and HEIC or AVIF comes from the external
 * heif-enc tool. No builder keeps state, so tests pair one with WriteFile to put the bytes on
 * disk.
 */
#include "PhotoFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <png.h>
#include <QPainter>

namespace fixtures {

QByteArray ExifBlock(int orientation, bool bigEndian)
{
    // Every offset written after this six-byte header counts from the "II" or "MM" that follows
    // it, so the entry list at offset 8 starts right after the eight-byte byte-order header.
    QByteArray b("Exif\0\0", 6);
    const auto u16 = [&](int v) {
        if (bigEndian) {
            b.append(char(v >> 8));
            b.append(char(v & 0xff));
        } else {
            b.append(char(v & 0xff));
            b.append(char(v >> 8));
        }
    };
    const auto u32 = [&](quint32 v) {
        if (bigEndian) {
            u16(int(v >> 16));
            u16(int(v & 0xffff));
        } else {
            u16(int(v & 0xffff));
            u16(int(v >> 16));
        }
    };
    b.append(bigEndian ? "MM" : "II");
    u16(42);
    u32(8);
    u16(2);               // two entries: a resolution unit before the orientation
    // Each entry is tag, type 3 (16-bit) and count 1, then a four-byte value field; the single
    // 16-bit value fills its first two bytes and the zero pads the rest, in either byte order,
    // which makes the block 44 bytes in all.
    u16(0x0128), u16(3), u32(1), u16(2), u16(0);
    u16(0x0112), u16(3), u32(1), u16(orientation), u16(0);
    u32(0);
    return b;
}

QByteArray JpegBytes(const QImage& picture, const QByteArray& exif, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", quality);
    if (!exif.isEmpty()) {
        QByteArray app1("\xff\xe1", 2);
        // The length counts its own two bytes but not the marker: the 44-byte block from ExifBlock
        // gives 46, written high byte first as 0x00 0x2E; being two bytes, it caps the block below
        // 65534 bytes.
        const int length = int(exif.size()) + 2;
        app1.append(char(length >> 8));
        app1.append(char(length & 0xff));
        app1.append(exif);
        bytes.insert(2, app1);
    }
    return bytes;
}

namespace {

QByteArray Encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

} // namespace

QByteArray PngBytes(const QImage& picture) { return Encoded(picture, "PNG"); }

QByteArray InterlacedPngBytes(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The write callback appends each chunk libpng produces to bytes, so nothing touches disk and
    // no flush callback is needed.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(n));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (int y = 0; y < rgb.height(); ++y)
        rows.push_back(const_cast<png_bytep>(rgb.constScanLine(y)));
    // All rows go in at once; with Adam7 set, libpng itself picks out each of the seven passes
    // from the full rows, which is why rgb must stay alive until here.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}
QByteArray BmpBytes(const QImage& picture) { return Encoded(picture, "BMP"); }

// Every frame is one palette index. The codes stay 3 bits wide because a
// clear code follows every second pixel, before the table can grow.
QByteArray GifBytes(int w, int h, const std::vector<QColor>& frames)
{
    QByteArray b("GIF89a");
    const auto u16 = [&](int v) {
        b.append(char(v & 0xff));
        b.append(char(v >> 8));
    };
    u16(w);
    u16(h);
    b.append(char(0xf1)); // global table of 4 colours
    b.append(char(0));
    b.append(char(0));
    // Only four palette entries exist, padded with black; frame f is drawn with index f, so at
    // most four frames get a colour of their own.
    for (int i = 0; i < 4; ++i) {
        const QColor c = i < int(frames.size()) ? frames[std::size_t(i)] : QColor(Qt::black);
        b.append(char(c.red()));
        b.append(char(c.green()));
        b.append(char(c.blue()));
    }
    b.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int f = 0; f < int(frames.size()); ++f) {
        b.append("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8); // 100 ms per frame
        b.append(char(0x2c));
        u16(0), u16(0), u16(w), u16(h);
        b.append(char(0));
        b.append(char(2)); // minimum code size
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        // Codes are packed lowest bit first: a 2x1 frame 1 gives codes 4, 1, 1, 5, which come out
        // as the byte 0x4C and then 0x0A holding the last four bits.
        const auto code = [&](int c) {
            acc |= quint32(c) << bits;
            bits += 3;
            while (bits >= 8) {
                data.append(char(acc & 0xff));
                acc >>= 8;
                bits -= 8;
            }
        };
        for (int p = 0; p < w * h; ++p) {
            if (p % 2 == 0)
                code(4);
            code(f);
        }
        code(5);
        if (bits > 0)
            data.append(char(acc & 0xff));
        // Data goes out in sub-blocks of at most 255 bytes, each led by its length; the zero after
        // them ends the frame.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            b.append(char(block.size()));
            b.append(block);
        }
        b.append(char(0));
    }
    b.append(char(0x3b));
    return b;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QImage TwoHalves(int w, int h, QColor left, QColor right)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h, left);
    // An odd width gives the right half the extra column: w = 5 makes 2 columns left and 3 right.
    p.fillRect(w / 2, 0, w - w / 2, h, right);
    return img;
}

QByteArray QtBytes(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 100);
    return bytes;
}

QByteArray HeifBytes(const QImage& image, const QStringList& options)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("in.png"), out = dir.filePath("out.heif");
    if (!image.save(png, "PNG"))
        return {};
    QProcess tool;
    tool.start(QStringLiteral("heif-enc"), options + QStringList { "-q", "95", "-o", out, png });
    // A missing tool, a crash, a run past 60 seconds or a non-zero exit all give an empty result,
    // which callers treat as failure.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace fixtures
