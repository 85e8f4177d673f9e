/*
 * Plays a LoopingBuffer's ring through an ALSA PCM. Open opens the named PCM without blocking and
 * wraps it in an AlsaDevice. CreateSoundBuffer validates the description and builds an AlsaBuffer,
 * whose constructor sets the hardware and software parameters before it starts a feeder thread.
 * That thread sleeps on changed_ until the buffer plays, then resets the PCM and calls Feed
 * repeatedly: each pass writes one period from fed_ and derives the play cursor from what the card
 * still holds. serial_, bumped under lock_ by StateChanged, is how the thread notices Play, Stop
 * and new positions, and quit_ ends it before the destructor drops the PCM.
 */
#include "audio/engine/device/AlsaDevice.h"

#include "audio/engine/device/DeviceFailure.h"
#include "audio/engine/device/NullDevice.h"

#include "audio/engine/ThreadPriority.h"

#include <algorithm>
#include <mutex>

namespace audio::device {
namespace {

// Has the signature of ALSA's error handler and does nothing, so library messages are discarded.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// 8 bits maps to unsigned and the other widths to signed little-endian, with 24 bits packed in
// three bytes; any other width gives SND_PCM_FORMAT_UNKNOWN, which Configure passes on to
// snd_pcm_hw_params_set_format.
snd_pcm_format_t PcmFormatFor(std::uint32_t Bits)
{
    switch (Bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    case 32: return SND_PCM_FORMAT_S32_LE;
    default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

// Notes a failed call (a negative result) and tells whether it failed.
bool Failed(const char* Call, int Result)
{
    // ALSA reports failure as a negative error code, so zero and positive results count as
    // success.
    if (Result >= 0)
        return false;
    NoteAlsaFailure(Call, Result);
    return true;
}

} // namespace

void SilenceAlsaErrors()
{
    static std::once_flag once;
    // call_once installs the handler a single time even when several threads enumerate or open
    // devices at once.
    std::call_once(once, [] { snd_lib_error_set_handler(&IgnoreAlsaError); });
}

std::uint32_t AlsaDevice::Open(const QString& Name, std::unique_ptr<SoundDevice>& Device)
{
    // Open can run before EnumerateDevices, so it silences errors too.
    SilenceAlsaErrors();
    snd_pcm_t* pcm = nullptr;
    const QByteArray name = Name.toUtf8();
    // Non-blocking: a device held by someone else must not hang the output.
    if (Failed("snd_pcm_open", snd_pcm_open(&pcm, name.constData(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK)) || !pcm)
        return DSERR_NODRIVER;
    // The device owns the handle and PcmCloser closes it; buffers get only the raw pointer.
    Device = std::make_unique<AlsaDevice>(PcmHandle(pcm));
    return DS_OK;
}

std::uint32_t AlsaDevice::CreateSoundBuffer(const BufferDescription& Description, std::unique_ptr<SoundBuffer>& Buffer)
{
    const std::uint32_t valid = ValidateDescription(Description);
    if (valid != DS_OK)
        return valid;
    std::uint32_t result = DS_OK;
    // A constructor cannot return a code, so Result comes back through a reference; on failure the
    // buffer is destroyed here, no thread was started, and Buffer is left as it was.
    auto buffer = std::make_unique<AlsaBuffer>(pcm_.get(), Description, result);
    if (result != DS_OK)
        return result;
    Buffer = std::move(buffer);
    return DS_OK;
}

AlsaBuffer::AlsaBuffer(snd_pcm_t* Pcm, const BufferDescription& Description, std::uint32_t& Result)
    : LoopingBuffer(Description), pcm_(Pcm)
{
    Result = Configure();
    if (Result != DS_OK)
        return;
    // One period is the unit Feed copies and writes.
    scratch_.resize(period_ * BlockAlign());
    // Started last so that Run sees period_, cardBuffer_ and scratch_ already set.
    thread_ = std::thread([this] { Run(); });
}

AlsaBuffer::~AlsaBuffer()
{
    // Not joinable when Configure failed and no thread was started.
    if (thread_.joinable()) {
        {
            std::lock_guard lock(lock_);
            // Set under lock_ so that a wait predicate cannot check quit_ and then miss the
            // notification.
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    // Discards queued frames and frees the hardware setup; the PCM stays open with its device.
    snd_pcm_drop(pcm_);
    snd_pcm_hw_free(pcm_);
}

std::uint32_t AlsaBuffer::Configure()
{
    const WaveFormat& f = Format();
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    // In and out: set_rate_near writes back the nearest rate the card offers.
    unsigned rate = f.SamplesPerSec;
    if (Failed("snd_pcm_hw_params_any", snd_pcm_hw_params_any(pcm_, hw))
        || Failed("snd_pcm_hw_params_set_access", snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED))
        || Failed("snd_pcm_hw_params_set_format", snd_pcm_hw_params_set_format(pcm_, hw, PcmFormatFor(f.BitsPerSample)))
        || Failed("snd_pcm_hw_params_set_channels", snd_pcm_hw_params_set_channels(pcm_, hw, f.Channels))
        || Failed("snd_pcm_hw_params_set_rate_near", snd_pcm_hw_params_set_rate_near(pcm_, hw, &rate, nullptr)))
        return DSERR_BADFORMAT;
    // A near rate would play at the wrong speed. For example, 44100 Hz asked and 48000 Hz offered
    // is refused with a note.
    if (rate != f.SamplesPerSec) {
        NoteDeviceFailure(QStringLiteral("snd_pcm_hw_params_set_rate_near: %1 Hz offered for %2 Hz")
                              .arg(rate)
                              .arg(f.SamplesPerSec));
        return DSERR_BADFORMAT;
    }

    // The card holds about a third of the ring: the rest stays free for the
    // writer, as a DirectSound write cursor leads the play cursor by a little.
    const snd_pcm_uframes_t ringFrames = Size() / BlockAlign();
    // For example, a 88200-byte ring with BlockAlign 4 has 22050 frames: the buffer asked is 7350
    // frames and the period 1837. The floors keep small rings from asking for zero.
    snd_pcm_uframes_t buffer = std::max<snd_pcm_uframes_t>(ringFrames / 3, 64);
    snd_pcm_uframes_t period = std::max<snd_pcm_uframes_t>(buffer / 4, 16);
    // Both sizes are in and out; the card may round them.
    if (Failed("snd_pcm_hw_params_set_period_size_near",
               snd_pcm_hw_params_set_period_size_near(pcm_, hw, &period, nullptr))
        || Failed("snd_pcm_hw_params_set_buffer_size_near", snd_pcm_hw_params_set_buffer_size_near(pcm_, hw, &buffer))
        || Failed("snd_pcm_hw_params", snd_pcm_hw_params(pcm_, hw)))
        return DSERR_GENERIC;
    // Reads back the sizes the card actually chose.
    snd_pcm_hw_params_get_period_size(hw, &period_, nullptr);
    snd_pcm_hw_params_get_buffer_size(hw, &cardBuffer_);
    // The card must hold less than a lap of the ring for the cursor arithmetic modulo Size to
    // hold, and a zero period would make Feed write nothing.
    if (period_ == 0 || cardBuffer_ == 0 || cardBuffer_ >= ringFrames) {
        NoteDeviceFailure(QStringLiteral("snd_pcm_hw_params: period of %1 and buffer of %2 frames for a ring of %3")
                              .arg(period_)
                              .arg(cardBuffer_)
                              .arg(ringFrames));
        return DSERR_GENERIC;
    }

    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    if (Failed("snd_pcm_sw_params_current", snd_pcm_sw_params_current(pcm_, sw))
        || Failed("snd_pcm_sw_params_set_avail_min", snd_pcm_sw_params_set_avail_min(pcm_, sw, period_))
        // The card starts by itself once it holds a buffer's worth.
        || Failed("snd_pcm_sw_params_set_start_threshold", snd_pcm_sw_params_set_start_threshold(pcm_, sw, cardBuffer_))
        || Failed("snd_pcm_sw_params", snd_pcm_sw_params(pcm_, sw)))
        return DSERR_GENERIC;
    return DS_OK;
}

std::uint32_t AlsaBuffer::Lead() const
{
    // The distance forward from the play cursor to fed_, wrapping. For example, Size 1000, fed_
    // 100 and play 900 give (100 + 1000 - 900) % 1000 = 200; equal cursors give 0.
    return (fed_.load() + Size() - PlayCursor()) % Size();
}

void AlsaBuffer::StateChanged()
{
    {
        std::lock_guard lock(lock_);
        ++serial_;
    }
    changed_.notify_all();
}

void AlsaBuffer::UpdatePlayCursor()
{
    snd_pcm_sframes_t delay = 0;
    // An error or a negative delay counts as nothing held.
    if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0)
        delay = 0;
    std::uint64_t heldFrames = static_cast<std::uint64_t>(delay);
    if (!cardPaces_) {
        // A PCM that takes everything at once has played what the clock says.
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart_).count();
        // Frames the clock says have played since runStart_; anything fed beyond that still counts
        // as held.
        const auto byClock = static_cast<std::uint64_t>(elapsed * Format().SamplesPerSec);
        if (framesFed_ > byClock)
            heldFrames = std::max<std::uint64_t>(heldFrames, framesFed_ - byClock);
    }
    const std::uint32_t held = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(heldFrames * BlockAlign(), Lead()));
    // For example, Size 1000, fed_ 300 and held 100 put play at 200; from a play cursor of 150 it
    // advances by 50.
    const std::uint32_t play = (fed_.load() + Size() - held) % Size();
    AdvancePlay((play + Size() - PlayCursor()) % Size());
}

bool AlsaBuffer::Feed(std::uint64_t Seen)
{
    // The number of frames free in the card, or negative after an underrun or a suspend.
    snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail < 0) {
        // An underrun of the card (or a suspend): start over from where the
        // play cursor stands.
        if (Failed("snd_pcm_recover", snd_pcm_recover(pcm_, static_cast<int>(avail), 1)))
            return false;
        // Feeding restarts at the play cursor, so the bytes the card dropped are fed again.
        fed_ = PlayCursor();
        return true;
    }
    // Less than a period free means the card is full and so paces itself; wait up to 10 ms for
    // room.
    if (static_cast<snd_pcm_uframes_t>(avail) < period_) {
        cardPaces_ = true;
        snd_pcm_wait(pcm_, 10);
        UpdatePlayCursor();
        return true;
    }
    if (!cardPaces_) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart_).count();
        // For example, at 48000 Hz after 0.5 s with cardBuffer_ 4000, 28000 frames are allowed;
        // with 27000 fed and a period of 1000, 28000 is not over that, so the period is written.
        const auto allowed = static_cast<std::uint64_t>(elapsed * Format().SamplesPerSec) + cardBuffer_;
        if (framesFed_ + period_ > allowed) {
            // A period's time, cut short by a stop or a new position.
            {
                std::unique_lock lock(lock_);
                // One period in microseconds: 1000 frames at 48000 Hz wait 20833 µs.
                changed_.wait_for(lock, std::chrono::microseconds(1000000ull * period_ / Format().SamplesPerSec),
                                  [&] { return quit_ || serial_ != Seen; });
            }
            UpdatePlayCursor();
            return true;
        }
    }
    const std::uint32_t bytes = static_cast<std::uint32_t>(period_) * BlockAlign();
    const std::uint32_t from = fed_;
    CopyRing(from, bytes, scratch_.data());
    // The PCM is non-blocking, so fewer frames than a period may go in; only the count written
    // moves fed_.
    const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, scratch_.data(), period_);
    if (written < 0) {
        if (Failed("snd_pcm_recover", snd_pcm_recover(pcm_, static_cast<int>(written), 1)))
            return false;
        fed_ = PlayCursor();
        return true;
    }
    // Advances modulo the ring size.
    fed_ = (from + static_cast<std::uint32_t>(written) * BlockAlign()) % Size();
    framesFed_ += static_cast<std::uint64_t>(written);
    UpdatePlayCursor();
    return true;
}

