/*
 * Decodes the MP3 data between two stream offsets to 16-bit PCM through FFmpeg's MP3 parser and
 * decoder. Open first runs the parser alone over the whole range to count sample frames. It then
 * restarts with the decoder opened and decodes one frame to learn the channels and rate. Restart
 * resets the parser, codec and input state and seeks back to begin. Refill reads blocks,
 * NextPacket carves packets out of them, DecodeMore turns packets into converted bytes in
 * pending_, and Read copies those bytes out.
 */
#include "audio/engine/ffmpeg/MpegDataDecoder.h"

#include "base/Stream.h"

#include <algorithm>
#include <cstring>

namespace audio::ffmpeg {

namespace {
constexpr int kInputBlock = 64 * 1024;
}

// An end below begin is raised to begin, which gives an empty range.
MpegDataDecoder::MpegDataDecoder(base::Stream& stream, std::int64_t begin, std::int64_t end)
    : stream_(stream), begin_(begin), end_(std::max(begin, end))
{
}

bool MpegDataDecoder::Open()
{
    if (!LoadFfmpeg() || !Restart(false))
        return false;
    // The parser alone finds every frame, so the length is known before
    // playing without decoding anything.
    std::int64_t frames = 0;
    while (NextPacket())
        frames += parser_->duration > 0 ? parser_->duration : codec_->frame_size;
    if (frames <= 0 || !Restart(true) || !DecodeMore())
        return false;
    frames_ = frames;
    // Only mono or stereo with a known rate is accepted.
    return channels_ >= 1 && channels_ <= 2 && rate_ > 0;
}

bool MpegDataDecoder::Restart(bool decode)
{
    const AVCodec* codec = fflib::avcodec_find_decoder(AV_CODEC_ID_MP3);
    // The parser and codec context are replaced on every restart, while the frame and packet are
    // reused.
    parser_.reset(fflib::av_parser_init(AV_CODEC_ID_MP3));
    codec_.reset(codec ? fflib::avcodec_alloc_context3(codec) : nullptr);
    if (!frame_)
        frame_.reset(fflib::av_frame_alloc());
    if (!packet_)
        packet_.reset(fflib::av_packet_alloc());
    if (!parser_ || !codec_ || !frame_ || !packet_ || (decode && fflib::avcodec_open2(codec_.get(), codec, nullptr) < 0))
        return false;
    input_.assign(kInputBlock + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    inputUsed_ = inputLength_ = 0;
    endOfData_ = parserFlushed_ = decoderFlushed_ = false;
    pending_.clear();
    pendingUsed_ = 0;
    position_ = begin_;
    return stream_.Seek(begin_, base::SeekOrigin::Begin) == begin_;
}

bool MpegDataDecoder::Refill()
{
    // This reads at most one 64 KiB block and never past end_: with 10000 bytes left, want is
    // 10000.
    const std::int64_t want = std::min<std::int64_t>(kInputBlock, end_ - position_);
    std::int64_t got = 0;
    while (got < want) {
        const std::int64_t n = stream_.Read(input_.data() + got, want - got);
        if (n <= 0)
            break;
        got += n;
    }
    position_ += got;
    inputUsed_ = 0;
    inputLength_ = static_cast<int>(got);
    // The decoder may read a little past a packet that lies in this block.
    std::memset(input_.data() + inputLength_, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    // A read of zero bytes marks the end, and NextPacket then flushes the parser.
    endOfData_ = got == 0;
    return got > 0;
}

bool MpegDataDecoder::NextPacket()
{
    for (;;) {
        if (inputUsed_ == inputLength_ && !endOfData_)
            Refill();
        // When no input is left, one call with null data drains the parser's last frame, and after
        // that NextPacket returns false.
        const bool flush = inputUsed_ == inputLength_;
        if (flush && parserFlushed_)
            return false;
        std::uint8_t* data = nullptr;
        int size = 0;
        const int used = fflib::av_parser_parse2(parser_.get(), codec_.get(), &data, &size,
                                                 flush ? nullptr : input_.data() + inputUsed_,
                                                 flush ? 0 : inputLength_ - inputUsed_, AV_NOPTS_VALUE,
                                                 AV_NOPTS_VALUE, 0);
        if (used < 0)
            return false;
        parserFlushed_ = flush;
        inputUsed_ += flush ? 0 : used;
        if (size > 0) {
            packet_->data = data;
            packet_->size = size;
            return true;
        }
    }
}

bool MpegDataDecoder::DecodeMore()
{
    for (;;) {
        const int received = fflib::avcodec_receive_frame(codec_.get(), frame_.get());
        if (received == 0) {
            // The first decoded frame fixes the channels and rate, and the converter is set to
            // output 16-bit samples at those values.
            if (channels_ == 0) {
                channels_ = frame_->ch_layout.nb_channels;
                rate_ = frame_->sample_rate;
                converter_.SetOutput(channels_, rate_, 16);
            }
            const std::uint8_t* data = nullptr;
            int bytes = 0;
            const bool converted = channels_ > 0 && converter_.Convert(frame_.get(), data, bytes);
            if (converted && bytes > 0)
                pending_.assign(data, data + bytes);
            fflib::av_frame_unref(frame_.get());
            if (converted && bytes > 0) {
                pendingUsed_ = 0;
                return true;
            }
            continue;
        }
        if (received != AVERROR(EAGAIN))
            return false; // the end after the flush, or a decoder that failed
        // When packets run out, a null packet is sent once to drain the decoder, and the decoder's
        // end then returns false above.
        if (NextPacket()) {
            fflib::avcodec_send_packet(codec_.get(), packet_.get()); // a damaged frame is skipped
        } else if (!decoderFlushed_) {
            fflib::avcodec_send_packet(codec_.get(), nullptr);
            decoderFlushed_ = true;
        } else {
            return false;
        }
    }
}

int MpegDataDecoder::Read(std::uint8_t* out, int capacity)
{
    int done = 0;
    while (done < capacity) {
        // pending_ is refilled from the decoder whenever it is used up, so a short return means
        // the data has ended.
        if (pendingUsed_ == pending_.size() && !DecodeMore())
            break;
        const int n = static_cast<int>(std::min<std::size_t>(capacity - done, pending_.size() - pendingUsed_));
        std::memcpy(out + done, pending_.data() + pendingUsed_, static_cast<std::size_t>(n));
        pendingUsed_ += static_cast<std::size_t>(n);
        done += n;
    }
    return done;
}

} // namespace audio::ffmpeg
