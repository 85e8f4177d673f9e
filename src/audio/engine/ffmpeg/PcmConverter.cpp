/*
 * Converts decoded FFmpeg frames to interleaved integer PCM with a set channel count, rate and
 * width. SetOutput fixes the target and drops any resampler. Convert hands out a frame's own data
 * when it already matches the target. Otherwise Configure builds a libswresample context, or
 * reuses one keyed by the input format, rate and layout, and Convert writes into buffer_.
 */
#include "audio/engine/ffmpeg/PcmConverter.h"

namespace audio::ffmpeg {

void PcmConverter::SetOutput(int channels, int rate, int bits)
{
    channels_ = channels;
    rate_ = rate;
    bits_ = bits;
    // A width of 32 selects S32, and every other value selects S16.
    outFormat_ = bits == 32 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16;
    // Dropping the resampler makes the next Convert build one for the new target.
    swr_.reset();
}

bool PcmConverter::Configure(const AVFrame* frame)
{
    // The context is reused while frames keep the format, rate and layout it was built for.
    if (swr_ && frame->format == inFormat_ && frame->sample_rate == inRate_
        && fflib::av_channel_layout_compare(&frame->ch_layout, &inLayout_) == 0)
        return true;
    swr_.reset();
    fflib::av_channel_layout_uninit(&inLayout_);
    AVChannelLayout in {};
    // A layout with no defined order, or one that fails the check, is replaced by the default
    // layout for the same channel count.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || !fflib::av_channel_layout_check(&frame->ch_layout))
        fflib::av_channel_layout_default(&in, frame->ch_layout.nb_channels);
    else
        fflib::av_channel_layout_copy(&in, &frame->ch_layout);
    AVChannelLayout out {};
    // An equal channel count keeps the input layout, so nothing is remixed. Otherwise the default
    // layout for channels_ makes libswresample mix up or down.
    if (in.nb_channels == channels_)
        fflib::av_channel_layout_copy(&out, &in);
    else
        fflib::av_channel_layout_default(&out, channels_);
    SwrContext* swr = nullptr;
    int rc = fflib::swr_alloc_set_opts2(&swr, &out, outFormat_, rate_, &in, static_cast<AVSampleFormat>(frame->format),
                                 frame->sample_rate, 0, nullptr);
    fflib::av_channel_layout_uninit(&in);
    fflib::av_channel_layout_uninit(&out);
    if (rc < 0 || !swr)
        return false;
    swr_.reset(swr);
    if (fflib::swr_init(swr) < 0) {
        swr_.reset();
        return false;
    }
    // The key is stored only after init succeeds, so a failed setup is tried again on the next
    // frame.
    inFormat_ = frame->format;
    inRate_ = frame->sample_rate;
    fflib::av_channel_layout_copy(&inLayout_, &frame->ch_layout);
    return true;
}

bool PcmConverter::Convert(const AVFrame* frame, const std::uint8_t*& data, int& bytes)
{
    const int frameBytes = channels_ * bits_ / 8;
    // Only format, channel count and rate are compared. S16 and S32 are interleaved, so all
    // samples sit in data[0]. Example: stereo S16 with 1152 samples gives 4608 bytes.
    if (frame->format == outFormat_ && frame->ch_layout.nb_channels == channels_ && frame->sample_rate == rate_) {
        data = frame->data[0];
        bytes = frame->nb_samples * frameBytes;
        return true;
    }
    if (frame->nb_samples <= 0 || frame->ch_layout.nb_channels <= 0 || frame->sample_rate <= 0 || !Configure(frame))
        return false;
    // The count includes samples still buffered inside the resampler, so the buffer holds all that
    // swr_convert can return. The buffer only grows.
    const int room = fflib::swr_get_out_samples(swr_.get(), frame->nb_samples);
    if (room < 0)
        return false;
    if (buffer_.size() < static_cast<size_t>(room) * frameBytes)
        buffer_.resize(static_cast<size_t>(room) * frameBytes);
    std::uint8_t* out = buffer_.data();
    const int got = fflib::swr_convert(swr_.get(), &out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    if (got < 0)
        return false;
    data = buffer_.data();
    bytes = got * frameBytes;
    return true;
}

} // namespace audio::ffmpeg
