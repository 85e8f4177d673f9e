#pragma once
#include <QDBusConnection>

#include <memory>

class TfrmKivora;

// The remotes that are not keyboards, started with the program: media
// controls over the session bus, when there is one.
namespace remote {

class KeyDelivery;
class MprisService;

class RemoteControl {
public:
    explicit RemoteControl(TfrmKivora& main, QDBusConnection bus = QDBusConnection::sessionBus());
    ~RemoteControl();

    KeyDelivery& Keys() { return *keys_; }
    // Null when the bus was missing or refused the name.
    MprisService* Mpris() { return mpris_.get(); }

private:
    std::unique_ptr<KeyDelivery> keys_;
    std::unique_ptr<MprisService> mpris_;
};

} // namespace remote
