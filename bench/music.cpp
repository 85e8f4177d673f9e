// The music player's timing and cost, on the main screen with a device that
// notes when each playback starts:
//  - songs one after another with repeat mode 2 (WAV songs, and MP3 songs
//    with a tag and a cover): the samples inserted at each join, and the
//    cost of the switch (the main screen's time in its handlers, the
//    process's CPU per second of music), songs joined without a gap against
//    the switch that stops the output and runs it again; for the latter also
//    the time from the last byte of one song at the device to the first
//    byte of the next;
//  - Right arrow during playback: from the key to the first byte of the new
//    song at the device;
//  - CPU and memory while a long MP3 plays, against a bare FFmpeg decode of
//    the same file, each in a process of its own.
//
//   bench_music
#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WMIn.h"
#include "audio/engine/device/NullDevice.h"
#include "platform/Monitors.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "shell/ShellState.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <sys/resource.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace dev = audio::device;

// When each buffer began to play and how much the log held then.
struct PlayStarts {
    // Guards both vectors. Entries are appended from whichever thread calls Play, and they are
    // read from the main thread. Entry i of times and entry i of logSizes describe the same
    // playback.
    std::mutex lock;
    std::vector<Clock::time_point> times;
    std::vector<qsizetype> logSizes;
};

// A buffer of the capture device that notes the moment it starts playing.
class TimedBuffer final : public dev::SoundBuffer {
public:
    TimedBuffer(std::unique_ptr<dev::SoundBuffer> inner, std::shared_ptr<dev::CaptureLog> log,
                std::shared_ptr<PlayStarts> starts)
        : inner_(std::move(inner)), log_(std::move(log)), starts_(std::move(starts))
    {
    }
    std::uint32_t Size() const override { return inner_->Size(); }
    const dev::WaveFormat& Format() const override { return inner_->Format(); }
    std::uint32_t Flags() const override { return inner_->Flags(); }
    std::uint32_t Lock(std::uint32_t o, std::uint32_t b, void** p1, std::uint32_t* b1, void** p2,
                       std::uint32_t* b2) override
    {
        return inner_->Lock(o, b, p1, b1, p2, b2);
    }
    std::uint32_t Unlock(void* p1, std::uint32_t b1, void* p2, std::uint32_t b2) override
    {
        return inner_->Unlock(p1, b1, p2, b2);
    }
    std::uint32_t GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) override
    {
        return inner_->GetCurrentPosition(play, write);
    }
    std::uint32_t SetCurrentPosition(std::uint32_t position) override { return inner_->SetCurrentPosition(position); }
    // The log size is sampled before Play is forwarded, so it marks the offset in the capture log
    // where this buffer's bytes begin. The time is taken after Play returns.
    std::uint32_t Play(bool looping) override
    {
        const qsizetype before = log_->Bytes().size();
        const std::uint32_t result = inner_->Play(looping);
        // Only the first Play of a buffer is recorded, so each buffer adds at most one entry.
        // Starts() therefore counts buffers that have started playing.
        if (!started_) {
            started_ = true;
            std::lock_guard guard(starts_->lock);
            starts_->times.push_back(Clock::now());
            starts_->logSizes.push_back(before);
        }
        return result;
    }
    std::uint32_t Stop() override { return inner_->Stop(); }
    std::uint32_t SetVolume(std::int32_t volume) override { return inner_->SetVolume(volume); }
    std::uint32_t SetNotificationPositions(const std::vector<dev::NotifyPosition>& positions) override
    {
        return inner_->SetNotificationPositions(positions);
    }

private:
    std::unique_ptr<dev::SoundBuffer> inner_;
    std::shared_ptr<dev::CaptureLog> log_;
    std::shared_ptr<PlayStarts> starts_;
    bool started_ = false;
};

