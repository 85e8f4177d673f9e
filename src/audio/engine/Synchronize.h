#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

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

// Waits on Changed until Done() holds or Timeout passed (false then). Lock
// is the caller's guard of the mutex that protects what Done reads, and every
// change of it is announced on Changed under that mutex. On the main thread
// the wait keeps running the synchronized calls of other threads (a request
// wakes it), so a worker blocked in Synchronize can never deadlock it; Done
// is always tested with Lock held.
bool WaitServicing(std::unique_lock<std::mutex>& Lock, std::condition_variable& Changed,
                   const std::function<bool()>& Done,
                   std::chrono::milliseconds Timeout = std::chrono::milliseconds::max());

// The same for a state no condition variable announces (a counter a handler
// raises): looks again after every synchronized call and every few
// milliseconds.
bool WaitServicing(const std::function<bool()>& Done,
                   std::chrono::milliseconds Timeout = std::chrono::milliseconds::max());

// Called on the main thread (the dispatcher does, when it starts): sets up
// the wake-up that lets the main event loop run synchronized calls promptly.
void PrepareMainThreadWakeUp();

} // namespace audio
