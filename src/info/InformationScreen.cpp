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
#include "toolkit/ErrorNotice.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

TTouchInforType InfoParams;
TfrmInformation* frmInformation = nullptr;

const char* const MonthNames[12] = { "January", "February", "March", "April", "May", "June",
                                     "July", "August", "September", "October", "November", "December" };
const char* const KoreanWeekdays[7] = { "일", "월", "화", "수", "목", "금", "토" };

namespace info {

QPoint PanelOrigin(QSize window, QSize panel)
{
    // C++ division truncates toward zero, as the layout asks.
    return { (window.width() - panel.width()) / 2, (window.height() - panel.height()) / 2 };
}

int ReloadIntervalMs(std::int32_t reloadMinutes)
{
    // The settings screen offers 10..60 minutes; a damaged file must not
    // make the screen hammer the feeds, nor overflow the interval.
    const int minutes = std::clamp<std::int32_t>(reloadMinutes, 1, 24 * 60);
    return minutes * 60 * 1000;
}

QString MonthText(const QDate& date)
{
    return QLatin1String(MonthNames[date.month() - 1]) + QStringLiteral(" | ") + QString::number(date.year());
}

QString DayText(const QDate& date)
{
    return QString::number(date.day()) + QStringLiteral(" (")
        + QString::fromUtf8(KoreanWeekdays[date.dayOfWeek() % 7]) + QLatin1Char(')');
}

} // namespace info

namespace {

constexpr QSize PanelSize(868, 670);

// Texts from the network are cut for showing: a broken or hostile answer
// must not stretch a label over the screen or make laying it out slow.
QString Shown(const QString& text, int maxChars)
{
    return text.left(maxChars);
}
constexpr int MaxNameChars = 80;
constexpr int MaxAdChars = 120;
constexpr int MaxLocalTimeChars = 40;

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
    lbTodayHumidity->AnchorRight(849);
    lbTodayHumidity->SetCaption(QString::fromUtf8("습도"));
    Shape1 = MakeLine(pnWeather, QRect(551, 216, 298, 5));
    lbWeatherTomorrow = MakeLabel(pnWeather, 551, 229, 27);
    lbWeatherCredit = MakeLabel(pnWeather, 551, 266, 14);
    lbWeatherCredit->AnchorRight(849);
    lbWeatherCredit->hide();
    lbNewsName = MakeLabel(pnWeather, 21, 290, 37);
    Shape4 = MakeLine(pnWeather, QRect(21, 345, 828, 1));
    lbNews = MakeLabel(pnWeather, 21, 358, 32);
    lbNews->SetHandCursor(true);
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
    Timer1->setInterval(30000);
    connect(Timer1, &QTimer::timeout, this, &TfrmInformation::Timer1Timer);
    Timer1->start();
    TimerReload = new QTimer(this);
    connect(TimerReload, &QTimer::timeout, this, &TfrmInformation::TimerReloadTimer);

    FormCreate();
}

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

void TfrmInformation::SetFaces(const QString& face)
{
    for (info::InfoLabel* label : { lbDay, lbCityname, lbWeatherToday, lbTodayTemperature, lbTodayHumidity,
                                    lbWeatherTomorrow, lbNewsName, lbNews, lbADLine })
        label->SetFontFace(face);
}

bool TfrmInformation::StillCurrent(int activation) const
{
    return activation == activation_ && isVisible();
}

void TfrmInformation::CancelRequests()
{
    IdHTTP1.Abort();
    feedClient_.Abort();
}

void TfrmInformation::FormActivate()
{
    // A request of an earlier activation may still be waiting below this
    // one (the volume overlay opens while it waits); this one replaces it.
    const int activation = ++activation_;
    CancelRequests();

    // The window fills the monitor that holds its left edge.
    const QPoint corner(InfoParams.MonitorLeft + 1, 1);
    QScreen* screen = QGuiApplication::screenAt(corner);
    const QRect area = screen ? screen->geometry()
                              : QRect(InfoParams.MonitorLeft - 1, 0, std::max(1, InfoParams.MonitorWidth),
                                      std::max(1, InfoParams.MonitorHeight));
    if (!windowHandle())
        create();
    if (screen)
        windowHandle()->setScreen(screen);
    setGeometry(area);

    ReadWaveVolume();
    InfoVolume = WaveLevelLeft;

    Timer1->start();
    TimerReload->stop();
    TimerReload->setInterval(info::ReloadIntervalMs(InfoParams.InfoReloadMinutes));
    TimerReload->start();

    pnWeather->hide();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toolkit::FromColorRef(InfoParams.MenuColor));
    setPalette(pal);
    SetFaces(InfoParams.FontName);

    pnWeather->move(info::PanelOrigin(area.size(), pnWeather->size()));
    pnWeather->show();

    lbTime->SetCaption(text::ClockText(Now().time()));
    lbNewsName->SetCaption(Shown(InfoParams.NewsUrl, MaxNameChars));
    lbNews->SetCaption(QString::fromUtf8("뉴스를 가져옵니다..."));

    SetAlphaBlend(InfoParams.Alpha);
    if (!isVisible())
        show();

    ShowDate();
    if (!ShowWeather(InfoParams.CityName) || !StillCurrent(activation))
        return;
    if (!ShowLocalTime(InfoParams.CityName) || !StillCurrent(activation))
        return;
    ShowNews(InfoParams.NewsUrl);
    if (!StillCurrent(activation))
        return;
    ShowAdLine();
}

