/*
 * Keeps a DirectSound-style ring in memory that a writer fills and a backend thread plays. Lock
 * hands the writer direct pointers and keeps memoryLock_ held until Unlock, so the backend's
 * CopyRing waits for a write in progress. Play, Stop and SetCurrentPosition change playing_ and
 * play_ under stateLock_, then call StateChanged so the backend looks again. The backend moves
 * play_ with AdvancePlay, which signals the notifications passed, and the write cursor is play_
 * plus the backend's Lead.
 */
#include "audio/engine/device/LoopingBuffer.h"

#include "audio/engine/device/Volume.h"
#include "audio/engine/device/WaveVolume.h"

#include <algorithm>
#include <cstring>

namespace audio::device {

LoopingBuffer::LoopingBuffer(const BufferDescription& Description)
    : format_(Description.Format), size_(Description.BufferBytes), flags_(Description.Flags),
      memory_(Description.BufferBytes, 0)
{
}

std::uint32_t LoopingBuffer::Lock(std::uint32_t Offset, std::uint32_t Bytes, void** Ptr1, std::uint32_t* Bytes1,
                                  void** Ptr2, std::uint32_t* Bytes2)
{
    // Bytes may be the whole ring; Ptr2 and Bytes2 are optional.
    if (!Ptr1 || !Bytes1 || Offset >= size_ || Bytes > size_)
        return DSERR_INVALIDPARAM;
    // Held until Unlock: the backend thread reads the ring under the same
    // lock, so a write never tears a block the device is taking.
    std::unique_lock region(memoryLock_);
    // For example, size 1000, Offset 900 and Bytes 300 give 100 bytes at 900 and 200 from the
    // start.
    const std::uint32_t first = std::min(Bytes, size_ - Offset);
    *Ptr1 = memory_.data() + Offset;
    *Bytes1 = first;
    const std::uint32_t second = Bytes - first;
    if (Ptr2)
        *Ptr2 = second ? memory_.data() : nullptr;
    if (Bytes2)
        *Bytes2 = second;
    // Moved into the member, the lock stays held after return; each Lock must be followed by
    // Unlock before the next.
    heldRegion_ = std::move(region);
    return DS_OK;
}

std::uint32_t LoopingBuffer::Unlock(void*, std::uint32_t, void*, std::uint32_t)
{
    // Unlock without a held region is refused.
    if (!heldRegion_.owns_lock())
        return DSERR_INVALIDCALL;
    heldRegion_.unlock();
    return DS_OK;
}

std::uint32_t LoopingBuffer::GetCurrentPosition(std::uint32_t* Play, std::uint32_t* Write)
{
    const std::uint32_t play = play_;
    if (Play)
        *Play = play;
    if (Write)
        *Write = playing_ ? (play + Lead()) % size_ : play;
    return DS_OK;
}

std::uint32_t LoopingBuffer::SetCurrentPosition(std::uint32_t Position)
{
    if (Position >= size_)
        return DSERR_INVALIDPARAM;
    // Settle runs before stateLock_ is taken, so a lazy backend catches up first.
    Settle();
    {
        std::lock_guard lock(stateLock_);
        // Rounds down to a block: with BlockAlign 4, 1003 becomes 1000. The max guards against a
        // zero BlockAlign.
        play_ = Position - Position % std::max<std::uint32_t>(1, format_.BlockAlign);
    }
    StateChanged();
    return DS_OK;
}

std::uint32_t LoopingBuffer::Play(bool)
{
    // Only looping playback exists here: every user of the layer loops.
    {
        std::lock_guard lock(stateLock_);
        if (playing_)
            return DS_OK;
        playing_ = true;
        // AdvancePlay only signals positions at distance above 0, so positions where playback
        // starts are signaled here.
        SignalAtLocked(play_);
    }
    StateChanged();
    return DS_OK;
}

std::uint32_t LoopingBuffer::Stop()
{
    Settle();
    {
        std::lock_guard lock(stateLock_);
        if (!playing_)
            return DS_OK;
        playing_ = false;
    }
    StateChanged();
    return DS_OK;
}

std::uint32_t LoopingBuffer::SetVolume(std::int32_t Volume)
{
    if (!(flags_ & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (Volume < DSBVOLUME_MIN || Volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    // Takes effect on the next CopyRing.
    volume_ = Volume;
    return DS_OK;
}

std::uint32_t LoopingBuffer::SetNotificationPositions(const std::vector<NotifyPosition>& Positions)
{
    if (!(flags_ & DSBCAPS_CTRLPOSITIONNOTIFY))
        return DSERR_CONTROLUNAVAIL;
    for (const NotifyPosition& p : Positions)
        if (p.Offset >= size_ || !p.Event)
            return DSERR_INVALIDPARAM;
    std::lock_guard lock(stateLock_);
    // AdvancePlay reads notify_ under the same lock; positions cannot change while playing.
    if (playing_)
        return DSERR_INVALIDCALL;
    notify_ = Positions;
    return DS_OK;
}

void LoopingBuffer::CopyRing(std::uint32_t Offset, std::uint32_t Bytes, std::uint8_t* Out)
{
    {
        std::lock_guard lock(memoryLock_);
        std::uint32_t done = 0;
        // Copies in at most two pieces, unless Bytes exceeds the ring and wraps again.
        Offset %= size_;
        while (done < Bytes) {
            const std::uint32_t piece = std::min(Bytes - done, size_ - Offset);
            std::memcpy(Out + done, memory_.data() + Offset, piece);
            done += piece;
            Offset = (Offset + piece) % size_;
        }
    }
    // Volume is applied to the copy, so the ring keeps what the writer put there.
    ApplyVolume(Out, Bytes, format_.BitsPerSample, volume_);
    // Where the card has no mixer, the system's volume is ours to apply.
    const TVolumeFactor level = SoftwareVolumeFactor();
    ApplyChannelLevels(Out, Bytes, format_.BitsPerSample, format_.Channels, level.Left, level.Right);
}

void LoopingBuffer::AdvancePlay(std::uint64_t Bytes)
{
    std::lock_guard lock(stateLock_);
    // A stop or a new position that came in while the backend measured wins.
    if (Bytes == 0 || !playing_)
        return;
    const std::uint32_t from = play_;
    play_ = static_cast<std::uint32_t>((from + Bytes) % size_);
    for (const NotifyPosition& p : notify_) {
        // For example, size 1000, from 900 and Bytes 200: Offset 50 is at distance 150 and is
        // signaled, while Offset 900 is at distance 0 and is not.
        const std::uint32_t distance = (p.Offset + size_ - from) % size_;
        // Reached when the cursor arrived on it or went past it; a whole lap
        // or more passes every position.
        if ((distance > 0 && distance <= Bytes) || Bytes >= size_)
            p.Event->Set();
    }
}

std::uint32_t LoopingBuffer::BytesToNextNotification()
{
    std::lock_guard lock(stateLock_);
    std::uint32_t best = 0;
    for (const NotifyPosition& p : notify_) {
        std::uint32_t distance = (p.Offset + size_ - play_) % size_;
        // A position on the cursor counts as a full lap away.
        if (distance == 0)
            distance = size_;
        if (best == 0 || distance < best)
            best = distance;
    }
    return best;
}

void LoopingBuffer::SignalAtLocked(std::uint32_t Position)
{
    for (const NotifyPosition& p : notify_)
        if (p.Offset == Position)
            p.Event->Set();
}

} // namespace audio::device
