#pragma once
#include "config/OnScreenKeyboard.h"
#include "toolkit/Form.h"

#include <QColor>

#include <memory>

namespace config {

// The settings screen's way of typing with a remote: a window with the
// field's text over a grid of keys; the arrows move over the keys, Enter
// presses one, "완료" keeps the text, "취소", Escape or Back leave it.
class OnScreenEntry : public toolkit::Form {
    Q_OBJECT
public:
    explicit OnScreenEntry(QWidget* parent = nullptr);
    ~OnScreenEntry() override;

    // Shows the entry over `over` (centred, enlarged by `scale`) with
    // `title` above the text; true, with `text` changed, when the user
    // finished with "완료".
    bool Edit(QWidget* over, const QString& title, QString& text, KeySet set, int maxLength, double scale);

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    // What shows now, for tests and screenshots.
    const OnScreenKeyboard* Keyboard() const { return keyboard_.get(); }
    // Where a key is drawn, in the window's coordinates.
    QRect KeyRect(int row, int column) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRect TextRect() const;

    std::unique_ptr<OnScreenKeyboard> keyboard_;
    QString title_;
    double scale_ = 1.0;
};

} // namespace config
