// The media controls over a private session bus, driving a real music
// folder played into the capture device.
#include "../music/MusicFixtures.h"
#include "../video/VideoFixtures.h"
#include "../shell/ShellFixture.h"
#include "ChangeRecorder.h"
#include "PrivateBus.h"

#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WaveIn.h"
#include "audio/engine/device/NullDevice.h"
#include "audio/engine/device/WaveVolume.h"
#include "dialogs/touch_PlayPauseStop.h"
#include "platform/VirtualKeys.h"
#include "remote/Mpris.h"
#include "remote/RemoteControl.h"
#include "remote/RemoteKeys.h"
#include "shell/ShellState.h"
#include "video/GomX.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

namespace {

using musictest::Codec;
// The pitches of songs 1, 2 and 3 in order. Tones() looks only for these, so the first tone found
// tells which song the device played.
const std::vector<int> kPitches { 500, 1000, 1500 };
const QString kService = QString::fromLatin1(remote::MprisService::ServiceName);
const QString kPath = QString::fromLatin1(remote::MprisService::ObjectPath);
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

class MprisTest : public ShellFixture {
protected:
    // The songs are written once for the whole suite, into a folder that outlives each test's
    // screen. Song 1 has a title, an artist and a blue PNG cover. Song 2 has only a title. Song 3
    // is an untagged WAV whose title is expected to be its file name, "3".
    static void SetUpTestSuite()
    {
        songs_ = new QTemporaryDir;
        const QString d = songs_->path();
        QImage cover(240, 240, QImage::Format_RGB32);
        cover.fill(QColor(30, 90, 200));
        ASSERT_TRUE(musictest::WriteSong(d + "/1.mp3", { Codec::Mp3, 500, 1.5, QString::fromUtf8("바람"), QString::fromUtf8("가수"),
                                                          "image/png", musictest::ImageBytes(cover, "PNG") }));
        ASSERT_TRUE(musictest::WriteSong(d + "/2.mp3", { Codec::Mp3, 1000, 1.5, QString::fromUtf8("하늘"), {}, {}, {} }));
        ASSERT_TRUE(musictest::WriteSong(d + "/3.wav", { Codec::Wave, 1500, 1.5, {}, {}, {}, {} }));
    }
    static void TearDownTestSuite()
    {
        delete songs_;
        songs_ = nullptr;
    }

    // The bus must be up before OpenScreen registers the service. The client subscribes to
    // PropertiesChanged and Seeked only after that, so the recorder starts empty for each test.
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(bus_.Up()) << "dbus-daemon did not start";
        OpenScreen(false);
        client_ = bus_.Client();
        ASSERT_TRUE(client_.connect(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"), &recorder_,
            SLOT(Changed(QString, QVariantMap, QStringList))));
        ASSERT_TRUE(client_.connect(kService, kPath, kPlayer, QStringLiteral("Seeked"), &recorder_, SLOT(Seeked(qlonglong))));
    }
    // remote_ is reset before screen_ because it was built on *screen_. The folder default is read
    // from songs_ on each call.
    void OpenScreen(bool albumArt, bool reflection = false, const QString& folder = songs_->path())
    {
        remote_.reset();
        screen_.reset();
        // Repeat mode 2, album art mode 4 and the reflection switch shape what the cover tests
        // see. -1 switches a setting on and 0 off. The background folder is the song folder.
        screen_ = Create([albumArt, reflection, folder](TSettings& s) {
            s.AudioFolder.Set(folder);
            s.AudioRepeatMode = 2;
            s.ShowAlbumArt = albumArt ? -1 : 0;
            s.AlbumArtMode = 4;
            s.Reflection = reflection ? -1 : 0;
            s.ShowFolderBackground = 0;
            s.BackgroundImageFolder.Set(songs_->path());
        });
        log_ = std::make_shared<audio::device::CaptureLog>();
        // Each screen gets a new capture log. The opener puts a NullDevice in place of the real
        // output, so everything the player sends is recorded for Tones() and the byte counts.
        screen_->DXAudioOut1->DeviceOpener = [log = log_](const audio::device::DeviceEntry&, int,
                                                          std::unique_ptr<audio::device::SoundDevice>& device) {
            device = std::make_unique<audio::device::NullDevice>(log);
            return audio::device::DS_OK;
        };
        remote_ = std::make_unique<remote::RemoteControl>(*screen_, bus_.Service(), false);
        ASSERT_NE(remote_->Mpris(), nullptr);
    }
    void TearDown() override
    {
        remote_.reset();
        screen_.reset();
        ShellFixture::TearDown();
    }

