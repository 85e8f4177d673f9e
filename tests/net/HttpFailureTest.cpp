/*
 * Checks net::HttpFailure from three sides. FailureText gives the Korean message for each kind,
 * with the HTTP status appended for Status. ClassifyReply maps a Qt network error plus a status to
 * a kind. A real HttpClient sets the Failure field against a local server. The last test shares
 * one client with 500 ms timeouts across all cases, then aborts a held request from a timer.
 */
#include "net/HttpClient.h"
#include "net/HttpFailure.h"

#include "LocalHttpServer.h"

#include <QTimer>
#include <gtest/gtest.h>

using net::ClassifyReply;
using net::FailureText;
using net::HttpClient;
using net::HttpFailure;
using net::HttpResponse;
using testsupport::HttpRequest;
using testsupport::HttpResponder;
using testsupport::LocalHttpServer;

namespace {

// The tables hold UTF-8 literals; U makes a QString of one for comparison with FailureText.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

TEST(HttpFailureText, EveryKindInKorean)
{
    struct Case {
        HttpFailure failure;
        int status;
        const char* text;
    };
    // Refused and Unreachable share one message, as do 404 and 410, 403 and 401, and 500 and 503.
    // None gives the empty string. Status appends the code in parentheses, also for a redirect
    // code such as 301.
    const Case cases[] = {
        { HttpFailure::None, 0, "" },
        { HttpFailure::NotHttp, 0, "웹 주소가 아닙니다" },
        { HttpFailure::HostNotFound, 0, "서버를 찾을 수 없습니다" },
        { HttpFailure::Refused, 0, "연결할 수 없습니다" },
        { HttpFailure::Unreachable, 0, "연결할 수 없습니다" },
        { HttpFailure::Dropped, 0, "연결이 끊겼습니다" },
        { HttpFailure::TimedOut, 0, "응답이 없습니다" },
        { HttpFailure::Tls, 0, "보안 연결을 맺을 수 없습니다" },
        { HttpFailure::TooLarge, 0, "응답이 너무 큽니다" },
        { HttpFailure::Aborted, 0, "요청을 멈췄습니다" },
        { HttpFailure::Other, 0, "네트워크 오류가 났습니다" },
        { HttpFailure::Status, 404, "찾는 내용이 서버에 없습니다 (HTTP 404)" },
        { HttpFailure::Status, 410, "찾는 내용이 서버에 없습니다 (HTTP 410)" },
        { HttpFailure::Status, 403, "서버가 접근을 막았습니다 (HTTP 403)" },
        { HttpFailure::Status, 401, "서버가 접근을 막았습니다 (HTTP 401)" },
        { HttpFailure::Status, 429, "요청이 너무 많습니다 (HTTP 429)" },
        { HttpFailure::Status, 400, "서버가 요청을 거절했습니다 (HTTP 400)" },
        { HttpFailure::Status, 500, "서버에 문제가 생겼습니다 (HTTP 500)" },
        { HttpFailure::Status, 503, "서버에 문제가 생겼습니다 (HTTP 503)" },
        { HttpFailure::Status, 301, "다른 주소로 옮겨졌습니다 (HTTP 301)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FailureText(c.failure, c.status), U(c.text));
    }
}

TEST(HttpFailureText, QtErrorsByKind)
{
    struct Case {
        QNetworkReply::NetworkError error;
        int status;
        HttpFailure failure;
    };
    // With NoError the status still decides: 200 is None, while a 302 that reaches classification
    // counts as Status.
    const Case cases[] = {
        { QNetworkReply::NoError, 200, HttpFailure::None },
        { QNetworkReply::NoError, 302, HttpFailure::Status },
        { QNetworkReply::HostNotFoundError, 0, HttpFailure::HostNotFound },
        { QNetworkReply::ConnectionRefusedError, 0, HttpFailure::Refused },
        { QNetworkReply::UnknownNetworkError, 0, HttpFailure::Unreachable },
        { QNetworkReply::TemporaryNetworkFailureError, 0, HttpFailure::Unreachable },
        { QNetworkReply::RemoteHostClosedError, 0, HttpFailure::Dropped },
        { QNetworkReply::TimeoutError, 0, HttpFailure::TimedOut },
        { QNetworkReply::SslHandshakeFailedError, 0, HttpFailure::Tls },
        { QNetworkReply::OperationCanceledError, 0, HttpFailure::Aborted },
        { QNetworkReply::ContentNotFoundError, 404, HttpFailure::Status },
        { QNetworkReply::InternalServerError, 500, HttpFailure::Status },
        // An error status counts, whatever Qt made of the rest.
        { QNetworkReply::RemoteHostClosedError, 503, HttpFailure::Status },
        { QNetworkReply::ProtocolFailure, 0, HttpFailure::Other },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ClassifyReply(c.error, c.status), c.failure);
    }
}

TEST(HttpFailureKinds, TheClientNamesWhatWentWrong)
{
    LocalHttpServer server;
    server.Serve("/ok", 200, "text/plain", "fine");
    server.Serve("/busy", 503, "text/html", "busy");
    server.Route("/hold", [](const HttpRequest&, HttpResponder& out) { out.Hold(); });
    server.Route("/cut", [](const HttpRequest&, HttpResponder& out) {
        out.SendHeaders(200, "Content-Type: text/plain\r\nContent-Length: 100\r\n");
        out.Write("ten bytes.");
    });
    QString refusedUrl;
    {
        LocalHttpServer gone;
        refusedUrl = gone.Url(QStringLiteral("/"));
    }
    struct Case {
        QString url;
        HttpFailure failure;
    };
    // /hold ends by the 500 ms limit as TimedOut. /cut, shorter than its Content-Length, counts as
    // Dropped. A port nobody listens on is Refused, and ftp is NotHttp.
    const Case cases[] = {
        { server.Url(QStringLiteral("/ok")), HttpFailure::None },
        { server.Url(QStringLiteral("/busy")), HttpFailure::Status },
        { server.Url(QStringLiteral("/nothing-here")), HttpFailure::Status },
        { server.Url(QStringLiteral("/hold")), HttpFailure::TimedOut },
        { server.Url(QStringLiteral("/cut")), HttpFailure::Dropped },
        { refusedUrl, HttpFailure::Refused },
        { QStringLiteral("ftp://127.0.0.1/x"), HttpFailure::NotHttp },
    };
    HttpClient client;
    client.SetConnectTimeout(500);
    // Both limits at 500 ms keep the /hold case short.
    client.SetTotalTimeout(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const HttpResponse r = client.Get(c.url);
        EXPECT_EQ(r.Failure, c.failure) << r.Error.toStdString();
        EXPECT_EQ(r.Ok, c.failure == HttpFailure::None);
    }
    // The single-shot runs inside the loop that Get keeps turning, so Abort reaches the held
    // request after 50 ms and names it Aborted.
    QTimer::singleShot(50, [&] { client.Abort(); });
    EXPECT_EQ(client.Get(server.Url(QStringLiteral("/hold"))).Failure, HttpFailure::Aborted);
}
