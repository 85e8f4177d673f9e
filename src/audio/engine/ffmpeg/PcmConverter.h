#pragma once
#include "audio/engine/ffmpeg/FfmpegHandles.h"

#include <cstdint>
#include <vector>

namespace audio::ffmpeg {

// Turns decoded frames into interleaved little-endian integer PCM of a fixed
// shape (channels, rate, 16 or 32 bits). A frame that already has that shape
// is handed out in place; others go through libswresample into a buffer that
// is reused from frame to frame.
class PcmConverter {
public:
    PcmConverter() = default;
    ~PcmConverter() { fflib::av_channel_layout_uninit(&inLayout_); }
    PcmConverter(const PcmConverter&) = delete;
    PcmConverter& operator=(const PcmConverter&) = delete;

    void SetOutput(int channels, int rate, int bits);
    // data points into the frame or into the converter until the next call.
    // False when the frame cannot be converted.
    bool Convert(const AVFrame* frame, const std::uint8_t*& data, int& bytes);
    void Reset() { swr_.reset(); }

private:
    bool Configure(const AVFrame* frame);

    int channels_ = 2, rate_ = 44100, bits_ = 16;
    AVSampleFormat outFormat_ = AV_SAMPLE_FMT_S16;
    SwrPtr swr_;
    int inFormat_ = -1, inRate_ = 0;
    AVChannelLayout inLayout_ {};
    std::vector<std::uint8_t> buffer_;
};

} // namespace audio::ffmpeg
