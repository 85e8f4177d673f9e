#include "audio/engine/AuThread.h"

#include "audio/engine/AuOutput.h"
#include "audio/engine/AudioLog.h"
#include "audio/engine/EventHandler.h"
#include "audio/engine/Synchronize.h"
#include "audio/engine/ThreadPriority.h"


namespace audio {

TAuThread::TAuThread(TAuOutput* Owner) : OwnerOutput(Owner)
{
    thread_ = std::thread([this] { Execute(); });
}

TAuThread::~TAuThread()
{
    Terminate();
    WaitFor();
}

void TAuThread::Terminate()
{
    Terminated = true;
    Wake.Set();
}

void TAuThread::WaitFor()
{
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

void TAuThread::RequestStop()
{
    {
        std::lock_guard lock(sleepLock_);
        StopFlag = true;
    }
    sleepCv_.notify_all();
}

void TAuThread::InterruptibleSleep(std::chrono::milliseconds Duration)
{
    std::unique_lock lock(sleepLock_);
    sleepCv_.wait_for(lock, Duration, [this] { return StopFlag.load(); });
}

void TAuThread::WaitForWakeUp()
{
    for (;;) {
        // Sleeping goes up before the last look at Playing, and Run signals
        // Wake after setting Playing, so a Run in between is never lost.
        Sleeping = true;
        SignalStateChange();
        if (Terminated || OwnerOutput->Playing) {
            Sleeping = false;
            return;
        }
        Wake.Wait();
        Sleeping = false;
    }
}

void TAuThread::Execute()
{
    id_ = std::this_thread::get_id();
    WaitForWakeUp();
    while (!Terminated) {
        RunPlayback();
        if (OwnerOutput->Playing)
            continue; // a Run arrived while this playback ended
        Stopped = true;
        SignalStateChange();
        if (Terminated)
            break;
        WaitForWakeUp();
    }
    Sleeping = true;
    SignalStateChange();
}

void TAuThread::RunPlayback()
{
    TAuOutput& out = *OwnerOutput;
    const std::uint64_t playback = out.RunCount;
    Playback = playback;
    ApplyPriority();
    try {
        out.Prepare();
        out.CanOutput = true;
        PauseRequest = false;
        Paused = false;
        PauseAck.Reset();
        bool more = true;
        while (!StopFlag && more) {
            const int delay = Delay;
            if (delay > 5)
                InterruptibleSleep(std::chrono::milliseconds(delay));
            const int progress = out.Progress();
            if (progress != out.LastProgress) {
                out.LastProgress = progress;
                if (out.OnProgress)
                    out.PostEvent(EngineEvent::Progress, out.OnProgress);
            }
            if (PauseRequest) {
                PauseRequest = false;
                Wake.Reset();
                Paused = true;
                PauseAck.Set();
                SignalStateChange();
                Wake.Wait();
                Paused = false;
                SignalStateChange();
            }
            more = out.WriteBlock(StopFlag);
        }
        StopFlag = false;
    } catch (const std::exception& e) {
        qCWarning(lcAudio) << "playback ended by an error:" << e.what();
        out.SetErrorMessage(QString::fromUtf8(e.what()));
        if (out.OnThreadException)
            out.PostEvent(EngineEvent::Notify, out.OnThreadException);
        StopFlag = true;
    } catch (...) {
        qCWarning(lcAudio) << "playback ended by an unknown exception";
        out.SetErrorMessage(QStringLiteral("Unknown error"));
        if (out.OnThreadException)
            out.PostEvent(EngineEvent::Notify, out.OnThreadException);
        StopFlag = true;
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
    out.Playing = false;
    SignalStateChange();

    if (out.OnSyncDone) {
        try {
            out.OnSyncDone(&out);
        } catch (const std::exception& e) {
            qCWarning(lcAudio) << "OnSyncDone raised:" << e.what();
        } catch (...) {
            qCWarning(lcAudio) << "OnSyncDone raised an unknown exception";
        }
    }
    out.PostDone(playback);
}

} // namespace audio
