/*
 * Two batch buffers alternate between the decoder thread and one consumer thread. The decoder
 * fills buffers_[filling_], and Hand publishes its index in handed_. The worker runs consume_
 * without the lock and then sets handed_ back to -1. Hand blocks until the previous batch is
 * consumed, so at most one batch waits and the decoder never writes a buffer the worker is
 * reading.
 */
#include "photos/loading/RowPipeline.h"

#include <pthread.h>

namespace photos {

RowPipeline::RowPipeline(std::size_t batchBytes, Consumer consume) : consume_(std::move(consume))
{
    for (auto& b : buffers_)
        b.resize(batchBytes);
    // Started last, after both buffers are sized.
    thread_ = std::thread([this] { Work(); });
}

RowPipeline::~RowPipeline()
{
    {
        std::unique_lock guard(lock_);
        // A batch handed over is consumed before quit is set.
        changed_.wait(guard, [&] { return handed_ < 0; });
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void RowPipeline::Hand(int count)
{
    {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return handed_ < 0; });
        handed_ = filling_;
        handedCount_ = count;
    }
    changed_.notify_all();
    // Flipped only after the worker owns the other buffer, so Free() now returns the one not in
    // use.
    filling_ ^= 1;
}

void RowPipeline::Drain()
{
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return handed_ < 0; });
}

void RowPipeline::Work()
{
    pthread_setname_np(pthread_self(), "photo rows");
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [&] { return quit_ || handed_ >= 0; });
        // Reached with nothing handed over only when quitting; a batch handed over is still
        // consumed first.
        if (handed_ < 0)
            return;
        const std::uint8_t* rows = buffers_[handed_].data();
        const int count = handedCount_;
        guard.unlock();
        consume_(rows, count);
        guard.lock();
        handed_ = -1;
        changed_.notify_all();
    }
}

} // namespace photos
