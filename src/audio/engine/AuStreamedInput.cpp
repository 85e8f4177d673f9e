/*
 * Hands the playback thread byte blocks from a stream under DataLock, counts them into
 * ReadPosition, clips the block that crosses TotalBytes and, when Loop is set, starts a new lap at
 * StartSample once the data runs out.
 */
#include "audio/engine/AuStreamedInput.h"

namespace audio {

std::uint32_t TAuStreamedInput::Account(std::uint32_t Fetched)
{
    if (Fetched == 0) {
        Exhausted = true;
        return 0;
    }
    const std::int64_t total = TotalBytes;
    const std::int64_t position = ReadPosition + Fetched;
    ReadPosition = position;
    // With TotalBytes 1000, ReadPosition 900 and 200 fetched, position becomes 1100: Exhausted is
    // set, 100 bytes go out and ReadPosition is pulled back to 1000. A TotalBytes of 0 or below
    // never clips.
    if (total > 0 && position >= total) {
        Exhausted = true;
        if (position > total) {
            Fetched -= static_cast<std::uint32_t>(position - total);
            ReadPosition = total;
        }
    }
    return Fetched;
}

void TAuStreamedInput::FetchCounted(std::uint8_t*& Buffer, std::uint32_t& Bytes)
{
    FetchData(Buffer, Bytes);
    if (Buffer == nullptr)
        Bytes = 0;
    Bytes = Account(Bytes);
}

// Called inside GetData, with DataLock held.
void TAuStreamedInput::Restart()
{
    Exhausted = false;
    if (Seekable) {
        std::int64_t sample = StartSample;
        SeekSample(sample);
    } else {
        EndReadLocked();
        BeginReadLocked();
    }
    ReadPosition = 0;
}

void TAuStreamedInput::GetData(std::uint8_t*& Buffer, std::uint32_t& Bytes)
{
    std::lock_guard lock(DataLock);
    const std::uint32_t requested = Bytes;
    Buffer = nullptr;
    if (Exhausted) {
        Bytes = 0;
        if (!Loop)
            return;
        // The last piece of the previous lap went out with the call before.
        Restart();
        Bytes = requested;
        FetchCounted(Buffer, Bytes);
        return;
    }
    FetchCounted(Buffer, Bytes);
    // An empty fetch on a looping input restarts at once, so the caller gets the first block of
    // the next lap instead of an empty one.
    if (Bytes == 0 && Loop) {
        Restart();
        Bytes = requested;
        FetchCounted(Buffer, Bytes);
    }
}

} // namespace audio
