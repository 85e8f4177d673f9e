/*
 * Checks the main menu's weather-and-news row and the version check made when the screen first
 * activates, with every feed host pointed at a local HTTP server. Without a connection the row
 * only shows a message and sends no request. With a connection it fills the information screen's
 * parameters from the settings and returns to idle once that screen is closed. The version test
 * counts server requests to show that only the first activation asks, and that neither a disabled
 * check nor an offline start asks at all.
 */
#include "ShellFixture.h"

#include "feeds/FeedHosts.h"
#include "info/InformationScreen.h"
#include "shell/ShellState.h"
#include "platform/Connection.h"

#include "LocalHttpServer.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

class WeatherAndNewsRow : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        frmInformation = &info_;
        // Copies the hosts so that TearDown can restore them once the tests have rewritten them.
        saved_ = feeds::FeedHosts();
        // Geocoding, forecast and maker site all go to the local server's root, so every request
        // the screen makes is counted there.
        feeds::FeedHosts().Geocoding = feeds::FeedHosts().Forecast = feeds::FeedHosts().MakerSite = server_.Url(QString());
        // A stub JSON answer for the geocoding search path.
        server_.Serve("/v1/search", 200, "application/json", R"({"generationtime_ms":0.4})");
    }
    void TearDown() override
    {
        feeds::FeedHosts() = saved_;
        // nullopt ends the connection state forced by the tests.
        SetConnectedForTests(std::nullopt);
        frmInformation = nullptr;
        ShellFixture::TearDown();
    }

    testsupport::LocalHttpServer server_;
    TfrmInformation info_;
    feeds::TFeedHosts saved_;
};

TEST_F(WeatherAndNewsRow, WithoutAConnectionItSaysSoAndOpensNothing)
{
    // CheckVersionAtStart 0 turns the start-up check off, so any request counted could only come
    // from the row.
    auto screen = Create([](TSettings& s) { s.CheckVersionAtStart = 0; });
    SetConnectedForTests(false);
    std::string said;
    auto script = Script();
    // Row 5 is the weather-and-news row; without a connection the message comes next and the
    // information screen never shows.
    EXPECT_EQ(script.Run({ MenuRow(5), Message(&said) }, [&] { screen->MainMenu(); }), 2);
    EXPECT_EQ(said, "인터넷에 연결하지 않아 내용을 표시하지 못할 수도 있습니다.");
    EXPECT_EQ(server_.RequestCount(), 0);
    EXPECT_TRUE(script.Unexpected().empty());
}

TEST_F(WeatherAndNewsRow, OpensTheScreenFromTheSettingsAndReturnsToIdle)
{
    auto screen = Create([](TSettings& s) {
        s.CheckVersionAtStart = 0;
        s.CityLabel.Set(QString::fromUtf8("부산"));
        s.CityName.Set(QStringLiteral("busan"));
        s.InfoReloadMinutes = 15;
        s.MenuColor = 0x00302010;
        s.Transparency = 0; // the screen is blended all the same
    });
    SetConnectedForTests(true);
    // Set on the live settings after Create, so the value reaches the parameters without passing
    // through the file.
    Settings.NewsUrl.Set(server_.Url(QStringLiteral("/news")));
    // The information screen is watched in place of the browser so that the script can answer it.
    auto script = DialogScript({ &menu_, &question_, &message_, &info_ });
    bool looked = false;
    const int answered = script.Run({ MenuRow(5), Expected { &info_,
                                                              [&] {
                                                                  looked = true;
                                                                  EXPECT_EQ(InfoParams.CityLabel, QString::fromUtf8("부산"));
                                                                  EXPECT_EQ(InfoParams.CityName, QStringLiteral("busan"));
                                                                  // 210 even though Transparency is 0.
                                                                  EXPECT_EQ(InfoParams.Alpha, 210);
                                                                  EXPECT_EQ(InfoParams.InfoReloadMinutes, 15);
                                                                  EXPECT_EQ(InfoParams.MenuColor, 0x00302010u);
                                                                  EXPECT_EQ(InfoParams.NewsUrl, Settings.NewsUrl.Get());
                                                                  // The monitor fields come from MonitorTable[1],
                                                                  // which Create sets to 1920 x 1080 at left 1.
                                                                  EXPECT_EQ(InfoParams.MonitorWidth, 1920);
                                                                  EXPECT_EQ(InfoParams.MonitorHeight, 1080);
                                                                  EXPECT_EQ(InfoParams.MonitorLeft, 1);
                                                              },
                                                              [&] { info_.PressKey(27); } } },
                                    [&] { screen->MainMenu(); });
    EXPECT_EQ(answered, 2);
    EXPECT_TRUE(looked);
    EXPECT_FALSE(info_.isVisible());
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_TRUE(script.Unexpected().empty());
}

TEST_F(WeatherAndNewsRow, TheFirstActivationAnnouncesANewerVersionOnce)
{
    server_.Serve("/version_info/kivora.ver", 200, "text/xml",
                  "<version><major>1</major><minor>0</minor><release>2</release><build>0</build></version>");
    SetConnectedForTests(true);
    std::string said;
    auto script = Script();
    std::unique_ptr<TfrmKivora> screen;
    // Create() activates the screen once; the check answers from the loop.
    const int answered = script.Run({ Message(&said) }, [&] {
        screen = Create();
        QElapsedTimer clock;
        clock.start();
        // Pumps events for up to 6 seconds until the message has been read, since the check
        // answers from the event loop.
        while (said.empty() && clock.elapsed() < 6000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // A second activation followed by ten short pumps gives a repeated check time to show a
        // message or send a request; the counts below rule both out.
        screen->FormActivate(); // later activations ask nothing
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    });
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(said, "나리온 새로운 버전이 나왔습니다!");
    EXPECT_EQ(server_.RequestCount(), 1);

    // Switched off, or offline at start: no request at all.
    for (const bool connected : { true, false }) {
        SetConnectedForTests(connected);
        // Connected with the check off, then offline with it on: neither case may add to the one
        // request.
        auto other = Create([connected](TSettings& s) { s.CheckVersionAtStart = connected ? 0 : -1; });
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(server_.RequestCount(), 1);
    }
}

} // namespace
