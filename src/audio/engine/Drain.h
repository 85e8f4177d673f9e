#pragma once
#include "audio/engine/AuThread.h"

#include <chrono>
#include <cstdint>

namespace audio {

// Waits until the device has played the ring up to DataEnd (the byte after
// the last data written), filling silence behind the play cursor meanwhile.
// Bounded by the ring's length: a buffer of a tenth of a second drains in
// about that long, and a stuck device does not hold the playback. A stop
// request ends the wait at once. The caller stops the buffer afterwards.
template <class Ring>
void DrainRing(Ring& ring, std::uint32_t DataEnd, std::uint32_t BytesPerSecond, TAuThread& Thread)
{
    const std::uint32_t size = ring.Size;
    if (size == 0 || !ring.Buffer)
        return;
    auto pending = [&] {
        std::uint32_t play = 0;
        ring.Buffer->GetCurrentPosition(&play, nullptr);
        return (DataEnd + size - play) % size;
    };
    const auto bufferTime = std::chrono::milliseconds(std::uint64_t(size) * 1000 / (BytesPerSecond ? BytesPerSecond : 1));
    const auto deadline = std::chrono::steady_clock::now() + bufferTime + std::chrono::milliseconds(20);
    std::uint32_t left = pending();
    while (left != 0 && std::chrono::steady_clock::now() < deadline) {
        Thread.InterruptibleSleep(std::chrono::milliseconds(5));
        if (Thread.StopFlag())
            return;
        ring.FillSilence();
        const std::uint32_t now = pending();
        // Once past the end the distance jumps up to nearly a whole buffer.
        if (now > left)
            return;
        left = now;
    }
}

} // namespace audio
