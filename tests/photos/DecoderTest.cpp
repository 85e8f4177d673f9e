/*
 * Tests the photo-loading path piece by piece and end to end. AreaScaler, fed rows one at a time,
 * is checked against a reference area average. EXIF orientation reading and WebP chunk walking are
 * run on good and damaged bytes, and ApplyOrientation's pixel placement is checked per
 * orientation. The size arithmetic of PhotoTargetSize and JpegScaleNumerator is checked, then
 * DecodePhoto and DecodePhotoFile across formats, turned photos, cut or hostile input,
 * cancellation and non-regular files. Fixtures encode small pictures of known colours, so results
 * are checked by sampling pixels with a tolerance for lossy coding.
 */
#include "HostileFiles.h"
#include "PhotoFixtures.h"
#include "photos/loading/AreaScaler.h"
#include "photos/loading/ExifOrientation.h"
#include "photos/loading/JpegDecoder.h"
#include "photos/loading/PhotoDecoder.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

using namespace photos;
using fixtures::TwoHalves;

namespace {

// Views the array's bytes as the unsigned pointer the decoder functions take; it is valid only
// while the array lives.
const std::uint8_t* Bytes(const QByteArray& b) { return reinterpret_cast<const std::uint8_t*>(b.constData()); }

// With originalSize true, the photo keeps its own proportions within box; otherwise it is
// stretched to fill box, as the size tests show.
DecodedPhoto Decode(const QByteArray& bytes, QSize box, bool originalSize = false)
{
    return DecodePhoto(Bytes(bytes), std::size_t(bytes.size()), PhotoRequest { box, originalSize });
}

// A colour compared with the tolerance of lossy coding.
::testing::AssertionResult Near(QRgb actual, QColor expected, int tolerance = 12)
{
    // Each of red, green and blue is compared alone and alpha is ignored. The AssertionResult lets
    // a failure print both colours.
    const QColor a = QColor::fromRgb(actual);
    if (std::abs(a.red() - expected.red()) <= tolerance && std::abs(a.green() - expected.green()) <= tolerance
        && std::abs(a.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.name().toStdString() << " is not " << expected.name().toStdString();
}

// Every pixel is a 32-bit value from an mt19937 with the given seed, so a seed always gives the
// same picture. For RGB32 the top byte is forced to 0xff, while other formats keep random alpha.
QImage Noise(QSize size, unsigned seed, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(size, format);
    std::mt19937 rng(seed);
    for (int y = 0; y < size.height(); ++y) {
        // Scanlines are written as 32-bit words, so the format must use four bytes per pixel.
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = rng() | (format == QImage::Format_RGB32 ? 0xff000000u : 0u);
    }
    return img;
}

} // namespace

TEST(AreaScalerTest, MatchesThePlainAreaAverage)
{
    struct Case {
        QSize from, to;
    } cases[] = {
        { { 64, 48 }, { 64, 48 } },   // same size: copied
        { { 64, 48 }, { 32, 24 } },   // exact halves
        { { 300, 200 }, { 192, 108 } }, // fractional on both axes, different ratios
        { { 97, 61 }, { 13, 60 } },   // almost none vertically, a lot horizontally
        { { 50, 40 }, { 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.width() << "x" << c.from.height() << " -> " << c.to.width() << "x"
                                        << c.to.height());
        // Random bytes in all four channels: premultiplied-ness is not
        // checked, each byte is averaged alone.
        const QImage source = Noise(c.from, 7, QImage::Format_ARGB32_Premultiplied);
        // Rows are pushed in order, once each, and Result is read after the last one.
        AreaScaler scaler(c.from, c.to, source.format());
        for (int y = 0; y < source.height(); ++y)
            scaler.PushRow(reinterpret_cast<const std::uint32_t*>(source.constScanLine(y)));
        const QImage fast = scaler.Result();
        const QImage reference = AreaScaleReference(source, c.to);
        ASSERT_EQ(fast.size(), c.to);
        // worst is the largest difference in any of the four bytes of any pixel. A limit of 1
        // allows only rounding differences.
        int worst = 0;
        for (int y = 0; y < c.to.height(); ++y) {
            for (int x = 0; x < c.to.width(); ++x) {
                const quint32 a = reinterpret_cast<const quint32*>(fast.constScanLine(y))[x];
                const quint32 b = reinterpret_cast<const quint32*>(reference.constScanLine(y))[x];
                for (int k = 0; k < 32; k += 8)
                    worst = std::max(worst, std::abs(int((a >> k) & 0xff) - int((b >> k) & 0xff)));
            }
        }
        EXPECT_LE(worst, 1);
    }
}

TEST(AreaScalerTest, KeepsAnOpaqueAlphaOpaque)
{
    // RGB32 noise has alpha 0xff everywhere. Scaling 333 × 211 to 100 × 77 uses non-integer
    // ratios, where a rounding slip would show as a top byte below 0xff.
    const QImage source = Noise({ 333, 211 }, 3);
    AreaScaler scaler(source.size(), { 100, 77 }, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        scaler.PushRow(reinterpret_cast<const std::uint32_t*>(source.constScanLine(y)));
    const QImage out = scaler.Result();
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            ASSERT_EQ(reinterpret_cast<const quint32*>(out.constScanLine(y))[x] >> 24, 0xffu);
}

TEST(ExifTest, OrientationOfGoodAndDamagedBlocks)
{
    // mid(6) drops the 6-byte "Exif\0\0" prefix, leaving a bare TIFF header. Orientation 9 lies
    // outside 1..8, so 1 comes back, the same default as for an empty or non-TIFF block.
    struct Case {
        const char* what;
        QByteArray block;
        int expected;
    } cases[] = {
        { "little endian", fixtures::ExifBlock(6), 6 },
        { "big endian", fixtures::ExifBlock(8, true), 8 },
        { "bare TIFF header", fixtures::ExifBlock(3).mid(6), 3 },
        { "value out of range", fixtures::ExifBlock(9), 1 },
        { "empty", QByteArray(), 1 },
        { "not TIFF", QByteArray("Exif\0\0XX*\0\x08\0\0\0", 14), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExifOrientation(Bytes(c.block), std::size_t(c.block.size())), c.expected);
    }

    // Absurd offsets: the first directory far outside, an entry count that
    // runs past the end, a block cut inside the entry.
    QByteArray far = fixtures::ExifBlock(6);
    // After the 6-byte prefix, bytes 10..13 hold the TIFF header's first-directory offset; read
    // little-endian it becomes 0x7fffffff.
    far[10] = char(0xff), far[11] = char(0xff), far[12] = char(0xff), far[13] = char(0x7f);
    QByteArray manyEntries = fixtures::ExifBlock(6);
    // Bytes 14..15 are the entry count of the directory at TIFF offset 8, now 65535, far more
    // entries than the block holds.
    manyEntries[14] = char(0xff), manyEntries[15] = char(0xff);
    manyEntries[16] = char(0x99); // neither entry is the orientation, so the walk goes on
    manyEntries[28] = char(0x99);
    // 33 bytes: the prefix (6), the header (8), the count (2), one 12-byte entry and 5 bytes of
    // the next.
    const QByteArray cut = fixtures::ExifBlock(6).left(6 + 8 + 2 + 12 + 5);
    for (const QByteArray& damaged : { far, manyEntries, cut })
        EXPECT_EQ(ExifOrientation(Bytes(damaged), std::size_t(damaged.size())), 1);
}

// A WebP's chunks walked to its EXIF chunk: padding after an odd chunk is
// stepped over, a size past the end or a file that is no WebP gives none.
TEST(ExifTest, TheExifChunkOfWebpFiles)
{
    // Builds a RIFF chunk: four-character code, little-endian 32-bit payload size, payload, and
    // one zero pad byte when the size is odd. The size does not count the pad.
    const auto chunk = [](const char* fourcc, const QByteArray& payload) {
        QByteArray c(fourcc, 4);
        for (int i = 0; i < 4; ++i)
            c.append(char((payload.size() >> (8 * i)) & 0xff));
        return c + payload + (payload.size() % 2 ? QByteArray(1, '\0') : QByteArray());
    };
    // The file header's size counts the "WEBP" tag plus the body, hence body.size() + 4.
    const auto riff = [](const QByteArray& body) {
        QByteArray r("RIFF");
        for (int i = 0; i < 4; ++i)
            r.append(char(((body.size() + 4) >> (8 * i)) & 0xff));
        return r + "WEBP" + body;
    };
    const QByteArray exif = fixtures::ExifBlock(6).mid(6);
    QByteArray oversized = chunk("VP8X", QByteArray(10, '\0')) + chunk("EXIF", exif);
    // Within the body, VP8X takes 8 + 10 bytes and EXIF's code 4 more, so index 22 is the low byte
    // of the EXIF size.
    oversized[10 + 8 + 4] = char(0xff); // the EXIF chunk's size now runs past the end
    // "abc" is three bytes, so the ICCP case checks that the pad byte is stepped over. The last
    // case is a RIFF file whose form type is not WEBP.
    const struct Case {
        const char* what;
        QByteArray file;
        QByteArray expected;
    } cases[] = {
        { "after the header", riff(chunk("VP8X", QByteArray(10, '\0')) + chunk("EXIF", exif)), exif },
        { "after an odd chunk", riff(chunk("ICCP", "abc") + chunk("EXIF", exif)), exif },
        { "none", riff(chunk("VP8X", QByteArray(10, '\0'))), {} },
        { "size past the end", riff(oversized), {} },
        { "cut in a chunk header", riff(chunk("VP8X", QByteArray(10, '\0')) + "EXI"), {} },
        { "not a WebP", "RIFF\x20\0\0\0WAVE" + chunk("EXIF", exif), {} },
    };
    for (const Case& c : cases) {
        const ByteSpan found = WebpExifChunk(Bytes(c.file), std::size_t(c.file.size()));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(found.data), qsizetype(found.size)), c.expected) << c.what;
    }
}

TEST(ExifTest, EachOrientationTurnsTheStoredPictureUpright)
{
    // A 3 x 2 picture with every pixel different; where stored pixel (x, y)
    // lands in the upright picture, after the EXIF definitions.
    QImage stored(3, 2, QImage::Format_RGB32);
    // Each pixel's colour holds its own x and y, so no two pixels match.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            stored.setPixel(x, y, qRgb(x * 80, y * 80, 7));
    constexpr int kW = 3, kH = 2;
    struct Case {
        int orientation;
        // Maps stored (x, y) in a W × H picture to its upright place. Orientations 5 to 8 swap the
        // axes, so orientation 6 sends stored (0, 0) to (1, 0) in the 2 × 3 result.
        QPoint (*place)(int x, int y, int W, int H);
    } cases[] = {
        { 1, [](int x, int y, int, int) { return QPoint(x, y); } },
        { 2, [](int x, int y, int W, int) { return QPoint(W - 1 - x, y); } },
        { 3, [](int x, int y, int W, int H) { return QPoint(W - 1 - x, H - 1 - y); } },
        { 4, [](int x, int y, int, int H) { return QPoint(x, H - 1 - y); } },
        { 5, [](int x, int y, int, int) { return QPoint(y, x); } },
        { 6, [](int x, int y, int, int H) { return QPoint(H - 1 - y, x); } },
        { 7, [](int x, int y, int W, int H) { return QPoint(H - 1 - y, W - 1 - x); } },
        { 8, [](int x, int y, int W, int) { return QPoint(y, W - 1 - x); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QImage upright = ApplyOrientation(stored, c.orientation);
        // Oriented gives the upright size, which must match before any pixel is compared.
        ASSERT_EQ(upright.size(), Oriented(stored.size(), c.orientation));
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x)
                EXPECT_EQ(upright.pixel(c.place(x, y, kW, kH)), stored.pixel(x, y)) << x << "," << y;
        }
    }
}

TEST(PhotoDecoderTest, TargetSizeForBothLayouts)
{
    // Fitting scales by the smaller of the two box-to-image ratios. For 6000 × 4000 into 1920 ×
    // 1080 that is min(0.32, 0.27) = 0.27, giving 1620 × 1080. 640 × 480 already fits and is not
    // enlarged, while stretching always gives the whole box.
    struct Case {
        QSize image, box;
        bool own;
        QSize expected;
    } cases[] = {
        { { 6000, 4000 }, { 1920, 1080 }, false, { 1920, 1080 } }, // stretched: the whole box
        { { 640, 480 }, { 1920, 1080 }, false, { 1920, 1080 } },
        { { 640, 480 }, { 1920, 1080 }, true, { 640, 480 } },     // own size when it fits
        { { 6000, 4000 }, { 1920, 1080 }, true, { 1620, 1080 } }, // shrunk to the height
        { { 4000, 1000 }, { 1920, 1080 }, true, { 1920, 480 } },  // shrunk to the width
        { { 1600, 1200 }, { 800, 800 }, true, { 800, 600 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoTargetSize(c.image, { c.box, c.own }), c.expected);
}

TEST(PhotoDecoderTest, ScaledJpegDecodingKeepsEnoughPixels)
{
    // The expected values are the smallest n in 1..8 whose n/8 scale still covers the target on
    // both axes. 6000 × 4000 at 3/8 is 2250 × 1500, enough for 1920 × 1080, while 2/8 gives 1500 ×
    // 1000, too small. 750 × 500 is exactly 1/8, and one pixel wider needs 2/8.
    EXPECT_EQ(JpegScaleNumerator({ 6000, 4000 }, { 1920, 1080 }), 3);
    EXPECT_EQ(JpegScaleNumerator({ 6000, 4000 }, { 1620, 1080 }), 3);
    EXPECT_EQ(JpegScaleNumerator({ 6000, 4000 }, { 3840, 2160 }), 6);
    EXPECT_EQ(JpegScaleNumerator({ 6000, 4000 }, { 750, 500 }), 1);
    EXPECT_EQ(JpegScaleNumerator({ 6000, 4000 }, { 751, 500 }), 2);
    EXPECT_EQ(JpegScaleNumerator({ 640, 480 }, { 640, 480 }), 8);
}

TEST(PhotoDecoderTest, EveryFormatShowsAtTheSizeAsked)
{
    const QImage opaque = TwoHalves(200, 100, Qt::red, Qt::blue);
    QImage translucent(200, 100, QImage::Format_ARGB32);
    translucent.fill(QColor(0, 255, 0, 128));
    // White and black halves stored as 16-bit grey, then the red and blue picture reduced to a
    // palette.
    const QImage gray16 = TwoHalves(200, 100, Qt::white, Qt::black).convertToFormat(QImage::Format_Grayscale16);
    const QImage palette = opaque.convertToFormat(QImage::Format_Indexed8);

    struct Case {
        const char* what;
        QByteArray bytes;
        QColor left, right;
    } cases[] = {
        { "JPEG", fixtures::JpegBytes(opaque), Qt::red, Qt::blue },
        { "PNG", fixtures::PngBytes(opaque), Qt::red, Qt::blue },
        { "PNG interlaced", fixtures::InterlacedPngBytes(opaque), Qt::red, Qt::blue },
        { "PNG 16-bit grey", fixtures::PngBytes(gray16), Qt::white, Qt::black },
        { "PNG palette", fixtures::PngBytes(palette), Qt::red, Qt::blue },
        // Half-transparent green over nothing: premultiplied, so half green.
        { "PNG with alpha", fixtures::PngBytes(translucent), QColor(0, 128, 0), QColor(0, 128, 0) },
        { "BMP", fixtures::BmpBytes(opaque), Qt::red, Qt::blue },
        { "GIF, first frame", fixtures::GifBytes(200, 100, { Qt::red, Qt::blue }), Qt::red, Qt::red },
        { "WebP", fixtures::QtBytes(opaque, "WEBP"), Qt::red, Qt::blue },
        { "TIFF", fixtures::QtBytes(opaque, "TIFF"), Qt::red, Qt::blue },
        { "HEIC", fixtures::HeifBytes(opaque), Qt::red, Qt::blue },
        { "HEIC with alpha", fixtures::HeifBytes(translucent), QColor(0, 128, 0), QColor(0, 128, 0) },
        { "AVIF", fixtures::HeifBytes(opaque, { "-A" }), Qt::red, Qt::blue },
    };
    // Byte 28 of a PNG is the IHDR interlace method. It follows 8 bytes of signature, 8 of chunk
    // header, and width, height, depth, colour type, compression and filter. A value of 1 means
    // Adam7.
    ASSERT_EQ(cases[2].bytes.at(28), 1) << "the interlaced fixture is not interlaced";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty()) << "the fixture could not be made";
        // Each file is decoded both stretched and fitted: 200 × 100 into 120 × 90 gives 120 × 90,
        // or 120 × 60 at scale 0.6.
        for (const bool own : { false, true }) {
            const DecodedPhoto photo = Decode(c.bytes, { 120, 90 }, own);
            ASSERT_FALSE(photo.image.isNull()) << photo.error.toStdString();
            EXPECT_FALSE(photo.partial);
            const QSize expected = own ? QSize(120, 60) : QSize(120, 90);
            ASSERT_EQ(photo.image.size(), expected);
            // Samples 10 pixels in from each edge on the middle row, well away from the seam
            // between the halves and its compression blur.
            const int y = expected.height() / 2;
            QRgb left = photo.image.pixel(10, y), right = photo.image.pixel(expected.width() - 10, y);
            // pixel() returns unpremultiplied colour, so for an alpha image the stored words are
            // read and compared with the premultiplied half green.
            if (photo.image.hasAlphaChannel()) {
                // Premultiplied colour as stored.
                left = reinterpret_cast<const QRgb*>(photo.image.constScanLine(y))[10];
                right = reinterpret_cast<const QRgb*>(photo.image.constScanLine(y))[expected.width() - 10];
            }
            EXPECT_TRUE(Near(left, c.left));
            EXPECT_TRUE(Near(right, c.right));
        }
    }
}

TEST(PhotoDecoderTest, RowsShrunkOnASecondThreadGiveTheSamePicture)
{
    const QByteArray jpeg = fixtures::JpegBytes(Noise({ 900, 700 }, 11));
    const PhotoRequest request { { 320, 200 }, false };
    const DecodedPhoto one = DecodePhoto(Bytes(jpeg), std::size_t(jpeg.size()), request);
    // Decoding with the trailing true must match the default decode exactly, both for the whole
    // file and for one cut in half.
    const DecodedPhoto two = DecodePhoto(Bytes(jpeg), std::size_t(jpeg.size()), request, nullptr, true);
    ASSERT_FALSE(one.image.isNull());
    EXPECT_EQ(one.image, two.image);
    // Cut short: what arrived is the same too.
    const QByteArray cut = jpeg.left(jpeg.size() / 2);
    EXPECT_EQ(DecodePhoto(Bytes(cut), std::size_t(cut.size()), request).image,
              DecodePhoto(Bytes(cut), std::size_t(cut.size()), request, nullptr, true).image);
}

TEST(PhotoDecoderTest, JpegWithOrientationSixShowsUpright)
{
    // Stored landscape with red on the left; turned a quarter clockwise the
    // red is on top.
    const QByteArray jpeg = fixtures::JpegBytes(TwoHalves(160, 80, Qt::red, Qt::blue), fixtures::ExifBlock(6));
    // Fitted, the 160 × 80 stored picture becomes 80 × 160, red at the top (40, 10) and blue at
    // the bottom.
    const DecodedPhoto photo = Decode(jpeg, { 1920, 1080 }, true);
    ASSERT_FALSE(photo.image.isNull());
    EXPECT_EQ(photo.image.size(), QSize(80, 160));
    EXPECT_TRUE(Near(photo.image.pixel(40, 10), Qt::red));
    EXPECT_TRUE(Near(photo.image.pixel(40, 150), Qt::blue));

    // Stretched, the turn is made before the box is filled.
    const DecodedPhoto stretched = Decode(jpeg, { 300, 200 });
    ASSERT_EQ(stretched.image.size(), QSize(300, 200));
    EXPECT_TRUE(Near(stretched.image.pixel(150, 20), Qt::red));
    EXPECT_TRUE(Near(stretched.image.pixel(150, 180), Qt::blue));
}

// Photos stored turned, each format with its own way of saying so: a TIFF's
// orientation tag, a WebP's EXIF chunk (with or without the "Exif" prefix),
// a HEIC's rotation box (with the same turn in its EXIF, as phones write it,
// which must not turn it twice). Red is stored on the left.
TEST(PhotoDecoderTest, TurnedPhotosOfEveryFormatShowUpright)
{
    const QImage stored = TwoHalves(160, 80, Qt::red, Qt::blue);
    enum Red { Left, Right, Top, Bottom };
    const struct Case {
        const char* what;
        QByteArray bytes;
        Red red;
    } cases[] = {
        { "TIFF 3", fixtures::TiffBytes(stored, 3), Right },
        { "TIFF 6", fixtures::TiffBytes(stored, 6), Top },
        { "TIFF 8", fixtures::TiffBytes(stored, 8), Bottom },
        { "WebP 1", fixtures::WebpBytes(stored, fixtures::ExifBlock(1)), Left },
        { "WebP 3 with prefix", fixtures::WebpBytes(stored, fixtures::ExifBlock(3), true), Right },
        { "WebP 6", fixtures::WebpBytes(stored, fixtures::ExifBlock(6)), Top },
        { "WebP 8 big-endian", fixtures::WebpBytes(stored, fixtures::ExifBlock(8, true)), Bottom },
        { "HEIC 3", fixtures::TurnedHeicBytes(stored, 3), Right },
        { "HEIC 6", fixtures::TurnedHeicBytes(stored, 6), Top },
        { "HEIC 8", fixtures::TurnedHeicBytes(stored, 8), Bottom },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty()) << "the fixture could not be made";
        const DecodedPhoto photo = Decode(c.bytes, { 1920, 1080 }, true);
        ASSERT_FALSE(photo.image.isNull()) << photo.error.toStdString();
        // Orientations 6 and 8 swap the axes and give 80 × 160; orientation 3 keeps 160 × 80 with
        // the halves swapped.
        const bool portrait = c.red == Top || c.red == Bottom;
        EXPECT_EQ(photo.image.size(), portrait ? QSize(80, 160) : QSize(160, 80));
        // The wrong size is already reported, and sampling would read outside the image.
        if (photo.image.size() != (portrait ? QSize(80, 160) : QSize(160, 80)))
            continue;
        const int w = photo.image.width(), h = photo.image.height();
        // Samples the centres of the two halves along the long axis.
        const QPoint first = portrait ? QPoint(w / 2, h / 4) : QPoint(w / 4, h / 2);
        const QPoint second = portrait ? QPoint(w / 2, 3 * h / 4) : QPoint(3 * w / 4, h / 2);
        const bool redFirst = c.red == Left || c.red == Top;
        EXPECT_TRUE(Near(photo.image.pixel(first), redFirst ? Qt::red : Qt::blue));
        EXPECT_TRUE(Near(photo.image.pixel(second), redFirst ? Qt::blue : Qt::red));
    }
}

TEST(PhotoDecoderTest, BadInputIsRefusedOrShownInPartQuickly)
{
    const QImage picture = TwoHalves(400, 300, Qt::red, Qt::blue);
    const QByteArray jpeg = fixtures::JpegBytes(picture);
    // Noise, so that the compressed rows span several reads.
    const QByteArray png = fixtures::PngBytes(Noise({ 400, 300 }, 5));

    // A PNG header claiming 100000 x 100000 pixels, with a valid CRC.
    QByteArray hugePng;
    {
        QImage tiny(1, 1, QImage::Format_RGB32);
        tiny.fill(Qt::white);
        hugePng = fixtures::PngBytes(tiny);
        // The width sits at bytes 16..19 and the height at 20..23, written big-endian as PNG
        // stores them.
        const quint32 side = 100000;
        for (int i = 0; i < 4; ++i) {
            hugePng[16 + i] = char(side >> (24 - 8 * i));
            hugePng[20 + i] = char(side >> (24 - 8 * i));
        }
        // The IHDR CRC over type and data.
        quint32 crc = 0xffffffffu;
        // CRC-32 with reflected polynomial 0xedb88320, starting and ending with an xor of all
        // ones. It covers bytes 12..28, the chunk type and the 13 data bytes, so the header checks
        // out and only its size can cause the refusal.
        for (int i = 12; i < 29; ++i) {
            crc ^= quint8(hugePng[i]);
            // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is xored in without a branch.
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xffffffffu;
        // The CRC follows the data at bytes 29..32, big-endian.
        for (int i = 0; i < 4; ++i)
            hugePng[29 + i] = char(crc >> (24 - 8 * i));
    }
    // A JPEG whose EXIF directory points far outside the block.
    QByteArray badExif = fixtures::ExifBlock(6);
    // Bytes 10 and 13 are the low and high bytes of the little-endian first-directory offset,
    // which now points far past the block. The photo must still decode fully.
    badExif[10] = char(0xf0), badExif[13] = char(0x7f);

    struct Case {
        const char* what;
        QByteArray bytes;
        bool shows, partial;
    } cases[] = {
        { "JPEG cut in half", jpeg.left(jpeg.size() / 2), true, true },
        { "JPEG cut after its header", jpeg.left(700), true, true },
        { "PNG cut in half", png.left(png.size() / 2), true, true },
        { "PNG of 100000 x 100000", hugePng, false, false },
        { "nothing", QByteArray(), false, false },
        { "text", QByteArray("This is not a photo at all.\n"), false, false },
        { "JPEG start, then text", QByteArray("\xff\xd8\xff\xe0 hello, not a JPEG"), false, false },
        { "EXIF with absurd offsets", fixtures::JpegBytes(picture, badExif), true, false },
        { "BMP header only", fixtures::BmpBytes(picture).left(40), false, false },
    };
    // Each case must end within a second. A cut file shows what arrived, with partial set and an
    // error. A refused file gives a null image and an error. Any shown image fills the whole 1920
    // × 1080 box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        const DecodedPhoto photo = Decode(c.bytes, { 1920, 1080 });
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(!photo.image.isNull(), c.shows) << photo.error.toStdString();
        EXPECT_EQ(photo.partial, c.partial);
        if (!c.shows || c.partial) {
            EXPECT_FALSE(photo.error.isEmpty());
        }
        if (c.shows) {
            EXPECT_EQ(photo.image.size(), QSize(1920, 1080));
        }
    }
}

TEST(PhotoDecoderTest, FilesAreReadAndACancelledDecodeSaysSo)
{
    QTemporaryDir dir;
    const QString jpg = dir.path() + "/a.jpg", empty = dir.path() + "/empty.jpg";
    ASSERT_TRUE(fixtures::WriteFile(jpg, fixtures::JpegBytes(TwoHalves(64, 64, Qt::red, Qt::blue))));
    ASSERT_TRUE(fixtures::WriteFile(empty, {}));

    EXPECT_FALSE(DecodePhotoFile(jpg, { { 32, 32 } }).image.isNull());
    // An empty file and a missing file each give an error text.
    EXPECT_FALSE(DecodePhotoFile(empty, { { 32, 32 } }).error.isEmpty());
    EXPECT_FALSE(DecodePhotoFile(dir.path() + "/missing.jpg", { { 32, 32 } }).error.isEmpty());

    // The flag is set before the call, so the decode must report cancelled and give no image.
    const std::atomic<bool> cancel { true };
    const DecodedPhoto cancelled = DecodePhotoFile(jpg, { { 32, 32 } }, &cancel);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.image.isNull());
}

