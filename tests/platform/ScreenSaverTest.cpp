/*
 * Checks SwitchScreenSaverOff against a private dbus-daemon in two phases. First no screen-saver
 * service exists, and the call must fail within three seconds. Then a fake
 * org.freedesktop.ScreenSaver object, served from its own thread, is registered on the same bus.
 * Now the call must succeed, inhibit once, and leave the inhibit in place.
 */
#include "platform/ScreenSaver.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// The desktop's screen-saver service, reduced to what is asked of it.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // The counters are atomic because the slots run on the service thread while the test reads
    // them from the main thread.
    std::atomic<int> inhibits { 0 };
    std::atomic<int> uninhibits { 0 };
    QString application; // written before inhibits is raised
public Q_SLOTS:
    // The second argument, the reason text, is ignored; only the caller's application name is
    // recorded.
    uint Inhibit(const QString& app, const QString&)
    {
        application = app;
        ++inhibits;
        return 42;
    }
    void UnInhibit(uint) { ++uninhibits; }
};

} // namespace

// A private session bus, so the test neither depends on nor disturbs a desktop.
TEST(ScreenSaver, InhibitedThroughTheSessionBusForTheWholeRun)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QTemporaryDir dir;
    // The bus socket sits in the temporary folder, so it goes away with dir when the test ends.
    const QString address = QStringLiteral("unix:path=%1/bus").arg(dir.path());
    QProcess bus;
    bus.start(daemon, { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--address=") + address, QStringLiteral("--print-address=1") });
    ASSERT_TRUE(bus.waitForStarted(5000));
    // With --print-address=1 the daemon writes its address to standard output once it listens, so
    // readable output means clients can now connect.
    ASSERT_TRUE(bus.waitForReadyRead(5000)) << "the bus did not come up";
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLatin1());
    qunsetenv("DISPLAY");

    {
        SCOPED_TRACE("nobody offers the service");
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(SwitchScreenSaverOff());
        // The 3000 ms bound shows the call gives up promptly when nobody owns the service name,
        // rather than waiting on a long bus timeout.
        EXPECT_LT(clock.elapsed(), 3000);
    }

    // The service answers from a thread of its own: the caller blocks on the reply.
    QThread serviceThread;
    serviceThread.start();
    // The object is created here and then moved, so its slots are dispatched on serviceThread;
    // deleteLater on finished destroys it on that thread.
    auto* service = new FakeScreenSaver;
    service->moveToThread(&serviceThread);
    QObject::connect(&serviceThread, &QThread::finished, service, &QObject::deleteLater);
    // A separately named connection to the same private bus exports the fake object and owns the
    // service name.
    QDBusConnection serviceBus = QDBusConnection::connectToBus(address, QStringLiteral("fake-screensaver"));
    ASSERT_TRUE(serviceBus.isConnected());
    ASSERT_TRUE(serviceBus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), service,
        QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

    EXPECT_TRUE(SwitchScreenSaverOff());
    EXPECT_EQ(service->inhibits.load(), 1);
    EXPECT_EQ(service->application, QStringLiteral("Kivora"));
    // The pause gives any UnInhibit call time to arrive before the count is checked.
    QThread::msleep(100);
    EXPECT_EQ(service->uninhibits.load(), 0) << "the inhibit stays until the process ends";

    // The object is unregistered and the connection closed before the thread stops, so no call
    // reaches the object while it is being deleted.
    serviceBus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-screensaver"));
    serviceThread.quit();
    serviceThread.wait();
}

#include "ScreenSaverTest.moc"
