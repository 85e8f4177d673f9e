#pragma once
#include <QString>

#include <functional>
#include <mutex>
#include <vector>

namespace audio {

class TComponent;

// Every engine event is a method taking the component that raised it.
using TNotifyEvent = std::function<void(TComponent* Sender)>;
using TOutputDoneEvent = TNotifyEvent;
using TOutputProgressEvent = TNotifyEvent;
using TThreadExceptionEvent = TNotifyEvent;
using TUnderrunEvent = TNotifyEvent;
using TGenericEvent = TNotifyEvent;
using TStreamedAudioEvent = TNotifyEvent;

enum class TOperation { opInsert, opRemove };

// The common base of inputs and outputs. It keeps the one piece of component
// behaviour the engine relies on: a component that refers to another asks to
// be told when that one is destroyed, so it never keeps a dangling pointer.
class TComponent {
public:
    TComponent() = default;
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    QString Name;

    // Asks for Notification(this, opRemove) on Other when this one is destroyed.
    void FreeNotification(TComponent* Other);
    void RemoveFreeNotification(TComponent* Other);

protected:
    virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
    std::mutex notifyLock_;
    std::vector<TComponent*> notifyList_;
};

} // namespace audio
