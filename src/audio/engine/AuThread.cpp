/*
 * Runs one output's playback thread: Execute sleeps on Changed until Playing is set or a terminate
 * arrives, then runs playback after playback in RunPlayback, which prepares the output, writes
 * blocks until WriteBlock returns false or a stop is asked, finishes the device, clears Playing
 * and posts the done event. Requests change Asked and the owner's Playing under StateLock, and the
 * thread publishes its own flags the same way.
 */
#include "audio/engine/AuThread.h"

#include "audio/engine/AuOutput.h"
#include "audio/engine/AudioLog.h"
#include "audio/engine/EventHandler.h"
#include "audio/engine/ThreadPriority.h"

namespace audio {

TAuThread::TAuThread(TAuOutput* Owner) : OwnerOutput(Owner)
{
    thread_ = std::thread([this] { Execute(); });
}

TAuThread::~TAuThread()
{
    Terminate();
}

void TAuThread::Terminate()
{
    {
        std::lock_guard lock(StateLock);
        // Start, RequestStop, RequestPause and Release never replace Terminate, so once set the
        // thread is not given work again.
        Asked = Command::Terminate;
    }
    Changed.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TAuThread::RaisePriority()
{
    wantPriority_ = true;
}

void TAuThread::ApplyPriority()
{
    if (!wantPriority_ || priorityApplied_)
        return;
    priorityApplied_ = true;
    RaiseCurrentThreadPriority();
}

void TAuThread::Start(std::unique_lock<std::mutex>&)
{
    // A stop or pause asked of the playback before belongs to it.
    if (Asked != Command::Terminate)
        Asked = Command::None;
    Stopped = false;
    OwnerOutput->Playing = true;
    Changed.notify_all();
}

void TAuThread::RequestStop(std::unique_lock<std::mutex>&, bool NotifyDone)
{
    Notify = NotifyDone;
    if (Asked != Command::Terminate)
        Asked = Command::Stop;
    Changed.notify_all();
}

void TAuThread::RequestPause(std::unique_lock<std::mutex>&)
{
    // A pause is only taken from None, so it never overrides a pending stop or terminate.
    if (Asked == Command::None) {
        Asked = Command::Pause;
        Changed.notify_all();
    }
}

void TAuThread::Release(std::unique_lock<std::mutex>&)
{
    if (Asked == Command::Pause) {
        Asked = Command::None;
        Changed.notify_all();
    }
}

void TAuThread::InterruptibleSleep(std::chrono::milliseconds Duration)
{
    std::unique_lock lock(StateLock);
    // Only a stop or terminate cuts the delay short; a pause is held later, in HoldWhilePaused.
    Changed.wait_for(lock, Duration, [this] { return StopFlag(); });
}

void TAuThread::WaitPlaybackOver(std::uint64_t Number)
{
    std::unique_lock lock(StateLock);
    Changed.wait(lock, [this, Number] {
        // Playback != Number ends the wait once the next playback has begun, and Terminate keeps
        // the dispatcher from waiting on an ended thread.
        return Sleeping || Stopped || Playback != Number || Asked == Command::Terminate;
    });
}

void TAuThread::Announce(std::atomic<bool>& Flag, bool Value)
{
    {
        std::lock_guard lock(StateLock);
        Flag = Value;
    }
    Changed.notify_all();
}

void TAuThread::Execute()
{
    id_ = std::this_thread::get_id();
    TAuOutput& out = *OwnerOutput;
    std::unique_lock lock(StateLock);
    for (;;) {
        Sleeping = true;
        Changed.notify_all();
        Changed.wait(lock, [&] { return Asked == Command::Terminate || out.Playing; });
        Sleeping = false;
        if (Asked == Command::Terminate)
            break;
        // A Run that arrives while a playback ends starts the next at once.
        while (out.Playing && Asked != Command::Terminate) {
            // The number is read afresh each lap, so a Run arriving during the previous playback
            // gets its own number, announced for WaitPlaybackOver.
            const std::uint64_t number = out.RunCount;
            Playback = number;
            Changed.notify_all();
            // StateLock stays free for the whole playback, so UI requests and the dispatcher can
            // take it.
            lock.unlock();
            RunPlayback(number);
            lock.lock();
        }
        // Stopped is set only once no playback is wanted any more, which StopWithin and
        // WaitPlaybackOver wait for.
        Stopped = true;
        Changed.notify_all();
        if (Asked == Command::Terminate)
            break;
    }
    Sleeping = true;
    Changed.notify_all();
}

void TAuThread::HoldWhilePaused()
{
    // Between two blocks of every playback: no lock unless a pause is asked
    // for. One asked for just after this look holds before the next block.
    if (Asked.load() != Command::Pause)
        return;
    std::unique_lock lock(StateLock);
    // Asked is looked at again under the lock, since a Release or a stop may have changed it after
    // the unlocked look.
    if (Asked != Command::Pause)
        return;
    Paused = true;
    Changed.notify_all();
    // Any command but Pause ends the hold, so a stop also releases it.
    Changed.wait(lock, [this] { return Asked != Command::Pause; });
    Paused = false;
    Changed.notify_all();
}

void TAuThread::RunPlayback(std::uint64_t Number)
{
    TAuOutput& out = *OwnerOutput;
    ApplyPriority();
    qCDebug(lcAudio) << "playback" << Number << "starts";
    try {
        out.Prepare();
        out.CanOutput = true;
        bool more = true;
        while (!StopFlag() && more) {
            const int delay = Delay;
            if (delay > 5)
                InterruptibleSleep(std::chrono::milliseconds(delay));
            const int progress = out.Progress();
            // Progress is posted only when the percentage changes, from 42 to 43 for instance, not
            // once per block.
            if (progress != out.LastProgress) {
                out.LastProgress = progress;
                if (out.OnProgress)
                    out.PostEvent(EngineEvent::Progress, out.OnProgress);
            }
            HoldWhilePaused();
            more = out.WriteBlock(StopFlag());
        }
    } catch (const std::exception& e) {
        qCWarning(lcAudio) << "playback ended by an error:" << e.what();
        out.SetErrorMessage(QString::fromUtf8(e.what()));
        if (out.OnThreadException)
            out.PostEvent(EngineEvent::Notify, out.OnThreadException);
    } catch (...) {
        qCWarning(lcAudio) << "playback ended by an unknown exception";
        out.SetErrorMessage(QStringLiteral("Unknown error"));
        if (out.OnThreadException)
            out.PostEvent(EngineEvent::Notify, out.OnThreadException);
    }

    // Finish releases the device whatever happened above (it is safe to call
    // on a device that was never opened).
    try {
        out.CanOutput = false;
        out.Finish();
        out.StopRequested = false;
    } catch (const std::exception& e) {
        qCWarning(lcAudio) << "releasing the device failed:" << e.what();
    } catch (...) {
        qCWarning(lcAudio) << "releasing the device failed with an unknown exception";
    }
    // Playing is cleared under StateLock and announced before OnSyncDone runs, so waiters on
    // Changed see the end of the playback first.
    Announce(out.Playing, false);
    qCDebug(lcAudio) << "playback" << Number << "ends";

    if (out.OnSyncDone) {
        try {
            out.OnSyncDone(&out);
        } catch (const std::exception& e) {
            qCWarning(lcAudio) << "OnSyncDone raised:" << e.what();
        } catch (...) {
            qCWarning(lcAudio) << "OnSyncDone raised an unknown exception";
        }
    }
    // The event carries this playback's number, which the dispatcher side compares with RunCount
    // and DoneFloor to silence late or stopped playbacks.
    out.PostDone(Number);
}

} // namespace audio