    QDBusMessage Call(const QString& method, const QVariantList& args = {}, const QString& iface = kPlayer)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, iface, method);
        m.setArguments(args);
        return CallAndWait(client_, m);
    }
    // Properties.Get wraps the value in a QDBusVariant. An error reply or an empty argument list
    // gives an invalid QVariant, which reads as an empty string, 0 or false.
    QVariant Get(const QString& property, const QString& iface = kPlayer)
    {
        const QDBusMessage reply = Call(QStringLiteral("Get"), { iface, property }, QStringLiteral("org.freedesktop.DBus.Properties"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().at(0).value<QDBusVariant>().variant();
    }
    // The a{sv} dictionary arrives still marshalled as a QDBusArgument and is demarshalled here.
    // Anything else, for example a failed Get, gives an empty map.
    QVariantMap Metadata()
    {
        QVariantMap map;
        const QVariant v = Get(QStringLiteral("Metadata"));
        if (v.canConvert<QDBusArgument>())
            v.value<QDBusArgument>() >> map;
        return map;
    }
    static QString Title(const QVariantMap& metadata) { return metadata.value(QStringLiteral("xesam:title")).toString(); }

    // The 5 ms bound on processEvents and the 2 ms sleep keep the loop turning, so replies,
    // signals and timers are handled while the time passes.
    void PumpFor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
    }
    // Pumps until `done` or the bound; returns done().
    bool PumpUntil(const std::function<bool()>& done, int boundMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < boundMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        return done();
    }
    // The last PlaybackStatus a signal carried.
    QString SignalledStatus() const
    {
        for (auto it = recorder_.changes.rbegin(); it != recorder_.changes.rend(); ++it)
            if (it->contains(QStringLiteral("PlaybackStatus")))
                return it->value(QStringLiteral("PlaybackStatus")).toString();
        return {};
    }
    QString SignalledTitle() const
    {
        for (auto it = recorder_.changes.rbegin(); it != recorder_.changes.rend(); ++it)
            if (it->contains(QStringLiteral("Metadata"))) {
                QVariantMap map;
                const QVariant v = it->value(QStringLiteral("Metadata"));
                // Depending on how the signal was delivered, Metadata may come as a QDBusArgument
                // or already as a map, so both are read.
                if (v.canConvert<QDBusArgument>())
                    v.value<QDBusArgument>() >> map;
                else
                    map = v.toMap();
                return Title(map);
            }
        return {};
    }
    // Reads the capture as stereo at 44100 Hz.
    std::vector<int> Tones() const { return musictest::TonesIn(log_->Bytes(), 2, 44100, kPitches); }
    QString Status() { return Get(QStringLiteral("PlaybackStatus")).toString(); }

    // A desktop tool on the test's bus; the event loop runs meanwhile, as
    // the service answers from this thread.
    struct ToolRun {
        int exitCode = -1;
        QString out;
    };
    // A failed start, or a tool that crashed or was killed after 10 s, returns the default
    // exitCode of -1 with no output.
    ToolRun RunTool(const QString& program, const QStringList& args)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.Address());
        tool.setProcessEnvironment(env);
        tool.start(program, args);
        if (!tool.waitForStarted(5000))
            return {};
        if (!PumpUntil([&] { return tool.state() == QProcess::NotRunning; }, 10000))
            tool.kill();
        tool.waitForFinished(1000);
        if (tool.exitStatus() != QProcess::NormalExit)
            return {};
        return { tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()).trimmed() };
    }
    // -p limits playerctl to this program's player, so other players on the private bus cannot
    // answer.
    ToolRun Playerctl(const QStringList& args) { return RunTool(QStringLiteral("playerctl"), QStringList { "-p", "kivora" } + args); }

    static QTemporaryDir* songs_;
    PrivateBus bus_;
    // An unnamed connection until SetUp replaces it with the bus's client.
    QDBusConnection client_ { QString() };
    ChangeRecorder recorder_;
    std::unique_ptr<TfrmKivora> screen_;
    std::unique_ptr<remote::RemoteControl> remote_;
    std::shared_ptr<audio::device::CaptureLog> log_;
};

QTemporaryDir* MprisTest::songs_ = nullptr;

