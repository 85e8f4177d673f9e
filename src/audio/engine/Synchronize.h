#pragma once
#include <chrono>
#include <functional>

// Running code on the main (UI) thread from the engine's threads. The main
// thread is the one running the QCoreApplication event loop (or, without an
// application object, the thread that started the process).
namespace audio {

bool IsMainThread();

// Runs Method on the main thread and waits until it has run. Called on the
// main thread itself, it runs Method at once. Exceptions of Method are
// swallowed: a handler's failure must not take down a worker thread.
void Synchronize(const std::function<void()>& Method);

// Runs the calls other threads are waiting to have run on the main thread.
// Returns whether any ran. Only the main thread may call it.
bool CheckSynchronize();

// Waits until Done() holds. On the main thread the wait keeps running the
// synchronized calls of other threads, so a worker blocked in Synchronize can
// never deadlock it. Returns false when Timeout passed first.
bool WaitServicing(const std::function<bool()>& Done,
                   std::chrono::milliseconds Timeout = std::chrono::milliseconds::max());

// Called on the main thread (the dispatcher does, when it starts): sets up
// the wake-up that lets the main event loop run synchronized calls promptly.
void PrepareMainThreadWakeUp();

// Wakes the waits of WaitServicing early; engine threads call it when they
// change a state someone may be waiting for.
void SignalStateChange();

} // namespace audio
