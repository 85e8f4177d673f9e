/*
 * Builds and checks test material for the decoder tests. Signals are synthesized by the ffmpeg
 * command-line tool, started through fork and exec, and written into one temporary directory per
 * process. A reference decode uses libavformat and libavcodec directly and turns any decoder's
 * output into interleaved 16-bit samples, which MaxSampleDifference compares with what an engine
 * input gave through ReadAll. RiffWave, FormatChunk and the little-endian helpers assemble WAVE
 * images byte by byte, including damaged ones.
 */
#include "DecoderFixtures.h"

#include "audio/engine/AuInput.h"

#include <QTemporaryDir>
#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fixtures {

QString TempPath(const QString& name)
{
    // A function-local static: created on the first call, shared by every later call, and removed
    // with its files when the program exits.
    static QTemporaryDir dir;
    return dir.filePath(name);
}

// A plain fork and exec rather than QProcess: QProcess starts its child in a
// way ThreadSanitizer cannot follow, which blinds it to later locking.
bool RunFfmpeg(const QStringList& args)
{
    // Every run gets the same leading options: quiet output, no reading of stdin, and overwriting
    // of existing outputs. `owned` holds the bytes that argv points into, so it is not changed
    // once pointers are taken.
    QList<QByteArray> owned {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    for (const QString& a : args)
        owned << a.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    // execvp needs a null-terminated argument array.
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    // In the child, execvp returns only on failure. _exit then ends the child at once, without
    // running destructors or returning into the test code.
    if (child == 0) {
        ::execvp("ffmpeg", argv.data());
        ::_exit(127);
    }
    int status = 0;
    // Retries only when the wait was interrupted by a signal.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Success means a normal exit with status 0. A kill by signal, or the child's 127 after a
    // failed exec, gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString Encode(const QString& name, int channels, int rate, double seconds, const QStringList& encoderArgs)
{
    // Tones with a little noise: every code of the ADPCM tables gets used,
    // and the level stays clear of full scale.
    const QString left = "0.55*sin(2*PI*440*t)+0.2*sin(2*PI*3150*t)+0.1*(random(0)-0.5)";
    const QString right = "0.5*sin(2*PI*660*t+1)+0.25*sin(2*PI*5000*t)+0.1*(random(1)-0.5)";
    // The '|' separates per-channel expressions, so stereo gets two different signals and mono
    // gets only the left one.
    const QString expr = channels == 1 ? left : left + "|" + right;
    // For example, 2 channels, 22050 Hz and 0.6 s give "aevalsrc=<left>|<right>:s=22050:d=0.6".
    const QString source = QString("aevalsrc=%1:s=%2:d=%3").arg(expr).arg(rate).arg(seconds);
    const QString path = TempPath(name);
    // The lavfi source comes first, then the caller's encoder options, then the output path last.
    // Failure gives an empty QString.
    if (!RunFfmpeg(QStringList {"-f", "lavfi", "-i", source} + encoderArgs + QStringList {path}))
        return {};
    return path;
}

QByteArray OracleDecodeS16(const QString& path)
{
    QByteArray out;
    // Turns library logging off for the whole process, not just this decode.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return out;
    avformat_find_stream_info(fmt, nullptr);
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(fmt->streams[index]->codecpar->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, fmt->streams[index]->codecpar);
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Pulls every frame the decoder has ready. Any nonzero result, meaning more input is needed or
    // the stream has ended, stops the loop.
    auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            const int ch = frame->ch_layout.nb_channels;
            const auto format = static_cast<AVSampleFormat>(frame->format);
            const bool planar = av_sample_fmt_is_planar(format);
            // Mapping to the packed format lets both float layouts, planar and packed, take the
            // float branch. The other branch reads 16-bit integers.
            const bool isFloat = av_get_packed_sample_fmt(format) == AV_SAMPLE_FMT_FLT;
            for (int i = 0; i < frame->nb_samples; ++i)
                for (int c = 0; c < ch; ++c) {
                    // Planar data keeps each channel in its own plane at index i. Packed data
                    // interleaves in plane 0, so with 2 channels, frame 3 and channel 1 are found
                    // at index 7.
                    const int at = planar ? i : i * ch + c;
                    const std::uint8_t* plane = frame->extended_data[planar ? c : 0];
                    std::int16_t v;
                    if (isFloat) {
                        const float x = reinterpret_cast<const float*>(plane)[at];
                        // Scales to the 16-bit range, rounds to nearest, then clamps. So 1.0
                        // becomes 32768 and clamps to 32767, and -1.0 becomes exactly -32768.
                        v = static_cast<std::int16_t>(std::clamp(std::lrintf(x * 32768.0f), -32768L, 32767L));
                    } else {
                        v = reinterpret_cast<const std::int16_t*>(plane)[at];
                    }
                    // Output is interleaved in host byte order, frame after frame.
                    out.append(reinterpret_cast<const char*>(&v), 2);
                }
            av_frame_unref(frame);
        }
    };
    // Packets of other streams are dropped but still unreferenced, so the packet can be reused.
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == index && avcodec_send_packet(ctx, pkt) >= 0)
            drain();
        av_packet_unref(pkt);
    }
    // A null packet puts the decoder into draining mode, and the last drain collects the frames it
    // still held.
    avcodec_send_packet(ctx, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return out;
}

