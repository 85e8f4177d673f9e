/*
 * Runs the information screen: a window that fills one monitor and centres a panel with the date,
 * a clock, a city's weather and local time, news headlines and an ad line. ShowInformationScreen
 * copies the settings into InfoParams and shows the screen modally. FormActivate lays it out on
 * each activation, but loads only once per showing: date, weather, local time, news, then the ad
 * line. Each network step is checked against the opening_ counter, so a screen hidden or reopened
 * meanwhile drops late results. Timer1 refreshes the clock and TimerReload reloads the feeds;
 * hiding the screen or Leave stops the reload timer and aborts both HTTP clients.
 */
#include "info/InformationScreen.h"

#include "audio/engine/device/WaveVolume.h"
#include "dialogs/touch_Volume.h"
#include "feeds/FeedHosts.h"
#include "feeds/LocalTime.h"
#include "feeds/NewsFeed.h"
#include "feeds/Weather.h"
#include "net/FetchUrlText.h"
#include "platform/Monitors.h"
#include "platform/Shell.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "text/TextHelpers.h"
#include "toolkit/Colors.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>

// Filled by ShowInformationScreen before every showing; the screen reads its settings only from
// here.
TTouchInforType InfoParams;
// The single screen instance; while it is null, ShowInformationScreen does nothing.
TfrmInformation* frmInformation = nullptr;

const char* const MonthNames[12] = { "January", "February", "March", "April", "May", "June",
                                     "July", "August", "September", "October", "November", "December" };
// Sunday first, because Qt numbers weekdays Monday 1 to Sunday 7 and DayText takes dayOfWeek
// modulo 7.
const char* const KoreanWeekdays[7] = { "일", "월", "화", "수", "목", "금", "토" };

namespace info {

// Example: a 1920 x 1080 window and the 868 x 670 panel give (526, 205). A window narrower than
// the panel gives a negative x, such as (800 - 868) / 2 = -34.
QPoint PanelOrigin(QSize window, QSize panel)
{
    // C++ division truncates toward zero, as the layout asks.
    return { (window.width() - panel.width()) / 2, (window.height() - panel.height()) / 2 };
}

// Example: 30 minutes gives 1,800,000 ms. Zero or a negative value becomes 1 minute (60,000 ms).
// The 1440-minute cap gives 86,400,000 ms, which fits in an int.
int ReloadIntervalMs(std::int32_t reloadMinutes)
{
    // The settings screen offers 10..60 minutes; a damaged file must not
    // make the screen hammer the feeds, nor overflow the interval.
    const int minutes = std::clamp<std::int32_t>(reloadMinutes, 1, 24 * 60);
    return minutes * 60 * 1000;
}

QString MonthText(const QDate& date)
{
    // month() runs 1..12, so a valid date indexes 0..11. Example: 2011-10-28 gives "October |
    // 2011".
    return QLatin1String(MonthNames[date.month() - 1]) + QStringLiteral(" | ") + QString::number(date.year());
}

QString DayText(const QDate& date)
{
    // Example: Friday the 28th has dayOfWeek 5, giving "28 (금)". Sunday is 7 % 7 = 0, the first
    // entry.
    return QString::number(date.day()) + QStringLiteral(" (")
        + QString::fromUtf8(KoreanWeekdays[date.dayOfWeek() % 7]) + QLatin1Char(')');
}

} // namespace info

