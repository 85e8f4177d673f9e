#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

// Placement of the radio's texts, free of widgets so that it can be checked
// with plain numbers.
namespace shell {

// The strip under the centred radio picture: as wide as the screen, 80
// pixels taller than the waiting text, 40 pixels below the picture.
inline QRect RadioStrip(int screenWidth, const QRect& radioPicture, int waitingHeight)
{
    return { 0, radioPicture.top() + radioPicture.height() + 40, screenWidth, waitingHeight + 80 };
}

// Where the channel name and the station's current title stand. Without a
// title the name is centred in the strip. With one the strip grows by the
// title's height plus a gap, and the two lines are centred in it as a block,
// each centred horizontally.
struct RadioTextPlaces {
    QRect Strip;
    QPoint Name;
    QPoint Title;
};

inline constexpr int kRadioTitleGap = 6;

inline RadioTextPlaces PlaceRadioTexts(int screenWidth, const QRect& strip, QSize name, QSize title)
{
    RadioTextPlaces places;
    places.Strip = strip;
    if (title.isEmpty()) {
        places.Name = { (screenWidth - name.width()) / 2, strip.top() + (strip.height() - name.height()) / 2 };
        return places;
    }
    const int block = name.height() + kRadioTitleGap + title.height();
    places.Strip.setHeight(strip.height() + kRadioTitleGap + title.height());
    const int top = strip.top() + (places.Strip.height() - block) / 2;
    places.Name = { (screenWidth - name.width()) / 2, top };
    places.Title = { (screenWidth - title.width()) / 2, top + name.height() + kRadioTitleGap };
    return places;
}

} // namespace shell
