// The radio command on the main screen against stations on 127.0.0.1,
// played into the capture device.
#include "../shell/ShellFixture.h"
#include "IcecastStation.h"
#include "LogCapture.h"
#include "StationServer.h"

#include "audio/engine/DSAudioOut.h"
#include "audio/engine/Synchronize.h"
#include "audio/engine/WMStreamedIn.h"
#include "audio/engine/device/NullDevice.h"
#include "platform/Connection.h"
#include "platform/VirtualKeys.h"
#include "remote/Mpris.h"
#include "remote/RemoteKeys.h"
#include "shell/ShellState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;

// The message every failed start is expected to show: unreachable, missing or unplayable stations,
// and a station given up after reconnecting. Compared as UTF-8 bytes against the text the script
// reads from the message box.
const char* const kRefused = "지금은 방송을 하지 않거나 연결할 수 없습니다!";
// The notice expected in the title label while a dropped or stalled stream is being reconnected.
const char* const kReconnecting = "방송이 끊겼습니다. 다시 연결합니다...";

// Reads the captured bytes as 16-bit samples and counts those whose magnitude exceeds 4000. A
// trailing odd byte is ignored by the size / 2. The result is true only past 22050 such samples.
// For example, 60000 bytes give 30000 samples; if 25000 of them exceed 4000 the capture counts as
// loud. This tells a playing tone apart from silence or a few stray bytes.
bool Loud(const QByteArray& pcm)
{
    const auto* s = reinterpret_cast<const std::int16_t*>(pcm.constData());
    int loud = 0;
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        loud += std::abs(s[i]) > 4000;
    return loud > 44100 / 2;
}

// Each test writes USER/radio.lst under the fixture's folder, opens the main screen with its radio
// output redirected into a capture log, and drives the dialogs through the fixture's script.
class RadioCommandTest : public ShellFixture {
protected:
    // The station's MP3 must exist before any test can play. The USER folder must exist before
    // WriteList can create the list in it.
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_FALSE(StationServer::Mp3().isEmpty());
        ASSERT_TRUE(QDir().mkpath(dir_.path() + "/USER"));
    }
    // Connectivity is forced per test; resetting it here keeps a forced state from leaking into
    // the next test.
    void TearDown() override
    {
        SetConnectedForTests(std::nullopt);
        ShellFixture::TearDown();
    }

    // Truncates and rewrites the list each time, so a loop that calls it per row sees only that
    // row's line. The file closes when f goes out of scope.
    void WriteList(const QByteArray& bytes)
    {
        QFile f(dir_.path() + "/USER/radio.lst");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Connectivity is forced after Create and before the radio command runs. The device opener is
    // replaced so every device the radio output opens is a NullDevice writing into log_, which the
    // tests inspect with Loud.
    std::unique_ptr<TfrmKivora> CreateRadio(bool connected = true)
    {
        auto screen = Create();
        SetConnectedForTests(connected);
        screen->DSAudioOutRadio->DeviceOpener = [log = log_](const audio::device::DeviceEntry&, int,
                                                              std::unique_ptr<audio::device::SoundDevice>& d) {
            d = std::make_unique<audio::device::NullDevice>(log);
            return audio::device::DS_OK;
        };
        return screen;
    }

    // The browser chooses the row showing `name`; rows seen are kept.
    Expected Channel(const QString& name)
    {
        // If several rows show `name`, the last one is selected. If none does, Return acts on
        // whatever row was already selected. rows_ is cleared first, so it holds only the rows of
        // the latest browser shown.
        return { &browser_, {}, [this, name] {
                    rows_.clear();
                    for (size_t i = 0; i < browser_.Rows().size(); ++i) {
                        rows_ << browser_.Rows()[i].Text;
                        if (browser_.Rows()[i].Text == name)
                            browser_.SelectRow(int(i));
                    }
                    browser_.PressKey(vk::Return);
                } };
    }

    // Runs the radio command with the given answers; false when a dialog
    // came that the script did not expect.
    bool Radio(TfrmKivora& screen, std::vector<Expected> answers)
    {
        // Run returns how many expected dialogs were answered. Fewer answers than given means some
        // dialog never appeared.
        auto script = Script();
        const size_t expected = answers.size();
        const int answered = script.Run(std::move(answers), [&] { screen.RadioCommand(); });
        return size_t(answered) == expected && script.Unexpected().empty();
    }

    // Pumps the Qt event loop on each poll so timers, sockets and queued signals of the screen
    // keep running while the test waits. The result is false if `done` is still false when the
    // timeout ends.
    static bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5000ms)
    {
        return audio::WaitServicing([&] {
            QCoreApplication::processEvents();
            return done();
        }, timeout);
    }

    // Shared with the device opener lambda, which keeps its own copy, so devices created later
    // still write here.
    std::shared_ptr<audio::device::CaptureLog> log_ = std::make_shared<audio::device::CaptureLog>();
    QStringList rows_;
    StationServer station_;
};

