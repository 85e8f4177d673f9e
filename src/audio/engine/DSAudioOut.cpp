/*
 * Plays the input through a looping device buffer split into two halves. Prepare opens the device
 * and the buffer. WriteBlock primes the whole buffer on the first block, then waits for each
 * half's notification and refills that half with bytes read through FetchData under the input's
 * DataLock. A notification found already set for the other half, or an overrun reported by the
 * ring, counts as an underrun. With Calibrate on, each cycle with an underrun posts
 * IncreaseLatency, which pauses, rebuilds the buffer under deviceLock_ and resumes. At end of
 * input the ring is drained and stopped.
 */
#include "audio/engine/DSAudioOut.h"

#include "audio/engine/AuException.h"
#include "audio/engine/AuThread.h"
#include "audio/engine/Drain.h"
#include "audio/engine/OutputFormat.h"

#include <QSettings>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace audio {

namespace {
constexpr std::uint32_t DSBufferFlags = device::DSBCAPS_CTRLVOLUME | device::DSBCAPS_CTRLPOSITIONNOTIFY
    | device::DSBCAPS_GLOBALFOCUS | device::DSBCAPS_GETCURRENTPOSITION2;
} // namespace

TDSAudioOut::TDSAudioOut()
{
    // Nothing is open yet: until a playback starts, SetLatency only stores.
    Released = true;
}

TDSAudioOut::~TDSAudioOut()
{
    ShutdownPlayback();
    if (!INIFile.isEmpty() && Calibrate) {
        QSettings ini(INIFile, QSettings::IniFormat);
        // The latency, possibly raised by calibration, is stored so that a later output reading
        // the file can start from it.
        ini.setValue(QStringLiteral("AudioOutput/Latency"), FLatency.load());
        ini.sync();
    }
}

void TDSAudioOut::OpenBuffer()
{
    // A latency below 10 ms is raised to 10 and stored back.
    const std::uint32_t latency = std::max<std::uint32_t>(FLatency, 10);
    FLatency = latency;
    const std::uint32_t rate = OutRate, channels = OutChannels, bits = OutBits;
    // The frame count is rounded down to an even number so the two halves are equal. At 44100 Hz,
    // 100 ms gives 4410000 / 2000 = 2205, times 2 = 4410 frames. 25 ms gives 551 * 2 = 1102 frames
    // rather than 1102.5.
    BufferFrames = static_cast<std::uint32_t>(std::uint64_t(latency) * rate / 2000 * 2);
    // For example, 16-bit stereo with 4410 frames needs 2 * 4410 * 2 = 17640 bytes.
    const std::uint32_t bytes = (bits / 8) * BufferFrames * channels;
    BufferBytes = bytes;
    Staging.assign(bytes, 0);
    SilenceByte = bits == 8 ? 128 : 0;
    const device::WaveFormat wave = device::MakeWaveFormat(channels, rate, bits, channels > 2);
    const std::uint32_t result = NotifyBufferState.Open(wave, bytes, DSBufferFlags, SilenceByte);
    if (result == device::DS_OK)
        return;
    // When the notification setup was rejected with an invalid-parameter result, a plain
    // runtime_error carrying only the hex code is thrown instead of an EAuException.
    if (NotifyBufferState.NotifyRejected && result == device::DSERR_INVALIDPARAM)
        throw std::runtime_error(HexCode(result).toStdString());
    throw EAuException(WithDeviceCause(QStringLiteral("Failed to create DirectSound buffer") + HexCode(result)));
}

void TDSAudioOut::Prepare()
{
    const OutputFormat format = BeginInput();
    std::unique_ptr<device::SoundDevice> soundDevice = OpenDevice();
    {
        std::lock_guard lock(deviceLock_);
        // Any earlier device and buffer are released under deviceLock_ before the new device takes
        // their place.
        NotifyBufferState.Release();
        NotifyBufferState.Device = std::move(soundDevice);
        deviceKind_ = NotifyBufferState.Device->Kind();
        OpenBuffer();
    }
    FirstBlock = true;
    EndOfInput = false;
    FrameBytes = static_cast<std::uint16_t>(format.Channels * format.Bits / 8);
    Underruns = 0;
    // Nothing has been written yet, so the data ends where writing starts.
    DataEnd = NotifyBufferState.WritePos;
    Released = false;
}

std::uint32_t TDSAudioOut::LockedRead(std::uint32_t Bytes)
{
    TAuInput& input = *Input();
    std::lock_guard lock(input.DataLock);
    bool end = false;
    std::uint8_t* out = Staging.data();
    const std::uint32_t copied = FillFromInput(
        Bytes, end, [&input](std::uint8_t*& Piece, std::uint32_t& Count) { input.FetchData(Piece, Count); },
        [&out](const std::uint8_t* Piece, std::uint32_t Count) {
            std::memcpy(out, Piece, Count);
            out += Count;
        });
    // ReadPosition moves by the bytes actually copied. A short read sets EndOfInput, which the
    // next WriteBlock handles by draining.
    input.ReadPosition += copied;
    EndOfInput = end;
    return copied;
}

