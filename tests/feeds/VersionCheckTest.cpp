/*
 * Tests the version check: reading this build's four-part version, comparing a remote version with
 * it part by part, parsing dotted version text, fetching and judging a version file from a local
 * HTTP server, and the start-up check that announces a newer version through a callback. As the
 * cases show, CheckVersionFile reports Status 2 when the remote is newer, 1 when it is not, and 0
 * when the file cannot be fetched or read. The start-up tests point the maker's site host at the
 * local server through MakerSiteAt. They also run the Qt event loop themselves while they wait for
 * the callback and for the check's helper objects to go away.
 */
#include "feeds/FeedHosts.h"
#include "feeds/VersionCheck.h"
#include "toolkit/Form.h"

#include "LocalHttpServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

using namespace feeds;
using testsupport::HttpRequest;
using testsupport::HttpResponder;
using testsupport::LocalHttpServer;

namespace {

// Turns a UTF-8 literal into a QString so that expected texts can be written as they read.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The four parts go in verbatim, so a test can put spaces, letters, empty parts or oversized
// numbers into any single part; the two link elements never change.
QByteArray VersionFile(const char* major, const char* minor, const char* release, const char* build)
{
    return QByteArray("<?xml version=\"1.0\"?><version><major>") + major + "</major><minor>" + minor + "</minor><release>"
        + release + "</release><build>" + build + "</build><link1>http://a/</link1><link2>http://b/</link2></version>";
}

// The version every comparison is made against; the first test shows it equals what
// GetVersionInformation reports for this build.
const TVersionInformation Running { 1, 0, 1, 29 };

// Points the maker's site at a local server for one test.
class MakerSiteAt {
public:
    // Keeps the current host before it overwrites it, so the destructor puts it back even when an
    // assertion ends the test early.
    explicit MakerSiteAt(const QString& host) : saved_(FeedHosts().MakerSite) { FeedHosts().MakerSite = host; }
    ~MakerSiteAt() { FeedHosts().MakerSite = saved_; }

private:
    QString saved_;
};

} // namespace

TEST(VersionCheck, RunningVersionIsTheBuildsOwn)
{
    const TVersionInformation v = GetVersionInformation();
    EXPECT_EQ(v.Major, 1);
    EXPECT_EQ(v.Minor, 0);
    EXPECT_EQ(v.Release, 1);
    EXPECT_EQ(v.Build, 29);
}

TEST(VersionCheck, ComponentsCompareInOrder)
{
    struct Case {
        TVersionInformation remote;
        bool newer;
    };
    const Case cases[] = {
        { { 1, 0, 1, 30 }, true },  { { 1, 0, 1, 29 }, false }, { { 1, 0, 0, 99 }, false },
        { { 1, 0, 0, 130 }, false }, // a weighted sum would call this newer
        { { 1, 1, 0, 0 }, true },   { { 2, 0, 0, 0 }, true },   { { 0, 99, 99, 9999 }, false },
        { { 1, 0, 2, 0 }, true },   { { 1, 0, 1, -1 }, false },
    };
    for (const Case& c : cases) {
        // Adds the remote version to any failing expectation, because the cases carry no names of
        // their own.
        SCOPED_TRACE(testing::Message() << c.remote.Major << '.' << c.remote.Minor << '.' << c.remote.Release << '.'
                                        << c.remote.Build);
        EXPECT_EQ(IsNewer(c.remote, Running), c.newer);
    }
}

TEST(VersionCheck, VersionTexts)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // Only four dot-separated ASCII decimal parts are accepted, with whitespace around the whole
    // text trimmed; too few or too many parts, a letter, an empty part, a part too large to store
    // and an empty text all give no value.
    const Case cases[] = {
        { "1.0.1.29", true }, { " 1.0.1.29 ", true }, { "1.0.1", false }, { "1.0.1.29.5", false },
        { "1.0.x.29", false }, { "1..1.29", false }, { "1.0.1.99999999999", false }, { "", false },
        { "１.0.1.29", false }, // full-width digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = ParseVersionText(U(c.text));
        // ASSERT ends the test before the dereference below if the value is unexpectedly missing.
        ASSERT_EQ(v.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(v->Major, 1);
            EXPECT_EQ(v->Build, 29);
        }
    }
}

TEST(VersionCheck, AgainstALocalServer)
{
    LocalHttpServer server;
    struct Case {
        const char* path;
        QByteArray body;
        int status;
        int expected;
    };
    const Case cases[] = {
        { "/newer", VersionFile("1", "0", "1", "30"), 200, 2 },
        { "/same", VersionFile("1", "0", "1", "29"), 200, 1 },
        { "/older", VersionFile("1", "0", "0", "99"), 200, 1 },
        { "/overlapping", VersionFile("1", "0", "0", "130"), 200, 1 },
        { "/spaced", VersionFile(" 1 ", "\r\n1", "0", "0"), 200, 2 },
        { "/attribute", "<version><major type=\"int\">2</major><minor>0</minor><release>0</release><build>0</build></version>", 200, 0 },
        { "/letters", VersionFile("1", "0", "1", "3O"), 200, 0 },
        { "/empty-part", VersionFile("1", "", "1", "30"), 200, 0 },
        { "/huge-number", VersionFile("1", "0", "1", "99999999999999999999"), 200, 0 },
        { "/html", "<html><body>no </version> here</body></html>", 200, 0 },
        { "/no-closing-tag", "<version><major>9</major><minor>0</minor><release>0</release><build>0</build>", 200, 0 },
        { "/error-page", VersionFile("9", "0", "0", "0"), 500, 0 },
        { "/empty", "", 200, 0 },
    };
    // Every path is registered first, and a second pass then asks each one.
    for (const Case& c : cases)
        server.Serve(c.path, c.status, "text/xml", c.body);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // CheckVersionFile takes a whole URL and hands back its result directly, so Status can be
        // compared right away.
        EXPECT_EQ(CheckVersionFile(server.Url(QString::fromLatin1(c.path)), Running).Status, c.expected);
    }
    // Nobody is expected to listen on port 1 of the loopback address, so the connection fails and
    // Status is 0.
    EXPECT_EQ(CheckVersionFile(U("http://127.0.0.1:1/version_info/kivora.ver"), Running).Status, 0);

    server.Serve("/version_info/kivora.ver", 200, "text/xml", VersionFile("1", "0", "2", "0"));
    // An empty path gives the server's root address, which is used as the host.
    MakerSiteAt site(server.Url(QString()));
    EXPECT_EQ(CheckVersion().Status, 2);
}

