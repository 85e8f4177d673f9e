// Renders the weather-and-news screen on a 1920 x 1080 monitor, filled from
// a small HTTP server in this process that answers as Open-Meteo's
// geocoding and forecast, the news feed and the ad line do, over the idle
// main screen; the same screen when the weather service cannot be reached;
// and
// the fifteen weather pictures side by side with their condition texts.
//
//   info_screenshots [OUTPUT_FOLDER]     (default: ./screenshots)
#include "LocalInfoServices.h"

#include "feeds/FeedHosts.h"
#include "feeds/Weather.h"
#include "info/InformationScreen.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "toolkit/Colors.h"
#include "toolkit/Fonts.h"
#include "toolkit/ImageBox.h"
#include "ScreenshotSupport.h"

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

using screenshots::Composite;
using screenshots::UseOffscreenMonitor;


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

    local_info::Services services;
    local_info::AnswerWeatherAndNews(services);
    feeds::TFeedHosts& hosts = feeds::FeedHosts();
    hosts.WeatherService = feeds::TWeatherService::OpenMeteo;
    hosts.Geocoding = hosts.Forecast = hosts.MakerSite = services.Url();

    TfrmInformation screen;
    frmInformation = &screen;
    Settings.NewsUrl.Set(services.Url() + QStringLiteral("/news"));
    int failures = 0;
    // Opens the screen as the main menu does and saves it, with the panel at
    // full size beside it, once the last of its answers, the ad line with
    // this link, has arrived.
    const auto shoot = [&](const QString& name, const QString& adLink) {
        services.answers["/adline/adline.txt"] = { "text/plain; charset=utf-8",
                                                   QString::fromUtf8("<ad>나리온 새 버전 소식은 만든이의 웹 사이트에서</ad><link>%1</link>")
                                                       .arg(adLink)
                                                       .toUtf8() };
        QTimer poll;
        int waitedMs = 0;
        QObject::connect(&poll, &QTimer::timeout, &screen, [&] {
            waitedMs += 50;
            if (screen.AdLineTarget() != adLink && waitedMs < 10000)
                return;
            poll.stop();
            const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
            const QImage shot = Composite(mainScreen, screen);
            const QRect panel =
                screen.pnWeather->geometry().translated(screen.geometry().topLeft()).adjusted(-20, -20, 20, 20);
            if (screen.AdLineTarget() != adLink || !shot.save(path, "PNG")
                || !shot.copy(panel).save(folder + QLatin1Char('/') + name + QStringLiteral("-detail.png"), "PNG")) {
                std::fprintf(stderr, "info_screenshots: the screen did not fill\n");
                ++failures;
            } else {
                std::printf("%s\n", qPrintable(path));
            }
            screen.Close();
        });
        poll.start(50);
        ShowInformationScreen();
    };
    shoot(QStringLiteral("info_screen"), QStringLiteral("http://maker.example/"));

    // Another city, while the weather service cannot be reached: the screen
    // says so where the weather would be, and the news comes all the same.
    QString refused;
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        refused = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    }
    hosts.Geocoding = hosts.Forecast = refused;
    Settings.CityLabel.Set(QString::fromUtf8("부산"));
    Settings.CityName.Set(QStringLiteral("busan"));
    shoot(QStringLiteral("info_screen_weather_failed"), QStringLiteral("http://maker.example/news"));
    if (screen.lbWeatherFailure->isHidden()) {
        std::fprintf(stderr, "info_screenshots: the weather did not fail\n");
        ++failures;
    }

    const QString sheetPath = folder + QStringLiteral("/weather_pictures.png");
    if (!PictureSheet(Settings.FontName.Get()).save(sheetPath, "PNG"))
        ++failures;
    else
        std::printf("%s\n", qPrintable(sheetPath));
    return failures == 0 ? 0 : 1;
}
