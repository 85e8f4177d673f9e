/*
 * Computes the rectangle a picture takes inside a box for the stretch, proportional and center
 * modes; an empty picture or box gives an empty rect.
 */
#include "toolkit/ImageFit.h"

namespace toolkit {

QRect FitPicture(QSize picture, QSize box, ImageFit fit)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    int w = picture.width();
    int h = picture.height();
    const bool tooBig = w > box.width() || h > box.height();
    // With stretch, a proportional picture is also enlarged; without stretch, only a picture
    // larger than the box is shrunk.
    if (fit.proportional && (fit.stretch || tooBig)) {
        // Scale by the tighter of the two ratios, in integers to stay exact.
        const qint64 byWidth = qint64(box.width()) * h;
        const qint64 byHeight = qint64(box.height()) * w;
        // Compares box.w/w with box.h/h by cross-multiplying. A 400x200 picture in a 100x100 box
        // gives 100*200=20000 <= 100*400=40000, so width decides and the result is 100x50.
        if (byWidth <= byHeight) {
            h = static_cast<int>(qint64(h) * box.width() / w);
            w = box.width();
        } else {
            w = static_cast<int>(qint64(w) * box.height() / h);
            h = box.height();
        }
    } else if (fit.stretch) {
        w = box.width();
        h = box.height();
    }
    // A picture larger than the box gets a negative offset when centred, so both sides are cropped
    // evenly.
    const int left = fit.center ? (box.width() - w) / 2 : 0;
    const int top = fit.center ? (box.height() - h) / 2 : 0;
    return { left, top, w, h };
}

} // namespace toolkit