namespace {

Q_LOGGING_CATEGORY(lcInfo, "kivora.info", QtInfoMsg)

constexpr QSize PanelSize(868, 670);

// Texts from the network are cut for showing: a broken or hostile answer
// must not stretch a label over the screen or make laying it out slow.
QString Shown(const QString& text, int maxChars)
{
    // left() counts UTF-16 units and drops the tail with no mark.
    return text.left(maxChars);
}
constexpr int MaxNameChars = 80;
constexpr int MaxAdChars = 120;
constexpr int MaxLocalTimeChars = 40;

// Each setter refits the label, but InfoLabel defers measuring until its window is visible, so
// building labels here stays cheap.
info::InfoLabel* MakeLabel(QWidget* parent, int left, int top, int pixels, bool bold = false)
{
    auto* label = new info::InfoLabel(parent);
    label->move(left, top);
    label->SetPixelHeight(pixels);
    label->SetBold(bold);
    return label;
}

toolkit::TShape* MakeLine(QWidget* parent, QRect area)
{
    auto* shape = new toolkit::TShape(toolkit::TShape::Kind::Rectangle, parent);
    shape->SetBrushColor(Qt::white);
    shape->SetPenColor(Qt::white);
    shape->setGeometry(area);
    return shape;
}

} // namespace

// Every child is placed at fixed pixels inside the 868 x 670 panel. Timer1 starts at once, while
// TimerReload gets its interval only in FormActivate. FormCreate runs last, once all labels exist.
TfrmInformation::TfrmInformation(QWidget* parent) : Form(parent)
{
    setWindowTitle(QString::fromUtf8("정보"));
    resize(886, 689);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);

    pnWeather = new QWidget(this);
    pnWeather->resize(PanelSize);

    lbMonth = MakeLabel(pnWeather, 16, -3, 32);
    lbDay = MakeLabel(pnWeather, 16, 56, 64);
    Shape3 = MakeLine(pnWeather, QRect(21, 153, 262, 1));
    lbTime = MakeLabel(pnWeather, 21, 171, 37, true);
    lbTime->SetFontFace(QStringLiteral("Verdana"));
    Shape2 = MakeLine(pnWeather, QRect(283, 2, 1, 260));
    imgWeatherToday = new toolkit::TImageBox(pnWeather);
    imgWeatherToday->setGeometry(307, 10, 230, 230);
    imgWeatherToday->SetFit({ .stretch = true, .proportional = true, .center = true });
    lbCityname = MakeLabel(pnWeather, 551, 0, 32, true);
    lbLocalDate = MakeLabel(pnWeather, 587, 48, 24, true);
    lbLocalTime = MakeLabel(pnWeather, 587, 85, 24, true);
    lbWeatherToday = MakeLabel(pnWeather, 551, 126, 35);
    lbTodayTemperature = MakeLabel(pnWeather, 551, 176, 24);
    lbTodayTemperature->SetCaption(QString::fromUtf8("기온"));
    lbTodayHumidity = MakeLabel(pnWeather, 551, 176, 24);
    // Temperature and humidity share row 176. Anchored at 849, the lines' right end, humidity
    // grows leftward toward the temperature.
    lbTodayHumidity->AnchorRight(849);
    lbTodayHumidity->SetCaption(QString::fromUtf8("습도"));
    Shape1 = MakeLine(pnWeather, QRect(551, 216, 298, 5));
    lbWeatherTomorrow = MakeLabel(pnWeather, 551, 229, 27);
    lbWeatherCredit = MakeLabel(pnWeather, 551, 266, 14);
    lbWeatherCredit->AnchorRight(849);
    lbWeatherCredit->hide();
    // Over the picture and the weather labels, which give way to it; large
    // enough to read from the sofa.
    lbWeatherFailure = MakeLabel(pnWeather, 307, 140, 32, true);
    lbWeatherFailureReason = MakeLabel(pnWeather, 307, 188, 28);
    lbWeatherFailure->hide();
    lbWeatherFailureReason->hide();
    lbNewsName = MakeLabel(pnWeather, 21, 290, 37);
    Shape4 = MakeLine(pnWeather, QRect(21, 345, 828, 1));
    lbNews = MakeLabel(pnWeather, 21, 358, 32);
    lbNews->SetHandCursor(true);
    lbNewsFailureReason = MakeLabel(pnWeather, 21, 406, 28);
    lbNewsFailureReason->hide();
    Shape5 = MakeLine(pnWeather, QRect(21, 632, 828, 1));
    lbADLine = MakeLabel(pnWeather, 21, 643, 21);
    lbADLine->SetHandCursor(true);
    lbWeatherCredit->SetCaption(QStringLiteral("Weather data by Open-Meteo.com"));
    lbADLine->SetCaption(QString::fromUtf8("나리온 — 거실의 미디어 센터"));
    connect(lbNews, &info::InfoLabel::Clicked, this, &TfrmInformation::lbNewsClick);
    connect(lbADLine, &info::InfoLabel::Clicked, this, &TfrmInformation::lbADLineClick);

    IdHTTP1.SetFollowRedirects(false);
    IdHTTP1.SetAccept(QStringLiteral("text/html, */*"));
    IdHTTP1.SetUserAgent(QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));

    Timer1 = new QTimer(this);
    // The clock is refreshed every 30 seconds.
    Timer1->setInterval(30000);
    connect(Timer1, &QTimer::timeout, this, &TfrmInformation::Timer1Timer);
    Timer1->start();
    TimerReload = new QTimer(this);
    connect(TimerReload, &QTimer::timeout, this, &TfrmInformation::TimerReloadTimer);

    FormCreate();
}

