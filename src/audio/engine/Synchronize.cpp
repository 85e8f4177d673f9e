#include "audio/engine/Synchronize.h"

#include "audio/engine/AudioLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {
namespace {

// Static initialisation runs on the thread that starts the process.
const std::thread::id g_startThread = std::this_thread::get_id();

struct SyncEntry {
    const std::function<void()>* method;
    bool done = false;
};

// g_syncLock guards the queue and the waiter stack. Lock order: g_syncLock,
// then a waiter's own mutex (never the other way round: a waiter lets go of
// its mutex before it takes g_syncLock).
std::mutex g_syncLock;
std::condition_variable g_syncDone;
std::deque<SyncEntry*> g_syncQueue;
// The queue's length, readable without g_syncLock (by a waiter holding its own mutex).
std::atomic<std::size_t> g_syncPending{0};

// A wait of the main thread in WaitServicing: a request to run something
// there wakes it through its own condition variable. A stack, as a call run
// during one wait may wait itself; only the innermost one is waiting.
struct MainWaiter {
    std::mutex* mutex;
    std::condition_variable* changed;
};
std::vector<MainWaiter> g_mainWaiters;

// Wakes the main thread's event loop: an eventfd it watches. Only a counter
// crosses threads, no Qt event object is made on one thread and deleted on
// another.
int g_wakeFd = -1;
QPointer<QSocketNotifier> g_wakeNotifier;
std::once_flag g_wakeOnce;

void WakeMainThread()
{
    if (g_wakeNotifier.isNull() || g_wakeFd < 0) {
        // No watcher (no application object when the first output was made):
        // a queued call does the same.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
        return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_wakeFd, &one, sizeof one);
}

// A handler's failure must not take down the thread that runs it.
void RunLogged(const std::function<void()>& Method)
{
    try {
        Method();
    } catch (const std::exception& e) {
        qCWarning(lcAudio) << "an event handler raised:" << e.what();
    } catch (...) {
        qCWarning(lcAudio) << "an event handler raised an unknown exception";
    }
}

} // namespace

bool IsMainThread()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == g_startThread;
}

void PrepareMainThreadWakeUp()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !IsMainThread() || !g_wakeNotifier.isNull())
        return;
    std::call_once(g_wakeOnce, [] { g_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); });
    if (g_wakeFd < 0)
        return;
    auto* notifier = new QSocketNotifier(g_wakeFd, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_wakeFd, &count, sizeof count);
        CheckSynchronize();
    });
    g_wakeNotifier = notifier;
}

void Synchronize(const std::function<void()>& Method)
{
    if (IsMainThread()) {
        RunLogged(Method);
        return;
    }
    SyncEntry entry{&Method};
    {
        std::lock_guard lock(g_syncLock);
        g_syncQueue.push_back(&entry);
        g_syncPending = g_syncQueue.size();
        if (!g_mainWaiters.empty()) {
            // Under the waiter's mutex: between its look at the queue and its
            // wait the notification cannot slip through.
            const MainWaiter& waiter = g_mainWaiters.back();
            std::lock_guard waiterLock(*waiter.mutex);
            waiter.changed->notify_all();
        }
    }
    WakeMainThread();
    std::unique_lock lock(g_syncLock);
    g_syncDone.wait(lock, [&] { return entry.done; });
}

bool CheckSynchronize()
{
    if (!IsMainThread())
        return false;
    bool ran = false;
    for (;;) {
        SyncEntry* entry = nullptr;
        {
            std::lock_guard lock(g_syncLock);
            if (g_syncQueue.empty())
                break;
            entry = g_syncQueue.front();
            g_syncQueue.pop_front();
            g_syncPending = g_syncQueue.size();
        }
        RunLogged(*entry->method);
        {
            std::lock_guard lock(g_syncLock);
            entry->done = true;
        }
        g_syncDone.notify_all();
        ran = true;
    }
    return ran;
}

bool WaitServicing(std::unique_lock<std::mutex>& Lock, std::condition_variable& Changed,
                   const std::function<bool()>& Done, std::chrono::milliseconds Timeout)
{
    using Clock = std::chrono::steady_clock;
    const bool bounded = Timeout != std::chrono::milliseconds::max();
    const Clock::time_point deadline = bounded ? Clock::now() + Timeout : Clock::time_point::max();
    if (!IsMainThread()) {
        if (!bounded) {
            Changed.wait(Lock, Done);
            return true;
        }
        return Changed.wait_until(Lock, deadline, Done);
    }

    std::mutex* const mutex = Lock.mutex();
    Lock.unlock();
    {
        std::lock_guard lock(g_syncLock);
        g_mainWaiters.push_back({mutex, &Changed});
    }
    Lock.lock();
    struct Unregister {
        std::unique_lock<std::mutex>& lock;
        ~Unregister()
        {
            lock.unlock();
            {
                std::lock_guard syncLock(g_syncLock);
                g_mainWaiters.pop_back();
            }
            lock.lock();
        }
    } unregister{Lock};

    for (;;) {
        if (g_syncPending.load() != 0) {
            Lock.unlock();
            CheckSynchronize();
            Lock.lock();
            continue;
        }
        if (Done())
            return true;
        if (bounded && Clock::now() >= deadline)
            return false;
        if (bounded)
            Changed.wait_until(Lock, deadline);
        else
            Changed.wait(Lock);
    }
}

bool WaitServicing(const std::function<bool()>& Done, std::chrono::milliseconds Timeout)
{
    using Clock = std::chrono::steady_clock;
    const bool bounded = Timeout != std::chrono::milliseconds::max();
    const Clock::time_point deadline = bounded ? Clock::now() + Timeout : Clock::time_point::max();
    std::mutex mutex;
    std::condition_variable changed;
    std::unique_lock lock(mutex);
    for (;;) {
        auto slice = std::chrono::milliseconds(2);
        if (bounded)
            slice = std::min(slice, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
        if (WaitServicing(lock, changed, Done, std::max(slice, std::chrono::milliseconds(0))))
            return true;
        if (bounded && Clock::now() >= deadline)
            return false;
    }
}

} // namespace audio
