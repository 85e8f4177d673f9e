/*
 * Runs a real minidlnad on a temporary folder for the tests. The constructor creates the media and
 * db subfolders. Start picks a free loopback port, writes a configuration with that port, the
 * loopback interface, the friendly name and the fixed id, and launches the daemon. It then reads
 * the merged output until the scan-complete and HTTP-listening lines have both appeared. Freeze
 * and Thaw send SIGSTOP and SIGCONT. Stop thaws first, then terminates and escalates to kill, and
 * the destructor calls it.
 */
#include "MiniDlna.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>

#include <signal.h>

namespace {

// Listening on port 0 lets the system pick a free port. The probe closes when it goes out of
// scope, leaving that port unused for the daemon to bind.
int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

MiniDlna::MiniDlna()
{
    QDir(dir_.path()).mkpath("media");
    QDir(dir_.path()).mkpath("db");
}

MiniDlna::~MiniDlna() { Stop(); }

bool MiniDlna::Start(const QString& friendlyName)
{
    port_ = FreePort();
    QFile conf(dir_.path() + "/minidlna.conf");
    if (!conf.open(QIODevice::WriteOnly))
        return false;
    // The arguments fill the placeholders in order: %1 is the port, %2 the media folder, %3 the
    // name, and %4, used twice, the db folder for both database and logs. mid(5) drops the
    // five-character "uuid:" prefix.
    const QString text = QString("port=%1\nnetwork_interface=lo\nmedia_dir=%2\nfriendly_name=%3\ndb_dir=%4\n"
                                 "log_dir=%4\ninotify=no\nuuid=%5\nnotify_interval=30\n")
                             .arg(port_)
                             .arg(MediaDir(), friendlyName, dir_.path() + "/db", QString(Udn).mid(5));
    conf.write(text.toUtf8());
    conf.close();

    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // -d: in the foreground, logging; -R: a fresh database of this folder.
    process_->start("/usr/sbin/minidlnad", { "-f", conf.fileName(), "-d", "-R", "-P", dir_.path() + "/pid" });
    if (!process_->waitForStarted(5000))
        return false;
    QElapsedTimer clock;
    clock.start();
    QByteArray log;
    // The loop also ends if the daemon exits, and returns false in that case or after 30 s without
    // both lines.
    while (clock.elapsed() < 30000 && process_->state() == QProcess::Running) {
        process_->waitForReadyRead(50);
        log += process_->readAll();
        if (log.contains("Initial file scan completed") && log.contains("HTTP listening"))
            return true;
    }
    return false;
}

void MiniDlna::Stop()
{
    if (!process_)
        return;
    // A stopped process would not act on SIGTERM until it is continued, so it is thawed first;
    // waiting for it would otherwise always run into the kill.
    Thaw();
    process_->terminate();
    if (!process_->waitForFinished(5000))
        process_->kill();
    process_->waitForFinished(2000);
    process_.reset();
}

void MiniDlna::Freeze()
{
    if (process_)
        ::kill(pid_t(process_->processId()), SIGSTOP);
}

void MiniDlna::Thaw()
{
    if (process_)
        ::kill(pid_t(process_->processId()), SIGCONT);
}

QString MiniDlna::DescriptionUrl() const { return QString("http://127.0.0.1:%1/rootDesc.xml").arg(port_); }

// readAll drains the buffer, so this returns only output not yet read. Start has already consumed
// what was logged at startup.
QString MiniDlna::Log() const { return process_ ? QString::fromUtf8(process_->readAll()) : QString(); }
