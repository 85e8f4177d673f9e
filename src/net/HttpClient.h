#pragma once
#include "net/HttpFailure.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;

// A blocking HTTP GET that keeps the caller's event loop running while it
// waits, so timers and repaints of the screens are served during a download
// (and may start another request). No cookies are stored or sent. Every
// request is bounded: a server that accepts and never answers, or one that
// never stops sending, is a failure after the time-out, and an answer larger
// than the size limit is stopped as soon as it passes the limit.
namespace net {

struct HttpResponse {
    bool Ok = false;      // a 2xx answer (or 3xx when redirects are not followed) arrived whole
    int Status = 0;       // HTTP status of the last answer; 0 when none arrived
    QByteArray Body;      // the bytes received, also the part before a failure (never more than the limit)
    QString MediaType;    // Content-Type without its parameters, e.g. "text/xml"
    QString Charset;      // the charset parameter of Content-Type, as sent ("" when none)
    QString Location;     // the Location header of a redirect that was not followed
    QString Error;        // why Ok is false, in Qt's English
    HttpFailure Failure = HttpFailure::None; // why Ok is false, by kind
    bool TimedOut = false; // the answer did not arrive in time; never true with Ok
    bool TooLarge = false; // the answer passed the size limit; never true with Ok
    bool Aborted = false;  // Abort() ended it; never true with Ok
};

class HttpClient {
public:
    static constexpr int DefaultConnectTimeoutMs = 15000;
    static constexpr int DefaultTotalTimeoutMs = 15000;
    // Feeds, version files and ad lines are a few kilobytes; a news feed
    // with long articles stays far below this.
    static constexpr qint64 DefaultMaxBodyBytes = 4 * 1024 * 1024;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void SetFollowRedirects(bool follow) { followRedirects_ = follow; }
    void SetUserAgent(const QString& agent) { userAgent_ = agent; }
    void SetAccept(const QString& accept) { accept_ = accept; }
    // Time to connect, and the longest silence of a transfer once connected.
    void SetConnectTimeout(int ms) { connectTimeoutMs_ = ms; }
    // Time for the whole request, answer included, however fast data arrives.
    void SetTotalTimeout(int ms) { totalTimeoutMs_ = ms; }
    // The largest body accepted, in bytes after any content decoding.
    void SetMaxBodySize(qint64 bytes) { maxBodyBytes_ = bytes; }

    // Blocks until the answer is complete, fails or times out.
    HttpResponse Get(const QString& url);

    // Ends every Get of this client that is waiting (a caller's event loop
    // may run code that calls this while Get waits below it); each returns
    // at once with Aborted set.
    void Abort();
    // Requests of this client that are waiting right now.
    int Waiting() const { return static_cast<int>(aborters_.size()); }

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    // One per waiting Get, innermost last.
    std::vector<std::function<void()>> aborters_;
    bool followRedirects_ = true;
    QString userAgent_ = QStringLiteral("Kivora/" KIVORA_VERSION);
    QString accept_ = QStringLiteral("*/*");
    int connectTimeoutMs_ = DefaultConnectTimeoutMs;
    int totalTimeoutMs_ = DefaultTotalTimeoutMs;
    qint64 maxBodyBytes_ = DefaultMaxBodyBytes;
};

} // namespace net
