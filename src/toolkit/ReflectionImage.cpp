/*
 * A widget that draws a picture with a fading mirror image below it. SetPicture builds the
 * combined image once through Compose and keeps it in composed_, so paintEvent only copies it to
 * the screen. The original picture is kept for Picture(), and auto-size follows the composed size.
 */
#include "toolkit/ReflectionImage.h"

#include <QLinearGradient>
#include <QPainter>

namespace toolkit {

TReflectionImage::TReflectionImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TReflectionImage::SetPicture(const QImage& picture)
{
    picture_ = picture;
    composed_ = picture.isNull() ? QImage() : Compose(picture);
    if (autoSize_ && !composed_.isNull())
        resize(composed_.size());
    update();
}

void TReflectionImage::SetAutoSize(bool on)
{
    autoSize_ = on;
    if (autoSize_ && !composed_.isNull())
        resize(composed_.size());
}

QImage TReflectionImage::Compose(const QImage& picture, int reflectionHeight)
{
    const int w = picture.width();
    const int h = picture.height();
    // The output is as wide as the picture and always reflectionHeight taller, even when the
    // picture is shorter than that.
    QImage out(w, h + reflectionHeight, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    // A picture shorter than the reflection is mirrored whole: a picture 60 rows high gives 60
    // mirrored rows with 40 clear rows below them.
    const int mirrored = qMin(reflectionHeight, h);
    if (mirrored > 0) {
        QImage mirror = picture.copy(0, h - mirrored, w, mirrored).mirrored(false, true)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter fade(&mirror);
        // DestinationIn keeps the mirror's pixels, weighted by the gradient's alpha. The gradient
        // is opaque at the mirror's top and spans reflectionHeight, so a shorter mirror stops
        // before it becomes fully clear.
        fade.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient g(0, 0, 0, reflectionHeight);
        g.setColorAt(0, QColor(0, 0, 0, 255));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        fade.fillRect(mirror.rect(), g);
        fade.end();
        p.drawImage(0, h, mirror);
    }
    return out;
}

void TReflectionImage::paintEvent(QPaintEvent*)
{
    if (composed_.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, composed_);
}

} // namespace toolkit
