/*
 * A widget laid over a window that paints a thick coloured outline around a target control or part
 * of it; SetLook sets its colour and line width, Follow moves it or hides it, and it takes neither
 * mouse input nor the focus.
 */
#include "config/FocusFrame.h"

#include <QPainter>

namespace config {

FocusFrame::FocusFrame(QWidget* window) : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusFrame::SetLook(const QColor& color, int width)
{
    color_ = color;
    width_ = width;
    update();
}

void FocusFrame::Follow(QWidget* target, const QRect& area)
{
    target_ = target;
    if (!target || !target->isVisible()) {
        hide();
        return;
    }
    const QRect inTarget = area.isEmpty() ? target->rect() : area;
    const QPoint topLeft = target->mapTo(parentWidget(), inTarget.topLeft());
    // Around the control, not over it: its own edge stays visible.
    const int gap = width_ + 1;
    setGeometry(QRect(topLeft, inTarget.size()).adjusted(-gap, -gap, gap, gap));
    show();
    raise();
    update();
}

void FocusFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    const QRect r = rect();
    const int w = width_;
    // Four bands: top and bottom at full width, the sides only between them, so no corner is
    // painted twice and the middle is left unpainted.
    p.drawRect(0, 0, r.width(), w);
    p.drawRect(0, r.height() - w, r.width(), w);
    p.drawRect(0, w, w, r.height() - 2 * w);
    p.drawRect(r.width() - w, w, w, r.height() - 2 * w);
}

} // namespace config
