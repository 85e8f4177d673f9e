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

void ShapeToPicture(QWidget& window, const toolkit::TImageBox& picture)
{
    if (picture.IsEmpty() || picture.isHidden()) {
        window.clearMask();
        return;
    }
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
