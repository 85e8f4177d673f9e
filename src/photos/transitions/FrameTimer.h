#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace photos {

// A periodic timer on a worker thread of its own, standing in for the
// system's multimedia timer. The tick runs on the worker; it returns false to
// end the timer from inside. The methods may be called from any thread, the
// tick's own included.
class FrameTimer {
public:
    // Ends the timer and waits for every tick still running (see Wait).
    ~FrameTimer();

    // Starts ticking every periodMs milliseconds (at least 1). Does nothing
    // while a timer runs.
    void Start(int periodMs, std::function<bool()> tick);
    // Ends the timer and waits for a tick in progress. Safe from the tick
    // itself (it then only asks the worker to end).
    void Stop();
    // Ends the timer without waiting: a tick in progress finishes on its
    // worker, no further one starts, and Start may begin a new timer at once.
    // For a caller that may hold what the tick waits for.
    void Cancel();
    // Waits until every worker, cancelled ones included, has ended. Not from a tick.
    void Wait();
    bool Running() const;

private:
    struct Worker {
        std::thread thread;
        std::mutex mutex; // protects stop
        std::condition_variable wake;
        bool stop = false;
        std::atomic<bool> ended{false};
        void RequestStop();
    };
    // Joins the ended workers among the retired ones. Called with lock_ held.
    void JoinEnded();

    // Protects current_ and retired_ (not the workers' own state).
    mutable std::mutex lock_;
    std::unique_ptr<Worker> current_;
    // Cancelled or self-ended workers not joined yet.
    std::vector<std::unique_ptr<Worker>> retired_;
};

} // namespace photos
