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

} // namespace config
