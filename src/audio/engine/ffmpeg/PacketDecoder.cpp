/*
 * Decodes one audio stream of an open FFmpeg container into PCM. ChooseOutputFormat picks the
 * output shape from the source and a channel code, and Open builds the codec context from the
 * stream's parameters. Next then alternates between pulling frames from the decoder and reading
 * packets from the container, passing each frame through a PcmConverter. Flush must follow any
 * repositioning of the container, so that old frames are dropped and draining ends.
 */
#include "audio/engine/ffmpeg/PacketDecoder.h"

namespace audio::ffmpeg {

PcmFormat ChooseOutputFormat(int sourceChannels, int sourceRate, AVSampleFormat decoded, bool highPrecision,
                             int channelCode)
{
    // Sample width decides whether 32-bit output is possible: 32-bit integer or float decoders
    // give 4 bytes, which is more than 2, while S16 gives 2.
    const bool wide = fflib::av_get_bytes_per_sample(decoded) > 2;
    PcmFormat f;
    f.SampleRate = sourceRate;
    switch (channelCode) {
    case 0:
        // Code 0 caps the count at two, so a 6-channel source gives 2 and mono stays 1. Only here
        // does highPrecision matter; the other codes pick 32 bits from width alone.
        f.Channels = sourceChannels > 2 ? 2 : sourceChannels;
        f.Bits = highPrecision && wide ? 32 : 16;
        break;
    case 6:
    case 8:
        f.Channels = channelCode;
        f.Bits = wide ? 32 : 16;
        break;
    default:
        f.Channels = sourceChannels;
        f.Bits = wide ? 32 : 16;
        break;
    }
    return f;
}

bool PacketDecoder::Open(AVFormatContext* container, int streamIndex)
{
    container_ = container;
    stream_ = streamIndex;
    const AVCodecParameters* par = container->streams[streamIndex]->codecpar;
    const AVCodec* codec = fflib::avcodec_find_decoder(par->codec_id);
    if (!codec)
        return false;
    codec_.reset(fflib::avcodec_alloc_context3(codec));
    frame_.reset(fflib::av_frame_alloc());
    packet_.reset(fflib::av_packet_alloc());
    if (!codec_ || !frame_ || !packet_ || fflib::avcodec_parameters_to_context(codec_.get(), par) < 0)
        return false;
    // The stream's time base is copied so that the decoder reads packet timestamps in the
    // container's units.
    codec_->pkt_timebase = container->streams[streamIndex]->time_base;
    return fflib::avcodec_open2(codec_.get(), codec, nullptr) >= 0;
}

void PacketDecoder::Flush()
{
    if (codec_)
        fflib::avcodec_flush_buffers(codec_.get());
    draining_ = false;
}

bool PacketDecoder::Next(const std::uint8_t*& data, int& bytes)
{
    // Damaged packets are skipped; this many failures in a row end reading.
    constexpr int kMaxFailures = 1000;
    int failures = 0;
    for (;;) {
        // Frames already inside the decoder are taken first. A packet is read only when receive
        // reports EAGAIN, or some other error that is still under the failure limit.
        int rc = fflib::avcodec_receive_frame(codec_.get(), frame_.get());
        if (rc == 0) {
            // The frame stays referenced until the next receive, which
            // releases it: data may point into the frame's own buffer.
            const bool ok = converter_.Convert(frame_.get(), data, bytes);
            if (ok && bytes > 0)
                return true;
            // A frame that converts to zero bytes is skipped without counting. Only conversion
            // errors count toward the limit.
            if (!ok && ++failures > kMaxFailures)
                return false;
            continue;
        }
        if (rc == AVERROR_EOF) {
            lastError_ = AVERROR_EOF;
            return false;
        }
        if (rc != AVERROR(EAGAIN) && ++failures > kMaxFailures) {
            lastError_ = rc;
            return false;
        }
        // Once the null packet has been sent, EAGAIN means nothing more will come, so reading
        // ends.
        if (draining_)
            return false;
        // A read error or the container's end sends a null packet so the decoder hands out what it
        // still holds. The code is kept, and the loop returns to receive.
        rc = fflib::av_read_frame(container_, packet_.get());
        if (rc < 0) {
            lastError_ = rc;
            draining_ = true;
            fflib::avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        // Packets of other streams are only released. A send failure counts, and the packet is
        // released on both paths.
        if (packet_->stream_index == stream_ && fflib::avcodec_send_packet(codec_.get(), packet_.get()) < 0
            && ++failures > kMaxFailures) {
            fflib::av_packet_unref(packet_.get());
            return false;
        }
        fflib::av_packet_unref(packet_.get());
    }
}

} // namespace audio::ffmpeg
