#pragma once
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
//
// Threads: the UI thread asks (Start, RequestStop, RequestPause, Resume,
// Terminate), the playback thread answers; the dispatcher thread waits for a
// playback to be over (WaitPlaybackOver). Every field below that the two
// sides share is written only under StateLock, and every change another
// thread may wait for is announced on Changed while holding it, so waiters
// never poll. The flags are atomic as well, so that observers (progress,
// tests, the outputs' own checks inside a block) may read them without it.
class TAuThread {
public:
    // What the thread is asked to do next, in rising precedence: a stop
    // overrides a pause, the end of the thread overrides both.
    enum class Command : std::uint8_t { None, Pause, Stop, Terminate };

    explicit TAuThread(TAuOutput* Owner);
    ~TAuThread();
    TAuThread(const TAuThread&) = delete;
    TAuThread& operator=(const TAuThread&) = delete;

    TAuOutput* const OwnerOutput;

    // Guards Command and the flags below, and the owner's Playing.
    std::mutex StateLock;
    // Announces every change of the flags below and of the owner's Playing.
    std::condition_variable Changed;

    // StateLock (written), any thread (read): what the thread is asked to do.
    std::atomic<Command> Asked{Command::None};
    // StateLock: the end of the current playback fires OnDone.
    std::atomic<bool> Notify{true};
    // StateLock: the thread finished a playback (and is about to sleep or sleeps).
    std::atomic<bool> Stopped{false};
    // StateLock: the thread holds between two blocks until Resume.
    std::atomic<bool> Paused{false};
    // StateLock: the thread waits for the next playback.
    std::atomic<bool> Sleeping{false};
    // StateLock: which playback (the output's run count) the thread works on.
    std::atomic<std::uint64_t> Playback{0};
    // UI thread before Run: milliseconds slept before each block when above 5.
    std::atomic<int> Delay{0};

    // A stop (or the end of the thread) is asked for: the running playback
    // ends after its current block. Any thread.
    bool StopFlag() const { return Asked.load() >= Command::Stop; }

    // UI thread, before the first Run: the highest scheduling priority this
    // process may take.
    void RaisePriority();
    bool IsCurrentThread() const { return std::this_thread::get_id() == id_.load(); }

    // UI thread, under StateLock (Lock is the caller's guard of it).
    // Start: a playback is wanted (Playing set, the thread woken).
    void Start(std::unique_lock<std::mutex>& Lock);
    // The running playback is to end; cuts short a pause and a sleep.
    void RequestStop(std::unique_lock<std::mutex>& Lock, bool NotifyDone);
    // Asks the running playback to hold before its next block.
    void RequestPause(std::unique_lock<std::mutex>& Lock);
    // Releases a pause.
    void Release(std::unique_lock<std::mutex>& Lock);

    // UI thread (destruction): ends the thread and waits for it.
    void Terminate();

    // Playback thread: sleeps up to Duration, returning early on a stop.
    void InterruptibleSleep(std::chrono::milliseconds Duration);

    // Dispatcher thread: waits until playback number Playback is over (the
    // thread sleeps, finished it or works on a later one).
    void WaitPlaybackOver(std::uint64_t Playback);

private:
    // Playback thread only.
    void Execute();
    void RunPlayback(std::uint64_t Number);
    void HoldWhilePaused();
    void ApplyPriority();
    // Sets a flag under StateLock and announces it.
    void Announce(std::atomic<bool>& Flag, bool Value);

    std::atomic<std::thread::id> id_{};
    std::atomic<bool> wantPriority_{false};
    bool priorityApplied_ = false; // playback thread only
    std::thread thread_;
};

} // namespace audio
