#include "app/Startup.h"

#include "app/Screens.h"
#include "config/HomeNetwork.h"
#include "platform/SingleInstance.h"
#include "platform/StopSignals.h"
#include "remote/RemoteControl.h"
#include "upnp/MediaServers.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "shell/TagErrorNotice.h"
#include "toolkit/Fonts.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLoggingCategory>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <thread>
#include <unistd.h>

namespace {

// Off unless asked for (QT_LOGGING_RULES="kivora.app.info=true"): the moment
// the program is ready to use, for tests and scripts that start it.
Q_LOGGING_CATEGORY(lcApp, "kivora.app", QtWarningMsg)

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

// What start-up found that the user has to know, in the message dialog.
void ShowStartupNotices(TfrmKivora& main)
{
    const QString notice = TakeSettingsNotice();
    if (!notice.isEmpty())
        main.ShowTouchMessage(notice);
}

// How long the end of the program may take once it has begun, from the
// exit question, a window close or a stop signal. A system stop gives two
// seconds before it kills; this leaves room for the process's own teardown.
constexpr std::chrono::milliseconds EndBound(1800);

} // namespace

int RunApplication(int argc, char** argv, const StartupHooks& hooks)
{
    // A second start ends at once, silently, leaving the first undisturbed.
    // A lock that cannot be had for any other reason must not keep the user
    // from the program: it starts without one (the lock has said why).
    SingleInstance instance;
    if (instance.Acquire() == SingleInstance::Outcome::HeldElsewhere)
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
    // From here a stop from the system ends the program through its own
    // end, also while it is still starting.
    StopSignals stopSignals(EndBound);
    toolkit::InstallFontSubstitutions();

    fontConfig.join();
    // Qt's font list is built on first use under its own lock; build it
    // beside the screens, whose first label then finds it ready or nearly.
    std::thread fontList([] { QFontMetrics(QFont(QStringLiteral("Tahoma"), 10, QFont::Bold)).height(); });
    Screens screens;
    screens.Create();
    fontList.join();
    FirstPaintWatcher watcher(*screens.Main(), [&hooks](TfrmKivora& main) {
        qCInfo(lcApp) << "main screen shown";
        if (hooks.firstPainted)
            hooks.firstPainted(main);
        ShowStartupNotices(main);
    });
    TfrmKivora& main = *screens.Main();
    const TagErrorNotice tagNotice(&main);
    QObject::connect(&stopSignals, &StopSignals::Received, &main, [&main] { main.EndProgram(); });
    QObject::connect(&main, &TfrmKivora::EndingProgram, [] { ArmExitDeadline(EndBound); });
    screens.Start();
    // The media servers of the home network, searched for only while the
    // user has asked for it.
    upnp::MediaServers homeServers;
    upnp::SetHomeServers(&homeServers);
    QObject::connect(config::HomeNetworkEvents(), &config::HomeNetworkNotifier::Changed, &homeServers,
                     [&homeServers](const config::HomeNetwork& network) { homeServers.SetDiscovery(network.discoverServers); });
    config::LoadHomeNetwork();
    const remote::RemoteControl remoteControl(main);
    const int status = app.exec();
    if (main.OutputStuck()) {
        // Tearing the screens down would wait for it again.
        qCWarning(lcApp) << "an output is stuck; ending without tearing down";
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}
