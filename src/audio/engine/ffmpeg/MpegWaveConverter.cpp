/*
 * Decodes a whole block of MPEG audio into one in-memory PCM wave image. FFmpeg's MP3 parser cuts
 * the bytes into packets, the decoder turns each packet into frames, and a PcmConverter turns them
 * into 16-bit interleaved PCM with the first frame's channel count and rate. All PCM is gathered
 * in one QByteArray, so memory grows with the data's length. PcmWaveHeader then puts a 44-byte
 * RIFF header in front, with sizes taken from the PCM length.
 */
#include "audio/engine/ffmpeg/MpegWaveConverter.h"

#include "audio/engine/ffmpeg/FfmpegHandles.h"
#include "audio/engine/ffmpeg/PcmConverter.h"

#include <QtEndian>

#include <cstring>

namespace audio::ffmpeg {

// Every field is little-endian at a fixed offset. The RIFF size at offset 4 counts everything
// after its own 8 bytes: the 36 remaining header bytes plus the data. Example: stereo 16-bit at
// 44100 Hz gives a 4-byte frame, a byte rate of 176400 and a block align of 4.
QByteArray PcmWaveHeader(int channels, int rate, int bits, std::uint32_t dataBytes)
{
    QByteArray h(44, '\0');
    auto put16 = [&h](int at, std::uint16_t v) { qToLittleEndian<std::uint16_t>(v, h.data() + at); };
    auto put32 = [&h](int at, std::uint32_t v) { qToLittleEndian<std::uint32_t>(v, h.data() + at); };
    const int frame = channels * bits / 8;
    std::memcpy(h.data(), "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    // A 16-byte fmt chunk with format tag 1 marks plain integer PCM.
    put32(16, 16);
    put16(20, 1);
    put16(22, static_cast<std::uint16_t>(channels));
    put32(24, static_cast<std::uint32_t>(rate));
    put32(28, static_cast<std::uint32_t>(rate * frame));
    put16(32, static_cast<std::uint16_t>(frame));
    put16(34, static_cast<std::uint16_t>(bits));
    std::memcpy(h.data() + 36, "data", 4);
    put32(40, dataBytes);
    return h;
}

QByteArray ConvertMpegToWaveImage(const QByteArray& mpegData)
{
    if (!LoadFfmpeg())
        return {};
    // The context is allocated only when a decoder exists, so a missing codec shows up as a null
    // ctx in the single check below.
    const AVCodec* codec = fflib::avcodec_find_decoder(AV_CODEC_ID_MP3);
    ParserPtr parser(fflib::av_parser_init(AV_CODEC_ID_MP3));
    CodecContextPtr ctx(codec ? fflib::avcodec_alloc_context3(codec) : nullptr);
    FramePtr frame(fflib::av_frame_alloc());
    PacketPtr packet(fflib::av_packet_alloc());
    if (!parser || !ctx || !frame || !packet || fflib::avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return {};

    // The decoder may read a little past a packet's end: keep padding behind the data.
    QByteArray input = mpegData;
    input.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));
    const auto* at = reinterpret_cast<const std::uint8_t*>(input.constData());
    int left = static_cast<int>(mpegData.size());

    QByteArray pcm;
    PcmConverter converter;
    int channels = 0, rate = 0;
    // Pulls every frame the decoder has ready. The first frame fixes channels and rate, and every
    // later frame is converted to that same shape. Each frame is unreferenced so the next receive
    // can fill it again.
    auto drain = [&] {
        while (fflib::avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            if (channels == 0) {
                channels = frame->ch_layout.nb_channels;
                rate = frame->sample_rate;
                converter.SetOutput(channels, rate, 16);
            }
            const std::uint8_t* data;
            int bytes;
            if (channels > 0 && converter.Convert(frame.get(), data, bytes))
                pcm.append(reinterpret_cast<const char*>(data), bytes);
            fflib::av_frame_unref(frame.get());
        }
    };
    bool flushed = false;
    while (!flushed) {
        // When left is 0, null input asks the parser to hand out its last buffered frame.
        const int used = fflib::av_parser_parse2(parser.get(), ctx.get(), &packet->data, &packet->size, left > 0 ? at : nullptr,
                                          left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0)
            break;
        // flushed is judged on left before this call subtracts used, so the loop runs exactly once
        // more with no input and then stops.
        flushed = left == 0;
        at += used;
        left -= used;
        if (packet->size > 0) {
            fflib::avcodec_send_packet(ctx.get(), packet.get());
            drain();
        }
    }
    // A null packet starts draining, so the following drain returns the frames the decoder still
    // holds.
    fflib::avcodec_send_packet(ctx.get(), nullptr);
    drain();
    // Only a mono or stereo result with a valid rate becomes a wave image. Anything else gives an
    // empty array, as does data that decoded to nothing.
    if (pcm.isEmpty() || channels <= 0 || channels > 2 || rate <= 0)
        return {};
    return PcmWaveHeader(channels, rate, 16, static_cast<std::uint32_t>(pcm.size())) + pcm;
}

} // namespace audio::ffmpeg
