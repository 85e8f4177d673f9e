#pragma once
#include <QRect>
#include <QSize>

class QWidget;

namespace config {

// The top-left corner that centres a window of `size` over `area`.
QPoint CentredIn(const QRect& area, QSize size);

// Centres a dialog over its owner while the owner shows, else over the
// start monitor.
void CentreOver(QWidget& dialog, const QWidget* owner);

// The monitor a dialog centred over `owner` opens on: the owner's while it
// shows, else the start monitor.
QRect MonitorAreaFor(const QWidget* owner);

} // namespace config
