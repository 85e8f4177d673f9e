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
// one-line announcement, over the whole info monitor. Enter, Escape or Back
// closes it, also while a request waits; Up, Down and the volume keys open
// the volume overlay. Each opening asks the services once (the reload timer
// asks again); an activation that follows a modal child's closing only lays
// the screen out. A service that fails says so inside the screen, where its
// answer would have been, and the others are asked all the same.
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
    // False when the request failed: the weather area says so then (unless
    // the screen cancelled it).
    bool ShowWeather(const QString& city);
    // The localtime of the time-zone service's answer; false when the
    // request failed, and reason says why in Korean (empty when cancelled).
    bool LocalTimeText(const QString& city, QString& result, QString& reason);
    // False when the local time could not be had: its labels say so then.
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
    // In place of the weather when it could not be had: what failed, and
    // on smaller lines why and which server.
    info::InfoLabel* lbWeatherFailure;
    info::InfoLabel* lbWeatherFailureReason;
    info::InfoLabel* lbNewsName;
    toolkit::TShape* Shape4;
    info::InfoLabel* lbNews;
    // Under lbNews when the feed could not be downloaded: why, and which server.
    info::InfoLabel* lbNewsFailureReason;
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

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void LayOut();
    void LoadEverything(int opening);
    bool StillCurrent(int opening) const;
    void CancelRequests();
    void SetFaces(const QString& face);
    void ShowWeatherFailure(const QString& reason, const QString& server);
    void ShowWeatherLabels(bool shown);
    void ShowNewsFailure(const QString& reason, const QString& server);
    void Leave();

    // News and the ad line: redirects followed, as any download.
    net::HttpClient feedClient_;
    QString newsTarget_;
    QString adTarget_;
    int weatherRow_ = 0;
    int layouts_ = 0;
    // Counts openings: what an earlier one asked and gets back late is not shown.
    int opening_ = 0;
    // This showing has asked its services; cleared when the screen hides.
    bool loaded_ = false;
    bool weatherFailed_ = false;
};

extern TfrmInformation* frmInformation;

// Opens the weather-and-news screen from the settings on the info monitor
// and returns when it closes. The main menu's "날씨와 뉴스" calls this.
void ShowInformationScreen();