// The pointer is cleared only if it is this instance, so ShowInformationScreen never uses a
// destroyed screen.
TfrmInformation::~TfrmInformation()
{
    if (frmInformation == this)
        frmInformation = nullptr;
}

void TfrmInformation::FormCreate()
{
    for (info::InfoLabel* label : { lbCityname, lbMonth, lbDay, lbWeatherToday, lbWeatherTomorrow, lbNewsName, lbNews })
        label->SetCaption(QString());
}

// lbMonth, lbTime (Verdana), the local-time labels and the credit line keep their own faces.
void TfrmInformation::SetFaces(const QString& face)
{
    for (info::InfoLabel* label : { lbDay, lbCityname, lbWeatherToday, lbTodayTemperature, lbTodayHumidity,
                                    lbWeatherTomorrow, lbWeatherFailure, lbWeatherFailureReason, lbNewsName, lbNews,
                                    lbNewsFailureReason, lbADLine })
        label->SetFontFace(face);
}

bool TfrmInformation::StillCurrent(int opening) const
{
    // False after a later FormActivate has raised opening_, or once the screen is hidden; the
    // caller then stops its sequence.
    return opening == opening_ && isVisible();
}

void TfrmInformation::CancelRequests()
{
    // Waiting requests end as Aborted, and every caller shows nothing for an aborted answer.
    IdHTTP1.Abort();
    feedClient_.Abort();
}

void TfrmInformation::hideEvent(QHideEvent* e)
{
    // However the screen goes (a key, the window manager, the remote's Back
    // handled below it), nothing it asked may keep the program waiting, and
    // the next showing asks anew.
    if (!e->spontaneous()) {
        TimerReload->stop();
        CancelRequests();
        // Clearing loaded_ lets the next FormActivate load everything again.
        loaded_ = false;
    }
    Form::hideEvent(e);
}

void TfrmInformation::FormActivate()
{
    LayOut();
    // A modal child that closes (the volume overlay, a notice) activates the
    // screen again; asking the services again then would repeat a failure
    // for ever, one notice closing into the next.
    if (loaded_)
        return;
    loaded_ = true;
    // A loading still running from an earlier showing now holds a stale number, and StillCurrent
    // stops it.
    const int opening = ++opening_;

    Timer1->start();
    TimerReload->stop();
    // The interval is set anew on each opening, so a changed InfoReloadMinutes takes effect.
    TimerReload->setInterval(info::ReloadIntervalMs(InfoParams.InfoReloadMinutes));
    TimerReload->start();

    // The feed's URL stands as the news name until ShowNews replaces it with the feed's own title.
    lbNewsName->SetCaption(Shown(InfoParams.NewsUrl, MaxNameChars));
    lbNews->SetCaption(QString::fromUtf8("뉴스를 가져옵니다..."));
    lbNewsFailureReason->hide();
    LoadEverything(opening);
}

