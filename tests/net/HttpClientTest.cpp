/*
 * Tests net::HttpClient against an in-process LocalHttpServer. The fixture sets up routes afresh
 * for each test: a normal feed, a redirect, silence, a slow trickle, a cut body, endless or
 * announced-huge floods, a rate-capped stream, and bodies of a chosen size. Each test makes its
 * own client, calls the blocking Get, and checks the HttpResponse flags (Ok, TimedOut, Aborted,
 * TooLarge) along with the status and the body that was kept. Several tests run Qt timers during
 * Get to show that the call keeps the event loop serving them. The last test checks that
 * FetchUrlText and text::DecodeBody turn bodies into text by declared or detected charset.
 */
#include "net/FetchUrlText.h"
#include "net/HttpClient.h"
#include "text/TextHelpers.h"

#include "LocalHttpServer.h"

#include <QElapsedTimer>
#include <QFile>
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

// Two byte forms of one name. The decoding test at the end expects each, read in its own encoding,
// to give Seoul.
const QByteArray SeoulUtf8("\xEC\x84\x9C\xEC\x9A\xB8");
const QByteArray Seoul949("\xBC\xAD\xBF\xEF");
const QString Seoul = QString::fromUtf8("서울");

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The header names a charset of the euc-kr family for these bytes, so
        // BodyMediaTypeAndCharset can check that Body stays the raw bytes while MediaType and
        // Charset are split out of the header.
        server_.Serve("/feed", 200, "text/xml; charset=euc-kr", "<rss><title>" + Seoul949 + "</title></rss>");
        server_.Route("/moved", [this](const HttpRequest&, HttpResponder& out) {
            // The Location value is an absolute URL to /feed on this server, built by Url so that
            // it carries the port. The last argument is added as raw header text, hence the
            // trailing CRLF.
            out.Send(302, "text/html", "moved", "Location: " + server_.Url(QStringLiteral("/feed")).toLatin1() + "\r\n");
        });
        // Hold sends nothing at all, so the request can only end by the client's own timeouts or
        // by Abort.
        server_.Route("/hold", [](const HttpRequest&, HttpResponder& out) { out.Hold(); });
        // Headers, then a byte every 100 ms for as long as the client listens.
        server_.Route("/trickle", [](const HttpRequest&, HttpResponder& out) {
            out.SendHeaders(200, "Content-Type: text/plain\r\n");
            // The loop stops once Write fails or the server is stopping, so this responder ends
            // after the client gives up instead of streaming on.
            while (!out.Stopping() && out.Write("x"))
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        });
        server_.Route("/cut", [](const HttpRequest&, HttpResponder& out) {
            // Announces 100 bytes but writes only the 12 of "<a>first ten" before returning, so
            // the tests see a body shorter than its Content-Length.
            out.SendHeaders(200, "Content-Type: text/plain\r\nContent-Length: 100\r\n");
            out.Write("<a>first ten");
        });
        // Bytes at full speed for as long as the client reads, with or
        // without announcing a length of 5 GB.
        const auto flood = [](const QByteArray& headers) {
            return [headers](const HttpRequest&, HttpResponder& out) {
                out.SendHeaders(200, "Content-Type: application/octet-stream\r\n" + headers);
                const QByteArray chunk(64 * 1024, 'x');
                while (!out.Stopping() && out.Write(chunk)) {
                }
            };
        };
        server_.Route("/endless", flood({}));
        // 5368709120 is 5 × 1024³, far over any limit here, so a client that checks the announced
        // length can refuse before reading the body.
        server_.Route("/huge", flood("Content-Length: 5368709120\r\n"));
        // Like /endless, but no faster than 256 MB/s, so that a transfer of a
        // second stays the same size on any machine.
        server_.Route("/fast", [](const HttpRequest&, HttpResponder& out) {
            out.SendHeaders(200, "Content-Type: application/octet-stream\r\n");
            const QByteArray chunk(64 * 1024, 'x');
            constexpr double BytesPerSecond = 256.0 * 1024 * 1024;
            QElapsedTimer clock;
            clock.start();
            for (qint64 sent = 0; !out.Stopping() && out.Write(chunk);) {
                sent += chunk.size();
                // How far the sender is ahead of the 256 MiB/s schedule. After the first 64 KiB
                // chunk the target time is 1/4096 s, about 0.24 ms, and any positive lead is slept
                // off.
                const double ahead = sent / BytesPerSecond - clock.nsecsElapsed() / 1e9;
                if (ahead > 0)
                    std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
            }
        });
        // /sized?<bytes>[&announce]: a body of that size, ended by its
        // announced length or by closing the connection.
        server_.Route("/sized", [](const HttpRequest& req, HttpResponder& out) {
            // The query is the text after '?', split on '&': "/sized?100001&announce" gives
            // ["100001", "announce"]. Without a '?', indexOf returns -1, mid(0) keeps the whole
            // target, and the size parses as 0.
            const QList<QByteArray> query = req.target.mid(req.target.indexOf('?') + 1).split('&');
            const QByteArray body(query.value(0).toLongLong(), 'b');
            const bool announce = query.contains("announce");
            // Without announce no Content-Length is sent, so the body ends only when the
            // connection closes.
            out.SendHeaders(200, announce ? "Content-Length: " + QByteArray::number(body.size()) + "\r\n" : QByteArray());
            out.Write(body);
        });
    }

    LocalHttpServer server_;
};

} // namespace

