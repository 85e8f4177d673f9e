#pragma once
#include "feeds/WeatherSource.h"
#include "info/InfoLabel.h"
#include "net/HttpClient.h"
#include "toolkit/Form.h"
#include "toolkit/ImageBox.h"
#include "toolkit/Shape.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

class QTimer;

// What the main screen puts in before each opening of the weather-and-news
// screen.
struct TTouchInforType {
    QString FontName;
    std::int32_t FontSize = 30;       // handed on to the volume overlay
    std::uint32_t MenuColor = 0;      // 0x00BBGGRR, the window's colour
    QString CityLabel;                // the city name shown
    QString CityName;                 // the English name sent to the services
    std::int32_t Alpha = 255;         // 255: opaque
    QString NewsUrl;
    std::int32_t InfoReloadMinutes = 30;
    std::int32_t MonitorLeft = 1;     // left edge + 1
    std::int32_t MonitorWidth = 0;
    std::int32_t MonitorHeight = 0;
};
extern TTouchInforType InfoParams;

extern const char* const MonthNames[12];
extern const char* const KoreanWeekdays[7]; // Sunday first

namespace info {
// Where the panel goes in the window: centred, truncating toward zero.
QPoint PanelOrigin(QSize window, QSize panel);
// The reload timer's interval: minutes, at least one.
int ReloadIntervalMs(std::int32_t reloadMinutes);
// "October | 2011" and "28 (금)".
QString MonthText(const QDate& date);
QString DayText(const QDate& date);
} // namespace info

// The weather-and-news screen: today's date and a clock, the weather and
// local time of one city, the headlines of one news feed and the maker's
// one-line announcement, over the whole info monitor. Enter or Escape
// closes it; Up, Down and the volume keys open the volume overlay.
class TfrmInformation : public toolkit::Form {
    Q_OBJECT
public:
    explicit TfrmInformation(QWidget* parent = nullptr);
    ~TfrmInformation() override;

    void FormCreate();
    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void Timer1Timer();
    void TimerReloadTimer();
    void lbNewsClick();
    void lbADLineClick();

    void ShowDate();
    // False when the request failed (the user has been told, unless the
    // screen cancelled it); the activation goes no further then.
    bool ShowWeather(const QString& city);
    // The localtime of the time-zone service's answer; false as ShowWeather.
    bool LocalTimeText(const QString& city, QString& result);
    bool ShowLocalTime(const QString& city);
    void ShowNews(const QString& url);
    void ShowAdLine();
    void ShowVolumeOverlay();

    QWidget* pnWeather;
    info::InfoLabel* lbMonth;
    info::InfoLabel* lbDay;
    toolkit::TShape* Shape3;
    info::InfoLabel* lbTime;
    toolkit::TShape* Shape2;
    toolkit::TImageBox* imgWeatherToday;
    info::InfoLabel* lbCityname;
    info::InfoLabel* lbLocalDate;
    info::InfoLabel* lbLocalTime;
    info::InfoLabel* lbWeatherToday;
    info::InfoLabel* lbTodayTemperature;
    info::InfoLabel* lbTodayHumidity;
    toolkit::TShape* Shape1;
    info::InfoLabel* lbWeatherTomorrow;
    // The weather service's credit, where its terms ask for one.
    info::InfoLabel* lbWeatherCredit;
    info::InfoLabel* lbNewsName;
    toolkit::TShape* Shape4;
    info::InfoLabel* lbNews;
    toolkit::TShape* Shape5;
    info::InfoLabel* lbADLine;
    QTimer* Timer1;
    QTimer* TimerReload;

    // Weather and time-zone requests: no redirects, the documented headers.
    net::HttpClient IdHTTP1;
    // The weather service behind IdHTTP1; remembers places and the last
    // good weather of each city for the run.
    feeds::WeatherSource Weather { IdHTTP1 };

    std::uint8_t InfoVolume = 0;
    QString NewsTarget() const { return newsTarget_; }
    QString AdLineTarget() const { return adTarget_; }
    // The row of the weather picture on show; 0 before the first.
    int WeatherRow() const { return weatherRow_; }

    // The clock the screen reads; tests put a fixed one in.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

private:
    bool StillCurrent(int activation) const;
    void CancelRequests();
    void SetFaces(const QString& face);

    // News and the ad line: redirects followed, as any download.
    net::HttpClient feedClient_;
    QString newsTarget_;
    QString adTarget_;
    int weatherRow_ = 0;
    int activation_ = 0;
};

extern TfrmInformation* frmInformation;

// Opens the weather-and-news screen from the settings on the info monitor
// and returns when it closes. The main menu's "날씨와 뉴스" calls this.
void ShowInformationScreen();