bool AlsaBuffer::StillFeeding(std::uint64_t Seen)
{
    // Reads quit_ and serial_ under lock_, the same lock StateChanged bumps serial_ under.
    std::lock_guard lock(lock_);
    return !quit_ && serial_ == Seen && Playing();
}

void AlsaBuffer::Run()
{
    RaiseCurrentThreadPriority();
    // lock_ is held everywhere except while feeding.
    std::unique_lock lock(lock_);
    while (!quit_) {
        if (!Playing()) {
            const std::uint64_t seen = serial_;
            // Stopped: sleep until any state change or quit.
            changed_.wait(lock, [&] { return quit_ || serial_ != seen; });
            continue;
        }
        const std::uint64_t seen = serial_;
        // Released so that StateChanged can bump serial_ while this run feeds.
        lock.unlock();
        snd_pcm_drop(pcm_);
        // Discards what the card held and readies it for a fresh stream; the start threshold
        // starts it again once cardBuffer_ frames are in.
        snd_pcm_prepare(pcm_);
        fed_ = PlayCursor();
        cardPaces_ = false;
        runStart_ = std::chrono::steady_clock::now();
        // Each run begins feeding at the play cursor, with pacing by the clock until the card
        // fills.
        framesFed_ = 0;
        bool alive = true;
        // A card that failed for good leaves the play cursor standing, which
        // the outputs report as an output error.
        while (alive && StillFeeding(seen))
            alive = Feed(seen);
        snd_pcm_drop(pcm_);
        // With fed_ back on the play cursor, Lead is 0 until the next run.
        fed_ = PlayCursor();
        lock.lock();
        if (!alive && !quit_) {
            const std::uint64_t now = serial_;
            // After a hard failure, wait for a new Play, Stop or position rather than retrying at
            // once.
            changed_.wait(lock, [&] { return quit_ || serial_ != now; });
        }
    }
}

} // namespace audio::device
