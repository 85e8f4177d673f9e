#include "base/UiThread.h"

#include "base/BaseLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <thread>
#include <vector>

namespace base {
namespace {

// Static initialisation runs on the thread that starts the process.
const std::thread::id g_startThread = std::this_thread::get_id();

// One call on its way to the UI thread. A blocking one borrows the caller's
// function and done flag (the caller waits on its own stack until the flag
// is set); a posted one owns its function.
struct UiCall {
    std::function<void()> owned;
    const std::function<void()>* borrowed = nullptr;
    bool* done = nullptr;
    QPointer<QObject> context;
    bool hasContext = false;
    std::uint64_t serial = 0;
};

// g_lock protects the queue, g_serial, the waiter stack and the done flags of
// blocking calls. It is never held while a call runs.
std::mutex g_lock;
std::condition_variable g_ran; // a blocking call's done flag was set
std::deque<UiCall> g_queue;
std::uint64_t g_serial = 0;
// The queue's length, readable without g_lock (by a waiter holding its own mutex).
std::atomic<std::size_t> g_pending{0};

// A wait of the UI thread in WaitServicing: a new call wakes it through its
// own condition variable. A stack, as a call run during one wait may wait
// itself; only the innermost one is waiting.
struct UiWaiter {
    std::mutex* mutex;
    std::condition_variable* changed;
};
std::vector<UiWaiter> g_waiters;

// A worker may hand over a call while it holds the very mutex the UI thread
// waits with, so it only tries that mutex; when the try fails the wake-up can
// be missed, and the UI thread's wait looks again after this long.
constexpr std::chrono::milliseconds kMissedWakeUpBound{10};

// Wakes the UI thread's event loop: an eventfd it watches. Only a counter
// crosses threads, no Qt event object is made on one thread and deleted on
// another.
std::once_flag g_wakeOnce;
int g_wakeFd = -1;
std::atomic<bool> g_wakeWatched{false};
QPointer<QSocketNotifier> g_wakeNotifier; // UI thread only

void WakeUiThread()
{
    if (g_wakeWatched.load(std::memory_order_acquire)) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_wakeFd, &one, sizeof one);
        return;
    }
    // No watcher (no application object yet, or it is gone): a queued call does the same.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { RunPendingUiCalls(); }, Qt::QueuedConnection);
}

void Enqueue(UiCall Call)
{
    const bool fromUi = IsUiThread();
    {
        std::lock_guard lock(g_lock);
        Call.serial = ++g_serial;
        g_queue.push_back(std::move(Call));
        g_pending = g_queue.size();
        // The UI thread handing over a call is not waiting: its wait loop
        // looks at the queue before it waits again.
        if (!fromUi && !g_waiters.empty()) {
            const UiWaiter& waiter = g_waiters.back();
            // Under the waiter's mutex the notification cannot slip in between
            // its look at the queue and its wait. try_lock fails (EBUSY, no
            // blocking) when this thread holds that mutex itself.
            if (waiter.mutex->try_lock()) {
                waiter.changed->notify_all();
                waiter.mutex->unlock();
            } else {
                waiter.changed->notify_all();
            }
        }
    }
    WakeUiThread();
}

// A call's failure must not take down the thread that runs it, nor reach the
// one that asked for it.
void RunLogged(const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const std::exception& e) {
        qCWarning(lcBase) << "a call on the UI thread raised:" << e.what();
    } catch (...) {
        qCWarning(lcBase) << "a call on the UI thread raised an unknown exception";
    }
}

} // namespace

bool IsUiThread()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == g_startThread;
}

