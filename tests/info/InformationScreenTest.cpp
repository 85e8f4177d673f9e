/*
 * Runs the information screen against a local HTTP server that answers every feed it asks for:
 * weather from the XML service or from Open-Meteo's geocoding and forecast, the local-time
 * service, a news RSS feed and the ad line file. The fixture routes each path to a handler that
 * records the request's count, target and headers under a mutex and replies from a per-path
 * Answer; tests change that Answer with SetAnswer, Hold and Delay while the screen runs. Open runs
 * the screen's activation directly. ShowModalAnd shows the screen modally, checks a readiness test
 * every 20 ms and then closes the screen, with a watchdog for a test that never becomes ready.
 * SetUp sets the feed hosts, InfoParams and the weekday conditions afresh; TearDown puts the hosts
 * back and clears the volume overlay pointer.
 */
#include "info/InformationScreen.h"

#include "audio/engine/device/WaveVolume.h"
#include "dialogs/touch_Volume.h"
#include "feeds/FeedHosts.h"
#include "feeds/Weather.h"
#include "platform/VirtualKeys.h"
#include "dialogs/TouchNotice.h"
#include "text/CodePage.h"

#include "../feeds/OpenMeteoAnswers.h"
#include "../feeds/WeatherAnswers.h"
#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "NoticeReader.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

using testfeeds::WeatherXml;
using testsupport::HttpRequest;
using testsupport::HttpResponder;
using testsupport::LocalHttpServer;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Collects the addresses the screen hands to the browser.
class UrlSink : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public Q_SLOTS:
    // Set below as the handler for several schemes, so the screen's QDesktopServices::openUrl
    // calls land here and not in a browser.
    void Open(const QUrl& url) { opened << url.toString(); }
};

// One answer per path, changeable while the screen runs.
struct Answer {
    int status = 200;
    QByteArray type = "text/xml";
    QByteArray body;
    // When set, the handler never replies, so the request is left waiting.
    bool hold = false;
    // Milliseconds the handler sleeps before it replies; a hold takes precedence.
    int delayMs = 0;
};

// One item per title, all with the same link, encoded as UTF-8.
QByteArray Rss(const QStringList& titles, const QString& channel = U("오늘의 뉴스"))
{
    QString items;
    for (const QString& t : titles)
        items += U("<item><title>") + t + U("</title><link>http://news.example/a</link></item>");
    return (U("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>") + channel
            + U("</title>") + items + U("</channel></rss>"))
        .toUtf8();
}

class InformationScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Turned back off in TearDown.
        ForceSoftwareVolume(true);
        // Saved so that TearDown can restore the hosts that were in effect before the test.
        savedHosts_ = feeds::FeedHosts();
        feeds::TFeedHosts& hosts = feeds::FeedHosts();
        hosts.WeatherService = feeds::TWeatherService::XmlService;
        // All three hosts share one server, and the routes are told apart by path.
        hosts.Weather = hosts.TimeZone = hosts.MakerSite = server_.Url(QString());
        // The weekday conditions keep their values between readings, so each test starts them
        // empty.
        feeds::WeekdayConditions = {};
        for (const char* path : { "/ig/api", "/feed/tz.ashx", "/news", "/adline/adline.txt", "/v1/search", "/v1/forecast" }) {
            // The handler copies the Answer under the lock and then sleeps or replies outside it,
            // so a held or delayed request does not block other requests or the test's setters.
            server_.Route(path, [this, path](const HttpRequest& req, HttpResponder& out) {
                Answer a;
                {
                    std::lock_guard lock(mutex_);
                    ++counts_[path];
                    // Only the last request's target and headers are kept.
                    targets_[path] = req.target;
                    headers_[path] = req.headers;
                    a = answers_[path];
                }
                if (a.hold)
                    out.Hold();
                else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
                    out.Send(a.status, a.type, a.body);
                }
            });
        }
        // Friday 28 October 2011, a quarter past ten.
        screen_.Now = [] { return QDateTime(QDate(2011, 10, 28), QTime(10, 15)); };
        // Rain on Friday and Snow on Saturday make today's and tomorrow's texts differ.
        SetAnswer("/ig/api", WeatherXml(U("Seoul, Seoul"), U("3"), U("55%"), { { "Fri", "Rain" }, { "Sat", "Snow" } }).toUtf8());
        // The local time 09:05 shows as "9 : 5 AM" in the tests below.
        SetAnswer("/feed/tz.ashx", "<data><request><type>City</type></request><time_zone><localtime>2011-10-28 09:05</localtime>"
                                   "<utcOffset>9.0</utcOffset></time_zone></data>");
        QStringList titles;
        // Twenty titles, numbered 01 to 20, each longer than ten characters; the screen shows the
        // first seven.
        for (int i = 1; i <= 20; ++i)
            titles << U("%1번째 제목, 열 글자가 넘는").arg(i, 2, 10, QLatin1Char('0'));
        SetAnswer("/news", Rss(titles));
        // The ad line comes as plain text with a charset, unlike the XML answers.
        SetAnswer("/adline/adline.txt", U("<ad>나리온 2.0 미리 보기</ad><link>http://maker.example/preview</link>").toUtf8(), 200,
                  "text/plain; charset=utf-8");

        // Reset so that no earlier test's parameters carry over.
        InfoParams = {};
        InfoParams.FontName = U("Tahoma");
        InfoParams.CityLabel = U("서울");
        InfoParams.CityName = U("seoul");
        // Checked later as the screen's alpha and as the alpha handed to the volume overlay.
        InfoParams.Alpha = 210;
        InfoParams.NewsUrl = server_.Url(U("/news"));
        // Ten minutes, which the reload test expects as a 600,000 ms interval.
        InfoParams.InfoReloadMinutes = 10;
        InfoParams.MonitorLeft = 1;
        InfoParams.MonitorWidth = 1024;
        InfoParams.MonitorHeight = 768;
    }

    void TearDown() override
    {
        feeds::FeedHosts() = savedHosts_;
        // Tests point this at an overlay that is a local and gone once the test ends.
        frmTouchVolume = nullptr;
        ForceSoftwareVolume(false);
    }

    void SetAnswer(const char* path, const QByteArray& body, int status = 200, const QByteArray& type = "text/xml")
    {
        std::lock_guard lock(mutex_);
        // Replacing the whole Answer also clears any hold or delay set earlier.
        answers_[path] = { status, type, body, false };
    }
    void Hold(const char* path)
    {
        std::lock_guard lock(mutex_);
        // Changes only the hold, so the body and status stay as they were.
        answers_[path].hold = true;
    }
    void Delay(const char* path, int ms)
    {
        std::lock_guard lock(mutex_);
        answers_[path].delayMs = ms;
    }
    int Count(const char* path)
    {
        std::lock_guard lock(mutex_);
        // operator[] inserts a zero for a path never asked, so such a path counts 0.
        return counts_[path];
    }
    QByteArray Target(const char* path)
    {
        std::lock_guard lock(mutex_);
        return targets_[path];
    }
    QByteArray Headers(const char* path)
    {
        std::lock_guard lock(mutex_);
        return headers_[path];
    }

    // Opens the screen as the main screen does, outside a modal loop, and
    // returns when its activation has run.
    void Open()
    {
        screen_.hide();
        screen_.SetAlphaBlend(0);
        screen_.show();
        // Calling the activation by hand means the loading has run by the time Open returns.
        screen_.FormActivate();
    }

    // Shows the screen modally; when(ready) presses key on it. Returns the
    // time the modal showing took.
    qint64 ShowModalAndPress(std::function<bool()> ready, int key, int watchdogMs = 10000)
    {
        return ShowModalAnd(std::move(ready), [this, key] { screen_.PressKey(key); }, watchdogMs);
    }
    // The same with any way of closing it.
    qint64 ShowModalAnd(std::function<bool()> ready, std::function<void()> close, int watchdogMs = 10000)
    {
        QTimer poll;
        // The poll stops before it closes the screen, so close runs only once.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (ready()) {
                poll.stop();
                close();
            }
        });
        poll.start(20);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // After watchdogMs the screen is closed, so a test whose condition never comes true fails
        // instead of hanging; watchdogFired_ tells the test this happened.
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            watchdogFired_ = true;
            screen_.Close();
        });
        watchdog.start(watchdogMs);
        QElapsedTimer clock;
        clock.start();
        screen_.hide();
        screen_.SetAlphaBlend(0);
        // Blocks until the screen closes; both timers fire inside this modal loop.
        screen_.ShowModal();
        return clock.elapsed();
    }

    // What the weather area shows in place of the weather, "" when it shows the weather.
    QString WeatherFailure() const
    {
        // Whenever the failure label is visible, the weather labels must all be hidden, and each
        // reading checks this.
        if (!screen_.lbWeatherFailure->isVisible())
            return QString();
        EXPECT_FALSE(screen_.imgWeatherToday->isVisible());
        EXPECT_FALSE(screen_.lbWeatherToday->isVisible());
        EXPECT_FALSE(screen_.lbWeatherTomorrow->isVisible());
        // Caption and reason are joined with "|" so that one comparison checks both.
        return screen_.lbWeatherFailure->Caption() + QLatin1Char('|') + screen_.lbWeatherFailureReason->Caption();
    }

    // Whether a desktop message box is up (the program's notices are its own dialogs).
    static bool MessageBoxShown()
    {
        // Looks for any visible top-level QMessageBox, which the screen must never show.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QMessageBox") && w->isVisible())
                return true;
        return false;
    }

    LocalHttpServer server_;
    // The screen's failures show inside it; a notice in the touch dialog is a fault.
    NoticeReader notices_;
    // Declared after the server, so it is destroyed before the server.
    TfrmInformation screen_;
    bool watchdogFired_ = false;

