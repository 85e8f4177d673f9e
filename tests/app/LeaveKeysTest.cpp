// Every window of the program leaves on Escape and on the remote's Back key,
// pressed on the keyboard (a key event to the window that has the keyboard)
// and from the remote (the queued delivery the TV remote and media clients
// use), each window in the state a user meets it in.
#include "FfmpegTool.h"
#include "LocalHttpServer.h"

#include "audio/engine/device/WaveVolume.h"
#include "config/Config.h"
#include "config/SelectFont.h"
#include "dialogs/RepeatModeState.h"
#include "dialogs/touch_FolderFiles.h"
#include "dialogs/touch_Message.h"
#include "dialogs/touch_MultiOptions.h"
#include "dialogs/touch_PlayPauseStop.h"
#include "dialogs/touch_RepeatMode.h"
#include "dialogs/touch_TwoOptions.h"
#include "dialogs/touch_Volume.h"
#include "feeds/FeedHosts.h"
#include "info/InformationScreen.h"
#include "photos/touch_ImageView.h"
#include "platform/VirtualKeys.h"
#include "remote/RemoteKeys.h"
#include "shell/MainScreen.h"
#include "video/GomX.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A leave key in both its forms: qtKey for a typed key event, virtualKey for what the remote
// delivery is handed.
struct LeaveKey {
    const char* name;
    Qt::Key qtKey;
    int virtualKey;
};
const LeaveKey kLeaveKeys[] = { { "Escape", Qt::Key_Escape, vk::Escape }, { "Back", Qt::Key_Back, vk::BrowserBack } };

// How the key reaches the window: Keyboard through TypeKey, Remote through
// remote::KeyDelivery::Deliver.
enum class Path { Keyboard, Remote };

// A window, how the program fills its record and shows it, the state to
// leave it from, and what its results say after a cancel.
struct Window {
    std::string name;
    toolkit::Form* form;
    // Fills the global record the window reads, before it is shown.
    std::function<void()> prepare;
    // Shows the window and returns only once it has closed; Leave relies on this.
    std::function<void()> show;
    // Polled every 10 ms while the window is up; the key is pressed the first time this returns
    // true.
    std::function<bool()> ready;
    // May be empty, in which case Leave checks no result.
    std::function<bool()> cancelled;
};

// A typed key as the platform hands it to the window that has the keyboard:
// to the widget with the focus in it, else to the window itself.
void TypeKey(toolkit::Form& window, Qt::Key key)
{
    // Falls back to the window itself when no widget has the focus or the focused widget belongs
    // to another window.
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &window)
        target = &window;
    // Press and release are both sent synchronously, so the window has handled them before TypeKey
    // returns.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void WritePhoto(const QString& path, QColor colour)
{
    // A small solid-colour JPEG is enough for the photo show; a failed save ends this helper, not
    // its caller.
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path, "JPG"));
}

class LeaveKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Both switches stay on for the whole test and are turned off in TearDown; savedHosts_
        // keeps the feed hosts that Windows() replaces.
        ForceSoftwareVolume(true);
        TGomX::ForceNullVideo(true);
        savedHosts_ = feeds::FeedHosts();
        main_ = std::make_unique<TfrmKivora>(dir_.path());
        // Made after main_, which it is given.
        delivery_ = std::make_unique<remote::KeyDelivery>(*main_);
        config_ = std::make_unique<TfrmConfig>(main_.get());
        font_ = std::make_unique<TfrmSelectFont>(main_.get());
        repeat_ = std::make_unique<TfrmRepeatMode>(main_.get());
        // The program's global window pointers are set to the fixture's own windows, so code that
        // goes through them reaches the windows under test.
        frmTouchVolume = &volume_;
        frmTouchPlayPauseStop = &playPause_;
        frm2Options = &question_;
        frmSelectFont = font_.get();
        frmGomX = &video_;
    }
    void TearDown() override
    {
        // Cleared before the fixture's members are destroyed, so no global is left pointing at a
        // destroyed window.
        frmTouchVolume = nullptr;
        frmTouchPlayPauseStop = nullptr;
        frm2Options = nullptr;
        frmSelectFont = nullptr;
        frmGomX = nullptr;
        feeds::FeedHosts() = savedHosts_;
        TGomX::ForceNullVideo(false);
        ForceSoftwareVolume(false);
    }

    QString Folder(const QString& name)
    {
        const QString path = dir_.filePath(name);
        // mkpath also makes missing parent folders and succeeds when the folder already exists.
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Shows the window, presses the key once it is ready, and checks that
    // the showing ended at once because of it.
    void Leave(const Window& w, const LeaveKey& key, Path path)
    {
        SCOPED_TRACE(w.name + " with " + key.name + (path == Path::Keyboard ? " typed" : " from the remote"));
        w.prepare();
        QElapsedTimer clock;
        qint64 pressedAt = -1;
        bool timedOut = false;
        // Both timers are started before w.show(), which does not return until the window closes;
        // they fire inside its event loop, as a user's key would.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Once pressedAt is set, the key is not sent again during this showing; until then it
            // waits for the window to be modal, visible and ready.
            if (pressedAt >= 0 || !w.form->IsShowingModal() || !w.form->isVisible() || !w.ready())
                return;
            pressedAt = clock.elapsed();
            if (path == Path::Keyboard)
                TypeKey(*w.form, key.qtKey);
            else
                delivery_->Deliver(key.virtualKey);
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // If the key does not close the window, the watchdog closes it after 15 s so that w.show()
        // returns and the failure shows up through timedOut.
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            w.form->Close();
        });
        watchdog.start(15000);
        poll.start();
        clock.start();
        w.show();
        // Example: a key pressed at 230 ms and w.show() returning at 260 ms give 30 ms, under the
        // 500 ms bound below.
        const qint64 closedAt = clock.elapsed();
        // ASSERT leaves Leave here, so the remaining checks run only when a key was actually
        // pressed.
        ASSERT_GE(pressedAt, 0) << "the window never became ready for the key";
        EXPECT_FALSE(timedOut);
        EXPECT_FALSE(w.form->isVisible());
        // Well before any window would close by itself: the overlays' timers
        // were still running when the key came.
        EXPECT_LT(closedAt - pressedAt, 500);
        // Windows whose results say nothing about a cancel leave cancelled empty and skip this
        // check.
        if (w.cancelled) {
            EXPECT_TRUE(w.cancelled());
        }
    }

    std::vector<Window> Windows();

    QTemporaryDir dir_;
    // Members are destroyed in reverse order, so repeat_, config_ and font_, made with main_ as
    // their parent, go before main_.
    std::unique_ptr<TfrmKivora> main_;
    std::unique_ptr<remote::KeyDelivery> delivery_;
    TfrmTouchFolderFiles browser_;
    TfrmMultiOptions menu_;
    Tfrm2Options question_;
    TfrmTouchMsg message_;
    TfrmTouchVolume volume_;
    TfrmTouchPlayPauseStop playPause_;
    std::unique_ptr<TfrmRepeatMode> repeat_;
    TfrmTouchImageViewer viewer_;
    TfrmGomX video_;
    TfrmInformation info_;
    std::unique_ptr<TfrmConfig> config_;
    std::unique_ptr<TfrmSelectFont> font_;
    // Answers the feed requests of the information screen; feedRequestsBefore_ is its request
    // count at the moment that window is prepared.
    testsupport::LocalHttpServer feeds_;
    int feedRequestsBefore_ = 0;
    feeds::TFeedHosts savedHosts_;
    // Made by Windows() the first time and reused if Windows() is called again.
    QString videoFile_;
};