void PrepareUiThreadWakeUp()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !IsUiThread() || !g_wakeNotifier.isNull())
        return;
    std::call_once(g_wakeOnce, [] { g_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); });
    if (g_wakeFd < 0)
        return;
    auto* notifier = new QSocketNotifier(g_wakeFd, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_wakeFd, &count, sizeof count);
        RunPendingUiCalls();
    });
    QObject::connect(notifier, &QObject::destroyed, [] { g_wakeWatched.store(false, std::memory_order_release); });
    g_wakeNotifier = notifier;
    g_wakeWatched.store(true, std::memory_order_release);
    // Calls handed over before the watcher existed get their turn too.
    if (g_pending.load() != 0)
        WakeUiThread();
}

void RunOnUiThread(const std::function<void()>& Call)
{
    if (IsUiThread()) {
        RunLogged(Call);
        return;
    }
    bool done = false;
    UiCall call;
    call.borrowed = &Call;
    call.done = &done;
    Enqueue(std::move(call));
    std::unique_lock lock(g_lock);
    g_ran.wait(lock, [&] { return done; });
}

void PostToUiThread(std::function<void()> Call, QObject* Context)
{
    if (!Call)
        return;
    UiCall call;
    call.owned = std::move(Call);
    call.context = Context;
    call.hasContext = Context != nullptr;
    Enqueue(std::move(call));
}

bool RunPendingUiCalls()
{
    if (!IsUiThread())
        return false;
    std::uint64_t last;
    {
        std::lock_guard lock(g_lock);
        last = g_serial;
    }
    bool ran = false;
    for (;;) {
        UiCall call;
        {
            std::lock_guard lock(g_lock);
            if (g_queue.empty() || g_queue.front().serial > last)
                break;
            call = std::move(g_queue.front());
            g_queue.pop_front();
            g_pending = g_queue.size();
        }
        if (call.borrowed) {
            RunLogged(*call.borrowed);
            {
                std::lock_guard lock(g_lock);
                *call.done = true;
            }
            g_ran.notify_all();
            ran = true;
        } else if (!call.hasContext || !call.context.isNull()) {
            RunLogged(call.owned);
            ran = true;
        }
    }
    // Calls that came in meanwhile get the next turn of the event loop.
    if (g_pending.load() != 0)
        WakeUiThread();
    return ran;
}

bool WaitServicing(std::unique_lock<std::mutex>& Lock, std::condition_variable& Changed,
                   const std::function<bool()>& Done, std::chrono::milliseconds Timeout)
{
    using Clock = std::chrono::steady_clock;
    const bool bounded = Timeout != std::chrono::milliseconds::max();
    const Clock::time_point deadline = bounded ? Clock::now() + Timeout : Clock::time_point::max();
    if (!IsUiThread()) {
        if (!bounded) {
            Changed.wait(Lock, Done);
            return true;
        }
        return Changed.wait_until(Lock, deadline, Done);
    }

    // Registered and unregistered without the caller's mutex: g_lock comes first.
    std::mutex* const mutex = Lock.mutex();
    Lock.unlock();
    {
        std::lock_guard lock(g_lock);
        g_waiters.push_back({mutex, &Changed});
    }
    Lock.lock();
    struct Unregister {
        std::unique_lock<std::mutex>& lock;
        ~Unregister()
        {
            lock.unlock();
            {
                std::lock_guard syncLock(g_lock);
                g_waiters.pop_back();
            }
            lock.lock();
        }
    } unregister{Lock};

    for (;;) {
        if (g_pending.load() != 0) {
            Lock.unlock();
            RunPendingUiCalls();
            Lock.lock();
        }
        if (Done())
            return true;
        const Clock::time_point now = Clock::now();
        if (bounded && now >= deadline)
            return false;
        if (g_pending.load() != 0)
            continue;
        Changed.wait_until(Lock, std::min(deadline, now + kMissedWakeUpBound));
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

} // namespace base

// The wake-up is there from the moment the application object is.
static void PrepareUiThreadWakeUpAtStart() { base::PrepareUiThreadWakeUp(); }
Q_COREAPP_STARTUP_FUNCTION(PrepareUiThreadWakeUpAtStart)
