/*
 * Maps Qt key codes and key events to the virtual-key codes of vk, and remote keys to their
 * keyboard twins. The event overload first restores a shifted digit's own key, then the int
 * overload tries the numeric pad's table before the main keyboard's; a key that neither table
 * knows gives 0.
 */
#include "platform/VirtualKeys.h"

#include <QKeyEvent>

int VirtualKeyCode(int qtKey, bool keypad)
{
    if (keypad) {
        // Pad digits count up from Numpad0: Qt::Key_7 from the pad gives 96 + 7 = 103.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return vk::Numpad0 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk: return vk::Multiply;
        case Qt::Key_Plus: return vk::Add;
        case Qt::Key_Minus: return vk::Subtract;
        case Qt::Key_Period: case Qt::Key_Comma: return vk::Decimal;
        case Qt::Key_Slash: return vk::Divide;
        // The pad's Enter and, with Num Lock off, its arrows and paging keys
        // act as their main-keyboard twins.
        default: break;
        }
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    // F1-F12 only: Qt::Key_F3 gives 112 + 2 = 114, while F13 and above give 0.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return vk::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return vk::Back;
    // Backtab is what Qt reports for Shift+Tab; both give Tab.
    case Qt::Key_Tab: case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Back: return vk::BrowserBack;
    case Qt::Key_VolumeMute: return vk::VolumeMute;
    case Qt::Key_VolumeDown: return vk::VolumeDown;
    case Qt::Key_VolumeUp: return vk::VolumeUp;
    case Qt::Key_MediaNext: return vk::MediaNextTrack;
    case Qt::Key_MediaPrevious: return vk::MediaPrevTrack;
    case Qt::Key_MediaStop: return vk::MediaStop;
    case Qt::Key_MediaPlay: case Qt::Key_MediaPause: case Qt::Key_MediaTogglePlayPause: return vk::MediaPlayPause;
    default: return 0;
    }
}

int VirtualKeyCode(const QKeyEvent& event)
{
    int key = event.key();
    // Shifted digits arrive as their symbols ('#' for Shift+3); the code is the key's.
    if ((key < Qt::Key_0 || key > Qt::Key_9) && (event.modifiers() & Qt::ShiftModifier) && !event.text().isEmpty()) {
        static const QString shiftedDigits = QStringLiteral(")!@#$%^&*(");
        const qsizetype digit = shiftedDigits.indexOf(event.text().at(0));
        if (digit >= 0)
            key = Qt::Key_0 + static_cast<int>(digit);
    }
    return VirtualKeyCode(key, event.modifiers().testFlag(Qt::KeypadModifier));
}

int KeyboardTwin(int virtualKey)
{
    switch (virtualKey) {
    case vk::MediaNextTrack: return vk::Right;
    case vk::MediaPrevTrack: return vk::Left;
    case vk::MediaPlayPause: case vk::MediaStop: return vk::Space;
    case vk::VolumeUp: return vk::Up;
    case vk::VolumeDown: return vk::Down;
    case vk::BrowserBack: return vk::Escape;
    // Keys with no twin, 0 included, come back unchanged, so the result can always be passed on as
    // a key.
    default: return virtualKey;
    }
}
