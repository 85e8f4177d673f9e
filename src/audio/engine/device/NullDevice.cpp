/*
 * Stands in for a card with a clock: NullBuffer's thread moves the play cursor at the format's
 * sample rate and, when there is a CaptureLog, copies every byte played into it. CreateSoundBuffer
 * validates the description, records the format and count in the log, then builds a buffer whose
 * thread starts at once. Run sleeps while stopped, starts a new clock run at each state change,
 * and every Tick consumes the frames due since the run began. CaptureLog guards its members with
 * its own mutex, and Frozen holds the clock still.
 */
#include "audio/engine/device/NullDevice.h"

#include "audio/engine/ThreadPriority.h"

#include <algorithm>
#include <chrono>

namespace audio::device {
namespace {

using Clock = std::chrono::steady_clock;
// How often the clock moves the play cursor; it is also how far the write
// cursor leads, as a card commits to about one period ahead.
constexpr std::chrono::milliseconds Tick(10);

std::uint32_t LeadBytes(const BufferDescription& d)
{
    // The floor of 1 keeps a zero BlockAlign from zeroing the lead.
    const std::uint32_t align = std::max<std::uint32_t>(1, d.Format.BlockAlign);
    const std::uint64_t perTick = std::uint64_t(d.Format.SamplesPerSec) * Tick.count() / 1000 * align;
    // One tick of frames in bytes, capped at a quarter of the buffer in whole blocks. For example,
    // 44100 Hz and align 4 give 1764 bytes; a 4000-byte buffer caps that at 1000.
    const std::uint64_t cap = d.BufferBytes / 4 / align * align;
    return static_cast<std::uint32_t>(std::min(perTick, cap));
}

} // namespace

QByteArray CaptureLog::Bytes() const
{
    std::lock_guard lock(lock_);
    // Copied out under the lock, so the caller gets its own array.
    return QByteArray(bytes_.data(), qsizetype(bytes_.size()));
}

void CaptureLog::Clear()
{
    std::lock_guard lock(lock_);
    bytes_.clear();
}

WaveFormat CaptureLog::Format() const
{
    std::lock_guard lock(lock_);
    return format_;
}

int CaptureLog::BuffersCreated() const
{
    std::lock_guard lock(lock_);
    return buffers_;
}

void CaptureLog::Append(const std::uint8_t* Data, std::uint32_t Bytes)
{
    std::lock_guard lock(lock_);
    bytes_.insert(bytes_.end(), reinterpret_cast<const char*>(Data), reinterpret_cast<const char*>(Data) + Bytes);
}

std::uint32_t ValidateDescription(const BufferDescription& Description)
{
    if (!IsPlayableFormat(Description.Format))
        return DSERR_BADFORMAT;
    const std::uint32_t align = Description.Format.BlockAlign;
    // At least four blocks, whole blocks only, and at most 64 << 20 bytes.
    if (Description.BufferBytes < 4 * align || Description.BufferBytes % align != 0
        || Description.BufferBytes > (64u << 20))
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

std::uint32_t NullDevice::CreateSoundBuffer(const BufferDescription& Description, std::unique_ptr<SoundBuffer>& Buffer)
{
    const std::uint32_t result = ValidateDescription(Description);
    if (result != DS_OK)
        return result;
    if (log_) {
        // Friendship lets the device fill the log under the log's own mutex.
        std::lock_guard lock(log_->lock_);
        log_->format_ = Description.Format;
        ++log_->buffers_;
    }
    Buffer = std::make_unique<NullBuffer>(Description, log_);
    return DS_OK;
}

NullBuffer::NullBuffer(const BufferDescription& Description, std::shared_ptr<CaptureLog> Log)
    : LoopingBuffer(Description), log_(std::move(Log)), lead_(LeadBytes(Description))
{
    // Consume copies up to a whole buffer per piece.
    if (log_)
        scratch_.resize(Description.BufferBytes);
    // Always started, so the destructor always joins.
    thread_ = std::thread([this] { Run(); });
}

NullBuffer::~NullBuffer()
{
    {
        std::lock_guard lock(lock_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void NullBuffer::StateChanged()
{
    {
        std::lock_guard lock(lock_);
        ++serial_;
    }
    changed_.notify_all();
}

void NullBuffer::Consume(std::uint64_t Bytes)
{
    if (log_) {
        // Record in laps of at most one buffer: what a late clock plays twice
        // is recorded twice, as a card would have played it.
        std::uint64_t left = Bytes;
        while (left > 0) {
            // For example, Size 1000 and Bytes 2500 give pieces of 1000, 1000 and 500, each copied
            // from the current play cursor before it advances.
            const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, Size()));
            CopyRing(PlayCursor(), piece, scratch_.data());
            log_->Append(scratch_.data(), piece);
            AdvancePlay(piece);
            left -= piece;
        }
        return;
    }
    // AdvancePlay itself handles a lap or more.
    AdvancePlay(Bytes);
}

void NullBuffer::Run()
{
    // The device's clock must keep time while the machine is busy.
    RaiseCurrentThreadPriority();
    const std::uint32_t align = std::max<std::uint32_t>(1, Format().BlockAlign);
    const double framesPerNs = Format().SamplesPerSec / 1e9;
    std::unique_lock lock(lock_);
    while (!quit_) {
        if (!Playing()) {
            const std::uint64_t seen = serial_;
            changed_.wait(lock, [&] { return quit_ || serial_ != seen; });
            continue;
        }
        // A new run of the clock from the current play cursor.
        const std::uint64_t seen = serial_;
        // Reset at each run, so a new Play or position counts from zero.
        Clock::time_point start = Clock::now();
        std::uint64_t consumed = 0; // frames since start
        while (!quit_ && serial_ == seen && Playing()) {
            lock.unlock();
            const Clock::time_point now = Clock::now();
            if (log_ && log_->Frozen) {
                // Keep the clock where it stands.
                start = now - std::chrono::nanoseconds(static_cast<std::int64_t>(consumed / framesPerNs));
            } else {
                const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
                // For example, 25 ms at 48000 Hz makes 1200 frames due; with 960 consumed, 240
                // frames times align bytes are consumed.
                const auto due = static_cast<std::uint64_t>(elapsed * framesPerNs);
                if (due > consumed) {
                    Consume((due - consumed) * align);
                    consumed = due;
                }
            }
            lock.lock();
            // Waits a tick or less; a state change ends this run through the loop test.
            changed_.wait_until(lock, now + Tick, [&] { return quit_ || serial_ != seen; });
        }
    }
}

} // namespace audio::device
