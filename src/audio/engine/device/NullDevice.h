#pragma once
#include "audio/engine/device/LoopingBuffer.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace audio::device {

// What a capture device received: every byte its buffers played, in order,
// silence and repeats included.
class CaptureLog {
public:
    QByteArray Bytes() const;
    void Clear();
    // The format of the last buffer created on the device.
    WaveFormat Format() const;
    int BuffersCreated() const;
    // A frozen device stops consuming (its play cursor stands still) while it
    // is playing: a hung sound card, for the outputs' stall handling.
    std::atomic<bool> Frozen{false};

private:
    friend class NullBuffer;
    friend class NullDevice;
    void Append(const std::uint8_t* Data, std::uint32_t Bytes);
    mutable std::mutex lock_;
    // Not a QByteArray: its shared data must not cross threads.
    std::vector<char> bytes_;
    WaveFormat format_;
    int buffers_ = 0;
};

// A buffer that a clock plays: the play cursor moves at the sample rate of
// its format, so everything timed against it (polls, notifications, drains)
// behaves as on a card. With a log it also records what it plays.
class NullBuffer final : public LoopingBuffer {
public:
    NullBuffer(const BufferDescription& Description, std::shared_ptr<CaptureLog> Log);
    ~NullBuffer() override;

protected:
    std::uint32_t Lead() const override { return lead_; }
    void StateChanged() override;

private:
    void Run();
    void Consume(std::uint64_t Bytes);

    const std::shared_ptr<CaptureLog> log_;
    const std::uint32_t lead_;
    std::vector<std::uint8_t> scratch_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool quit_ = false;
    std::uint64_t serial_ = 0;
    std::thread thread_;
};

// The device used when no sound card can be opened; with a log, the capture
// device of the tests.
class NullDevice final : public SoundDevice {
public:
    explicit NullDevice(std::shared_ptr<CaptureLog> Log = nullptr) : log_(std::move(Log)) {}
    std::uint32_t CreateSoundBuffer(const BufferDescription& Description,
                                    std::unique_ptr<SoundBuffer>& Buffer) override;
    QString Kind() const override { return log_ ? QStringLiteral("capture") : QStringLiteral("null"); }

private:
    std::shared_ptr<CaptureLog> log_;
};

// Checks a buffer description the way every backend does.
std::uint32_t ValidateDescription(const BufferDescription& Description);

} // namespace audio::device
