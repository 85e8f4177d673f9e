/*
 * Drives the main screen's photo command against a temporary folder holding one generated JPEG and
 * a written settings file. It checks the viewer's parameters and the screen mode while the viewer
 * is up, and again after Escape closes it. Create writes the settings and builds the screen over a
 * two-monitor table, ShowPhotos waits for the viewer to be shown and settled before running the
 * checks, and WriteSilentWave supplies a silent WAV so that music can be playing when photos open.
 */
#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WaveIn.h"
#include "photos/touch_ImageView.h"
#include "photos/transitions/TransitionView.h"
#include "platform/Monitors.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "shell/ShellState.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

class PhotoShowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QImage photo(32, 24, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        ASSERT_TRUE(photo.save(dir_.path() + "/photo.jpg", "JPEG"));
        // Points the global viewer at this fixture's viewer, which ShowPhotos watches; TearDown
        // clears it again before viewer_ is destroyed.
        frmTouchImageViewer = &viewer_;
    }
    void TearDown() override { frmTouchImageViewer = nullptr; }

    std::unique_ptr<TfrmKivora> Create(bool transparency)
    {
        TSettings record {};
        SetDefaultSettings(record);
        // Transparency -1 is on here: the first test expects it to give the viewer an alpha of
        // 220, and 0 to give 255.
        record.Transparency = transparency ? -1 : 0;
        // PhotoScreen 2 selects the second monitor entry, whose left edge 1921 the viewer is
        // expected to receive as MonitorLeft.
        record.PhotoScreen = 2;
        record.PhotoRepeatMode = 1;
        record.PhotoFolder.Set(dir_.path());
        EXPECT_TRUE(WriteSettings(record, dir_.path() + "/Kivora.ini"));
        auto screen = std::make_unique<TfrmKivora>(dir_.path());
        // The table is filled after construction but before FormActivate; entry 2 starts at 1921,
        // just right of the 1920-wide first monitor, and each test resets it at the end.
        MonitorTable[1] = { 1920, 1080, 1 };
        MonitorTable[2] = { 1280, 720, 1921 };
        screen->FormActivate();
        return screen;
    }

    // The menu's photo command; `during` runs while the viewer is up, then
    // Escape closes it.
    void ShowPhotos(TfrmKivora& screen, const std::function<void()>& during)
    {
        bool done = false;
        QTimer poll;
        poll.setInterval(5);
        // Waits until the viewer is visible and its transition is idle, runs `during` once (done
        // stops later ticks), then sends Escape so that PhotoCommand can return.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done || !viewer_.isVisible() || viewer_.TransitionView1->Busy())
                return;
            done = true;
            during();
            viewer_.PressKey(vk::Escape);
        });
        poll.start();
        // The timer ticks are expected to run while PhotoCommand is showing the viewer; if it
        // returns before the viewer ever settled, done is still false and the expectation fails.
        screen.PhotoCommand();
        EXPECT_TRUE(done);
    }

    QString WriteSilentWave(int seconds)
    {
        // Stereo 16-bit PCM takes 4 bytes per frame, so 5 seconds at 44100 Hz is 882000 data
        // bytes.
        const quint32 rate = 44100, bytes = rate * 4 * quint32(seconds);
        QByteArray h(44, '\0');
        const auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, h.data() + at); };
        const auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, h.data() + at); };
        // Bytes 4 to 7 are overwritten just below with the RIFF size, 36 plus the data length.
        std::memcpy(h.data(), "RIFFxxxxWAVEfmt ", 16);
        put32(4, 36 + bytes);
        // fmt chunk: size 16, format 1 (PCM), 2 channels, the rate, a byte rate of rate*4, block
        // align 4 and 16 bits per sample.
        put32(16, 16);
        put16(20, 1);
        put16(22, 2);
        put32(24, rate);
        put32(28, rate * 4);
        put16(32, 4);
        put16(34, 16);
        std::memcpy(h.data() + 36, "data", 4);
        put32(40, bytes);
        const QString path = dir_.path() + "/quiet.wav";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The header is followed by all-zero samples, which decode as silence.
        f.write(h + QByteArray(int(bytes), '\0'));
        return path;
    }

    QTemporaryDir dir_;
    TfrmTouchImageViewer viewer_;
};

} // namespace

TEST_F(PhotoShowTest, OpenedInIdleItIsPhotoModeAndReturnsToIdle)
{
    // A fresh screen runs the whole open-and-close cycle for each transparency setting.
    for (const bool transparency : { true, false }) {
        auto screen = Create(transparency);
        ShowPhotos(*screen, [&] {
            EXPECT_EQ(ScreenMode, 3);
            EXPECT_TRUE(screen->imgPhoto->isVisible());
            // The viewer receives the folder with a trailing slash.
            EXPECT_EQ(ImageViewer.ViewPath, dir_.path() + "/");
            EXPECT_EQ(ImageViewer.ViewMode, 2);
            EXPECT_EQ(ImageViewer.MonitorLeft, 1921);
            EXPECT_EQ(ImageViewer.PhotoRepeatMode, 1);
            EXPECT_EQ(ImageViewer.Alpha, transparency ? 220 : 255);
            EXPECT_EQ(ImageViewer.MenuColor, Settings.MenuColor);
            EXPECT_EQ(PhotoList.size(), 1u);
        });
        EXPECT_EQ(ScreenMode, 0);
        EXPECT_FALSE(screen->imgPhoto->isVisible());
        EXPECT_TRUE(screen->LogoImg->isVisible());
    }
    MonitorTable[2] = {};
}

TEST_F(PhotoShowTest, OverMusicTheMusicPlaysOnAndMusicModeStays)
{
    auto screen = Create(false);
    screen->WaveIn1->SetFileName(WriteSilentWave(5));
    screen->DXAudioOut1->SetInput(screen->WaveIn1.get());
    screen->DXAudioOut1->Run();
    ASSERT_TRUE(screen->DXAudioOut1->Playing);
    // Music mode is entered with the song already playing, before photos open.
    screen->SetScreenMode(2);

    ShowPhotos(*screen, [&] {
        EXPECT_EQ(ScreenMode, 2);
        EXPECT_TRUE(PhotosOverMusic);
        EXPECT_TRUE(screen->DXAudioOut1->Playing);
    });
    EXPECT_EQ(ScreenMode, 2);
    EXPECT_FALSE(PhotosOverMusic);
    EXPECT_TRUE(screen->DXAudioOut1->Playing);

    // Leaving music mode for idle is what stops the song.
    screen->SetScreenMode(0);
    EXPECT_FALSE(screen->DXAudioOut1->Playing);
    MonitorTable[2] = {};
}
