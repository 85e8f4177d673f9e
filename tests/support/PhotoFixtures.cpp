/*
 * Generates image bytes in memory for photo tests. It builds EXIF blocks, JPEG with an APP1
 * segment spliced in, PNG, BMP and TIFF through Qt, interlaced PNG through libpng, and
 * hand-assembled GIF and extended WebP. HEIC comes from libheif directly or from the heif-enc
 * tool. ExifBlock's output feeds JpegBytes, WebpBytes and TurnedHeicBytes, each of which strips
 * the "Exif\0\0" prefix where its container wants bare TIFF. TiffBytes, WebpBytes, TurnedHeicBytes
 * and HeifBytes return an empty array on failure.
 */
#include "PhotoFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <libheif/heif.h>
#include <png.h>
#include <QPainter>

#include <cstring>
#include <memory>

namespace fixtures {

QByteArray ExifBlock(int orientation, bool bigEndian)
{
    // TIFF offsets count from the byte-order mark that follows this 6-byte prefix.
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
    // The mark is followed by 42 and the offset 8, which puts the first directory right after the
    // 8-byte TIFF header.
    b.append(bigEndian ? "MM" : "II");
    u16(42);
    u32(8);
    u16(2);               // two entries: a resolution unit before the orientation
    // Each 12-byte entry holds the tag, type 3 (short), count 1, the value in the first two bytes
    // of its 4-byte field, and zero padding. This layout is right for both byte orders.
    u16(0x0128), u16(3), u32(1), u16(2), u16(0);
    u16(0x0112), u16(3), u32(1), u16(orientation), u16(0);
    // A next-directory offset of 0 ends the chain. The block is 6+8+2+24+4 = 44 bytes.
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
        // The APP1 length counts its own two bytes but not the marker: a 44-byte block gives 46,
        // written 00 2E.
        const int length = int(exif.size()) + 2;
        app1.append(char(length >> 8));
        app1.append(char(length & 0xff));
        app1.append(exif);
        // Offset 2 is just after SOI (FF D8), so the segment precedes everything Qt wrote.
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
    // RGB888 makes each scanline width*3 bytes, as 8-bit PNG_COLOR_TYPE_RGB expects; any alpha is
    // dropped.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands every output chunk to this callback, which appends it to bytes through the io
    // pointer.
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
    for (int i = 0; i < 4; ++i) {
        // The first four frame colours fill the table; missing entries are black.
        const QColor c = i < int(frames.size()) ? frames[std::size_t(i)] : QColor(Qt::black);
        b.append(char(c.red()));
        b.append(char(c.green()));
        b.append(char(c.blue()));
    }
    // NETSCAPE2.0 application extension with loop count 0, so the animation repeats forever.
    b.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int f = 0; f < int(frames.size()); ++f) {
        b.append("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8); // 100 ms per frame
        b.append(char(0x2c));
        // Each frame covers the whole canvas and has no local colour table.
        u16(0), u16(0), u16(w), u16(h);
        b.append(char(0));
        b.append(char(2)); // minimum code size
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        // Codes are packed least-significant bit first. Minimum code size 2 makes clear 4 and end
        // 5, and the first code width 3 bits.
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
            // Frame 1 over three pixels emits 4, 1, 1, 4, 1, then the end code 5.
            if (p % 2 == 0)
                code(4);
            code(f);
        }
        code(5);
        // Flushes the final partial byte.
        if (bits > 0)
            data.append(char(acc & 0xff));
        // LZW data goes in sub-blocks of at most 255 bytes, each led by its length. A zero-length
        // block ends them.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            b.append(char(block.size()));
            b.append(block);
        }
        b.append(char(0));
    }
    // 0x3b is the GIF trailer.
    b.append(char(0x3b));
    return b;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only if the file opened and every byte was written; an existing file is truncated.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QImage TwoHalves(int w, int h, QColor left, QColor right)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h, left);
    // The right half takes w - w/2 so odd widths are fully covered: w = 5 gives 2 and 3 columns.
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

QByteArray TiffBytes(const QImage& image, int orientation)
{
    // Indexed by EXIF orientation. Entry 0 repeats None so values 1..8 map directly; for example,
    // 6 gives Rotate90.
    static const QImageIOHandler::Transformations kByOrientation[] = {
        QImageIOHandler::TransformationNone,       QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationMirror,     QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationFlip,       QImageIOHandler::TransformationFlipAndRotate90,
        QImageIOHandler::TransformationRotate90,   QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationRotate270,
    };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "TIFF");
    writer.setTransformation(kByOrientation[orientation]);
    return writer.write(image) ? bytes : QByteArray();
}