// Plays the live channel, checks the labels' placement and the title updates, then leaves with
// Escape.
TEST_F(RadioCommandTest, AChannelPlaysWithItsNameAndTitleAndEscapeStopsItAtOnce)
{
    WriteList(QString::fromUtf8("<channel>나리온 재즈</channel><url>%1</url>\r\n").arg(station_.Url("/live")).toUtf8());
    auto screen = CreateRadio();
    ASSERT_TRUE(Radio(*screen, { Channel(QString::fromUtf8("나리온 재즈")) }));

    // Mode 4 is the value these tests expect whenever a channel is playing or the radio screen is
    // showing; 0 is idle.
    EXPECT_EQ(ScreenMode, 4);
    EXPECT_TRUE(RadioPlaying);
    EXPECT_TRUE(screen->DSAudioOutRadio->Playing);
    EXPECT_EQ(NowPlaying, QString::fromUtf8("나리온 재즈"));
    EXPECT_TRUE(screen->sLabelFXAudioFile->isVisible());
    EXPECT_FALSE(screen->sLabelFXWaiting->isVisible());
    EXPECT_EQ(screen->sLabelFXAudioFile->Caption(), QString::fromUtf8("나리온 재즈"));
    // Centred, in the strip under the radio picture.
    const QRect name = screen->sLabelFXAudioFile->geometry();
    // Allows one pixel for rounding when the label's width and the screen's width differ in
    // parity.
    EXPECT_LE(std::abs(name.center().x() - screen->width() / 2), 1);
    EXPECT_TRUE(screen->imgBlock->geometry().contains(name));
    EXPECT_GT(screen->imgBlock->y(), screen->imgRadio->geometry().bottom());

    // The station's title shows under the name and follows its changes.
    ASSERT_TRUE(Eventually([&] { return screen->sLabelFXStreamTitle->isVisible(); }));
    EXPECT_EQ(screen->sLabelFXStreamTitle->Caption(), QString::fromUtf8("첫 곡"));
    EXPECT_GT(screen->sLabelFXStreamTitle->y(), name.bottom());
    EXPECT_TRUE(screen->imgBlock->geometry().contains(screen->sLabelFXStreamTitle->geometry()));
    // Zero bytes before the title change. The next connection below then gets the second title
    // from its start, instead of after the queued audio.
    station_.TitleChangeBytes = 0;
    // The title comes from where the reader is, ahead of the device by its
    // queue; a new connection meets the change at once.
    ASSERT_TRUE(Radio(*screen, { Channel(QString::fromUtf8("나리온 재즈")) }));
    // On failure, prints the caption, its visibility, the reader's own title, the mode and the
    // playing flag to show which stage fell behind.
    ASSERT_TRUE(Eventually([&] { return screen->sLabelFXStreamTitle->Caption() == QString::fromUtf8("둘째 곡"); }))
        << screen->sLabelFXStreamTitle->Caption().toStdString() << " " << screen->sLabelFXStreamTitle->isVisible() << " "
        << screen->WMStreamedIn1->StreamTitle().toStdString() << " " << ScreenMode << screen->DSAudioOutRadio->Playing;

    // Audio must actually reach the capture device before Escape is measured. Otherwise the stop
    // would be timed on a player that had not started.
    ASSERT_TRUE(Eventually([&] { return Loud(log_->Bytes()); }));

    // Escape must act synchronously: the mode and labels are checked right after FormKeyDown
    // returns, within 300 ms.
    QElapsedTimer clock;
    clock.start();
    int key = vk::Escape;
    screen->FormKeyDown(key, {});
    EXPECT_LT(clock.elapsed(), 300);
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_FALSE(screen->sLabelFXAudioFile->isVisible());
    EXPECT_FALSE(screen->sLabelFXStreamTitle->isVisible());
    EXPECT_FALSE(screen->imgBlock->isVisible());
    // The output device is allowed up to 2 s to report it stopped, since it is not required to
    // stop within the key handler.
    EXPECT_TRUE(Eventually([&] { return !screen->DSAudioOutRadio->Playing; }, 2000ms));
}

// Channel names and the station's titles are shown as text: a control
// that reorders what follows it is left out.
TEST_F(RadioCommandTest, NamesAndTitlesShowWithoutDirectionControls)
{
    // The channel name begins with U+202E, which the list browser and labels must drop; the /rtl
    // mount also serves a title carrying such a control.
    WriteList(QString::fromUtf8("<channel>\u202EMF zzaj</channel><url>%1</url>\r\n").arg(station_.Url("/rtl")).toUtf8());
    auto screen = CreateRadio();
    ASSERT_TRUE(Radio(*screen, { Channel(QStringLiteral("MF zzaj")) }));
    // Exactly one row, with the control removed, proves the browser's text is filtered too, not
    // only the label.
    EXPECT_EQ(rows_, QStringList { QStringLiteral("MF zzaj") });
    EXPECT_EQ(screen->sLabelFXAudioFile->Caption(), QStringLiteral("MF zzaj"));
    ASSERT_TRUE(Eventually([&] { return screen->sLabelFXStreamTitle->isVisible(); }));
    // The title as served by /rtl, minus its direction controls.
    EXPECT_EQ(screen->sLabelFXStreamTitle->Caption(), QStringLiteral("rtl gnp.4pm evil.mp4"));
}

