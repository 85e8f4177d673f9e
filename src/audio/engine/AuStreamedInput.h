#pragma once
#include "audio/engine/AuInput.h"

#include "base/Stream.h"

namespace audio {

// An input that reads a byte stream, either one the caller supplies or one it
// opens itself, with a start and end sample, looping and end-of-data clipping.
class TAuStreamedInput : public TAuInput {
public:
    TAuStreamedInput() = default;

    // Not owned; the caller keeps it alive while this input uses it. Set by
    // the UI thread while no read cycle is open.
    base::Stream* SourceStream = nullptr;
    bool HasSourceStream = false;
    // DataLock (the UI thread sets them through Seek before a playback).
    std::int64_t StartSample = 0;
    // -1 = to the end.
    std::int64_t EndSample = -1;
    std::atomic<bool> Loop{false};
    // Frames the read cycle will deliver. Written when the source opens
    // (SourceLock) and when a read cycle begins (DataLock), and refreshed by
    // TotalSamples on the UI thread, so atomic.
    std::atomic<std::int64_t> FrameTotal{0};

    virtual void SetStream(base::Stream* Stream)
    {
        SourceStream = Stream;
        HasSourceStream = Stream != nullptr;
    }
    // Moves the source to Sample (a frame index); may adjust Sample. Called
    // with DataLock held.
    virtual bool SeekSample(std::int64_t& Sample) = 0;

    // Playback thread; takes DataLock.
    void GetData(std::uint8_t*& Buffer, std::uint32_t& Bytes) override;

private:
    // Applies a fetched count to ReadPosition and Exhausted; returns the count
    // to hand out, shortened so that nothing past TotalBytes goes out.
    std::uint32_t Account(std::uint32_t Fetched);
    void FetchCounted(std::uint8_t*& Buffer, std::uint32_t& Bytes);
    // Starts the next lap of a looping input at StartSample.
    void Restart();
};

} // namespace audio
