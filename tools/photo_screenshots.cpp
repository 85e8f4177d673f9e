// Runs the real photo viewer on a 1920 x 1080 monitor over a folder of
// 6000 x 4000 JPEGs and saves three frames of one transition (progress 24,
// 48 and 72) and the photo after it as PNG files; then a smaller photo at
// its own size, a folder without pictures, the notice over the next photo
// when one on the way cannot be shown, and a phone's HEIC photo (made with
// heif-enc) in the slide show.
//
//   photo_screenshots [OUTPUT_FOLDER [STYLE]]   (default: ./screenshots, style 84)
#include "../tools/synthetic_photo.h"
#include "base/Random.h"
#include "photos/SkipNotice.h"
#include "photos/touch_ImageView.h"
#include "photos/transitions/TransitionView.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "toolkit/Fonts.h"
#include "ScreenshotSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using screenshots::UseOffscreenMonitor;

// A seed after which the viewer's effect draw gives `style`.
std::uint32_t SeedForStyle(int style)
{
    for (std::uint32_t seed = 1;; ++seed) {
        base::SetRandSeed(seed);
        if (base::Random(175) == style)
            return seed;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
    const int style = argc > 2 ? std::atoi(argv[2]) : 84;
    QDir().mkpath(folder);
    UseOffscreenMonitor(folder);
    QApplication app(argc, argv);
    toolkit::InstallFontSubstitutions();

    QTemporaryDir photos;
    for (int i = 0; i < 2; ++i) {
        const QString name = photos.path() + QStringLiteral("/photo%1.jpg").arg(i + 1);
        if (!SyntheticPhoto(QSize(6000, 4000), i).save(name, "JPEG", 90)) {
            std::fprintf(stderr, "photo_screenshots: cannot write %s\n", qPrintable(name));
            return 1;
        }
    }

    TSettings defaults {};
    SetDefaultSettings(defaults);
    TfrmTouchImageViewer viewer;
    int failures = 0, shot = 0;
    const auto save = [&](const QString& name) {
        const QString path = folder + QLatin1Char('/') + name;
        if (viewer.grab().toImage().save(path, "PNG")) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "photo_screenshots: could not save %s\n", qPrintable(path));
            ++failures;
        }
    };
    // Shows the viewer; `look` runs once the first photo is up.
    const auto session = [&](const QString& path, int mode, bool ownSize, const std::function<void()>& look) {
        ImageViewer = {};
        ImageViewer.ViewPath = path;
        ImageViewer.ViewMode = mode;
        // The look of a fresh installation.
        ImageViewer.FontName = defaults.FontName.Get();
        ImageViewer.FontSize = defaults.FontSize;
        ImageViewer.FontColor = defaults.FontColor;
        ImageViewer.MenuColor = defaults.MenuColor;
        ImageViewer.Alpha = 255;
        ImageViewer.PhotoInterval = 5;
        ImageViewer.PhotoRepeatMode = 2;
        ImageViewer.PhotoSlideEffect = -1;
        ImageViewer.OriginalSizePhoto = ownSize ? -1 : 0;
        ImageViewer.MonitorLeft = 1;
        bool looked = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (looked || !viewer.isVisible() || viewer.TransitionView1->Busy())
                return;
            looked = true;
            // Only the look changes photos.
            viewer.Timer1->stop();
            look();
            viewer.PressKey(vk::Escape);
        });
        poll.start();
        viewer.hide();
        viewer.SetAlphaBlend(0);
        viewer.ShowModal();
    };

    session(photos.path(), 2, false, [&] {
        // The second photo comes with the chosen effect.
        viewer.LookAhead().WaitIdle();
        viewer.TransitionView1->OnProgress = [&](QObject*) {
            const int progress = viewer.TransitionView1->Progress();
            if (progress == 24 || progress == 48 || progress == 72)
                save(QStringLiteral("photo_transition_%1.png").arg(++shot));
        };
        base::SetRandSeed(SeedForStyle(style));
        viewer.PressKey(vk::Right);
        viewer.TransitionView1->OnProgress = nullptr;
        save(QStringLiteral("photo_after.png"));
        std::printf("style %d \"%s\"\n", viewer.TransitionView1->Style(), qPrintable(viewer.TransitionView1->StyleName()));
    });

    const QString small = photos.path() + QStringLiteral("/small/photo.jpg");
    QDir().mkpath(photos.path() + QStringLiteral("/small"));
    SyntheticPhoto(QSize(1280, 720), 2).save(small, "JPEG", 90);
    session(small, 1, true, [&] { save(QStringLiteral("photo_own_size.png")); });

    QDir().mkpath(photos.path() + QStringLiteral("/empty"));
    session(photos.path() + QStringLiteral("/empty"), 2, false, [&] { save(QStringLiteral("photo_none.png")); });

    // A damaged photo between two good ones, in this order.
    const QString damaged = photos.path() + QStringLiteral("/damaged/IMG_0412.jpg");
    QDir().mkpath(photos.path() + QStringLiteral("/damaged"));
    QFile bad(damaged);
    if (!bad.open(QIODevice::WriteOnly) || bad.write(QByteArray("\xFF\xD8\xFF\xE0 cut short", 14)) != 14) {
        std::fprintf(stderr, "photo_screenshots: cannot write %s\n", qPrintable(damaged));
        return 1;
    }
    bad.close();
    PhotoList = { photos::SinglePhoto(photos.path() + QStringLiteral("/photo1.jpg")), photos::SinglePhoto(damaged),
                  photos::SinglePhoto(photos.path() + QStringLiteral("/photo2.jpg")) };
    PhotoIndex = 0;
    PhotoLast = 2;
    bool skipped = false;
    session(QString(), 0, false, [&] {
        base::SetRandSeed(SeedForStyle(style));
        viewer.PressKey(vk::Right);
        // A moment into the notice, as a viewer on the sofa sees it.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        skipped = viewer.lbSkipped->isVisible() && PhotoIndex == 2;
        save(QStringLiteral("photo_skipped.png"));
    });
    if (!skipped) {
        std::fprintf(stderr, "photo_screenshots: the damaged photo was not skipped with its notice\n");
        ++failures;
    }

    const QString phone = photos.path() + QStringLiteral("/phone");
    QDir().mkpath(phone);
    const QString drawn = phone + QStringLiteral("/drawn.png");
    SyntheticPhoto(QSize(2400, 1800), 1).save(drawn, "PNG");
    QProcess encoder;
    encoder.start(QStringLiteral("heif-enc"), { QStringLiteral("-q"), QStringLiteral("85"), QStringLiteral("-o"),
                                                phone + QStringLiteral("/IMG_2024.HEIC"), drawn });
    const bool encoded = encoder.waitForFinished(300000) && encoder.exitStatus() == QProcess::NormalExit
        && encoder.exitCode() == 0;
    QFile::remove(drawn);
    if (!encoded) {
        std::fprintf(stderr, "photo_screenshots: heif-enc could not make the HEIC photo\n");
        return 1;
    }
    session(phone, 2, false, [&] { save(QStringLiteral("photo_heic.png")); });

    return failures == 0 && shot == 3 ? 0 : 1;
}
