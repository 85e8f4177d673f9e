#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class QObject;

// The one way for a worker thread to have code run on the UI thread. The UI
// thread is the one running the QCoreApplication (or, without an application
// object, the thread that started the process).
//
// Blocking and posted calls go through one queue, so the calls one thread
// hands over run in the order it handed them over. The UI thread runs them
// from its event loop (a wake-up it watches, see PrepareUiThreadWakeUp) and
// from WaitServicing. A call that throws is logged ("kivora.base") and
// forgotten: a handler's failure never reaches the thread that asked for it.
namespace base {

bool IsUiThread();

// Runs Call on the UI thread and returns once it has run. On the UI thread
// itself it runs Call at once (before any call still queued). Call may run
// inside a WaitServicing of the UI thread, never at the same time as another
// queued call.
void RunOnUiThread(const std::function<void()>& Call);

// Queues Call for the UI thread and returns at once (from the UI thread too:
// then it runs on a later turn of the event loop). With a Context, Call is
// dropped when Context was destroyed before its turn came; Context must be
// deleted on the UI thread.
void PostToUiThread(std::function<void()> Call, QObject* Context = nullptr);

// Runs the queued calls, in order, that were queued when it started; later
// ones wait for the next turn, so a call that posts again cannot starve the
// event loop. Returns whether any ran. UI thread only (false elsewhere).
bool RunPendingUiCalls();

// Waits on Changed until Done() holds or Timeout passed (false then). Lock is
// the caller's guard of the mutex that protects what Done reads, and every
// change of it is announced on Changed. On the UI thread the wait keeps
// running queued calls (a new one wakes it), so a worker blocked in
// RunOnUiThread can never deadlock it; elsewhere it is a plain wait. Done is
// always tested with Lock held.
bool WaitServicing(std::unique_lock<std::mutex>& Lock, std::condition_variable& Changed,
                   const std::function<bool()>& Done,
                   std::chrono::milliseconds Timeout = std::chrono::milliseconds::max());

// The same for a state no condition variable announces (a counter a handler
// raises): looks again after every queued call and every few milliseconds.
bool WaitServicing(const std::function<bool()>& Done,
                   std::chrono::milliseconds Timeout = std::chrono::milliseconds::max());

// Sets up the wake-up that makes the UI thread's event loop run queued calls
// promptly. Runs by itself when the application object is made; calling it
// again (UI thread only) does nothing. Without it a queued Qt call on the
// application does the waking.
void PrepareUiThreadWakeUp();

} // namespace base