// Every buffer the output creates is wrapped in a TimedBuffer. The NullDevice inside is given the
// same capture log whose size each buffer samples.
class TimedDevice final : public dev::SoundDevice {
public:
    TimedDevice(std::shared_ptr<dev::CaptureLog> log, std::shared_ptr<PlayStarts> starts)
        : inner_(log), log_(std::move(log)), starts_(std::move(starts))
    {
    }
    std::uint32_t CreateSoundBuffer(const dev::BufferDescription& d, std::unique_ptr<dev::SoundBuffer>& buffer) override
    {
        std::unique_ptr<dev::SoundBuffer> inner;
        const std::uint32_t result = inner_.CreateSoundBuffer(d, inner);
        // When creation fails, the caller's buffer is left as it was and the device's error code
        // is passed back.
        if (result == dev::DS_OK)
            buffer = std::make_unique<TimedBuffer>(std::move(inner), log_, starts_);
        return result;
    }
    QString Kind() const override { return QStringLiteral("capture"); }

private:
    dev::NullDevice inner_;
    std::shared_ptr<dev::CaptureLog> log_;
    std::shared_ptr<PlayStarts> starts_;
};

bool RunFfmpeg(const QStringList& args)
{
    QProcess p;
    p.start("ffmpeg", QStringList { "-hide_banner", "-loglevel", "error", "-nostdin", "-y" } + args);
    // True only when ffmpeg finished within ten minutes and exited with status 0.
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

// A tone that never touches zero, so a song's last byte is its last non-zero one.
bool WriteTone(const QString& path, int hertz, double seconds, const QStringList& codec)
{
    // The value stays between 0.1 and 0.5 and never reaches zero. The same tone goes on both
    // channels.
    const QString expr = QString("0.3+0.2*sin(2*PI*%1*t)").arg(hertz);
    return RunFfmpeg(QStringList { "-f", "lavfi", "-i", QString("aevalsrc=%1|%1:s=44100:d=%2").arg(expr).arg(seconds) }
                     + codec + QStringList { path });
}

// Writes 7 bits per byte, most significant first, with the top bit of each byte clear. For
// example, 300 becomes 00 00 02 2C, since 2 × 128 + 44 = 300. Bits above the 28th are lost.
QByteArray Syncsafe(quint32 v)
{
    QByteArray b;
    for (int shift : { 21, 14, 7, 0 })
        b += char((v >> shift) & 0x7F);
    return b;
}

// Puts an ID3v2.3 tag with a title and a 500 x 500 JPEG cover before an MP3.
void AddTagWithCover(const QString& path, int variant)
{
    QImage cover(500, 500, QImage::Format_RGB32);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x)
            cover.setPixel(x, y, qRgb((x * 7 + variant * 40) & 255, (y * 3) & 255, (x ^ y) & 255));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "JPEG", 90);
    // The leading zero byte selects ISO-8859-1 text encoding for the TIT2 frame.
    QByteArray title = QByteArray(1, '\0') + "Song " + QByteArray::number(variant);
    // The APIC body is laid out as: text encoding 0, the NUL-terminated MIME type, picture type 3
    // (front cover), an empty NUL-terminated description, then the JPEG bytes.
    QByteArray apic = QByteArray(1, '\0') + "image/jpeg" + QByteArray(1, '\0') + '\x03' + QByteArray(1, '\0') + jpeg;
    // An ID3v2.3 frame header is a 4-byte id, then the data size as a plain big-endian integer
    // (frame sizes in 2.3 are not syncsafe), then two zero flag bytes.
    const auto frame = [](const char* id, const QByteArray& data) {
        QByteArray size(4, '\0');
        qToBigEndian(quint32(data.size()), size.data());
        return QByteArray(id) + size + QByteArray(2, '\0') + data;
    };
    const QByteArray body = frame("TIT2", title) + frame("APIC", apic);
    QFile f(path);
    // The whole file is read before it is truncated, because the tag must be written ahead of the
    // original audio.
    f.open(QIODevice::ReadOnly);
    const QByteArray audio = f.readAll();
    f.close();
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The 10-byte header is "ID3", version 3.0 and zero flags, then the syncsafe size of the body,
    // which excludes the header itself. The audio follows unchanged.
    f.write(QByteArray("ID3\x03\x00\x00", 6) + Syncsafe(quint32(body.size())) + body + audio);
}

