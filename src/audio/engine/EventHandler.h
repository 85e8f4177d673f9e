#pragma once
#include "audio/engine/Component.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {

class TAuThread;

// One event on its way to the dispatcher.
struct EngineEvent {
    enum : std::uint8_t { Progress = 0, Done = 1, Notify = 2, DirectCall = 3 };
    std::uint8_t Kind = Notify;
    TComponent* Source = nullptr;
    TNotifyEvent Handler;
    // For Done: the thread that ended the playback and which playback it was.
    TAuThread* PlaybackThread = nullptr;
    std::uint64_t Playback = 0;
};

// The one process-wide dispatcher: hands the engine's events to the UI thread
// in the order they were posted (direct calls run on the dispatcher itself).
// Its own queue only orders and filters the events (Block, WaitIdle); the
// hand-over is base::RunOnUiThread, one event at a time.
// Outputs hold a reference each; the first creates it, the last ends it.
class TEventHandler {
public:
    static void AddRef();
    static void Release();
    // The running dispatcher, or nullptr when no output exists.
    static TEventHandler* Instance();

    // Adds the event at the end of the queue unless its source is blocked.
    void Post(std::unique_ptr<EngineEvent> Event);
    // Adds the event at the head of the queue (direct calls only).
    void PostFirst(std::unique_ptr<EngineEvent> Event);

    // Refuses events of Source from now on and drops its queued ones.
    void Block(TComponent* Source);
    void Unblock(TComponent* Source);
    // Waits until no event of Source is being dispatched (running synchronized
    // calls while it waits when called on the UI thread).
    void WaitIdle(TComponent* Source);

private:
    TEventHandler();
    ~TEventHandler();
    void Execute();
    void Dispatch(EngineEvent& Event);
    void RemoveQueued(TComponent* Source);

    // Guards every field below but Thread.
    std::mutex QueueLock;
    // Announces a post and the termination (the dispatcher waits on it).
    std::condition_variable Signal;
    // Announces the end of a dispatch and of the thread (WaitIdle and the
    // destructor wait on it).
    std::condition_variable Idle;
    std::deque<std::unique_ptr<EngineEvent>> Queue;
    // The event being dispatched and its source (nullptr between events).
    std::unique_ptr<EngineEvent> Current;
    TComponent* CurrentSource = nullptr;
    std::vector<TComponent*> Blocked;
    bool Terminated = false;
    bool Finished = false;
    std::thread Thread;
};

// Posts a notify event (run on the UI thread) for inputs and outputs; does
// nothing when Handler is empty or no output (and so no dispatcher) exists.
void PostNotify(TComponent* Source, const TNotifyEvent& Handler);

} // namespace audio
