// Renders radio mode on a 1920 x 1080 monitor with the default settings,
// against a station the tool serves itself on 127.0.0.1: the channel list,
// the waiting strip while a silent station is being connected, a channel
// with a Korean name and the station's title playing, and a channel whose
// station dropped it being connected again, into PNG files.
//
//   radio_screenshots [OUTPUT_FOLDER]     (default: ./screenshots)
#include "../tests/radio/StationServer.h"

#include "audio/engine/DSAudioOut.h"
#include "audio/engine/Synchronize.h"
#include "audio/engine/WMStreamedIn.h"
#include "audio/engine/device/NullDevice.h"
#include "dialogs/touch_FolderFiles.h"
#include "dialogs/touch_Message.h"
#include "platform/Connection.h"
#include "platform/VirtualKeys.h"
#include "shell/MainScreen.h"
#include "toolkit/Fonts.h"
#include "ScreenshotSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

using screenshots::Composite;
using screenshots::UseOffscreenMonitor;

int failures = 0;

void Save(const QImage& image, const QString& path)
{
    if (image.save(path, "PNG")) {
        std::printf("%s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "radio_screenshots: could not write %s\n", qPrintable(path));
        ++failures;
    }
}

QImage ScreenImage(QWidget& mainScreen)
{
    QImage screen(mainScreen.size(), QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::black);
    mainScreen.render(&screen);
    return screen;
}

// Chooses the row showing `name` once the browser shows; with a path, the
// browser is captured over the screen first.
void ChooseWhenShown(TfrmTouchFolderFiles& browser, TfrmKivora& screen, const QString& name, const QString& shot)
{
    auto* poll = new QTimer(&browser);
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, [&browser, &screen, name, shot, poll] {
        if (!browser.IsShowingModal() || !browser.isVisible())
            return;
        poll->deleteLater();
        for (size_t i = 0; i < browser.Rows().size(); ++i)
            if (browser.Rows()[i].Text == name)
                browser.SelectRow(int(i));
        if (!shot.isEmpty())
            Save(Composite(screen, browser), shot);
        browser.PressKey(vk::Return);
    });
    poll->start();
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

    StationServer station;
    if (StationServer::Mp3().isEmpty()) {
        std::fprintf(stderr, "radio_screenshots: the ffmpeg tool could not make the test stream\n");
        return 1;
    }
    QTemporaryDir appFolder;
    QDir().mkpath(appFolder.path() + "/USER");
    {
        QFile list(appFolder.path() + "/USER/radio.lst");
        list.open(QIODevice::WriteOnly);
        list.write(QString::fromUtf8("<channel>나리온 재즈 FM</channel><url>%1</url>\r\n"
                                     "<channel>클래식 채널</channel><url>%2</url>\r\n"
                                     "<channel>국악 방송</channel><url>%3</url>\r\n"
                                     "<channel>끊기는 방송</channel><url>%4</url>\r\n")
                       .arg(station.Url("/live"), station.Url("/plain"), station.Url("/hold"), station.Url("/drop"))
                       .toUtf8());
    }

    TfrmKivora mainScreen(appFolder.path());
    mainScreen.FormActivate();
    QApplication::processEvents();
    // The stations are on this machine: the radio may start without a route out.
    SetConnectedForTests(true);
    mainScreen.DSAudioOutRadio->DeviceOpener = [](const audio::device::DeviceEntry&, int,
                                                  std::unique_ptr<audio::device::SoundDevice>& d) {
        d = std::make_unique<audio::device::NullDevice>();
        return audio::device::DS_OK;
    };

    TfrmTouchFolderFiles browser;
    TfrmTouchMsg touchMsg;
    frmTouchFolderFiles = &browser;
    frmTouchMsg = &touchMsg;
    const auto shot = [&](const char* name) { return folder + QLatin1Char('/') + QLatin1String(name); };

    // The silent station: the waiting strip is captured during the connection,
    // the message that ends it is closed.
    mainScreen.WMStreamedIn1->MaxWaitMilliseconds = 2500;
    ChooseWhenShown(browser, mainScreen, QString::fromUtf8("국악 방송"), shot("radio_channel_list.png"));
    QTimer::singleShot(0, [&] {
        // Started from inside the command, once the browser has closed.
        auto* waitShot = new QTimer(&mainScreen);
        waitShot->setInterval(100);
        QObject::connect(waitShot, &QTimer::timeout, [&, waitShot] {
            if (!mainScreen.sLabelFXWaiting->isVisible() || browser.isVisible())
                return;
            waitShot->deleteLater();
            QTimer::singleShot(500, [&] { Save(ScreenImage(mainScreen), shot("radio_waiting.png")); });
        });
        waitShot->start();
        auto* closeMessage = new QTimer(&touchMsg);
        closeMessage->setInterval(100);
        QObject::connect(closeMessage, &QTimer::timeout, [&, closeMessage] {
            if (touchMsg.IsShowingModal() && touchMsg.isVisible()) {
                Save(Composite(mainScreen, touchMsg), shot("radio_no_answer.png"));
                closeMessage->deleteLater();
                touchMsg.PressKey(vk::Return);
            }
        });
        closeMessage->start();
    });
    mainScreen.RadioCommand();
    mainScreen.WMStreamedIn1->MaxWaitMilliseconds = 10000;

    // A station that plays and names its song.
    ChooseWhenShown(browser, mainScreen, QString::fromUtf8("나리온 재즈 FM"), QString());
    mainScreen.RadioCommand();
    audio::WaitServicing([&] {
        QApplication::processEvents();
        return mainScreen.sLabelFXStreamTitle->isVisible();
    }, std::chrono::milliseconds(5000));
    QApplication::processEvents();
    if (!mainScreen.DSAudioOutRadio->Playing || !mainScreen.sLabelFXStreamTitle->isVisible()) {
        std::fprintf(stderr, "radio_screenshots: the station did not play with its title\n");
        ++failures;
    }
    Save(ScreenImage(mainScreen), shot("radio_playing.png"));

    // A station that sends a second and hangs up: the notice under the name.
    ChooseWhenShown(browser, mainScreen, QString::fromUtf8("끊기는 방송"), QString());
    mainScreen.RadioCommand();
    audio::WaitServicing([&] {
        QApplication::processEvents();
        return mainScreen.RadioReconnecting();
    }, std::chrono::milliseconds(8000));
    QApplication::processEvents();
    if (!mainScreen.RadioReconnecting()) {
        std::fprintf(stderr, "radio_screenshots: the dropped station was not being connected again\n");
        ++failures;
    }
    Save(ScreenImage(mainScreen), shot("radio_reconnecting.png"));

    int key = vk::Escape;
    mainScreen.FormKeyDown(key, {});
    mainScreen.DSAudioOutRadio->StopWithin(std::chrono::milliseconds(2000));
    frmTouchFolderFiles = nullptr;
    frmTouchMsg = nullptr;
    return failures == 0 ? 0 : 1;
}