struct Screen {
    QTemporaryDir appFolder;
    std::unique_ptr<TfrmKivora> main;
    std::shared_ptr<dev::CaptureLog> log = std::make_shared<dev::CaptureLog>();
    std::shared_ptr<PlayStarts> starts = std::make_shared<PlayStarts>();

    // The settings file is written into appFolder before TfrmKivora is constructed on that same
    // folder.
    explicit Screen(const QString& songs)
    {
        TSettings record {};
        SetDefaultSettings(record);
        record.AudioFolder.Set(songs);
        record.BackgroundImageFolder.Set(songs);
        record.AudioRepeatMode = 2;
        record.ShowAlbumArt = -1;
        record.AlbumArtMode = 4;
        record.Reflection = -1;
        (void)WriteSettings(record, appFolder.path() + "/Kivora.ini");
        main = std::make_unique<TfrmKivora>(appFolder.path());
        MonitorTable[1] = { 1920, 1080, 1 };
        main->FormActivate();
        // The opener is installed after FormActivate. Each device open creates a new TimedDevice,
        // but all of them share this Screen's log and starts. One capture therefore accumulates
        // every playback in order, and the captured shared_ptrs keep both alive as long as the
        // opener lives.
        main->DXAudioOut1->DeviceOpener = [log = log, starts = starts](const dev::DeviceEntry&, int,
                                                                       std::unique_ptr<dev::SoundDevice>& device) {
            device = std::make_unique<TimedDevice>(log, starts);
            return dev::DS_OK;
        };
    }

    // Processes Qt events in slices of at most 2 ms, with a 200 µs sleep between them, until
    // done() is true or the timeout passes. It does not say which of the two ended it, so callers
    // check their condition again afterwards.
    void PumpUntil(const std::function<bool()>& done, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < timeoutMs) {
            QApplication::processEvents(QEventLoop::AllEvents, 2);
            QThread::usleep(200);
        }
    }

    size_t Starts()
    {
        std::lock_guard guard(starts->lock);
        return starts->times.size();
    }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// values is taken by copy, so sorting does not touch the caller's vector. The median is the upper
