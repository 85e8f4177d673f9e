#pragma once
#include "audio/engine/device/LoopingBuffer.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace audio::device {

// Installs a silent ALSA error handler once: a machine without a sound card
// must not print ALSA's complaints for every song.
void SilenceAlsaErrors();

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

// A looping buffer fed to an ALSA PCM: a feeder thread hands the ring to the
// card a period at a time from the write cursor, and the play cursor is the
// write cursor less what the card still holds (its delay).
class AlsaBuffer final : public LoopingBuffer {
public:
    // Sets the hardware parameters; Result tells whether it worked.
    AlsaBuffer(snd_pcm_t* Pcm, const BufferDescription& Description, std::uint32_t& Result);
    ~AlsaBuffer() override;

protected:
    std::uint32_t Lead() const override;
    void StateChanged() override;

private:
    std::uint32_t Configure();
    void Run();
    // One pass of the feeder while playing (Seen: the state it plays in);
    // false when the PCM failed hard.
    bool Feed(std::uint64_t Seen);
    // No stop, new position or end came in since the state Seen.
    bool StillFeeding(std::uint64_t Seen);
    void UpdatePlayCursor();

    snd_pcm_t* const pcm_;
    snd_pcm_uframes_t period_ = 0;
    snd_pcm_uframes_t cardBuffer_ = 0;
    std::vector<std::uint8_t> scratch_;
    // Where the feeder takes the next bytes from (the write cursor).
    std::atomic<std::uint32_t> fed_{0};
    // Until the card first reports itself full, feeding is held to the clock:
    // some PCMs (ALSA's own "null") take any amount at once.
    bool cardPaces_ = false;
    std::chrono::steady_clock::time_point runStart_;
    std::uint64_t framesFed_ = 0;
    // Guards quit_ and serial_; changed_ announces them.
    std::mutex lock_;
    std::condition_variable changed_;
    bool quit_ = false;
    // Counts Play, Stop and new positions.
    std::uint64_t serial_ = 0;
    std::thread thread_;
};

class AlsaDevice final : public SoundDevice {
public:
    explicit AlsaDevice(PcmHandle Pcm) : pcm_(std::move(Pcm)) {}
    // Opens the named PCM for playback; DSERR_NODRIVER when it cannot.
    static std::uint32_t Open(const QString& Name, std::unique_ptr<SoundDevice>& Device);

    std::uint32_t CreateSoundBuffer(const BufferDescription& Description,
                                    std::unique_ptr<SoundBuffer>& Buffer) override;
    QString Kind() const override { return QStringLiteral("alsa"); }

private:
    PcmHandle pcm_;
};

} // namespace audio::device
