// Run, Stop, Pause and the Input setter: the hand-shakes between the UI
// thread, the playback thread and the dispatcher.
#include "EngineTestSupport.h"

#include "audio/engine/AuException.h"
#include "audio/engine/Synchronize.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace audio;
using namespace std::chrono_literals;

namespace {

// An output on a capture device with its events counted, so tests can check both the bytes played
// and the callbacks fired.
struct Music {
    Music()
    {
        UseCapture(out, log);
        out.Latency = 300; // room for slow (sanitizer) builds
        events.Attach(out);
    }
    // Outlives the output: its thread may count an event while it stops.
    EventCounter events;
    // The log is shared between the test and every device the output's opener creates.
    std::shared_ptr<device::CaptureLog> log = std::make_shared<device::CaptureLog>();
    TDXAudioOut out;
};

// Runs Call and returns the message of any EAuException it throws. Other exceptions propagate, and
// a call that throws nothing gives a fixed marker text.
QString MessageOf(const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const EAuException& e) {
        return e.Message();
    }
    return QStringLiteral("(no exception)");
}

} // namespace

TEST(Engine, StopOnAnIdleOutputReturnsAtOnceAndFiresNothing)
{
    Music m;
    const auto start = std::chrono::steady_clock::now();
    m.out.Stop(false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
    // After an asynchronous stop, 150 ms of pumping gives any queued event the chance to fire
    // before the counts are checked.
    m.out.Stop(true);
    PumpFor(150ms);
    EXPECT_EQ(m.events.Done, 0);
    EXPECT_EQ(m.events.SyncDone, 0);
}

// An output that never ran has no playback to wait for: Stop(false) returns
// without the playback thread's state, even while something else holds it
// (the thread itself may not have reached its first sleep yet).
TEST(Engine, StopOnANeverRunOutputNeedsNothingOfItsThread)
{
    Music m;
    std::promise<void> held;
    // The holder takes the playback thread's StateLock and keeps it for a second. The promise
    // makes sure Stop is called only once the lock is held, so Stop has to finish without that
    // lock to stay under 500 ms.
    std::thread holder([&] {
        std::lock_guard lock(m.out.PlaybackThread->StateLock);
        held.set_value();
        std::this_thread::sleep_for(1s);
    });
    held.get_future().wait();
    const auto start = std::chrono::steady_clock::now();
    m.out.Stop(false);
    const auto took = std::chrono::steady_clock::now() - start;
    // The holder is joined before the checks, so it never outlives the output it locks.
    holder.join();
    EXPECT_LT(took, 500ms);
    EXPECT_FALSE(m.out.Playing);
    PumpFor(50ms);
    EXPECT_EQ(m.events.SyncDone, 0);
}

TEST(Engine, SynchronousStopWaitsForTheThreadAndSilencesOnDone)
{
    Music m;
    // Ten seconds of signal, so the output is still playing when it is stopped. The wait for 8000
    // captured bytes shows data is flowing.
    TSignalIn first(2, 16, 44100, 44100 * 10);
    m.out.SetInput(&first);
    m.out.Run();
    ASSERT_TRUE(PumpUntil([&] { return m.log->Bytes().size() > 8000; }));
    const auto start = std::chrono::steady_clock::now();
    m.out.Stop(false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_FALSE(m.out.Playing);
    EXPECT_TRUE(m.out.PlaybackThread->Sleeping || m.out.PlaybackThread->Stopped);
    EXPECT_FALSE(first.Reading) << "the read cycle is closed before Stop returns";
    // A synchronous stop counts one SyncDone and, as the next lines show, no OnDone.
    EXPECT_EQ(m.events.SyncDone, 1);

    // The next track starts at once, and only its own end is reported.
    TSignalIn second(2, 16, 44100, 4410);
    m.out.SetInput(&second);
    m.out.Run();
    ASSERT_TRUE(PumpUntil([&] { return m.events.Done > 0; }));
    PumpFor(100ms);
    EXPECT_EQ(m.events.Done, 1);
    EXPECT_EQ(m.events.SyncDone, 2);
}

TEST(Engine, AsynchronousStopFiresOnDoneOnceOnTheUiThread)
{
    Music m;
    TSignalIn in(2, 16, 44100, 44100 * 10);
    m.out.SetInput(&in);
    m.out.Run();
    ASSERT_TRUE(PumpUntil([&] { return m.log->Bytes().size() > 8000; }));
    m.out.Stop(true);
    ASSERT_TRUE(PumpUntil([&] { return m.events.Done > 0; }, 2s));
    PumpFor(100ms);
    EXPECT_EQ(m.events.Done, 1);
    EXPECT_EQ(m.events.OffMainThread, 0);
    // The last run whose end was reported must be the current run.
    EXPECT_EQ(m.out.DonePlayback(), m.out.RunNumber());
    EXPECT_FALSE(m.out.Playing);
}

TEST(Engine, RunAndPauseRefuseWhatTheyCannotDo)
{
    Music m;
    EXPECT_EQ(MessageOf([&] { m.out.Run(); }), "Input is not assigned");
    EXPECT_FALSE(m.out.Playing);
    EXPECT_EQ(MessageOf([&] { m.out.Pause(); }), "Input is not assigned.");

    TSignalIn in(2, 16, 44100, 44100 * 10);
    m.out.SetInput(&in);
    m.out.Run();
    EXPECT_EQ(MessageOf([&] { m.out.Run(); }), "Component is Busy");
    // A user stop does not count as reaching the end, so no Done follows.
    m.out.Stop(false);
    PumpFor(50ms);
    EXPECT_EQ(m.events.Done, 0);
}

TEST(Engine, StopFromThePlaybackThreadIsRefused)
{
    Music m;
    QString message;
    // OnSyncDone is replaced here, and as EventCounter notes it runs on the playback thread. Stop
    // called from there throws, and its message is captured.
    m.out.OnSyncDone = [&](TComponent*) {
        try {
            m.out.Stop(false);
        } catch (const EAuException& e) {
            message = e.Message();
        }
    };
    // 441 frames is 10 ms, so the run ends at once and reaches OnSyncDone.
    TSignalIn in(2, 16, 44100, 441);
    m.out.SetInput(&in);
    m.out.Run();
    ASSERT_TRUE(PumpUntil([&] { return m.events.Done > 0; }));
    EXPECT_EQ(message, "You are trying to stop this thread from the thread itself!");
}

TEST(Engine, SettingInputWhilePlayingRestartsWithTheNewInput)
{
    Music m;
    TSignalIn first(2, 16, 44100, 44100 * 10);
    TSignalIn second(2, 16, 44100, 8820);
    m.out.SetInput(&first);
    m.out.Run();
    ASSERT_TRUE(PumpUntil([&] { return m.log->Bytes().size() > 8000; }));
    // Changing the input while playing closes the first read cycle and keeps the output playing,
    // now on the second input, which is opened exactly once.
    m.out.SetInput(&second);
    EXPECT_TRUE(m.out.Playing);
    EXPECT_FALSE(first.Reading);
    ASSERT_TRUE(PumpUntil([&] { return m.events.Done > 0; }));
    PumpFor(100ms);
    EXPECT_EQ(m.events.Done, 1) << "only the second playback ends by itself";
    EXPECT_EQ(second.Opens, 1);
    // The last 4000 bytes of the second signal show that it was played to its end.
    EXPECT_TRUE(m.log->Bytes().contains(TSignalIn::Expected(4000, second.TotalBytes - 4000)));
}

TEST(Engine, OnDoneMayStartTheNextTrack)
{
    // What the music player does: stop, connect the next input, run, all
    // from inside OnDone.
    Music m;
    std::vector<std::unique_ptr<TSignalIn>> tracks;
    for (int i = 0; i < 3; ++i)
        tracks.push_back(std::make_unique<TSignalIn>(2, 16, 44100, 2205 * (i + 1)));
    size_t next = 1;
    // This handler replaces EventCounter's OnDone, so it counts Done itself. next starts at 1
    // because the first track is run directly below.
    m.out.OnDone = [&](TComponent*) {
        ++m.events.Done;
        if (next == tracks.size())
            return;
        m.out.Stop(false);
        // The input is cleared before the next one is connected, as the music player does it.
        m.out.SetInput(nullptr);
        m.out.SetInput(tracks[next++].get());
        m.out.Run();
    };
    m.out.SetInput(tracks[0].get());
    m.out.Run();
    ASSERT_TRUE(PumpUntil([&] { return m.events.Done == 3; }));
    PumpFor(100ms);
    EXPECT_EQ(m.events.Done, 3);
    for (auto& t : tracks)
        EXPECT_TRUE(m.log->Bytes().contains(TSignalIn::Expected(2000, t->TotalBytes - 2000)));
}

TEST(Engine, DestroyedInputIsDisconnected)
{
    Music m;
    {
        TSignalIn in(2, 16, 44100, 100);
        m.out.SetInput(&in);
        // When the input is destroyed at the end of this scope, the output's pointer must be
        // cleared, and Run must refuse with no input.
        EXPECT_EQ(m.out.Input(), &in);
    }
    EXPECT_EQ(m.out.Input(), nullptr);
    EXPECT_EQ(MessageOf([&] { m.out.Run(); }), "Input is not assigned");
}

TEST(Engine, PauseAfterTheEndDoesNotHang)
{
    Music m;
    TSignalIn in(2, 16, 44100, 441);
    m.out.SetInput(&in);
    m.out.Run();
    const auto start = std::chrono::steady_clock::now();
    // Waiting until the playback thread reports Stopped means that Pause and Resume act on a run
    // that has already ended, and they must return quickly.
    ASSERT_TRUE(PumpUntil([&] { return m.out.PlaybackThread->Stopped.load(); }));
    m.out.Pause();
    m.out.Resume();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}
