#pragma once
#include "audio/engine/AuFileIn.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

// A test input that generates a known signal: byte p of the stream is
// SignalByte(p). It hands data out in pieces of at most Chunk bytes, as
// decoders do, and can play a live stream, an unplayable source, a slow
// source or a source that is not seekable (reopened to loop).
class TSignalIn : public audio::TAuFileIn {
public:
    TSignalIn(std::uint32_t Channels, std::uint32_t Bits, std::uint32_t SampleRate, std::int64_t Frames)
        : channels_(Channels), bits_(Bits), rate_(SampleRate), frames_(Frames)
    {
        FFileName = QStringLiteral("signal");
    }
    ~TSignalIn() override { CloseFile(); }

    static std::uint8_t SignalByte(std::int64_t p)
    {
        return static_cast<std::uint8_t>((std::uint64_t(p) * 2654435761u) >> 13);
    }
    // The bytes the input delivers from StartByte on.
    static QByteArray Expected(std::int64_t Bytes, std::int64_t StartByte = 0)
    {
        QByteArray out(qsizetype(Bytes), Qt::Uninitialized);
        for (std::int64_t i = 0; i < Bytes; ++i)
            out[qsizetype(i)] = char(SignalByte(StartByte + i));
        return out;
    }

    std::uint32_t Chunk = 4608;
    bool Unplayable = false;
    // TotalBytes -1, endless.
    bool Live = false;
    bool CanSeek = true;
    // Sleep once in FetchData after this many bytes were handed out (-1: never).
    std::int64_t StallAt = -1;
    std::chrono::milliseconds StallFor{0};
    // Thrown from OpenFile when set.
    QString OpenError;

    std::atomic<int> Opens{0};
    std::atomic<int> PauseCalls{0};
    std::atomic<int> ResumeCalls{0};
    std::int64_t FrameBytes() const { return std::int64_t(channels_) * (bits_ / 8); }

    void OpenFile() override;
    void CloseFile() override { OpenCount = 0; }
    void FetchData(std::uint8_t*& Buffer, std::uint32_t& Bytes) override;
    bool SeekSample(std::int64_t& Sample) override;
    void PauseInput() override { ++PauseCalls; }
    void ResumeInput() override { ++ResumeCalls; }

private:
    std::uint32_t channels_, bits_, rate_;
    std::int64_t frames_;
    std::int64_t position_ = 0; // byte position in the stream
    std::vector<std::uint8_t> piece_;
};
