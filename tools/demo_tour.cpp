// The guided tour: starts the whole program (the program folder is the one
// this file runs from, as for the program itself), walks it with the
// remote's key presses and saves a picture of the screen at each stop into
// one folder. A stop whose picture is missing, blank or the same as the one
// before fails the tour.
//
//   demo_tour OUTPUT_FOLDER      (run it on a display; run.sh uses Xvfb)
#include "../tests/radio/StationServer.h"
#include "LocalInfoServices.h"

#include "app/Startup.h"
#include "base/UserFile.h"
#include "config/Config.h"
#include "dialogs/touch_FolderFiles.h"
#include "feeds/FeedHosts.h"
#include "info/InformationScreen.h"
#include "settings/AppPaths.h"
#include "settings/Settings.h"
#include "photos/touch_ImageView.h"
#include "photos/transitions/TransitionView.h"
#include "platform/VirtualKeys.h"
#include "remote/RemoteKeys.h"
#include "shell/MainScreen.h"
#include "shell/ShellState.h"
#include "toolkit/EffectLabel.h"
#include "video/GomX.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct Stop {
    const char* name;
    std::vector<int> keys;        // pressed one after another
    std::function<bool()> ready;  // what the screen must show before the picture
    int settleMs;                 // then this long, for what is still drawing
    bool picture = true;          // false: only a way to the next stop
};

// Blank: nearly every pixel the colour of the first one.
bool IsBlank(const QImage& image)
{
    const QImage small = image.scaled(192, 108).convertToFormat(QImage::Format_RGB32);
    const QRgb first = small.pixel(0, 0);
    int other = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            other += small.pixel(x, y) != first;
    return other < small.width() * small.height() / 100;
}

class Tour : public QObject {
public:
    Tour(TfrmKivora& main, QString folder, std::vector<Stop> stops)
        : main_(main), keys_(main), folder_(std::move(folder)), stops_(std::move(stops))
    {
    }

    int Failures() const { return failures_; }

    void Start() { QTimer::singleShot(1000, this, [this] { Next(); }); }

private:
    void Next()
    {
        if (index_ == stops_.size()) {
            std::printf("Tour pictures: %s\n", qPrintable(folder_));
            std::fflush(stdout);
            main_.EndProgram();
            return;
        }
        pressed_ = 0;
        Press();
    }

    void Press()
    {
        const Stop& stop = stops_[index_];
        if (pressed_ < stop.keys.size()) {
            keys_.Deliver(stop.keys[pressed_++]);
            QTimer::singleShot(400, this, [this] { Press(); });
            return;
        }
        clock_.start();
        WaitReady();
    }

    void WaitReady()
    {
        const Stop& stop = stops_[index_];
        if (stop.ready && !stop.ready() && clock_.elapsed() < 15000) {
            QTimer::singleShot(20, this, [this] { WaitReady(); });
            return;
        }
        if (stop.ready && !stop.ready()) {
            std::fprintf(stderr, "demo_tour: %s did not show\n", stop.name);
            ++failures_;
        }
        QTimer::singleShot(stop.settleMs, this, [this] { Shoot(); });
    }

    void Shoot()
    {
        const Stop& stop = stops_[index_];
        if (!stop.picture) {
            ++index_;
            Next();
            return;
        }
        const QImage picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QString path = QStringLiteral("%1/%2_%3.png").arg(folder_).arg(++shot_, 2, 10, QLatin1Char('0'))
                                 .arg(QLatin1String(stop.name));
        if (picture.isNull() || !picture.save(path, "PNG")) {
            std::fprintf(stderr, "demo_tour: could not save %s\n", qPrintable(path));
            ++failures_;
        } else if (IsBlank(picture)) {
            std::fprintf(stderr, "demo_tour: %s is blank\n", qPrintable(path));
            ++failures_;
        } else if (picture == previous_) {
            std::fprintf(stderr, "demo_tour: %s is the same as the stop before\n", qPrintable(path));
            ++failures_;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
        previous_ = picture;
        ++index_;
        Next();
    }

    TfrmKivora& main_;
    remote::KeyDelivery keys_;
    QString folder_;
    std::vector<Stop> stops_;
    size_t index_ = 0;
    size_t pressed_ = 0;
    int shot_ = 0;
    QElapsedTimer clock_;
    QImage previous_;
    int failures_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_tour OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);

