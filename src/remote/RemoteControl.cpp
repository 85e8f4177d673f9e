/*
 * Makes the key delivery first, as both remotes press keys through it, then the media controls
 * and, when asked, the TV remote.
 */
#include "remote/RemoteControl.h"

#include "remote/CecRemote.h"
#include "remote/Mpris.h"
#include "remote/RemoteKeys.h"
#include "shell/MainScreen.h"

namespace remote {

RemoteControl::RemoteControl(TfrmKivora& main, QDBusConnection bus, bool startCec)
    : keys_(std::make_unique<KeyDelivery>(main))
{
    auto mpris = std::make_unique<MprisService>(main, *keys_);
    // A service the bus refused is dropped here, so Mpris() stays null.
    if (mpris->Register(bus))
        mpris_ = std::move(mpris);
    if (startCec) {
        cec_ = std::make_unique<CecRemote>(*keys_);
        cec_->Start();
    }
}

RemoteControl::~RemoteControl()
{
    // libcec's threads call into the keys: the connection goes first.
    cec_.reset();
}

} // namespace remote