TEST_F(HttpClientTest, BodyMediaTypeAndCharset)
{
    HttpClient client;
    // The added query shows that the route is matched on the path alone.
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
    // With following off, the 302 itself comes back as a success, and its Location is handed to
    // the caller.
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
    // A 404 is a real response but not Ok: Status is kept and Error is filled.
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
        // The server is destroyed at the end of this block, so its URL points at a port nobody
        // listens on. Get should fail there with Status 0 and without a timeout.
        LocalHttpServer gone;
        refusedUrl = gone.Url(QStringLiteral("/"));
    }
    const HttpResponse refused = client.Get(refusedUrl);
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.Status, 0);
    EXPECT_FALSE(refused.TimedOut);

    // Covers a scheme other than http, text that is no URL, and the empty string.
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
    // Each case sets the other limit to 60 s, so only the limit under test can end the request.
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
        // The 50 ms margin covers timer granularity: /hold must last at least 750 ms and /trickle
        // at least 950 ms.
        EXPECT_GE(elapsed, std::min(c.connectMs, c.totalMs) - 50);
        EXPECT_LT(elapsed, 5000);
        // At a 20 ms period, 10 ticks need about 200 ms of a live event loop inside Get.
        EXPECT_GE(ticks, 10) << "the event loop kept serving timers during the request";
    }
}

TEST_F(HttpClientTest, AbortEndsEveryWaitingRequestAtOnce)
{
    // A request waits; a timer in its loop starts a second one on the same
    // client, and a later timer aborts: both return at once, the inner first.
    HttpClient client;
    HttpResponse inner;
    QElapsedTimer clock;
    clock.start();
    // This timer fires from the loop the outer Get keeps turning, so the nested Get starts while
    // the first still waits. Waiting is 1 here and 2 at the next timer.
    QTimer::singleShot(100, [&] {
        EXPECT_EQ(client.Waiting(), 1);
        inner = client.Get(server_.Url(QStringLiteral("/trickle")));
    });
    QTimer::singleShot(400, [&] {
        EXPECT_EQ(client.Waiting(), 2);
        // A single Abort must end both waits; the nested Get, deeper on the stack, returns first.
        client.Abort();
    });
    const HttpResponse outer = client.Get(server_.Url(QStringLiteral("/hold")));
    EXPECT_LT(clock.elapsed(), 3000);
    for (const HttpResponse* r : std::initializer_list<const HttpResponse*> { &outer, &inner }) {
        EXPECT_FALSE(r->Ok);
        EXPECT_TRUE(r->Aborted);
        EXPECT_FALSE(r->TimedOut);
        EXPECT_FALSE(r->Error.isEmpty());
    }
    EXPECT_EQ(client.Waiting(), 0);
    // The client works on afterwards, and an abort with nothing waiting does nothing.
    client.Abort();
    const HttpResponse after = client.Get(server_.Url(QStringLiteral("/feed")));
    EXPECT_TRUE(after.Ok);
    EXPECT_FALSE(after.Aborted);
}

namespace {

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizerBuild = true; // shadow memory, and every access slower
#else
constexpr bool SanitizerBuild = false;
#endif

// Resident memory of this process in bytes, now and at its peak since the
// last ResetPeakMemory.
qint64 StatusValue(const char* field)
{
    // The fields read are VmRSS and VmHWM, which /proc gives in kB, hence the factor of 1024. The
    // value -1 means the file or the field could not be read.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The value is the first space-separated token after the field name, so "VmHWM:   12345
        // kB" gives 12345 × 1024.
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

bool ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs is the Linux request to reset the process's peak resident size
    // (VmHWM) to its current size. This fails where that file is absent or not writable.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1 && refs.flush();
}

} // namespace

