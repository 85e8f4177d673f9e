// The UI thread's call queue: order, waits that keep serving it, dropped
// calls, failing calls.
#include "base/UiThread.h"

#include "LogCapture.h"
#include "Watchdog.h"

#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Runs Body on a worker and serves the UI queue until it ends. A worker that
// does not end in time (a deadlock) is left behind, so the test fails instead
// of hanging; Body must then only touch state it shares by pointer.
bool RunWorker(std::function<void()> Body, std::chrono::milliseconds Timeout = 5s)
{
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([Body = std::move(Body), ended] {
        Body();
        *ended = true;
    });
    const bool done = base::WaitServicing([&] { return ended->load(); }, Timeout);
    if (done)
        worker.join();
    else
        worker.detach();
    return done;
}

} // namespace

TEST(UiThread, CallsOfOneWorkerRunOnTheUiThreadInTheOrderHandedOver)
{
    // Two workers mix blocking and posted calls while the UI thread runs its
    // event loop (served through the wake-up) or waits in WaitServicing.
    // Every call runs on the UI thread, and each worker's calls in the order
    // it made them.
    constexpr int kCalls = 300;
    enum class Server { EventLoop, Wait };
    for (Server server : {Server::EventLoop, Server::Wait}) {
        SCOPED_TRACE(server == Server::EventLoop ? "event loop" : "WaitServicing");
        struct Seen {
            int worker, index;
            bool onUi;
        };
        std::vector<Seen> seen; // UI thread only
        std::atomic<int> finished{0};
        QEventLoop loop;
        auto work = [&](int worker) {
            for (int i = 0; i < kCalls; ++i) {
                auto record = [&seen, worker, i] { seen.push_back({worker, i, base::IsUiThread()}); };
                if (i % 3 == 0)
                    base::RunOnUiThread(record);
                else
                    base::PostToUiThread(record);
            }
            base::PostToUiThread([&] {
                if (++finished == 2)
                    loop.quit();
            });
        };
        EXPECT_TRUE(base::IsUiThread());
        std::thread a(work, 0), b(work, 1);
        if (server == Server::EventLoop) {
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        } else {
            EXPECT_TRUE(base::WaitServicing([&] { return finished.load() == 2; }, 10s));
        }
        a.join();
        b.join();
        base::RunPendingUiCalls();

        ASSERT_EQ(finished.load(), 2);
        ASSERT_EQ(seen.size(), 2u * kCalls);
        int next[2] = {0, 0};
        for (const Seen& s : seen) {
            EXPECT_TRUE(s.onUi);
            EXPECT_EQ(s.index, next[s.worker]) << "worker " << s.worker;
            next[s.worker] = s.index + 1;
        }
    }
}

TEST(UiThread, OnTheUiThreadABlockingCallRunsAtOnceAndAPostedOneLater)
{
    std::vector<char> order;
    base::PostToUiThread([&] { order.push_back('p'); });
    base::RunOnUiThread([&] { order.push_back('r'); });
    EXPECT_EQ(order, (std::vector<char>{'r'}));
    EXPECT_TRUE(base::RunPendingUiCalls());
    EXPECT_EQ(order, (std::vector<char>{'r', 'p'}));
    EXPECT_FALSE(base::RunPendingUiCalls());

    // A call that posts itself again runs once per round: the event loop is
    // never starved by it.
    int rounds = 0;
    std::function<void()> again = [&] {
        ++rounds;
        if (rounds < 1000)
            base::PostToUiThread(again);
    };
    base::PostToUiThread(again);
    base::RunPendingUiCalls();
    EXPECT_EQ(rounds, 1);
    base::RunPendingUiCalls();
    EXPECT_EQ(rounds, 2);
    EXPECT_TRUE(base::WaitServicing([&] { return rounds == 1000; }, 5s));
}

