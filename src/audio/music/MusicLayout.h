#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

// Where music mode puts its pictures, as plain numbers: the transport icons
// at the right end of the strip and the album art above it.
namespace music {

// The play or pause icon 40 pixels in from the monitor's lower right
// corner, the repeat icon 20 pixels to its left.
struct TransportPlaces {
    QPoint state;
    QPoint repeat;
};
TransportPlaces TransportLayout(int monitorWidth, int monitorHeight, QSize icon);

// The small cover of modes 3 (lower left) and 4 (lower right): 256 x 256,
// 20 pixels from the side and 20 above the strip.
inline constexpr int SmallCoverSide = 256;
inline constexpr int SmallCoverMargin = 20;
QRect SmallCoverRect(int albumArtMode, QSize screen, int stripHeight);
// The reflection image there: as wide as the cover, 350 high (the cover and
// most of its 100-pixel mirror), its bottom where the cover's is.
inline constexpr int SmallReflectionHeight = 350;
QRect SmallReflectionRect(int albumArtMode, QSize screen, int stripHeight);

// Mode 2: the picture unscaled, centred on the screen.
QPoint CentredOnScreen(QSize screen, QSize picture);

} // namespace music
