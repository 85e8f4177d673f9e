/*
 * Keeps, for each component, a list of the others to tell when it is destroyed. FreeNotification
 * puts each side in the other's list, so whichever dies first unhooks itself from its listeners
 * and sends each of them opRemove.
 */
#include "audio/engine/Component.h"

#include <algorithm>

namespace audio {

TComponent::~TComponent()
{
    std::vector<TComponent*> listeners;
    {
        std::lock_guard lock(notifyLock_);
        // The list is taken out under the lock and walked outside it. Each listener's
        // RemoveFreeNotification then locks only that listener's own list.
        listeners.swap(notifyList_);
    }
    for (TComponent* other : listeners) {
        other->RemoveFreeNotification(this);
        other->Notification(this, TOperation::opRemove);
    }
}

void TComponent::FreeNotification(TComponent* Other)
{
    // Null and self are ignored, and neither list ever holds the same component twice.
    if (!Other || Other == this)
        return;
    {
        std::lock_guard lock(notifyLock_);
        if (std::find(notifyList_.begin(), notifyList_.end(), Other) == notifyList_.end())
            notifyList_.push_back(Other);
    }
    // Both sides know each other, so whichever dies first unhooks the other.
    std::lock_guard lock(Other->notifyLock_);
    if (std::find(Other->notifyList_.begin(), Other->notifyList_.end(), this) == Other->notifyList_.end())
        Other->notifyList_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* Other)
{
    std::lock_guard lock(notifyLock_);
    notifyList_.erase(std::remove(notifyList_.begin(), notifyList_.end(), Other), notifyList_.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

} // namespace audio
