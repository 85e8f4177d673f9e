// The function menu's "환경설정": the settings screen, and what a save
// changes on the main screen at once.
#include "config/Config.h"
#include "dialogs/RepeatModeState.h"
#include "platform/Monitors.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "shell/ShellState.h"
#include "toolkit/Colors.h"

void TfrmKivora::SettingsScreenCommand()
{
    if (!frmConfig)
        return;
    SettingsSaved = false;
    MonitorHint = DefaultMonitor;
    frmConfig->ShowModal();
    if (!SettingsSaved)
        return;

    const QString face = Settings.FontName.Get();
    sLabelFXAudioFile->SetFontFace(face);
    sLabelFXAudioFile->SetPointSize(Settings.FontSize);
    sLabelFXWaiting->SetFontFace(face);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toolkit::FromColorRef(Settings.MenuColor));
    setPalette(pal);
    LoadBackground();
    RepeatMode = Settings.AudioRepeatMode;
    if (ScreenMode == 2)
        RelayoutAlbumArt();
    // Everything else takes effect where it is next read; the clock and the
    // screen saver only at the next start.
}
