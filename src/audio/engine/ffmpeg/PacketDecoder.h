#pragma once
#include "audio/engine/ffmpeg/FfmpegHandles.h"
#include "audio/engine/ffmpeg/PcmConverter.h"

#include <cstdint>

namespace audio::ffmpeg {

// The PCM shape an input asks the decoder for.
struct PcmFormat {
    int Channels = 0;
    int SampleRate = 0;
    int Bits = 0;
};

// The output format for a channel code: 0 keeps mono or stereo (more channels
// are mixed down to two), -1 keeps every channel, 6 and 8 ask for 5.1 and 7.1.
// 32-bit samples are chosen only when asked for precision and the decoder
// delivers more than 16 bits.
PcmFormat ChooseOutputFormat(int sourceChannels, int sourceRate, AVSampleFormat decoded, bool highPrecision,
                             int channelCode);

// Decodes one audio stream of an open container into PCM of a chosen shape.
class PacketDecoder {
public:
    // Opens the decoder for the stream; false when FFmpeg has none for it.
    bool Open(AVFormatContext* container, int streamIndex);
    void SetOutput(const PcmFormat& format) { converter_.SetOutput(format.Channels, format.SampleRate, format.Bits); }
    const AVCodecContext* Codec() const { return codec_.get(); }

    // The next decoded PCM, valid until the next call; false at the end or on
    // an error that ends reading (the code is kept in LastError).
    bool Next(const std::uint8_t*& data, int& bytes);
    // Drops what the decoder holds after the container was repositioned.
    void Flush();
    int LastError() const { return lastError_; }

private:
    AVFormatContext* container_ = nullptr;
    int stream_ = -1;
    CodecContextPtr codec_;
    FramePtr frame_;
    PacketPtr packet_;
    PcmConverter converter_;
    bool draining_ = false;
    int lastError_ = 0;
};

} // namespace audio::ffmpeg
