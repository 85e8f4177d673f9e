/*
 * Turns a monitor size into one enlargement factor and applies it to design lengths, sizes and
 * rectangles, rounding each to the nearest pixel.
 */
#include "config/ScreenScale.h"

#include <algorithm>
#include <cmath>

namespace config {

double ScaleFor(QSize monitor)
{
    if (monitor.width() <= 0 || monitor.height() <= 0)
        return 1.0;
    // The smaller ratio keeps both sides inside the share: a 1920×1080 monitor gives min(1728/794,
    // 972/548) = min(2.18, 1.77) ≈ 1.77.
    return std::min(MaxMonitorShare * monitor.width() / SettingsDesignSize.width(),
                    MaxMonitorShare * monitor.height() / SettingsDesignSize.height());
}

int Scaled(int design, double factor) { return static_cast<int>(std::lround(design * factor)); }

QRect Scaled(const QRect& design, double factor)
{
    const int left = Scaled(design.x(), factor);
    const int top = Scaled(design.y(), factor);
    // Edges are scaled rather than widths, so rectangles sharing an edge still share it: at 1.5, x
    // 1 and width 1 give left 2, right 3, width 1.
    return { left, top, Scaled(design.x() + design.width(), factor) - left,
             Scaled(design.y() + design.height(), factor) - top };
}

QSize Scaled(QSize design, double factor) { return { Scaled(design.width(), factor), Scaled(design.height(), factor) }; }

int FocusFrameWidth(double factor) { return std::max(3, Scaled(3, factor)); }

} // namespace config
