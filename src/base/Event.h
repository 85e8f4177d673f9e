#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

// A signalled/non-signalled event as the engine's threads hand-shake with:
// auto-reset events release one waiter and reset themselves, manual-reset
// events stay signalled until Reset.
namespace base {

class Event {
public:
    explicit Event(bool manualReset = false, bool initiallySet = false)
        : manual_(manualReset), set_(initiallySet) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set()
    {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        if (manual_)
            cv_.notify_all();
        else
            cv_.notify_one();
    }
    void Reset()
    {
        std::lock_guard lock(mutex_);
        set_ = false;
    }
    bool IsSet() const
    {
        std::lock_guard lock(mutex_);
        return set_;
    }
    // Waits until signalled; returns false on time-out.
    bool Wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_for(lock, timeout, [this] { return set_; }))
            return false;
        if (!manual_)
            set_ = false;
        return true;
    }
    void Wait()
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return set_; });
        if (!manual_)
            set_ = false;
    }

private:
    const bool manual_;
    bool set_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
};

} // namespace base
