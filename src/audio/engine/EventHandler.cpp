/*
 * Runs the single process-wide event dispatcher. A reference count creates and deletes one
 * TEventHandler, whose thread takes events from a deque in posting order. Post and PostFirst add
 * an event at the tail or the head unless its source is blocked; Block also drops that source's
 * queued events. WaitIdle waits until the source's event in flight has finished. Done events end a
 * playback, direct calls run on the dispatcher's own thread, and every other kind is handed to the
 * UI thread. QueueLock guards the queue state, and g_instanceLock guards the instance pointer and
 * count.
 */
#include "audio/engine/EventHandler.h"

#include "audio/engine/AuOutput.h"
#include "audio/engine/AudioLog.h"
#include "base/UiThread.h"

#include <algorithm>

namespace audio {
namespace {

// Protects g_instance and g_references; PostNotify holds it while posting.
std::mutex g_instanceLock;
TEventHandler* g_instance = nullptr;
int g_references = 0;

} // namespace

// The first reference constructs the dispatcher and starts its thread; later calls only count.
void TEventHandler::AddRef()
{
    base::PrepareUiThreadWakeUp();
    std::lock_guard lock(g_instanceLock);
    if (g_references++ == 0)
        g_instance = new TEventHandler();
}

// An unmatched Release at zero is ignored. The last one unlinks the instance under the lock but
// deletes it after the lock is let go, because the destructor waits for the dispatched event,
// which may itself take g_instanceLock through PostNotify or Instance.
void TEventHandler::Release()
{
    TEventHandler* last = nullptr;
    {
        std::lock_guard lock(g_instanceLock);
        if (g_references == 0)
            return;
        if (--g_references == 0) {
            last = g_instance;
            g_instance = nullptr;
        }
    }
    delete last;
}

TEventHandler* TEventHandler::Instance()
{
    std::lock_guard lock(g_instanceLock);
    return g_instance;
}

TEventHandler::TEventHandler()
{
    Thread = std::thread([this] { Execute(); });
}

TEventHandler::~TEventHandler()
{
    std::unique_lock lock(QueueLock);
    Terminated = true;
    Signal.notify_all();
    // The dispatcher may be waiting for the UI thread to run a call.
    base::WaitServicing(lock, Idle, [this] { return Finished; });
    lock.unlock();
    // The join comes after Finished is seen and with QueueLock let go, so Execute's last steps
    // cannot block on it.
    Thread.join();
}

// The blocked check and the push happen in one hold of the lock, so no event of a source slips in
// between Block and its RemoveQueued.
void TEventHandler::Post(std::unique_ptr<EngineEvent> Event)
{
    {
        std::lock_guard lock(QueueLock);
        if (std::find(Blocked.begin(), Blocked.end(), Event->Source) != Blocked.end())
            return;
        Queue.push_back(std::move(Event));
    }
    Signal.notify_all();
}

void TEventHandler::PostFirst(std::unique_ptr<EngineEvent> Event)
{
    {
        std::lock_guard lock(QueueLock);
        if (std::find(Blocked.begin(), Blocked.end(), Event->Source) != Blocked.end())
            return;
        Queue.push_front(std::move(Event));
    }
    Signal.notify_all();
}

// The caller holds QueueLock. This erases every queued event of Source and keeps the order of the
// rest.
void TEventHandler::RemoveQueued(TComponent* Source)
{
    Queue.erase(std::remove_if(Queue.begin(), Queue.end(),
                               [Source](const std::unique_ptr<EngineEvent>& e) { return e->Source == Source; }),
                Queue.end());
}

// A source blocked twice is listed twice, and each Unblock removes only one entry, so blocks must
// be paired.
void TEventHandler::Block(TComponent* Source)
{
    std::lock_guard lock(QueueLock);
    Blocked.push_back(Source);
    RemoveQueued(Source);
}

void TEventHandler::Unblock(TComponent* Source)
{
    std::lock_guard lock(QueueLock);
    auto it = std::find(Blocked.begin(), Blocked.end(), Source);
    if (it != Blocked.end())
        Blocked.erase(it);
}

// This returns at once when no event of Source is in flight; queued events of Source are not
// waited for.
void TEventHandler::WaitIdle(TComponent* Source)
{
    std::unique_lock lock(QueueLock);
    base::WaitServicing(lock, Idle, [this, Source] { return CurrentSource != Source; });
}

// Each event is dispatched with QueueLock let go, so posts and Block can run meanwhile. Terminated
// is tested before the queue, so events still queued at shutdown are dropped undispatched.
void TEventHandler::Execute()
{
    std::unique_lock lock(QueueLock);
    for (;;) {
        Signal.wait(lock, [this] { return Terminated || !Queue.empty(); });
        if (Terminated)
            break;
        Current = std::move(Queue.front());
        Queue.pop_front();
        CurrentSource = Current->Source;
        lock.unlock();
        Dispatch(*Current);
        lock.lock();
        Current.reset();
        CurrentSource = nullptr;
        Idle.notify_all();
    }
    Finished = true;
    Idle.notify_all();
}

void TEventHandler::Dispatch(EngineEvent& Event)
{
    switch (Event.Kind) {
    // After PlaybackEnded, every event of the output that is still queued is dropped, so no
    // earlier notification arrives after DeliverDone.
    case EngineEvent::Done: {
        auto* output = static_cast<TAuOutput*>(Event.Source);
        output->PlaybackEnded(Event.PlaybackThread, Event.Playback);
        {
            std::lock_guard lock(QueueLock);
            RemoveQueued(output);
        }
        output->DeliverDone(Event.Playback);
        break;
    }
    case EngineEvent::DirectCall:
        try {
            if (Event.Handler)
                Event.Handler(Event.Source);
        } catch (const std::exception& e) {
            qCWarning(lcAudio) << "a direct call raised:" << e.what();
        } catch (...) {
            qCWarning(lcAudio) << "a direct call raised an unknown exception";
        }
        break;
    default:
        if (Event.Handler) {
            TComponent* source = Event.Source;
            const TNotifyEvent& handler = Event.Handler;
            // Progress and Notify both land here. The lambda captures source and handler by
            // reference into Event.
            base::RunOnUiThread([&] { handler(source); });
        }
        break;
    }
}

void PostNotify(TComponent* Source, const TNotifyEvent& Handler)
{
    if (!Handler)
        return;
    auto event = std::make_unique<EngineEvent>();
    event->Kind = EngineEvent::Notify;
    event->Source = Source;
    event->Handler = Handler;
    // Held while posting, so the last output cannot free the dispatcher
    // under an input posting from a thread of its own.
    std::lock_guard lock(g_instanceLock);
    if (g_instance)
        g_instance->Post(std::move(event));
}

} // namespace audio
