#pragma once
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

// A short notice over the slide show that goes by itself: a large line and
// a smaller one on a dark rounded ground near the bottom of the window. It
// stays a few seconds, then fades, while the show goes on under it; keys
// pass it by.
namespace photos {

// Where the notice sits in a window: centred across, its bottom a twelfth
// of the window's height above the window's bottom.
QRect SkipNoticeArea(QSize window, QSize notice);

class SkipNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr int HoldMs = 3000;
    static constexpr int FadeMs = 800;
    static constexpr int LinePixels = 40;
    static constexpr int DetailPixels = 28;

    explicit SkipNotice(QWidget* parent);

    // Shows the two lines in this face anew for the whole time, whatever showed before.
    void Show(const QString& line, const QString& detail, const QString& face);
    QString Line() const { return line_; }
    QString Detail() const { return detail_; }
    // 1 while it holds, falling to 0 as it fades.
    double Opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void Fade();
    QFont LineFont() const;
    QFont DetailFont() const;

    QString line_;
    QString detail_;
    QString face_;
    double opacity_ = 0;
    QTimer hold_;
    QTimer fade_;
    qint64 fadeStartedMs_ = 0;
};

} // namespace photos