TEST(VersionCheck, StartUpCheckRunsBesideTheScreenAndWaitsForOpenDialogs)
{
    LocalHttpServer server;
    // The answer comes after a second; the UI thread must not wait for it.
    server.Route("/version_info/kivora.ver", [](const HttpRequest&, HttpResponder& out) {
        // Holds the answer back for a second while the test goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        out.Send(200, "text/xml", VersionFile("1", "0", "1", "30"));
    });
    MakerSiteAt site(server.Url(QString()));

    QObject owner;
    int announcements = 0;
    QString message;
    QElapsedTimer clock;
    clock.start();
    // Counts announcements and keeps the last message, so a second announcement would show up.
    StartVersionCheck(&owner, [&](const QString& m) {
        ++announcements;
        message = m;
    });
    // Under 100 ms shows that the call did not wait for the answer, which takes a second.
    EXPECT_LT(clock.elapsed(), 100);

    // A dialog opens while the request waits; the news comes after it closes.
    toolkit::Form dialog;
    qint64 closedAt = 0;
    // Closes the dialog after 1.5 s, half a second after the answer is sent, and checks first that
    // nothing was announced while the dialog was open.
    QTimer::singleShot(1500, &dialog, [&] {
        EXPECT_EQ(announcements, 0);
        closedAt = clock.elapsed();
        dialog.Close();
    });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A 20 ms ticker counts the turns of the event loop while the modal dialog runs its own loop.
    ticker.start(20);
    dialog.ShowModal();
    // At 20 ms per tick, 50 ticks make one second of the 1.5 s that the dialog was open.
    EXPECT_GE(ticks, 50); // the UI thread went on all the time
    // Runs events in 20 ms slices until the announcement comes or 8 s have passed, so a missing
    // callback fails the test instead of hanging it.
    while (announcements == 0 && clock.elapsed() < 8000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(message, U("나리온 새로운 버전이 나왔습니다!"));
    // The announcement came no earlier than the dialog's closing.
    EXPECT_GE(clock.elapsed(), closedAt);
    // A single request: the check neither retried nor asked twice.
    EXPECT_EQ(server.RequestCount(), 1);
    QApplication::processEvents();
    // Objects given to deleteLater are only destroyed when DeferredDelete events are sent, so they
    // are sent before the owner's children are looked at.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.children().isEmpty()); // the check cleans up after itself
}

TEST(VersionCheck, StartUpCheckSaysNothingUnlessNewer)
{
    LocalHttpServer server;
    MakerSiteAt site(server.Url(QString()));
    // Runs once with a file that names the running version and once with a page that holds no
    // version; neither may call the callback.
    for (const QByteArray& file : { VersionFile("1", "0", "1", "29"), QByteArray("<html>no version</html>") }) {
        server.Serve("/version_info/kivora.ver", 200, "text/xml", file);
        QObject owner;
        bool announced = false;
        const int before = server.RequestCount();
        StartVersionCheck(&owner, [&](const QString&) { announced = true; });
        QElapsedTimer clock;
        clock.start();
        // The check keeps its helper objects as children of the owner, so an owner without
        // children means the check is over; 8 s bound the wait.
        while (!owner.children().isEmpty() && clock.elapsed() < 8000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // One request per run, counted from the total before it.
        EXPECT_EQ(server.RequestCount(), before + 1);
        EXPECT_TRUE(owner.children().isEmpty());
        EXPECT_FALSE(announced);
    }
}

TEST(VersionCheck, AnOwnerThatGoesAwayCancelsTheRequest)
{
    LocalHttpServer server;
    // Hold keeps the connection open without a reply, so only a cancellation can end the request.
    server.Route("/version_info/kivora.ver", [](const HttpRequest&, HttpResponder& out) { out.Hold(); });
    MakerSiteAt site(server.Url(QString()));
    bool announced = false;
    QElapsedTimer clock;
    {
        QObject owner;
        StartVersionCheck(&owner, [&](const QString&) { announced = true; });
        // Waits until the server has the request, so that the owner is destroyed while the request
        // is still under way.
        while (server.RequestCount() == 0 && clock.elapsed() < 8000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(server.RequestCount(), 1);
        // The clock starts just before the owner's scope ends.
        clock.start();
    }
    // Destroying the owner must end the held request promptly, within 2 s of the scope's end.
    EXPECT_LT(clock.elapsed(), 2000);
    // Lets any queued callback run; it must not announce anything.
    QApplication::processEvents();
    EXPECT_FALSE(announced);
}
