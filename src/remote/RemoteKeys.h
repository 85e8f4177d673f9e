#pragma once
#include <QObject>

#include <atomic>

#include <cstdint>

namespace toolkit {
class Form;
}

// Keys from remotes that are not keyboards (the TV's remote over HDMI-CEC,
// MPRIS clients): each becomes the virtual key a keyboard or media key
// would give, and is pressed in the window that has the keys, so a remote
// and a key always do the same thing.
namespace remote {

// The virtual key a CEC user-control code stands for, or 0 for a code the
// program has no key for. This is the one table of the TV remote's keys.
int CecVirtualKey(std::uint8_t cecCode);

class KeyDelivery : public QObject {
public:
    // Keys waiting beyond this are a flood and are dropped.
    static constexpr int MaxWaiting = 8;

    explicit KeyDelivery(toolkit::Form& main, QObject* parent = nullptr);

    // Queues the key for the window with the keys (an open dialog, else the
    // main screen), so the caller never waits for what the key opens; false
    // when it was dropped. Any thread may call it.
    bool Deliver(int virtualKey);
    // The entry point of the TV remote's key presses.
    bool DeliverCecKey(std::uint8_t cecCode);

private:
    void PressNow(int virtualKey);

    toolkit::Form& main_;
    std::atomic<int> waiting_ { 0 };
};

} // namespace remote
