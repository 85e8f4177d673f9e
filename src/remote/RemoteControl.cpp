#include "remote/RemoteControl.h"

#include "remote/Mpris.h"
#include "remote/RemoteKeys.h"
#include "shell/MainScreen.h"

namespace remote {

RemoteControl::RemoteControl(TfrmKivora& main, QDBusConnection bus)
    : keys_(std::make_unique<KeyDelivery>(main))
{
    auto mpris = std::make_unique<MprisService>(main, *keys_);
    if (mpris->Register(bus))
        mpris_ = std::move(mpris);
}

RemoteControl::~RemoteControl() = default;

} // namespace remote