TEST_F(RadioCommandTest, ANameAndTitleWiderThanTheScreenAreShortenedInsideIt)
{
    // Twelve copies of the phrase, with the trailing space trimmed. This is far wider than any
    // screen, so both labels must elide.
    const QString name = QString::fromUtf8("이름이 아주 긴 채널 ").repeated(12).trimmed();
    WriteList(QString("<channel>%1</channel><url>%2</url>").arg(name, station_.Url("/long")).toUtf8());
    auto screen = CreateRadio();
    ASSERT_TRUE(Radio(*screen, { Channel(name) }));
    EXPECT_EQ(NowPlaying, name); // the whole name is kept
    ASSERT_TRUE(Eventually([&] { return screen->sLabelFXStreamTitle->isVisible(); }));
    for (const toolkit::TsLabelFX* label : { screen->sLabelFXAudioFile, screen->sLabelFXStreamTitle }) {
        // U+2026 is the ellipsis character that eliding appends at the end.
        EXPECT_TRUE(label->Caption().endsWith(QChar(0x2026))) << label->Caption().toStdString();
        EXPECT_GE(label->x(), 0);
        EXPECT_LE(label->geometry().right(), screen->width());
        EXPECT_TRUE(screen->imgBlock->geometry().contains(label->geometry()));
    }
}

TEST_F(RadioCommandTest, StationsThatCannotPlayGiveTheMessageAndIdle)
{
    // The server is created and destroyed inside the block, so its port is known but nothing
    // listens on it any more, giving a refused connection.
    int closedPort;
    {
        testsupport::LocalHttpServer gone;
        closedPort = gone.Port();
    }
    struct Row {
        const char* What;
        QString Line;
    };
    // Each row is one way a start can fail. Both url-first rows check that tag order does not
    // matter. The .pls row's playlist leads to nothing playable.
    const Row rows[] = {
        { "refused", QString("<channel>끊김</channel><url>http://127.0.0.1:%1/x</url>").arg(closedPort) },
        { "not found", QString("<channel>끊김</channel><url>%1</url>").arg(station_.Url("/nothing")) },
        { "web page", QString("<channel>끊김</channel><url>%1</url>").arg(station_.Url("/html")) },
        { "garbage", QString("<channel>끊김</channel><url>%1</url>").arg(station_.Url("/garbage")) },
        { "only a name", QString("<channel>끊김</channel>") },
        { "file scheme", QString("<url>file:///etc/passwd</url><channel>끊김</channel>") },
        { "other scheme", QString("<url>ftp://127.0.0.1/x</url><channel>끊김</channel>") },
        { "playlist of nothing", QString("<channel>끊김</channel><url>%1</url>").arg(station_.Url("/html.pls")) },
    };
    // One screen for all rows: each failure must leave it idle enough for the next row's start.
    auto screen = CreateRadio();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.What);
        WriteList(r.Line.toUtf8());
        std::string said;
        const int requests = station_.Requests();
        ASSERT_TRUE(Radio(*screen, { Channel(QString::fromUtf8("끊김")), Message(&said) }));
        EXPECT_EQ(said, kRefused);
        EXPECT_EQ(ScreenMode, 0);
        EXPECT_FALSE(RadioPlaying);
        EXPECT_TRUE(NowPlaying.isEmpty());
        EXPECT_FALSE(screen->sLabelFXWaiting->isVisible());
        EXPECT_FALSE(screen->DSAudioOutRadio->Playing);
        // Rows whose list line has no usable http URL must be rejected before connecting, so the
        // station's request count stays unchanged.
        if (QString(r.What).contains("scheme") || QString(r.What) == "only a name") {
            EXPECT_EQ(station_.Requests(), requests); // refused before any connection
        }
    }
}

// The /hold mount accepts the connection but sends nothing, so the reader's maximum wait decides
// when the start fails.
TEST_F(RadioCommandTest, ASilentServerFailsAfterTheMaximumWaitWhileTheScreenPaints)
{
    WriteList(QString("<channel>침묵</channel><url>%1</url>").arg(station_.Url("/hold")).toUtf8());
    auto screen = CreateRadio();
    // Lowered to 1500 ms so the failure lands between 1400 and 2500 ms from the start of the
    // command.
    screen->WMStreamedIn1->MaxWaitMilliseconds = 1500;
    // A timer of the screen keeps running during the connection.
    int ticks = 0;
    bool waitingShown = false;
    QTimer tick;
    // At least 10 ticks of a 100 ms timer prove the event loop ran throughout the wait. The
    // waiting label must be seen at some tick during it.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        waitingShown = waitingShown || screen->sLabelFXWaiting->isVisible();
    });
    tick.start(100);
    std::string said;
    QElapsedTimer clock;
    clock.start();
    // The second expectation checks the message box's text and timing as it appears, then closes
    // it with Enter (key 13).
    ASSERT_TRUE(Radio(*screen, { Channel(QString::fromUtf8("침묵")), { &message_, [&] {
        said = TouchMsg.Message.toStdString();
        EXPECT_FALSE(screen->sLabelFXWaiting->isVisible());
        EXPECT_GE(clock.elapsed(), 1400);
        EXPECT_LT(clock.elapsed(), 2500);
    }, [this] { message_.PressKey(13); } } }));
    EXPECT_EQ(said, kRefused);
    EXPECT_GE(ticks, 10);
    EXPECT_TRUE(waitingShown);
    EXPECT_EQ(ScreenMode, 0);
}

