#include "audio/engine/AuOutput.h"

#include "audio/engine/AuException.h"
#include "audio/engine/AuThread.h"
#include "audio/engine/EventHandler.h"
#include "audio/engine/Synchronize.h"

#include <algorithm>
#include <cmath>

namespace audio {

TAuOutput::TAuOutput()
{
    TEventHandler::AddRef();
    Dispatcher = TEventHandler::Instance();
    PlaybackThread = std::make_unique<TAuThread>(this);
}

TAuOutput::~TAuOutput()
{
    ShutdownPlayback();
    if (TAuInput* input = FInput.exchange(nullptr)) {
        input->RemoveFreeNotification(this);
        RemoveFreeNotification(input);
    }
}

void TAuOutput::ShutdownPlayback()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    Stop(false);
    PlaybackThread->Terminate();
    // Nothing of this output may be dispatched once it is gone.
    Dispatcher->Block(this);
    Dispatcher->WaitIdle(this);
    Dispatcher->Unblock(this);
    Dispatcher = nullptr;
    TEventHandler::Release();
}

void TAuOutput::SetInput(TAuInput* Value)
{
    auto store = [this, Value] {
        TAuInput* old = FInput.exchange(Value);
        if (old == Value)
            return;
        if (old) {
            old->RemoveFreeNotification(this);
            RemoveFreeNotification(old);
        }
        if (Value)
            FreeNotification(Value);
    };
    if (Playing) {
        Stop(false);
        store();
        Run();
    } else {
        store();
    }
}

void TAuOutput::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove || AComponent != FInput.load())
        return;
    if (Playing && !shutDown_)
        Stop(false);
    FInput = nullptr;
}

void TAuOutput::Run()
{
    std::lock_guard lock(OutputLock);
    SetErrorMessage(QString());
    if (Playing)
        throw EAuException("Component is Busy");
    if (!FInput.load())
        throw EAuException("Input is not assigned");
    TAuThread& thread = *PlaybackThread;
    ++RunCount;
    std::unique_lock state(thread.StateLock);
    thread.Start(state);
}

void TAuOutput::Stop(bool Async)
{
    if (!Async) {
        StopWithin(std::chrono::milliseconds::max());
        return;
    }
    TAuThread& thread = *PlaybackThread;
    if (thread.IsCurrentThread())
        throw EAuException("You are trying to stop this thread from the thread itself!");
    StopRequested = true;
    {
        std::unique_lock state(thread.StateLock);
        thread.RequestStop(state, true);
    }
    WakeForStop();
}

bool TAuOutput::StopWithin(std::chrono::milliseconds Timeout)
{
    TAuThread& thread = *PlaybackThread;
    if (thread.IsCurrentThread())
        throw EAuException("You are trying to stop this thread from the thread itself!");
    // Never run (Run counts under OutputLock on this same UI thread): no
    // playback to end and no Done event to silence, so nothing to wait for,
    // not even the thread reaching its first sleep.
    if (RunCount == 0)
        return true;
    StopRequested = true;
    {
        std::unique_lock state(thread.StateLock);
        // No playback started so far may report its end any more.
        DoneFloor = RunCount + 1;
        thread.RequestStop(state, false);
    }
    WakeForStop();
    Dispatcher->Block(this);
    bool ended;
    {
        std::unique_lock state(thread.StateLock);
        ended = WaitServicing(
            state, thread.Changed, [this, &thread] { return !Playing && (thread.Sleeping || thread.Stopped); },
            Timeout);
        // A playback that outlived the bound keeps its Done event silent.
        if (ended)
            thread.Notify = true;
    }
    Dispatcher->Unblock(this);
    return ended;
}

void TAuOutput::Pause()
{
    TAuInput* input = FInput.load();
    if (!input)
        throw EAuException("Input is not assigned.");
    if (!Playing)
        return;
    TAuThread& thread = *PlaybackThread;
    {
        std::unique_lock state(thread.StateLock);
        if (thread.Paused)
            return;
        thread.RequestPause(state);
        // At most five seconds, and not at all once the playback has ended
        // on its own or is asked to stop (it would never hold).
        WaitServicing(
            state, thread.Changed,
            [this, &thread] {
                return thread.Paused || !Playing || thread.Stopped || thread.Asked != TAuThread::Command::Pause;
            },
            std::chrono::milliseconds(5000));
    }
    input->PauseInput();
}

void TAuOutput::Resume()
{
    TAuThread& thread = *PlaybackThread;
    if (!Playing || !thread.Paused)
        return;
    if (TAuInput* input = FInput.load())
        input->ResumeInput();
    std::unique_lock state(thread.StateLock);
    thread.Release(state);
    WaitServicing(state, thread.Changed, [&thread] { return !thread.Paused; });
}

int TAuOutput::Progress()
{
    TAuInput* input = FInput.load();
    if (!input)
        return 0;
    const std::int64_t total = input->TotalBytes;
    if (total == 0)
        return 0;
    if (total < 0)
        return -1;
    return static_cast<int>(std::nearbyint(double(input->ReadPosition.load()) / double(total) * 100.0));
}

// The text crosses threads as a deep copy both ways: the implicitly shared
// data of a QString must not be shared between threads.
QString TAuOutput::ErrorMessage() const
{
    std::lock_guard lock(errorLock_);
    return QString(FErrorMessage.constData(), FErrorMessage.size());
}

void TAuOutput::SetErrorMessage(const QString& Message)
{
    QString copy(Message.constData(), Message.size());
    std::lock_guard lock(errorLock_);
    FErrorMessage.swap(copy);
}

bool TAuOutput::StopPending() const
{
    return PlaybackThread->StopFlag();
}

void TAuOutput::PostEvent(std::uint8_t Kind, const TNotifyEvent& Handler, bool First)
{
    if (!Dispatcher || !Handler)
        return;
    auto event = std::make_unique<EngineEvent>();
    event->Kind = Kind;
    event->Source = this;
    event->Handler = Handler;
    if (First)
        Dispatcher->PostFirst(std::move(event));
    else
        Dispatcher->Post(std::move(event));
}

void TAuOutput::PostNotify(const TNotifyEvent& Handler)
{
    PostEvent(EngineEvent::Notify, Handler);
}

void TAuOutput::PostDirectFirst(const TNotifyEvent& Handler)
{
    PostEvent(EngineEvent::DirectCall, Handler, true);
}

void TAuOutput::PostDone(std::uint64_t Playback)
{
    if (!Dispatcher)
        return;
    auto event = std::make_unique<EngineEvent>();
    event->Kind = EngineEvent::Done;
    event->Source = this;
    event->PlaybackThread = PlaybackThread.get();
    event->Playback = Playback;
    Dispatcher->Post(std::move(event));
}

void TAuOutput::PlaybackEnded(TAuThread* Thread, std::uint64_t Playback)
{
    // The thread may still be finishing; let it reach its sleep (or the next
    // playback, when a Run came in meanwhile) before calling this one over.
    Thread->WaitPlaybackOver(Playback);
    std::lock_guard lock(OutputLock);
    std::lock_guard state(Thread->StateLock);
    if (RunCount == Playback) {
        Playing = false;
        Thread->Changed.notify_all();
    }
}

void TAuOutput::DeliverDone(std::uint64_t Playback)
{
    if (!OnDone)
        return;
    Synchronize([this, Playback] {
        if (PlaybackThread->Notify && Playback >= DoneFloor) {
            donePlayback_ = Playback;
            OnDone(this);
        }
    });
}

} // namespace audio
