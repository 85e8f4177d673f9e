#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

// Placement rules of the main screen, kept free of widgets so they can be
// checked with plain numbers.
namespace shell {

// Top-left corner that centres a control of the given size in an area.
inline QPoint CenteredIn(QSize area, QSize control)
{
    return { (area.width() - control.width()) / 2, (area.height() - control.height()) / 2 };
}

// The transport strip along the bottom edge: as wide as the monitor and
// 80 pixels taller than the play icon.
inline QRect TransportStrip(int monitorWidth, int screenHeight, int playIconHeight)
{
    const int height = playIconHeight + 80;
    return { 0, screenHeight - height, monitorWidth, height };
}

// Top of the now-playing text, centred vertically in the strip.
inline int NowPlayingTop(const QRect& strip, int labelHeight)
{
    return strip.top() + (strip.height() - labelHeight) / 2;
}

} // namespace shell
