#include "info/InfoLabel.h"

#include <QMouseEvent>

namespace info {

InfoLabel::InfoLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    QFont f = font();
    f.setFamily(QStringLiteral("Tahoma"));
    setFont(f);
}

void InfoLabel::SetCaption(const QString& caption)
{
    caption_ = caption;
    QString shown = caption;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A trailing line end would add an empty line below the last one.
    while (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    setText(shown);
    Fit();
}

void InfoLabel::SetFontFace(const QString& face)
{
    QFont f = font();
    f.setFamily(face);
    setFont(f);
    Fit();
}

void InfoLabel::SetPixelHeight(int pixels)
{
    QFont f = font();
    f.setPixelSize(qMax(1, pixels));
    setFont(f);
    Fit();
}

void InfoLabel::SetBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
    Fit();
}

void InfoLabel::AnchorRight(int x)
{
    rightEdge_ = x;
    Fit();
}

void InfoLabel::SetHandCursor(bool on)
{
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void InfoLabel::Fit()
{
    // Measuring loads the font, the dearest step of building a screen; a
    // label of a screen nobody sees yet waits until it is shown.
    if (!window()->isVisible()) {
        fitPending_ = true;
        return;
    }
    fitPending_ = false;
    adjustSize();
    if (rightEdge_ >= 0)
        move(rightEdge_ - width(), y());
}

void InfoLabel::showEvent(QShowEvent* e)
{
    if (fitPending_)
        Fit();
    QLabel::showEvent(e);
}

void InfoLabel::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT Clicked();
    QLabel::mouseReleaseEvent(e);
}

} // namespace info
