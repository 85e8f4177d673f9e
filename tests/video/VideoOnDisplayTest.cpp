// The picture through mpv's render API into the window's GL widget. Needs a
// display with OpenGL: CTest runs these under Xvfb (video_on_display); on
// the offscreen platform they are skipped.
#include "VideoFixtures.h"
#include "platform/VirtualKeys.h"
#include "video/GomX.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using videofixtures::Pump;
using videofixtures::WaitFor;

namespace {

// Pixels of the band that are far from the video's pure blue.
int PixelsOffBlue(const QImage& image, int top, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 60 || c.green() > 60 || c.blue() < 180)
                ++count;
        }
    }
    return count;
}

TEST(VideoOnDisplay, DrawsThePictureItsSubtitleAndTheControls)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a display with OpenGL";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = videofixtures::MakeVideo(8, 640, 360, 25, QStringLiteral("color=c=blue"));
    ASSERT_FALSE(source.isEmpty());
    const QString video = dir.filePath(QString::fromUtf8("파란 화면.avi"));
    ASSERT_TRUE(videofixtures::CopyFile(source, video));
    ASSERT_TRUE(videofixtures::WriteFile(dir.filePath(QString::fromUtf8("파란 화면.smi")),
                                         videofixtures::Cp949(videofixtures::SamiText(
                                             QString::fromUtf8("가나다라마바사 아자차카타파하"), 0, 2000))));

    TfrmGomX window;
    frmGomX = &window;
    bool firstFrame = false;
    QObject::connect(window.GomX1, &TGomX::FirstFrameShown, [&] { firstFrame = true; });
    QImage withSubtitle, without, withControls;
    const auto look = [&] {
        TGomX& gomx = *window.GomX1;
        EXPECT_TRUE(gomx.UsesRenderApi());
        ASSERT_TRUE(WaitFor([&] { return firstFrame && gomx.Position() > 0.5; }, 15000))
            << "first frame " << firstFrame << ", at " << gomx.Position() << " s, vo-configured "
            << gomx.PropertyText("vo-configured").toStdString();
        window.PressKey(vk::Space);
        Pump(300);
        withSubtitle = gomx.GrabPicture();
        window.PressKey(vk::Space);
        ASSERT_TRUE(WaitFor([&] { return gomx.Position() > 2.6; }, 10000));
        window.PressKey(vk::Space);
        Pump(300);
        without = gomx.GrabPicture();
        window.PressKey(vk::Return);
        Pump(500);
        withControls = gomx.GrabPicture();
    };
    QTimer::singleShot(0, &window, [&] {
        look();
        window.PressKey(vk::Escape);
    });
    PlayVideo(video, 1, QStringLiteral("NanumGothic"));
    frmGomX = nullptr;

    ASSERT_FALSE(withSubtitle.isNull());
    ASSERT_FALSE(without.isNull());
    ASSERT_FALSE(withControls.isNull());
    const int h = withSubtitle.height();
    // The picture itself is the video's blue everywhere above the subtitle.
    EXPECT_EQ(PixelsOffBlue(withSubtitle, 0, h / 2), 0);
    EXPECT_EQ(PixelsOffBlue(without, 0, h), 0);
    // The subtitle's white letters sit in the lower part; the controls too.
    EXPECT_GT(PixelsOffBlue(withSubtitle, h * 2 / 3, h), 500);
    EXPECT_GT(PixelsOffBlue(withControls, h * 4 / 5, h), 2000);
}

} // namespace
