#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace photos {

// Lets a decoder fill one batch of rows while a second thread consumes the
// batch before (shrinks it), so that a photo decoded while the user waits
// uses both cores. Batches are consumed in the order handed over.
class RowPipeline {
public:
    using Consumer = std::function<void(const std::uint8_t* rows, int count)>;
    RowPipeline(std::size_t batchBytes, Consumer consume);
    // Waits for the batch under way.
    ~RowPipeline();
    RowPipeline(const RowPipeline&) = delete;
    RowPipeline& operator=(const RowPipeline&) = delete;

    // The buffer to fill next; nobody else touches it until Hand().
    std::uint8_t* Free() { return buffers_[filling_].data(); }
    // Hands the filled buffer over with `count` rows in it.
    void Hand(int count);
    // Waits until every batch handed over has been consumed.
    void Drain();

private:
    void Work();

    std::vector<std::uint8_t> buffers_[2];
    int filling_ = 0;                 // decoder thread only
    Consumer consume_;
    std::mutex lock_;
    std::condition_variable changed_;
    int handed_ = -1;                 // protected by lock_: buffer to consume, or -1
    int handedCount_ = 0;             // protected by lock_
    bool quit_ = false;               // protected by lock_
    std::thread thread_;
};

} // namespace photos
