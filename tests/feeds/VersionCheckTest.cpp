#include "feeds/FeedHosts.h"
#include "feeds/VersionCheck.h"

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

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QByteArray VersionFile(const char* major, const char* minor, const char* release, const char* build)
{
    return QByteArray("<?xml version=\"1.0\"?><version><major>") + major + "</major><minor>" + minor + "</minor><release>"
        + release + "</release><build>" + build + "</build><link1>http://a/</link1><link2>http://b/</link2></version>";
}

const TVersionInformation Running { 1, 0, 1, 29 };

// Points the maker's site at a local server for one test.
class MakerSiteAt {
public:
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
    const Case cases[] = {
        { "1.0.1.29", true }, { " 1.0.1.29 ", true }, { "1.0.1", false }, { "1.0.1.29.5", false },
        { "1.0.x.29", false }, { "1..1.29", false }, { "1.0.1.99999999999", false }, { "", false },
        { "１.0.1.29", false }, // full-width digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = ParseVersionText(U(c.text));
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
    for (const Case& c : cases)
        server.Serve(c.path, c.status, "text/xml", c.body);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CheckVersionFile(server.Url(QString::fromLatin1(c.path)), Running).Status, c.expected);
    }
    EXPECT_EQ(CheckVersionFile(U("http://127.0.0.1:1/version_info/kivora.ver"), Running).Status, 0);

    server.Serve("/version_info/kivora.ver", 200, "text/xml", VersionFile("1", "0", "2", "0"));
    MakerSiteAt site(server.Url(QString()));
    EXPECT_EQ(CheckVersion().Status, 2);
}

TEST(VersionCheck, StartUpCheckWaitsForThePaintAndKeepsTheScreenAnswering)
{
    LocalHttpServer server;
    // The answer comes after a second; meanwhile the screen must run.
    server.Route("/version_info/kivora.ver", [](const HttpRequest&, HttpResponder& out) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        out.Send(200, "text/xml", VersionFile("1", "0", "1", "30"));
    });
    MakerSiteAt site(server.Url(QString()));

    QWidget screen;
    screen.resize(200, 100);
    std::optional<QString> announced;
    QElapsedTimer clock;
    clock.start();
    CheckVersionAfterFirstPaint(&screen, [&](const QString& message) { announced = message; });
    EXPECT_EQ(server.RequestCount(), 0); // nothing before the screen is up
    EXPECT_LT(clock.elapsed(), 200);
    screen.show();

    int ticksWhileWaiting = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (server.RequestCount() > 0 && !announced)
            ++ticksWhileWaiting;
    });
    ticker.start(50);
    while (!announced && clock.elapsed() < 8000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_TRUE(announced.has_value());
    EXPECT_EQ(*announced, U("나리온 새로운 버전이 나왔습니다!"));
    EXPECT_GE(ticksWhileWaiting, 5);
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST(VersionCheck, StartUpCheckSaysNothingUnlessNewer)
{
    LocalHttpServer server;
    server.Serve("/version_info/kivora.ver", 200, "text/xml", VersionFile("1", "0", "1", "29"));
    MakerSiteAt site(server.Url(QString()));
    QWidget screen;
    bool announced = false;
    CheckVersionAfterFirstPaint(&screen, [&](const QString&) { announced = true; });
    screen.show();
    QElapsedTimer clock;
    clock.start();
    while (server.RequestCount() == 0 && clock.elapsed() < 8000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_FALSE(announced);
}