void TfrmInformation::LayOut()
{
    // ShowVolumeOverlay compares this count to tell whether an activation followed the overlay.
    ++layouts_;
    // The window fills the monitor that holds its left edge.
    const QPoint corner(InfoParams.MonitorLeft + 1, 1);
    QScreen* screen = QGuiApplication::screenAt(corner);
    // When no screen is at that point, the area comes from InfoParams, with width and height at
    // least 1.
    const QRect area = screen ? screen->geometry()
                              : QRect(InfoParams.MonitorLeft - 1, 0, std::max(1, InfoParams.MonitorWidth),
                                      std::max(1, InfoParams.MonitorHeight));
    // Creating the native window first makes windowHandle() non-null for setScreen.
    if (!windowHandle())
        create();
    if (screen)
        windowHandle()->setScreen(screen);
    setGeometry(area);

    ReadWaveVolume();
    InfoVolume = WaveLevelLeft;

    // The panel stays hidden while the background colour and font faces change, then is centred
    // and shown.
    pnWeather->hide();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toolkit::FromColorRef(InfoParams.MenuColor));
    setPalette(pal);
    SetFaces(InfoParams.FontName);

    pnWeather->move(info::PanelOrigin(area.size(), pnWeather->size()));
    pnWeather->show();

    // Set now rather than waiting up to 30 seconds for Timer1.
    lbTime->SetCaption(text::ClockText(Now().time()));

    SetAlphaBlend(InfoParams.Alpha);
    if (!isVisible())
        show();
}

// While a request waits, the screen can be hidden or opened again, so each network step is
// followed by a StillCurrent check. The ad line is last, so nothing follows its request.
void TfrmInformation::LoadEverything(int opening)
{
    ShowDate();
    const QString city = InfoParams.CityName;
    weatherFailed_ = !ShowWeather(city);
    if (!StillCurrent(opening))
        return;
    // With the weather failed and the city not geocoded, the lookup would fail the same way. The
    // local-time labels are cleared rather than left from an earlier city.
    if (weatherFailed_ && Weather.LocalTimeNeedsLookup(city)) {
        // The local time would ask the same server the same question; the
        // weather area has said why it failed.
        lbLocalDate->SetCaption(QString());
        lbLocalTime->SetCaption(QString());
    } else {
        ShowLocalTime(city);
        if (!StillCurrent(opening))
            return;
    }
    ShowNews(InfoParams.NewsUrl);
    if (!StillCurrent(opening))
        return;
    ShowAdLine();
}

void TfrmInformation::ShowDate()
{
    const QDate today = Now().date();
    lbMonth->SetCaption(info::MonthText(today));
    lbDay->SetCaption(info::DayText(today));
}

namespace {

// Korean reason, then the server on a line of its own.
QString ReasonLines(const QString& reason, const QString& server)
{
    // InfoLabel turns '\r' into a line break, so the server shows on its own line; with no server,
    // only the reason is shown.
    return server.isEmpty() ? reason : reason + QLatin1Char('\r') + Shown(server, MaxNameChars);
}

// A failure caption cut to the room left of the panel's right edge.
QString Fitted(const info::InfoLabel& label, const QString& text, int right)
{
    // Example: right 849 and a label at x 587 leave 262 pixels; a longer text ends in an ellipsis.
    // The minimum of 1 keeps the width positive.
    return QFontMetrics(label.font()).elidedText(text, Qt::ElideRight, std::max(1, right - label.x()));
}

} // namespace