// middle for an even count. The last figure is median / aim: for example, a 40 ms median against a
// 50 ms aim prints 0.80x.
void Summarise(const char* what, std::vector<double> values, double aim)
{
    if (values.empty()) {
        std::printf("%-44s none measured\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    std::printf("%-44s n=%2zu  median %6.1f ms  mean %6.1f ms  max %6.1f ms  (aim < %.0f ms: %.2fx of the aim)\n", what,
                values.size(), values[values.size() / 2], mean, values.back(), aim, values[values.size() / 2] / aim);
}

// Runs of silent frames (both channels zero) between the first and the last
// sound of a capture: the songs' tones never touch zero, so each was inserted.
std::vector<int> InsertedSilences(const QByteArray& bytes, int frameBytes)
{
    // A trailing partial frame is ignored by the integer division. Leading and trailing silence is
    // trimmed first, then the length of each silent run in between is collected. For frames
    // [0,0,a,0,0,0,a,0], first is 2, last is 6, and one run of 3 is returned. An empty or
    // all-silent capture returns no runs.
    const qsizetype frames = bytes.size() / frameBytes;
    auto silent = [&](qsizetype f) {
        for (int b = 0; b < frameBytes; ++b)
            if (bytes[f * frameBytes + b] != 0)
                return false;
        return true;
    };
    qsizetype first = 0, last = frames - 1;
    while (first < frames && silent(first))
        ++first;
    while (last > first && silent(last))
        --last;
    std::vector<int> runs;
    for (qsizetype f = first; f <= last;) {
        if (!silent(f)) {
            ++f;
            continue;
        }
        qsizetype end = f;
        while (end <= last && silent(end))
            ++end;
        runs.push_back(int(end - f));
        f = end;
    }
    return runs;
}

double CpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // User plus system time of the whole process, in seconds.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Songs played one after another by repeat mode 2, joined without a gap or
// (gapless false) switched by stopping the output and running it again.
struct Switches {
    int joins = 0;
    // Silences are counted in frames, across all channels of a frame.
    std::vector<int> silences;  // inserted silent frames, per run of them
    std::vector<double> lastToFirstMs; // stop-and-run switches only
    std::vector<double> handlerMs; // the main screen's time in its song-switch handlers, per switch
    double cpuPerAudioSecond = 0;
};

// Each call builds its own Screen, so the capture log and the play starts hold only this sequence
// of songs.
Switches PlaySwitches(const QString& songs, int switches, bool gapless)
{
    Screen s(songs);
    Switches result;
    audio::TDXAudioOut& out = *s.main->DXAudioOut1;
    // Timed before the first run: the playback thread reads the handlers.
    auto timed = [&result](audio::TNotifyEvent inner, bool counts) {
        return [&result, inner, counts](audio::TComponent* sender) {
            const Clock::time_point begin = Clock::now();
            inner(sender);
            const double ms = Ms(Clock::now() - begin);
            if (counts || result.handlerMs.empty())
                result.handlerMs.push_back(ms);
            else
                result.handlerMs.back() += ms;
        };
    };
    if (gapless) {
        // Preparing the next song and taking it over when heard: one switch.
        out.OnNeedNext = timed(out.OnNeedNext, true);
        const audio::TNotifyEvent heard = timed(out.OnNextStarted, false);
        out.OnNextStarted = [&result, heard](audio::TComponent* sender) {
            heard(sender);
            ++result.joins;
        };
    } else {
        // With no OnNeedNext the next song is not prepared ahead. Each song end goes through
        // OnDone, whose timed call counts as one switch.
        out.OnNeedNext = nullptr;
        out.OnDone = timed(out.OnDone, true);
    }
    const double cpuBefore = CpuSeconds();
    const Clock::time_point began = Clock::now();
    s.main->StartMusic();
    // Without a gap, the wait ends after the given number of joins. Otherwise it ends once more
    // than that many playbacks have started, which is the first song plus one per switch. In both
    // cases it gives up after 120 s.
    s.PumpUntil([&] { return gapless ? result.joins >= switches : s.Starts() > size_t(switches); }, 120000);
    // The wall time since StartMusic is taken as the seconds of music played. The CPU reading
    // comes after SetScreenMode(0), so that call's cost is included as well.
    const double audioSeconds = std::chrono::duration<double>(Clock::now() - began).count();
    s.main->SetScreenMode(0);
    result.cpuPerAudioSecond = (CpuSeconds() - cpuBefore) / audioSeconds;
    if (!gapless)
        result.joins = int(s.Starts()) - 1;
    const QByteArray bytes = s.log->Bytes();
    result.silences = InsertedSilences(bytes, s.log->Format().BlockAlign);
    // For 44.1 kHz 16-bit stereo this is 176400 / 1000 = 176.4 bytes per ms.
    const double bytesPerMs = s.log->Format().AvgBytesPerSec / 1000.0;
    std::lock_guard guard(s.starts->lock);
    // This runs only for stop-and-run. Playback i owns the log bytes from logSizes[i] up to
    // logSizes[i+1]. The time between two starts, minus the duration of playback i's data up to
    // its last non-zero byte, is the gap after that song's last sound. For example, starts 1080 ms
    // apart with 1000 ms of data give 80 ms.
    for (size_t i = 0; !gapless && i + 1 < s.starts->times.size(); ++i) {
        // The song's last byte: the last non-zero one of its playback.
        qsizetype last = s.starts->logSizes[i + 1] - 1;
        while (last > s.starts->logSizes[i] && bytes[last] == 0)
            --last;
        const double dataMs = double(last + 1 - s.starts->logSizes[i]) / bytesPerMs;
        result.lastToFirstMs.push_back(Ms(s.starts->times[i + 1] - s.starts->times[i]) - dataMs);
    }
    return result;
}

void ReportSwitches(const char* what, const Switches& gapless, const Switches& switched)
{
    auto inserted = [](const Switches& r) {
        // The total and the longest run are counted in frames, although the printed line calls
        // them samples.
        long total = 0;
        int most = 0;
        for (int run : r.silences) {
            total += run;
            most = std::max(most, run);
        }
        std::printf("    %d joins: %ld silent samples inserted in all (%zu runs, longest %d)\n", r.joins, total,
                    r.silences.size(), most);
    };
    std::printf("  %s\n", what);
    std::printf("   without a gap:\n");
    inserted(gapless);
    std::printf("   stop and run again:\n");
    inserted(switched);
    // The aim is 50 ms of handler time per switch, and 150 ms from the last byte of one song to
    // the first of the next.
    Summarise("    UI thread per switch, without a gap", gapless.handlerMs, 50);
    Summarise("    UI thread per switch, stop and run", switched.handlerMs, 50);
    Summarise("    last byte to first byte, stop and run", switched.lastToFirstMs, 150);
    std::printf("    CPU per second of music: without a gap %.2f %%, stop and run %.2f %% of one core (%.2fx)\n",
                gapless.cpuPerAudioSecond * 100, switched.cpuPerAudioSecond * 100,
                gapless.cpuPerAudioSecond / std::max(switched.cpuPerAudioSecond, 1e-9));
}

// From a Right arrow to the first byte of the new song.
std::vector<double> RightArrowLatencies(const QString& songs, int presses)
{
    Screen s(songs);
    s.main->StartMusic();
    // Waits up to 10 s for the first song to reach the device before pressing anything.
    s.PumpUntil([&] { return s.Starts() >= 1; }, 10000);
    std::vector<double> latencies;
    for (int i = 0; i < presses; ++i) {
        // Lets the current song play for 400 ms before each press.
        s.PumpUntil([] { return false; }, 400);
        const size_t before = s.Starts();
        int key = vk::Right;
        const Clock::time_point pressed = Clock::now();
        s.main->FormKeyDown(key, Qt::NoModifier);
        s.PumpUntil([&] { return s.Starts() > before; }, 5000);
        std::lock_guard guard(s.starts->lock);
        // times[before] is the first start after the press. A press with no new start within 5 s
        // is dropped, so n can be smaller than presses.
        if (s.starts->times.size() > before)
            latencies.push_back(Ms(s.starts->times[before] - pressed));
    }
    s.main->SetScreenMode(0);
    return latencies;
}

struct Cost {
    double cpuSeconds = 0;
    double audioSeconds = 0;
    long maxRssKb = 0;
};

// Runs work in a child process; its CPU time and peak memory.
Cost InChild(const std::function<double()>& work)
{
    // Returns a zeroed Cost when the pipe cannot be made. The child sends work()'s result through
    // the pipe and leaves with _exit, so none of the parent's copied objects are destroyed in it.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const double audio = work();
        (void)!::write(pipeFds[1], &audio, sizeof audio);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    Cost cost;
    (void)!::read(pipeFds[0], &cost.audioSeconds, sizeof cost.audioSeconds);
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage {};
    ::wait4(child, &status, 0, &usage);
    cost.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    cost.maxRssKb = usage.ru_maxrss;
    return cost;
}

// Decodes the first `seconds` of the file with FFmpeg alone.
double BareDecode(const QString& path, double seconds)
{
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
    // The target counts samples per channel at 44100 Hz: 20 s gives 882,000. The check happens
    // between packets, so decoding may go past it by one packet's frames. The return value is the
    // seconds actually decoded at that rate.
    const std::int64_t wanted = std::int64_t(seconds * 44100);
    while (samples < wanted && av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == index && avcodec_send_packet(ctx, pkt) >= 0)
            while (avcodec_receive_frame(ctx, frame) == 0)
                samples += frame->nb_samples;
        av_packet_unref(pkt);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return double(samples) / 44100;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir wavs, mp3s, longSong;
    // Three 1-second tones at 300, 500 and 700 Hz, each as WAV and as MP3. The MP3s are written
    // without ffmpeg's tag, then AddTagWithCover puts its own tag in front.
    for (int i = 0; i < 3; ++i) {
        WriteTone(wavs.filePath(QString("%1.wav").arg(i)), 300 + 200 * i, 1.0, { "-c:a", "pcm_s16le" });
        const QString mp3 = mp3s.filePath(QString("%1.mp3").arg(i));
        WriteTone(mp3, 300 + 200 * i, 1.0, { "-c:a", "libmp3lame", "-b:a", "192k", "-id3v2_version", "0" });
        AddTagWithCover(mp3, i);
    }
    const QString longMp3 = longSong.filePath("long.mp3");
    WriteTone(longMp3, 440, 600, { "-c:a", "libmp3lame", "-b:a", "192k" });

    // Each cost in a process of its own, before Qt starts: the same bare start for both.
    constexpr double playSeconds = 20;
    // The idle child's peak memory is subtracted from the others below.
    const Cost idle = InChild([] { return 0.0; });
    const Cost bare = InChild([&] { return BareDecode(longMp3, playSeconds); });
    // The null device plays the long MP3 for playSeconds of wall time, then stops. The child
    // reports playSeconds as its audio, whatever amount was actually played.
    const Cost ours = InChild([&] {
        audio::TMP3In in;
        audio::TDXAudioOut out;
        out.DeviceOpener = [](const dev::DeviceEntry&, int, std::unique_ptr<dev::SoundDevice>& device) {
            device = std::make_unique<dev::NullDevice>();
            return dev::DS_OK;
        };
        out.Latency = 100;
        out.SetFramesInBuffer(24576);
        in.SetFileName(longMp3);
        out.SetInput(&in);
        out.Run();
        std::this_thread::sleep_for(std::chrono::duration<double>(playSeconds));
        out.Stop(false);
        return playSeconds;
    });

    // Forces the offscreen platform even when one is already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::printf("\nSongs one after another, repeat mode 2, capture device:\n");
    // Each PlaySwitches call builds its own main screen and plays 10 switches, first joined
    // without a gap and then by stop and run.
    ReportSwitches("1 s WAV songs", PlaySwitches(wavs.path(), 10, true), PlaySwitches(wavs.path(), 10, false));
    ReportSwitches("1 s MP3 songs with tag and 500x500 cover", PlaySwitches(mp3s.path(), 10, true),
                   PlaySwitches(mp3s.path(), 10, false));
    std::printf("\nRight arrow during playback (key to first byte of the new song at the device):\n");
    Summarise("WAV songs", RightArrowLatencies(wavs.path(), 10), 100);
    Summarise("MP3 songs with tag and cover", RightArrowLatencies(mp3s.path(), 10), 100);

    std::printf("\nA 10-minute 192 kbit/s MP3, first %.0f s (each in its own process; idle process: %ld KB peak):\n",
                playSeconds, idle.maxRssKb);
    std::printf("  bare FFmpeg decode : %.3f s CPU for %.1f s of audio, peak %ld KB (+%ld KB over idle)\n", bare.cpuSeconds,
                bare.audioSeconds, bare.maxRssKb, bare.maxRssKb - idle.maxRssKb);
    std::printf("  playing (null dev.) : %.3f s CPU for %.1f s of audio, peak %ld KB (+%ld KB over idle)\n",
                ours.cpuSeconds, ours.audioSeconds, ours.maxRssKb, ours.maxRssKb - idle.maxRssKb);
    // CPU per second of audio: for example, 0.4 s of CPU for 20 s of audio is 0.02, shown as 2.00
    // % of one core. The floor of 1e-9 keeps a zero audio figure from dividing by zero.
    const double bareCpu = bare.cpuSeconds / std::max(bare.audioSeconds, 1e-9);
    const double ourCpu = ours.cpuSeconds / std::max(ours.audioSeconds, 1e-9);
    std::printf("  CPU per second of audio: ours / bare FFmpeg = %.2fx (ours %.2f %% of one core)\n", ourCpu / bareCpu,
                ourCpu * 100);
    // The memory ratio compares growth over the idle child, and its denominator is floored at 1
    // KB.
    std::printf("  memory over idle: ours / bare FFmpeg = %.2fx\n",
                double(ours.maxRssKb - idle.maxRssKb) / double(std::max(1L, bare.maxRssKb - idle.maxRssKb)));
    return 0;
}
