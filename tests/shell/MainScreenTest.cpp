/*
 * Exercises the main screen end to end: first start with default settings, how the background
 * picture is fitted, the screen-mode table, placement on the start monitor, and stopping music on
 * the way back to idle. Each test builds a fresh screen through the fixture's Create. Create can
 * write a settings file into a temporary application folder first, then sets monitor 1 to 1920 x
 * 1080 and activates the form. The tests read and set process-wide state directly: ScreenMode,
 * RepeatMode, PhotosOverMusic, Settings and MonitorTable. Every test therefore sets the values it
 * relies on before it calls into the screen.
 */
#include "HostileFiles.h"
#include "PhotoFixtures.h"
#include "dialogs/RepeatModeState.h"
#include "platform/Monitors.h"
#include "settings/AppPaths.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "shell/ShellState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

class MainScreenTest : public ::testing::Test {
protected:
    // Every path in these tests lies under this folder, so nothing can run without it.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // A main screen over a 1920 x 1080 start monitor, its settings file
    // prepared by the given change to the defaults (none: no file at all).
    std::unique_ptr<TfrmKivora> Create(std::function<void(TSettings&)> change = {})
    {
        // With no change, no settings file is written, so the screen sees a first start and must
        // create Kivora.ini itself.
        if (change) {
            TSettings record {};
            // Defaults come first so that the change alters only the fields it names; the rest of
            // the file matches a normal first start.
            SetDefaultSettings(record);
            change(record);
            EXPECT_TRUE(WriteSettings(record, dir_.path() + "/Kivora.ini"));
        }
        auto screen = std::make_unique<TfrmKivora>(dir_.path());
        // Set after construction but before FormActivate, because activation reads the monitor
        // table to place and size the window.
        MonitorTable[1] = { 1920, 1080, 1 };
        screen->FormActivate();
        return screen;
    }

    // Writes a solid JPEG at USER/background.jpg, the path the screen loads its background from at
    // start.
    void WriteBackground(QSize size)
    {
        QDir(dir_.path()).mkpath("USER");
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        ASSERT_TRUE(img.save(dir_.path() + "/USER/background.jpg", "JPEG"));
    }

    // Serves as the application folder and holds USER; it is removed with the fixture, so each
    // test starts from an empty folder.
    QTemporaryDir dir_;
};

TEST_F(MainScreenTest, FirstStartWritesTheDefaultSettingsAndShowsTheIdleScreen)
{
    auto screen = Create();
    // The exact byte size of the default settings file, so any change to the default record or to
    // how it is written shows up here.
    EXPECT_EQ(QFileInfo(dir_.path() + "/Kivora.ini").size(), 1732);
    EXPECT_EQ(AppFolder, dir_.path());
    EXPECT_EQ(UserFolder, dir_.path() + "/USER");
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_EQ(RepeatMode, 2);
    EXPECT_EQ(screen->geometry(), QRect(0, 0, 1920, 1080));
    // Logo centred; clock and off label on; no mode pictures.
    EXPECT_EQ(screen->LogoImg->geometry().center().x(), 960 - (screen->LogoImg->width() % 2 == 0 ? 1 : 0));
    EXPECT_FALSE(screen->sLabelFXTime->isHidden());
    EXPECT_FALSE(screen->sLabelFXOFF->isHidden());
    EXPECT_TRUE(screen->Timer1->isActive());
    EXPECT_EQ(screen->sLabelFXTime->pos(), QPoint(20, 17));
    // The clock caption carries " : " as its separator, which shows that the clock has been filled
    // in at start.
    EXPECT_TRUE(screen->sLabelFXTime->Caption().contains(QStringLiteral(" : ")));
    EXPECT_TRUE(screen->imgMusic->isHidden());
    EXPECT_TRUE(screen->imgBlock->isHidden());
    // No background.jpg: an empty, visible background.
    EXPECT_TRUE(screen->imgBack->IsEmpty());
    EXPECT_FALSE(screen->imgBack->isHidden());
    // The strip lies along the bottom edge, 80 pixels taller than the play icon.
    EXPECT_EQ(screen->imgBlock->geometry(), QRect(0, 1080 - 208, 1920, 208));
}

