#pragma once
#include <QColor>
#include <QPointer>
#include <QWidget>

namespace config {

// A thick frame drawn over a window around the control that has the focus,
// so that it can be seen across a living room.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget* window);

    void SetLook(const QColor& color, int width);
    // Frames `area` (in the target's coordinates; empty: all of it), or
    // hides when there is no target.
    void Follow(QWidget* target, const QRect& area = {});
    QWidget* Target() const { return target_; }
    QColor Color() const { return color_; }
    int LineWidth() const { return width_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPointer<QWidget> target_;
    QColor color_ = Qt::black;
    int width_ = 3;
};

} // namespace config