bool TDSAudioOut::WaitHalf(int Index, bool& Late)
{
    base::Event& half = NotifyBufferState.Half(Index);
    // A device that stops notifying (a hung card) ends the playback instead
    // of holding the thread for ever. Stop sets both events to end the wait.
    const auto limit = std::max<std::chrono::milliseconds>(
        std::chrono::milliseconds(2000), std::chrono::milliseconds(4 * std::uint64_t(FLatency)));
    const bool signalled = half.Wait(limit);
    // A stop is checked before the timeout, so events set by WakeForStop end the wait without
    // raising an error.
    if (StopPending())
        return false;
    if (!signalled)
        throw EAuException("Audio output error");
    half.Reset();
    // When the other half's event is already set, the device passed that half too while this half
    // was still unfilled.
    Late = NotifyBufferState.Half(1 - Index).IsSet();
    return true;
}

void TDSAudioOut::WakeForStop()
{
    NotifyBufferState.AtStart.Set();
    NotifyBufferState.AtMiddle.Set();
}

void TDSAudioOut::CountUnderrun(bool& Met)
{
    ++Underruns;
    Met = true;
    PostNotify(OnUnderrun);
}

bool TDSAudioOut::WriteBlock(bool Abort)
{
    if (!Playing)
        return true;
    if (!CanOutput)
        return false;
    TNotifyBufferState& ring = NotifyBufferState;
    if (Abort) {
        ring.Buffer->Stop();
        CanOutput = false;
        return false;
    }

    if (FirstBlock) {
        std::uint32_t n = ring.FreeSpace();
        // A ring that reports no free space at the start is primed with half the buffer.
        if (n == 0)
            n = BufferBytes / 2;
        n = std::min<std::uint32_t>(n, BufferBytes);
        // The length is cut to whole frames: with 4-byte frames, 17642 becomes 17640.
        n -= n % std::max<std::uint32_t>(1, FrameBytes);
        const std::uint32_t got = LockedRead(n);
        ring.Write(Staging.data(), got);
        DataEnd = ring.WritePos;
        ring.Buffer->SetVolume(FVolume);
        ring.Buffer->SetCurrentPosition(0);
        ring.Buffer->Play(true);
        FirstBlock = false;
    }

    if (EndOfInput) {
        CanOutput = false;
        // The call is passed one second's worth of bytes, OutRate * FrameBytes, together with the
        // playback thread.
        DrainRing(ring, DataEnd, OutRate * FrameBytes, *PlaybackThread);
        ring.Buffer->Stop();
        return false;
    }

    bool met = false;
    for (int h = 0; h < 2; ++h) {
        // Each half is read before its wait, so decoding overlaps playing; the bytes go into the
        // ring only after that half's notification.
        const std::uint32_t got = LockedRead(BufferBytes / 2);
        bool late = false;
        if (!WaitHalf(h, late))
            return true;
        if (late) {
            // The other half's early event is cleared, so the next wait is for a fresh
            // notification rather than the stale one.
            ring.Half(1 - h).Reset();
            CountUnderrun(met);
        }
        const std::uint32_t free = ring.FreeSpace();
        if (ring.Overrun)
            CountUnderrun(met);
        if (free == 0)
            break;
        ring.Write(Staging.data(), got);
        DataEnd = ring.WritePos;
        if (EndOfInput) {
            // After the last data the rest of the free space is silenced; the next call then sees
            // EndOfInput and drains.
            ring.FillSilence();
            return true;
        }
    }
    if (met && Calibrate)
        PostDirectFirst([this](TComponent*) { IncreaseLatency(); });
    return true;
}

void TDSAudioOut::SetLatency(std::uint32_t Value)
{
    // Before any playback, or after a release, only the stored value changes.
    if (Released) {
        FLatency = Value;
        return;
    }
    Pause();
    FLatency = Value;
    // Rebuild only while the thread is really held; otherwise (the playback
    // ended meanwhile) the value waits for the next playback.
    if (!Playing || !PlaybackThread->Paused)
        return;
    try {
        std::lock_guard lock(deviceLock_);
        if (Released)
            return;
        // The device is kept and only the buffer is rebuilt at the new length; the next block
        // primes it from its start.
        NotifyBufferState.ReleaseBuffer();
        OpenBuffer();
        FirstBlock = true;
        EndOfInput = false;
        FrameBytes = static_cast<std::uint16_t>(OutChannels * OutBits / 8);
    } catch (...) {
        // No buffer: let the playback end rather than write to nothing.
        CanOutput = false;
        // The thread is let go before the exception is rethrown. With CanOutput false, its next
        // WriteBlock returns false at once.
        TAuOutput::Resume();
        throw;
    }
    Resume();
}

void TDSAudioOut::RestartBuffer()
{
    if (Playing && PlaybackThread->Paused) {
        // The next block primes the buffer again from its start: the ring's
        // old content and notifications belong to before the pause.
        std::lock_guard lock(deviceLock_);
        TNotifyBufferState& ring = NotifyBufferState;
        if (ring.Buffer) {
            // The old content is rewound and both events are cleared, so no notification from
            // before the pause starts a refill.
            ring.Buffer->Stop();
            ring.Buffer->SetCurrentPosition(0);
            ring.WritePos = 0;
            ring.AtStart.Reset();
            ring.AtMiddle.Reset();
        }
        FirstBlock = true;
    }
}

} // namespace audio
