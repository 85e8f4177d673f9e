/*
 * Draws a background-less label in up to three passes: a widened outline glow, then a shadow with
 * a faint one-pixel halo, then the text on top. The drawing area is inset by the glow radius on
 * every side and by the shadow offset at the right and bottom. Setters that change the measured
 * size call Resize, and font setters reach it through the FontChange event in changeEvent, so with
 * auto-size on the widget follows TextExtent. A click is a left release inside the widget.
 */
#include "toolkit/EffectLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace toolkit {

TsLabelFX::TsLabelFX(QWidget* parent) : QWidget(parent)
{
    // With a translucent background and no auto-fill, everything outside the drawn letters stays
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

void TsLabelFX::SetCaption(const QString& caption)
{
    // An unchanged caption skips measuring and repainting.
    if (caption == caption_)
        return;
    caption_ = caption;
    Resize();
    update();
}

void TsLabelFX::SetFontFace(const QString& face)
{
    QFont f = font();
    f.setFamily(face);
    setFont(f);
}

void TsLabelFX::SetPointSize(int points)
{
    QFont f = font();
    // A size of 0 or below becomes 1.
    f.setPointSize(qMax(1, points));
    setFont(f);
}

void TsLabelFX::SetPixelSize(int pixels)
{
    QFont f = font();
    f.setPixelSize(qMax(1, pixels));
    setFont(f);
}

void TsLabelFX::SetBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void TsLabelFX::SetTextColor(const QColor& color)
{
    textColor_ = color;
    update();
}

void TsLabelFX::SetShadowColor(const QColor& color)
{
    shadowColor_ = color;
    update();
}

void TsLabelFX::SetShadowOffset(int pixels)
{
    shadowOffset_ = qMax(0, pixels);
    Resize();
    update();
}

void TsLabelFX::SetGlowRadius(int pixels)
{
    glowRadius_ = qMax(0, pixels);
    Resize();
    update();
}

void TsLabelFX::SetAutoSize(bool on)
{
    // Switching auto-size off keeps the present size; switching it on resizes at once when a
    // caption is set.
    autoSize_ = on;
    Resize();
}

void TsLabelFX::SetAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void TsLabelFX::SetHandCursor(bool on)
{
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

namespace {

// A caption breaks its line at a carriage return, a line feed or both, as
// messages that name a folder on a line of its own expect.
QString LinesOf(const QString& caption)
{
    if (!caption.contains(QLatin1Char('\r')))
        return caption;
    QString text = caption;
    // "\r\n" is replaced before lone '\r' so that it makes one break, not two: "a\r\nb" and "a\rb"
    // both give "a\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

QSize TsLabelFX::TextExtent() const
{
    const QFontMetrics fm(font());
    const QString text = LinesOf(caption_);
    QSize size(text.isEmpty() ? 0 : fm.horizontalAdvance(text), fm.height());
    if (text.contains(QLatin1Char('\n'))) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& line : lines)
            widest = qMax(widest, fm.horizontalAdvance(line));
        // Multi-line text is as wide as its widest line and one font height plus a line spacing
        // per further line; with three lines, height + 2 * lineSpacing.
        size = QSize(widest, fm.height() + fm.lineSpacing() * int(lines.size() - 1));
    }
    // Room for the shadow and for the glow on both sides: a 50 x 16 text with offset 2 and glow 0
    // gives 52 x 18.
    return { size.width() + shadowOffset_ + 2 * glowRadius_, size.height() + shadowOffset_ + 2 * glowRadius_ };
}

void TsLabelFX::Resize()
{
    // An empty label keeps its size: measuring means loading the font, which
    // is the dearest step of building a screen, so it waits for a caption.
    if (autoSize_ && !caption_.isEmpty())
        resize(TextExtent());
}

void TsLabelFX::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange)
        Resize();
    QWidget::changeEvent(e);
}

void TsLabelFX::paintEvent(QPaintEvent*)
{
    if (caption_.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    // The inset keeps the shadow, drawn offset down and right, and the glow inside the widget.
    const QRect area = rect().adjusted(glowRadius_, glowRadius_, -shadowOffset_ - glowRadius_,
                                       -shadowOffset_ - glowRadius_);
    const QString text = LinesOf(caption_);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // TextSingleLine is set only for one line, so that the '\n' of a multi-line caption still
    // breaks.
    const int flags = static_cast<int>(alignment_) | (lines.size() > 1 ? 0 : Qt::TextSingleLine);
    if (glowRadius_ > 0) {
        // The letters' outline, widened: a soft outer ring and a firmer inner one.
        const QFontMetrics fm(font());
        QPainterPath path;
        for (int i = 0; i < lines.size(); ++i) {
            const QRect lineArea = area.adjusted(0, i * fm.lineSpacing(), 0, 0);
            // Each line is placed as drawText would place it, moved down i line spacings, so the
            // glow path lines up with the text for any alignment; its baseline is the box top plus
            // the ascent.
            const QRect box = fm.boundingRect(lineArea, static_cast<int>(alignment_) | Qt::TextSingleLine, lines[i]);
            path.addText(QPointF(box.left(), box.top() + fm.ascent()), font(), lines[i]);
        }
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        QColor outer = shadowColor_;
        outer.setAlpha(shadowColor_.alpha() / 3);
        // Strokes reach half their width beyond the outline: with a glow of 3 the pens are 7.5 and
        // 6 wide, so the rings reach 3.75 and 3 pixels out. The outer ring's alpha is a third, so
        // 255 becomes 85.
        p.setPen(QPen(outer, 2.0 * glowRadius_ + 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        p.setPen(QPen(shadowColor_, 2.0 * glowRadius_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    if (shadowOffset_ > 0) {
        // A soft shadow: the offset copy, with a fainter halo one pixel around it.
        QColor halo = shadowColor_;
        halo.setAlpha(shadowColor_.alpha() / 3);
        p.setPen(halo);
        // Four faint copies one pixel around the shadow's place, under the full shadow drawn next.
        for (const QPoint d : { QPoint(1, 0), QPoint(0, 1), QPoint(-1, 0), QPoint(0, -1) })
            p.drawText(area.translated(QPoint(shadowOffset_, shadowOffset_) + d), flags, text);
        p.setPen(shadowColor_);
        p.drawText(area.translated(shadowOffset_, shadowOffset_), flags, text);
    }
    p.setPen(textColor_);
    p.drawText(area, flags, text);
}

void TsLabelFX::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        Q_EMIT MouseDown();
}

void TsLabelFX::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    Q_EMIT MouseUp();
    // A release outside the widget emits MouseUp without Clicked.
    if (rect().contains(e->position().toPoint()))
        Q_EMIT Clicked();
}

} // namespace toolkit