namespace {

void AppendLe32(QByteArray& b, quint32 v)
{
    // RIFF sizes are little-endian.
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

void AppendChunk(QByteArray& riff, const char* fourcc, const QByteArray& payload)
{
    riff.append(fourcc, 4);
    AppendLe32(riff, quint32(payload.size()));
    riff.append(payload);
    // Chunks are padded to even length, while the size field keeps the unpadded length.
    if (payload.size() % 2)
        riff.append(char(0));
}

} // namespace

QByteArray WebpBytes(const QImage& image, const QByteArray& exif, bool withPrefix)
{
    // Qt writes a simple WebP: "RIFF", size, "WEBP", one image chunk.
    const QByteArray simple = QtBytes(image, "WEBP");
    // Output that is too short or lacks RIFF/WEBP, such as an empty result when Qt cannot write
    // WebP, gives an empty array.
    if (simple.size() < 20 || !simple.startsWith("RIFF") || simple.mid(8, 4) != "WEBP")
        return {};
    QByteArray header;
    header.append(char(0x08)); // flags: an EXIF chunk follows
    header.append(3, char(0));
    // Canvas width and height minus one, as 24-bit little-endian values: 640 becomes 639 = 7F 02
    // 00. The VP8X payload is 4 flag bytes plus these 6.
    for (const int extent : { image.width() - 1, image.height() - 1 })
        for (int i = 0; i < 3; ++i)
            header.append(char((extent >> (8 * i)) & 0xff));
    QByteArray body("WEBP");
    AppendChunk(body, "VP8X", header);
    // Drops the 12-byte "RIFF", size and "WEBP" head, keeping Qt's image chunk after VP8X.
    body.append(simple.mid(12));
    // Without the prefix, the 6 bytes of "Exif\0\0" are cut off, leaving bare TIFF.
    AppendChunk(body, "EXIF", withPrefix ? exif : exif.mid(6));
    QByteArray riff("RIFF");
    // The RIFF size counts everything after the size field, starting with "WEBP".
    AppendLe32(riff, quint32(body.size()));
    return riff + body;
}

QByteArray TurnedHeicBytes(const QImage& image, int orientation)
{
    // Deleters free whatever was allocated on every early return.
    const auto contextFree = [](heif_context* c) { heif_context_free(c); };
    const auto encoderRelease = [](heif_encoder* e) { heif_encoder_release(e); };
    const auto imageRelease = [](heif_image* i) { heif_image_release(i); };
    const auto optionsFree = [](heif_encoding_options* o) { heif_encoding_options_free(o); };
    std::unique_ptr<heif_context, decltype(contextFree)> context(heif_context_alloc(), contextFree);
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_encoder, decltype(encoderRelease)> encoder(rawEncoder, encoderRelease);
    heif_encoder_set_lossy_quality(encoder.get(), 95);
    heif_image* rawImage = nullptr;
    if (heif_image_create(image.width(), image.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage).code
        != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, decltype(imageRelease)> picture(rawImage, imageRelease);
    // One interleaved 8-bit plane. libheif's stride may exceed width*3, hence the row-by-row copy
    // below.
    if (heif_image_add_plane(picture.get(), heif_channel_interleaved, image.width(), image.height(), 8).code != heif_error_Ok)
        return {};
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + std::ptrdiff_t(y) * stride, rgb.constScanLine(y), std::size_t(rgb.width()) * 3);
    std::unique_ptr<heif_encoding_options, decltype(optionsFree)> options(heif_encoding_options_alloc(), optionsFree);
    // The orientation number is passed unchanged as libheif's enum value.
    options->image_orientation = static_cast<heif_orientation>(orientation);
    heif_image_handle* handle = nullptr;
    if (heif_context_encode_image(context.get(), picture.get(), encoder.get(), options.get(), &handle).code != heif_error_Ok)
        return {};
    // libheif is given the EXIF without the 6-byte prefix.
    const QByteArray exif = ExifBlock(orientation).mid(6);
    const heif_error added = heif_context_add_exif_metadata(context.get(), handle, exif.constData(), int(exif.size()));
    // The handle is released before the check so a failure does not keep it.
    heif_image_handle_release(handle);
    if (added.code != heif_error_Ok)
        return {};
    QByteArray out;
    heif_writer writer {};
    writer.writer_api_version = 1;
    // A lambda without captures converts to the function pointer libheif wants; userdata is out.
    writer.write = [](heif_context*, const void* data, size_t size, void* userdata) {
        static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error { heif_error_Ok, heif_suberror_Unspecified, "" };
    };
    if (heif_context_write(context.get(), &writer, &out).code != heif_error_Ok)
        return {};
    return out;
}

QByteArray HeifBytes(const QImage& image, const QStringList& options)
{
    // The directory and both files are removed when the function returns, after the output has
    // been read.
    QTemporaryDir dir;
    const QString png = dir.filePath("in.png"), out = dir.filePath("out.heif");
    if (!image.save(png, "PNG"))
        return {};
    QProcess tool;
    // The caller's options come first, followed by quality 95, the output path and the input PNG.
    tool.start(QStringLiteral("heif-enc"), options + QStringList { "-q", "95", "-o", out, png });
    // A tool that fails to start, takes over 60 s or exits nonzero gives an empty array.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace fixtures