TEST(UiThread, WaitingUiThreadServesWorkersThatHandOverCalls)
{
    // The UI thread waits, holding the mutex of what it waits for, until a
    // worker has had a call run on it. The worker hands the call over in
    // three ways; the last one holds the very mutex the UI thread waits with.
    enum class How { Blocking, Posted, PostedUnderTheWaitersMutex };
    for (How how : {How::Blocking, How::Posted, How::PostedUnderTheWaitersMutex}) {
        SCOPED_TRACE(static_cast<int>(how));
        Watchdog watchdog("UiThread.WaitingUiThreadServesWorkersThatHandOverCalls", 20s);
        struct Shared {
            std::mutex mutex;
            std::condition_variable changed;
            bool workerDone = false;      // protected by mutex
            std::atomic<bool> ranOnUi{false};
        };
        auto shared = std::make_shared<Shared>();
        std::thread worker([shared, how] {
            auto call = [shared] { shared->ranOnUi = base::IsUiThread(); };
            switch (how) {
            case How::Blocking:
                base::RunOnUiThread(call);
                break;
            case How::Posted:
                base::PostToUiThread(call);
                break;
            case How::PostedUnderTheWaitersMutex: {
                std::lock_guard lock(shared->mutex);
                base::PostToUiThread(call);
                break;
            }
            }
            std::lock_guard lock(shared->mutex);
            shared->workerDone = true;
            shared->changed.notify_all();
        });
        std::unique_lock lock(shared->mutex);
        const bool served = base::WaitServicing(
            lock, shared->changed, [&] { return shared->workerDone && shared->ranOnUi.load(); }, 5s);
        lock.unlock();
        EXPECT_TRUE(served);
        EXPECT_TRUE(shared->ranOnUi.load());
        if (served)
            worker.join();
        else
            worker.detach();
    }
}

TEST(UiThread, BlockingCallOfAWorkerWaitedForByTheUiThreadDoesNotDeadlock)
{
    // The UI thread waits for a worker that itself waits for a call on the UI
    // thread, nested: the call run during the wait waits for a second worker
    // doing the same.
    Watchdog watchdog("UiThread.BlockingCallOfAWorkerWaitedForByTheUiThreadDoesNotDeadlock", 20s);
    auto inner = std::make_shared<std::atomic<bool>>(false);
    auto outer = std::make_shared<std::atomic<bool>>(false);
    const bool ended = RunWorker([inner, outer] {
        base::RunOnUiThread([inner] {
            EXPECT_TRUE(RunWorker([inner] { base::RunOnUiThread([inner] { *inner = base::IsUiThread(); }); }));
        });
        *outer = true;
    });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(inner->load());
    EXPECT_TRUE(outer->load());
}

TEST(UiThread, PostedCallOfADestroyedContextIsDropped)
{
    auto* gone = new QObject;
    QObject kept;
    std::vector<int> ran;
    ASSERT_TRUE(RunWorker([&] {
        base::PostToUiThread([&] { ran.push_back(1); }, gone);
        base::PostToUiThread([&] { ran.push_back(2); });
        base::PostToUiThread([&] { ran.push_back(3); }, &kept);
    }));
    base::RunPendingUiCalls();
    // Those were served while the context lived. Now the calls wait for their
    // turn while the context is destroyed.
    std::thread worker([&] {
        base::PostToUiThread([&] { ran.push_back(4); }, gone);
        base::PostToUiThread([&] { ran.push_back(5); }, &kept);
    });
    worker.join();
    base::PostToUiThread([&] { ran.push_back(6); }, gone);
    delete gone;
    base::RunPendingUiCalls();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 5}));
}

TEST(UiThread, FailingCallIsLoggedAndTheWorkerGoesOn)
{
    LogCapture log("kivora.base");
    auto after = std::make_shared<std::atomic<int>>(0);
    const bool ended = RunWorker([after] {
        base::RunOnUiThread([] { throw std::runtime_error("blocking call failed"); });
        ++*after;
        base::PostToUiThread([] { throw 42; });
        base::RunOnUiThread([after] { ++*after; });
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(after->load(), 2);
    // On the UI thread itself too.
    base::RunOnUiThread([] { throw std::runtime_error("direct call failed"); });
    const QStringList lines = log.Lines();
    EXPECT_EQ(lines.filter("blocking call failed").size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("direct call failed").size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("unknown exception").size(), 1) << lines.join('\n').toStdString();
}