    std::unique_ptr<StationServer> station;
    std::unique_ptr<local_info::Services> services;
    std::unique_ptr<Tour> tour;
    StartupHooks hooks;
    hooks.firstPainted = [&](TfrmKivora& main) {
        // The demo's radio station, served here for as long as the tour runs.
        station = std::make_unique<StationServer>();
        QDir().mkpath(UserFolder);
        // Opened as the program opens the user's files: whatever stands
        // there already and is not a plain file is left alone.
        base::FileRefusal why = base::FileRefusal::None;
        base::OpenedFile opened = base::OpenUserFile(UserFolder + QStringLiteral("/radio.lst"), why,
                                                     O_WRONLY | O_CREAT | O_TRUNC);
        QFile list;
        if (opened.IsOpen() && list.open(opened.Release(), QIODevice::WriteOnly, QFile::AutoCloseHandle))
            list.write(QString::fromUtf8("<channel>나리온 재즈 FM</channel><url>%1</url>\r\n").arg(station->Url("/live")).toUtf8());
        else
            std::fprintf(stderr, "the demo's channel list cannot be written: %s\n", qPrintable(base::RefusalText(why, errno)));
        list.close();
        // And the weather and news, answered here too.
        services = std::make_unique<local_info::Services>();
        local_info::AnswerWeatherAndNews(*services);
        feeds::TFeedHosts& hosts = feeds::FeedHosts();
        hosts.WeatherService = feeds::TWeatherService::OpenMeteo;
        hosts.Geocoding = hosts.Forecast = hosts.MakerSite = services->Url();
        Settings.NewsUrl.Set(services->Url() + QStringLiteral("/news"));

        using vk::Down, vk::Up, vk::Return, vk::Escape, vk::Right;
        const auto modalShown = [] { return QApplication::activeModalWidget() != nullptr; };
        std::vector<Stop> stops {
            { "main_menu", { Return }, modalShown, 600 },
            { "music", { Down, Return }, [&main] { return ScreenMode == 2; }, 1500 },
            { "volume", { Up }, modalShown, 600 },
            // The first photo comes out of black; the next one, asked for
            // at once, goes over it.
            { "photo_first", { Escape, Escape, Return, Down, Return },
              [] { return frmTouchImageViewer->isVisible() && !frmTouchImageViewer->TransitionView1->Busy(); }, 2500,
              false },
            { "photo_transition", { Right },
              [] { return frmTouchImageViewer->TransitionView1->Busy(); }, 300 },
            { "video_list", { Escape, Return, Up, Up, Return }, [] { return frmTouchFolderFiles->isVisible(); }, 600 },
            // The first subtitle stands for the video's first four seconds.
            { "video_subtitle", { Down, Return }, [] { return VideoPlaying == -1; }, 2000 },
            { "radio", { Escape, Return, Down, Down, Down, Return, Return },
              [&main] { return main.sLabelFXStreamTitle->isVisible(); }, 500 },
            { "weather_and_news", { Escape, Return, Down, Return },
              [] { return frmInformation->isVisible() && !frmInformation->AdLineTarget().isEmpty(); }, 800 },
            { "settings", { Escape, Return, Down, Down, Return, Down, Down, Down, Down, Down, Return },
              [] { return frmConfig->isVisible(); }, 600 },
        };
        // A tour that hangs ends itself.
        QTimer::singleShot(90000, [] {
            std::fprintf(stderr, "demo_tour: the tour did not finish in time\n");
            std::fflush(nullptr);
            std::_Exit(1);
        });
        tour = std::make_unique<Tour>(main, folder, std::move(stops));
        tour->Start();
    };
    const int status = RunApplication(1, argv, hooks);
    if (!tour)
        return 1;
    return tour->Failures() == 0 ? status : 1;
}
