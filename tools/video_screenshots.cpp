// Plays a 1280 x 720 test video with a Korean SAMI subtitle in code page 949
// in the real video window and saves what the screen shows: the paused
// picture with its subtitle, mpv's own controls after Enter, the volume
// overlay over the video, and the notice for a file that is not a video.
// Run it on a display with OpenGL (xvfb-run) to see the render API at work;
// on the offscreen platform only the window around a null picture shows.
//
//   video_screenshots [OUTPUT_FOLDER]   (default: ./screenshots)
#include "dialogs/touch_Volume.h"
#include "platform/VirtualKeys.h"
#include "text/CodePage.h"
#include "toolkit/Fonts.h"
#include "video/GomX.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

void Pump(int ms)
{
    WaitFor([] { return false; }, ms);
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

const char* Sami = "<SAMI>\r\n<HEAD>\r\n<STYLE TYPE=\"text/css\">\r\n<!--\r\n"
                   ".KRCC { Name:Korean; lang:ko-KR; SAMIType:CC; }\r\n-->\r\n</STYLE>\r\n</HEAD>\r\n<BODY>\r\n"
                   "<SYNC Start=500><P Class=KRCC>안녕하세요, 나리온입니다.<br>오늘 밤 영화를 즐기세요!\r\n"
                   "<SYNC Start=9000><P Class=KRCC>&nbsp;\r\n</BODY>\r\n</SAMI>\r\n";

} // namespace

int main(int argc, char** argv)
{
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
    QDir().mkpath(folder);
    QApplication app(argc, argv);
    toolkit::InstallFontSubstitutions();

    QTemporaryDir media;
    const QString dir = media.path() + QString::fromUtf8("/내 비디오");
    QDir().mkpath(dir);
    const QString video = dir + QString::fromUtf8("/여름 휴가.avi");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=10", "-f",
                   "lavfi", "-i", "sine=frequency=440:duration=10", "-c:v", "mpeg4", "-q:v", "4", "-c:a", "mp2",
                   "-shortest", video });
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "video_screenshots: the ffmpeg tool could not make the video\n");
        return 1;
    }
    Write(dir + QString::fromUtf8("/여름 휴가.smi"), text::ToCodePage949(QString::fromUtf8(Sami)));
    const QString notVideo = dir + QString::fromUtf8("/메모.avi");
    Write(notVideo, "not a video\n");

    TfrmTouchVolume volume;
    frmTouchVolume = &volume;
    TfrmGomX window;
    frmGomX = &window;

    int failures = 0;
    const auto save = [&](const QString& name) {
        Pump(400);
        const QString path = folder + QLatin1Char('/') + name;
        QScreen* screen = QGuiApplication::primaryScreen();
        // The screen itself where there is one, so the GL picture shows as composed.
        const QPixmap shot = screen && QGuiApplication::platformName() != QLatin1String("offscreen")
            ? screen->grabWindow(0)
            : window.grab();
        if (shot.save(path, "PNG")) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "video_screenshots: could not save %s\n", qPrintable(path));
            ++failures;
        }
    };
    const auto session = [&](const QString& file, const std::function<void()>& look) {
        QTimer::singleShot(0, &window, [&] {
            look();
            if (window.isVisible())
                window.PressKey(vk::Escape);
        });
        PlayVideo(file, 1, QStringLiteral("NanumGothic"));
    };

    session(video, [&] {
        TGomX& gomx = *window.GomX1;
        if (!WaitFor([&] { return gomx.Position() > 1.5; }, 15000)) {
            std::fprintf(stderr, "video_screenshots: the video did not play\n");
            ++failures;
            return;
        }
        std::printf("render API: %s\n", gomx.UsesRenderApi() ? "yes" : "no (null video output)");
        window.PressKey(vk::Space);
        save(QStringLiteral("video_subtitle.png"));
        window.PressKey(vk::Return);
        Pump(600);
        save(QStringLiteral("video_controls.png"));
        window.PressKey(vk::Return);
        QTimer::singleShot(300, &volume, [&] {
            save(QStringLiteral("video_volume.png"));
            volume.PressKey(vk::Return);
        });
        window.PressKey(vk::Up);
    });

    session(notVideo, [&] {
        bool failed = false;
        QObject::connect(window.GomX1, &TGomX::PlaybackFailed, &window, [&] { failed = true; });
        WaitFor([&] { return failed; }, 10000);
        save(QStringLiteral("video_not_a_video.png"));
    });
    return failures == 0 ? 0 : 1;
}
