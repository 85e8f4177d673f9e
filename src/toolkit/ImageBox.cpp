/*
 * An image widget that holds either a ready picture or the path of an artwork that is decoded the
 * first time it is needed. SetPicture and SetArtwork each clear the other's state. Picture() turns
 * pending artwork into picture_; the members are mutable so that a const getter can do this.
 * PictureSize() reports the pending size without decoding, so layout and FitPicture work on it.
 * paintEvent draws the resolved picture into the rect that FitPicture computes. LoadArtwork tries
 * a PNG of the same name next to an SVG before rendering the vector file.
 */
#include "toolkit/ImageBox.h"

#include "toolkit/PictureFile.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace toolkit {

TImageBox::TImageBox(QWidget* parent) : QWidget(parent)
{
    // Whatever lies outside the fitted picture shows through.
    setAttribute(Qt::WA_TranslucentBackground);
}

bool TImageBox::LoadFromFile(const QString& path)
{
    const QImage img = ReadPictureFile(path);
    SetPicture(img);
    // A null picture means failure; the box is cleared either way.
    return !img.isNull();
}

void TImageBox::SetPicture(const QImage& picture)
{
    // Drops pending artwork, so a later Picture() does not overwrite this picture.
    pendingArtwork_.clear();
    picture_ = picture;
    if (autoSize_ && !picture_.isNull())
        resize(picture_.size());
    update();
}

void TImageBox::SetArtwork(const QString& path, QSize size)
{
    picture_ = QImage();
    pendingArtwork_ = path;
    pendingSize_ = size;
    if (pendingSize_.isEmpty()) {
        // For an SVG the size is read from the PNG beside it, the file LoadArtwork tries first.
        // QImageReader reads only the header, and a missing file gives an empty size.
        const QString rendered = path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)
            ? path.chopped(4) + QStringLiteral(".png") : path;
        pendingSize_ = QImageReader(rendered).size();
    }
    if (pendingSize_.isEmpty())
        Picture(); // unknown size: decode now
    else if (autoSize_)
        resize(pendingSize_);
    update();
}

const QImage& TImageBox::Picture() const
{
    if (!pendingArtwork_.isEmpty()) {
        // Artwork that fails to load leaves a null picture and is not tried again, because the
        // path is cleared.
        picture_ = LoadArtwork(pendingArtwork_, pendingSize_);
        pendingArtwork_.clear();
    }
    return picture_;
}

QSize TImageBox::PictureSize() const
{
    // While artwork is pending, its size comes from pendingSize_, so asking for the size never
    // forces a decode.
    return pendingArtwork_.isEmpty() ? picture_.size() : pendingSize_;
}

void TImageBox::Clear() { SetPicture(QImage()); }

void TImageBox::SetFit(ImageFit fit)
{
    fit_ = fit;
    update();
}

void TImageBox::SetAutoSize(bool on)
{
    autoSize_ = on;
    // Turning auto-size on resizes at once; turning it off leaves the current size.
    if (autoSize_ && !PictureSize().isEmpty())
        resize(PictureSize());
}

void TImageBox::SetHandCursor(bool on)
{
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TImageBox::paintEvent(QPaintEvent*)
{
    const QImage& picture = Picture();
    if (picture.isNull())
        return;
    QPainter p(this);
    const QRect target = PictureRect();
    // Smoothing is used only when the picture is scaled; a draw at its own size copies pixels
    // unfiltered.
    if (target.size() != picture.size())
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture);
}

void TImageBox::mouseReleaseEvent(QMouseEvent* e)
{
    // Fires only when the release happens inside the control, so a press dragged off the control
    // does not count.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT Clicked();
}

QImage LoadArtwork(const QString& path, QSize size)
{
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        // The build renders every SVG to a PNG at its own size; that is
        // much cheaper to load than laying out the vector drawing.
        QImage rendered(path.chopped(4) + QStringLiteral(".png"));
        // The PNG is used when no size is asked for or it already has that size; otherwise the SVG
        // is rendered at the size asked for.
        if (!rendered.isNull() && (size.isEmpty() || size == rendered.size()))
            return rendered;
        QSvgRenderer svg(path);
        if (!svg.isValid())
            return {};
        // render() draws the whole drawing over the image's full area, so the drawing is stretched
        // to target.
        const QSize target = size.isEmpty() ? svg.defaultSize() : size;
        QImage img(target, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        svg.render(&p);
        return img;
    }
    QImage img(path);
    // Bitmaps are scaled only when a different size is asked for, and the aspect ratio is ignored.
    if (!img.isNull() && !size.isEmpty() && img.size() != size)
        img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}

} // namespace toolkit