void TfrmInformation::ShowWeatherLabels(bool shown)
{
    // The weather labels and the two failure labels swap visibility. The credit line is hidden on
    // failure, and only ShowWeather shows it again.
    for (QWidget* w : std::initializer_list<QWidget*> { imgWeatherToday, lbWeatherToday, lbTodayTemperature, lbTodayHumidity,
                                                         Shape1, lbWeatherTomorrow })
        w->setVisible(shown);
    lbWeatherFailure->setVisible(!shown);
    lbWeatherFailureReason->setVisible(!shown);
    if (!shown)
        lbWeatherCredit->hide();
}

void TfrmInformation::ShowWeatherFailure(const QString& reason, const QString& server)
{
    // The city asked for, not one an earlier opening showed.
    lbCityname->SetCaption(InfoParams.CityLabel.isEmpty() ? QString() : InfoParams.CityLabel + QString::fromUtf8(" 날씨"));
    lbWeatherFailure->SetCaption(QString::fromUtf8("날씨 정보를 가져오지 못했습니다"));
    lbWeatherFailureReason->SetCaption(ReasonLines(reason, server));
    ShowWeatherLabels(false);
}

bool TfrmInformation::ShowWeather(const QString& city)
{
    const feeds::TSourceAnswer answer = Weather.Weather(city);
    if (!answer.Ok) {
        // An aborted answer changes nothing on screen but still returns false, so weatherFailed_
        // makes the next reload ask again.
        if (!answer.Aborted) {
            qCWarning(lcInfo) << "weather not had:" << answer.Error;
            ShowWeatherFailure(answer.Reason, answer.Server);
        }
        return false;
    }
    const feeds::TWeatherView view =
        feeds::ReadWeather(answer.Text, InfoParams.CityLabel, Now().date(), feeds::WeekdayConditions);
    // Without current conditions, the city line, picture and weatherRow_ keep what an earlier
    // answer set. The four texts below are still replaced.
    if (view.HasCurrent) {
        lbCityname->SetCaption(view.CityLine);
        weatherRow_ = view.TodayRow;
        imgWeatherToday->SetArtwork(feeds::ConditionPicture(view.TodayRow), imgWeatherToday->size());
    }
    lbTodayTemperature->SetCaption(view.Temperature);
    lbTodayHumidity->SetCaption(view.Humidity);
    lbWeatherTomorrow->SetCaption(view.Tomorrow);
    lbWeatherToday->SetCaption(view.Today);
    ShowWeatherLabels(true);
    lbWeatherCredit->setVisible(feeds::WeatherSource::NeedsCredit());
    return true;
}

bool TfrmInformation::LocalTimeText(const QString& city, QString& result, QString& reason)
{
    const feeds::TSourceAnswer answer = Weather.LocalTime(city, Now());
    if (!answer.Ok) {
        if (!answer.Aborted)
            qCWarning(lcInfo) << "local time not had:" << answer.Error;
        // An aborted request yields an empty reason, which makes ShowLocalTime leave its labels
        // untouched.
        reason = answer.Aborted ? QString() : answer.Reason;
        return false;
    }
    result = answer.Text;
    return true;
}

bool TfrmInformation::ShowLocalTime(const QString& city)
{
    QString t;
    QString reason;
    // 868 - 19 = 849, the same right end the humidity and credit labels are anchored to.
    const int right = pnWeather->width() - 19; // the lines' right end
    if (!LocalTimeText(city, t, reason)) {
        if (!reason.isEmpty()) {
            lbLocalDate->SetCaption(Fitted(*lbLocalDate, QString::fromUtf8("시각을 알 수 없습니다"), right));
            lbLocalTime->SetCaption(Fitted(*lbLocalTime, reason, right));
        }
        return false;
    }
    QString error;
    // An answer that cannot be split into date and time shows fixed texts rather than the raw
    // answer.
    const std::optional<feeds::TLocalTimeLabels> labels = feeds::SplitLocalTime(t, &error);
    if (!labels) {
        qCWarning(lcInfo) << "local time not read:" << error;
        lbLocalDate->SetCaption(Fitted(*lbLocalDate, QString::fromUtf8("시각을 알 수 없습니다"), right));
        lbLocalTime->SetCaption(Fitted(*lbLocalTime, QString::fromUtf8("응답을 읽을 수 없습니다"), right));
        return false;
    }
    lbLocalDate->SetCaption(Shown(labels->Date, MaxLocalTimeChars));
    lbLocalTime->SetCaption(Shown(labels->Time, MaxLocalTimeChars));
    return true;
}

