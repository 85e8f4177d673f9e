#include "audio/engine/DSAudioOut.h"
#include "audio/engine/DXAudioOut.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "video/GomX.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <chrono>

namespace {

Q_LOGGING_CATEGORY(lcExit, "kivora.exit", QtInfoMsg)

// Each output gets this long to stop; with the settings write the whole end
// stays well inside the two seconds a system stop allows.
constexpr std::chrono::milliseconds OutputStopBound(600);

bool StopOutput(audio::TAuOutput& output, const char* name)
{
    QElapsedTimer clock;
    clock.start();
    if (output.StopWithin(OutputStopBound)) {
        qCDebug(lcExit) << name << "stopped in" << clock.elapsed() << "ms";
        return true;
    }
    qCWarning(lcExit) << name << "did not stop within" << OutputStopBound.count() << "ms; leaving it";
    return false;
}

} // namespace

void TfrmKivora::EndProgram()
{
    if (ending_)
        return;
    ending_ = true;
    // A channel that connects would hold the end for up to its whole wait.
    if (radioConnecting_)
        radioGiveUp_.Cancel();
    DropRadioChannel();
    Q_EMIT EndingProgram();

    QString error;
    if (!WriteSettings(&error))
        qCWarning(lcExit) << "settings not saved:" << SettingsFile << error;

    RememberMusicPlace();
    const bool music = StopOutput(*DXAudioOut1, "music output");
    const bool radio = StopOutput(*DSAudioOutRadio, "radio output");
    outputStuck_ = !music || !radio;
    if (frmGomX && frmGomX->isVisible())
        frmGomX->CloseVideo();

    // Ends every modal loop as well, so whatever dialog is open returns.
    QCoreApplication::exit(0);
}

void TfrmKivora::closeEvent(QCloseEvent* e)
{
    // A close from the window manager ends the program as the exit question's
    // "예" does; the window itself never hides while the program lives on.
    e->ignore();
    EndProgram();
}
