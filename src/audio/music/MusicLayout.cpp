/*
 * Computes where music mode draws its pictures from the screen and icon sizes, with no state kept.
 * SmallCoverRect and SmallReflectionRect share SmallLeft, so the cover and its reflection stay in
 * one column.
 */
#include "audio/music/MusicLayout.h"

namespace music {

TransportPlaces TransportLayout(int monitorWidth, int monitorHeight, QSize icon)
{
    // Monitor 1920 x 1080 with a 64 x 64 icon: the state icon sits at (1816, 976) and the repeat
    // icon at (1732, 976).
    const QPoint state(monitorWidth - icon.width() - 40, monitorHeight - icon.height() - 40);
    return { state, QPoint(state.x() - icon.width() - 20, state.y()) };
}

namespace {

int SmallLeft(int albumArtMode, int screenWidth)
{
    // Every mode other than 3 goes to the right: screen width 1920 gives 1644.
    return albumArtMode == 3 ? SmallCoverMargin : screenWidth - SmallCoverSide - SmallCoverMargin;
}

} // namespace

QRect SmallCoverRect(int albumArtMode, QSize screen, int stripHeight)
{
    const int top = screen.height() - stripHeight - SmallCoverSide - SmallCoverMargin;
    return { SmallLeft(albumArtMode, screen.width()), top, SmallCoverSide, SmallCoverSide };
}

QRect SmallReflectionRect(int albumArtMode, QSize screen, int stripHeight)
{
    const int top = screen.height() - stripHeight - SmallReflectionHeight - SmallCoverMargin;
    return { SmallLeft(albumArtMode, screen.width()), top, SmallCoverSide, SmallReflectionHeight };
}

QPoint CentredOnScreen(QSize screen, QSize picture)
{
    return { (screen.width() - picture.width()) / 2, (screen.height() - picture.height()) / 2 };
}

} // namespace music
