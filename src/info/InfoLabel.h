#pragma once
#include <QLabel>

// A label of the information screen: plain white text (never markup, as its
// texts come from the network) that sizes itself to its caption, growing to
// the right from its left edge or, when anchored right, to the left from
// its right edge. A carriage return in the caption starts a new line.
namespace info {

class InfoLabel : public QLabel {
    Q_OBJECT
public:
    explicit InfoLabel(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    void SetFontFace(const QString& face);
    void SetPixelHeight(int pixels);
    void SetBold(bool bold);
    // Keeps the right edge at x while the caption changes.
    void AnchorRight(int x);
    void SetHandCursor(bool on);

Q_SIGNALS:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Fit();

    QString caption_;
    int rightEdge_ = -1;
    bool fitPending_ = false;
};

} // namespace info
