#pragma once
#include "audio/engine/AuInput.h"
#include "audio/engine/Component.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace audio {

class TAuThread;
class TEventHandler;

// The sink side of the engine: owns a playback thread that pulls blocks from
// the connected input and writes them to a sound device. Run, Stop, Pause,
// Resume and the Input setter are called on the UI thread; Prepare, WriteBlock
// and Finish run on the playback thread. Events reach the UI thread through
// the dispatcher, in posting order, except OnSyncDone (playback thread).
// The state the UI thread and the playback thread share (Playing and the
// thread's flags) is guarded by the thread's StateLock (see TAuThread); the
// UI thread waits on its condition variable, never by polling.
class TAuOutput : public TComponent {
public:
    TAuOutput();
    ~TAuOutput() override;

    // Set by Stop, cleared when a playback ends.
    std::atomic<bool> StopRequested{false};
    // The device is open and accepts blocks.
    std::atomic<bool> CanOutput{false};
    // Last percentage reported through OnProgress.
    std::atomic<int> LastProgress{0};
    std::unique_ptr<TAuThread> PlaybackThread;
    // A playback is running: set by Run, cleared when it ends. Written under
    // PlaybackThread->StateLock, read anywhere.
    std::atomic<bool> Playing{false};
    // Guards Run against the dispatcher's end of a playback. Taken before
    // PlaybackThread->StateLock, never after it.
    std::mutex OutputLock;

    // Assign these before the first Run; the playback thread reads them.
    TOutputDoneEvent OnDone;
    TOutputDoneEvent OnSyncDone;
    TOutputProgressEvent OnProgress;
    TThreadExceptionEvent OnThreadException;

    TAuInput* Input() const { return FInput.load(); }
    // While playing: Stop(false), store, Run. Otherwise only stores.
    virtual void SetInput(TAuInput* Value);

    // Starts playing the connected input on the output's thread.
    void Run();
    // Ends the running playback. Async false returns once the thread has
    // finished it, and OnDone does not fire for it; Async true returns at
    // once and OnDone fires as after a natural end.
    void Stop(bool Async = true);
    // Stop(false) that waits at most Timeout: false when the playback had
    // not ended by then (it is still asked to stop, and its Done event stays
    // silent). For the end of the program, which must not hang on a stuck
    // device or stream.
    bool StopWithin(std::chrono::milliseconds Timeout);
    virtual void Pause();
    virtual void Resume();
    // Percentage of the input already read; -1 for a live stream.
    int Progress();
    // Text of the last playback error.
    QString ErrorMessage() const;
    // Every Run numbers its playback: the number the last Run gave, and,
    // inside OnDone, the number of the playback that ended. A caller that
    // started another playback meanwhile can tell a late OnDone from its own.
    std::uint64_t RunNumber() const { return RunCount; }
    std::uint64_t DonePlayback() const { return donePlayback_; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Playback thread side, implemented by the concrete outputs.
    virtual bool WriteBlock(bool Abort) = 0;
    virtual void Finish() = 0;
    virtual void Prepare() = 0;

    void SetErrorMessage(const QString& Message);
    // Posts a notify event carrying Handler (nothing when it is empty).
    void PostNotify(const TNotifyEvent& Handler);
    // Posts a direct call at the head of the dispatcher's queue.
    void PostDirectFirst(const TNotifyEvent& Handler);
    // Concrete outputs call this first in their destructor: it stops the
    // playback and the thread while their WriteBlock and Finish still exist.
    void ShutdownPlayback();
    // The stop flag of the running playback, for waits inside WriteBlock.
    bool StopPending() const;
    // Called by Stop once the stop flag is up: an output whose WriteBlock
    // waits on something of its own wakes it here.
    virtual void WakeForStop() {}
    // Playback thread: the playback goes on with Next, whose read cycle the
    // caller has begun; the caller also ended the previous input's. Next
    // was announced on the UI thread with WatchInput.
    void SwitchInput(TAuInput* Next) { FInput = Next; }
    // UI thread: be told when Next is destroyed, as for the connected input.
    void WatchInput(TAuInput* Next) { FreeNotification(Next); }

private:
    friend class TAuThread;
    friend class TEventHandler;

    // Dispatcher side of the done event.
    void PlaybackEnded(TAuThread* Thread, std::uint64_t Playback);
    void DeliverDone(std::uint64_t Playback);
    void PostEvent(std::uint8_t Kind, const TNotifyEvent& Handler, bool First = false);
    void PostDone(std::uint64_t Playback);

    std::atomic<TAuInput*> FInput{nullptr};
    mutable std::mutex errorLock_;
    QString FErrorMessage;
    // Run count: every Run starts playback number RunCount.
    std::atomic<std::uint64_t> RunCount{0};
    // Done events of playbacks before this number stay silent: Stop(false)
    // raises it past every playback it has ended.
    std::atomic<std::uint64_t> DoneFloor{0};
    TEventHandler* Dispatcher = nullptr;
    bool shutDown_ = false;
    std::uint64_t donePlayback_ = 0; // UI thread only
};

} // namespace audio
