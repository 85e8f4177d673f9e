#include "net/FetchUrlText.h"
#include "net/HttpClient.h"
#include "text/TextHelpers.h"

#include "LocalHttpServer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using net::FetchUrlText;
using net::HttpClient;
using net::HttpResponse;
using testsupport::HttpRequest;
using testsupport::HttpResponder;
using testsupport::LocalHttpServer;

namespace {

const QByteArray SeoulUtf8("\xEC\x84\x9C\xEC\x9A\xB8");
const QByteArray Seoul949("\xBC\xAD\xBF\xEF");
const QString Seoul = QString::fromUtf8("서울");

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_.Serve("/feed", 200, "text/xml; charset=euc-kr", "<rss><title>" + Seoul949 + "</title></rss>");
        server_.Route("/moved", [this](const HttpRequest&, HttpResponder& out) {
            out.Send(302, "text/html", "moved", "Location: " + server_.Url(QStringLiteral("/feed")).toLatin1() + "\r\n");
        });
        server_.Route("/hold", [](const HttpRequest&, HttpResponder& out) { out.Hold(); });
        // Headers, then a byte every 100 ms for as long as the client listens.
        server_.Route("/trickle", [](const HttpRequest&, HttpResponder& out) {
            out.SendHeaders(200, "Content-Type: text/plain\r\n");
            while (!out.Stopping() && out.Write("x"))
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        });
        server_.Route("/cut", [](const HttpRequest&, HttpResponder& out) {
            out.SendHeaders(200, "Content-Type: text/plain\r\nContent-Length: 100\r\n");
            out.Write("<a>first ten");
        });
    }

    LocalHttpServer server_;
};

} // namespace

TEST_F(HttpClientTest, BodyMediaTypeAndCharset)
{
    HttpClient client;
    const HttpResponse r = client.Get(server_.Url(QStringLiteral("/feed?q=1")));
    EXPECT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, "<rss><title>" + Seoul949 + "</title></rss>");
    EXPECT_EQ(r.MediaType, QStringLiteral("text/xml"));
    EXPECT_EQ(r.Charset, QStringLiteral("euc-kr"));
    EXPECT_FALSE(r.TimedOut);
}

TEST_F(HttpClientTest, RedirectsFollowedOrHandedBack)
{
    HttpClient following;
    const HttpResponse followed = following.Get(server_.Url(QStringLiteral("/moved")));
    EXPECT_TRUE(followed.Ok) << followed.Error.toStdString();
    EXPECT_EQ(followed.Status, 200);
    EXPECT_TRUE(followed.Body.contains(Seoul949));

    HttpClient notFollowing;
    notFollowing.SetFollowRedirects(false);
    const HttpResponse handedBack = notFollowing.Get(server_.Url(QStringLiteral("/moved")));
    EXPECT_TRUE(handedBack.Ok) << handedBack.Error.toStdString();
    EXPECT_EQ(handedBack.Status, 302);
    EXPECT_EQ(handedBack.Body, "moved");
    EXPECT_EQ(handedBack.Location, server_.Url(QStringLiteral("/feed")));
}

TEST_F(HttpClientTest, FailuresAreReportedNotReturnedAsSuccess)
{
    HttpClient client;
    const HttpResponse missing = client.Get(server_.Url(QStringLiteral("/nothing-here")));
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.Status, 404);
    EXPECT_FALSE(missing.Error.isEmpty());

    const HttpResponse cut = client.Get(server_.Url(QStringLiteral("/cut")));
    EXPECT_FALSE(cut.Ok) << "a body shorter than announced is a failure";
    EXPECT_EQ(cut.Body, "<a>first ten") << "what arrived is kept";

    // A port nobody listens on: take one from a server that is gone.
    QString refusedUrl;
    {
        LocalHttpServer gone;
        refusedUrl = gone.Url(QStringLiteral("/"));
    }
    const HttpResponse refused = client.Get(refusedUrl);
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.Status, 0);
    EXPECT_FALSE(refused.TimedOut);

    for (const char* bad : { "ftp://127.0.0.1/x", "not a url", "" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(client.Get(QString::fromLatin1(bad)).Ok);
    }
}

