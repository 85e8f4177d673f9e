#include "audio/engine/Synchronize.h"

#include "audio/engine/AudioLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace audio {
namespace {

// Static initialisation runs on the thread that starts the process.
const std::thread::id g_startThread = std::this_thread::get_id();

struct SyncEntry {
    const std::function<void()>* method;
    bool done = false;
};

std::mutex g_syncLock;
std::condition_variable g_syncDone;
std::deque<SyncEntry*> g_syncQueue;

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

std::mutex g_stateLock;
std::condition_variable g_stateChanged;
unsigned long g_stateCounter = 0;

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

void SignalStateChange()
{
    {
        std::lock_guard lock(g_stateLock);
        ++g_stateCounter;
    }
    g_stateChanged.notify_all();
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
    }
    WakeMainThread();
    SignalStateChange();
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

bool WaitServicing(const std::function<bool()>& Done, std::chrono::milliseconds Timeout)
{
    using Clock = std::chrono::steady_clock;
    const bool main = IsMainThread();
    const bool bounded = Timeout != std::chrono::milliseconds::max();
    const Clock::time_point deadline = bounded ? Clock::now() + Timeout : Clock::time_point::max();
    for (;;) {
        unsigned long seen;
        {
            std::lock_guard lock(g_stateLock);
            seen = g_stateCounter;
        }
        if (main)
            CheckSynchronize();
        if (Done())
            return true;
        const Clock::time_point now = Clock::now();
        if (bounded && now >= deadline)
            return false;
        // Short slices: not every state change is signalled (plain sleeps of
        // other threads end without telling anyone).
        Clock::time_point until = now + std::chrono::milliseconds(2);
        if (until > deadline)
            until = deadline;
        std::unique_lock lock(g_stateLock);
        g_stateChanged.wait_until(lock, until, [&] { return g_stateCounter != seen; });
    }
}

} // namespace audio
