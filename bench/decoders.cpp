// Decoding speed of the wave input (its own ADPCM decoders, float data, MP3
// data in a wave file), of the MP3 input (plain, and behind a tag with a
// large cover) and of the input for FLAC, Opus and AAC songs, each against a bare FFmpeg open-and-decode loop over the same
// file in the same run. Prints the time ratios (ours / FFmpeg) after the table.
#include "audio/engine/WMIn.h"
#include "audio/engine/WaveIn.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <map>
#include <string>

namespace {

// One temporary folder for every fixture of the run. The function-local static is created on the
// first call, so all fixtures land in the same place. QTemporaryDir deletes it with everything in
// it when the program exits.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Sixty seconds of a stereo 44.1 kHz test signal in the given encoding.
QString Fixture(const QString& name, const QStringList& encoder)
{
    // A fixture that already exists is returned at once, so each file is encoded only once per run
    // even though several benchmarks ask for it. It is always encoded before the timed loop of the
    // benchmark that first needs it.
    const QString path = Folder().filePath(name);
    if (QFile::exists(path))
        return path;
    QProcess p;
    // The encoder arguments are placed between the lavfi source and the output path. The source
    // has a 440 Hz sine with a little noise on the left channel and a 660 Hz sine on the right, at
    // 44100 Hz for 60 s. The call waits up to five minutes for ffmpeg.
    p.start("ffmpeg", QStringList {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                   "aevalsrc=0.5*sin(2*PI*440*t)+0.1*(random(0)-0.5)|0.4*sin(2*PI*660*t):s=44100:d=60"}
                + encoder + QStringList {path});
    p.waitForFinished(300000);
    return path;
}

// A still image of noise: a JPEG of about 2.3 MB, as large scanned covers are.
QString CoverImage()
{
    // Generated once per run, like the fixtures. The picture has random luma and neutral chroma,
    // and is written as a single frame at high JPEG quality. Noise barely compresses, which is
    // what makes the file this large.
    const QString path = Folder().filePath("cover.jpg");
    if (!QFile::exists(path)) {
        QProcess p;
        p.start("ffmpeg", QStringList {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                       "nullsrc=s=1920x1620,geq=lum='random(1)*255':cb=128:cr=128", "-frames:v", "1",
                                       "-q:v", "2", path});
        p.waitForFinished(300000);
    }
    return path;
}

// Five seconds of MP3 behind an ID3v2 tag that holds that cover.
QString CoverMp3File()
{
    // Like Fixture, the file is generated only once per run.
    const QString path = Folder().filePath("cover.mp3");
    if (QFile::exists(path))
        return path;
    QProcess p;
    // The first input gives the audio and the second the cover. "-c:v copy" puts the JPEG into the
    // ID3v2.3 tag unchanged, so the whole image sits before the first MP3 frame.
    p.start("ffmpeg", QStringList {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                   "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):s=44100:d=5", "-i", CoverImage(),
                                   "-map", "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-b:a", "192k", "-c:v", "copy",
                                   "-id3v2_version", "3", "-metadata", "title=Cover", path});
    p.waitForFinished(300000);
    return path;
}

// The ADPCM fixtures use 2048-byte blocks. Each file's name keeps it apart in the shared folder.
QString ImaFile() { return Fixture("ima.wav", {"-c:a", "adpcm_ima_wav", "-block_size", "2048"}); }
// "-f wav" forces the WAV container around the MP3 stream, so this file is MP3 data that the wave
// input has to take.
QString Mp3WaveFile() { return Fixture("mp3.wav", {"-c:a", "libmp3lame", "-b:a", "192k", "-f", "wav"}); }
QString FloatWaveFile() { return Fixture("float.wav", {"-c:a", "pcm_f32le"}); }
QString MsFile() { return Fixture("ms.wav", {"-c:a", "adpcm_ms", "-block_size", "2048"}); }
QString Mp3File() { return Fixture("music.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}); }
QString FlacFile() { return Fixture("music.flac", {"-c:a", "flac"}); }
QString OpusFile() { return Fixture("music.opus", {"-c:a", "libopus", "-b:a", "128k"}); }
QString AacFile() { return Fixture("music.m4a", {"-c:a", "aac", "-b:a", "192k"}); }

// A bare FFmpeg decode loop: demux, decode, nothing else.
std::int64_t FfmpegDecode(const QString& path)
{
    // Returns the samples per channel that were decoded (the sum of nb_samples), which is the same
    // unit as the frame count of InputDecode. Returns 0 when the file cannot be opened.
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return 0;
    avformat_find_stream_info(fmt, nullptr);
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(fmt->streams[index]->codecpar->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, fmt->streams[index]->codecpar);
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::int64_t samples = 0;
    // After each packet is sent, every frame the decoder has ready is drained before the next
    // read. Packets of other streams, such as an attached cover, are skipped but still released.
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == index && avcodec_send_packet(ctx, pkt) >= 0)
            while (avcodec_receive_frame(ctx, frame) == 0) {
                samples += frame->nb_samples;
                av_frame_unref(frame);
            }
        av_packet_unref(pkt);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return samples;
}

// Pulls the whole file through the input's read interface. Each GetData call asks for up to 16384
// bytes and gets back a pointer and a count in place. A null pointer or a zero count ends the
// file.
std::int64_t InputDecode(audio::TAuFileIn& in, const QString& path)
{
    in.SetFileName(path);
    in.BeginRead();
    std::int64_t bytes = 0;
    for (;;) {
        std::uint8_t* data = nullptr;
        std::uint32_t n = 16384;
        in.GetData(data, n);
        if (!data || n == 0)
            break;
        // Touching one byte of each block keeps the compiler from dropping reads whose data is
        // never used.
        benchmark::DoNotOptimize(data[0]);
        bytes += n;
    }
    // Bytes are turned into frames. For example, 60 s of 16-bit stereo at 44100 Hz is 10,584,000
    // bytes; divided by 2 × 2 bytes that gives 2,646,000 frames. A format under 8 bits per sample
    // gives a frame size of 0, and the result is then 0.
    const std::int64_t frame = std::int64_t(in.Channels()) * (in.BitsPerSample() / 8);
    in.EndRead();
    return frame > 0 ? bytes / frame : 0;
}

// The fixture is built before the timed loop, so ffmpeg's encoding is never counted. A single
// input object is reopened in every iteration. The "frames" counter keeps the last iteration's
// count, so it can be compared with FFmpeg's count for the same file.
template <class Input>
void Ours(benchmark::State& state, QString (*file)())
{
    const QString path = file();
    Input in;
    std::int64_t frames = 0;
    for (auto _ : state)
        frames = InputDecode(in, path);
    state.counters["frames"] = static_cast<double>(frames);
}

void WaveIn(benchmark::State& state, QString (*file)()) { Ours<audio::TWaveIn>(state, file); }
void MP3In(benchmark::State& state, QString (*file)()) { Ours<audio::TMP3In>(state, file); }
// The input the music player opens FLAC, Ogg, Opus and M4A songs with.
void WMIn(benchmark::State& state, QString (*file)()) { Ours<audio::TWMIn>(state, file); }

// The FFmpeg side of each pair. Its setup and counter are the same as in Ours, so the two rows
// differ only in the decoder.
void Ffmpeg(benchmark::State& state, QString (*file)())
{
    const QString path = file();
    std::int64_t frames = 0;
    for (auto _ : state)
        frames = FfmpegDecode(path);
    state.counters["frames"] = static_cast<double>(frames);
}

// Each case is registered as a pair, ours and then FFmpeg, on the same capture name. That yields
// names such as "WaveIn/ima" and "Ffmpeg/ima", which main pairs by name. MinTime adds a
// "/min_time:…" suffix to each name, and the reporter removes it.
BENCHMARK_CAPTURE(WaveIn, ima, ImaFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(Ffmpeg, ima, ImaFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(WaveIn, ms, MsFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(Ffmpeg, ms, MsFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(MP3In, mp3, Mp3File)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(Ffmpeg, mp3, Mp3File)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(MP3In, cover, CoverMp3File)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(Ffmpeg, cover, CoverMp3File)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(WaveIn, mp3wav, Mp3WaveFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(Ffmpeg, mp3wav, Mp3WaveFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(WaveIn, float, FloatWaveFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(Ffmpeg, float, FloatWaveFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(WMIn, flac, FlacFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(Ffmpeg, flac, FlacFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(WMIn, opus, OpusFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(Ffmpeg, opus, OpusFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(WMIn, aac, AacFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(Ffmpeg, aac, AacFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Collects each run's time per iteration, so the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The console table is printed first, then the times are recorded. Only iteration runs are
    // kept, so aggregate rows from repetitions are ignored. Cutting at "/min_time" turns
    // "WaveIn/ima/min_time:2.000" into "WaveIn/ima". The adjusted times are per iteration in the
    // benchmark's unit. A later run of the same name overwrites an earlier one.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) {
                std::string name = r.benchmark_name();
                name = name.substr(0, name.find("/min_time"));
                times[name] = r.GetAdjustedRealTime();
                cpuTimes[name] = r.GetAdjustedCPUTime();
            }
    }
    // The machine is shared: CPU time is the steadier figure, both are shown.
    std::map<std::string, double> times, cpuTimes;
};

} // namespace

int main(int argc, char** argv)
{
    // Silences libav's log for the whole run, so decoder warnings do not break up the table.
    av_log_set_level(AV_LOG_QUIET);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Maps each case to the prefix of our benchmark for it. The list below fixes the order in
    // which the ratios are printed.
    const std::map<std::string, std::string> inputs {
        {"ima", "WaveIn/"}, {"ms", "WaveIn/"}, {"mp3", "MP3In/"}, {"cover", "MP3In/"}, {"mp3wav", "WaveIn/"},
        {"float", "WaveIn/"}, {"flac", "WMIn/"}, {"opus", "WMIn/"}, {"aac", "WMIn/"},
    };
    for (const std::string kind : {"ima", "ms", "mp3", "cover", "mp3wav", "float", "flac", "opus", "aac"}) {
        const std::string ours = inputs.at(kind) + kind;
        const std::string base = std::string("Ffmpeg/") + kind;
        // A ratio is printed only when both benchmarks of the pair ran, so a filter that selects
        // one of them skips that line. Above 1 means ours is slower: for example, 12 ms against 10
        // ms prints 1.200.
        if (reporter.times.count(ours) && reporter.times.count(base))
            std::printf("%-6s ratio ours/ffmpeg: cpu %.3f, real %.3f\n", kind.c_str(), reporter.cpuTimes[ours] / reporter.cpuTimes[base],
                        reporter.times[ours] / reporter.times[base]);
    }
    return 0;
}
