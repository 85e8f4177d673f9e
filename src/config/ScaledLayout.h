#pragma once

class QWidget;

namespace config {

// Draws a window built at design size at `factor`: every control it placed
// itself (in the window, its group boxes, panels and tab pages) moves and
// grows, and every font set on the way grows with it. The design values are
// kept on the first call, so the window can be scaled again for another
// monitor.
void ScaleWindow(QWidget& window, double factor);

// Makes a label or check box as large as its text at every factor, at
// least its scaled size.
void SizeToText(QWidget& w);

// Leaves a control's font to its owner (a preview of a chosen size).
void KeepOwnFont(QWidget& w);

} // namespace config
