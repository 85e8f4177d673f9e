/*
 * Shows a modal notice through the shared touch message dialog, filling its shared record from the
 * user's settings and from a monitor. The widget overload picks the monitor of a visible window,
 * or else the start screen's, and calls the monitor overload. That overload logs every notice.
 * When the dialog is missing or already shown modally, the log is all it writes to.
 */
#include "dialogs/TouchNotice.h"

#include "dialogs/touch_Message.h"
#include "settings/Settings.h"

#include <QLoggingCategory>
#include <QScreen>
#include <QWidget>

namespace dialogs {
namespace {

Q_LOGGING_CATEGORY(lcNotice, "kivora.dialogs", QtInfoMsg)

} // namespace

TMonitor MonitorOfScreen(const QRect& screen)
{
    // Example: a screen at x 1920, 1280 wide and 720 high gives Width 1280, Height 720 and Left
    // 1921.
    return { screen.width(), screen.height(), screen.left() + 1 };
}

void ShowTouchNotice(QWidget* over, const QString& message, const QString& reason)
{
    QWidget* window = over ? over->window() : nullptr;
    if (window && window->isVisible() && window->screen())
        ShowTouchNotice(MonitorOfScreen(window->screen()->geometry()), message, reason);
    else
        ShowTouchNotice(MonitorFor(Settings.StartScreen), message, reason);
}

void ShowTouchNotice(const TMonitor& monitor, const QString& message, const QString& reason)
{
    // Without the dialog (a tool, a test of something else) or while it shows,
    // the log is the only place left for it.
    if (!frmTouchMsg || frmTouchMsg->IsShowingModal()) {
        qCWarning(lcNotice).noquote() << "notice not shown:" << message << reason;
        return;
    }
    qCInfo(lcNotice).noquote() << "notice:" << message << reason;
    frmTouchMsg->hide();
    // The record is reset first, so no field of an earlier notice carries over.
    TouchMsg = {};
    TouchMsg.Message = message;
    TouchMsg.Reason = reason;
    TouchMsg.OKText = QStringLiteral("OK");
    TouchMsg.FontName = Settings.FontName.Get();
    TouchMsg.FontSize = Settings.FontSize;
    TouchMsg.MenuColor = Settings.MenuColor;
    TouchMsg.Alpha = IsOn(Settings.Transparency) ? 220 : 255;
    TouchMsg.MonitorLeft = monitor.Left;
    TouchMsg.MonitorWidth = monitor.Width;
    TouchMsg.MonitorHeight = monitor.Height;
    frmTouchMsg->SetAlphaBlend(0);
    frmTouchMsg->ShowModal();
}

} // namespace dialogs
