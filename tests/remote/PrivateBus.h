#pragma once
// A session bus of the test's own (dbus-daemon), and a client on it that
// waits for replies while the program's event loop keeps running, as the
// service answers from the same thread.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <utility>
#include <vector>

class PrivateBus {
public:
    PrivateBus()
    {
        daemon_.start(QStringLiteral("dbus-daemon"), { "--session", "--nofork", "--print-address" });
        if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000))
            return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("kivora-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("kivora-client"));
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
    bool Up() const { return !address_.isEmpty(); }
    const QString& Address() const { return address_; }
    QDBusConnection Service() { return QDBusConnection::connectToBus(address_, QStringLiteral("kivora-service")); }
    QDBusConnection Client() { return QDBusConnection::connectToBus(address_, QStringLiteral("kivora-client")); }

private:
    QProcess daemon_;
    QString address_;
};

// Sends and pumps the event loop until the reply (or the bound) comes.
inline QDBusMessage CallAndWait(QDBusConnection bus, const QDBusMessage& call, int boundMs = 5000)
{
    QDBusPendingCall pending = bus.asyncCall(call, boundMs);
    QElapsedTimer clock;
    clock.start();
    while (!pending.isFinished() && clock.elapsed() < boundMs + 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return pending.reply();
}
