#pragma once
#include "audio/engine/device/SoundDevice.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace audio::device {

// The memory, cursors, volume and notifications every backend shares. A
// backend runs a thread of its own that takes bytes out of the ring
// (CopyRing) and moves the play cursor as the bytes are really played
// (AdvancePlay); it reports how far its write cursor leads (Lead).
class LoopingBuffer : public SoundBuffer {
public:
    LoopingBuffer(const BufferDescription& Description);

    std::uint32_t Size() const override { return size_; }
    const WaveFormat& Format() const override { return format_; }
    std::uint32_t Flags() const override { return flags_; }

    std::uint32_t Lock(std::uint32_t Offset, std::uint32_t Bytes, void** Ptr1, std::uint32_t* Bytes1, void** Ptr2,
                       std::uint32_t* Bytes2) override;
    std::uint32_t Unlock(void* Ptr1, std::uint32_t Bytes1, void* Ptr2, std::uint32_t Bytes2) override;
    std::uint32_t GetCurrentPosition(std::uint32_t* Play, std::uint32_t* Write) override;
    std::uint32_t SetCurrentPosition(std::uint32_t Position) override;
    std::uint32_t Play(bool Looping) override;
    std::uint32_t Stop() override;
    std::uint32_t SetVolume(std::int32_t Volume) override;
    std::uint32_t SetNotificationPositions(const std::vector<NotifyPosition>& Positions) override;

    bool Playing() const { return playing_; }
    std::int32_t Volume() const { return volume_; }

protected:
    // Bytes between the play and the write cursor while playing.
    virtual std::uint32_t Lead() const = 0;
    // Play, Stop or a new position: the backend thread should look again.
    virtual void StateChanged() = 0;
    // Called before Stop and a new position take effect: a backend that
    // moves its cursor lazily brings it up to date first.
    virtual void Settle() {}
    // Bytes from the play cursor to the next notification position (a whole
    // lap when one sits on the cursor); 0 when none is registered.
    std::uint32_t BytesToNextNotification();

    std::uint32_t PlayCursor() const { return play_; }
    // Copies Bytes from the ring at Offset (wrapping) with the volume applied.
    void CopyRing(std::uint32_t Offset, std::uint32_t Bytes, std::uint8_t* Out);
    // The device has played Bytes more: moves the play cursor and signals the
    // notifications it reached.
    void AdvancePlay(std::uint64_t Bytes);
    std::uint32_t BlockAlign() const { return format_.BlockAlign; }

private:
    const WaveFormat format_;
    const std::uint32_t size_;
    const std::uint32_t flags_;
    std::mutex memoryLock_;
    // memoryLock_ from Lock to Unlock (the writer's thread; a region is
    // unlocked on the thread that locked it).
    std::unique_lock<std::mutex> heldRegion_;
    std::vector<std::uint8_t> memory_;
    std::atomic<std::uint32_t> play_{0};
    std::atomic<bool> playing_{false};
    std::atomic<std::int32_t> volume_{0};
    // Guards cursor moves, the playing state and the notifications.
    std::mutex stateLock_;
    std::vector<NotifyPosition> notify_;

    // Signals the notifications at Position (playback starting there).
    void SignalAtLocked(std::uint32_t Position);
};

} // namespace audio::device
