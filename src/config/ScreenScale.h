#pragma once
#include <QRect>
#include <QSize>

// The settings screen and its font window are laid out in the pixels of a
// small desktop dialog and drawn enlarged by one factor that depends only on
// the monitor, so that they read from a sofa and keep their proportions.
namespace config {

inline constexpr QSize SettingsDesignSize { 794, 548 };
inline constexpr QSize FontWindowDesignSize { 634, 354 };
// The share of the monitor the settings screen may take at most.
inline constexpr double MaxMonitorShare = 0.9;
// The smallest text either window is laid out with, in design pixels.
inline constexpr int SmallestDesignTextPx = 14;

// The factor for a monitor of this size: the settings screen as large as
// fits in MaxMonitorShare of it. An unknown monitor (empty) draws at 1.
double ScaleFor(QSize monitor);

// A design rectangle at a factor; neighbouring rectangles stay neighbours.
QRect Scaled(const QRect& design, double factor);
QSize Scaled(QSize design, double factor);
// A design length (a text's pixel size, a frame's width) at a factor.
int Scaled(int design, double factor);

// The focus frame's width at a factor: never thinner than 3 pixels.
int FocusFrameWidth(double factor);

} // namespace config