TEST_F(HttpClientTest, EndlessBodyStopsAtTheLimitAndMemoryStaysBounded)
{
    // A sanitizer's shadow memory grows with every byte the body takes.
    const bool measure = !SanitizerBuild;
    if (measure && !ResetPeakMemory())
        GTEST_SKIP() << "the peak memory of this process cannot be reset here";
    constexpr qint64 Slack = 8 * 1024 * 1024; // the client's buffers and the server's thread
    // Runs once with the default limit and once with 32 MiB, to show that SetMaxBodySize moves
    // where the body is cut.
    for (const qint64 limit : { HttpClient::DefaultMaxBodyBytes, qint64(32) * 1024 * 1024 }) {
        SCOPED_TRACE(limit);
        // Resetting before each case keeps the first case's peak from counting against the second.
        if (measure)
            ResetPeakMemory();
        const qint64 before = StatusValue("VmRSS:");
        HttpClient client;
        if (limit != HttpClient::DefaultMaxBodyBytes)
            client.SetMaxBodySize(limit);
        QElapsedTimer clock;
        clock.start();
        HttpResponse r = client.Get(server_.Url(QStringLiteral("/endless")));
        const qint64 peak = StatusValue("VmHWM:");
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.TooLarge);
        EXPECT_FALSE(r.TimedOut);
        EXPECT_TRUE(r.Error.contains(QStringLiteral("larger than"))) << r.Error.toStdString();
        // A body of exactly the limit: bytes up to the limit are kept and the surplus is dropped.
        EXPECT_EQ(r.Body.size(), limit) << "what arrived up to the limit is kept";
        EXPECT_LT(clock.elapsed(), 5000);
        // The peak's growth over the resident size before Get must stay under the limit plus 8
        // MiB, so the client never buffers far past the limit.
        if (measure) {
            EXPECT_LT(peak - before, limit + Slack) << "peak " << peak << " before " << before;
        }
    }
}

TEST_F(HttpClientTest, AnnouncedLengthOverTheLimitStopsAtTheHeaders)
{
    HttpClient client;
    QElapsedTimer clock;
    clock.start();
    const HttpResponse r = client.Get(server_.Url(QStringLiteral("/huge")));
    // Two seconds is far too short to read 5 GiB, so passing shows the refusal comes from
    // Content-Length at the headers.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.TooLarge);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.Status, 200);
    EXPECT_LE(r.Body.size(), HttpClient::DefaultMaxBodyBytes);
    // FetchUrlText gives an empty string for this failure.
    EXPECT_TRUE(FetchUrlText(server_.Url(QStringLiteral("/huge"))).isEmpty());
}

TEST_F(HttpClientTest, BodyAtTheLimitPassesAndOneByteMoreFails)
{
    constexpr qint64 Limit = 100000;
    struct Case {
        qint64 size;
        bool announce;
        bool ok;
    };
    // Limit and Limit + 1, each with and without Content-Length, show the bound is inclusive. This
    // holds whether the size is known from the headers or only counted while reading. A size of 0
    // ended by closing must also count as success.
    const Case cases[] = {
        { Limit, true, true },
        { Limit + 1, true, false },
        { Limit, false, true },
        { Limit + 1, false, false },
        { 0, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << (c.announce ? " announced" : " ended by closing"));
        HttpClient client;
        client.SetMaxBodySize(Limit);
        const QString query = QStringLiteral("/sized?%1%2").arg(c.size).arg(c.announce ? "&announce" : "");
        const HttpResponse r = client.Get(server_.Url(query));
        EXPECT_EQ(r.Ok, c.ok) << r.Error.toStdString();
        EXPECT_EQ(r.TooLarge, !c.ok);
        EXPECT_FALSE(r.TimedOut);
        if (c.ok)
            EXPECT_EQ(r.Body, QByteArray(c.size, 'b'));
        else
            EXPECT_LE(r.Body.size(), Limit);
    }
}

