#pragma once
#include <QColor>
#include <QWidget>

// The toolkit's effect label: bold text with a soft shadow, drawn without a
// background, that sizes itself to its text unless auto-size is switched off.
namespace toolkit {

class TsLabelFX : public QWidget {
    Q_OBJECT
public:
    explicit TsLabelFX(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    // Face and size; size in points (as the settings store it) or pixels.
    void SetFontFace(const QString& face);
    void SetPointSize(int points);
    void SetPixelSize(int pixels);
    void SetBold(bool bold);

    void SetTextColor(const QColor& color);
    QColor TextColor() const { return textColor_; }
    void SetShadowColor(const QColor& color);
    // Offset of the shadow in pixels; 0 draws no shadow.
    void SetShadowOffset(int pixels);
    // A halo of the shadow colour all around the letters, so that dark text
    // stays legible on a dark ground; 0 (the default) draws none.
    void SetGlowRadius(int pixels);

    void SetAutoSize(bool on);
    // Alignment of the text inside a label whose size is fixed.
    void SetAlignment(Qt::Alignment alignment);
    void SetHandCursor(bool on);

    // The size the label takes for its caption and font.
    QSize TextExtent() const;

Q_SIGNALS:
    void MouseDown();
    void MouseUp();
    void Clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void Resize();

    QString caption_;
    QColor textColor_ = Qt::black;
    QColor shadowColor_ = QColor(192, 192, 192);
    int shadowOffset_ = 2;
    int glowRadius_ = 0;
    bool autoSize_ = true;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
};

} // namespace toolkit