// With connectivity forced off, the radio command must give only the no-connection message, twice
// in a row, without opening the list or touching the station.
TEST_F(RadioCommandTest, WithoutAConnectionTheRadioSaysSoAndConnectsOnceItIsBack)
{
    WriteList(QString("<channel>A</channel><url>%1</url>").arg(station_.Url("/live")).toUtf8());
    auto screen = CreateRadio(false);
    for (int i = 0; i < 2; ++i) {
        std::string said;
        ASSERT_TRUE(Radio(*screen, { Message(&said) }));
        EXPECT_EQ(said, "인터넷에 연결하지 않았습니다!");
        EXPECT_EQ(ScreenMode, 4); // the radio picture stays until Escape
        EXPECT_TRUE(screen->imgRadio->isVisible());
        EXPECT_FALSE(screen->imgBlock->isVisible());
        EXPECT_FALSE(RadioPlaying);
    }
    // No request at all: the connectivity check comes before any connection attempt.
    EXPECT_EQ(station_.Requests(), 0);

    // The network came up after the program started: the next start plays.
    SetConnectedForTests(true);
    ASSERT_TRUE(Radio(*screen, { Channel(QStringLiteral("A")) }));
    EXPECT_TRUE(RadioPlaying);
    EXPECT_TRUE(screen->DSAudioOutRadio->Playing);
}

// Runs `during` once, as soon as the screen connects to a channel.
class WhileConnecting {
public:
    // The poll runs every 20 ms. `screen` is captured by reference, so the screen must outlive
    // this object. ran_ keeps `during` from running twice even if the connection lasts many polls.
    // clock_ starts just before `during` so Elapsed measures from the injected action.
    WhileConnecting(const TfrmKivora& screen, std::function<void()> during)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this, &screen, during] {
            if (!screen.RadioConnecting() || ran_)
                return;
            ran_ = true;
            clock_.start();
            during();
        });
        poll_.start(20);
    }
    bool Ran() const { return ran_; }
    // Since `during` ran.
    qint64 Elapsed() const { return clock_.elapsed(); }

private:
    QTimer poll_;
    QElapsedTimer clock_;
    bool ran_ = false;
};

// A key typed on the keyboard while the main screen has it.
void TypeOn(TfrmKivora& screen, Qt::Key key)
{
    // Sends to the focused widget only when it lies in the screen's window; otherwise the screen
    // itself gets the key. sendEvent delivers it synchronously, as typing would reach the focused
    // control.
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &screen)
        target = &screen;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// The /late station answers after a delay. Enter from the remote and Down typed 100 ms later
// arrive while the connection is pending. Both must be held until the command ends, then open the
// menu and move its highlight.
TEST_F(RadioCommandTest, KeysDuringTheConnectionWaitForItsEndThenActInOrder)
{
    WriteList(QString::fromUtf8("<channel>늦은 방송</channel><url>%1</url>").arg(station_.Url("/late")).toUtf8());
    auto screen = CreateRadio();
    screen->show();
    remote::KeyDelivery remoteKeys(*screen);
    bool menuInsideTheWait = false;
    QTimer watch;
    // Sampled every 5 ms. Any moment with the menu visible while still connecting fails the test.
    QObject::connect(&watch, &QTimer::timeout, [&] { menuInsideTheWait |= screen->RadioConnecting() && menu_.isVisible(); });
    watch.start(5);
    // Enter from the remote opens the main menu; Down, typed after it has
    // come, moves the menu's highlight.
    bool typed = false;
    WhileConnecting during(*screen, [&] {
        remoteKeys.Deliver(vk::Return);
        QTimer::singleShot(100, screen.get(), [&] {
            // Records that Down really arrived during the connection, not after it.
            typed = screen->RadioConnecting();
            TypeOn(*screen, Qt::Key_Down);
        });
    });
    // The menu opens on choice 1. One Down moves it to 2, which the cancelled-menu check reads.
    LastMenuChoice = 1;
    int highlighted = 0;
    bool menuCame = false;
    bool playingWhenTheMenuCame = false;
    auto script = Script();
    const int answered = script.Run(
        { Channel(QString::fromUtf8("늦은 방송")), MenuCancelled([&] {
              menuCame = true;
              highlighted = MultiOpsCurrent;
              playingWhenTheMenuCame = RadioPlaying && screen->DSAudioOutRadio->Playing;
          }) },
        [&] {
            screen->RadioCommand();
            // RadioCommand has returned by now, yet the menu must not have come: held keys act
            // only after the command's own work is done.
            EXPECT_FALSE(menuCame);
            // The held keys act once the command is over.
            Eventually([&] { return menuCame && !menu_.isVisible(); }, 3000ms);
        });
    EXPECT_TRUE(during.Ran());
    EXPECT_TRUE(typed);
    EXPECT_EQ(answered, 2);
    EXPECT_TRUE(script.Unexpected().empty());
    EXPECT_FALSE(menuInsideTheWait);
    EXPECT_TRUE(playingWhenTheMenuCame);
    // 2 is LastMenuChoice 1 plus the single held Down.
    EXPECT_EQ(highlighted, 2);
    EXPECT_EQ(ScreenMode, 4);
    EXPECT_TRUE(screen->DSAudioOutRadio->Playing);
}

