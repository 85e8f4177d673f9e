// Renders what the main screen's own commands show over the idle screen of
// a 1920 x 1080 monitor with the default settings: the two menus, the exit
// question, the message after a folder change, a failed save, the folder
// picker and the background picker, composited as the screen shows them,
// into PNG files.
//
//   menu_screenshots [OUTPUT_FOLDER]     (default: ./screenshots)
#include "dialogs/touch_FolderFiles.h"
#include "dialogs/touch_Message.h"
#include "dialogs/touch_MultiOptions.h"
#include "dialogs/touch_TwoOptions.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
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
#include <vector>

namespace {

using screenshots::Composite;
using screenshots::UseOffscreenMonitor;

int failures = 0;

// Runs a command; the first dialog it shows is captured after a moment and
// closed with Escape, every later one (the command's follow-ups) at once.
void Take(TfrmKivora& mainScreen, const std::vector<toolkit::Form*>& dialogs, const QString& path,
          const std::function<void()>& command)
{
    bool taken = false;
    QTimer poll;
    poll.setInterval(200);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (toolkit::Form* d : dialogs) {
            if (!d->IsShowingModal() || !d->isVisible())
                continue;
            if (!taken) {
                taken = true;
                const QImage screen = Composite(mainScreen, *d);
                if (!screen.save(path, "PNG")) {
                    std::fprintf(stderr, "menu_screenshots: could not write %s\n", qPrintable(path));
                    ++failures;
                } else {
                    std::printf("%s\n", qPrintable(path));
                }
            }
            QTimer::singleShot(0, d, [d] { d->PressKey(vk::Escape); });
            return;
        }
    });
    poll.start();
    command();
    if (!taken) {
        std::fprintf(stderr, "menu_screenshots: nothing showed for %s\n", qPrintable(path));
        ++failures;
    }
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

    TfrmTouchFolderFiles browser;
    TfrmMultiOptions multiOptions;
    Tfrm2Options twoOptions;
    TfrmTouchMsg touchMsg;
    frmTouchFolderFiles = &browser;
    frmMultiOptions = &multiOptions;
    frm2Options = &twoOptions;
    frmTouchMsg = &touchMsg;
    const std::vector<toolkit::Form*> dialogs { &touchMsg, &twoOptions, &multiOptions, &browser };
    const auto shot = [&](const char* name) { return folder + QLatin1Char('/') + QLatin1String(name); };

    Take(mainScreen, dialogs, shot("main_menu.png"), [&] { mainScreen.MainMenu(); });
    Take(mainScreen, dialogs, shot("main_function_menu.png"), [&] { mainScreen.FunctionMenu(); });
    Take(mainScreen, dialogs, shot("main_exit_question.png"), [&] { mainScreen.ConfirmExit(); });
    Take(mainScreen, dialogs, shot("main_folder_picker.png"), [&] { mainScreen.PickMediaFolder(2); });
    Take(mainScreen, dialogs, shot("main_background_picker.png"), [&] { mainScreen.BackgroundPicker(); });
    Take(mainScreen, dialogs, shot("main_folder_changed.png"), [&] {
        mainScreen.ShowTouchMessage(QString::fromUtf8("음악 폴더를 바꿨습니다.") + QChar(13)
                                    + QString::fromUtf8("/home/나리온/음악/가요 모음/"));
    });
    // A settings file the user made read-only: the save fails before the question.
    QFile::setPermissions(SettingsFile, QFile::ReadOwner);
    Take(mainScreen, dialogs, shot("main_save_failed.png"), [&] { mainScreen.ConfirmExit(); });

    frmTouchFolderFiles = nullptr;
    frmMultiOptions = nullptr;
    frm2Options = nullptr;
    frmTouchMsg = nullptr;
    return failures == 0 ? 0 : 1;
}
