#include "audio/engine/AuFileIn.h"

#include "audio/engine/AudioLog.h"

#include "audio/engine/AuException.h"

#include <algorithm>
#include <cmath>

namespace audio {

void TAuFileIn::SetFileName(const QString& Value)
{
    CloseFile();
    FFileName = Value;
}

// During a read cycle the format is what PrepareRead settled on (also for an
// unplayable source, which stays closed); outside one the getters open the
// source so callers may ask before playback.
std::uint32_t TAuFileIn::BitsPerSample()
{
    if (!Reading)
        OpenFile();
    return SampleBits;
}

std::uint32_t TAuFileIn::Channels()
{
    if (!Reading)
        OpenFile();
    return ChannelCount;
}

std::uint32_t TAuFileIn::SampleRate()
{
    if (!Reading)
        OpenFile();
    return Rate;
}

int TAuFileIn::TotalTime()
{
    OpenFile();
    const std::uint32_t bits = SampleBits, channels = ChannelCount, rate = Rate;
    const std::uint32_t bytesPerSample = bits / 8;
    if (bits == 0 || channels == 0 || rate == 0 || bytesPerSample == 0)
        return 0;
    const double seconds = double(TotalBytes.load()) / (double(rate) * channels * bytesPerSample);
    return int(std::nearbyint(seconds));
}

std::int64_t TAuFileIn::TotalSamples()
{
    OpenFile();
    const std::int64_t frameBytes = std::int64_t(ChannelCount) * (SampleBits / 8);
    const std::int64_t total = TotalBytes;
    // Returned from the local: a read cycle beginning meanwhile may store its
    // own count.
    const std::int64_t frames = (total > 0 && frameBytes > 0) ? total / frameBytes : -1;
    FrameTotal = frames;
    return frames;
}

void TAuFileIn::PrepareRead()
{
    if (Reading)
        throw EAuException("The component is Busy");
    if (!HasSourceStream && FFileName.isEmpty())
        throw EAuException("The file name is not assigned");
    // Cleared first: a position read from another thread never pairs an
    // open cycle with a place left by a seek before it.
    ReadPosition = 0;
    Reading = true;
    OpenFile();

    const std::uint32_t frameBytes = ChannelCount * (SampleBits / 8);
    // A source that opened without a usable format (no channels, fewer than
    // 8 bits) is treated like one without audio rather than divided by.
    if (!Playable || frameBytes == 0 || Rate == 0) {
        qCWarning(lcAudio) << "no playable audio in" << (HasSourceStream ? QStringLiteral("the stream") : FFileName)
                           << "; it plays as silence of length 0";
        Playable = false;
        SampleBits = 8;
        Rate = 8000;
        ChannelCount = 1;
        FrameSize = 8;
        FrameTotal = 0;
        TotalBytes = 0;
        Seconds = 0;
        DecodeHead = 1;
        DecodeTail = 0;
        return;
    }

    FrameSize = static_cast<std::uint16_t>(frameBytes);
    FrameTotal = TotalBytes / FrameSize;
    Seconds = static_cast<int>(FrameTotal / Rate);

    // A source that cannot move there plays whole, from its start.
    if (StartSample > 0 && !SeekLocked(0))
        StartSample = 0;
    ReadPosition = 0;
    if (StartSample > 0 || EndSample != -1) {
        if (EndSample > FrameTotal)
            EndSample = -1;
        const std::int64_t last = EndSample == -1 ? FrameTotal - 1 : EndSample;
        FrameTotal = std::max<std::int64_t>(0, last - StartSample + 1);
        TotalBytes = FrameTotal * FrameSize;
    }
    DecodeHead = 1;
    DecodeTail = 0;
}

void TAuFileIn::FinishRead()
{
    CloseFile();
    StartSample = 0;
    EndSample = -1;
    Reading = false;
}

void TAuFileIn::Reset()
{
    TAuStreamedInput::Reset();
    OpenCount = 0;
}

bool TAuFileIn::Seek(std::int64_t Sample)
{
    if (!Seekable)
        return false;
    std::lock_guard lock(DataLock);
    return SeekLocked(Sample);
}

bool TAuFileIn::SeekLocked(std::int64_t Sample)
{
    if (!Seekable)
        return false;
    if (FrameTotal != 0 && Sample > FrameTotal)
        return false;
    if (Reading) {
        std::int64_t target = Sample + StartSample;
        try {
            const bool done = SeekSample(target);
            ReadPosition = (target - StartSample) * FrameSize;
            return done;
        } catch (const std::exception& e) {
            qCWarning(lcAudio) << "seek to frame" << target << "failed:" << e.what();
            return false;
        } catch (...) {
            qCWarning(lcAudio) << "seek to frame" << target << "failed with an unknown exception";
            return false;
        }
    }
    StartSample = Sample;
    ReadPosition = Sample * FrameSize;
    EndSample = -1;
    return true;
}

void TAuFileIn::Jump(int Offset)
{
    const std::int64_t total = TotalBytes;
    if (!Seekable || total == 0)
        return;
    std::lock_guard lock(DataLock);
    double f = double(ReadPosition.load()) / double(total) + Offset / 1000.0;
    f = std::clamp(f, 0.0, 1.0);
    SeekLocked(static_cast<std::int64_t>(std::nearbyint(double(FrameTotal) * f)));
}

} // namespace audio
