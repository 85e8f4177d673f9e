#pragma once
#include <QImage>
#include <QWidget>

// A picture at its own size from the control's top-left corner with a
// mirrored copy under it that fades from opaque to clear.
namespace toolkit {

class TReflectionImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReflectionHeight = 100;

    explicit TReflectionImage(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    void Clear() { SetPicture(QImage()); }
    const QImage& Picture() const { return picture_; }
    void SetAutoSize(bool on);

    // The picture and its reflection composed on a transparent image.
    static QImage Compose(const QImage& picture, int reflectionHeight = kReflectionHeight);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
    QImage composed_;
    bool autoSize_ = false;
};

} // namespace toolkit
