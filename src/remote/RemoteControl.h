#pragma once
#include <QDBusConnection>

#include <memory>

class TfrmKivora;

// The remotes that are not keyboards, started with the program: media
// controls over the session bus when there is one, the TV's remote over
// HDMI-CEC when libcec and an adapter are there.
namespace remote {

class CecRemote;
class KeyDelivery;
class MprisService;

class RemoteControl {
public:
    // startCec: false keeps the TV remote off (tests of the media controls).
    explicit RemoteControl(TfrmKivora& main, QDBusConnection bus = QDBusConnection::sessionBus(), bool startCec = true);
    ~RemoteControl();

    KeyDelivery& Keys() { return *keys_; }
    // Null when the bus was missing or refused the name.
    MprisService* Mpris() { return mpris_.get(); }

private:
    std::unique_ptr<KeyDelivery> keys_;
    std::unique_ptr<MprisService> mpris_;
    std::unique_ptr<CecRemote> cec_;
};

} // namespace remote
