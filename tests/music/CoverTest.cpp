/*
 * Tests music::ReadCover by writing each case's bytes (an ID3v2 tag with a picture frame, followed
 * by silent MP3 frames) into a temporary directory and reading them back. Each case checks the
 * returned CoverResult and the decoded image size. A missing path and a directory path must both
 * give Unreadable.
 */
#include "MusicFixtures.h"

#include "Id3v2Writer.h"
#include "audio/music/Cover.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using music::CoverResult;
using testsupport::ApicData;
using testsupport::Id3v2Writer;

// Makes a solid-colour square whose side becomes the expected cover size, e.g. 40 gives QSize(40,
// 40) in the JPEG case.
QImage Square(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(Cover, ReadsJpegAndPngAndRefusesTheRest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray jpeg = musictest::ImageBytes(Square(40, Qt::red), "JPEG");
    const QByteArray png = musictest::ImageBytes(Square(30, Qt::blue), "PNG");
    const QByteArray audio = testsupport::SilentMp3Frames(4);
    struct Case {
        const char* name;
        QByteArray bytes;
        CoverResult result;
        QSize size;
    };
    // Of the two oversized-claim cases, the frame claiming 1 GB must give None, while the tag
    // whose size field exceeds the file must still load its 40x40 cover.
    const Case cases[] = {
        { "jpeg", Id3v2Writer(3).Frame("APIC", ApicData("image/jpeg", 3, "", 0, jpeg)).Build() + audio,
          CoverResult::Loaded, QSize(40, 40) },
        { "png", Id3v2Writer(3).Frame("APIC", ApicData("image/png", 3, "", 0, png)).Build() + audio,
          CoverResult::Loaded, QSize(30, 30) },
        // A cover labelled JPEG that holds PNG bytes still shows.
        { "mislabelled", Id3v2Writer(3).Frame("APIC", ApicData("image/jpeg", 3, "", 0, png)).Build() + audio,
          CoverResult::Loaded, QSize(30, 30) },
        { "version 2.2", Id3v2Writer(2).Frame("PIC", testsupport::PicData("JPG", 3, "", 0, jpeg)).Build() + audio,
          CoverResult::Loaded, QSize(40, 40) },
        { "no picture", Id3v2Writer(3).Text("TIT2", "Love").Build() + audio, CoverResult::None, {} },
        { "no tag", audio, CoverResult::None, {} },
        { "empty file", QByteArray(), CoverResult::None, {} },
        { "not an image",
          Id3v2Writer(3).Frame("APIC", ApicData("image/jpeg", 3, "", 0, QByteArray(5000, 'x'))).Build() + audio,
          CoverResult::None, {} },
        { "damaged jpeg",
          Id3v2Writer(3).Frame("APIC", ApicData("image/jpeg", 3, "", 0, testsupport::FakeJpeg(3000))).Build() + audio,
          CoverResult::None, {} },
        // A frame and a tag that claim a gigabyte the file does not hold.
        { "claims 1 GB",
          Id3v2Writer(3).Frame("APIC", ApicData("image/jpeg", 3, "", 0, jpeg), 0, 1u << 30).Build() + audio,
          CoverResult::None, {} },
        { "tag claims 256 MB",
          Id3v2Writer(3).Frame("APIC", ApicData("image/jpeg", 3, "", 0, jpeg)).SizeField(0x0FFFFFFF).Build(),
          CoverResult::Loaded, QSize(40, 40) },
    };
    for (const Case& c : cases) {
        // Each case writes its own file named after it, always with an .mp3 extension whatever the
        // bytes hold.
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".mp3");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // A fresh image for each case, so a cover loaded in one case cannot satisfy the next.
        QImage cover;
        EXPECT_EQ(music::ReadCover(path, cover), c.result) << c.name;
        // Cases listed with {} have an invalid QSize, so they expect a null image of 0x0.
        EXPECT_EQ(cover.size(), c.size.isValid() ? c.size : QSize(0, 0)) << c.name;
    }
    QImage cover;
    EXPECT_EQ(music::ReadCover(dir.filePath("missing.mp3"), cover), CoverResult::Unreadable);
    // A directory is reported as Unreadable, the same as a missing file, not as None.
    EXPECT_EQ(music::ReadCover(dir.path(), cover), CoverResult::Unreadable);
}

} // namespace
