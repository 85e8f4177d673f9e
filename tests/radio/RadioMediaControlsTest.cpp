// The media controls in radio mode: the channel and its station's title
// in the metadata, Stop leaving the channel as Escape does.
#include "../remote/PrivateBus.h"
#include "../shell/ShellFixture.h"
#include "StationServer.h"

#include "audio/engine/DSAudioOut.h"
#include "audio/engine/device/NullDevice.h"
#include "platform/Connection.h"
#include "platform/VirtualKeys.h"
#include "remote/Mpris.h"
#include "remote/RemoteControl.h"
#include "shell/ShellState.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QDir>

namespace {

// Each test runs a private D-Bus, exposes the screen's MPRIS service on it and queries it from a
// separate client connection.
class RadioMediaControls : public ShellFixture {
protected:
    // Resets the forced connectivity so it does not carry into later tests.
    void TearDown() override
    {
        SetConnectedForTests(std::nullopt);
        ShellFixture::TearDown();
    }

    // Calls `method` on the MPRIS object of the private bus and waits for the reply. An error
    // reply is returned as it is.
    QDBusMessage Call(const QString& iface, const QString& method, const QVariantList& args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(QString::fromLatin1(remote::MprisService::ServiceName),
            QString::fromLatin1(remote::MprisService::ObjectPath), iface, method);
        m.setArguments(args);
        return CallAndWait(client_, m);
    }
    // Reads one Player property through org.freedesktop.DBus.Properties. The reply's first
    // argument wraps the value in a variant. With no reply arguments, an invalid QVariant comes
    // back.
    QVariant Get(const QString& property)
    {
        const QDBusMessage reply = Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        { QStringLiteral("org.mpris.MediaPlayer2.Player"), property });
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().at(0).value<QDBusVariant>().variant();
    }
    // Metadata arrives as a marshalled map. Anything that is not a D-Bus argument, including a
    // failed Get, yields an empty map.
    QVariantMap Metadata()
    {
        QVariantMap map;
        const QVariant v = Get(QStringLiteral("Metadata"));
        if (v.canConvert<QDBusArgument>())
            v.value<QDBusArgument>() >> map;
        return map;
    }
    // Polls `done` while letting events run up to 5 ms at a time, then sleeps 2 ms. The result is
    // its final value after at most boundMs.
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

    PrivateBus bus_;
    // Starts with no name and is replaced by bus_.Client() once the remote control is on the bus.
    QDBusConnection client_ { QString() };
    StationServer station_;
};

// Starts the channel through the browser, reads its MPRIS status and metadata, stops it over
// D-Bus, then plays it again over D-Bus.
TEST_F(RadioMediaControls, TheChannelAndItsTitleShowStopLeavesItAndPlayBringsItBack)
{
    ASSERT_TRUE(bus_.Up());
    ASSERT_FALSE(StationServer::Mp3().isEmpty());
    ASSERT_TRUE(QDir().mkpath(dir_.path() + "/USER"));
    QFile list(dir_.path() + "/USER/radio.lst");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QString::fromUtf8("<channel>나리온 재즈</channel><url>%1</url>\r\n").arg(station_.Url("/live")).toUtf8());
    list.close();

    auto screen = Create();
    SetConnectedForTests(true);
    auto log = std::make_shared<audio::device::CaptureLog>();
    // Every device the radio opens writes into this capture log, so playback runs without real
    // audio hardware.
    screen->DSAudioOutRadio->DeviceOpener = [log](const audio::device::DeviceEntry&, int,
                                                  std::unique_ptr<audio::device::SoundDevice>& d) {
        d = std::make_unique<audio::device::NullDevice>(log);
        return audio::device::DS_OK;
    };
    // The remote control is registered before the client connects, so the calls below reach an
    // existing service.
    remote::RemoteControl remote(*screen, bus_.Service(), false);
    ASSERT_NE(remote.Mpris(), nullptr);
    client_ = bus_.Client();

    auto script = Script();
    const int answered = script.Run({ { &browser_, {}, [this] {
                                           for (size_t i = 0; i < browser_.Rows().size(); ++i)
                                               if (browser_.Rows()[i].Text == QString::fromUtf8("나리온 재즈"))
                                                   browser_.SelectRow(int(i));
                                           browser_.PressKey(vk::Return);
                                       } } },
                                    [&] { screen->RadioCommand(); });
    ASSERT_EQ(answered, 1);
    ASSERT_EQ(ScreenMode, 4);

    EXPECT_EQ(Get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    // The station's stream title appears as the artist once the reader has parsed it; the channel
    // name is the title.
    EXPECT_TRUE(PumpUntil([&] {
        return Metadata().value(QStringLiteral("xesam:artist")).toStringList() == QStringList { QString::fromUtf8("첫 곡") };
    }));
    EXPECT_EQ(Metadata().value(QStringLiteral("xesam:title")).toString(), QString::fromUtf8("나리온 재즈"));

    Call(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Stop"));
    EXPECT_TRUE(PumpUntil([&] { return Get(QStringLiteral("PlaybackStatus")).toString() == QStringLiteral("Stopped"); }));
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_FALSE(screen->DSAudioOutRadio->Playing);
    // After Stop the metadata is empty, like a player with nothing loaded.
    EXPECT_TRUE(Metadata().isEmpty());

    // Play after the stop: the same channel again, without the channel list.
    Call(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Play"));
    bool listShown = false;
    // Up to 10 s, since Play reconnects to the station. Any moment with the browser visible fails
    // the test.
    EXPECT_TRUE(PumpUntil([&] {
        listShown = listShown || browser_.isVisible();
        return ScreenMode == 4 && screen->DSAudioOutRadio->Playing;
    }, 10000));
    EXPECT_FALSE(listShown);
    EXPECT_EQ(Get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    EXPECT_EQ(Metadata().value(QStringLiteral("xesam:title")).toString(), QString::fromUtf8("나리온 재즈"));
}

} // namespace
