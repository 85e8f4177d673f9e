#pragma once
#include <atomic>
#include <memory>

// One thread asks another to give up what it is waiting for. Copies share
// one flag, so a thread that is left to finish on its own (a name lookup
// cannot be interrupted) still reads live memory after the asker is gone.
namespace base {

class CancelToken {
public:
    CancelToken() : raised_(std::make_shared<std::atomic<bool>>(false)) {}

    // Any thread.
    void Cancel() const { raised_->store(true); }
    bool Cancelled() const { return raised_->load(); }

private:
    std::shared_ptr<std::atomic<bool>> raised_;
};

} // namespace base