TEST_F(MainScreenTest, WithoutAdditionalIconsNoClockRuns)
{
    // With the additional icons off, the clock and off label are hidden and Timer1, which drives
    // the clock, is never started.
    auto screen = Create([](TSettings& s) { s.ShowAdditionalIcons = 0; });
    EXPECT_TRUE(screen->sLabelFXTime->isHidden());
    EXPECT_TRUE(screen->sLabelFXOFF->isHidden());
    EXPECT_FALSE(screen->Timer1->isActive());
}

TEST_F(MainScreenTest, BackgroundFitsFollowTheMode)
{
    WriteBackground({ 640, 480 });
    // For a 640 x 480 picture on 1920 x 1080, mode 1 centres it unscaled at ((1920-640)/2,
    // (1080-480)/2) = (640, 300). Mode 2 scales it to the full height: 1080/480 = 2.25, giving
    // 1440 wide, centred at x = 240. Mode 3 stretches it over the whole screen.
    const std::map<int, QRect> expected {
        { 1, { 640, 300, 640, 480 } },
        { 2, { 240, 0, 1440, 1080 } },
        { 3, { 0, 0, 1920, 1080 } },
    };
    for (const auto& [mode, rect] : expected) {
        // The structured binding is copied into its own capture because C++17 lambdas cannot
        // capture structured bindings.
        auto screen = Create([mode = mode](TSettings& s) { s.BackgroundImageMode = mode; });
        // The picture keeps its own size in every mode; only the rectangle it is drawn into
        // changes.
        EXPECT_EQ(screen->imgBack->Picture().size(), QSize(640, 480));
        EXPECT_EQ(screen->imgBack->PictureRect(), rect) << "mode " << mode;
    }
    // Another value keeps the fit set last.
    auto screen = Create([](TSettings& s) { s.BackgroundImageMode = 3; });
    // Settings is changed behind the screen's back, and LoadBackground then reapplies the fit from
    // it.
    Settings.BackgroundImageMode = 9;
    screen->LoadBackground();
    EXPECT_EQ(screen->imgBack->PictureRect(), QRect(0, 0, 1920, 1080));
}

// A background.jpg that is a FIFO, a device or a link to one is no picture:
// the main screen comes up at once without it, and never opens the FIFO.
TEST_F(MainScreenTest, ABackgroundThatIsNoPictureFileIsPassedOver)
{
    ASSERT_TRUE(QDir(dir_.path()).mkpath("USER"));
    const QString background = dir_.path() + "/USER/background.jpg";
    // A FIFO whose witness records whether anything opened it; the final check depends on that
    // record.
    testsupport::FifoWitness fifo(dir_.path() + "/pipe");
    ASSERT_TRUE(fifo.Made());
    // Should the screen wait on it, a writer comes after a while, and the
    // test fails instead of hanging.
    testsupport::FifoReleaser releaser(fifo, std::chrono::seconds(3));
    // Two kinds of non-file target, a FIFO and a character device, each reached through a link at
    // the background path.
    for (const QString& target : { fifo.Path(), QStringLiteral("/dev/zero") }) {
        SCOPED_TRACE(target.toStdString());
        // Each round starts with nothing at the background path, so the link for this target can
        // be created.
        QFile::remove(background);
        ASSERT_TRUE(testsupport::MakeLink(target, background));
        QElapsedTimer took;
        took.start();
        auto screen = Create();
        // Two seconds is below the releaser's three, so a screen that blocked on the FIFO would be
        // freed by the releaser but would still fail here.
        EXPECT_LT(took.elapsed(), 2000);
        EXPECT_TRUE(screen->imgBack->IsEmpty());
        // Choosing one as the new background fails without waiting either.
        took.restart();
        QMessageBox* box = nullptr;
        // ChangeBackground may raise a modal error box. This zero-delay shot runs once that box's
        // event loop spins and closes it, so the call returns; with no box it does nothing.
        QTimer::singleShot(0, [&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box)
                box->close();
        });
        EXPECT_FALSE(screen->ChangeBackground(target));
        EXPECT_LT(took.elapsed(), 2000);
    }
    // Covers both rounds: neither start-up nor ChangeBackground ever opened the FIFO.
    EXPECT_FALSE(fifo.Touched());
}

