#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the program with a message when its scope is still running after
// Limit: a deadlock fails the run instead of hanging it (a deadlocked UI
// thread can run no timer of its own).
class Watchdog {
public:
    Watchdog(std::string What, std::chrono::milliseconds Limit)
        : what_(std::move(What)), thread_([this, Limit] {
              std::unique_lock lock(m_);
              if (!cv_.wait_for(lock, Limit, [this] { return done_; })) {
                  std::fprintf(stderr, "%s: still running after %lld ms, deadlock\n", what_.c_str(),
                               static_cast<long long>(Limit.count()));
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string what_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_; // last: starts once the fields above exist
};
