/*
 * Drives the video window from start to end with a null video output. One window and one volume
 * overlay are made for the whole suite and stored in the globals the code uses. Each test writes
 * files into a temporary folder and calls Play: a script runs inside the modal loop that PlayVideo
 * starts, the window is closed after it, and a 60-second watchdog ends a playback that hangs.
 * Scripts press keys and check the player's position, subtitle text, mpv properties and globals
 * such as VideoPlaying. Subtitles, corpus files, the volume overlay, broken files, playlists named
 * as videos, non-UTF-8 names and memory use are covered.
 */
#include "../dialogs/ModalScript.h"
#include "FfmpegTool.h"
#include "HostileFiles.h"
#include "LocalHttpServer.h"
#include "VideoFixtures.h"
#include "audio/engine/device/WaveVolume.h"
#include "dialogs/touch_FolderFiles.h"
#include "platform/Monitors.h"
#include "dialogs/touch_Volume.h"
#include "platform/VirtualKeys.h"
#include "remote/RemoteKeys.h"
#include "video/GomX.h"
#include "video/SamiCues.h"
#include "video/SubtitleFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

using videofixtures::Pump;
using videofixtures::WaitFor;

namespace {

// This Korean text is written into every subtitle made here and compared with the text the player
// shows.
const QString Greeting = QString::fromUtf8("안녕하세요 나리온");

// HDMI-CEC user-control codes of the TV remote's transport keys.
constexpr int kCecRewind = 0x48;
// These codes go to DeliverCecKey in the jump loop of KeysDriveThePlayer.
constexpr int kCecFastForward = 0x49;

class VideoWindowTest : public ::testing::Test {
protected:
    // The null video output is forced before the window exists. The window and the overlay are
    // shared by every test of the suite through the globals frmGomX and frmTouchVolume.
    static void SetUpTestSuite()
    {
        TGomX::ForceNullVideo(true);
        window_ = new TfrmGomX;
        frmGomX = window_;
        volume_ = new TfrmTouchVolume;
        frmTouchVolume = volume_;
    }
    static void TearDownTestSuite()
    {
        frmGomX = nullptr;
        frmTouchVolume = nullptr;
        delete window_;
        delete volume_;
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // MakeVideo caches its result, so the 30-second clip is encoded once per run; its length
        // leaves room for ten-second jumps both ways.
        longVideo_ = videofixtures::MakeVideo(30);
        ASSERT_FALSE(longVideo_.isEmpty()) << "the ffmpeg tool could not make the test video";
    }

    // Parent folders are made, so nested names such as "dir.with.dots/clip.smi" work.
    QString Put(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(videofixtures::WriteFile(path, bytes));
        return path;
    }
    QString PutVideo(const QString& name, const QString& source)
    {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(videofixtures::CopyFile(source, path));
        return path;
    }