TEST_F(MainScreenTest, ChangeBackgroundCopiesAndRemembersTheFolder)
{
    auto screen = Create();
    QDir(dir_.path()).mkpath("USER");
    QDir(dir_.path()).mkpath("pics");
    const QString source = dir_.path() + "/pics/sea.jpg";
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(source, "JPEG"));

    // On success, the source is copied into USER under the background's name and shown at once.
    // Its folder, with a trailing slash, becomes LastBackgroundFolder, and the full path is stored
    // in Settings.
    ASSERT_TRUE(screen->ChangeBackground(source));
    EXPECT_TRUE(QFileInfo::exists(dir_.path() + "/USER/background.jpg"));
    EXPECT_EQ(screen->imgBack->Picture().size(), QSize(320, 200));
    EXPECT_EQ(LastBackgroundFolder, dir_.path() + "/pics/");
    EXPECT_EQ(Settings.BackgroundImageFile.Get(), source);
}

// A phone's photo picked as the background: copied under the background's
// name, shown at once and again at the next start.
TEST_F(MainScreenTest, AHeicPhotoBecomesTheBackground)
{
    QDir(dir_.path()).mkpath("USER");
    const QString source = dir_.path() + "/IMG_0001.HEIC";
    // A 320 x 200 HEIF picture written under a phone-style .HEIC name.
    ASSERT_TRUE(fixtures::WriteFile(source, fixtures::HeifBytes(fixtures::TwoHalves(320, 200, Qt::red, Qt::blue))));
    {
        // This screen is destroyed at the end of the block, so the second screen starts only from
        // what the first left on disk.
        auto screen = Create();
        ASSERT_TRUE(screen->ChangeBackground(source));
        EXPECT_EQ(screen->imgBack->Picture().size(), QSize(320, 200));
    }
    auto screen = Create();
    EXPECT_EQ(screen->imgBack->Picture().size(), QSize(320, 200));
}

// Every row of the mode table: which controls a call shows and hides, and
// that it touches nothing else. Each row runs from all-shown and from
// all-hidden so that both directions are seen.
struct ModeRow {
    // Row label, printed with every failing expectation.
    const char* name;
    // ScreenMode set before the call.
    int from;
    // PhotosOverMusic set before the call.
    bool photosOverMusic;
    // Argument passed to SetScreenMode.
    int call;
    // ScreenMode expected after the call.
    int mode;
    // PhotosOverMusic expected after the call.
    bool photosAfter;
    // Controls that must end up shown; a control in neither set must keep the visibility it
    // started with.
    std::set<std::string> shown;
    // Controls that must end up hidden.
    std::set<std::string> hidden;
};

