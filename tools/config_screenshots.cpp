// Renders the settings screen (each of its five tabs, the focus on another
// control in each), its on-screen entry and its font window
// over the idle main screen of a 1920 x 1080 monitor into PNG files, each
// with a crop of the window at full size beside it.
//
//   config_screenshots [OUTPUT_FOLDER]     (default: ./screenshots)
#include "config/Config.h"
#include "config/OnScreenEntry.h"
#include "config/SelectFont.h"
#include "platform/VirtualKeys.h"
#include "settings/AppPaths.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "toolkit/Fonts.h"
#include "ScreenshotSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <initializer_list>

namespace {

using screenshots::UseOffscreenMonitor;

int failures = 0;

constexpr int kTitleBar = 28;

// What the window manager adds around an ordinary dialog, which the
// offscreen platform does not draw: a border and a title bar with the caption.
QRect DrawFrame(QPainter& p, const QWidget& window, QPoint at)
{
    const QRect outer(at.x() - 1, at.y() - kTitleBar, window.width() + 2, window.height() + kTitleBar + 1);
    p.fillRect(outer, QColor(0x3C, 0x3F, 0x44));
    QFont caption = window.font();
    caption.setPointSize(10);
    caption.setBold(true);
    p.setFont(caption);
    p.setPen(Qt::white);
    p.drawText(QRect(outer.left() + 10, outer.top(), outer.width() - 20, kTitleBar), Qt::AlignVCenter | Qt::AlignLeft,
               window.windowTitle());
    return outer;
}

// The main screen with the given windows drawn over it in order, saved whole
// and as a crop around the last window.
void Capture(QWidget& mainScreen, std::initializer_list<QWidget*> windows, const QString& path)
{
    QImage screen(mainScreen.size(), QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::black);
    mainScreen.render(&screen);
    QPainter p(&screen);
    QRect last;
    for (QWidget* w : windows) {
        const QPoint at = w->geometry().topLeft() - mainScreen.geometry().topLeft();
        last = DrawFrame(p, *w, at);
        p.drawImage(at, w->grab().toImage());
    }
    p.end();
    QString detailPath = path;
    detailPath.replace(QLatin1String(".png"), QLatin1String("-detail.png"));
    const QRect detail = last.adjusted(-24, -24, 24, 24).intersected(screen.rect());
    if (!screen.save(path, "PNG") || !screen.copy(detail).save(detailPath, "PNG")) {
        std::fprintf(stderr, "config_screenshots: could not save %s\n", qPrintable(path));
        ++failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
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

    // A fresh program folder with media folders that exist, and one that
    // does not (an unplugged drive), as a user's machine may have.
    QTemporaryDir appFolder;
    TfrmKivora mainScreen(appFolder.path());
    for (const char* name : { "비디오", "음악", "사진" })
        QDir(appFolder.path()).mkpath(QString::fromUtf8(name));
    Settings.VideoFolder.Set(appFolder.path() + QString::fromUtf8("/비디오"));
    Settings.AudioFolder.Set(appFolder.path() + QString::fromUtf8("/음악"));
    Settings.PhotoFolder.Set(QStringLiteral("/media/usb/photos"));
    Settings.AlbumArtMode = 3;
    mainScreen.FormActivate();
    QApplication::processEvents();

    TfrmConfig config(&mainScreen);
    TfrmSelectFont selectFont(&mainScreen);
    frmSelectFont = &selectFont;
    MonitorHint = 1;

    // Each tab with the remote's focus on another control, reached with the
    // keys a user presses: the tab bar is first, Right changes the tab,
    // Down goes through the tab's controls.
    const struct {
        const char* file;
        int downs;
    } tabs[] = { { "config_basic.png", 8 }, { "config_video.png", 0 }, { "config_music.png", 2 },
                 { "config_photos.png", 3 }, { "config_news_weather.png", 2 } };
    QTimer::singleShot(100, &config, [&] {
        for (int i = 0; i < 5; ++i) {
            for (int d = 0; d < tabs[i].downs; ++d)
                config.PressKey(vk::Down);
            QApplication::processEvents();
            Capture(mainScreen, { &config }, folder + QLatin1Char('/') + QLatin1String(tabs[i].file));
            while (config.FocusedStop() != config.PageControl1->tabBar())
                config.PressKey(vk::Up);
            config.PressKey(vk::Right);
        }
        // The city label's on-screen entry with a word half typed.
        config.PressKey(vk::Down);
        config.PressKey(vk::Down);
        QTimer::singleShot(100, &config, [&] {
            config::OnScreenEntry& entry = *config.Entry();
            for (const int key : { vk::Right, vk::Right, vk::Right, vk::Right, vk::Return, vk::Down, vk::Right, vk::Right,
                                   vk::Return, vk::Left, vk::Left, vk::Return })
                entry.PressKey(key);
            QApplication::processEvents();
            Capture(mainScreen, { &config, &entry }, folder + QStringLiteral("/config_entry.png"));
            entry.PressKey(vk::Escape);
        });
        config.PressKey(vk::Return);
        config.PageControl1->setCurrentIndex(0);
        QTimer::singleShot(100, &selectFont, [&] {
            selectFont.PressKey(vk::Right);
            QApplication::processEvents();
            Capture(mainScreen, { &config, &selectFont }, folder + QStringLiteral("/select_font.png"));
            selectFont.btnCancelClick();
        });
        config.sbtnSelectFontClick();
        config.sbtnCancelClick();
    });
    config.ShowModal();
    frmSelectFont = nullptr;
    return failures == 0 ? 0 : 1;
}