private:
    // Guards the four maps below, which both the route handlers and the test's accessors use.
    std::mutex mutex_;
    std::map<QByteArray, Answer> answers_;
    std::map<QByteArray, int> counts_;
    std::map<QByteArray, QByteArray> targets_;
    std::map<QByteArray, QByteArray> headers_;
    feeds::TFeedHosts savedHosts_;
};

} // namespace

TEST_F(InformationScreenTest, FillsEveryLabelFromTheServices)
{
    // A city with a space checks the %20 escape in both the weather and the time requests.
    InfoParams.CityName = U("new york");
    // The value is read as blue in the third byte from the right, which gives the window colour
    // (0, 0, 0x40) checked below.
    InfoParams.MenuColor = 0x00400000; // dark blue
    Open();
    EXPECT_EQ(notices_.Count(), 0) << notices_.Messages().join(U("; ")).toStdString();
    EXPECT_EQ(WeatherFailure(), QString());

    EXPECT_EQ(Target("/ig/api"), "/ig/api?weather=new%20york&hl=en");
    EXPECT_EQ(Target("/feed/tz.ashx"), "/feed/tz.ashx?key=7d40e19a3bc5f28e6a9d41&q=new%20york&format=xml");
    const QByteArray headers = Headers("/ig/api").toLower();
    // Headers are lowercased before matching, so the case the client sends does not matter.
    EXPECT_TRUE(headers.contains("user-agent: mozilla/3.0 (compatible; indy library)")) << headers.constData();
    EXPECT_TRUE(headers.contains("accept: text/html, */*")) << headers.constData();

    EXPECT_EQ(screen_.lbMonth->Caption(), U("October | 2011"));
    EXPECT_EQ(screen_.lbDay->Caption(), U("28 (금)"));
    EXPECT_EQ(screen_.lbTime->Caption(), U("10 : 15 AM"));
    EXPECT_EQ(screen_.lbCityname->Caption(), U("서울 날씨"));
    EXPECT_EQ(screen_.lbWeatherToday->Caption(), U("오늘은 비"));
    EXPECT_EQ(screen_.lbWeatherTomorrow->Caption(), U("내일은 눈"));
    EXPECT_EQ(screen_.lbTodayTemperature->Caption(), U("기온 : 3°C"));
    EXPECT_EQ(screen_.lbTodayHumidity->Caption(), U("습도 : 55%"));
    // Row 9 is the table row of today's Rain.
    EXPECT_EQ(screen_.WeatherRow(), 9);
    EXPECT_FALSE(screen_.imgWeatherToday->IsEmpty());
    EXPECT_EQ(screen_.lbLocalDate->Caption(), U("2011-10-28"));
    // Neither hour nor minute is padded: 09:05 in the answer shows as 9 : 5.
    EXPECT_EQ(screen_.lbLocalTime->Caption(), U("9 : 5 AM"));
    EXPECT_EQ(screen_.lbNewsName->Caption(), U("오늘의 뉴스"));
    // Headlines end with a carriage return each; the split skips the empty piece after the last
    // one.
    const QStringList shown = screen_.lbNews->Caption().split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    ASSERT_EQ(shown.size(), 7);
    EXPECT_EQ(shown.first(), U("01번째 제목, 열 글자가 넘는"));
    EXPECT_EQ(shown.last(), U("07번째 제목, 열 글자가 넘는"));
    EXPECT_EQ(screen_.NewsTarget(), InfoParams.NewsUrl);
    EXPECT_EQ(screen_.lbADLine->Caption(), U("나리온 2.0 미리 보기"));
    EXPECT_EQ(screen_.AdLineTarget(), U("http://maker.example/preview"));

    // Placement: the whole monitor, the panel centred on it, humidity anchored right.
    const QRect monitor = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(screen_.geometry(), monitor);
    // The panel is placed at the origin that PanelOrigin computes for this monitor.
    EXPECT_EQ(screen_.pnWeather->geometry(), QRect(info::PanelOrigin(monitor.size(), { 868, 670 }), QSize(868, 670)));
    // right() is one less than x plus width, so adding 1 gives the label's outer edge.
    EXPECT_EQ(screen_.lbTodayHumidity->geometry().right() + 1, 849);
    EXPECT_EQ(screen_.palette().color(QPalette::Window), QColor(0, 0, 0x40));
    EXPECT_EQ(screen_.AlphaValue(), 210);
}