TEST_F(MainScreenTest, ScreenModeTable)
{
    auto screen = Create();
    // Maps names to widgets so rows can name controls as strings.
    const std::map<std::string, QWidget*> controls {
        { "Logo", screen->LogoImg }, { "Play", screen->imgPlay }, { "Pause", screen->imgPause },
        { "Music", screen->imgMusic }, { "Radio", screen->imgRadio }, { "Photo", screen->imgPhoto },
        { "Art", screen->imgAlbumArt }, { "Reflection", screen->AdvReflectionImage1 },
        { "Block", screen->imgBlock }, { "Waiting", screen->sLabelFXWaiting },
        { "AudioFile", screen->sLabelFXAudioFile }, { "One", screen->imgRepeatOne },
        { "All", screen->imgRepeatAllNormal }, { "Shuffle", screen->imgRepeatAllShuffle },
    };
    const std::set<std::string> modePictures { "Play", "Pause", "Music", "Radio", "Photo" };
    std::set<std::string> idleHidden = modePictures;
    // Returning to idle from music, radio or idle also hides the strip, its labels, the album art
    // and the repeat pictures.
    idleHidden.insert({ "AudioFile", "Art", "Reflection", "Block", "Waiting", "One", "All", "Shuffle" });
    const std::set<std::string> none;

    // Notable rows: from music with PhotosOverMusic set, a call for idle leaves the mode at 2,
    // clears the flag and touches no control. A call for photos from music keeps mode 2 and sets
    // the flag. Calls for photos from video, photos or radio, for an unknown mode, or with target
    // 5 change nothing.
    const ModeRow rows[] = {
        { "idle from video", 1, true, 0, 0, true, { "Logo" }, modePictures },
        { "idle from photos", 3, true, 0, 0, false, { "Logo" }, modePictures },
        { "idle from music", 2, false, 0, 0, false, { "Logo" }, idleHidden },
        { "idle from radio", 4, false, 0, 0, false, { "Logo" }, idleHidden },
        { "idle from idle", 0, false, 0, 0, false, { "Logo" }, idleHidden },
        { "end of photos over music", 2, true, 0, 2, false, none, none },
        { "idle from an unknown mode", 7, false, 0, 7, false, none, none },
        { "video", 2, true, 1, 1, true, { "Logo" },
          { "Block", "AudioFile", "Music", "Photo", "Radio", "One", "All", "Shuffle" } },
        { "music", 4, true, 2, 2, false, { "All" }, { "Logo", "Radio", "Photo", "Music" } },
        { "photos from idle", 0, true, 3, 3, false, { "Photo" }, { "Logo" } },
        { "photos over music", 2, false, 3, 2, true, none, none },
        { "photos from video", 1, false, 3, 1, false, none, none },
        { "photos from photos", 3, false, 3, 3, false, none, none },
        { "photos from radio", 4, false, 3, 4, false, none, none },
        { "radio", 2, true, 4, 4, false, { "Radio" },
          { "Logo", "Play", "Pause", "Music", "Photo", "One", "All", "Shuffle" } },
        { "unknown target", 2, true, 5, 2, true, none, none },
    };
    for (const ModeRow& row : rows) {
        // Starting from both states means a control that the call leaves alone cannot pass by
        // chance.
        for (const bool startShown : { true, false }) {
            for (const auto& [name, w] : controls)
                w->setVisible(startShown);
            ScreenMode = row.from;
            PhotosOverMusic = row.photosOverMusic;
            // Reset for every row; at repeat mode 2 the music row expects the "All" picture shown.
            RepeatMode = 2;
            screen->SetScreenMode(row.call);
            EXPECT_EQ(ScreenMode, row.mode) << row.name;
            EXPECT_EQ(PhotosOverMusic, row.photosAfter) << row.name;
            for (const auto& [name, w] : controls) {
                // Named in shown means visible, named in hidden means hidden, and otherwise the
                // control keeps its start state.
                const bool expected = row.shown.count(name) ? true : row.hidden.count(name) ? false : startShown;
                EXPECT_EQ(!w->isHidden(), expected) << row.name << ": " << name << (startShown ? " (from shown)" : " (from hidden)");
            }
        }
    }
}

TEST_F(MainScreenTest, MusicModeLaysOutTheStripAndSavesTheRepeatMode)
{
    // With album art off, the music picture is expected to stay up in music mode.
    auto screen = Create([](TSettings& s) { s.ShowAlbumArt = 0; });
    screen->imgMusic->show();
    // Repeat mode 3 selects the shuffle picture and is written into Settings.AudioRepeatMode.
    RepeatMode = 3;
    screen->SetScreenMode(2);
    EXPECT_FALSE(screen->imgMusic->isHidden()); // album art off: the music picture stays
    // The strip sits at 1080 - 208 = 872, spanning the full width.
    EXPECT_EQ(screen->imgBlock->geometry(), QRect(0, 872, 1920, 208));
    // The file label is centred vertically within the strip.
    EXPECT_EQ(screen->sLabelFXAudioFile->y(), 872 + (208 - screen->sLabelFXAudioFile->height()) / 2);
    EXPECT_FALSE(screen->imgRepeatAllShuffle->isHidden());
    EXPECT_EQ(Settings.AudioRepeatMode, 3);
}

