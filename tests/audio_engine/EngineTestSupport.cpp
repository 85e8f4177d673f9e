/*
 * Helpers that drive the UI thread from tests. PumpUntil checks the condition, then runs Qt's
 * pending events for up to 5 ms, runs audio::CheckSynchronize and sleeps 1 ms, and repeats until
 * the condition holds or the deadline passes. PumpFor is PumpUntil with a condition that never
 * holds. EventCounter::Attach replaces an output's OnDone, OnSyncDone, OnThreadException and
 * OnProgress handlers with counters, and tallies the calls that arrive off the main thread.
 */
#include "EngineTestSupport.h"

#include "audio/engine/Synchronize.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

bool PumpUntil(const std::function<bool()>& Done, std::chrono::milliseconds Timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    // The condition is checked before the deadline, so a condition that holds on the last pass
    // still returns true.
    while (!Done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        audio::CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void PumpFor(std::chrono::milliseconds Duration)
{
    PumpUntil([] { return false; }, Duration);
}

void EventCounter::Attach(audio::TAuOutput& Out)
{
    auto onMain = [this] {
        if (!audio::IsMainThread())
            ++OffMainThread;
    };
    Out.OnDone = [this, onMain](audio::TComponent*) {
        onMain();
        ++Done;
    };
    Out.OnSyncDone = [this](audio::TComponent*) { ++SyncDone; };
    Out.OnThreadException = [this, onMain](audio::TComponent*) {
        onMain();
        ++Exceptions;
    };
    // Each progress event records Out.LastProgress, and the lambda keeps a reference to Out, so
    // the output must outlive the handler.
    Out.OnProgress = [this, onMain, &Out](audio::TComponent*) {
        onMain();
        Progress.push_back(Out.LastProgress);
    };
}
