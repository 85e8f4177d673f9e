/*
 * Runs a throwaway Icecast server on a free local port with two mounts: /live, which bursts on
 * connect, and /noburst, which does not. ffmpeg feeds each mount a generated two-tone MP3 stream.
 * Start writes the configuration into the object's temporary folder, launches icecast2, polls
 * until it answers HTTP, starts one source per mount and waits until both mounts return 200. Any
 * failure leaves a reason in error_ and returns false. Ask is the raw HTTP client behind all
 * polling and metadata calls. Stop, which the destructor and Start also call, ends the feeds
 * before the server.
 */
#include "IcecastStation.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <unistd.h>

namespace {

// One password serves as the source, relay and admin password in the configuration, in the ffmpeg
// source URLs, and in the metadata request.
constexpr const char* kPassword = "kivora-test";

// Listening on port 0 lets the system pick a free port, which is released when probe goes out of
// scope. A result of 0 means no port could be had and makes Start fail.
quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

IcecastStation::IcecastStation()
{
    // The port is chosen once per object, so a later Start reuses it.
    port_ = FreePort();
    // Icecast drops root for the user named in its configuration; that user
    // must reach the logs.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

IcecastStation::~IcecastStation()
{
    Stop();
}

QString IcecastStation::Url(const QString& path) const
{
    return QString("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

bool IcecastStation::WriteConfig()
{
    const QString dir = dir_.path();
    // Icecast refuses to run as root unless it is told whom to become.
    const QString owner = ::geteuid() == 0
        ? QStringLiteral("<changeowner><user>nobody</user><group>nogroup</group></changeowner>")
        : QString();
    // The placeholders are %1 the password, %2 the port, %3 the temporary folder for logs and the
    // pid file, and %4 the changeowner block or nothing. /noburst overrides the global burst size
    // with 0. The last arg call fills %3 and %4 in one pass, so a percent sign inside the folder
    // path is not taken as a placeholder.
    const QString xml = QString(R"(<icecast>
  <location>here</location><admin>test@localhost</admin>
  <limits><clients>50</clients><sources>4</sources><queue-size>524288</queue-size>
    <client-timeout>30</client-timeout><header-timeout>15</header-timeout><source-timeout>10</source-timeout>
    <burst-on-connect>1</burst-on-connect><burst-size>65535</burst-size></limits>
  <authentication><source-password>%1</source-password><relay-password>%1</relay-password>
    <admin-user>admin</admin-user><admin-password>%1</admin-password></authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>%2</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <mount type="normal"><mount-name>/live</mount-name><charset>UTF-8</charset></mount>
  <mount type="normal"><mount-name>/noburst</mount-name><burst-size>0</burst-size><charset>UTF-8</charset></mount>
  <fileserve>1</fileserve>
  <paths><basedir>/usr/share/icecast2</basedir><logdir>%3</logdir><webroot>/usr/share/icecast2/web</webroot>
    <adminroot>/usr/share/icecast2/admin</adminroot><pidfile>%3/icecast.pid</pidfile></paths>
  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>2</loglevel></logging>
  <security><chroot>0</chroot>%4</security>
</icecast>
)")
                            .arg(QLatin1String(kPassword))
                            .arg(port_)
                            .arg(dir, owner);
    QFile f(dir + "/icecast.xml");
    // Fails if the file cannot be opened or nothing was written.
    return f.open(QIODevice::WriteOnly) && f.write(xml.toUtf8()) > 0;
}

QByteArray IcecastStation::Ask(const QByteArray& request) const
{
    // An empty result means no connection within 1 s. Start's polling treats that as not yet
    // listening.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port_);
    if (!socket.waitForConnected(1000))
        return {};
    socket.write(request);
    socket.waitForBytesWritten(1000);
    QByteArray answer;
    QDeadlineTimer deadline(1500);
    // Reading stops at the end of the headers, after 1.5 s, or when the server closes the
    // connection, so a slow or endless body never holds the caller.
    while (!answer.contains("\r\n\r\n") && !deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    // A last read collects bytes that arrived with the final wait; callers look only at the status
    // line.
    answer += socket.readAll();
    return answer;
}

bool IcecastStation::Answers(const QString& mount) const
{
    // A mount with a live source answers 200; anything else, including no reply, counts as not
    // answering.
    return Ask("GET " + mount.toUtf8() + " HTTP/1.0\r\n\r\n").startsWith("HTTP/1.0 200");
}

bool IcecastStation::Start()
{
    // Stopping first lets Start be called again without leaving earlier processes running.
    Stop();
    if (!port_ || !dir_.isValid() || !WriteConfig()) {
        error_ = "no port or folder for the server";
        return false;
    }
    server_ = std::make_unique<QProcess>();
    // Merged channels let the error text carry the server's own output through readAll.
    server_->setProcessChannelMode(QProcess::MergedChannels);
    server_->start("icecast2", { "-c", dir_.path() + "/icecast.xml" });
    if (!server_->waitForStarted(5000)) {
        error_ = "icecast2 did not start: " + server_->errorString();
        return false;
    }
    QDeadlineTimer listening(5000);
    // Any reply from the status page means icecast2 is listening. A 5 s deadline or the process
    // exiting ends the wait, with its output in error_.
    while (Ask("GET /status-json.xsl HTTP/1.0\r\n\r\n").isEmpty()) {
        if (listening.hasExpired() || server_->state() != QProcess::Running) {
            error_ = "icecast2 does not answer: " + QString::fromUtf8(server_->readAll());
            return false;
        }
        QThread::msleep(50);
    }
    for (const char* mount : { "/live", "/noburst" }) {
        auto feed = std::make_unique<QProcess>();
        feed->setProcessChannelMode(QProcess::MergedChannels);
        // -re paces the generated tones at real time, as a live source would: a sine of 440 on the
        // first channel and 660 on the second, at 44100 Hz, encoded at 128 kbit/s.
        feed->start("ffmpeg", { "-hide_banner", "-loglevel", "error", "-nostdin", "-re", "-f", "lavfi", "-i",
                                "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):s=44100", "-c:a", "libmp3lame",
                                "-b:a", "128k", "-content_type", "audio/mpeg", "-ice_name", "Kivora test",
                                "-f", "mp3", QString("icecast://source:%1@127.0.0.1:%2%3").arg(kPassword).arg(port_).arg(mount) });
        if (!feed->waitForStarted(5000)) {
            error_ = "ffmpeg did not start: " + feed->errorString();
            return false;
        }
        // Feeds are kept so Stop can end them; if a later one fails to start, those already stored
        // remain until Stop or the destructor runs.
        feeds_.push_back(std::move(feed));
    }
    QDeadlineTimer fed(10000);
    // Both mounts must answer before Start returns. A feed that exits early is reported with its
    // output, and 10 s without both mounts is a failure.
    while (!Answers("/live") || !Answers("/noburst")) {
        for (const auto& feed : feeds_) {
            if (feed->state() != QProcess::Running) {
                feed->waitForFinished(1000);
                error_ = "the ffmpeg source ended: " + QString::fromUtf8(feed->readAll());
                return false;
            }
        }
        if (fed.hasExpired()) {
            error_ = "the mounts did not come up";
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

void IcecastStation::Stop()
{
    // Feeds end first, so no source is still sending when the server goes. Each process gets
    // terminate, up to 3 s, then kill, and up to 1 s more to be reaped.
    for (const auto& feed : feeds_) {
        feed->terminate();
        if (!feed->waitForFinished(3000))
            feed->kill();
        feed->waitForFinished(1000);
    }
    feeds_.clear();
    if (server_) {
        server_->terminate();
        if (!server_->waitForFinished(3000))
            server_->kill();
        server_->waitForFinished(1000);
        server_.reset();
    }
}

bool IcecastStation::SetTitle(const QString& mount, const QString& title)
{
    // Mount and title are percent-encoded, so spaces, ampersands and non-ASCII text survive in the
    // query.
    const QByteArray query = "mount=" + QUrl::toPercentEncoding(mount) + "&mode=updinfo&charset=UTF-8&song="
        + QUrl::toPercentEncoding(title);
    // Basic authentication is the base64 of admin and the password joined by a colon, matching the
    // admin user in the configuration.
    const QByteArray auth = QByteArray("admin:" + QByteArray(kPassword)).toBase64();
    const QByteArray answer = Ask("GET /admin/metadata?" + query + " HTTP/1.0\r\nAuthorization: Basic " + auth + "\r\n\r\n");
    // Either HTTP version is accepted in the reply's status line.
    return answer.startsWith("HTTP/1.0 200") || answer.startsWith("HTTP/1.1 200");
}
