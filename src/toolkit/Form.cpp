#include "toolkit/Form.h"

#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>

#include <utility>

namespace toolkit {

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    // Key preview: the form sees the keys of all its children first.
    qApp->installEventFilter(this);
}

Form::~Form()
{
    if (loop_)
        loop_->exit(0);
}

void Form::ShowModal()
{
    if (loop_)
        return;
    previousActive_ = QApplication::activeWindow();
    afterShowing_ = nullptr;
    keyBelow_ = WindowBelow();
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    loop_ = &loop;
    closeRequested_ = false;
    activationSeen_ = false;
    show();
    raise();
    activateWindow();
    // Most platforms activate a shown window later, some never do (and a
    // window that was active when it was hidden is not activated again):
    // unless the activation came already, lay the window out now, and let
    // the one that may still arrive belong to this same showing.
    if (!activationSeen_) {
        activatedByShow_ = true;
        FormActivate();
    }
    // A dialog may close itself while it lays itself out; an exit asked for
    // before exec() would be forgotten by it.
    if (!closeRequested_)
        loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
    activatedByShow_ = false;
    hide();
    setWindowModality(Qt::NonModal);
    if (previousActive_ && previousActive_->isVisible()) {
        previousActive_->activateWindow();
        if (auto* owner = qobject_cast<Form*>(previousActive_.data()); owner && !owner->isActiveWindow()) {
            owner->activatedByShow_ = true;
            owner->FormActivate();
        }
    }
    // After the caller has gone on from this showing, as a key typed then would.
    if (std::function<void()> then = std::exchange(afterShowing_, nullptr))
        QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
}

Form* Form::WindowBelow() const
{
    // The dialog open under this one, else the window that had the keys;
    // when the program is not in front (a phone's command), its one
    // visible window that is not a dialog.
    if (auto* dialog = qobject_cast<Form*>(QApplication::activeModalWidget()); dialog && dialog != this)
        return dialog;
    if (auto* active = qobject_cast<Form*>(QApplication::activeWindow()); active && active != this)
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<Form*>(w); form && form != this && form->isVisible() && !form->isModal())
            return form;
    return nullptr;
}

void Form::PassKeyOn(int& key, Qt::KeyboardModifiers shift)
{
    CloseThen([below = keyBelow_, key, shift] {
        if (below)
            KeyWindow(*below)->PressKey(key, shift);
    });
    key = 0;
}

void Form::CloseThen(std::function<void()> then)
{
    afterShowing_ = std::move(then);
    Close();
}

void Form::Close()
{
    hide();
    closeRequested_ = true;
    if (loop_)
        loop_->exit(0);
}

void Form::SetAlphaBlend(int alpha)
{
    alpha_ = alpha & 0xFF;
    setWindowOpacity(alpha >= 255 ? 1.0 : alpha_ / 255.0);
}

void Form::FillMonitor(int left, int width, int height)
{
    setGeometry(left, 0, width, height);
}

void Form::FormKeyDown(int&, Qt::KeyboardModifiers) {}

namespace {

// A remote's Back key leaves whatever window shows as Escape does; a user
// holding only a TV remote must never meet a window it cannot leave.
int AsWindowKey(int virtualKey) { return virtualKey == vk::BrowserBack ? vk::Escape : virtualKey; }

} // namespace

void Form::PressKey(int virtualKey, Qt::KeyboardModifiers shift)
{
    int key = AsWindowKey(virtualKey);
    FormKeyDown(key, shift);
}

Form* Form::KeyWindow(Form& main)
{
    if (auto* dialog = qobject_cast<Form*>(QApplication::activeModalWidget()); dialog && dialog->isVisible())
        return dialog;
    return &main;
}

bool Form::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        // An activation can arrive after a quick key already closed the
        // window; laying it out then would show it again outside its loop.
        if (!isVisible()) {
            activatedByShow_ = false;
        } else {
            if (activatedByShow_)
                activatedByShow_ = false;
            else
                FormActivate();
            activationSeen_ = true;
            Q_EMIT Activated();
        }
    } else if (e->type() == QEvent::WindowDeactivate) {
        activatedByShow_ = false;
    }
    return QWidget::event(e);
}

bool Form::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress || !isVisible())
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != this)
        return false;
    // Only handle the event once: Qt offers an unused key to the focus
    // widget and then to each parent in turn.
    QWidget* focus = QApplication::focusWidget();
    const bool firstDelivery = (focus && focus->window() == this) ? target == focus : target == this;
    if (!firstDelivery)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(e);
    int key = AsWindowKey(VirtualKeyCode(*keyEvent));
    if (key == 0)
        return false;
    FormKeyDown(key, keyEvent->modifiers());
    return key == 0;
}

void Form::closeEvent(QCloseEvent* e)
{
    // Alt+F4 and the window manager's close end a modal showing like Close(),
    // also one whose activation still runs (a request waiting in it): the
    // modal loop must not start after it for a window that is gone.
    closeRequested_ = true;
    if (loop_)
        loop_->exit(0);
    QWidget::closeEvent(e);
}

} // namespace toolkit