    // Shows the window for `file` as the main screen does; the script runs
    // inside its modal loop, and the window is closed after it if the
    // script left it open. Returns false when the window never closed.
    bool Play(const QString& file, const std::function<void()>& script)
    {
        bool closed = false;
        // A zero-delay timer fires only once PlayVideo's modal loop is running, so the script runs
        // inside it. If the script leaves the window open, including after an ASSERT failure
        // returns from it early, Escape closes it.
        QTimer::singleShot(0, window_, [&] {
            script();
            if (window_->IsShowingModal())
                window_->PressKey(vk::Escape);
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // If the modal loop still runs after 60 s, the video is closed so the test can go on.
        QObject::connect(&watchdog, &QTimer::timeout, window_, [] { window_->CloseVideo(); });
        watchdog.start(60000);
        PlayVideo(file, 1, QStringLiteral("NanumGothic"));
        // The watchdog is still active only if PlayVideo returned before it fired; otherwise Play
        // reports false.
        closed = watchdog.isActive();
        return closed;
    }

    // Counts the video as started once its position passes 0.2 s, waiting up to 10 s.
    static bool Started() { return WaitFor([] { return window_->GomX1->Position() > 0.2; }, 10000); }

    static TfrmGomX* window_;
    static TfrmTouchVolume* volume_;
    QTemporaryDir dir_;
    QString longVideo_;
};

TfrmGomX* VideoWindowTest::window_ = nullptr;
TfrmTouchVolume* VideoWindowTest::volume_ = nullptr;

TEST_F(VideoWindowTest, FindsTheSubtitleBesideTheVideo)
{
    const QByteArray cp949 = videofixtures::Cp949(videofixtures::SamiText(Greeting, 0, 20000));
    const QByteArray utf8 = videofixtures::SamiText(Greeting, 0, 20000);
    const QByteArray srtUtf8 = "1\r\n00:00:00,000 --> 00:00:20,000\r\n" + Greeting.toUtf8() + "\r\n";
    const QByteArray srtCp949 = videofixtures::Cp949(srtUtf8);
    const QByteArray vtt = "WEBVTT\n\n00:00:00.000 --> 00:00:20.000\n" + Greeting.toUtf8() + "\n";
    const QByteArray ass = "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
                           "Format: Name, Fontname, Fontsize, PrimaryColour, Bold, Italic, Alignment, MarginL, MarginR, MarginV\n"
                           "Style: Default,NanumGothic,20,&H00FFFFFF,0,0,2,10,10,10\n\n[Events]\n"
                           "Format: Layer, Start, End, Style, Text\nDialogue: 0,0:00:00.00,0:00:20.00,Default,"
        + Greeting.toUtf8() + "\n";
    const QByteArray lowerSami = "\r\n<sami><body><sync start=0><p>" + Greeting.toUtf8() + "</body></sami>";
    const QByteArray bilingual = "<SAMI><HEAD><STYLE><!-- .ENCC { lang:en-US; } .KRCC { lang:ko-KR; } --></STYLE></HEAD>"
                                 "<BODY><SYNC Start=0><P Class=ENCC>Hello<P Class=KRCC>"
        + Greeting.toUtf8() + "<SYNC Start=20000><P Class=ENCC>&nbsp;<P Class=KRCC>&nbsp;</BODY></SAMI>";
    struct Case {
        const char* name;
        QString video;
        QString subtitle; // empty: none beside the video
        QByteArray subtitleBytes;
        bool shown;       // the subtitle text reaches the player
    };
    const Case cases[] = {
        { "CP949 SAMI", "movie.avi", "movie.smi", cp949, true },
        { "UTF-8 SAMI, Korean name with blanks", QString::fromUtf8("내 영화 (1).avi"), QString::fromUtf8("내 영화 (1).smi"), utf8, true },
        { "no extension: .smi appended", "clip", "clip.smi", cp949, true },
        { "a dot only in the folder name", "dir.with.dots/clip", "dir.with.dots/clip.smi", cp949, true },
        { "no subtitle file", "plain.avi", "", {}, false },
        { "a .smi that is not SAMI", "srt.avi", "srt.smi", "1\r\n00:00:00,000 --> 00:00:20,000\r\nHello\r\n", false },
        { "a SAMI named in other case", "Film.avi", "FILM.SMI", cp949, true },
        { "SubRip in code page 949", "srt2.avi", "srt2.srt", srtCp949, true },
        { "SubRip with a language", "lang.mkv", "lang.ko.srt", srtUtf8, true },
        { "WebVTT", "web.avi", "web.vtt", vtt, true },
        { "SAMI after a blank line, in lower case", "low.avi", "low.smi", lowerSami, true },
        { "bilingual SAMI: the Korean class only", "bi.avi", "bi.smi", bilingual, true },
        { "ASS", "ass.avi", "ass.ass", ass, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case copies the long clip under its own name, so the subtitle is looked up beside
        // that name.
        const QString video = PutVideo(c.video, longVideo_);
        const QString subtitle = c.subtitle.isEmpty() ? QString() : Put(c.subtitle, c.subtitleBytes);
        QString subtitleText;
        EXPECT_TRUE(Play(video, [&] {
            ASSERT_TRUE(Started());
            // When a subtitle should show, this waits up to 5 s for it and on failure reports
            // mpv's track list. Otherwise it pumps 300 ms, so a subtitle that shows when it should
            // not has time to appear.
            if (c.shown && !WaitFor([] { return !window_->GomX1->SubtitleText().isEmpty(); }, 5000))
                ADD_FAILURE() << window_->GomX1->PropertyText("track-list").toStdString();
            else
                Pump(300);
            subtitleText = window_->GomX1->SubtitleText();
            EXPECT_EQ(window_->GomX1->Url(), video);
            // EnableSubtitle is 1 whenever a file was put beside the video. In "a .smi that is not
            // SAMI" it is 1 and SubUrl is that file, yet no text is shown.
            EXPECT_EQ(window_->GomX1->EnableSubtitle(), subtitle.isEmpty() ? 0 : 1);
            EXPECT_EQ(window_->GomX1->SubUrl(), subtitle);
            // VideoPlaying is -1 while playing and 0 once the window has closed.
            EXPECT_EQ(VideoPlaying, -1);
        }));
        EXPECT_EQ(subtitleText, c.shown ? Greeting : QString());
        // Closing empties the control and stops the player.
        EXPECT_FALSE(window_->isVisible());
        EXPECT_TRUE(window_->GomX1->Url().isEmpty());
        EXPECT_TRUE(window_->GomX1->IsStopped());
        EXPECT_EQ(VideoPlaying, 0);
    }
}

// A film with its subtitles inside, English as the first track: the Korean
// track is the one shown.
TEST_F(VideoWindowTest, TheKoreanTrackInsideTheVideoIsShownFirst)
{
    const QString english = Put("en.srt", "1\r\n00:00:00,000 --> 00:00:20,000\r\nHello\r\n");
    const QString korean = Put("ko.srt", "1\r\n00:00:00,000 --> 00:00:20,000\r\n" + Greeting.toUtf8() + "\r\n");
    const QString video = dir_.filePath("tracks.mkv");
    // Muxes the clip with both SRT files without re-encoding. The English stream comes first, and
    // the streams are tagged eng and kor.
    ASSERT_TRUE(RunFfmpegTool({ "-i", longVideo_, "-i", english, "-i", korean, "-map", "0", "-map", "1", "-map", "2",
                                "-c:v", "copy", "-c:a", "copy", "-c:s", "srt", "-metadata:s:s:0", "language=eng",
                                "-metadata:s:s:1", "language=kor", video }));
    QString subtitleText;
    EXPECT_TRUE(Play(video, [&] {
        ASSERT_TRUE(Started());
        // The result of the wait is not checked here; the comparison after Play checks the text.
        WaitFor([] { return !window_->GomX1->SubtitleText().isEmpty(); }, 5000);
        subtitleText = window_->GomX1->SubtitleText();
    }));
    EXPECT_EQ(subtitleText, Greeting);
}

// Every real-world SAMI file with a cue of its chosen class reaches mpv as a
// subtitle track; one without any cue adds none.
TEST_F(VideoWindowTest, EveryCorpusSamiFileWithCuesGivesTheVideoASubtitleTrack)
{
    const QDir corpus(QStringLiteral(KIVORA_CORPUS_DIR "/sami"));
    const QStringList files = corpus.entryList({ "*.smi", "*.sami" }, QDir::Files);
    ASSERT_GE(files.size(), 50);
    int withCues = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const auto text = video::ReadSubtitleForPlayer(corpus.filePath(name));
        ASSERT_TRUE(text.has_value());
        // Cues are parsed from the same UTF-8 the player gets, with the player's cap.
        const bool cues = !video::ParseSami(QString::fromUtf8(text->Utf8), video::MaxSubtitleCues).Cues.empty();
        withCues += cues ? 1 : 0;
        const QString video = PutVideo("corpus.avi", longVideo_);
        // The same names are used for every file. The old corpus.smi is removed first because
        // QFile::copy does not overwrite.
        QFile::remove(dir_.filePath("corpus.smi"));
        ASSERT_TRUE(QFile::copy(corpus.filePath(name), dir_.filePath("corpus.smi")));
        bool added = false;
        EXPECT_TRUE(Play(video, [&] {
            ASSERT_TRUE(Started());
            // mpv's track-list JSON must list a sub track. The wait is 5 s when cues are expected,
            // and only 300 ms when none should appear.
            added = WaitFor([] { return window_->GomX1->PropertyText("track-list").contains("\"type\":\"sub\""); },
                            cues ? 5000 : 300);
        }));
        EXPECT_EQ(added, cues);
    }
    // At least 50 corpus files must have cues, so most of the corpus takes the path that adds a
    // track.
    EXPECT_GE(withCues, 50);
}

TEST_F(VideoWindowTest, KeysDriveThePlayer)
{
    EXPECT_TRUE(Play(longVideo_, [&] {
        TGomX& gomx = *window_->GomX1;
        ASSERT_TRUE(Started());
        // The bare picture first; Enter shows the controls, Enter hides them.
        EXPECT_EQ(gomx.UiMode(), TGomX::NudeMode);
        EXPECT_EQ(VideoUiState, 1);
        window_->PressKey(vk::Return);
        EXPECT_EQ(gomx.UiMode(), TGomX::NormalMode);
        EXPECT_EQ(gomx.EnableContextMenu(), 1);
        EXPECT_TRUE(gomx.PropertyText("script-opts").contains("osc-visibility=always"));
        // The subtitle moves up to 90 while the controls show and goes back to 100 when they hide.
        EXPECT_EQ(gomx.PropertyText("sub-pos"), "90"); // subtitles above the controls
        window_->PressKey(vk::Return);
        EXPECT_EQ(gomx.UiMode(), TGomX::NudeMode);
        EXPECT_EQ(gomx.EnableContextMenu(), 0);
        EXPECT_TRUE(gomx.PropertyText("script-opts").contains("osc-visibility=never"));
        EXPECT_EQ(gomx.PropertyText("sub-pos"), "100");
        EXPECT_EQ(VideoUiState, 1);

        // Space pauses: mpv's pause follows and time stands still.
        window_->PressKey(vk::Space);
        EXPECT_EQ(VideoPlaying, 0);
        EXPECT_TRUE(gomx.IsPaused());
        // The position is read after 100 ms and again 400 ms later; a paused video may move no
        // more than 0.01 s.
        Pump(100);
        const double pausedAt = gomx.Position();
        Pump(400);
        EXPECT_NEAR(gomx.Position(), pausedAt, 0.01);
        // The media play/pause key resumes.
        window_->PressKey(vk::MediaPlayPause);
        EXPECT_EQ(VideoPlaying, -1);
        EXPECT_FALSE(gomx.IsPaused());
        EXPECT_TRUE(WaitFor([&] { return gomx.Position() > pausedAt + 0.3; }, 3000));

        // Right jumps ten seconds on, Left ten back; so do the TV remote's
        // fast-forward and rewind keys.
        remote::KeyDelivery remoteKeys(*window_);
        // Both ways of pressing share one loop below: keys typed on the window and codes from the
        // TV's remote.
        const std::function<void(int)> typed = [](int key) { window_->PressKey(key); };
        const std::function<void(int)> fromTheTv = [&](int cecCode) { remoteKeys.DeliverCecKey(std::uint8_t(cecCode)); };
        struct Jump {
            const char* what;
            std::function<void(int)> press;
            int forward, backward;
        };
        for (const Jump& j : { Jump { "arrows", typed, vk::Right, vk::Left },
                               Jump { "fast-forward and rewind", fromTheTv, kCecFastForward, kCecRewind } }) {
            SCOPED_TRACE(j.what);
            const double before = gomx.Position();
            j.press(j.forward);
            // A ten-second jump is taken as done once the position moves more than 8 s.
            EXPECT_TRUE(WaitFor([&] { return gomx.Position() > before + 8; }, 3000)) << gomx.Position();
            const double after = gomx.Position();
            j.press(j.backward);
            EXPECT_TRUE(WaitFor([&] { return gomx.Position() < after - 8; }, 3000)) << gomx.Position();
        }

        // Stop keeps the window; Space then plays again.
        window_->PressKey(vk::MediaStop);
        EXPECT_EQ(VideoPlaying, 0);
        EXPECT_TRUE(WaitFor([&] { return gomx.IsStopped(); }, 3000));
        EXPECT_TRUE(window_->isVisible());
        window_->PressKey(vk::Space);
        EXPECT_EQ(VideoPlaying, -1);
        EXPECT_TRUE(Started());
        EXPECT_FALSE(gomx.IsStopped());

        // F4 alone and Ctrl+Alt+F4 do nothing; Alt+F4 closes.
        window_->PressKey(vk::F4);
        // Only Alt on its own with F4 closes; Ctrl+Alt and Alt+Shift are ignored.
        window_->PressKey(vk::F4, Qt::ControlModifier | Qt::AltModifier);
        window_->PressKey(vk::F4, Qt::AltModifier | Qt::ShiftModifier);
        Pump(50);
        EXPECT_TRUE(window_->isVisible());
        EXPECT_FALSE(gomx.IsStopped());
        window_->PressKey(vk::F4, Qt::AltModifier);
        EXPECT_FALSE(window_->isVisible());
    }));
    // Closing the window with Alt+F4 also stops the player.
    EXPECT_TRUE(window_->GomX1->IsStopped());
}

TEST_F(VideoWindowTest, TheEndOfTheVideoLeavesTheWindowOpen)
{
    // A 1.5-second clip reaches its end quickly.
    const QString shortVideo = videofixtures::MakeVideo(1.5);
    ASSERT_FALSE(shortVideo.isEmpty());
    EXPECT_TRUE(Play(shortVideo, [&] {
        TGomX& gomx = *window_->GomX1;
        ASSERT_TRUE(WaitFor([&] { return gomx.EndReached(); }, 10000));
        Pump(300);
        EXPECT_TRUE(window_->IsShowingModal());
        EXPECT_TRUE(window_->isVisible());
        // Space at the end plays it again from the start.
        window_->PressKey(vk::Space); // the player still counts as playing: this pauses
        window_->PressKey(vk::Space);
        // Playing again starts near the start: the end flag is cleared and the position is below
        // 1.4 s.
        EXPECT_TRUE(WaitFor([&] { return !gomx.EndReached() && gomx.Position() < 1.4; }, 3000));
        EXPECT_FALSE(gomx.IsPaused());
    }));
}

TEST_F(VideoWindowTest, ClosedByTheWindowManagerTheVideoStops)
{
    EXPECT_TRUE(Play(longVideo_, [&] {
        ASSERT_TRUE(Started());
        // close() is the same request a window manager sends.
        window_->close();
    }));
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(window_->GomX1->Url().isEmpty());
    EXPECT_TRUE(window_->GomX1->IsStopped());
    EXPECT_EQ(VideoPlaying, 0);
}

TEST_F(VideoWindowTest, VolumeKeysShowTheOverlayAndTheSoundFollows)
{
    // Software volume is forced and both channels start at 128, which the checks below expect.
    ForceSoftwareVolume(true);
    WriteWaveVolume(128, 128);
    double positionBefore = 0;
    EXPECT_TRUE(Play(longVideo_, [&] {
        TGomX& gomx = *window_->GomX1;
        ASSERT_TRUE(WaitFor([&] { return gomx.Position() > 1.0; }, 10000));
        EXPECT_EQ(VideoVolume, 128);
        EXPECT_EQ(VideoVolumeRight, 128);
        positionBefore = gomx.Position();
        struct Step { int key; int overlayKey; };
        // Each step pairs the key pressed on the video window with the key then pressed in the
        // overlay: Up then Up, VolumeDown then Down, Down then Down.
        for (const Step step : { Step { vk::Up, vk::Up }, Step { vk::VolumeDown, vk::Down }, Step { vk::Down, vk::Down } }) {
            TTouchVolume seen;
            // Runs 50 ms later inside the overlay's modal loop that the window's key opens. It
            // records the settings the overlay was shown with, then moves one step and confirms
            // with Return.
            QTimer::singleShot(50, volume_, [&] {
                seen = TouchVolume;
                volume_->PressKey(step.overlayKey);
                volume_->PressKey(vk::Return);
            });
            const int before = VideoVolume;
            window_->PressKey(step.key);
            // The opening key itself was not applied: one step from the overlay.
            EXPECT_EQ(seen.Volume, before);
            EXPECT_EQ(seen.Title, QString::fromUtf8("소리 크기"));
            EXPECT_EQ(seen.FontName, "NanumGothic");
            EXPECT_EQ(seen.FontSize, 24);
            EXPECT_EQ(seen.MenuColor, 0u);
            EXPECT_EQ(seen.Alpha, 200);
            EXPECT_EQ(seen.MonitorLeft, 1);
            EXPECT_EQ(seen.MonitorWidth, window_->width());
            EXPECT_EQ(seen.MonitorHeight, window_->height());
            EXPECT_NE(VideoVolume, before);
            EXPECT_EQ(VideoVolumeRight, VideoVolume);
        }
        // mpv's volume is cubic; its level scales the samples like our outputs do.
        const double expected = 100.0 * std::cbrt(VideoVolume / 255.0);
        EXPECT_TRUE(WaitFor([&] { return std::abs(gomx.PropertyText("volume").toDouble() - expected) < 0.01; }, 2000))
            << gomx.PropertyText("volume").toStdString() << " vs " << expected;
        // The overlay handed activation back: the video went on where it was.
        EXPECT_GE(gomx.Position(), positionBefore);
        EXPECT_FALSE(gomx.IsPaused());
        EXPECT_EQ(VideoPlaying, -1);
    }));
    // Software volume is turned off again, so the tests that follow do not inherit it.
    ForceSoftwareVolume(false);
}

TEST_F(VideoWindowTest, BadFilesNeitherCrashNorHang)
{
    QFile source(longVideo_);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    // The 50 MB buffer is filled from its index by a multiply and shift, so its content is the
    // same every run.
    QByteArray garbage(50 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 2654435761u) >> 13);
    struct Case {
        const char* name;
        QString video;
        QByteArray videoBytes;
        QByteArray subtitleBytes; // empty: no .smi
        bool plays;
    };
    // In the noisy case the one cue starts at 60 s, after the 30-second clip ends, so no subtitle
    // text may show even though the file starts as SAMI.
    const Case cases[] = {
        { "a text file", "notes.avi", "이것은 동영상이 아닙니다\n", {}, false },
        { "an empty file", "empty.mkv", {}, {}, false },
        { "a truncated video", "cut.avi", whole.left(whole.size() / 3), {}, true },
        { "50 MB of garbage as subtitle", "garbage.avi", whole, garbage, true },
        { "a SAMI head before 7 MB of garbage", "noisy.avi", whole,
          videofixtures::SamiText("x", 60000, 61000) + garbage.left(7 * 1024 * 1024), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString video = Put(c.video, c.videoBytes);
        if (!c.subtitleBytes.isEmpty())
            Put(QFileInfo(c.video).completeBaseName() + ".smi", c.subtitleBytes);
        bool failed = false;
        // The connection is removed after each case because its lambda captures that case's local
        // flag.
        QMetaObject::Connection connection =
            QObject::connect(window_->GomX1, &TGomX::PlaybackFailed, [&] { failed = true; });
        EXPECT_TRUE(Play(video, [&] {
            TGomX& gomx = *window_->GomX1;
            if (c.plays) {
                EXPECT_TRUE(Started());
                EXPECT_TRUE(gomx.NoticeText().isEmpty());
                EXPECT_TRUE(gomx.SubtitleText().isEmpty());
            } else {
                EXPECT_TRUE(WaitFor([&] { return failed; }, 10000));
                // The notice must be the window's fixed text for a file that cannot be played.
                EXPECT_EQ(gomx.NoticeText(), QString::fromUtf8("이 파일은 재생할 수 없습니다."));
                // Space tries again and fails the same way.
                failed = false;
                window_->PressKey(vk::Space);
                window_->PressKey(vk::Space);
                EXPECT_TRUE(WaitFor([&] { return failed; }, 10000));
            }
            // The window stays until the user leaves it.
            Pump(200);
            EXPECT_TRUE(window_->IsShowingModal());
        }));
        QObject::disconnect(connection);
    }
}

TEST(VideoWindowArea, FillsTheMonitorThatHoldsTheLeftEdge)
{
    // With left 1921 the second screen (1920 to 3199) is chosen in either order. 5000 lies in no
    // screen, so the first one listed is used, and with no screens the result is an empty QRect.
    const QRect first(0, 0, 1920, 1080);
    const QRect second(1920, 0, 1280, 720);
    struct Case {
        int left;
        QList<QRect> screens;
        QRect expected;
    };
    const Case cases[] = {
        { 1, { first, second }, first },
        { 1921, { first, second }, second },
        { 1921, { second, first }, second },
        { 5000, { first, second }, first }, // an unplugged monitor: the first
        { 1, {}, QRect() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        EXPECT_EQ(VideoWindowArea(c.screens, c.left), c.expected);
    }
}

} // namespace

// A "video" that is really a playlist (M3U or HLS) names things the player
// must not open: a server on the network and files on this machine. The
// file fails to play, and neither the witness server nor the witness FIFOs
// hear of it.
TEST_F(VideoWindowTest, APlaylistUnderAVideosNameIsNotFollowed)
{
    // The server answers for a segment, and at the end its request count must still be 0.
    testsupport::LocalHttpServer server;
    server.Serve("/segment.ts", 200, "video/mp2t", QByteArray(188 * 50, 'G'));
    // The FIFOs report through Touched whether anything opened them.
    testsupport::FifoWitness fifoTs(dir_.filePath("witness.ts")), fifoMp4(dir_.filePath("witness.mp4"));
    ASSERT_TRUE(fifoTs.Made() && fifoMp4.Made());
    // Should the player open one, a writer comes to let it go on.
    testsupport::FifoReleaser releaseTs(fifoTs, std::chrono::seconds(1)), releaseMp4(fifoMp4, std::chrono::seconds(1));
    const QByteArray web = server.Url(QStringLiteral("/segment.ts")).toUtf8();
    const QByteArray ts = QFile::encodeName(fifoTs.Path()), mp4 = QFile::encodeName(fifoMp4.Path());
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "list.mp4", "#EXTM3U\n#EXTINF:10,web\n" + web + "\n#EXTINF:10,local\n" + mp4 + "\n#EXTINF:10,url\nfile://" + ts + "\n" },
        { "stream.mp4", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:10.0,\n" + web
              + "\n#EXTINF:10.0,\nfile://" + ts + "\n#EXTINF:10.0,\nwitness.ts\n#EXT-X-ENDLIST\n" },
        { "local.avi", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\nwitness.ts\n#EXTINF:10.0,\n" + ts + "\n#EXT-X-ENDLIST\n" },
        { "list.mkv", "[playlist]\nNumberOfEntries=2\nFile1=" + web + "\nFile2=" + mp4 + "\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString video = Put(QString::fromLatin1(c.name), c.bytes);
        bool failed = false;
        QMetaObject::Connection connection =
            QObject::connect(window_->GomX1, &TGomX::PlaybackFailed, [&] { failed = true; });
        EXPECT_TRUE(Play(video, [&] {
            EXPECT_TRUE(WaitFor([&] { return failed; }, 10000));
            EXPECT_EQ(window_->GomX1->NoticeText(), QString::fromUtf8("이 파일은 재생할 수 없습니다."));
            Pump(300);
        }));
        QObject::disconnect(connection);
    }
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_FALSE(fifoTs.Touched());
    EXPECT_FALSE(fifoMp4.Touched());
}

// A video named on an older Korean system (code page 949) or with bytes
// that are no text at all is picked in the browser and plays.
TEST_F(VideoWindowTest, AVideoWhoseNameIsNotUtf8PlaysWhenPicked)
{
    // The monitor table is filled before the browser is shown.
    FillMonitorTable();
    TfrmTouchFolderFiles browser;
    frmTouchFolderFiles = &browser;
    const QByteArray folder = QFile::encodeName(dir_.path());
    QFile source(longVideo_);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    // Neither name is valid UTF-8. Creating the file with POSIX open keeps the bytes exactly as
    // they are, which a QString path would not.
    for (const QByteArray& name : { QByteArray("\xFF\xFE.avi"), QByteArray("\xBF\xB5\xC8\xAD.avi") }) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QByteArray native = folder + "/" + name;
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
        ::close(fd);

        // The shared settings are reset to their defaults before the browser's fields are set for
        // this run.
        FolderFiles = {};
        FolderFiles.FontName = QStringLiteral("NanumGothic");
        FolderFiles.StartFolder = dir_.path();
        FolderFiles.BrowseMode = 1;
        FolderFiles.FileFilter = 1;
        PrepareToShow(browser);
        // The script runs at once inside the browser's modal loop; it selects the last row and
        // confirms it.
        RunModal(browser, { { 0, [&] {
                                 // The folder holds this one video: the back entry, then it.
                                 browser.SelectRow(int(browser.Rows().size()) - 1);
                                 browser.PressKey(vk::Return);
                             } } });
        // The run stops here if the browser returned without a choice.
        ASSERT_TRUE(FolderFiles.Chosen);
        EXPECT_TRUE(Play(FolderFiles.ResultPath, [&] {
            EXPECT_TRUE(Started());
            EXPECT_TRUE(window_->GomX1->NoticeText().isEmpty());
        }));
        // Qt cannot name what it would have to remove.
        ::unlink(native.constData());
    }
    frmTouchFolderFiles = nullptr;
}

// A SAMI file near the size limit made of tiny cues costs the player no
// more than a few times its size.
TEST_F(VideoWindowTest, ASubtitleOfCountlessTinyCuesStaysSmallInMemory)
{
    QByteArray sami = "<SAMI>\n<BODY>\n";
    // Cues every 4 ms, each a few dozen bytes, are added until the file passes 7800 KiB, which
    // makes hundreds of thousands of cues.
    for (int cue = 0; sami.size() < 7800 * 1024; ++cue)
        sami += "<SYNC Start=" + QByteArray::number(cue * 4) + "><P>x\n";
    sami += "</BODY></SAMI>\n";
    // The file must stay within MaxSubtitleBytes, or it would be refused before the player sees
    // it.
    ASSERT_LE(std::size_t(sami.size()), video::MaxSubtitleBytes);
    const QString tiny = PutVideo("tiny.avi", longVideo_);
    Put("tiny.smi", sami);
    const QString small = PutVideo("small.avi", longVideo_);
    Put("small.smi", videofixtures::SamiText(Greeting, 0, 20000));

    // How much more memory the process takes at its peak while the video
    // plays with its subtitle than before it.
    const auto grows = [&](const QString& video) {
        std::int64_t grew = -1;
        // The peak is reset before each measurement, so each call measures only its own playback.
        EXPECT_TRUE(testsupport::ResetPeakResident());
        const std::int64_t before = testsupport::ResidentBytes();
        EXPECT_TRUE(Play(video, [&] {
            ASSERT_TRUE(Started());
            // sid becoming "1" shows that the subtitle track was selected and loaded.
            EXPECT_TRUE(WaitFor([] { return window_->GomX1->PropertyText("sid") == QLatin1String("1"); }, 10000));
            Pump(1000);
            grew = testsupport::PeakResidentBytes() - before;
        }));
        return grew;
    };
    // Once for what the player sets up for any subtitle at all (its fonts).
    grows(small);
    const std::int64_t forSmall = grows(small);
    const std::int64_t forTiny = grows(tiny);
    // The tiny-cue file may cost less than three times its own size over the small one.
    EXPECT_LT(forTiny - forSmall, 3 * sami.size())
        << (forTiny - forSmall) / 1024 << " kB for " << sami.size() / 1024 << " kB of subtitle";
}
