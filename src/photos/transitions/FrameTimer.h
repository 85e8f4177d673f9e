#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace photos {

// A periodic timer on a worker thread of its own, standing in for the
// system's multimedia timer. The tick runs on the worker; it returns false to
// end the timer from inside.
class FrameTimer {
public:
    ~FrameTimer() { Stop(); }

    // Starts ticking every periodMs milliseconds (at least 1). Does nothing
    // while a timer runs.
    void Start(int periodMs, std::function<bool()> tick);
    // Ends the timer and waits for a tick in progress. Safe from the tick
    // itself (it then only asks the worker to end).
    void Stop();
    bool Running() const { return running_.load(); }

private:
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
};

} // namespace photos
