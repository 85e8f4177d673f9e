/*
 * Shows, times and draws the passing notice. Show measures both lines with their fonts and
 * shortens the detail to fit the window. It then sizes and places the widget through
 * SkipNoticeArea and restarts the single-shot hold timer. When the hold ends, the fade timer ticks
 * every FadeStepMs and Fade works out opacity from the clock time since the fade began, hiding the
 * widget at zero. paintEvent lays the lines out with the same fonts, padding and gap that Show
 * measured with, so the text fits the widget.
 */
#include "photos/SkipNotice.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace photos {
namespace {

constexpr int Padding = 28;
constexpr int LineGap = 8;
constexpr int FadeStepMs = 40;

} // namespace

QRect SkipNoticeArea(QSize window, QSize notice)
{
    // The bottom edge sits a twelfth of the height up: in a window 1200 high it is at 1100, so a
    // notice 100 high starts at 1000.
    const int bottom = window.height() - window.height() / 12;
    return { (window.width() - notice.width()) / 2, bottom - notice.height(), notice.width(), notice.height() };
}

SkipNotice::SkipNotice(QWidget* parent) : QWidget(parent)
{
    // Mouse events go to the widget underneath and the notice never takes focus, so the slide show
    // keeps getting clicks and keys.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    hold_.setSingleShot(true);
    connect(&hold_, &QTimer::timeout, this, [this] {
        // The fade start is taken when the hold ends, because Fade measures from that moment.
        fadeStartedMs_ = QDateTime::currentMSecsSinceEpoch();
        fade_.start(FadeStepMs);
    });
    connect(&fade_, &QTimer::timeout, this, &SkipNotice::Fade);
}

QFont SkipNotice::LineFont() const
{
    QFont f(face_);
    f.setPixelSize(LinePixels);
    f.setBold(true);
    return f;
}

QFont SkipNotice::DetailFont() const
{
    QFont f(face_);
    f.setPixelSize(DetailPixels);
    return f;
}

void SkipNotice::Show(const QString& line, const QString& detail, const QString& face)
{
    face_ = face;
    line_ = line;
    const QWidget* window = parentWidget();
    // The detail may be at most four fifths of the window, less the padding: a window 1000 wide
    // gives 800 - 56 = 744 pixels. Without a parent, 800 is used.
    const int widest = window ? window->width() * 4 / 5 - 2 * Padding : 800;
    // A technical reason can be long; the notice stays a short one.
    detail_ = QFontMetrics(DetailFont()).elidedText(detail, Qt::ElideMiddle, std::max(1, widest));
    const QFontMetrics lineMetrics(LineFont());
    const QFontMetrics detailMetrics(DetailFont());
    const int width = std::max(lineMetrics.horizontalAdvance(line_), detailMetrics.horizontalAdvance(detail_));
    // The gap and the detail's height count only when there is a detail, so a one-line notice has
    // no empty space below.
    const int height = lineMetrics.height() + (detail_.isEmpty() ? 0 : LineGap + detailMetrics.height());
    const QSize size(width + 2 * Padding, height + 2 * Padding);
    setGeometry(SkipNoticeArea(window ? window->size() : size, size));
    // Stopping the fade and restarting the hold makes a repeated Show start the full time over,
    // even in the middle of a fade.
    opacity_ = 1;
    fade_.stop();
    hold_.start(HoldMs);
    show();
    raise();
    update();
}

void SkipNotice::Fade()
{
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - fadeStartedMs_;
    // Opacity comes from the clock rather than from counting ticks, so late ticks do not stretch
    // the fade. For example, 400 ms into an 800 ms fade gives 0.5.
    opacity_ = std::clamp(1.0 - double(elapsed) / FadeMs, 0.0, 1.0);
    if (opacity_ <= 0) {
        fade_.stop();
        hide();
    }
    update();
}

void SkipNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), 18, 18);
    p.fillPath(ground, QColor(0, 0, 0, 190));
    p.setPen(Qt::white);
    p.setFont(LineFont());
    const QFontMetrics lineMetrics(LineFont());
    // The first line starts one Padding down, as Show assumed when it added 2 * Padding to the
    // height.
    const QRect lineArea(0, Padding, width(), lineMetrics.height());
    p.drawText(lineArea, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line_);
    if (!detail_.isEmpty()) {
        p.setFont(DetailFont());
        p.setPen(QColor(225, 225, 225));
        // bottom() is the last pixel row of the line area, so the +1 and LineGap put the detail
        // exactly where Show counted it.
        const QRect detailArea(0, lineArea.bottom() + 1 + LineGap, width(), QFontMetrics(DetailFont()).height());
        p.drawText(detailArea, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, detail_);
    }
}

} // namespace photos
