/*
 * Makes a window see-through and, where no compositor blends windows, cuts it to the visible
 * pixels of one image box. The picture is drawn into a transparent, window-sized image at the
 * box's place. Every pixel that is not fully transparent is then made opaque, and the alpha mask
 * of the result becomes the window's mask.
 */
#include "dialogs/OverlayShape.h"

#include "toolkit/ImageBox.h"

#include <QBitmap>
#include <QPainter>
#include <QRegion>

namespace dialogs {

void MakeSeeThrough(QWidget& window)
{
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setAutoFillBackground(false);
}

void ShowOnlyPicture(QWidget& window, toolkit::TImageBox* shown)
{
    if (shown)
        shown->show();
    // No picture, or an empty one, removes any earlier mask so that the whole window shows again.
    if (!shown || shown->IsEmpty()) {
        window.clearMask();
        return;
    }
    const toolkit::TImageBox& picture = *shown;
    // The picture as the window will draw it, then every pixel that is not
    // fully transparent belongs to the window.
    QImage drawn(window.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        p.drawImage(QRect(picture.geometry().topLeft() + picture.PictureRect().topLeft(), picture.PictureRect().size()),
                    picture.Picture());
    }
    for (int y = 0; y < drawn.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(drawn.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(row[x]) != 0)
                row[x] = qRgba(0, 0, 0, 255);
    }
    window.setMask(QBitmap::fromImage(drawn.createAlphaMask(Qt::ThresholdAlphaDither)));
}

} // namespace dialogs
