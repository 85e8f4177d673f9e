/*
 * Paints a filled rectangle or rounded rectangle with a one-pixel pen over the whole widget; each
 * setter repaints only when its colour actually changes.
 */
#include "toolkit/Shape.h"

#include <QPainter>

namespace toolkit {

TShape::TShape(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TShape::SetBrushColor(const QColor& color)
{
    if (brush_ == color)
        return;
    brush_ = color;
    update();
}

void TShape::SetPenColor(const QColor& color)
{
    if (pen_ == color)
        return;
    pen_ = color;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setBrush(brush_);
    p.setPen(QPen(pen_, 1));
    // The outline runs along the inside of the last row and column.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (kind_ == Kind::Rectangle) {
        p.drawRect(area);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    // The radius is one eighth of the shorter side: an 80x40 shape gets corners of 5 px.
    const qreal radius = qMin(width(), height()) / 8.0;
    p.drawRoundedRect(area, radius, radius);
}

} // namespace toolkit
