#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>

class QEventLoop;

// Base of every window: a borderless top-level widget with the touch dialogs'
// calling convention. The caller fills the dialog's record, calls ShowModal()
// and reads the results after it returns. FormActivate() runs each time the
// window becomes active (on showing, and again when a modal child closes);
// FormKeyDown() sees every key of the window first, as a virtual-key code, and
// consumes it by setting it to 0; the remote's Back key reaches it as Escape.
namespace toolkit {

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Shows the window modally and returns when Close() ends the modal loop.
    void ShowModal();
    // Hides the window and ends its modal loop.
    void Close();
    bool IsShowingModal() const { return loop_ != nullptr; }

    // 255 switches window blending off; lower values blend the whole window.
    void SetAlphaBlend(int alpha);
    int AlphaValue() const { return alpha_; }

    // Places the window over a monitor area (origin x, width, height; top 0).
    void FillMonitor(int left, int width, int height);

    virtual void FormActivate() {}
    virtual void FormKeyDown(int& key, Qt::KeyboardModifiers shift);

    // Delivers a key as the window would receive it from the keyboard. On
    // both paths Back (166) arrives as Escape.
    void PressKey(int virtualKey, Qt::KeyboardModifiers shift = Qt::NoModifier);

    // The window a key goes to now: the open modal dialog, else main.
    static Form* KeyWindow(Form& main);

    // For a window that shows a moment over another (the overlays): closes
    // it and gives the key, consumed here, to the window below once this
    // modal showing is over, so a key typed right after another acts at once.
    void PassKeyOn(int& key, Qt::KeyboardModifiers shift);
    // Closes the window; `then` runs once this modal showing is over and
    // the code that showed it has gone on.
    void CloseThen(std::function<void()> then);

Q_SIGNALS:
    void Activated();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Where a key passed on goes: the window under this one as it shows.
    Form* WindowBelow() const;

    QEventLoop* loop_ = nullptr;
    // Close() called before the modal loop started (from FormActivate).
    bool closeRequested_ = false;
    // ShowModal() laid the window out itself because the platform activates
    // windows later; the activation that then arrives is the same showing.
    bool activatedByShow_ = false;
    bool activationSeen_ = false;
    QPointer<QWidget> previousActive_;
    std::function<void()> afterShowing_;
    QPointer<Form> keyBelow_;
    int alpha_ = 255;
};

} // namespace toolkit
