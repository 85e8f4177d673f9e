/*
 * Chooses where dialogs open: over a visible owner, otherwise over the monitor the start-screen
 * setting names, both for centring and for the monitor size that drives scaling.
 */
#include "config/WindowPlacement.h"

#include "platform/Monitors.h"
#include "settings/Settings.h"

#include <QScreen>
#include <QWidget>

namespace config {

QPoint CentredIn(const QRect& area, QSize size)
{
    return { area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2 };
}

void CentreOver(QWidget& dialog, const QWidget* owner)
{
    // The owner's frame geometry, title bar included, is the area the dialog is centred on.
    const QRect area = owner && owner->isVisible() ? owner->frameGeometry() : MonitorFor(Settings.StartScreen).Rect();
    dialog.move(CentredIn(area, dialog.size()));
}

QRect MonitorAreaFor(const QWidget* owner)
{
    if (owner && owner->isVisible() && owner->screen())
        return owner->screen()->geometry();
    return MonitorFor(Settings.StartScreen).Rect();
}

} // namespace config
