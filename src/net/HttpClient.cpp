#include "net/HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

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

    QEventLoop loop;
    QPointer<QNetworkReply> reply = manager_->get(request);
    QTimer total;
    total.setSingleShot(true);
    total.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    bool totalExpired = false;
    QObject::connect(&total, &QTimer::timeout, &loop, [&] {
        totalExpired = true;
        if (reply)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] { result.Body += reply->readAll(); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    total.start(totalTimeoutMs_);
    if (!reply->isFinished())
        loop.exec(QEventLoop::AllEvents);
    total.stop();

    if (reply->isOpen()) // an aborted reply is closed
        result.Body += reply->readAll();
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    SplitContentType(reply->rawHeader("Content-Type"), result.MediaType, result.Charset);
    result.Location = QString::fromLatin1(reply->rawHeader("Location"));

    const QNetworkReply::NetworkError error = reply->error();
    // Nothing else aborts the reply, so a cancel is Qt's transfer time-out.
    result.TimedOut = totalExpired || error == QNetworkReply::TimeoutError
        || error == QNetworkReply::OperationCanceledError;
    const bool statusOk = result.Status >= 200 && (result.Status < 300 || (!followRedirects_ && result.Status < 400));
    if (error == QNetworkReply::NoError && statusOk) {
        result.Ok = true;
    } else if (result.TimedOut) {
        result.Error = QStringLiteral("timed out: %1").arg(url);
    } else if (result.Status >= 300 && error == QNetworkReply::NoError) {
        result.Error = QStringLiteral("HTTP %1").arg(result.Status);
    } else {
        result.Error = reply->errorString();
    }
    reply->deleteLater();
    return result;
}

} // namespace net
