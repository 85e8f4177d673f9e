#pragma once
#include <QColor>
#include <QWidget>

// A filled shape with a one-pixel outline: a plain rectangle, or a rounded
// one whose corner ellipse is a quarter of the shorter side. It takes no
// mouse input, so a touch on it reaches whatever lies beneath.
namespace toolkit {

class TShape : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Rectangle, RoundRect };

    explicit TShape(Kind kind, QWidget* parent = nullptr);

    void SetBrushColor(const QColor& color);
    void SetPenColor(const QColor& color);
    QColor BrushColor() const { return brush_; }
    QColor PenColor() const { return pen_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind kind_;
    QColor brush_ = Qt::white;
    QColor pen_ = Qt::black;
};

} // namespace toolkit
