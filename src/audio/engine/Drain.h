#pragma once
#include "audio/engine/AuThread.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace audio {

// Waits until the device has played the ring up to DataEnd (the byte after
// the last data written), filling silence behind the play cursor meanwhile.
// Bounded by the ring's length: a buffer of a tenth of a second drains in
// about that long, and a stuck device does not hold the playback. A stop
// request ends the wait at once. The caller stops the buffer afterwards.
//
// The thread sleeps as long as the device needs to get there rather than
// looking every few milliseconds. Right after the silence is filled, all of
// the ring but the data still to play is silence: the device may run past
// DataEnd by that much before it meets what it played a lap ago. So while
// that slack is short (a ring that was full when the input ended), the wait
// is for half the data left, and the silence is filled again; once it is a
// quarter of the ring or more, the wait goes a little past the end.
template <class Ring>
void DrainRing(Ring& ring, std::uint32_t DataEnd, std::uint32_t BytesPerSecond, TAuThread& Thread)
{
    using namespace std::chrono;
    const std::uint32_t size = ring.Size;
    if (size == 0 || !ring.Buffer)
        return;
    const std::uint64_t rate = BytesPerSecond ? BytesPerSecond : 1;
    auto pending = [&] {
        std::uint32_t play = 0;
        ring.Buffer->GetCurrentPosition(&play, nullptr);
        return (DataEnd + size - play) % size;
    };
    // Whole milliseconds, rounded up: the wait never ends short of the bytes.
    auto timeFor = [rate](std::uint64_t Bytes) { return milliseconds((Bytes * 1000 + rate - 1) / rate); };
    const auto deadline = steady_clock::now() + timeFor(size) + milliseconds(20);
    ring.FillSilence();
    std::uint32_t left = pending();
    while (left != 0 && steady_clock::now() < deadline) {
        const bool slackEnough = size - left >= size / 4;
        const milliseconds wait = slackEnough ? timeFor(left) + milliseconds(2)
                                              : std::max(timeFor(left / 2), milliseconds(1));
        Thread.InterruptibleSleep(std::min(wait, duration_cast<milliseconds>(deadline - steady_clock::now()) + milliseconds(1)));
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