TEST_F(MprisTest, IdentityAndTheIdleState)
{
    EXPECT_EQ(Get(QStringLiteral("Identity"), QStringLiteral("org.mpris.MediaPlayer2")).toString(), QString::fromUtf8("나리온"));
    EXPECT_EQ(Get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    EXPECT_TRUE(Metadata().isEmpty());
}

// Each Call below gets a reply before the state is checked, but the signals come later, so the
// checks pump until they arrive.
TEST_F(MprisTest, PlayPauseNextAndTheStateFollow)
{
    screen_->StartMusic();
    ASSERT_EQ(ScreenMode, 2);
    EXPECT_EQ(Get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    QVariantMap meta = Metadata();
    EXPECT_EQ(Title(meta), QString::fromUtf8("바람"));
    EXPECT_EQ(meta.value(QStringLiteral("xesam:artist")).toStringList(), QStringList { QString::fromUtf8("가수") });
    EXPECT_EQ(meta.value(QStringLiteral("mpris:length")).toLongLong(), 1000000);
    ASSERT_TRUE(PumpUntil([&] { return !Tones().empty(); }));

    // PlayPause pauses: the device hears nothing more, the state says so.
    EXPECT_EQ(Call(QStringLiteral("PlayPause")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(PumpUntil([&] { return SignalledStatus() == QStringLiteral("Paused"); }));
    EXPECT_FALSE(MusicPlaying);
    EXPECT_EQ(Get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    // The first 150 ms let sound already on its way reach the device. After that the log must not
    // grow for 400 ms.
    PumpFor(150);
    const qsizetype heard = log_->Bytes().size();
    PumpFor(400);
    EXPECT_EQ(log_->Bytes().size(), heard);

    // Pause while paused changes nothing; Play resumes.
    Call(QStringLiteral("Pause"));
    PumpFor(300);
    EXPECT_FALSE(MusicPlaying);
    Call(QStringLiteral("Play"));
    EXPECT_TRUE(PumpUntil([&] { return SignalledStatus() == QStringLiteral("Playing"); }));
    EXPECT_TRUE(PumpUntil([&] { return log_->Bytes().size() > heard; }));

    // Next plays the next song in the list's order, and Metadata follows.
    log_->Clear();
    Call(QStringLiteral("Next"));
    EXPECT_TRUE(PumpUntil([&] { return SignalledTitle() == QString::fromUtf8("하늘"); }));
    // CurrentTrack counts from 0, so 1 is the second song.
    EXPECT_EQ(CurrentTrack, 1);
    ASSERT_TRUE(PumpUntil([&] { return !Tones().empty(); }));
    EXPECT_EQ(Tones().front(), 1000);
    Call(QStringLiteral("Next"));
    // A song without tags is called by its file name.
    EXPECT_TRUE(PumpUntil([&] { return Title(Metadata()) == QStringLiteral("3"); }));

    // Stop leaves the music for the idle screen.
    Call(QStringLiteral("Stop"));
    EXPECT_TRUE(PumpUntil([&] { return SignalledStatus() == QStringLiteral("Stopped"); }));
    EXPECT_EQ(ScreenMode, 0);
}

TEST_F(MprisTest, TheCoverOnScreenIsOfferedAsAFile)
{
    OpenScreen(true);
    screen_->StartMusic();
    const QUrl art(Metadata().value(QStringLiteral("mpris:artUrl")).toString());
    ASSERT_TRUE(art.isLocalFile()) << art.toString().toStdString();
    const QImage written(art.toLocalFile());
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.pixelColor(written.width() / 2, written.height() / 2), QColor(30, 90, 200));

    // A song without a cover has none.
    Call(QStringLiteral("Next"));
    EXPECT_TRUE(PumpUntil([&] { return Title(Metadata()) == QString::fromUtf8("하늘"); }));
    EXPECT_FALSE(Metadata().contains(QStringLiteral("mpris:artUrl")));
}

// The first three cases have argument types the methods do not take and must get error replies.
// The last three are well typed but must change nothing: another track's object path, a seek
// clamped to the start, and an OpenUri. After them the same song still plays.
TEST_F(MprisTest, BadCallsAreRefusedOrIgnoredAndTheScreenKeepsRunning)
{
    screen_->StartMusic();
    ASSERT_TRUE(PumpUntil([&] { return !Tones().empty(); }));
    const int track = CurrentTrack;

    struct Case {
        const char* method;
        QVariantList args;
        bool refused;
    };
    const std::vector<Case> cases {
        { "Seek", { QStringLiteral("far") }, true },
        { "SetPosition", { QStringLiteral("/org/kivora/track/0"), qlonglong(0) }, true }, // a string, not a path
        { "PlayPause", { 42 }, true },
        { "SetPosition", { QVariant::fromValue(QDBusObjectPath("/org/kivora/track/2")), qlonglong(500000) }, false },
        { "Seek", { qlonglong(-1000000000) }, false }, // before the start: from the start
        { "OpenUri", { QStringLiteral("file:///etc/passwd") }, false },
    };
    for (const Case& c : cases) {
        const QDBusMessage reply = Call(QString::fromLatin1(c.method), c.args);
        EXPECT_EQ(reply.type() == QDBusMessage::ErrorMessage, c.refused) << c.method << " " << reply.errorMessage().toStdString();
    }
    PumpFor(300);
    EXPECT_EQ(CurrentTrack, track);
    EXPECT_TRUE(MusicPlaying);

    // A flood: every call answered, the event loop never held up for long,
    // and the player still in a state its properties tell truly.
    std::vector<QDBusPendingCall> pending;
    // i % 3 == 0 sends Next, so the 300 calls are 100 Next and 200 PlayPause, all sent before any
    // reply is read.
    for (int i = 0; i < 300; ++i) {
        QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kPlayer, i % 3 ? QStringLiteral("PlayPause") : QStringLiteral("Next"));
        pending.push_back(client_.asyncCall(m, 10000));
    }
    QElapsedTimer clock, gap;
    clock.start();
    gap.start();
    qint64 longestGap = 0;
    const auto allDone = [&] {
        for (const QDBusPendingCall& p : pending)
            if (!p.isFinished())
                return false;
        return true;
    };
    // gap.restart() returns the time since the previous turn of the loop. Its maximum shows the
    // longest time one handler held the event loop.
    while (!allDone() && clock.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longestGap = std::max(longestGap, gap.restart());
    }
    ASSERT_TRUE(allDone());
    for (const QDBusPendingCall& p : pending)
        EXPECT_FALSE(p.isError());
    EXPECT_LT(longestGap, 1000);
    PumpFor(300);
    EXPECT_EQ(Get(QStringLiteral("PlaybackStatus")).toString(), MusicPlaying ? QStringLiteral("Playing") : QStringLiteral("Paused"));
    // The flood leaves the song and the play state open, so both checks compare the properties
    // against the player's own state.
    EXPECT_EQ(Title(Metadata()), CurrentTrack == 2 ? QStringLiteral("3") : QString::fromUtf8(CurrentTrack == 0 ? "바람" : "하늘"));
}

// MPRIS positions are in microseconds and MusicPositionMs in milliseconds. The cases build on each
// other: the 1000 ms of the first case, minus 500 ms, gives the 500 ms of the second.
TEST_F(MprisTest, SeekAndSetPositionMoveTheSongPlaying)
{
    EXPECT_FALSE(Get(QStringLiteral("CanSeek")).toBool()) << "nothing plays on the idle screen";
    screen_->StartMusic();
    ASSERT_TRUE(PumpUntil([&] { return !Tones().empty(); }));
    EXPECT_TRUE(Get(QStringLiteral("CanSeek")).toBool());
    const QVariant first = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/kivora/track/0")));
    const QVariant other = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/kivora/track/1")));

    struct Case {
        const char* name;
        const char* method;
        QVariantList args;
        std::int64_t expectedMs; // where the song is right after the call
    };
    const std::vector<Case> cases {
        { "to a place", "SetPosition", { first, qlonglong(1'000'000) }, 1000 },
        { "back by half a second", "Seek", { qlonglong(-500'000) }, 500 },
        { "another song's place is ignored", "SetPosition", { other, qlonglong(1'200'000) }, 500 },
        { "a place past the end is ignored", "SetPosition", { first, qlonglong(9'000'000) }, 500 },
        { "before the start is the start", "Seek", { qlonglong(-9'000'000) }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder_.seeks.clear();
        EXPECT_EQ(Call(QString::fromLatin1(c.method), c.args).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(CurrentTrack, 0);
        // Between calls the song plays on a little; the place is read at once.
        EXPECT_NEAR(double(screen_->MusicPositionMs()), double(c.expectedMs), 150.0);
        // Clients hear of every seek made, with where it landed.
        const bool moved = std::string(c.name).find("ignored") == std::string::npos;
        if (moved) {
            EXPECT_TRUE(PumpUntil([&] { return !recorder_.seeks.empty(); }));
            if (!recorder_.seeks.empty()) {
                EXPECT_NEAR(double(recorder_.seeks.back()), c.expectedMs * 1000.0, 150000.0);
            }
        } else {
            PumpFor(300);
            EXPECT_TRUE(recorder_.seeks.empty());
        }
        recorder_.seeks.clear();
        // The song is put back at the expected place before the next case, so drift while playing
        // does not add up across cases.
        Call(QStringLiteral("SetPosition"), { first, qlonglong(c.expectedMs) * 1000 });
        // This restore's own signal must not count for the next case.
        EXPECT_TRUE(PumpUntil([&] { return !recorder_.seeks.empty(); }));
    }
    // A seek past the end of the 1.5 s song is expected to move on to the next song.
    Call(QStringLiteral("Seek"), { qlonglong(5'000'000) });
    EXPECT_TRUE(PumpUntil([&] { return CurrentTrack == 1; })) << "past the end: the next song";
}

// Songs long enough to move about in: two of five seconds.
TEST_F(MprisTest, PositionRunsWithTheSongAndOnlyAJumpIsASeek)
{
    QTemporaryDir longSongs;
    ASSERT_TRUE(musictest::WriteSong(longSongs.path() + "/1.wav", { Codec::Wave, 500, 5.0, {}, {}, {}, {} }));
    ASSERT_TRUE(musictest::WriteSong(longSongs.path() + "/2.wav", { Codec::Wave, 1000, 5.0, {}, {}, {}, {} }));
    OpenScreen(false, false, longSongs.path());
    screen_->StartMusic();
    ASSERT_TRUE(PumpUntil([&] { return !Tones().empty(); }));
    PumpFor(1200);
    // After about 1.2 s of play the position, in microseconds, must be between 0.4 s and 2 s.
    // playerctl prints seconds, hence the division by 1e6 and the 0.6 s tolerance.
    const qlonglong early = Get(QStringLiteral("Position")).toLongLong();
    EXPECT_GT(early, 400000);
    EXPECT_LT(early, 2000000);
    const ToolRun told = Playerctl({ "position" });
    ASSERT_EQ(told.exitCode, 0);
    EXPECT_NEAR(told.out.toDouble(), early / 1e6, 0.6) << told.out.toStdString();

    // Paused, it stands still.
    Call(QStringLiteral("Pause"));
    ASSERT_TRUE(PumpUntil([&] { return Status() == QStringLiteral("Paused"); }));
    PumpFor(200);
    const qlonglong paused = Get(QStringLiteral("Position")).toLongLong();
    PumpFor(700);
    EXPECT_NEAR(Get(QStringLiteral("Position")).toLongLong(), paused, 50000);
    Call(QStringLiteral("Play"));
    ASSERT_TRUE(PumpUntil([&] { return Status() == QStringLiteral("Playing"); }));
    PumpFor(600);
    EXPECT_TRUE(recorder_.seeks.empty()) << "first seek at " << recorder_.seeks.front();

    // A jump within the song is a seek, told with where it landed.
    ASSERT_TRUE(screen_->WaveIn1->Seek(44100 * 4));
    ASSERT_TRUE(PumpUntil([&] { return !recorder_.seeks.empty(); }));
    EXPECT_GT(recorder_.seeks.back(), 3000000);
    EXPECT_LE(recorder_.seeks.back(), 5000000);

    // The next song starts at its beginning and is no seek.
    recorder_.seeks.clear();
    Call(QStringLiteral("Next"));
    ASSERT_TRUE(PumpUntil([&] { return Title(Metadata()) == QStringLiteral("2"); }));
    PumpFor(800);
    EXPECT_TRUE(recorder_.seeks.empty()) << "seek at " << recorder_.seeks.front();
    EXPECT_LT(Get(QStringLiteral("Position")).toLongLong(), 2000000);
}

TEST_F(MprisTest, VolumeIsTheProgramsOwnAndClientsSetIt)
{
    ForceSoftwareVolume(true);
    const auto restore = qScopeGuard([] { ForceSoftwareVolume(false); });
    WriteWaveVolume(100, 100);
    VolumeLevel = { 100, 100 };
    EXPECT_NEAR(Get(QStringLiteral("Volume")).toDouble(), 100 / 255.0, 1e-9);

    struct Case {
        double set;
        int level;
    };
    const std::vector<Case> cases { { 0.5, 128 }, { 1.0, 255 }, { 0.0, 0 }, { -0.5, 0 }, { 3.0, 255 }, { 0.2, 51 } };
    for (const Case& c : cases) {
        const QDBusMessage reply = Call(QStringLiteral("Set"), { kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(c.set)) },
                                        QStringLiteral("org.freedesktop.DBus.Properties"));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.set << " " << reply.errorMessage().toStdString();
        EXPECT_EQ(VolumeLevel.Left, c.level) << c.set;
        EXPECT_EQ(VolumeLevel.Right, c.level) << c.set;
        EXPECT_NEAR(SoftwareVolumeFactor().Left, c.level / 255.0, 1e-3) << c.set;
        EXPECT_NEAR(Get(QStringLiteral("Volume")).toDouble(), c.level / 255.0, 1e-9) << c.set;
    }
    // The desktop's own tool, and the change signalled to every client.
    recorder_.changes.clear();
    // 0.4 × 255 = 102. The signal carries 102 / 255, not the 0.4 that was asked for.
    ASSERT_EQ(Playerctl({ "volume", "0.4" }).exitCode, 0);
    EXPECT_EQ(VolumeLevel.Left, 102);
    EXPECT_TRUE(PumpUntil([&] {
        return std::any_of(recorder_.changes.begin(), recorder_.changes.end(), [](const QVariantMap& m) {
            return std::abs(m.value(QStringLiteral("Volume"), -1.0).toDouble() - 102 / 255.0) < 1e-9;
        });
    }));
}

// Each round leaves the second song playing before Stop. Play or PlayPause must then start again
// from song 1 (500 Hz), not resume song 2.
TEST_F(MprisTest, PlayAfterStopStartsThePlayListAgain)
{
    for (const char* method : { "Play", "PlayPause" }) {
        SCOPED_TRACE(method);
        screen_->StartMusic();
        Call(QStringLiteral("Next"));
        ASSERT_TRUE(PumpUntil([&] { return CurrentTrack == 1 && Status() == QStringLiteral("Playing"); }));
        Call(QStringLiteral("Stop"));
        ASSERT_TRUE(PumpUntil([&] { return Status() == QStringLiteral("Stopped"); }));
        ASSERT_EQ(ScreenMode, 0);

        log_->Clear();
        Call(QString::fromLatin1(method));
        EXPECT_TRUE(PumpUntil([&] { return Status() == QStringLiteral("Playing"); }));
        EXPECT_EQ(ScreenMode, 2);
        EXPECT_EQ(CurrentTrack, 0);
        EXPECT_EQ(Title(Metadata()), QString::fromUtf8("바람"));
        ASSERT_TRUE(PumpUntil([&] { return !Tones().empty(); }));
        EXPECT_EQ(Tones().front(), 500);
        Call(QStringLiteral("Stop"));
        ASSERT_TRUE(PumpUntil([&] { return Status() == QStringLiteral("Stopped"); }));
    }
}

// A track key on the idle screen plays a song while the screen stays idle;
// Stop then stops it, and asks nothing.
TEST_F(MprisTest, StopStopsASongHeardOverTheIdleScreen)
{
    // Next after Stop plays song 2 while the screen stays in mode 0.
    screen_->StartMusic();
    Call(QStringLiteral("Stop"));
    ASSERT_TRUE(PumpUntil([&] { return Status() == QStringLiteral("Stopped"); }));
    Call(QStringLiteral("Next"));
    ASSERT_TRUE(PumpUntil([&] { return Status() == QStringLiteral("Playing"); }));
    ASSERT_EQ(ScreenMode, 0);
    ASSERT_TRUE(screen_->DXAudioOut1->Playing);

    ASSERT_EQ(Playerctl({ "stop" }).exitCode, 0);
    EXPECT_TRUE(PumpUntil([&] { return Status() == QStringLiteral("Stopped"); }));
    EXPECT_FALSE(screen_->DXAudioOut1->Playing);
    EXPECT_EQ(ScreenMode, 0);
    // KeyWindow still being the screen means Stop opened no dialog over it.
    EXPECT_EQ(toolkit::Form::KeyWindow(*screen_), screen_.get()) << "a dialog opened";
    EXPECT_TRUE(screen_->sLabelFXAudioFile->isHidden());
    // As in the pause check, 150 ms let sound already sent arrive before the log must stop
    // growing.
    PumpFor(150);
    const qsizetype heard = log_->Bytes().size();
    PumpFor(400);
    EXPECT_EQ(log_->Bytes().size(), heard);
}

// Stop 0.3 s after Pause, while the pause symbol still shows: the symbol
// goes and so does the song, in music mode and over the idle screen.
TEST_F(MprisTest, StopWhileThePauseSymbolShowsStopsTheSong)
{
    // The global symbol pointer is aimed at a local window for this test, and the scope guard
    // clears it before the window is destroyed.
    TfrmTouchPlayPauseStop symbol;
    frmTouchPlayPauseStop = &symbol;
    const auto restore = qScopeGuard([] { frmTouchPlayPauseStop = nullptr; });
    for (const bool overIdle : { false, true }) {
        SCOPED_TRACE(overIdle ? "over the idle screen" : "music mode");
        screen_->StartMusic();
        if (overIdle) {
            Call(QStringLiteral("Stop"));
            ASSERT_TRUE(PumpUntil([&] { return Status() == QStringLiteral("Stopped"); }));
            Call(QStringLiteral("Next"));
            ASSERT_TRUE(PumpUntil([&] { return Status() == QStringLiteral("Playing"); }));
            ASSERT_EQ(ScreenMode, 0);
        }
        bool symbolShown = false;
        // The timer is set before Pause is sent, so it fires about 300 ms later. It records
        // whether the pause symbol is visible and only then sends Stop.
        QTimer::singleShot(300, screen_.get(), [&] {
            symbolShown = symbol.isVisible();
            client_.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kPlayer, QStringLiteral("Stop")));
        });
        client_.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kPlayer, QStringLiteral("Pause")));
        EXPECT_TRUE(PumpUntil([&] { return symbolShown && Status() == QStringLiteral("Stopped"); }));
        EXPECT_TRUE(symbolShown);
        EXPECT_FALSE(symbol.isVisible());
        EXPECT_FALSE(screen_->DXAudioOut1->Playing);
        EXPECT_EQ(ScreenMode, 0);
        EXPECT_EQ(toolkit::Form::KeyWindow(*screen_), screen_.get()) << "a dialog opened";
    }
}

// The song's address is a URI GIO opens, whatever letters its name holds.
TEST_F(MprisTest, TheSongsAddressIsAnEncodedFileUri)
{
    QTemporaryDir odd;
    // The space, '#' and '%' in the name must all be percent-encoded in the url.
    const QString song = odd.path() + QString::fromUtf8("/봄 노래 #1 (50%).mp3");
    ASSERT_TRUE(musictest::WriteSong(song, { Codec::Mp3, 500, 1.5, {}, {}, {}, {} }));
    OpenScreen(false, false, odd.path());
    screen_->StartMusic();
    const ToolRun told = Playerctl({ "metadata", "xesam:url" });
    ASSERT_EQ(told.exitCode, 0);
    const QString url = told.out;
    EXPECT_TRUE(url.startsWith(QStringLiteral("file:///"))) << url.toStdString();
    // Every character must be printable ASCII, and there must be no raw '#', which would start a
    // fragment.
    for (const QChar c : url)
        EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127 && c != QLatin1Char('#')) << url.toStdString();
    // A strict parse must give back the exact path, so the encoding round-trips.
    EXPECT_EQ(QUrl(url, QUrl::StrictMode).toLocalFile(), song);
    const ToolRun gio = RunTool(QStringLiteral("gio"), { "info", "-a", "standard::size", url });
    EXPECT_EQ(gio.exitCode, 0) << gio.out.toStdString();
    EXPECT_TRUE(gio.out.contains(QStringLiteral("standard::size: %1").arg(QFileInfo(song).size()))) << gio.out.toStdString();
}

// With or without its reflection, a cover on screen goes out as a plain
// file each client can open, under a new name for each cover.
TEST_F(MprisTest, EveryCoverShownIsAFileOfItsOwnThatGioReads)
{
    // Each pass reopens the screen, so the reflection setting takes effect from the start.
    for (const bool reflection : { false, true }) {
        SCOPED_TRACE(reflection ? "reflection" : "no reflection");
        OpenScreen(true, reflection);
        screen_->StartMusic();
        const QString first = Metadata().value(QStringLiteral("mpris:artUrl")).toString();
        const QUrl art(first, QUrl::StrictMode);
        ASSERT_TRUE(art.isLocalFile()) << first.toStdString();
        EXPECT_FALSE(art.hasQuery()) << first.toStdString();
        const ToolRun gio = RunTool(QStringLiteral("gio"), { "info", "-a", "standard::size", first });
        EXPECT_EQ(gio.exitCode, 0) << first.toStdString();
        EXPECT_TRUE(gio.out.contains(QStringLiteral("standard::size: %1").arg(QFileInfo(art.toLocalFile()).size()))) << gio.out.toStdString();

        // No cover, no file; the cover again, a new name.
        Call(QStringLiteral("Next"));
        ASSERT_TRUE(PumpUntil([&] { return Title(Metadata()) == QString::fromUtf8("하늘"); }));
        EXPECT_FALSE(Metadata().contains(QStringLiteral("mpris:artUrl")));
        // The old cover file is deleted as soon as a song without a cover plays.
        EXPECT_FALSE(QFileInfo::exists(art.toLocalFile()));
        Call(QStringLiteral("Previous"));
        ASSERT_TRUE(PumpUntil([&] { return Title(Metadata()) == QString::fromUtf8("바람"); }));
        const QString again = Metadata().value(QStringLiteral("mpris:artUrl")).toString();
        // Showing the same cover again must give a file name not used before.
        EXPECT_NE(again, first);
        EXPECT_TRUE(QFileInfo::exists(QUrl(again).toLocalFile())) << again.toStdString();
        EXPECT_EQ(Playerctl({ "metadata", "mpris:artUrl" }).out, again);
    }
}

// A video: mpv's own position, and the arrow keys' jumps as seeks.
TEST_F(MprisTest, AVideosPositionIsThePlayersAndItsJumpsAreSeeks)
{
    const QString video = videofixtures::MakeVideo(30);
    ASSERT_FALSE(video.isEmpty()) << "the ffmpeg tool could not make the test video";
    TGomX::ForceNullVideo(true);
    TfrmGomX window;
    frmGomX = &window;
    const auto restore = qScopeGuard([] {
        frmGomX = nullptr;
        TGomX::ForceNullVideo(false);
    });

    double playerBefore = -1, playerAfter = -1;
    qlonglong before = -1, after = -1;
    std::vector<qlonglong> seeksBeforeTheKey;
    // PlayVideo only returns once the video window has closed, so the measurements run from a
    // zero-delay timer inside it. The final Escape closes the window and lets PlayVideo return.
    QTimer::singleShot(0, &window, [&] {
        if (videofixtures::WaitFor([&] { return window.GomX1->Position() > 1.0; }, 10000)) {
            before = Get(QStringLiteral("Position")).toLongLong();
            playerBefore = window.GomX1->Position();
            // Seeks recorded before the key press must be empty: normal playback sends no Seeked.
            seeksBeforeTheKey = recorder_.seeks;
            window.PressKey(vk::Right);
            videofixtures::WaitFor([&] { return !recorder_.seeks.empty(); }, 5000);
            after = Get(QStringLiteral("Position")).toLongLong();
            playerAfter = window.GomX1->Position();
        }
        window.PressKey(vk::Escape);
    });
    screen_->SetScreenMode(1);
    PlayVideo(video, 1, QStringLiteral("NanumGothic"));
    screen_->SetScreenMode(0);

    ASSERT_GT(playerBefore, 1.0) << "the video did not play";
    EXPECT_NEAR(before / 1e6, playerBefore, 0.5);
    EXPECT_TRUE(seeksBeforeTheKey.empty());
    ASSERT_FALSE(recorder_.seeks.empty());
    // The right arrow jump must land more than 8 s, 8000000 µs, past the position read before the
    // key.
    EXPECT_GT(recorder_.seeks.front(), before + 8000000);
    EXPECT_NEAR(after / 1e6, playerAfter, 0.5);
}

// Without a PrivateBus, the only bus is an unnamed connection.
class MprisWithoutBus : public ShellFixture {};

TEST_F(MprisWithoutBus, TheProgramRunsWithoutTheService)
{
    std::unique_ptr<TfrmKivora> screen = Create();
    // No service is registered on this connection, so Mpris() is null, but the key path must still
    // work: Escape in music mode returns to the idle screen.
    remote::RemoteControl remote(*screen, QDBusConnection(QStringLiteral("no-such-bus")), false);
    EXPECT_EQ(remote.Mpris(), nullptr);
    ScreenMode = 2;
    EXPECT_TRUE(remote.Keys().Deliver(vk::Escape));
    QCoreApplication::processEvents();
    EXPECT_EQ(ScreenMode, 0);
}

} // namespace

// The cover goes into the program's own runtime folder under a name nobody
// can guess; a link planted where a cover of a known name in a shared
// folder would go leads nowhere.
TEST_F(MprisTest, TheCoverIsWrittenOnlyIntoTheProgramsOwnFolder)
{
    QTemporaryDir shared, runtime;
    ASSERT_TRUE(shared.isValid() && runtime.isValid());
    const QString victim = shared.path() + "/precious.txt";
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // A link named after this process's id, in the TMPDIR folder, pointing at the file that must
    // stay unchanged.
    const QString planted = shared.path() + QStringLiteral("/kivora-cover-%1.png").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QFile::link(victim, planted));
    // TMPDIR points at the shared folder and XDG_RUNTIME_DIR at a private one. The guard puts both
    // back even when an assertion ends the test early.
    const QByteArray oldTmp = qgetenv("TMPDIR"), oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const auto restore = qScopeGuard([&] {
        qputenv("TMPDIR", oldTmp);
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    });

    OpenScreen(true);
    screen_->StartMusic();
    ASSERT_TRUE(PumpUntil([&] { return Metadata().contains(QStringLiteral("mpris:artUrl")); }));
    const QString art = QUrl(Metadata().value(QStringLiteral("mpris:artUrl")).toString()).toLocalFile();
    // The cover must be in the runtime folder and not carry the process id in its name. It must be
    // a real file, readable and writable by its owner only.
    EXPECT_EQ(QFileInfo(art).path(), runtime.path());
    EXPECT_FALSE(QFileInfo(art).fileName().contains(QString::number(QCoreApplication::applicationPid())));
    EXPECT_FALSE(QFileInfo(art).isSymLink());
    EXPECT_EQ(QFileInfo(art).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    const QImage written(art);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.pixelColor(written.width() / 2, written.height() / 2), QColor(30, 90, 200));

    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
    // Nothing is left behind in the runtime folder but the cover itself,
    // and that goes when the program does.
    EXPECT_EQ(QDir(runtime.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QFileInfo(art).fileName() });
    // Destroying the RemoteControl must delete the cover file.
    remote_.reset();
    EXPECT_FALSE(QFileInfo::exists(art));
}