// What only looks like a photo is refused at once, unopened: a FIFO would
// keep the decoder waiting for a writer for ever.
TEST(PhotoDecoderTest, FifosAndDevicesUnderAPhotosNameAreRefusedAtOnce)
{
    QTemporaryDir dir;
    // Four names are tried: the FIFO itself, a link to it, and links to two character devices that
    // never end.
    testsupport::FifoWitness fifo(dir.path() + "/c.jpg");
    ASSERT_TRUE(fifo.Made());
    ASSERT_TRUE(testsupport::MakeLink(fifo.Path(), dir.path() + "/to-fifo.jpg"));
    ASSERT_TRUE(testsupport::MakeLink(QStringLiteral("/dev/zero"), dir.path() + "/zero.jpg"));
    ASSERT_TRUE(testsupport::MakeLink(QStringLiteral("/dev/urandom"), dir.path() + "/random.png"));
    for (const char* name : { "c.jpg", "to-fifo.jpg", "zero.jpg", "random.png" }) {
        SCOPED_TRACE(name);
        DecodedPhoto photo;
        // ReturnsWithin bounds each decode to 2 s. fifo.Release is passed along too, so a decode
        // held on the pipe can be freed.
        EXPECT_TRUE(testsupport::ReturnsWithin(std::chrono::seconds(2),
            [&] { photo = DecodePhotoFile(dir.path() + "/" + name, { { 32, 32 } }); }, [&] { fifo.Release(); }));
        EXPECT_TRUE(photo.image.isNull());
        EXPECT_FALSE(photo.error.isEmpty());
    }
    // The FIFO must never have been opened, so the refusal comes from the file's type before any
    // read.
    EXPECT_FALSE(fifo.Touched());
}
