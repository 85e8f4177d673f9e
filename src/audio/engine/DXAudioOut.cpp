#include "audio/engine/DXAudioOut.h"

#include "audio/engine/AuException.h"
#include "audio/engine/AuThread.h"
#include "audio/engine/Drain.h"
#include "audio/engine/OutputFormat.h"

#include <QString>

#include <algorithm>
#include <chrono>

namespace audio {

namespace {
constexpr std::uint32_t DXBufferFlags = device::DSBCAPS_CTRLFREQUENCY | device::DSBCAPS_CTRLPAN
    | device::DSBCAPS_CTRLVOLUME | device::DSBCAPS_GLOBALFOCUS | device::DSBCAPS_GETCURRENTPOSITION2;
// Polls that may find no room before the device counts as failed.
constexpr int MaxEmptyPolls = 16;
} // namespace

TDXAudioOut::TDXAudioOut() = default;

TDXAudioOut::~TDXAudioOut()
{
    ShutdownPlayback();
}

void TDXAudioOut::SetFramesInBuffer(std::uint32_t Value)
{
    if (!Playing)
        FFramesInBuffer = Value;
}

void TDXAudioOut::Prepare()
{
    Released = false;
    const OutputFormat format = BeginInput();

    std::uint32_t latency = Latency;
    if (latency > 0) {
        latency = std::max<std::uint32_t>(latency, 10);
        Latency = latency;
        FFramesInBuffer = static_cast<std::uint32_t>(std::uint64_t(latency) * format.Rate / 1000);
        PollingInterval = latency / 3;
    }

    std::unique_ptr<device::SoundDevice> soundDevice = OpenDevice();

    const std::uint32_t bytes = (format.Bits / 8) * FFramesInBuffer * format.Channels;
    BufferBytes = bytes;
    Staging.assign(bytes, 0);
    SilenceByte = format.Bits == 8 ? 128 : 0;

    const bool extensible = format.Channels > 2 || format.Bits == 24;
    const device::WaveFormat wave = device::MakeWaveFormat(format.Channels, format.Rate, format.Bits, extensible);
    std::uint32_t result;
    {
        std::lock_guard lock(deviceLock_);
        SoundBufferState.Clear();
        SoundBufferState.Device = std::move(soundDevice);
        deviceKind_ = SoundBufferState.Device->Kind();
        result = SoundBufferState.Open(wave, bytes, DXBufferFlags, SilenceByte);
    }
    if (result != device::DS_OK)
        throw EAuException(WithDeviceCause(QStringLiteral("Failed to create DirectSound buffer") + HexCode(result)));

    FirstBlock = true;
    EndOfInput = false;
    UnderrunsHandled = 0;
    DataEnd = SoundBufferState.WritePos;
}

std::uint32_t TDXAudioOut::TakeData(std::uint32_t Free)
{
    TAuInput& input = *Input();
    const std::uint32_t want = std::min<std::uint32_t>(Free, BufferBytes);
    if (!PrefetchData) {
        bool end = false;
        const std::uint32_t got = ReadFromInput(input, Staging.data(), want, end);
        SoundBufferState.Write(Staging.data(), got);
        EndOfInput = end;
        return got;
    }
    // Straight from the input's memory. Inputs hand out a decoded frame or a
    // decode buffer at a time, so keep asking until the room is filled: one
    // piece per poll would starve the device. A short read is the end: the
    // silence goes right behind the last byte, before the device reaches
    // what the ring held a lap ago.
    bool end = false;
    const std::uint32_t written = FillFromInput(
        want, end, [&input](std::uint8_t*& Piece, std::uint32_t& Count) { input.GetData(Piece, Count); },
        [this](const std::uint8_t* Piece, std::uint32_t Count) { SoundBufferState.Write(Piece, Count); });
    EndOfInput = end;
    return written;
}

bool TDXAudioOut::WriteBlock(bool Abort)
{
    if (!Playing)
        return true;
    if (!CanOutput)
        return false;
    TSoundBufferState& ring = SoundBufferState;

    if (FirstBlock) {
        bool end = false;
        const std::uint32_t got = ReadFromInput(*Input(), Staging.data(), BufferBytes, end);
        EndOfInput = end;
        ring.Write(Staging.data(), got);
        DataEnd = ring.WritePos;
        ring.Buffer->SetVolume(FVolume);
        ring.PlayFromStart();
        FirstBlock = false;
    }
    if (Abort) {
        ring.Stop();
        CanOutput = false;
        return false;
    }
    if (EndOfInput) {
        CanOutput = false;
        Drain();
        return false;
    }

    std::uint32_t free = 0;
    for (int poll = 1;; ++poll) {
        PlaybackThread->InterruptibleSleep(std::chrono::milliseconds(PollingInterval.load()));
        if (StopPending())
            return true;
        free = ring.FreeSpace();
        free -= free % std::max<std::uint32_t>(1, ring.BlockAlign);
        if (poll > MaxEmptyPolls) {
            SetErrorMessage(QStringLiteral("Audio output error"));
            PostNotify(OnThreadException);
            return false;
        }
        if (free != 0)
            break;
    }

    TakeData(free);
    DataEnd = ring.WritePos;
    if (EndOfInput)
        ring.FillSilence();

    if (ring.Underruns != UnderrunsHandled) {
        UnderrunsHandled = ring.Underruns;
        ring.Stop();
        ring.FillSilence();
        PostNotify(OnUnderrun);
        ring.Play();
    }
    return true;
}

void TDXAudioOut::Drain()
{
    DrainRing(SoundBufferState, DataEnd, OutRate * SoundBufferState.BlockAlign, *PlaybackThread);
    SoundBufferState.Stop();
}

void TDXAudioOut::RestartBuffer()
{
    std::lock_guard lock(deviceLock_);
    if (SoundBufferState.Buffer && Playing)
        SoundBufferState.Play();
}

} // namespace audio