TEST_F(RadioCommandTest, LeavingDuringTheConnectionGivesItUpAtOnceAndNothingPlaysLater)
{
    WriteList(QString::fromUtf8("<channel>늦은 방송</channel><url>%1</url>").arg(station_.Url("/late")).toUtf8());
    // The station answers only after 2000 ms, leaving time to leave before it does.
    station_.LateMs = 2000;
    struct Row {
        const char* what;
        std::function<void(TfrmKivora&, remote::KeyDelivery&)> leave;
    };
    const Row rows[] = {
        { "Escape typed", [](TfrmKivora& s, remote::KeyDelivery&) { TypeOn(s, Qt::Key_Escape); } },
        { "Back typed", [](TfrmKivora& s, remote::KeyDelivery&) { TypeOn(s, Qt::Key_Back); } },
        { "Escape from the remote", [](TfrmKivora&, remote::KeyDelivery& r) { r.Deliver(vk::Escape); } },
        { "Back from the remote", [](TfrmKivora&, remote::KeyDelivery& r) { r.Deliver(vk::BrowserBack); } },
        { "Stop from the remote", [](TfrmKivora&, remote::KeyDelivery& r) { r.Deliver(vk::MediaStop); } },
    };
    auto screen = CreateRadio();
    screen->show();
    remote::KeyDelivery remoteKeys(*screen);
    // Each row uses a fresh WhileConnecting and clock on the same screen, so every leave key is
    // tried from an idle start.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QElapsedTimer clock;
        clock.start();
        WhileConnecting during(*screen, [&] {
            // Enter, come before the key that leaves, is dropped with the connection.
            remoteKeys.Deliver(vk::Return);
            QTimer::singleShot(100, screen.get(), [&] { row.leave(*screen, remoteKeys); });
        });
        // No message: leaving is no failure.
        ASSERT_TRUE(Radio(*screen, { Channel(QString::fromUtf8("늦은 방송")) }));
        ASSERT_TRUE(during.Ran());
        // Leaving must end the wait within 1 s of the injected keys, far short of the 2000 ms
        // answer.
        EXPECT_LT(during.Elapsed(), 1000);
        EXPECT_EQ(ScreenMode, 0);
        EXPECT_FALSE(screen->sLabelFXWaiting->isVisible());
        EXPECT_FALSE(screen->imgBlock->isVisible());
        // Past the moment the station answers: still idle, silent, no menu.
        auto script = Script();
        // No expected dialogs, so any dialog in this window counts as unexpected. The wait runs
        // until 2300 ms after the row began, past the station's 2000 ms answer, to catch a late
        // start.
        script.Run({}, [&] { Eventually([] { return false; }, std::chrono::milliseconds(2300 - clock.elapsed())); });
        EXPECT_TRUE(script.Unexpected().empty());
        EXPECT_EQ(ScreenMode, 0);
        EXPECT_FALSE(RadioPlaying);
        EXPECT_FALSE(screen->DSAudioOutRadio->Playing);
        EXPECT_FALSE(screen->sLabelFXAudioFile->isVisible());
    }
}

// Calls both ways of starting the radio while a channel connects. Neither may open the browser
// again or make a second request.
TEST_F(RadioCommandTest, TheRadioCannotStartAgainWhileAChannelConnects)
{
    WriteList(QString::fromUtf8("<channel>늦은 방송</channel><url>%1</url>").arg(station_.Url("/late")).toUtf8());
    auto screen = CreateRadio();
    const int requestsBefore = station_.Requests();
    bool browserShownAgain = false;
    WhileConnecting during(*screen, [&] {
        screen->RadioCommand();
        screen->StartRadio();
        browserShownAgain = browser_.isVisible();
    });
    ASSERT_TRUE(Radio(*screen, { Channel(QString::fromUtf8("늦은 방송")) }));
    ASSERT_TRUE(during.Ran());
    EXPECT_FALSE(browserShownAgain);
    // Exactly one request: the one for the channel being connected.
    EXPECT_EQ(station_.Requests(), requestsBefore + 1);
    EXPECT_EQ(ScreenMode, 4);
    EXPECT_TRUE(RadioPlaying);
    EXPECT_TRUE(screen->DSAudioOutRadio->Playing);
}

TEST_F(RadioCommandTest, ListRowsAndCancel)
{
    // A blank line between the two entries, and the second entry with its url first, show how the
    // reader treats such lines.
    WriteList(QString("<channel>나</channel><url>%1</url>\r\n\r\n<url>%1</url><channel>가</channel>\r\n")
                  .arg(station_.Url("/live"))
                  .toUtf8());
    auto screen = CreateRadio();
    // Only a browser expectation, closed with Escape. The check reads the browser's title, mode
    // and list path as it opens.
    ASSERT_TRUE(Radio(*screen, { { &browser_, [&] {
        EXPECT_EQ(FolderFiles.Title, QString::fromUtf8("인터넷 라디오 채널"));
        EXPECT_EQ(FolderFiles.BrowseMode, 3);
        EXPECT_EQ(FolderFiles.ListFile, dir_.path() + "/USER/radio.lst");
        rows_.clear();
        for (const auto& r : browser_.Rows())
            rows_ << r.Text;
    }, [this] { browser_.PressKey(vk::Escape); } } }));
    // The blank line sorts to the top; the url-first line reads as any other.
    EXPECT_EQ(rows_, QStringList({ "", QString::fromUtf8("가"), QString::fromUtf8("나") }));
    EXPECT_EQ(ScreenMode, 0); // nothing played: a cancel returns to idle

    // A missing list is an empty list; the cancel still returns to idle.
    QFile::remove(dir_.path() + "/USER/radio.lst");
    ASSERT_TRUE(Radio(*screen, { { &browser_, [&] { EXPECT_TRUE(browser_.Rows().empty()); },
                                   [this] { browser_.PressKey(vk::Escape); } } }));
    EXPECT_EQ(ScreenMode, 0);
}

