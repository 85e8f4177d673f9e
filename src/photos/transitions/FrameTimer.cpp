#include "photos/transitions/FrameTimer.h"

#include <algorithm>
#include <chrono>

namespace photos {

void FrameTimer::Worker::RequestStop()
{
    {
        std::lock_guard guard(mutex);
        stop = true;
    }
    wake.notify_all();
}

FrameTimer::~FrameTimer() { Wait(); }

void FrameTimer::JoinEnded()
{
    // An ended worker has left its loop: the join is immediate. A worker never
    // joins itself (its tick may start the next timer).
    const auto self = std::this_thread::get_id();
    for (auto it = retired_.begin(); it != retired_.end();) {
        Worker& w = **it;
        if (w.ended.load() && w.thread.get_id() != self) {
            w.thread.join();
            it = retired_.erase(it);
        } else {
            ++it;
        }
    }
}

void FrameTimer::Start(int periodMs, std::function<bool()> tick)
{
    std::lock_guard guard(lock_);
    if (current_) {
        if (!current_->ended.load())
            return;
        retired_.push_back(std::move(current_)); // a timer that ended itself
    }
    JoinEnded();
    current_ = std::make_unique<Worker>();
    Worker* w = current_.get();
    const auto period = std::chrono::milliseconds(std::max(1, periodMs));
    // The worker object outlives its thread: only this timer frees it, after the join.
    w->thread = std::thread([w, period, tick = std::move(tick)] {
        auto next = std::chrono::steady_clock::now() + period;
        for (;;) {
            {
                std::unique_lock lock(w->mutex);
                if (w->wake.wait_until(lock, next, [w] { return w->stop; }))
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
        w->ended.store(true);
    });
}

void FrameTimer::Cancel()
{
    std::lock_guard guard(lock_);
    if (current_) {
        current_->RequestStop();
        retired_.push_back(std::move(current_));
    }
    JoinEnded();
}

void FrameTimer::Stop()
{
    std::unique_ptr<Worker> worker;
    {
        std::lock_guard guard(lock_);
        if (!current_)
            return;
        current_->RequestStop();
        if (current_->thread.get_id() == std::this_thread::get_id()) {
            // From the tick: the worker ends after it returns.
            retired_.push_back(std::move(current_));
            return;
        }
        worker = std::move(current_);
    }
    // Joined without lock_: the tick may call this timer meanwhile.
    worker->thread.join();
}

void FrameTimer::Wait()
{
    // Again until none is left: a last tick may have started another timer.
    for (;;) {
        std::vector<std::unique_ptr<Worker>> all;
        {
            std::lock_guard guard(lock_);
            if (current_)
                retired_.push_back(std::move(current_));
            all.swap(retired_);
        }
        if (all.empty())
            return;
        for (auto& w : all) {
            w->RequestStop();
            w->thread.join();
        }
    }
}

bool FrameTimer::Running() const
{
    std::lock_guard guard(lock_);
    return current_ && !current_->ended.load();
}

} // namespace photos
