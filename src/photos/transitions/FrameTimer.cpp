#include "photos/transitions/FrameTimer.h"

#include <algorithm>
#include <chrono>

namespace photos {

void FrameTimer::Start(int periodMs, std::function<bool()> tick)
{
    if (running_.load())
        return;
    if (worker_.joinable())
        worker_.join(); // a timer that ended itself
    stop_.store(false);
    running_.store(true);
    const auto period = std::chrono::milliseconds(std::max(1, periodMs));
    worker_ = std::thread([this, period, tick = std::move(tick)] {
        auto next = std::chrono::steady_clock::now() + period;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                if (wake_.wait_until(lock, next, [this] { return stop_.load(); }))
                    break;
            }
            if (!tick())
                break;
            // Keep the beat; after a long frame, start again from now.
            next += period;
            const auto now = std::chrono::steady_clock::now();
            if (next < now)
                next = now;
        }
        running_.store(false);
    });
}

void FrameTimer::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stop_.store(true);
    }
    wake_.notify_all();
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
        worker_.join();
}

} // namespace photos
