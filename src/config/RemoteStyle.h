#pragma once
#include <QColor>
#include <QString>

#include <vector>

// How the settings screen looks and steps when driven with a remote's keys,
// as pure rules that can be checked without a window.
namespace config {

struct NamedColor {
    QString name;
    QColor color;
};

// The colours Left and Right step through in a colour field.
const std::vector<NamedColor>& ColorPalette();

// The palette colour `step` places away from `current`, going round. A
// colour that is not in the palette counts as standing just before the
// first one, so Right gives the first and Left the last.
QColor SteppedColor(const QColor& current, int step);

// The contrast between two colours as screens measure it: 1 (none) to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// The focus frame's colour: the menu colour where it stands out from the
// window's background, else black or white, whichever stands out more.
QColor FocusFrameColor(const QColor& menuColor, const QColor& background);

} // namespace config
