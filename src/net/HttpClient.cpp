#include "net/HttpClient.h"
#include "net/NetLog.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <new>

namespace net {
namespace {

constexpr int MaxRedirects = 10;

void SplitContentType(const QByteArray& header, QString& mediaType, QString& charset)
{
    const QList<QByteArray> parts = header.split(';');
    mediaType = QString::fromLatin1(parts.value(0).trimmed());
    charset.clear();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq > 0 && param.left(eq).trimmed().toLower() == "charset") {
            QByteArray value = param.mid(eq + 1).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            charset = QString::fromLatin1(value);
        }
    }
}

// Room for the whole body before its first byte, so that it is never copied
// to a larger buffer while data streams in: copying a body of a hundred
// megabytes stalls the event loop for longer than a timer tick. Pages that
// no byte reaches cost no memory. Where the room cannot be had, the body
// grows as it goes.
void ReserveBody(QByteArray& body, qint64 bytes)
{
    if (bytes <= body.capacity())
        return;
    try {
        body.reserve(bytes);
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

HttpClient::HttpClient()
    : manager_(std::make_unique<QNetworkAccessManager>())
{
}

HttpClient::~HttpClient() = default;

HttpResponse HttpClient::Get(const QString& url)
{
    HttpResponse result;
    const QUrl target(url);
    if (!target.isValid() || (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))) {
        result.Error = QStringLiteral("not an http address: %1").arg(url);
        result.Failure = HttpFailure::NotHttp;
        return result;
    }

    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        followRedirects_ ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
    request.setRawHeader("Accept", accept_.toLatin1());
    // Qt aborts a request that goes this long without a byte moving; that
    // covers connecting and a server that stalls halfway.
    request.setTransferTimeout(connectTimeoutMs_);

    // Qt reads no further ahead of us than this, so memory stays bounded by
    // the limit however fast the server sends, and every chunk passes
    // through the event loop, where timers get their turn between chunks.
    constexpr qint64 ReadAheadBytes = 64 * 1024;

    enum class Stopped { No, Deadline, TooLarge, Aborted };
    Stopped stopped = Stopped::No;
    QEventLoop loop;
    const QDeadlineTimer deadline(totalTimeoutMs_, Qt::PreciseTimer);
    QPointer<QNetworkReply> reply = manager_->get(request);
    reply->setReadBufferSize(ReadAheadBytes);
    const auto stop = [&](Stopped why) {
        if (!reply || reply->isFinished())
            return;
        stopped = why;
        reply->abort();
    };
    // Takes what has arrived; false once the body has passed the limit.
    const auto take = [&] {
        const qint64 room = maxBodyBytes_ - result.Body.size();
        if (reply->bytesAvailable() > room) {
            result.Body += reply->read(room);
            return false;
        }
        result.Body += reply->readAll();
        return true;
    };
    aborters_.push_back([&] { stop(Stopped::Aborted); });
    struct Unregister {
        std::vector<std::function<void()>>& list;
        ~Unregister() { list.pop_back(); }
    } unregister { aborters_ };
    QTimer total;
    total.setSingleShot(true);
    total.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    QObject::connect(&total, &QTimer::timeout, &loop, [&] { stop(Stopped::Deadline); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > maxBodyBytes_)
            stop(Stopped::TooLarge);
        else
            ReserveBody(result.Body, known ? length : maxBodyBytes_);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // The timer may be late behind a stream of data; the clock is not.
        if (deadline.hasExpired())
            stop(Stopped::Deadline);
        else if (!take())
            stop(Stopped::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    total.start(totalTimeoutMs_);
    if (!reply->isFinished())
        loop.exec(QEventLoop::AllEvents);
    total.stop();

    if (reply->isOpen() && stopped == Stopped::No && !take()) // an aborted reply is closed
        stopped = Stopped::TooLarge;
    if (result.Body.size() < result.Body.capacity() / 2)
        result.Body.squeeze();
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    SplitContentType(reply->rawHeader("Content-Type"), result.MediaType, result.Charset);
    result.Location = QString::fromLatin1(reply->rawHeader("Location"));

    const QNetworkReply::NetworkError error = reply->error();
    const bool statusOk = result.Status >= 200 && (result.Status < 300 || (!followRedirects_ && result.Status < 400));
    result.TooLarge = stopped == Stopped::TooLarge;
    result.Aborted = stopped == Stopped::Aborted;
    // Nothing else aborts the reply, so a cancel we did not ask for is Qt's
    // transfer time-out.
    result.TimedOut = stopped == Stopped::Deadline
        || (stopped == Stopped::No
            && (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError));
    if (result.Aborted) {
        result.Error = QStringLiteral("cancelled: %1").arg(url);
        result.Failure = HttpFailure::Aborted;
    } else if (result.TooLarge) {
        result.Error = QStringLiteral("answer larger than %1 bytes: %2").arg(maxBodyBytes_).arg(url);
        result.Failure = HttpFailure::TooLarge;
        qCWarning(lcNet) << "stopped an answer larger than" << maxBodyBytes_ << "bytes from" << url;
    } else if (result.TimedOut) {
        result.Error = QStringLiteral("timed out: %1").arg(url);
        result.Failure = HttpFailure::TimedOut;
        qCWarning(lcNet) << "timed out:" << url;
    } else if (error == QNetworkReply::NoError && statusOk) {
        result.Ok = true;
    } else {
        result.Error = result.Status >= 300 && error == QNetworkReply::NoError
            ? QStringLiteral("HTTP %1").arg(result.Status)
            : reply->errorString();
        result.Failure = ClassifyReply(error, result.Status);
        // Whatever Qt said, a failure must not read as none.
        if (result.Failure == HttpFailure::None)
            result.Failure = HttpFailure::Other;
    }
    reply->deleteLater();
    return result;
}

void HttpClient::Abort()
{
    // A stop may end a Get whose caller then starts another; work on a copy.
    const std::vector<std::function<void()>> aborters = aborters_;
    for (const auto& abort : aborters)
        abort();
}

} // namespace net
