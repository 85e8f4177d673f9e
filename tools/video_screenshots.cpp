// Plays a 1280 x 720 test video with a Korean SAMI subtitle in code page 949
// in the real video window and saves what the screen shows: the paused
// picture with its subtitle, mpv's own controls after Enter, the volume
// overlay over the video, and the notice for a file that is not a video.
// Then the same video beside a SubRip subtitle in code page 949, and beside
// a bilingual SAMI file (Korean and English classes) read from the shared
// sample folder, paused on one of its Korean cues.
// Run it on a display with OpenGL (xvfb-run) to see the render API at work;
// on the offscreen platform only the window around a null picture shows.
//
//   video_screenshots [OUTPUT_FOLDER [BILINGUAL_SAMI]]
//   (default: ./screenshots and the sample folder's smilangparser__sample.smi)
#include "dialogs/touch_Volume.h"
#include "platform/VirtualKeys.h"
#include "text/CodePage.h"
#include "toolkit/Fonts.h"
#include "video/GomX.h"
#include "video/SamiCues.h"
#include "video/SubtitleFile.h"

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

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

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

const char* SubRip = "1\r\n00:00:00,500 --> 00:00:09,000\r\n가을 여행을 떠나요.\r\n단풍이 한창입니다!\r\n";

// The Korean cue of a SAMI file with the most Korean letters among those
// that start in the first nine seconds and stay up a second or more, as the
// video window reads the file; nullopt when there is none.
std::optional<video::TSamiCue> KoreanCue(const QString& path)
{
    const std::optional<video::TPlayerSubtitle> read = video::ReadSubtitleForPlayer(path);
    if (!read)
        return std::nullopt;
    const video::TSamiCues cues = video::ParseSami(QString::fromUtf8(read->Utf8), video::MaxSubtitleCues);
    std::optional<video::TSamiCue> best;
    qsizetype bestLetters = 0;
    for (const video::TSamiCue& cue : cues.Cues) {
        const qsizetype letters = std::count_if(cue.Text.begin(), cue.Text.end(),
                                                [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
        if (cue.StartMs <= 9000 && cue.EndMs - cue.StartMs >= 1000 && letters > bestLetters) {
            best = cue;
            bestLetters = letters;
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
    const QString bilingual = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                       : QStringLiteral(KIVORA_CORPUS_DIR "/sami/smilangparser__sample.smi");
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
    const QString srtVideo = dir + QString::fromUtf8("/가을 여행.avi");
    QFile::copy(video, srtVideo);
    Write(dir + QString::fromUtf8("/가을 여행.srt"), text::ToCodePage949(QString::fromUtf8(SubRip)));
    const std::optional<video::TSamiCue> koreanCue = KoreanCue(bilingual);
    if (!koreanCue) {
        std::fprintf(stderr, "video_screenshots: %s has no Korean cue in the first nine seconds\n", qPrintable(bilingual));
        return 1;
    }
    const QString samiVideo = dir + QStringLiteral("/twinkle.avi");
    QFile::copy(video, samiVideo);
    QFile::copy(bilingual, dir + QStringLiteral("/twinkle.smi"));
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

    // Paused a moment into a cue: the picture with the subtitle of that moment.
    const auto pausedAt = [&](const QString& file, double seconds, const QString& name) {
        session(file, [&] {
            TGomX& gomx = *window.GomX1;
            if (!WaitFor([&] { return gomx.Position() > seconds; }, 20000)) {
                std::fprintf(stderr, "video_screenshots: %s did not play\n", qPrintable(file));
                ++failures;
                return;
            }
            window.PressKey(vk::Space);
            save(name);
        });
    };
    pausedAt(srtVideo, 1.5, QStringLiteral("video_srt_cp949.png"));
    pausedAt(samiVideo, koreanCue->StartMs / 1000.0 + 0.5, QStringLiteral("video_sami_bilingual.png"));
    std::printf("bilingual SAMI: Korean cue at %d ms: %s\n", koreanCue->StartMs, qPrintable(koreanCue->Text));

    session(notVideo, [&] {
        bool failed = false;
        QObject::connect(window.GomX1, &TGomX::PlaybackFailed, &window, [&] { failed = true; });
        WaitFor([&] { return failed; }, 10000);
        save(QStringLiteral("video_not_a_video.png"));
    });
    return failures == 0 ? 0 : 1;
}
