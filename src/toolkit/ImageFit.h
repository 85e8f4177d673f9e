#pragma once
#include <QRect>
#include <QSize>

// Where a picture goes inside a box, for the image control's display modes.
namespace toolkit {

struct ImageFit {
    bool stretch = false;      // scale the picture to the box
    bool proportional = false; // keep the aspect; without stretch: only shrink
    bool center = false;       // centre it, else top-left
};

QRect FitPicture(QSize picture, QSize box, ImageFit fit);

} // namespace toolkit
