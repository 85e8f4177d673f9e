#pragma once
#include "base/UiThread.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Running code on the main (UI) thread from the engine's threads: the
// engine's names for base/UiThread.h, which has the one queue all threads
// share (so an engine event and a posted UI call keep their order).
namespace audio {

inline bool IsMainThread() { return base::IsUiThread(); }

// Runs Method on the main thread and waits until it has run. Called on the
// main thread itself, it runs Method at once. Exceptions of Method are
// logged and swallowed: a handler's failure must not take down a worker thread.
inline void Synchronize(const std::function<void()>& Method) { base::RunOnUiThread(Method); }

// Runs the calls other threads are waiting to have run on the main thread.
// Returns whether any ran. Only the main thread may call it.
inline bool CheckSynchronize() { return base::RunPendingUiCalls(); }

// Waits on Changed until Done() holds or Timeout passed (false then). Lock
// is the caller's guard of the mutex that protects what Done reads, and every
// change of it is announced on Changed under that mutex. On the main thread
// the wait keeps running the synchronized calls of other threads (a request
// wakes it), so a worker blocked in Synchronize can never deadlock it; Done
// is always tested with Lock held.
inline bool WaitServicing(std::unique_lock<std::mutex>& Lock, std::condition_variable& Changed,
                          const std::function<bool()>& Done,
                          std::chrono::milliseconds Timeout = std::chrono::milliseconds::max())
{
    return base::WaitServicing(Lock, Changed, Done, Timeout);
}

// The same for a state no condition variable announces (a counter a handler
// raises): looks again after every synchronized call and every few
// milliseconds.
inline bool WaitServicing(const std::function<bool()>& Done,
                          std::chrono::milliseconds Timeout = std::chrono::milliseconds::max())
{
    return base::WaitServicing(Done, Timeout);
}

// Called on the main thread: sets up the wake-up that lets the main event
// loop run synchronized calls promptly (the application object's start does
// it already).
inline void PrepareMainThreadWakeUp() { base::PrepareUiThreadWakeUp(); }

} // namespace audio