TEST_F(HttpClientTest, TimersTickAndTheDeadlineHoldsDuringAFastTransfer)
{
    constexpr int TotalMs = 1000;
    constexpr int TickMs = 100;
    // Under a sanitizer, Slack doubles the timing margins below.
    constexpr double Slack = SanitizerBuild ? 2 : 1;
    HttpClient client;
    client.SetTotalTimeout(TotalMs);
    // At the 256 MiB/s cap of /fast, a second brings about 256 MiB. The 512 MiB limit therefore
    // lets the 1000 ms deadline, not TooLarge, end the transfer.
    client.SetMaxBodySize(qint64(512) * 1024 * 1024); // more than a second brings
    QElapsedTimer clock;
    clock.start();
    QList<qint64> ticks;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks << clock.elapsed(); });
    timer.start(TickMs);
    const HttpResponse r = client.Get(server_.Url(QStringLiteral("/fast")));
    const qint64 elapsed = clock.elapsed();
    timer.stop();

    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.TimedOut);
    EXPECT_FALSE(r.TooLarge);
    EXPECT_GT(r.Body.size(), 1024 * 1024) << "data kept arriving until the deadline";
    EXPECT_GE(elapsed, TotalMs - 20);
    // The upper bound is 1250 ms, or 1500 ms under a sanitizer.
    EXPECT_LT(elapsed, TotalMs + 250 * Slack) << "the deadline holds whatever the data rate";

    // Adding 0 and the return time as bounds lets a stall before the first tick or after the last
    // one count as a gap.
    ticks.prepend(0);
    ticks << elapsed;
    qint64 longestGap = 0;
    for (qsizetype i = 1; i < ticks.size(); ++i)
        longestGap = std::max(longestGap, ticks[i] - ticks[i - 1]);
    // size - 2 is the number of real ticks, which must be at least 8 (3 under a sanitizer: 1000 /
    // 100 / 2 - 2).
    EXPECT_GE(ticks.size() - 2, TotalMs / TickMs / Slack - 2);
    // Every gap under 250 ms (500 ms under a sanitizer) means timers were served throughout the
    // transfer.
    EXPECT_LT(longestGap, 2.5 * TickMs * Slack) << "the caller's timer kept ticking";
}

TEST_F(HttpClientTest, NoCookiesAndTheChosenHeaders)
{
    std::mutex mutex;
    QList<HttpRequest> seen;
    // The route runs on the server's thread while the test reads seen afterwards, hence the mutex.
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
    // The first reply sets a cookie; the second request must not carry it back.
    EXPECT_TRUE(seen[1].Header("Cookie").isEmpty());
    EXPECT_EQ(seen[0].Header("User-Agent"), "KivoraTest/1");
    EXPECT_EQ(seen[0].Header("Accept"), "application/rss+xml");
}

TEST_F(HttpClientTest, FetchUrlTextDecodesTheBody)
{
    // No charset is declared here, so the decoder must recognise the encoding from the bytes
    // alone.
    server_.Serve("/cp949", 200, "text/plain", "<city>" + Seoul949 + "</city>");
    server_.Serve("/utf8-declared", 200, "text/xml; charset=utf-8", "<city>" + SeoulUtf8 + "</city>");
    server_.Serve("/utf8-type", 200, "text/xml; charset=UTF-8", "<city>" + SeoulUtf8 + "</city>");
    // The charset appears only in the XML declaration inside the body.
    server_.Serve("/utf8-marker", 200, "text/xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><city>" + SeoulUtf8 + "</city>");
    // The explicit length of 21 keeps the zero byte and the text after it in the body; the
    // C-string constructor would stop at the zero.
    server_.Serve("/zero", 200, "text/plain", QByteArray("<city>x</city>\0<more>", 21));
    // No Content-Type header is sent at all.
    server_.Serve("/no-type", 200, QByteArray(), "<city>" + Seoul949 + "</city>");
    server_.Serve("/latin2", 200, "text/xml; charset=ISO-8859-2", "<city>Wrzesie\xF1</city>");
    struct Case {
        const char* path;
        QString expected;
    };
    const QString city = QStringLiteral("<city>") + Seoul + QStringLiteral("</city>");
    // /cut shows that a short body's arrived part is still decoded. /nothing-here shows that an
    // error status gives a null string. /moved shows that FetchUrlText follows redirects.
    const Case cases[] = {
        { "/cp949", city },
        { "/utf8-declared", city },
        { "/utf8-type", city },
        { "/utf8-marker", QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + city },
        { "/zero", QStringLiteral("<city>x</city><more>") }, // a zero byte is dropped, not the end
        { "/no-type", city },
        { "/latin2", QString::fromUtf8("<city>Wrzesień</city>") },
        { "/cut", QStringLiteral("<a>first ten") },
        { "/nothing-here", QString() },
        { "/moved", QStringLiteral("<rss><title>") + Seoul + QStringLiteral("</title></rss>") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FetchUrlText(server_.Url(QString::fromLatin1(c.path))), c.expected);
    }

    // The charset parameter is not part of the media type: DecodeBody reads
    // it from its own argument, and it outranks the bytes' own look.
    const QByteArray body = "<city>" + SeoulUtf8 + "</city>";
    // A wrong explicit charset turns the UTF-8 bytes into other text, so the argument outranks
    // detection; without the argument the UTF-8 is recognised.
    EXPECT_NE(text::DecodeBody(body, QStringLiteral("text/xml"), QStringLiteral("windows-1252")), city);
    EXPECT_EQ(text::DecodeBody(body, QStringLiteral("text/xml")), city);
}