std::vector<Window> LeaveKeys::Windows()
{
    const QString face = QStringLiteral("NanumGothic");
    // Every showing starts from a hidden form with alpha blend 0, whatever state the previous case
    // left it in. The form is held by reference and, as a fixture member, outlives the returned
    // function.
    const auto showModal = [](toolkit::Form& form) {
        return [&form] {
            form.hide();
            form.SetAlphaBlend(0);
            form.ShowModal();
        };
    };
    const auto always = [] { return true; };

    const QString files = Folder("files");
    // One empty file and one subfolder, both with non-ASCII names, give the browser something to
    // list.
    EXPECT_TRUE(QFile(files + "/노래.mp3").open(QIODevice::WriteOnly));
    Folder("files/앨범");
    const QString empty = Folder("empty");
    const QString channels = dir_.filePath("radio.lst");
    {
        QFile list(channels);
        EXPECT_TRUE(list.open(QIODevice::WriteOnly));
        // Read by the channel-list case below, which passes browse mode 3 and no start folder.
        list.write("<channel>A</channel><url>http://127.0.0.1:1/a</url>\r\n");
    }
    const auto browse = [=](int mode, const QString& start) {
        return [=] {
            // The record is reset on every showing, so no field carries over from the case before.
            FolderFiles = {};
            FolderFiles.FontName = face;
            FolderFiles.FontSize = 24;
            FolderFiles.Title = QStringLiteral("Browse");
            FolderFiles.BrowseMode = mode;
            FolderFiles.StartFolder = start;
            FolderFiles.ListFile = channels;
            FolderFiles.ShowFolders = true;
            FolderFiles.MonitorLeft = 1;
            FolderFiles.MonitorWidth = 1920;
            FolderFiles.MonitorHeight = 1080;
            FolderFiles.Chosen = true; // an earlier pick: leaving must say "cancelled"
        };
    };
    const auto browserCancelled = [] { return !FolderFiles.Chosen; };

    const QString photos = Folder("photos");
    WritePhoto(photos + "/1.jpg", Qt::red);
    WritePhoto(photos + "/2.jpg", Qt::green);
    WritePhoto(photos + "/3.jpg", Qt::blue);

    // A 20-second test video, long enough not to end before the key comes; it is made only the
    // first time Windows() runs.
    if (videoFile_.isEmpty()) {
        videoFile_ = dir_.filePath("clip.avi");
        EXPECT_TRUE(RunFfmpegTool({ "-f", "lavfi", "-i", "testsrc=duration=20:size=160x120:rate=10", "-c:v", "mpeg4",
                                    videoFile_ }));
    }

    // Every feed route answers with out.Hold(), so the information screen is left while its
    // requests still wait.
    for (const char* route : { "/ig/api", "/feed/tz.ashx", "/news", "/adline/adline.txt", "/v1/search", "/v1/forecast" })
        feeds_.Route(route, [](const testsupport::HttpRequest&, testsupport::HttpResponder& out) { out.Hold(); });
    feeds::TFeedHosts& hosts = feeds::FeedHosts();
    // All feed hosts point at the local server; TearDown puts the saved hosts back.
    hosts.Weather = hosts.TimeZone = hosts.Geocoding = hosts.Forecast = hosts.MakerSite = feeds_.Url(QString());

    // Fifteen windows, four of them the folder browser in different modes; each one is left with
    // both keys on both paths.
    return {
        { "the folder browser", &browser_, browse(1, files), showModal(browser_), always, browserCancelled },
        { "the folder browser on an empty folder", &browser_, browse(1, empty), showModal(browser_), always,
          browserCancelled },
        { "the folder browser choosing a folder", &browser_, browse(2, files), showModal(browser_), always,
          browserCancelled },
        { "the channel list", &browser_, browse(3, QString()), showModal(browser_), always, browserCancelled },
        { "the option menu", &menu_,
          [=] {
              MultiOps = {};
              MultiOps.Title = QString::fromUtf8("선택하세요");
              MultiOps.Options[1] = QString::fromUtf8("비디오");
              MultiOps.Options[2] = QString::fromUtf8("음악");
              MultiOps.FontName = face;
              MultiOps.MonitorLeft = 1;
              MultiOps.MonitorWidth = 1920;
              MultiOps.MonitorHeight = 1080;
              MultiOpsCount = 2;
              MultiOpsIndex = 1;
              // Starts at -1, so a 0 after leaving can only have come from the cancel.
              MultiOpsResult = -1;
          },
          showModal(menu_), always, [] { return MultiOpsResult == 0; } },
        { "the two-option question", &question_,
          [=] {
              TwoOps = {};
              TwoOps.Title = QString::fromUtf8("나리온을 닫을까요?");
              TwoOps.Option1 = QString::fromUtf8("예");
              TwoOps.Option2 = QString::fromUtf8("아니오");
              TwoOps.FontName = face;
              TwoOps.MonitorLeft = 1;
              TwoOps.MonitorWidth = 1920;
              TwoOps.MonitorHeight = 1080;
              TwoOps.InitialOption = 1;
              // Starts at -1 for the same reason: the cancel check below expects 0.
              TwoOps.Answered = -1;
          },
          showModal(question_), always, [] { return TwoOps.Answered == 0; } },
        { "the message", &message_,
          [=] {
              TouchMsg = {};
              TouchMsg.Message = QString::fromUtf8("음악 폴더를 찾을 수 없습니다!");
              TouchMsg.OKText = QStringLiteral("OK");
              TouchMsg.FontName = face;
              TouchMsg.MonitorLeft = 1;
              TouchMsg.MonitorWidth = 1920;
              TouchMsg.MonitorHeight = 1080;
          },
          showModal(message_), always, {} },
        { "the volume overlay", &volume_,
          [=] {
              // The entry's ready check waits for Timer1 to be active, so the key comes while the
              // overlay's own timer is still running.
              TouchVolume = {};
              TouchVolume.Title = QString::fromUtf8("소리 크기");
              TouchVolume.FontName = face;
              TouchVolume.Volume = 128;
              TouchVolume.MonitorLeft = 1;
              TouchVolume.MonitorWidth = 1920;
              TouchVolume.MonitorHeight = 1080;
          },
          showModal(volume_), [this] { return volume_.Timer1->isActive(); }, {} },
        { "the play/pause overlay", &playPause_,
          [] {
              PlayPauseState = 2;
              PlayPauseLeft = 100;
              PlayPauseTop = 100;
          },
          showModal(playPause_), [this] { return playPause_.Timer1->isActive(); }, {} },
        { "the repeat-mode banner", repeat_.get(), [] { RepeatMode = 1; }, showModal(*repeat_),
          [this] { return repeat_->Timer1->isActive(); }, {} },
        { "the photo show", &viewer_,
          [=] {
              ImageViewer = {};
              // Three photos shown as a slide show; the window counts as ready once
              // SlideShowRunning is non-zero.
              ImageViewer.ViewPath = photos;
              ImageViewer.ViewMode = 2;
              ImageViewer.FontName = face;
              ImageViewer.FontSize = 24;
              ImageViewer.Alpha = 255;
              ImageViewer.PhotoInterval = 1;
              ImageViewer.PhotoRepeatMode = 2;
              ImageViewer.PhotoSlideEffect = -1;
              ImageViewer.MonitorLeft = 1;
          },
          showModal(viewer_), [] { return SlideShowRunning != 0; }, {} },
        { "the video window", &video_, [] {}, [this] { PlayVideo(videoFile_, 1, QStringLiteral("NanumGothic")); },
          [this] { return video_.GomX1->Position() > 0.2; }, [] { return VideoPlaying == 0; } },
        { "the weather and news while its requests wait", &info_,
          [=, this] {
              InfoParams = {};
              InfoParams.FontName = face;
              InfoParams.CityLabel = QString::fromUtf8("서울");
              InfoParams.CityName = QStringLiteral("seoul");
              InfoParams.NewsUrl = feeds_.Url(QStringLiteral("/news"));
              InfoParams.MonitorLeft = 1;
              InfoParams.MonitorWidth = 1920;
              InfoParams.MonitorHeight = 1080;
              // Ready only after the server has seen a new request since this point, so the key
              // comes while a request is being held.
              feedRequestsBefore_ = feeds_.RequestCount();
          },
          showModal(info_), [this] { return feeds_.RequestCount() > feedRequestsBefore_; }, {} },
        { "the settings screen", config_.get(),
          [] {
              // Set to true beforehand; the window counts as cancelled only if leaving turns
              // SettingsSaved false.
              SettingsSaved = true;
              MonitorHint = 1;
          },
          showModal(*config_), always, [] { return !SettingsSaved; } },
        { "the font window", font_.get(),
          [] {
              // Same pattern: FontSelected must read false after leaving.
              FontSelected = true;
              FontSelName = QStringLiteral("NanumGothic");
              FontSelSize = QStringLiteral("30");
          },
          showModal(*font_), always, [] { return !FontSelected; } },
    };
}

TEST_F(LeaveKeys, EveryWindowLeavesOnEscapeAndOnBackTypedOrFromTheRemote)
{
    // Windows() runs first because it makes the test video that the next line checks for.
    const std::vector<Window> windows = Windows();
    ASSERT_TRUE(QFile::exists(videoFile_)) << "the ffmpeg tool could not make the test video";
    // 15 windows × 2 keys × 2 paths give 60 showings, one after another in one process.
    for (const Window& w : windows)
        for (const LeaveKey& key : kLeaveKeys)
            for (const Path path : { Path::Keyboard, Path::Remote })
                Leave(w, key, path);
}

} // namespace