TEST_F(InformationScreenTest, HeadlinesOutOfRangeAreSkippedNotCut)
{
    // Only titles of 10 to 29 characters are kept: the short title, 9 digits and both 30-character
    // titles are dropped whole, while 10 and 29 digits stay.
    SetAnswer("/news", Rss({ U("짧은 제목"), U("123456789"), U("1234567890"), U("123456789012345678901234567890"),
                             U("12345678901234567890123456789"), QString(30, QLatin1Char('x')) }));
    Open();
    EXPECT_EQ(screen_.lbNews->Caption(), U("1234567890\r12345678901234567890123456789\r"));

    // All out of range: the feed's name, and no headline.
    SetAnswer("/news", Rss({ U("short"), QString(40, QLatin1Char('y')) }, U("  다른 뉴스  ")));
    Open();
    EXPECT_EQ(screen_.lbNewsName->Caption(), U("다른 뉴스"));
    EXPECT_EQ(screen_.lbNews->Caption(), QString());
}

TEST_F(InformationScreenTest, KoreanAnswersInCodePage949AndUtf8)
{
    const QString title = U("한글 제목이 들어간 뉴스입니다");
    // The feed declares no encoding, and its bytes are in code page 949; the screen still has to
    // read them as Korean.
    const QByteArray rss949 = "<?xml version=\"1.0\"?><rss><channel><title>" + text::ToCodePage949(U("코리아 뉴스"))
        + "</title><item><title>" + text::ToCodePage949(title) + "</title></item></channel></rss>";
    SetAnswer("/news", rss949);
    // A text/plain answer without a charset, also in code page 949.
    SetAnswer("/adline/adline.txt", text::ToCodePage949(U("<ad>새 소식</ad><link>http://a.example/</link>")), 200, "text/plain");
    Open();
    EXPECT_EQ(screen_.lbNewsName->Caption(), U("코리아 뉴스"));
    EXPECT_EQ(screen_.lbNews->Caption(), title + QLatin1Char('\r'));
    EXPECT_EQ(screen_.lbADLine->Caption(), U("새 소식"));

    // The meta charset marks this one as UTF-8; it has no link element, so the click target
    // becomes empty.
    SetAnswer("/adline/adline.txt", U("<meta charset=utf-8><ad>유니코드 소식</ad>").toUtf8(), 200, "text/plain");
    Open();
    EXPECT_EQ(screen_.lbADLine->Caption(), U("유니코드 소식"));
    EXPECT_EQ(screen_.AdLineTarget(), QString());
}

