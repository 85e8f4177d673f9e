#include "app/Startup.h"

#include "app/Screens.h"
#include "platform/SingleInstance.h"
#include "shell/MainScreen.h"
#include "toolkit/Fonts.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <clocale>
#include <fontconfig/fontconfig.h>
#include <thread>

namespace {

// Reports the first paint of a widget once and then removes itself.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(TfrmKivora& screen, std::function<void(TfrmKivora&)> onPaint)
        : screen_(screen), onPaint_(std::move(onPaint))
    {
        screen_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == &screen_ && e->type() == QEvent::Paint && screen_.isVisible() && screen_.height() > 1) {
            screen_.removeEventFilter(this);
            // Let the paint finish before reporting it.
            QMetaObject::invokeMethod(this, [this] { onPaint_(screen_); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    TfrmKivora& screen_;
    std::function<void(TfrmKivora&)> onPaint_;
};

} // namespace

int RunApplication(int argc, char** argv, const StartupHooks& hooks)
{
    // A second start ends at once, silently, leaving the first undisturbed.
    SingleInstance instance;
    if (!instance.TryAcquire())
        return 0;

    // Reading the font configuration is the dearest part of the first
    // frame; do it beside the application's own start.
    std::thread fontConfig([] { FcInit(); });
    QApplication app(argc, argv);
    // The video player reads numbers the C way whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Kivora"));
    QApplication::setApplicationDisplayName(QString::fromUtf8("나리온"));
    QApplication::setQuitOnLastWindowClosed(false);
    toolkit::InstallFontSubstitutions();

    fontConfig.join();
    // Qt's font list is built on first use under its own lock; build it
    // beside the screens, whose first label then finds it ready or nearly.
    std::thread fontList([] { QFontMetrics(QFont(QStringLiteral("Tahoma"), 10, QFont::Bold)).height(); });
    Screens screens;
    screens.Create();
    fontList.join();
    std::unique_ptr<FirstPaintWatcher> watcher;
    if (hooks.firstPainted)
        watcher = std::make_unique<FirstPaintWatcher>(*screens.Main(), hooks.firstPainted);
    screens.Start();
    return app.exec();
}
