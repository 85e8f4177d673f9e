#pragma once
#include "base/CancelToken.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace shell {

// One connection attempt on a thread of its own while the screen goes on
// taking keys. Ending it, or destroying it, gives the attempt up and waits
// for its thread, so nothing it touches is used after that.
class RadioAttempt {
public:
    RadioAttempt() = default;
    RadioAttempt(const RadioAttempt&) = delete;
    RadioAttempt& operator=(const RadioAttempt&) = delete;
    ~RadioAttempt() { End(); }

    // `connect` runs on the thread and answers whether the channel plays;
    // `done` then runs on `context`'s thread with that answer, unless the
    // attempt was ended first.
    void Start(std::function<bool(const base::CancelToken&)> connect, QObject* context, std::function<void(bool)> done)
    {
        End();
        giveUp_ = base::CancelToken();
        const base::CancelToken giveUp = giveUp_;
        auto ok = std::make_shared<std::atomic<bool>>(false);
        const int number = ++number_;
        thread_.reset(QThread::create([connect = std::move(connect), giveUp, ok] { *ok = connect(giveUp); }));
        QObject::connect(thread_.get(), &QThread::finished, context, [this, number, ok, done = std::move(done)] {
            if (number == number_ && thread_) {
                thread_->wait();
                thread_.reset();
                done(*ok);
            }
        });
        thread_->start();
    }

    bool Running() const { return thread_ != nullptr; }

    void End()
    {
        ++number_;
        if (!thread_)
            return;
        giveUp_.Cancel();
        thread_->wait();
        thread_.reset();
    }

private:
    base::CancelToken giveUp_;
    std::unique_ptr<QThread> thread_;
    int number_ = 0;
};

} // namespace shell