void TfrmInformation::ShowNewsFailure(const QString& reason, const QString& server)
{
    lbNews->SetCaption(QString::fromUtf8("뉴스를 가져오지 못했습니다"));
    lbNewsFailureReason->SetCaption(ReasonLines(reason, server));
    lbNewsFailureReason->show();
}

void TfrmInformation::ShowNews(const QString& url)
{
    QStringList lines;
    net::HttpResponse download;
    // No feed chosen is no news, not a failure.
    if (!url.trimmed().isEmpty())
        feeds::ReadNewsFeed(feedClient_, url, lines, download);
    // On abort, the captions are left as they are, the "fetching" text included.
    if (download.Aborted)
        return;
    lbNews->SetCaption(QString());
    lbNewsFailureReason->hide();
    if (!download.Ok && !url.trimmed().isEmpty()) {
        qCWarning(lcInfo) << "news not had:" << download.Error;
        ShowNewsFailure(net::FailureText(download.Failure, download.Status), QUrl(url).host());
        return;
    }
    if (lines.isEmpty()) {
        lbNews->SetCaption(QString::fromUtf8("내용이 없습니다."));
        return;
    }
    lbNewsName->SetCaption(Shown(text::Trim(text::TagValue(lines.first(), QStringLiteral("maintitle"))), MaxNameChars));
    // Set only when the feed gave lines, so clicking the news opens the last feed that answered;
    // before that, the target is empty.
    newsTarget_ = url;
    QString news;
    int shown = 0;
    for (const QString& line : lines) {
        const QString title = text::TagValue(line, QStringLiteral("title"));
        // Only titles of 10 to 29 characters are kept, up to seven of them. Each ends in '\r' so
        // it takes its own line, and InfoLabel drops the last one. Example: a 35-character title
        // is skipped.
        if (title.size() < 10 || title.size() >= 30)
            continue;
        news += title + QLatin1Char('\r');
        if (++shown == 7)
            break;
    }
    lbNews->SetCaption(news);
}

void TfrmInformation::ShowAdLine()
{
    const QString text = net::ResponseText(feedClient_.Get(feeds::FeedHosts().MakerSite + QStringLiteral("/adline/adline.txt")));
    // An empty answer leaves the built-in ad caption and adTarget_ unchanged and shows no failure.
    if (text.isEmpty())
        return;
    lbADLine->SetCaption(Shown(text::TagValue(text, QStringLiteral("ad")), MaxAdChars));
    adTarget_ = text::TagValue(text, QStringLiteral("link"));
}

void TfrmInformation::lbNewsClick()
{
    ShellOpen(newsTarget_);
}

void TfrmInformation::lbADLineClick()
{
    // The address came from the network: ShellOpen passes on http and https only.
    ShellOpen(adTarget_);
}

void TfrmInformation::Leave()
{
    Timer1->stop();
    TimerReload->stop();
    CancelRequests();
    hide();
    // The maximized and fullscreen flags are cleared so they do not carry into the next showing.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    Close();
}

void TfrmInformation::FormKeyDown(int& key, Qt::KeyboardModifiers)
{
    switch (key) {
    case vk::Return:
    case vk::Escape:
    case vk::BrowserBack:
        // Setting key to 0 marks the key as handled.
        key = 0;
        Leave();
        break;
    case vk::Up:
    case vk::Down:
    case vk::VolumeDown:
    case vk::VolumeUp:
        key = 0;
        ShowVolumeOverlay();
        break;
    default: break;
    }
}