TEST_F(HttpClientTest, ServerThatNeverAnswersTimesOutWhileTimersKeepRunning)
{
    struct Case {
        const char* path;
        int connectMs;
        int totalMs;
    };
    // /hold never sends a byte (the silence limit ends it); /trickle keeps
    // sending, so only the limit on the whole request can end it.
    const Case cases[] = { { "/hold", 800, 60000 }, { "/trickle", 60000, 1000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpClient client;
        client.SetConnectTimeout(c.connectMs);
        client.SetTotalTimeout(c.totalMs);
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(20);
        QElapsedTimer clock;
        clock.start();
        const HttpResponse r = client.Get(server_.Url(QString::fromLatin1(c.path)));
        const qint64 elapsed = clock.elapsed();
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.TimedOut) << r.Error.toStdString();
        EXPECT_GE(elapsed, std::min(c.connectMs, c.totalMs) - 50);
        EXPECT_LT(elapsed, 5000);
        EXPECT_GE(ticks, 10) << "the event loop kept serving timers during the request";
    }
}

TEST_F(HttpClientTest, NoCookiesAndTheChosenHeaders)
{
    std::mutex mutex;
    QList<HttpRequest> seen;
    server_.Route("/cookie", [&](const HttpRequest& req, HttpResponder& out) {
        {
            std::lock_guard lock(mutex);
            seen << req;
        }
        out.Send(200, "text/plain", "ok", "Set-Cookie: session=abc; Path=/\r\n");
    });
    HttpClient client;
    client.SetUserAgent(QStringLiteral("KivoraTest/1"));
    client.SetAccept(QStringLiteral("application/rss+xml"));
    ASSERT_TRUE(client.Get(server_.Url(QStringLiteral("/cookie"))).Ok);
    ASSERT_TRUE(client.Get(server_.Url(QStringLiteral("/cookie"))).Ok);

    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[1].Header("Cookie").isEmpty());
    EXPECT_EQ(seen[0].Header("User-Agent"), "KivoraTest/1");
    EXPECT_EQ(seen[0].Header("Accept"), "application/rss+xml");
}

TEST_F(HttpClientTest, FetchUrlTextDecodesTheBody)
{
    server_.Serve("/cp949", 200, "text/plain", "<city>" + Seoul949 + "</city>");
    server_.Serve("/utf8-declared", 200, "text/xml; charset=utf-8", "<city>" + SeoulUtf8 + "</city>");
    server_.Serve("/utf8-type", 200, "text/xml; charset=UTF-8", "<city>" + SeoulUtf8 + "</city>");
    server_.Serve("/utf8-marker", 200, "text/xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><city>" + SeoulUtf8 + "</city>");
    server_.Serve("/zero", 200, "text/plain", QByteArray("<city>x</city>\0<more>", 21));
    server_.Serve("/no-type", 200, QByteArray(), "<city>" + Seoul949 + "</city>");
    struct Case {
        const char* path;
        QString expected;
    };
    const QString city = QStringLiteral("<city>") + Seoul + QStringLiteral("</city>");
    const Case cases[] = {
        { "/cp949", city },
        { "/utf8-declared", city },
        { "/utf8-type", city },
        { "/utf8-marker", QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + city },
        { "/zero", QStringLiteral("<city>x</city>") },
        { "/no-type", city },
        { "/cut", QStringLiteral("<a>first ten") },
        { "/nothing-here", QString() },
        { "/moved", QStringLiteral("<rss><title>") + Seoul + QStringLiteral("</title></rss>") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FetchUrlText(server_.Url(QString::fromLatin1(c.path))), c.expected);
    }

    // DecodeBody on its own keeps its rule: the charset parameter is not
    // part of the media type, so without a marker the body is code page 949.
    const QByteArray body = "<city>" + SeoulUtf8 + "</city>";
    EXPECT_NE(text::DecodeBody(body, QStringLiteral("text/xml")), city);
}
