// The media controls over a private session bus, driving a real music
// folder played into the capture device.
#include "../music/MusicFixtures.h"
#include "../shell/ShellFixture.h"
#include "ChangeRecorder.h"
#include "PrivateBus.h"

#include "audio/engine/DXAudioOut.h"
#include "audio/engine/device/NullDevice.h"
#include "platform/VirtualKeys.h"
#include "remote/Mpris.h"
#include "remote/RemoteControl.h"
#include "remote/RemoteKeys.h"
#include "shell/ShellState.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

namespace {

using musictest::Codec;
const std::vector<int> kPitches { 500, 1000, 1500 };
const QString kService = QString::fromLatin1(remote::MprisService::ServiceName);
const QString kPath = QString::fromLatin1(remote::MprisService::ObjectPath);
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

class MprisTest : public ShellFixture {
protected:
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

    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(bus_.Up()) << "dbus-daemon did not start";
        OpenScreen(false);
        client_ = bus_.Client();
        ASSERT_TRUE(client_.connect(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"), &recorder_,
            SLOT(Changed(QString, QVariantMap, QStringList))));
    }
    void OpenScreen(bool albumArt)
    {
        remote_.reset();
        screen_.reset();
        screen_ = Create([albumArt](TSettings& s) {
            s.AudioFolder.Set(songs_->path());
            s.AudioRepeatMode = 2;
            s.ShowAlbumArt = albumArt ? -1 : 0;
            s.AlbumArtMode = 4;
            s.Reflection = 0;
            s.ShowFolderBackground = 0;
            s.BackgroundImageFolder.Set(songs_->path());
        });
        log_ = std::make_shared<audio::device::CaptureLog>();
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
    QVariant Get(const QString& property, const QString& iface = kPlayer)
    {
        const QDBusMessage reply = Call(QStringLiteral("Get"), { iface, property }, QStringLiteral("org.freedesktop.DBus.Properties"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().at(0).value<QDBusVariant>().variant();
    }
    QVariantMap Metadata()
    {
        QVariantMap map;
        const QVariant v = Get(QStringLiteral("Metadata"));
        if (v.canConvert<QDBusArgument>())
            v.value<QDBusArgument>() >> map;
        return map;
    }
    static QString Title(const QVariantMap& metadata) { return metadata.value(QStringLiteral("xesam:title")).toString(); }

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
                if (v.canConvert<QDBusArgument>())
                    v.value<QDBusArgument>() >> map;
                else
                    map = v.toMap();
                return Title(map);
            }
        return {};
    }
    std::vector<int> Tones() const { return musictest::TonesIn(log_->Bytes(), 2, 44100, kPitches); }

    static QTemporaryDir* songs_;
    PrivateBus bus_;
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
    EXPECT_EQ(Title(Metadata()), CurrentTrack == 2 ? QStringLiteral("3") : QString::fromUtf8(CurrentTrack == 0 ? "바람" : "하늘"));
}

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
        EXPECT_EQ(Call(QString::fromLatin1(c.method), c.args).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(CurrentTrack, 0);
        // Between calls the song plays on a little; the place is read at once.
        EXPECT_NEAR(double(screen_->MusicPositionMs()), double(c.expectedMs), 150.0);
        Call(QStringLiteral("SetPosition"), { first, qlonglong(c.expectedMs) * 1000 });
    }
    Call(QStringLiteral("Seek"), { qlonglong(5'000'000) });
    EXPECT_TRUE(PumpUntil([&] { return CurrentTrack == 1; })) << "past the end: the next song";
}

class MprisWithoutBus : public ShellFixture {};

TEST_F(MprisWithoutBus, TheProgramRunsWithoutTheService)
{
    std::unique_ptr<TfrmKivora> screen = Create();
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
    const QString planted = shared.path() + QStringLiteral("/kivora-cover-%1.png").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QFile::link(victim, planted));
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
    remote_.reset();
    EXPECT_FALSE(QFileInfo::exists(art));
}
