#pragma once
#include "audio/engine/ffmpeg/FfmpegHandles.h"
#include "audio/engine/ffmpeg/PcmConverter.h"

#include <cstdint>
#include <vector>

namespace base { class Stream; }

// MPEG Layer-3 data found in a wave file, decoded to 16-bit PCM with
// FFmpeg's MP3 decoder block by block as it plays: memory stays the same
// whatever the length of the file.
namespace audio::ffmpeg {

class MpegDataDecoder {
public:
    // Decodes the stream's bytes from begin up to end; the stream is read
    // only through this object while it lives.
    MpegDataDecoder(base::Stream& stream, std::int64_t begin, std::int64_t end);
    MpegDataDecoder(const MpegDataDecoder&) = delete;
    MpegDataDecoder& operator=(const MpegDataDecoder&) = delete;

    // Counts the data's sample frames in a pass that only parses, then
    // decodes the first frame to learn the format. False when FFmpeg is
    // missing or nothing decodes to one or two channels.
    bool Open();
    int Channels() const { return channels_; }
    int Rate() const { return rate_; }
    std::int64_t Frames() const { return frames_; }

    // Fills out with up to capacity bytes of interleaved 16-bit PCM, in whole
    // frames when capacity is; 0 at the end of the data.
    int Read(std::uint8_t* out, int capacity);

private:
    bool Restart(bool decode);
    bool Refill();
    bool NextPacket();
    bool DecodeMore();

    base::Stream& stream_;
    std::int64_t begin_, end_, position_ = 0;
    ParserPtr parser_;
    CodecContextPtr codec_;
    FramePtr frame_;
    PacketPtr packet_;
    PcmConverter converter_;
    std::vector<std::uint8_t> input_; // a block of the data, zero padding behind it
    int inputUsed_ = 0, inputLength_ = 0;
    bool endOfData_ = false, parserFlushed_ = false, decoderFlushed_ = false;
    std::vector<std::uint8_t> pending_; // decoded PCM not handed out yet
    std::size_t pendingUsed_ = 0;
    int channels_ = 0, rate_ = 0;
    std::int64_t frames_ = 0;
};

} // namespace audio::ffmpeg