// Plays a station without titles, then switches three times without leaving. Two of the three are
// playlists, and all three must end on the /live stream.
TEST_F(RadioCommandTest, SwitchingChannelsAndPlaylistsPlayTheNewStream)
{
    WriteList(QString("<channel>하나</channel><url>%1</url>\n<channel>둘</channel><url>%2</url>\n"
                      "<channel>목록</channel><url>%3</url>\n<channel>엠삼유</channel><url>%4</url>\n")
                  .arg(station_.Url("/plain"), station_.Url("/live"), station_.Url("/list.pls"), station_.Url("/list.m3u"))
                  .toUtf8());
    auto screen = CreateRadio();
    ASSERT_TRUE(Radio(*screen, { Channel(QString::fromUtf8("하나")) }));
    ASSERT_TRUE(screen->DSAudioOutRadio->Playing);
    // /plain sends no titles, so the title label stays hidden rather than showing an empty line.
    EXPECT_FALSE(screen->sLabelFXStreamTitle->isVisible()); // a station without titles

    for (const char* name : { "둘", "목록", "엠삼유" }) {
        SCOPED_TRACE(name);
        // Cleared on each switch so Loud proves that the new stream, not the previous one, reached
        // the device.
        log_->Clear();
        ASSERT_TRUE(Radio(*screen, { Channel(QString::fromUtf8(name)) }));
        EXPECT_TRUE(RadioPlaying);
        EXPECT_TRUE(screen->DSAudioOutRadio->Playing);
        EXPECT_EQ(screen->sLabelFXAudioFile->Caption(), QString::fromUtf8(name));
        // The reader's file name is the stream URL after any playlist is followed, so the .pls and
        // .m3u rows resolve to /live.
        EXPECT_EQ(screen->WMStreamedIn1->FileName(), station_.Url("/live"));
        EXPECT_TRUE(Eventually([&] { return Loud(log_->Bytes()); }));
    }

    // A cancel while a channel plays keeps it playing.
    ASSERT_TRUE(Radio(*screen, { { &browser_, {}, [this] { browser_.PressKey(vk::Escape); } } }));
    EXPECT_EQ(ScreenMode, 4);
    EXPECT_TRUE(screen->DSAudioOutRadio->Playing);
}