void TfrmInformation::ShowDate()
{
    const QDate today = Now().date();
    lbMonth->SetCaption(info::MonthText(today));
    lbDay->SetCaption(info::DayText(today));
}

bool TfrmInformation::ShowWeather(const QString& city)
{
    const feeds::TSourceAnswer answer = Weather.Weather(city);
    if (!answer.Ok) {
        if (!answer.Aborted)
            toolkit::ShowErrorNotice(this, answer.Error);
        return false;
    }
    const feeds::TWeatherView view =
        feeds::ReadWeather(answer.Text, InfoParams.CityLabel, Now().date(), feeds::WeekdayConditions);
    if (view.HasCurrent) {
        lbCityname->SetCaption(view.CityLine);
        weatherRow_ = view.TodayRow;
        imgWeatherToday->SetArtwork(feeds::ConditionPicture(view.TodayRow), imgWeatherToday->size());
    }
    lbTodayTemperature->SetCaption(view.Temperature);
    lbTodayHumidity->SetCaption(view.Humidity);
    lbWeatherTomorrow->SetCaption(view.Tomorrow);
    lbWeatherToday->SetCaption(view.Today);
    lbWeatherCredit->setVisible(feeds::WeatherSource::NeedsCredit());
    return true;
}

bool TfrmInformation::LocalTimeText(const QString& city, QString& result)
{
    const feeds::TSourceAnswer answer = Weather.LocalTime(city, Now());
    if (!answer.Ok) {
        if (!answer.Aborted)
            toolkit::ShowErrorNotice(this, answer.Error);
        return false;
    }
    result = answer.Text;
    return true;
}

bool TfrmInformation::ShowLocalTime(const QString& city)
{
    QString t;
    if (!LocalTimeText(city, t))
        return false;
    QString error;
    const std::optional<feeds::TLocalTimeLabels> labels = feeds::SplitLocalTime(t, &error);
    if (!labels) {
        toolkit::ShowErrorNotice(this, error);
        return false;
    }
    lbLocalDate->SetCaption(Shown(labels->Date, MaxLocalTimeChars));
    lbLocalTime->SetCaption(Shown(labels->Time, MaxLocalTimeChars));
    return true;
}

void TfrmInformation::ShowNews(const QString& url)
{
    QStringList lines;
    feeds::ReadNewsFeed(feedClient_, url, lines);
    lbNews->SetCaption(QString());
    if (lines.isEmpty()) {
        lbNews->SetCaption(QString::fromUtf8("내용이 없습니다."));
        return;
    }
    lbNewsName->SetCaption(Shown(text::Trim(text::TagValue(lines.first(), QStringLiteral("maintitle"))), MaxNameChars));
    newsTarget_ = url;
    QString news;
    int shown = 0;
    for (const QString& line : lines) {
        const QString title = text::TagValue(line, QStringLiteral("title"));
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

void TfrmInformation::FormKeyDown(int& key, Qt::KeyboardModifiers)
{
    switch (key) {
    case vk::Return:
    case vk::Escape:
        key = 0;
        Timer1->stop();
        TimerReload->stop();
        CancelRequests();
        hide();
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        Close();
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
    if (!frmTouchVolume)
        return;
    // Its closing activates this screen again, which loads everything anew.
    CancelRequests();
    TouchVolume.Title = QString::fromUtf8("소리 크기");
    TouchVolume.FontName = InfoParams.FontName;
    TouchVolume.FontSize = InfoParams.FontSize;
    TouchVolume.MenuColor = InfoParams.MenuColor;
    TouchVolume.Volume = InfoVolume;
    TouchVolume.Alpha = 210;
    TouchVolume.MonitorLeft = InfoParams.MonitorLeft;
    TouchVolume.MonitorWidth = InfoParams.MonitorWidth;
    TouchVolume.MonitorHeight = InfoParams.MonitorHeight;
    frmTouchVolume->hide();
    frmTouchVolume->SetAlphaBlend(0);
    const int activationBefore = activation_;
    frmTouchVolume->ShowModal();
    InfoVolume = static_cast<std::uint8_t>(TouchVolume.Volume & 0xFF);
    // Where the platform did not hand the activation back to this screen
    // (it was not the active window when the overlay opened), the screen
    // activates itself, as it would on a desktop.
    if (activation_ == activationBefore && isVisible())
        FormActivate();
}

void TfrmInformation::Timer1Timer()
{
    lbTime->SetCaption(text::ClockText(Now().time()));
}

void TfrmInformation::TimerReloadTimer()
{
    // One request of the screen at a time: a reload that comes while one
    // waits (a slow server, or an activation still loading) is skipped.
    if (IdHTTP1.Waiting() > 0 || feedClient_.Waiting() > 0)
        return;
    const int activation = activation_;
    if (!ShowLocalTime(InfoParams.CityName) || !StillCurrent(activation))
        return;
    ShowNews(InfoParams.NewsUrl);
}

void ShowInformationScreen()
{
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
    frmInformation->ShowModal();
}