int MaxSampleDifference(const QByteArray& a, const QByteArray& b)
{
    // A length mismatch gives INT_MAX, so any tolerance check fails.
    if (a.size() != b.size())
        return INT_MAX;
    const auto* x = reinterpret_cast<const std::int16_t*>(a.constData());
    const auto* y = reinterpret_cast<const std::int16_t*>(b.constData());
    int worst = 0;
    for (qsizetype i = 0; i < a.size() / 2; ++i)
        worst = std::max(worst, std::abs(x[i] - y[i]));
    return worst;
}

QByteArray ReadAll(audio::TAuInput& input, std::uint32_t blockBytes)
{
    QByteArray all;
    // Reads are bracketed by BeginRead and EndRead. `bytes` is in/out: the block size asked for on
    // entry, the count handed out on return.
    input.BeginRead();
    for (;;) {
        std::uint8_t* data = nullptr;
        std::uint32_t bytes = blockBytes;
        input.GetData(data, bytes);
        // A null pointer or a zero count ends the read cycle. Each block is copied before the next
        // GetData call.
        if (!data || bytes == 0)
            break;
        all.append(reinterpret_cast<const char*>(data), bytes);
    }
    input.EndRead();
    return all;
}

QByteArray Le16(std::uint16_t v)
{
    char b[2];
    // Writes little-endian byte order whatever the host's order.
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

QByteArray Le32(std::uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray FloatBytes(const std::vector<float>& v)
{
    // Raw host representation, 4 bytes per float and 8 per double, with no byte-order conversion.
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size() * 4));
}

QByteArray DoubleBytes(const std::vector<double>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size() * 8));
}

QByteArray FormatChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t blockAlign,
                       std::uint16_t bits, const QByteArray& extra)
{
    // The fixed 16-byte WAVE format block, with the byte rate derived as rate*blockAlign. For
    // example, 8000 Hz with blockAlign 0 declares a byte rate of 0.
    QByteArray f = Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * blockAlign) + Le16(blockAlign) + Le16(bits);
    // With extra bytes, a 2-byte length precedes them, so Le16(505) as extra makes a 20-byte
    // chunk. Without extra bytes the length field is left out entirely.
    if (!extra.isEmpty())
        f += Le16(static_cast<std::uint16_t>(extra.size())) + extra;
    return f;
}

QByteArray RiffWave(const std::vector<Chunk>& chunks, const QByteArray& riff, const QByteArray& wave)
{
    QByteArray body = wave;
    for (const Chunk& c : chunks) {
        // SizeOverride lets the declared size disagree with the bytes actually written, which is
        // how damaged images are made.
        const std::uint32_t size = c.SizeOverride >= 0 ? static_cast<std::uint32_t>(c.SizeOverride)
                                                       : static_cast<std::uint32_t>(c.Data.size());
        body += c.Id + Le32(size) + c.Data;
        // Padding follows the real Data size, not the declared one.
        if (c.Pad && (c.Data.size() & 1))
            body += '\0';
    }
    // The RIFF size counts everything after its own field. For example, "WAVE" plus one 3-byte
    // padded chunk gives 4 + 8 + 3 + 1 = 16.
    return riff + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

} // namespace fixtures