// /stall stops sending while the connection stays open; /drop ends the stream. Both must be
// reconnected with the notice shown, and Escape must still leave at once.
TEST_F(RadioCommandTest, AStreamThatStallsOrDropsIsBroughtBackWithANoticeAndKeysStillAct)
{
    WriteList(QString("<channel>멈춤</channel><url>%1</url>\n<channel>끊김</channel><url>%2</url>\n")
                  .arg(station_.Url("/stall"), station_.Url("/drop"))
                  .toUtf8());
    auto screen = CreateRadio();
    // With 1500 ms, silence is detected quickly enough for the 6000 ms wait below.
    screen->WMStreamedIn1->MaxWaitMilliseconds = 1500;
    // Reconnect delays kept short, with a long last value, so the first attempts fall within the
    // test's waits.
    screen->SetRadioReconnectPlan({ 200ms, 800ms, 60000ms });
    // Captures the radio log category so the stream-ended lines can be checked for their reason
    // and channel name.
    LogCapture radioLog("kivora.radio");
    const struct {
        const char* Name;
        const char* Path;
        QStringList Reasons;
    } rows[] = {
        { "멈춤", "/stall", { "nothing arrived for 1500 ms", "the stream broke off" } },
        { "끊김", "/drop", { "the station ended the stream" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_TRUE(Radio(*screen, { Channel(QString::fromUtf8(row.Name)) }));
        EXPECT_TRUE(RadioPlaying);
        const int requests = station_.Requests();
        // Silence: the notice stands under the name, and the player's
        // state no longer says it plays.
        ASSERT_TRUE(Eventually([&] { return screen->RadioReconnecting(); }, 6000ms));
        EXPECT_EQ(ScreenMode, 4);
        EXPECT_TRUE(screen->sLabelFXAudioFile->isVisible());
        EXPECT_EQ(screen->sLabelFXAudioFile->Caption(), QString::fromUtf8(row.Name));
        EXPECT_TRUE(screen->sLabelFXStreamTitle->isVisible());
        EXPECT_EQ(screen->sLabelFXStreamTitle->Caption(), QString::fromUtf8(kReconnecting));
        EXPECT_GT(screen->sLabelFXStreamTitle->y(), screen->sLabelFXAudioFile->geometry().bottom());
        EXPECT_FALSE(RadioPlaying);
        // The media-control state reports Paused while reconnecting, and Playing once audio
        // resumes.
        EXPECT_EQ(remote::ReadMprisState(*screen).playbackStatus, "Paused");

        // The station answers again: the channel plays on, its title back.
        ASSERT_TRUE(Eventually([&] { return !screen->RadioReconnecting() && screen->DSAudioOutRadio->Playing; }, 5000ms));
        // More requests than before the stall prove the channel was brought back by a new
        // connection.
        EXPECT_GT(station_.Requests(), requests);
        EXPECT_TRUE(RadioPlaying);
        EXPECT_EQ(remote::ReadMprisState(*screen).playbackStatus, "Playing");
        EXPECT_FALSE(screen->sLabelFXStreamTitle->isVisible()
                     && screen->sLabelFXStreamTitle->Caption() == QString::fromUtf8(kReconnecting));

        QElapsedTimer clock;
        clock.start();
        int key = vk::Escape;
        screen->FormKeyDown(key, {});
        EXPECT_LT(clock.elapsed(), 300);
        EXPECT_EQ(ScreenMode, 0);
        // Left, the channel is not brought back.
        const int left = station_.Requests();
        // 2500 ms covers the 200 and 800 ms delays of the plan, so a pending reconnect would have
        // shown up as a request.
        Eventually([] { return false; }, 2500ms);
        EXPECT_EQ(station_.Requests(), left);
        EXPECT_FALSE(screen->DSAudioOutRadio->Playing);
        EXPECT_FALSE(screen->RadioReconnecting());

        // Only lines for this row's URL. The stall row accepts either reason, since the silence
        // may be logged as a timeout or as a broken stream.
        const QStringList ends = radioLog.Lines().filter("stream ended").filter(station_.Url(row.Path));
        ASSERT_FALSE(ends.isEmpty()) << radioLog.Lines().join('\n').toStdString();
        for (const QString& line : ends) {
            EXPECT_TRUE(std::any_of(row.Reasons.begin(), row.Reasons.end(), [&](const QString& r) { return line.contains(r); }))
                << line.toStdString();
            EXPECT_TRUE(line.contains(QString::fromUtf8(row.Name))) << line.toStdString();
        }
    }
}

// The station is a separate server that is destroyed mid-play, so every reconnect attempt fails
// until the plan gives up.
TEST_F(RadioCommandTest, AStationThatStaysAwayIsGivenUpWithTheMessageAndIdle)
{
    auto gone = std::make_unique<StationServer>();
    WriteList(QString::fromUtf8("<channel>사라진 방송</channel><url>%1</url>").arg(gone->Url("/drop")).toUtf8());
    auto screen = CreateRadio();
    // The plan's values bound the attempts. The message must come between 1500 and 4000 ms after
    // reconnecting was first seen.
    screen->SetRadioReconnectPlan({ 100ms, 400ms, 2000ms });
    LogCapture radioLog("kivora.radio");
    ASSERT_TRUE(Radio(*screen, { Channel(QString::fromUtf8("사라진 방송")) }));
    // The station sends its last second and goes off the air.
    gone.reset();
    ASSERT_TRUE(Eventually([&] { return screen->RadioReconnecting(); }, 6000ms));
    QElapsedTimer silent;
    silent.start();
    std::string said;
    qint64 saidAfter = -1;
    auto script = Script();
    script.Run({ { &message_, [&] {
                      said = TouchMsg.Message.toStdString();
                      saidAfter = silent.elapsed();
                  }, [this] { message_.PressKey(13); } } },
               [&] { Eventually([&] { return !said.empty() && !message_.isVisible(); }, 8000ms); });
    EXPECT_TRUE(script.Unexpected().empty());
    EXPECT_EQ(said, kRefused);
    EXPECT_GE(saidAfter, 1500);
    EXPECT_LT(saidAfter, 4000);
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_FALSE(RadioPlaying);
    EXPECT_FALSE(screen->RadioReconnecting());
    EXPECT_FALSE(screen->sLabelFXStreamTitle->isVisible());
    // Giving up ends in the same idle state as Escape: mode 0, no notice, and a Stopped media
    // state.
    EXPECT_EQ(remote::ReadMprisState(*screen).playbackStatus, "Stopped");
    // Attempts came after waits of 100, 200, 400, 400... ms.
    const QStringList lines = radioLog.Lines();
    // At least four attempts, and exactly one give-up line, so the message is not given twice.
    EXPECT_GE(lines.filter("connecting again").size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("given up").size(), 1) << lines.join('\n').toStdString();
}

// /once answers only the first connection. The reconnect hangs on the second, and Escape must cut
// that attempt short.
TEST_F(RadioCommandTest, LeavingWhileTheChannelIsBeingConnectedAgainEndsTheAttemptAtOnce)
{
    WriteList(QString::fromUtf8("<channel>한 번</channel><url>%1</url>").arg(station_.Url("/once")).toUtf8());
    auto screen = CreateRadio();
    screen->SetRadioReconnectPlan({ 100ms, 100ms, 60000ms });
    ASSERT_TRUE(Radio(*screen, { Channel(QString::fromUtf8("한 번")) }));
    const int first = station_.Requests();
    // The second answer never comes: an attempt hangs on it.
    ASSERT_TRUE(Eventually([&] { return screen->RadioReconnecting() && station_.Requests() > first; }, 6000ms));
    // Lets the hanging attempt settle into its wait before Escape is timed.
    Eventually([] { return false; }, 300ms);

    QElapsedTimer clock;
    clock.start();
    int key = vk::Escape;
    screen->FormKeyDown(key, {});
    // 500 ms here, not 300, since the pending attempt must also be ended.
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_FALSE(screen->RadioReconnecting());
    EXPECT_FALSE(screen->sLabelFXStreamTitle->isVisible());
    const int left = station_.Requests();
    // The 100 ms plan delays are well within this second, so any further attempt would add a
    // request.
    Eventually([] { return false; }, 1000ms);
    EXPECT_EQ(station_.Requests(), left);
    EXPECT_FALSE(screen->DSAudioOutRadio->Playing);
    EXPECT_EQ(remote::ReadMprisState(*screen).playbackStatus, "Stopped");
}

// Needs a real Icecast server. The .xspf link must resolve to the /live mount, and a title set
// through the admin page must reach the label.
TEST_F(RadioCommandTest, IcecastsXspfLinkPlaysAndTheStationsTitleChangeShows)
{
    IcecastStation icecast;
    ASSERT_TRUE(icecast.Start()) << icecast.Error().toStdString();
    // Set before the channel starts, so the first title is already in the stream.
    ASSERT_TRUE(icecast.SetTitle("/live", QString::fromUtf8("첫 곡 - 나리온")));
    WriteList(QString::fromUtf8("<channel>아이스캐스트</channel><url>%1</url>").arg(icecast.Url("/live.xspf")).toUtf8());
    auto screen = CreateRadio();
    ASSERT_TRUE(Radio(*screen, { Channel(QString::fromUtf8("아이스캐스트")) }));
    EXPECT_EQ(screen->WMStreamedIn1->FileName(), icecast.Url("/live"));
    EXPECT_TRUE(RadioPlaying);
    EXPECT_TRUE(Eventually([&] { return Loud(log_->Bytes()); }, 3000ms));
    ASSERT_TRUE(Eventually([&] { return screen->sLabelFXStreamTitle->Caption() == QString::fromUtf8("첫 곡 - 나리온"); }, 4000ms))
        << screen->sLabelFXStreamTitle->Caption().toStdString();

    ASSERT_TRUE(icecast.SetTitle("/live", QString::fromUtf8("둘째 곡")));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(Eventually([&] { return screen->sLabelFXStreamTitle->Caption() == QString::fromUtf8("둘째 곡"); }, 5000ms));
    // A change on the server must reach the label within 2500 ms.
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_TRUE(screen->sLabelFXStreamTitle->isVisible());
}

// The server is stopped and started again on the same port. The reconnect runs on the program's
// own default plan.
TEST_F(RadioCommandTest, AnIcecastStationOffTheAirForSecondsPlaysAgainSoonAfterItIsBack)
{
    IcecastStation icecast;
    ASSERT_TRUE(icecast.Start()) << icecast.Error().toStdString();
    WriteList(QString::fromUtf8("<channel>아이스캐스트</channel><url>%1</url>").arg(icecast.Url("/live")).toUtf8());
    // The program's own waits between attempts.
    auto screen = CreateRadio();
    ASSERT_TRUE(Radio(*screen, { Channel(QString::fromUtf8("아이스캐스트")) }));
    ASSERT_TRUE(Eventually([&] { return Loud(log_->Bytes()); }, 3000ms));

    // Stop ends both the feeds and the server, so the listener's connection breaks.
    icecast.Stop();
    ASSERT_TRUE(Eventually([&] { return screen->RadioReconnecting(); }, 8000ms));
    // Off the air for a few seconds: the notice stays, nothing plays.
    bool noticeAllAlong = true;
    // Checks on every poll for 4 s. One poll without the notice, or with RadioPlaying set, fails
    // it.
    Eventually([&] {
        noticeAllAlong = noticeAllAlong && screen->sLabelFXStreamTitle->isVisible()
            && screen->sLabelFXStreamTitle->Caption() == QString::fromUtf8(kReconnecting) && !RadioPlaying;
        return false;
    }, 4000ms);
    EXPECT_TRUE(noticeAllAlong);
    EXPECT_EQ(remote::ReadMprisState(*screen).playbackStatus, "Paused");

    // The start succeeds only once both mounts answer again.
    ASSERT_TRUE(icecast.Start()) << icecast.Error().toStdString();
    QElapsedTimer back;
    back.start();
    // Cleared so that only audio arriving after the restart counts as loud.
    log_->Clear();
    ASSERT_TRUE(Eventually([&] { return !screen->RadioReconnecting() && Loud(log_->Bytes()); }, 12000ms));
    EXPECT_LT(back.elapsed(), 10000);
    EXPECT_TRUE(RadioPlaying);
    EXPECT_EQ(ScreenMode, 4);
    EXPECT_EQ(remote::ReadMprisState(*screen).playbackStatus, "Playing");
    EXPECT_FALSE(screen->sLabelFXStreamTitle->isVisible()
                 && screen->sLabelFXStreamTitle->Caption() == QString::fromUtf8(kReconnecting));
}

} // namespace
