#include "audio/engine/Synchronize.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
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

std::mutex g_stateLock;
std::condition_variable g_stateChanged;
unsigned long g_stateCounter = 0;

} // namespace

bool IsMainThread()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == g_startThread;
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
        try {
            Method();
        } catch (...) {
        }
        return;
    }
    SyncEntry entry{&Method};
    {
        std::lock_guard lock(g_syncLock);
        g_syncQueue.push_back(&entry);
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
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
        try {
            (*entry->method)();
        } catch (...) {
        }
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