void TfrmInformation::ShowVolumeOverlay()
{
    // Without the volume overlay form, these keys do nothing.
    if (!frmTouchVolume)
        return;
    // A request that waits goes on under the overlay; its answer is shown
    // once the overlay has closed.
    TouchVolume.Title = QString::fromUtf8("소리 크기");
    TouchVolume.FontName = InfoParams.FontName;
    TouchVolume.FontSize = InfoParams.FontSize;
    TouchVolume.MenuColor = InfoParams.MenuColor;
    TouchVolume.Volume = InfoVolume;
    TouchVolume.Alpha = 210;
    TouchVolume.MonitorLeft = InfoParams.MonitorLeft;
    TouchVolume.MonitorWidth = InfoParams.MonitorWidth;
    TouchVolume.MonitorHeight = InfoParams.MonitorHeight;
    // Hidden and made fully transparent before ShowModal, as ShowInformationScreen does with this
    // screen.
    frmTouchVolume->hide();
    frmTouchVolume->SetAlphaBlend(0);
    const int layoutsBefore = layouts_;
    frmTouchVolume->ShowModal();
    // Only the low byte is kept, as an 8-bit level.
    InfoVolume = static_cast<std::uint8_t>(TouchVolume.Volume & 0xFF);
    // Where the platform did not hand the activation back to this screen
    // (it was not the active window when the overlay opened), the screen
    // lays itself out again, as its activation would.
    if (layouts_ == layoutsBefore && isVisible())
        FormActivate();
}

void TfrmInformation::Timer1Timer()
{
    lbTime->SetCaption(text::ClockText(Now().time()));
}

// Reloads in order: the weather only if it failed, the local time unless that needs a lookup a
// failed weather already made, then the news. The ad line and the date are not reloaded.
void TfrmInformation::TimerReloadTimer()
{
    // One request of the screen at a time: a reload that comes while one
    // waits (a slow server, or an opening still loading) is skipped.
    if (IdHTTP1.Waiting() > 0 || feedClient_.Waiting() > 0)
        return;
    const int opening = opening_;
    // A weather that failed is asked again, as the network may be back.
    if (weatherFailed_) {
        // A retry that succeeds clears weatherFailed_, so the local time below is fetched again.
        weatherFailed_ = !ShowWeather(InfoParams.CityName);
        if (!StillCurrent(opening))
            return;
    }
    if (!weatherFailed_ || !Weather.LocalTimeNeedsLookup(InfoParams.CityName)) {
        ShowLocalTime(InfoParams.CityName);
        if (!StillCurrent(opening))
            return;
    }
    ShowNews(InfoParams.NewsUrl);
}

void ShowInformationScreen()
{
    // The settings are copied on every call so that changes apply at the next showing; Alpha is
    // always 210.
    if (!frmInformation)
        return;
    const TMonitor& m = MonitorFor(Settings.InfoScreen);
    InfoParams.FontName = Settings.FontName.Get();
    InfoParams.FontSize = Settings.FontSize;
    InfoParams.MenuColor = Settings.MenuColor;
    InfoParams.CityLabel = Settings.CityLabel.Get();
    InfoParams.CityName = Settings.CityName.Get();
    InfoParams.Alpha = 210;
    InfoParams.NewsUrl = Settings.NewsUrl.Get();
    InfoParams.InfoReloadMinutes = Settings.InfoReloadMinutes;
    InfoParams.MonitorLeft = m.Left;
    InfoParams.MonitorWidth = m.Width;
    InfoParams.MonitorHeight = m.Height;
    frmInformation->hide();
    frmInformation->SetAlphaBlend(0);
    // Returns when the screen closes, after Leave or Close.
    frmInformation->ShowModal();
}