TEST_F(InformationScreenTest, LocalTimeAnswers)
{
    struct Case {
        const char* answer;
        const char* date;
        const char* time;
    };
    // Times show as hour : minute with AM or PM, 12 at noon and 0 after midnight, trimmed of
    // whitespace. A time without a date leaves the date empty, a date alone goes whole into the
    // time label, and an answer without localtime, or an empty one, empties both. An hour of 25, a
    // trailing letter or a missing hour puts failure texts into both labels.
    const Case cases[] = {
        { "<localtime>2011-10-28 14:35</localtime>", "2011-10-28", "2 : 35 PM" },
        { "<localtime> 2011-10-28 00:07 \r\n</localtime>", "2011-10-28", "0 : 7 AM" },
        { "<localtime>12:30</localtime>", "", "12 : 30 PM" },
        { "<localtime>2011-10-28</localtime>", "", "2011-10-28" },
        { "<error><msg>Unable to find any matching weather location</msg></error>", "", "" },
        { "", "", "" },
        // Times that cannot be read say so where the time would be.
        { "<localtime>2011-10-28 25:00</localtime>", "시각을 알 수 없습니다", "응답을 읽을 수 없습니다" },
        { "<localtime>2011-10-28 9:7x</localtime>", "시각을 알 수 없습니다", "응답을 읽을 수 없습니다" },
        { "<localtime>2011-10-28 :30</localtime>", "시각을 알 수 없습니다", "응답을 읽을 수 없습니다" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Both labels are seeded first, so each case shows that it overwrote or cleared them.
        screen_.lbLocalDate->SetCaption(U("before"));
        screen_.lbLocalTime->SetCaption(U("before"));
        SetAnswer("/feed/tz.ashx", c.answer);
        const int newsBefore = Count("/news");
        Open();
        EXPECT_EQ(screen_.lbLocalDate->Caption(), U(c.date));
        EXPECT_EQ(screen_.lbLocalTime->Caption(), U(c.time));
        // The rest loads whatever the time was.
        EXPECT_EQ(Count("/news"), newsBefore + 1);
        EXPECT_EQ(screen_.lbNewsName->Caption(), U("오늘의 뉴스"));
    }
    EXPECT_EQ(notices_.Count(), 0);
}

TEST_F(InformationScreenTest, AFailingWeatherServiceSaysSoInTheScreenAndTheRestLoads)
{
    Open();
    ASSERT_EQ(WeatherFailure(), QString());
    // Short timeouts keep the case with no answer well under a second.
    screen_.IdHTTP1.SetConnectTimeout(600);
    screen_.IdHTTP1.SetTotalTimeout(600);
    // Kept so each case can restore the weather host afterwards.
    const QString server = feeds::FeedHosts().Weather;
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* reason;
    };
    const Case cases[] = {
        { "error status", [&] { SetAnswer("/ig/api", "<html>Service Unavailable</html>", 503, "text/html"); },
          "서버에 문제가 생겼습니다 (HTTP 503)" },
        { "nobody listens", [&] { feeds::FeedHosts().Weather = U("http://127.0.0.1:1"); }, "연결할 수 없습니다" },
        { "no answer", [&] { Hold("/ig/api"); }, "응답이 없습니다" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt();
        InfoParams.CityLabel = U("부산");
        const int tz = Count("/feed/tz.ashx"), news = Count("/news"), ad = Count("/adline/adline.txt");
        Open();
        // The reason is followed by a carriage return and the server's address.
        EXPECT_EQ(WeatherFailure(), U("날씨 정보를 가져오지 못했습니다|") + U(c.reason) + U("\r127.0.0.1"));
        EXPECT_EQ(screen_.lbCityname->Caption(), U("부산 날씨")) << "the city asked for, not the one shown before";
        // The other services are asked all the same.
        EXPECT_EQ(Count("/feed/tz.ashx"), tz + 1);
        EXPECT_EQ(screen_.lbLocalTime->Caption(), U("9 : 5 AM"));
        EXPECT_EQ(Count("/news"), news + 1);
        EXPECT_EQ(screen_.lbNews->Caption().count(QLatin1Char('\r')), 7);
        EXPECT_EQ(Count("/adline/adline.txt"), ad + 1);
        EXPECT_EQ(notices_.Count(), 0);
        feeds::FeedHosts().Weather = server;
        // Restores the host and the answer for the next case; SetAnswer also clears the hold left
        // by the last case.
        SetAnswer("/ig/api", WeatherXml(U("Seoul, Seoul"), U("3"), U("55%"), { { "Fri", "Rain" } }).toUtf8());
    }
    // The reload asks a failed weather again; once it answers, the weather is back.
    SetAnswer("/ig/api", "", 503);
    Open();
    ASSERT_NE(WeatherFailure(), QString());
    SetAnswer("/ig/api", WeatherXml(U("Seoul, Seoul"), U("3"), U("55%"), { { "Fri", "Rain" } }).toUtf8());
    const int weather = Count("/ig/api");
    // The reload timer's handler, called directly; it asks the weather again here only because the
    // last try failed.
    screen_.TimerReloadTimer();
    EXPECT_EQ(Count("/ig/api"), weather + 1);
    EXPECT_EQ(WeatherFailure(), QString());
    EXPECT_TRUE(screen_.lbWeatherToday->isVisible());
    EXPECT_EQ(screen_.lbWeatherToday->Caption(), U("오늘은 비"));
    // A reload after a good weather leaves it alone.
    screen_.TimerReloadTimer();
    EXPECT_EQ(Count("/ig/api"), weather + 1);
}

TEST_F(InformationScreenTest, OfflineTheScreenNeitherLoopsNorTraps)
{
    // Open-Meteo's geocoder fails; the news and the ad line answer.
    feeds::TFeedHosts& hosts = feeds::FeedHosts();
    hosts.WeatherService = feeds::TWeatherService::OpenMeteo;
    // The geocoder and the forecast share the fixture's server.
    hosts.Geocoding = hosts.Forecast = server_.Url(QString());
    SetAnswer("/v1/search", "", 503, "text/plain");
    TfrmTouchVolume overlay;
    // The screen opens the volume overlay through this global.
    frmTouchVolume = &overlay;
    // Tracks the scripted steps across 20 ms polls: wait for the loading, open and close the
    // overlay, show a notice, then let the poll close the screen.
    enum class Step { Loading, Overlay, Notice, Done } step = Step::Loading;
    bool boxSeen = false;
    QString failure;
    const qint64 ms = ShowModalAndPress([&] {
        // Kept across polls, since a message box could come and go between two of them.
        boxSeen = boxSeen || MessageBoxShown();
        switch (step) {
        case Step::Loading:
            // Loading counts as done once the ad line, which is asked after the weather and the
            // news, shows its text.
            if (Count("/adline/adline.txt") == 0 || screen_.lbADLine->Caption() != U("나리온 2.0 미리 보기"))
                return false;
            failure = WeatherFailure();
            // Modal children that close activate the screen again: the
            // volume overlay, then a notice.
            step = Step::Overlay;
            // The key and the overlay's Escape each run from a timer of their own, because the
            // overlay's loop runs inside the slot that presses the key.
            QTimer::singleShot(0, &screen_, [&] { screen_.PressKey(vk::Up); });
            QTimer::singleShot(300, &overlay, [&] { overlay.PressKey(vk::Escape); });
            return false;
        case Step::Overlay:
            // Waits until the overlay is fully hidden.
            if (overlay.isVisible() || !overlay.isHidden())
                return false;
            step = Step::Notice;
            // Done is set only once ShowTouchNotice has returned.
            QTimer::singleShot(0, &screen_, [&] {
                dialogs::ShowTouchNotice(&screen_, U("알림"));
                step = Step::Done;
            });
            return false;
        case Step::Notice: return false;
        case Step::Done: return true;
        }
        return false;
    }, vk::Escape);
    EXPECT_FALSE(watchdogFired_);
    // Under 8 s, and the default watchdog of 10 s did not fire.
    EXPECT_LT(ms, 8000);
    EXPECT_FALSE(boxSeen);
    EXPECT_EQ(failure, U("날씨 정보를 가져오지 못했습니다|서버에 문제가 생겼습니다 (HTTP 503)\r127.0.0.1"));
    // One opening, one round of requests, whatever closed over the screen.
    EXPECT_EQ(Count("/v1/search"), 1);
    EXPECT_EQ(Count("/news"), 1);
    EXPECT_EQ(Count("/adline/adline.txt"), 1);
    // The one notice is the test's own; the screen added none.
    EXPECT_EQ(notices_.Messages(), QStringList { U("알림") });
    EXPECT_FALSE(screen_.isVisible());
}

TEST_F(InformationScreenTest, UnknownCityGivesFourUnknownsAndTheRestLoads)
{
    // A problem answer with no current conditions.
    SetAnswer("/ig/api", "<?xml version=\"1.0\"?><xml_api_reply version=\"1\"><weather><problem_cause data=\"\"/>"
                         "</weather></xml_api_reply>");
    Open();
    const QString unknown = U("알수없음");
    EXPECT_EQ(screen_.lbWeatherToday->Caption(), unknown);
    EXPECT_EQ(screen_.lbTodayTemperature->Caption(), unknown);
    EXPECT_EQ(screen_.lbTodayHumidity->Caption(), unknown);
    EXPECT_EQ(screen_.lbWeatherTomorrow->Caption(), unknown);
    // Row 0, since there is no condition for today.
    EXPECT_EQ(screen_.WeatherRow(), 0);
    EXPECT_EQ(screen_.lbADLine->Caption(), U("나리온 2.0 미리 보기"));
}

TEST_F(InformationScreenTest, AbsurdWeatherValuesStayShort)
{
    const QString digits(1000000, QLatin1Char('9'));
    SetAnswer("/ig/api", WeatherXml(U("Seoul"), digits, digits + U("%"), { { "Fri", "Clear" } }).toUtf8());
    Open();
    // Values are cut to MaxShownValue characters, so the label stays narrow.
    EXPECT_EQ(screen_.lbTodayTemperature->Caption(), U("기온 : ") + QString(feeds::MaxShownValue, QLatin1Char('9')) + U("°C"));
    EXPECT_LT(screen_.lbTodayTemperature->width(), 1000);
    EXPECT_EQ(screen_.lbWeatherToday->Caption(), U("오늘은 맑음"));
}

TEST_F(InformationScreenTest, EveryWayOutLeavesAtOnceWhileAServiceStalls)
{
    struct Case {
        const char* name;
        const char* stalled;
        std::function<void()> close;
    };
    // Each case holds one service, waits until the screen has asked it, and then closes the screen
    // in a different way; the close must end the wait at once.
    const Case cases[] = {
        { "Escape", "/ig/api", [this] { screen_.PressKey(vk::Escape); } },
        { "Enter", "/ig/api", [this] { screen_.PressKey(vk::Return); } },
        { "the remote's Back", "/ig/api", [this] { screen_.PressKey(vk::BrowserBack); } },
        { "the window manager's close", "/ig/api", [this] { screen_.close(); } },
        { "Escape while the news waits", "/news", [this] { screen_.PressKey(vk::Escape); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(c.stalled);
        const int before = Count(c.stalled);
        const int ads = Count("/adline/adline.txt");
        watchdogFired_ = false;
        // Ready as soon as the held path's count goes up, so the close comes in the middle of the
        // request.
        const qint64 ms = ShowModalAnd([&] { return Count(c.stalled) > before; }, c.close);
        EXPECT_FALSE(watchdogFired_);
        // 3 s, far below the 10 s watchdog.
        EXPECT_LT(ms, 3000);
        EXPECT_FALSE(screen_.isVisible());
        EXPECT_FALSE(screen_.TimerReload->isActive());
        // The reload timer is stopped and no request is left waiting.
        EXPECT_EQ(screen_.IdHTTP1.Waiting(), 0);
        // Closing is not a failure to show, and what came after it is not asked.
        EXPECT_EQ(WeatherFailure(), QString());
        EXPECT_EQ(screen_.lbNews->Caption(), U("뉴스를 가져옵니다..."));
        EXPECT_EQ(Count("/adline/adline.txt"), ads);
        // Clears the hold for the next case.
        SetAnswer(c.stalled, "");
    }
    EXPECT_EQ(notices_.Count(), 0);
}

TEST_F(InformationScreenTest, AStalledServiceTimesOutAndSaysSo)
{
    Hold("/feed/tz.ashx");
    // Timeouts of 700 ms; the whole opening must stay under 5 s.
    screen_.IdHTTP1.SetConnectTimeout(700);
    screen_.IdHTTP1.SetTotalTimeout(700);
    QElapsedTimer clock;
    clock.start();
    Open();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(screen_.lbLocalDate->Caption(), U("시각을 알 수 없습니다"));
    // A timeout shows in both local-time labels, with the no-answer reason in the time label.
    EXPECT_EQ(screen_.lbLocalTime->Caption(), U("응답이 없습니다"));
    EXPECT_EQ(screen_.lbWeatherToday->Caption(), U("오늘은 비")); // the step before it ran
    EXPECT_EQ(Count("/news"), 1);                                // and the one after it
    EXPECT_EQ(notices_.Count(), 0);
}

TEST_F(InformationScreenTest, ReloadsTimeAndNewsEveryNMinutes)
{
    Open();
    // Ten minutes at 60,000 ms each.
    EXPECT_EQ(screen_.TimerReload->interval(), 10 * 60 * 1000);
    EXPECT_TRUE(screen_.TimerReload->isActive());
    EXPECT_EQ(screen_.Timer1->interval(), 30000);
    const int weather = Count("/ig/api");
    const int tz = Count("/feed/tz.ashx");
    const int news = Count("/news");
    const int ad = Count("/adline/adline.txt");
    SetAnswer("/feed/tz.ashx", "<localtime>2011-10-28 21:30</localtime>");
    screen_.TimerReloadTimer();
    // After a good weather answer the reload asks neither the weather nor the ad line again.
    EXPECT_EQ(Count("/ig/api"), weather);
    EXPECT_EQ(Count("/feed/tz.ashx"), tz + 1);
    EXPECT_EQ(Count("/news"), news + 1);
    EXPECT_EQ(Count("/adline/adline.txt"), ad);
    // 21:30 in the new answer shows as 9 : 30 PM.
    EXPECT_EQ(screen_.lbLocalTime->Caption(), U("9 : 30 PM"));

    // Intervals are clamped: 60 minutes gives 3,600,000 ms, zero and negative minutes give one
    // minute, and 2^30 minutes is capped at one day of 86,400,000 ms instead of being multiplied
    // out.
    for (const auto& [minutes, ms] : { std::pair { 60, 3600000 }, { 0, 60000 }, { -5, 60000 }, { 1 << 30, 86400000 } }) {
        InfoParams.InfoReloadMinutes = minutes;
        EXPECT_EQ(info::ReloadIntervalMs(minutes), ms) << minutes;
    }
}

TEST_F(InformationScreenTest, EscapeStopsTheReloadsAndReopeningRestartsThem)
{
    // The screen counts as ready once the ad line has been asked.
    ShowModalAndPress([this] { return Count("/adline/adline.txt") > 0; }, vk::Escape);
    EXPECT_FALSE(screen_.TimerReload->isActive());
    InfoParams.InfoReloadMinutes = 20;
    // Reopened with 20 minutes; ready once a second ad request has been made and the reload timer
    // runs again.
    ShowModalAndPress([this] {
        return Count("/adline/adline.txt") > 1 && screen_.TimerReload->isActive();
    }, vk::Return);
    EXPECT_FALSE(watchdogFired_);
    EXPECT_EQ(screen_.TimerReload->interval(), 20 * 60 * 1000);
    // Return stops the timer too, and the interval stays at 20 minutes.
    EXPECT_FALSE(screen_.TimerReload->isActive());
}

TEST_F(InformationScreenTest, VolumeKeysOpenTheOverlayAndItsClosingAsksNothingAgain)
{
    TfrmTouchVolume overlay;
    frmTouchVolume = &overlay;
    // Both arrow keys and both volume keys must open the overlay.
    for (const int key : { vk::Up, vk::Down, vk::VolumeDown, vk::VolumeUp }) {
        SCOPED_TRACE(key);
        // Every key starts from the same volume, so the overlay's Up has to raise InfoVolume above
        // 100.
        WriteWaveVolume(100, 100);
        const int weatherBefore = Count("/ig/api"), newsBefore = Count("/news"), adBefore = Count("/adline/adline.txt");
        bool overlaySeen = false;
        bool overlayClosed = false;
        int pollsAfter = 0;
        ShowModalAndPress([&] {
            if (!overlaySeen) {
                if (Count("/adline/adline.txt") == adBefore || screen_.lbADLine->Caption() != U("나리온 2.0 미리 보기"))
                    return false;
                // The overlay runs a loop of its own; the key and its
                // closing come from timers of their own.
                overlaySeen = true;
                QTimer::singleShot(0, &screen_, [&] { screen_.PressKey(key); });
                QTimer::singleShot(300, &overlay, [&] {
                    // Overwritten with whether the overlay really was visible 300 ms after the
                    // key.
                    overlaySeen = overlay.isVisible();
                    overlay.PressKey(vk::Up);
                    overlay.PressKey(vk::Escape);
                    overlayClosed = true;
                });
                return false;
            }
            // A while after the closing, time for anything it started.
            return overlayClosed && ++pollsAfter > 10;
        }, vk::Escape);
        EXPECT_FALSE(watchdogFired_);
        EXPECT_TRUE(overlaySeen);
        EXPECT_EQ(TouchVolume.Title, U("소리 크기"));
        // The overlay gets its title and the screen's alpha of 210.
        EXPECT_EQ(TouchVolume.Alpha, 210);
        EXPECT_GT(screen_.InfoVolume, 100);
        // One opening, one request each; what was loaded stayed on screen.
        EXPECT_EQ(Count("/ig/api"), weatherBefore + 1);
        EXPECT_EQ(Count("/news"), newsBefore + 1);
        EXPECT_EQ(Count("/adline/adline.txt"), adBefore + 1);
        EXPECT_EQ(screen_.lbNews->Caption().count(QLatin1Char('\r')), 7);
    }
}

TEST_F(InformationScreenTest, AnAnswerThatArrivesUnderTheOverlayIsShownAfterIt)
{
    TfrmTouchVolume overlay;
    frmTouchVolume = &overlay;
    // The news answer is held back 800 ms, so the overlay is opened while it is pending.
    Delay("/news", 800);
    bool pressed = false;
    ShowModalAndPress([&] {
        if (!pressed) {
            if (Count("/news") == 0)
                return false;
            pressed = true;
            QTimer::singleShot(0, &screen_, [&] { screen_.PressKey(vk::Up); });
            QTimer::singleShot(200, &overlay, [&] { overlay.PressKey(vk::Escape); });
            return false;
        }
        // Done once the ad line, asked after the news, has been requested and the overlay is gone.
        return Count("/adline/adline.txt") > 0 && !overlay.isVisible();
    }, vk::Escape);
    EXPECT_FALSE(watchdogFired_);
    // Asked once: closing the overlay started no new load.
    EXPECT_EQ(Count("/news"), 1);
    EXPECT_EQ(screen_.lbNewsName->Caption(), U("오늘의 뉴스"));
    EXPECT_EQ(screen_.lbNews->Caption().count(QLatin1Char('\r')), 7);
}

TEST_F(InformationScreenTest, ClicksOpenOnlyWebAddresses)
{
    UrlSink sink;
    // Every scheme an ad could name goes to the sink, so a click on a rejected link would show up
    // in opened.
    for (const char* scheme : { "http", "https", "file", "ftp", "javascript", "mailto" })
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &sink, "Open");
    struct Case {
        const char* ad;
        const char* opened; // nullptr: nothing
    };
    // Only http and https links open; file, javascript and ftp links, a relative path and a
    // missing link all open nothing.
    const Case cases[] = {
        { "<ad>a</ad><link>https://maker.example/x</link>", "https://maker.example/x" },
        { "<ad>a</ad><link>file:///etc/passwd</link>", nullptr },
        { "<ad>a</ad><link>javascript:alert(1)</link>", nullptr },
        { "<ad>a</ad><link>ftp://maker.example/x</link>", nullptr },
        { "<ad>a</ad><link>/adline/relative</link>", nullptr },
        { "<ad>a</ad>", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ad);
        sink.opened.clear();
        SetAnswer("/adline/adline.txt", c.ad);
        Open();
        screen_.lbADLineClick();
        EXPECT_EQ(sink.opened, c.opened ? QStringList { U(c.opened) } : QStringList());
    }
    sink.opened.clear();
    screen_.lbNewsClick();
    // The news label opens the configured news address.
    EXPECT_EQ(sink.opened, QStringList { InfoParams.NewsUrl });
    // Removed so the sink, a local, is never called after the test.
    for (const char* scheme : { "http", "https", "file", "ftp", "javascript", "mailto" })
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST_F(InformationScreenTest, EmptyOrBrokenFeedsKeepTheScreenUsable)
{
    Open();
    const QString adBefore = screen_.lbADLine->Caption();
    SetAnswer("/news", "<html><body>not a feed</body></html>", 200, "text/html");
    SetAnswer("/adline/adline.txt", "", 404);
    // The new address shows as the news name while loading; an answer without a feed title leaves
    // it there.
    InfoParams.NewsUrl = server_.Url(U("/news?second"));
    Open();
    EXPECT_EQ(screen_.lbNews->Caption(), U("내용이 없습니다."));
    EXPECT_EQ(screen_.lbNewsName->Caption(), InfoParams.NewsUrl); // shown while loading, kept
    // A 404 for the ad file leaves the previous ad line in place.
    EXPECT_EQ(screen_.lbADLine->Caption(), adBefore);
    // An ad file without an ad element empties the line.
    SetAnswer("/adline/adline.txt", "<link>http://a.example/</link>");
    Open();
    EXPECT_EQ(screen_.lbADLine->Caption(), QString());
    EXPECT_EQ(screen_.AdLineTarget(), U("http://a.example/"));
    // A page that is not a feed counts as empty content, not as a failure.
    EXPECT_FALSE(screen_.lbNewsFailureReason->isVisible());
    EXPECT_EQ(notices_.Count(), 0);
}

TEST_F(InformationScreenTest, ANewsFeedThatCannotBeHadSaysWhy)
{
    QString refused;
    {
        LocalHttpServer gone;
        // The server is destroyed at the end of this scope, leaving an address where nobody
        // listens.
        refused = gone.Url(U("/rss"));
    }
    struct Case {
        QString url;
        const char* reason; // nullptr: no failure, "내용이 없습니다."
    };
    // A 404, a refused connection and an address without a scheme each give a reason; the HTTP
    // failures add the host after a carriage return, and the address without a scheme does not. A
    // blank address counts as empty content.
    const Case cases[] = {
        { server_.Url(U("/no-such-feed")), "찾는 내용이 서버에 없습니다 (HTTP 404)\r127.0.0.1" },
        { refused, "연결할 수 없습니다\r127.0.0.1" },
        { U("news.example/rss"), "웹 주소가 아닙니다" },
        { U("  "), nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        InfoParams.NewsUrl = c.url;
        const int ads = Count("/adline/adline.txt");
        Open();
        if (c.reason) {
            EXPECT_EQ(screen_.lbNews->Caption(), U("뉴스를 가져오지 못했습니다"));
            EXPECT_TRUE(screen_.lbNewsFailureReason->isVisible());
            EXPECT_EQ(screen_.lbNewsFailureReason->Caption(), U(c.reason));
        } else {
            EXPECT_EQ(screen_.lbNews->Caption(), U("내용이 없습니다."));
            EXPECT_FALSE(screen_.lbNewsFailureReason->isVisible());
        }
        // The ad line is still asked after each news failure.
        EXPECT_EQ(Count("/adline/adline.txt"), ads + 1);
    }
    // A good feed again clears the failure.
    InfoParams.NewsUrl = server_.Url(U("/news"));
    Open();
    EXPECT_FALSE(screen_.lbNewsFailureReason->isVisible());
    EXPECT_EQ(screen_.lbNews->Caption().count(QLatin1Char('\r')), 7);
    EXPECT_EQ(notices_.Count(), 0);
}

// The screen in front of Open-Meteo: answers recorded in the shape its
// documentation gives, served by the local server.
class OpenMeteoScreenTest : public InformationScreenTest {
protected:
    void SetUp() override
    {
        // Runs the base setup first and then switches the weather to Open-Meteo on the same
        // server.
        InformationScreenTest::SetUp();
        feeds::TFeedHosts& hosts = feeds::FeedHosts();
        hosts.WeatherService = feeds::TWeatherService::OpenMeteo;
        hosts.Geocoding = hosts.Forecast = server_.Url(QString());
        // Friday 28 October 2011, five past midnight UTC.
        screen_.Now = [] { return QDateTime(QDate(2011, 10, 28), QTime(0, 5), Qt::UTC); };
        ServeSeoul();
    }

    void ServeSeoul()
    {
        SetAnswer("/v1/search", testfeeds::SeoulGeocoding(), 200, "application/json; charset=utf-8");
        // The current temperature of 3.2 shows as 3 °C; the daily weather codes 0 and 61 give
        // clear today and rain tomorrow.
        SetAnswer("/v1/forecast", testfeeds::ForecastJson(3.2, 55, 0, QDate(2011, 10, 28), { 0, 61, 3, 3, 3, 3, 3 }), 200,
                  "application/json; charset=utf-8");
    }

    void ExpectSeoulWeather()
    {
        EXPECT_EQ(screen_.lbCityname->Caption(), U("서울 날씨"));
        EXPECT_EQ(screen_.lbWeatherToday->Caption(), U("오늘은 맑음"));
        EXPECT_EQ(screen_.lbTodayTemperature->Caption(), U("기온 : 3°C"));
        EXPECT_EQ(screen_.lbTodayHumidity->Caption(), U("습도 : 55%"));
        EXPECT_EQ(screen_.lbWeatherTomorrow->Caption(), U("내일은 비"));
        EXPECT_EQ(screen_.WeatherRow(), 1);
    }
};

TEST_F(OpenMeteoScreenTest, SeoulAndNewYork)
{
    Open();
    EXPECT_EQ(notices_.Count(), 0);
    EXPECT_EQ(WeatherFailure(), QString());
    // One result, in English, as JSON.
    EXPECT_EQ(Target("/v1/search"), "/v1/search?name=seoul&count=1&language=en&format=json");
    // The forecast uses the geocoder's coordinates, with four decimals each.
    EXPECT_EQ(Target("/v1/forecast"), "/v1/forecast?latitude=37.5660&longitude=126.9784&current=temperature_2m,"
                                      "relative_humidity_2m,weather_code&daily=weather_code&timezone=auto&forecast_days=7");
    ExpectSeoulWeather();
    EXPECT_EQ(screen_.lbLocalDate->Caption(), U("2011-10-28"));
    // The time is computed from the clock: 00:05 UTC plus Seoul's nine hours gives 9 : 5 AM.
    EXPECT_EQ(screen_.lbLocalTime->Caption(), U("9 : 5 AM"));
    EXPECT_TRUE(screen_.lbWeatherCredit->isVisible());
    EXPECT_EQ(screen_.lbWeatherCredit->Caption(), U("Weather data by Open-Meteo.com"));
    EXPECT_EQ(Count("/feed/tz.ashx"), 0);
    // The XML weather and time services are not asked in this mode.
    EXPECT_EQ(Count("/ig/api"), 0);
    EXPECT_EQ(screen_.lbADLine->Caption(), U("나리온 2.0 미리 보기"));

    InfoParams.CityName = U("new york");
    InfoParams.CityLabel = U("뉴욕");
    SetAnswer("/v1/search", testfeeds::NewYorkGeocoding(), 200, "application/json");
    // The New York forecast starts on the day before the computer's Friday, so days are matched by
    // date and Friday is its second entry, 71; -1.5 shows as -2.
    SetAnswer("/v1/forecast", testfeeds::ForecastJson(-1.5, 80, 73, QDate(2011, 10, 27), { 3, 71, 71 }, "America/New_York"), 200,
              "application/json");
    Open();
    EXPECT_EQ(Target("/v1/search"), "/v1/search?name=new%20york&count=1&language=en&format=json");
    EXPECT_TRUE(Target("/v1/forecast").startsWith("/v1/forecast?latitude=40.7143&longitude=-74.0060&"));
    EXPECT_EQ(screen_.lbCityname->Caption(), U("뉴욕 날씨"));
    EXPECT_EQ(screen_.lbTodayTemperature->Caption(), U("기온 : -2°C"));
    EXPECT_EQ(screen_.lbTodayHumidity->Caption(), U("습도 : 80%"));
    // The computer's Friday is the Friday of New York's forecast.
    EXPECT_EQ(screen_.lbWeatherToday->Caption(), U("오늘은 눈"));
    EXPECT_EQ(screen_.lbWeatherTomorrow->Caption(), U("내일도 눈"));
    EXPECT_EQ(screen_.lbLocalDate->Caption(), U("2011-10-27"));
    // 00:05 UTC minus New York's four hours gives 8 : 5 PM on the previous day.
    EXPECT_EQ(screen_.lbLocalTime->Caption(), U("8 : 5 PM"));
}

TEST_F(OpenMeteoScreenTest, AnUnknownCityReadsUnknown)
{
    // No city set at all asks the geocoder nothing and reads the same.
    InfoParams.CityName = U("  ");
    Open();
    // Blank after trimming, so the geocoder is not asked.
    EXPECT_EQ(Count("/v1/search"), 0);
    EXPECT_EQ(screen_.lbWeatherToday->Caption(), U("알수없음"));

    InfoParams.CityName = U("atlantis");
    SetAnswer("/v1/search", testfeeds::NoPlaceGeocoding(), 200, "application/json");
    Open();
    EXPECT_EQ(Count("/v1/search"), 1);
    EXPECT_EQ(notices_.Count(), 0);
    EXPECT_EQ(WeatherFailure(), QString());
    const QString unknown = U("알수없음");
    EXPECT_EQ(screen_.lbWeatherToday->Caption(), unknown);
    EXPECT_EQ(screen_.lbTodayTemperature->Caption(), unknown);
    EXPECT_EQ(screen_.lbTodayHumidity->Caption(), unknown);
    EXPECT_EQ(screen_.lbWeatherTomorrow->Caption(), unknown);
    // With no place found, the time labels stay empty and no forecast is asked.
    EXPECT_EQ(screen_.lbLocalDate->Caption(), QString());
    EXPECT_EQ(screen_.lbLocalTime->Caption(), QString());
    EXPECT_EQ(Count("/v1/forecast"), 0);
    EXPECT_EQ(screen_.lbNewsName->Caption(), U("오늘의 뉴스")); // the rest loads
}

TEST_F(OpenMeteoScreenTest, FailuresBeforeAnyGoodAnswerAreShownInTheScreen)
{
    struct Case {
        const char* name;
        const char* path;
        QByteArray body;
        int status;
        bool hold;
        const char* reason; // on the screen
        const char* logged; // in the log, the technical text
    };
    // Each case breaks one request; the screen shows a short reason, and the log gets one line
    // with the technical cause, such as the parser's complaint, the server's reason or the failing
    // path.
    const Case cases[] = {
        { "malformed geocoding", "/v1/search", "{\"results\":[{\"name\":", 200, false, "응답을 읽을 수 없습니다", "not JSON" },
        { "malformed forecast", "/v1/forecast", "<html>oops</html>", 200, false, "응답을 읽을 수 없습니다", "not JSON" },
        { "refused forecast", "/v1/forecast", R"({"error":true,"reason":"Cannot initialize WeatherVariable"})", 400, false,
          "서버가 요청을 거절했습니다 (HTTP 400)", "Cannot initialize WeatherVariable" },
        { "forecast times out", "/v1/forecast", "", 200, true, "응답이 없습니다", "timed out" },
        { "geocoder down", "/v1/search", "", 503, false, "서버에 문제가 생겼습니다 (HTTP 503)", "/v1/search" },
    };
    screen_.IdHTTP1.SetConnectTimeout(600);
    screen_.IdHTTP1.SetTotalTimeout(600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServeSeoul();
        InfoParams.CityName = QString::fromLatin1(c.name); // a city not located before
        SetAnswer(c.path, c.body, c.status, "application/json");
        if (c.hold)
            Hold(c.path);
        const int news = Count("/news");
        const int searches = Count("/v1/search");
        // Captures the info log category for this case only.
        const LogCapture log("kivora.info");
        Open();
        EXPECT_EQ(WeatherFailure(), U("날씨 정보를 가져오지 못했습니다|") + U(c.reason) + U("\r127.0.0.1"));
        ASSERT_EQ(log.Lines().size(), 1);
        EXPECT_TRUE(log.Lines()[0].contains(U(c.logged))) << log.Lines()[0].toStdString();
        // A place not found is not asked for again for the local time.
        EXPECT_EQ(Count("/v1/search"), searches + 1);
        EXPECT_EQ(Count("/news"), news + 1); // the rest goes on
    }
    EXPECT_EQ(notices_.Count(), 0);
}

TEST_F(OpenMeteoScreenTest, AFailureAfterASuccessKeepsTheLastGoodWeather)
{
    Open();
    ExpectSeoulWeather();
    const int searches = Count("/v1/search");
    screen_.IdHTTP1.SetConnectTimeout(600);
    screen_.IdHTTP1.SetTotalTimeout(600);
    // Three failures after a good reading: a cut-off JSON, a server error and no answer at all;
    // each keeps the last weather and shows no failure.
    for (const auto& [body, status] : { std::pair { QByteArray("{\"current\":"), 200 },
                                        { QByteArray("Internal Server Error"), 500 }, { QByteArray(), -1 } }) {
        SCOPED_TRACE(body.constData());
        // -1 marks the case that is held.
        if (status < 0)
            Hold("/v1/forecast");
        else
            SetAnswer("/v1/forecast", body, status, "application/json");
        // Blanked so the check below proves that the screen wrote the kept weather back.
        screen_.lbWeatherToday->SetCaption(QString());
        const int forecasts = Count("/v1/forecast");
        Open();
        EXPECT_EQ(WeatherFailure(), QString());
        EXPECT_EQ(Count("/v1/forecast"), forecasts + 1);
        ExpectSeoulWeather();
        EXPECT_EQ(screen_.lbLocalTime->Caption(), U("9 : 5 AM"));
    }
    // The place is located once per run; the reload asks nothing for the time.
    EXPECT_EQ(Count("/v1/search"), searches);
    // 12:40 UTC is 9 : 40 PM in Seoul; the reload works this out without asking the forecast.
    screen_.Now = [] { return QDateTime(QDate(2011, 10, 28), QTime(12, 40), Qt::UTC); };
    const int forecasts = Count("/v1/forecast");
    screen_.TimerReloadTimer();
    EXPECT_EQ(screen_.lbLocalTime->Caption(), U("9 : 40 PM"));
    EXPECT_EQ(Count("/v1/forecast"), forecasts);
    EXPECT_EQ(Count("/v1/search"), searches);
}

TEST(InformationLayout, DatesAndPanel)
{
    EXPECT_EQ(info::MonthText(QDate(2011, 10, 28)), U("October | 2011"));
    EXPECT_EQ(info::DayText(QDate(2011, 10, 28)), U("28 (금)"));
    EXPECT_EQ(info::DayText(QDate(2011, 10, 30)), U("30 (일)"));
    EXPECT_EQ(info::DayText(QDate(2012, 1, 7)), U("7 (토)"));
    EXPECT_EQ(info::MonthText(QDate(2012, 1, 7)), U("January | 2012"));
    // Centred by halving in integers: (1920 - 868) / 2 = 526 and (1080 - 670) / 2 = 205.
    EXPECT_EQ(info::PanelOrigin({ 1920, 1080 }, { 868, 670 }), QPoint(526, 205));
    EXPECT_EQ(info::PanelOrigin({ 1024, 768 }, { 868, 670 }), QPoint(78, 49));
    // A monitor smaller than the panel: truncated toward zero.
    EXPECT_EQ(info::PanelOrigin({ 800, 600 }, { 868, 670 }), QPoint(-34, -35));
    // (867 - 868) / 2 and (669 - 670) / 2 are both -1 / 2, which C++ integer division truncates to
    // 0.
    EXPECT_EQ(info::PanelOrigin({ 867, 669 }, { 868, 670 }), QPoint(0, 0));
}

#include "InformationScreenTest.moc"
