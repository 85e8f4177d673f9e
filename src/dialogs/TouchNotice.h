#pragma once
#include "platform/Monitors.h"

#include <QRect>
#include <QString>

class QWidget;

// The program's notices: the touch message dialog, in the user's font and
// colours, with "OK" to close it. The message is the large line; a reason,
// when there is one, goes on a smaller line under it. Each call returns
// when the user has closed the dialog. While one notice shows, another is
// not stacked on top of it: it goes to the log instead.
namespace dialogs {

// Centred on the monitor that shows `over`; the start monitor when `over`
// is not on a screen.
void ShowTouchNotice(QWidget* over, const QString& message, const QString& reason = {});
// Centred on the given monitor.
void ShowTouchNotice(const TMonitor& monitor, const QString& message, const QString& reason = {});

// The MonitorTable-style entry of a screen's area (Left is its left edge + 1).
TMonitor MonitorOfScreen(const QRect& screen);

} // namespace dialogs
