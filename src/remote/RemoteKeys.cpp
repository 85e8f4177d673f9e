/*
 * Maps CEC user-control codes to virtual keys and hands keys from any thread to this object's
 * thread, where they are pressed in the window that has the keys. The atomic waiting count is
 * shared by the callers of Deliver and the queued calls, which lower it again.
 */
#include "remote/RemoteKeys.h"

#include "platform/VirtualKeys.h"
#include "toolkit/Form.h"

#include <QLoggingCategory>

namespace remote {
namespace {

Q_LOGGING_CATEGORY(lcRemote, "kivora.remote", QtWarningMsg)

// CEC user-control codes (HDMI-CEC "User Control Pressed" operands).
namespace cec {
constexpr std::uint8_t Select = 0x00, Up = 0x01, Down = 0x02, Left = 0x03, Right = 0x04;
constexpr std::uint8_t RootMenu = 0x09, SetupMenu = 0x0A, ContentsMenu = 0x0B, Exit = 0x0D;
constexpr std::uint8_t Number0 = 0x20, Number9 = 0x29;
constexpr std::uint8_t ChannelUp = 0x30, ChannelDown = 0x31;
constexpr std::uint8_t VolumeUp = 0x41, VolumeDown = 0x42, Mute = 0x43;
constexpr std::uint8_t Play = 0x44, Stop = 0x45, Pause = 0x46, Rewind = 0x48, FastForward = 0x49;
constexpr std::uint8_t Forward = 0x4B, Backward = 0x4C;
constexpr std::uint8_t PausePlayFunction = 0x61, PlayFunction = 0x60, StopFunction = 0x64;
constexpr std::uint8_t Blue = 0x71, Red = 0x72, Green = 0x73, Yellow = 0x74;
} // namespace cec

} // namespace

int CecVirtualKey(std::uint8_t code)
{
    // The ten digit codes map in order onto '0' to '9': Number0 plus 5 gives '5'.
    if (code >= cec::Number0 && code <= cec::Number9)
        return '0' + (code - cec::Number0);
    switch (code) {
    case cec::Select: return vk::Return;
    case cec::Up: return vk::Up;
    case cec::Down: return vk::Down;
    case cec::Left: return vk::Left;
    case cec::Right: return vk::Right;
    case cec::RootMenu: case cec::SetupMenu: case cec::ContentsMenu: return vk::Return;
    case cec::Exit: return vk::BrowserBack;
    case cec::Play: case cec::Pause: case cec::PausePlayFunction: case cec::PlayFunction:
        return vk::MediaPlayPause;
    // Stop is the media keys' Stop, whatever the key table makes of it.
    case cec::Stop: case cec::StopFunction: return vk::MediaStop;
    case cec::FastForward: case cec::Forward: case cec::ChannelUp: return vk::MediaNextTrack;
    case cec::Rewind: case cec::Backward: case cec::ChannelDown: return vk::MediaPrevTrack;
    case cec::VolumeUp: return vk::VolumeUp;
    case cec::VolumeDown: return vk::VolumeDown;
    case cec::Mute: return vk::VolumeMute;
    // The colour keys: red the main menu, green the function menu, yellow
    // the repeat modes, blue back.
    case cec::Red: return vk::Return;
    case cec::Green: return '5';
    case cec::Yellow: return '3';
    case cec::Blue: return vk::BrowserBack;
    // Any other code gives 0, which Deliver turns away without queueing.
    default: return 0;
    }
}

KeyDelivery::KeyDelivery(toolkit::Form& main, QObject* parent) : QObject(parent), main_(main) {}

bool KeyDelivery::Deliver(int virtualKey)
{
    if (virtualKey == 0)
        return false;
    // fetch_add returns the count before this key: with MaxWaiting keys already waiting, the key
    // undoes its increment and is dropped, so at most 8 wait at once.
    if (waiting_.fetch_add(1) >= MaxWaiting) {
        --waiting_;
        qCInfo(lcRemote) << "remote key dropped, too many waiting:" << virtualKey;
        return false;
    }
    // A queued call runs later in this object's thread, so the caller returns at once; the count
    // falls before the press, so a press that runs long does not keep its slot.
    QMetaObject::invokeMethod(this, [this, virtualKey] {
        --waiting_;
        PressNow(virtualKey);
    }, Qt::QueuedConnection);
    return true;
}

bool KeyDelivery::DeliverCecKey(std::uint8_t cecCode) { return Deliver(CecVirtualKey(cecCode)); }

void KeyDelivery::PressNow(int virtualKey)
{
    // An open dialog (the photo viewer, a menu, an overlay) has the keys.
    toolkit::Form::KeyWindow(main_)->PressKey(virtualKey);
}

} // namespace remote
