/*
 * Shows a modal message with an OK button on the start screen's monitor, using the current font,
 * colour and transparency settings.
 */
#include "dialogs/touch_Message.h"
#include "platform/Monitors.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"

void TfrmKivora::ShowTouchMessage(const QString& text)
{
    // Without the message window, the text is dropped and nothing is shown.
    if (!frmTouchMsg)
        return;
    const TMonitor& m = MonitorFor(Settings.StartScreen);
    frmTouchMsg->hide();
    TouchMsg.Message = text;
    TouchMsg.OKText = QStringLiteral("OK");
    TouchMsg.FontName = Settings.FontName.Get();
    TouchMsg.FontSize = Settings.FontSize;
    // With transparency on, the message is drawn at 220 of 255 alpha; otherwise it is opaque.
    TouchMsg.Alpha = IsOn(Settings.Transparency) ? 220 : 255;
    TouchMsg.MenuColor = Settings.MenuColor;
    TouchMsg.MonitorLeft = m.Left;
    TouchMsg.MonitorWidth = m.Width;
    TouchMsg.MonitorHeight = m.Height;
    frmTouchMsg->SetAlphaBlend(0);
    frmTouchMsg->ShowModal();
}
