/*
 * Colour rules for the remote-driven settings screen: a fixed palette that Left and Right step
 * through, and a contrast measure used to pick a focus-frame colour that stays visible on the
 * background.
 */
#include "config/RemoteStyle.h"

#include <algorithm>
#include <cmath>

namespace config {

const std::vector<NamedColor>& ColorPalette()
{
    static const std::vector<NamedColor> palette = {
        { QString::fromUtf8("검정"), QColor(0x00, 0x00, 0x00) },   { QString::fromUtf8("흰색"), QColor(0xFF, 0xFF, 0xFF) },
        { QString::fromUtf8("회색"), QColor(0x80, 0x80, 0x80) },   { QString::fromUtf8("남색"), QColor(0x1E, 0x29, 0x3B) },
        { QString::fromUtf8("파랑"), QColor(0x1E, 0x60, 0xC8) },   { QString::fromUtf8("하늘색"), QColor(0x5A, 0xB4, 0xE6) },
        { QString::fromUtf8("초록"), QColor(0x28, 0x8C, 0x3C) },   { QString::fromUtf8("노랑"), QColor(0xF0, 0xC8, 0x1E) },
        { QString::fromUtf8("주황"), QColor(0xF0, 0x78, 0x1E) },   { QString::fromUtf8("빨강"), QColor(0xC8, 0x1E, 0x1E) },
        { QString::fromUtf8("분홍"), QColor(0xF0, 0x8C, 0xB4) },   { QString::fromUtf8("보라"), QColor(0x78, 0x3C, 0xB4) },
    };
    return palette;
}

QColor SteppedColor(const QColor& current, int step)
{
    const auto& palette = ColorPalette();
    const int count = static_cast<int>(palette.size());
    // Matching compares rgb() values, so the first palette entry with the same red, green and blue
    // is found.
    const auto found = std::find_if(palette.begin(), palette.end(),
        [&](const NamedColor& c) { return c.color.rgb() == current.rgb(); });
    // Outside the palette: just before the first, which is also just after the last.
    const int at = found == palette.end() ? (step > 0 ? -1 : count) : static_cast<int>(found - palette.begin());
    const int next = ((at + step) % count + count) % count;
    return palette[static_cast<std::size_t>(next)].color;
}

namespace {

double Luminance(const QColor& c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        // Linearises an sRGB channel before the weighted sum that gives relative luminance.
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The 0.05 keeps the ratio finite for black: black against white is 1.05 / 0.05 = 21, and
    // equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor FocusFrameColor(const QColor& menuColor, const QColor& background)
{
    // 3:1 is what a large shape needs to be seen.
    if (ContrastRatio(menuColor, background) >= 3.0)
        return menuColor;
    const QColor black(Qt::black), white(Qt::white);
    // A white menu on a white background has ratio 1, so black, at 21, is chosen.
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

} // namespace config
