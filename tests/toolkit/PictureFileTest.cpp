#include "PhotoFixtures.h"
#include "toolkit/PictureFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Far from the lossy codings' tolerance: red is not blue.
bool Reddish(QRgb c) { return qRed(c) > 200 && qBlue(c) < 60; }
bool Bluish(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60; }

// Pictures Qt has no reader for, read as a background or preview is:
// whole, shrunk to fit when asked, upright by the file's own rotation.
TEST(PictureFile, HeifPicturesAreReadShrunkAndUpright)
{
    const QImage picture = fixtures::TwoHalves(320, 200, Qt::red, Qt::blue);
    const struct Case {
        const char* what;
        QByteArray bytes;
        QSize fitInto;
        QSize expected;
        bool redOnTop; // else red on the left
    } cases[] = {
        { "HEIC", fixtures::HeifBytes(picture), {}, { 320, 200 }, false },
        { "HEIC fitted", fixtures::HeifBytes(picture), { 160, 160 }, { 160, 100 }, false },
        { "HEIC smaller than the box", fixtures::HeifBytes(picture), { 1920, 1080 }, { 320, 200 }, false },
        { "AVIF", fixtures::HeifBytes(picture, { "-A" }), {}, { 320, 200 }, false },
        { "HEIC turned a quarter", fixtures::TurnedHeicBytes(picture, 6), {}, { 200, 320 }, true },
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty()) << "the fixture could not be made";
        const QString path = dir.filePath("picture.jpg"); // a background keeps the name background.jpg
        ASSERT_TRUE(fixtures::WriteFile(path, c.bytes));
        QString error;
        const QImage read = toolkit::ReadPictureFile(path, c.fitInto, &error);
        ASSERT_FALSE(read.isNull()) << error.toStdString();
        ASSERT_EQ(read.size(), c.expected);
        const int w = read.width(), h = read.height();
        const QRgb first = c.redOnTop ? read.pixel(w / 2, h / 4) : read.pixel(w / 4, h / 2);
        const QRgb second = c.redOnTop ? read.pixel(w / 2, 3 * h / 4) : read.pixel(3 * w / 4, h / 2);
        EXPECT_TRUE(Reddish(first)) << std::hex << first;
        EXPECT_TRUE(Bluish(second)) << std::hex << second;
    }
}

TEST(PictureFile, ADamagedHeifIsRefusedWithAReason)
{
    const QByteArray heic = fixtures::HeifBytes(fixtures::TwoHalves(320, 200, Qt::red, Qt::blue));
    ASSERT_FALSE(heic.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.heic");
    // The file's boxes and the start of its coded picture, without the rest.
    ASSERT_TRUE(fixtures::WriteFile(path, heic.left(heic.size() / 2)));
    QString error;
    EXPECT_TRUE(toolkit::ReadPictureFile(path, {}, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
