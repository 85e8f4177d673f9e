#pragma once
#include "audio/engine/Component.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace audio {

// The source side of the engine: decodes something into interleaved
// little-endian integer PCM and hands it out in blocks. An output's playback
// thread drives a read cycle: BeginRead, the format getters, GetData until it
// yields nothing, EndRead.
class TAuInput : public TComponent {
public:
    TAuInput() = default;
    ~TAuInput() override = default;

    // Guards every read and seek and the begin and end of a read cycle, and
    // the decode state of a concrete input (DecodeHead, DecodeTail and its
    // own decoder fields). Held by the playback thread while it reads (a
    // piece at a time, or a radio block's half); taken by the UI thread for
    // a seek. Never re-entered: code that already
    // holds it calls the ...Locked variants. Taken before TAuFileIn's
    // SourceLock, never after it.
    std::mutex DataLock;

    // Bytes handed out since reading began or since the last seek. Written
    // under DataLock; read by the UI thread for Progress without it.
    std::atomic<std::int64_t> ReadPosition{0};
    // Bytes this input will deliver; -1 when unknown (a live stream). Written
    // when the source opens and when a read cycle begins.
    std::atomic<std::int64_t> TotalBytes{0};
    // DataLock: bytes per frame, set when reading begins.
    std::uint16_t FrameSize = 0;
    std::atomic<bool> Seekable{true};
    // A read cycle is open (from PrepareRead to FinishRead).
    std::atomic<bool> Reading{false};
    // DataLock: cursors of a concrete input's own decode buffer; 1 and 0
    // (empty) when a read cycle begins.
    int DecodeHead = 1;
    int DecodeTail = 0;
    // No more data in this read cycle.
    std::atomic<bool> Exhausted{false};
    // UI thread.
    bool AuxFlag = false;

    virtual std::uint32_t BitsPerSample() = 0;
    virtual std::uint32_t Channels() = 0;
    virtual std::uint32_t SampleRate() = 0;
    // Whole seconds.
    virtual int TotalTime() { return 0; }
    virtual std::int64_t TotalSamples() { return 0; }
    virtual void SetAuxFlag(bool Value) { AuxFlag = Value; }

    // Playback thread. Asks for at most Bytes bytes. Returns in Buffer a
    // pointer into memory the input owns (valid until the next call) and in
    // Bytes how many are there; (nullptr, 0) is the end of the data. Handles
    // end of stream, clipping to TotalBytes and Loop in the streamed inputs.
    // Takes DataLock.
    virtual void GetData(std::uint8_t*& Buffer, std::uint32_t& Bytes);
    // The same without end-of-stream, clipping and loop handling. Callers
    // hold DataLock.
    virtual void FetchData(std::uint8_t*& Buffer, std::uint32_t& Bytes) = 0;

    // EndRead with any error swallowed; the read cycle is closed.
    virtual void Reset();
    virtual void PauseInput() {}
    virtual void ResumeInput() {}
    // Offset in thousandths of the whole length.
    virtual void Jump(int Offset) { (void)Offset; }

    // Playback thread (Prepare and Finish of an output). Opens a read cycle.
    // Any error of PrepareRead is raised again as an EAuException with the
    // same message, with Exhausted set. Both take DataLock.
    void BeginRead();
    void EndRead();

protected:
    // BeginRead and EndRead for a caller that holds DataLock already (a
    // looping input restarting its cycle inside GetData).
    void BeginReadLocked();
    void EndReadLocked();
    // Called with DataLock held.
    virtual void PrepareRead() = 0;
    virtual void FinishRead() = 0;
};

// The one loop that pulls from an input: asks Fetch(piece, count) for the
// part still missing until Bytes have come or a call yields nothing, and
// hands every piece to Take(piece, count). Returns the bytes taken;
// EndOfInput tells whether an empty call ended it.
template <class Fetch, class Take>
std::uint32_t FillFromInput(std::uint32_t Bytes, bool& EndOfInput, Fetch&& FetchPiece, Take&& TakePiece)
{
    std::uint32_t taken = 0;
    EndOfInput = false;
    while (taken < Bytes) {
        std::uint8_t* piece = nullptr;
        std::uint32_t count = Bytes - taken;
        FetchPiece(piece, count);
        if (count == 0 || piece == nullptr) {
            EndOfInput = true;
            break;
        }
        if (count > Bytes - taken)
            count = Bytes - taken;
        TakePiece(piece, count);
        taken += count;
    }
    return taken;
}

// Fills Buffer with up to Bytes bytes by calling GetData until the buffer is
// full or a call yields nothing; EndOfInput tells which of the two happened.
std::uint32_t ReadFromInput(TAuInput& Input, void* Buffer, std::uint32_t Bytes, bool& EndOfInput);

} // namespace audio