TEST_F(MainScreenTest, ActivationPlacesTheScreenOnTheStartMonitor)
{
    auto screen = Create([](TSettings& s) { s.StartScreen = 2; });
    // Monitor 2 is added after Create has already activated the screen on monitor 1, so the second
    // FormActivate must move the screen.
    MonitorTable[2] = { 1280, 720, -1279 };
    screen->FormActivate();
    // The screen lands left of the first monitor at x = -1280, and the strip and logo follow the
    // new size.
    EXPECT_EQ(screen->geometry(), QRect(-1280, 0, 1280, 720));
    EXPECT_EQ(screen->imgBlock->width(), 1280);
    EXPECT_EQ(screen->LogoImg->pos(), QPoint((1280 - screen->LogoImg->width()) / 2, (720 - screen->LogoImg->height()) / 2));
    // MonitorTable is global, so the second monitor is cleared for later tests.
    MonitorTable[2] = {};
}

} // namespace

#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WaveIn.h"

#include <QElapsedTimer>
#include <QtEndian>

namespace {

// A PCM wave file of silence, long enough to be still playing when stopped.
QString WriteSilentWave(const QString& path, int seconds)
{
    // Stereo 16-bit frames take 4 bytes, so 5 seconds is 44100 * 4 * 5 = 882000 data bytes.
    const quint32 rate = 44100, bytes = rate * 4 * seconds;
    // The 44-byte RIFF/WAVE header, filled in little-endian below.
    QByteArray h(44, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, h.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, h.data() + at); };
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
    put32(4, 36 + bytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    // fmt chunk length 16, then format 1 (PCM) and 2 channels.
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, rate);
    // Byte rate = rate * 4 and block align = 4, consistent with 2 channels of 16 bits.
    put32(28, rate * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    put32(40, bytes);
    QFile f(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT needs a void function and this one returns
    // the path.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(h);
    // All-zero 16-bit PCM samples are silence.
    f.write(QByteArray(bytes, '\0'));
    return path;
}

TEST_F(MainScreenTest, ReturningToIdleStopsTheMusicAndWaits)
{
    auto screen = Create();
    // Nothing plays: the stop-and-wait returns at once.
    QElapsedTimer clock;
    clock.start();
    ScreenMode = 0;
    PhotosOverMusic = false;
    // With nothing playing, the stop-and-wait when entering idle must return within 50 ms.
    screen->SetScreenMode(0);
    EXPECT_LT(clock.elapsed(), 50);

    int done = 0;
    // Counts end-of-song notifications, so the test can see whether stopping raised one.
    screen->DXAudioOut1->OnDone = [&](audio::TComponent*) { ++done; };
    screen->WaveIn1->SetFileName(WriteSilentWave(dir_.path() + "/quiet.wav", 5));
    screen->DXAudioOut1->SetInput(screen->WaveIn1.get());
    // Five seconds of silence keeps the output playing through the mode changes below.
    screen->DXAudioOut1->Run();
    ASSERT_TRUE(screen->DXAudioOut1->Playing);
    screen->SetScreenMode(2);

    // A photo show opened over the music leaves it playing when it ends.
    screen->SetScreenMode(3);
    screen->SetScreenMode(0);
    // Idle ends only the photo show: the flag set when photos opened over music returns the screen
    // to music instead.
    EXPECT_EQ(ScreenMode, 2);
    EXPECT_TRUE(screen->DXAudioOut1->Playing);

    // The second idle call, with no photo show open, leaves music mode and stops playback.
    screen->SetScreenMode(0);
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_FALSE(screen->DXAudioOut1->Playing);
    // Lets any queued end-of-song notification arrive before it is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0); // a waited stop ends the song silently
}

} // namespace
