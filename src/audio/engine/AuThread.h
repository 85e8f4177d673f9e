#pragma once
#include "base/Event.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace audio {

class TAuOutput;

// The playback thread of one output. It sleeps between playbacks; Run wakes
// it, it prepares the output, writes blocks until the input ends or a stop
// arrives, ends the playback, posts the done event and sleeps again.
class TAuThread {
public:
    explicit TAuThread(TAuOutput* Owner);
    ~TAuThread();
    TAuThread(const TAuThread&) = delete;
    TAuThread& operator=(const TAuThread&) = delete;

    base::Event PauseAck{false};
    base::Event Wake{false};
    // The end of the current playback fires OnDone.
    std::atomic<bool> Notify{true};
    // The thread finished a playback (and is about to sleep or sleeps).
    std::atomic<bool> Stopped{false};
    TAuOutput* const OwnerOutput;
    std::atomic<bool> StopFlag{false};
    std::atomic<bool> PauseRequest{false};
    std::atomic<bool> Paused{false};
    // Milliseconds slept before each block when above 5.
    std::atomic<int> Delay{0};
    // The thread waits on Wake for the next playback.
    std::atomic<bool> Sleeping{false};
    std::atomic<bool> Terminated{false};
    // Which playback (the output's run count) the thread works on.
    std::atomic<std::uint64_t> Playback{0};

    // Asks for the highest scheduling priority this process may take.
    void RaisePriority();
    bool IsCurrentThread() const { return std::this_thread::get_id() == id_.load(); }
    void Terminate();
    void WaitFor();

    // Sets StopFlag and cuts short an InterruptibleSleep.
    void RequestStop();
    // Sleeps up to Duration, returning early once StopFlag is set.
    void InterruptibleSleep(std::chrono::milliseconds Duration);

private:
    void Execute();
    void WaitForWakeUp();
    void RunPlayback();
    void ApplyPriority();

    std::mutex sleepLock_;
    std::condition_variable sleepCv_;
    std::atomic<std::thread::id> id_{};
    std::atomic<bool> wantPriority_{false};
    bool priorityApplied_ = false;
    std::thread thread_;
};

} // namespace audio
