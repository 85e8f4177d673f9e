#pragma once
#include "toolkit/ImageFit.h"

#include <QImage>
#include <QWidget>

// The image control: shows a picture unscaled, centred, proportionally
// scaled or stretched, and can size itself to its picture.
namespace toolkit {

class TImageBox : public QWidget {
    Q_OBJECT
public:
    explicit TImageBox(QWidget* parent = nullptr);

    // Loads BMP, JPEG, PNG, GIF, SVG, WebP, TIFF, HEIC, HEIF or AVIF from a
    // plain file (ReadPictureFile); false (and an empty picture) on failure.
    bool LoadFromFile(const QString& path);
    void SetPicture(const QImage& picture);
    // Artwork (see LoadArtwork) that is decoded only when first needed; its
    // size is known at once, so layout and auto-size work before that.
    void SetArtwork(const QString& path, QSize size = {});
    void Clear();
    const QImage& Picture() const;
    bool IsEmpty() const { return Picture().isNull(); }

    void SetFit(ImageFit fit);
    ImageFit Fit() const { return fit_; }
    void SetAutoSize(bool on);
    void SetHandCursor(bool on);

    // Where the picture is drawn in the control right now.
    QRect PictureRect() const { return FitPicture(PictureSize(), size(), fit_); }
    QSize PictureSize() const;

Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    mutable QImage picture_;
    mutable QString pendingArtwork_;
    QSize pendingSize_;
    ImageFit fit_;
    bool autoSize_ = false;
};

// A picture of the resource or file at the given size (SVG at that size,
// bitmaps scaled smoothly); an empty size keeps the picture's own size.
QImage LoadArtwork(const QString& path, QSize size = {});

} // namespace toolkit
