// Renders the weather-and-news screen on a 1920 x 1080 monitor, filled from
// a small HTTP server in this process that answers as Open-Meteo's
// geocoding and forecast, the news feed and the ad line do, over the idle
// main screen; and
// the fifteen weather pictures side by side with their condition texts.
//
//   info_screenshots [OUTPUT_FOLDER]     (default: ./screenshots)
#include "feeds/FeedHosts.h"
#include "feeds/Weather.h"
#include "info/InformationScreen.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "toolkit/Colors.h"
#include "toolkit/ErrorNotice.h"
#include "toolkit/Fonts.h"
#include "toolkit/ImageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <map>

namespace {

void UseOffscreenMonitor(const QString& folder)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    const QString config = folder + QStringLiteral("/offscreen-1920x1080.json");
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(R"({"screens":[{"name":"TV","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]})");
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
}

QByteArray U8(const char* text) { return QByteArray(text); }

// Answers by path, on the UI thread: the screen's requests wait in local
// event loops, which serve this server too.
class Services : public QTcpServer {
public:
    std::map<QByteArray, std::pair<QByteArray, QByteArray>> answers; // path -> type, body

    Services()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    QByteArray path = request.split(' ').value(1);
                    path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
                    const auto it = answers.find(path);
                    const QByteArray type = it == answers.end() ? "text/plain" : it->second.first;
                    const QByteArray body = it == answers.end() ? "" : it->second.second;
                    s->write(QByteArray(it == answers.end() ? "HTTP/1.0 404 Not Found\r\n" : "HTTP/1.0 200 OK\r\n")
                             + "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
                             + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

// Open-Meteo's answers for Seoul, in the shape its documentation gives.
QByteArray GeocodingAnswer()
{
    return R"({"results":[{"id":1835848,"name":"Seoul","latitude":37.566,"longitude":126.9784,"elevation":38.0,)"
           R"("feature_code":"PPLC","country_code":"KR","timezone":"Asia/Seoul","population":10349312,)"
           R"("country":"South Korea","admin1":"Seoul"}],"generationtime_ms":0.71})";
}

QByteArray ForecastAnswer(const QDate& today)
{
    // Partly cloudy today, rain tomorrow, then showers, overcast, clear, mist, snow.
    const int codes[] = { 2, 61, 80, 3, 0, 45, 73 };
    QByteArray times;
    QByteArray dailyCodes;
    for (int i = 0; i < 7; ++i) {
        times += (i ? "," : "") + ('"' + today.addDays(i).toString(Qt::ISODate).toLatin1() + '"');
        dailyCodes += (i ? "," : "") + QByteArray::number(codes[i]);
    }
    return R"({"latitude":37.55,"longitude":127.0,"generationtime_ms":0.05,"utc_offset_seconds":32400,)"
           R"("timezone":"Asia/Seoul","timezone_abbreviation":"KST","elevation":38.0,)"
           R"("current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"°C",)"
           R"("relative_humidity_2m":"%","weather_code":"wmo code"},)"
           R"("current":{"time":")" + today.toString(Qt::ISODate).toLatin1() + R"(T21:00","interval":900,)"
           R"("temperature_2m":3.2,"relative_humidity_2m":55,"weather_code":2},)"
           R"("daily_units":{"time":"iso8601","weather_code":"wmo code"},)"
           R"("daily":{"time":[)" + times + R"(],"weather_code":[)" + dailyCodes + "]}}";
}

QByteArray NewsAnswer()
{
    const char* const titles[] = {
        "서울 아침 기온 영하로 떨어져",       "수도권 미세먼지 오후부터 보통",
        "주말 동해안 대설 예비특보",          "지하철 2호선 심야 연장 운행",
        "올해 김장 비용 작년보다 낮아",       "국내 연구진, 새 배터리 소재 개발",
        "프로야구 자유계약 시장 개막",        "이 제목은 여덟 번째라서 보이지 않습니다",
        "짧은 제목",
    };
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>연합뉴스TV 최신뉴스</title>";
    for (const char* t : titles)
        xml += QByteArray("<item><title><![CDATA[") + t + "]]></title><link>http://news.example/</link></item>";
    return xml + "</channel></rss>";
}

// The screen as the viewer sees it: the main screen with the information
// screen blended over it.
QImage Composite(QWidget& mainScreen, toolkit::Form& screen)
{
    QImage image(mainScreen.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    mainScreen.render(&image);
    QPainter p(&image);
    p.setOpacity(screen.AlphaValue() / 255.0);
    p.drawImage(screen.geometry().topLeft() - mainScreen.geometry().topLeft(), screen.grab().toImage());
    return image;
}

QImage PictureSheet(const QString& face)
{
    constexpr int Cell = 300;
    constexpr int Columns = 5;
    QImage sheet(Columns * Cell, 3 * (Cell + 40), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(toolkit::FromColorRef(Settings.MenuColor));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(face);
    font.setPixelSize(24);
    p.setFont(font);
    p.setPen(Qt::white);
    for (const feeds::TConditionRow& row : feeds::ConditionTable) {
        const int i = row.Row - 1;
        const QPoint at((i % Columns) * Cell, (i / Columns) * (Cell + 40));
        const QImage picture = toolkit::LoadArtwork(feeds::ConditionPicture(row.Row), QSize(230, 230));
        p.drawImage(at + QPoint((Cell - 230) / 2, 20), picture);
        p.drawText(QRect(at + QPoint(0, 260), QSize(Cell, 70)), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("W%1 %2\n%3").arg(row.Row).arg(QLatin1String(row.English), QString::fromUtf8(row.Korean)));
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
    QDir().mkpath(folder);
    UseOffscreenMonitor(folder);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8("나리온"));
    toolkit::InstallFontSubstitutions();

    QTemporaryDir appFolder;
    TfrmKivora mainScreen(appFolder.path());
    mainScreen.FormActivate();
    QApplication::processEvents();

    Services services;
    const QDate today = QDate::currentDate();
    services.answers["/v1/search"] = { "application/json; charset=utf-8", GeocodingAnswer() };
    services.answers["/v1/forecast"] = { "application/json; charset=utf-8", ForecastAnswer(today) };
    services.answers["/news"] = { "application/rss+xml", NewsAnswer() };
    services.answers["/adline/adline.txt"] = { "text/plain; charset=utf-8",
                                               U8("<ad>나리온 새 버전 소식은 만든이의 웹 사이트에서</ad><link>http://maker.example/</link>") };
    feeds::TFeedHosts& hosts = feeds::FeedHosts();
    hosts.WeatherService = feeds::TWeatherService::OpenMeteo;
    hosts.Geocoding = hosts.Forecast = hosts.MakerSite = services.Url();

    // A notice would wait for a click; say it here instead.
    toolkit::SetErrorNoticeHandler([](QWidget*, const QString& text) {
        std::fprintf(stderr, "info_screenshots: the screen reported: %s\n", qPrintable(text));
    });

    TfrmInformation screen;
    frmInformation = &screen;
    Settings.NewsUrl.Set(services.Url() + QStringLiteral("/news"));
    int failures = 0;
    // The activation loads inside ShowModal; the picture is taken once the
    // last of its answers, the ad line, has arrived.
    QTimer poll;
    int waitedMs = 0;
    QObject::connect(&poll, &QTimer::timeout, &screen, [&] {
        waitedMs += 50;
        if (screen.AdLineTarget().isEmpty() && waitedMs < 10000)
            return;
        poll.stop();
        const QString path = folder + QStringLiteral("/info_screen.png");
        const QImage shot = Composite(mainScreen, screen);
        // Beside the whole screen, the panel at full size.
        const QRect panel = screen.pnWeather->geometry().translated(screen.geometry().topLeft()).adjusted(-20, -20, 20, 20);
        if (screen.AdLineTarget().isEmpty() || !shot.save(path, "PNG")
            || !shot.copy(panel).save(folder + QStringLiteral("/info_screen-detail.png"), "PNG")) {
            std::fprintf(stderr, "info_screenshots: the screen did not fill\n");
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
        screen.Close();
    });
    poll.start(50);
    ShowInformationScreen();

    const QString sheetPath = folder + QStringLiteral("/weather_pictures.png");
    if (!PictureSheet(Settings.FontName.Get()).save(sheetPath, "PNG"))
        ++failures;
    else
        std::printf("%s\n", qPrintable(sheetPath));
    return failures == 0 ? 0 : 1;
}
