// Time from choosing a radio channel to its first byte at the sound device
// (the capture device), against FFmpeg opening the same stream and decoding
// its first frame, both in the same run against stations served here on
// 127.0.0.1: one as Icecast serves, a burst of 64 KB on connect and then
// 128 kbit/s in real time, and one that sends in real time from the start;
// then the same two against a real Icecast server fed by the ffmpeg tool.
// mpv (libmpv, its null audio output) plays each station too: the time from
// its loadfile to the start of its playback is the other baseline.
// The radio's time is split into connecting and its short pre-buffer; the
// first audible byte the device played is given too.
#include "../tests/radio/IcecastStation.h"

#include "audio/engine/DSAudioOut.h"
#include "audio/engine/WMStreamedIn.h"
#include "audio/engine/device/NullDevice.h"
#include "audio/radio/RadioTuner.h"
#include "video/MpvHandles.h"
#include "video/MpvLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Converts a steady_clock duration to fractional milliseconds, so sub-millisecond steps are kept
// in every figure below.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Has the ffmpeg tool synthesise ten seconds of a two-tone stereo signal at 44.1 kHz as 128 kbit/s
// MP3, with no ID3v2 tag and no Xing frame, so the bytes are plain MP3 frames. Returns an empty
// array when the tool fails or runs past two minutes and leaves no file behind.
QByteArray MakeMp3()
{
    // The directory and its file are removed when this function returns, so the file is read into
    // memory before that.
    QTemporaryDir dir;
    const QString path = dir.filePath("station.mp3");
    QProcess p;
    p.start("ffmpeg", { "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                        "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):s=44100:d=10", "-c:a", "libmp3lame", "-b:a",
                        "128k", "-id3v2_version", "0", "-write_xing", "0", path });
    p.waitForFinished(120000);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An Icecast-like station: every connection gets the headers, a 64 KB burst,
// then 128 kbit/s in tenths of a second, until the listener leaves.
class Station {
public:
    // Binds to port 0 on loopback, so the system picks a free port; getsockname reads it back. The
    // accept thread starts last, after port_ is set, because Url reads it.
    Station(QByteArray mp3, qsizetype burst) : mp3_(std::move(mp3)), burst_(burst)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        accept_ = std::thread([this] { Accept(); });
    }
    // Shutting down and closing the socket makes the blocked accept fail, which ends Accept.
    // accept_ is joined before clients_ is walked, because Accept appends to that vector; client
    // threads end at their next tenth once they see stop_ or a failed send.
    ~Station()
    {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        accept_.join();
        for (std::thread& t : clients_)
            t.join();
    }
    QString Url() const { return QString("http://127.0.0.1:%1/live").arg(port_); }

private:
    // Each connection gets a thread of its own, so listeners in turn each get their own burst and
    // pace.
    void Accept()
    {
        for (;;) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            clients_.emplace_back([this, c] { Serve(c); });
        }
    }
    // Loops over partial sends. MSG_NOSIGNAL turns a listener that has gone into a false return
    // instead of a SIGPIPE.
    bool Send(int c, const char* data, std::size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::send(c, data, n, MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            data += w;
            n -= std::size_t(w);
        }
        return true;
    }
    // Reads until the blank line that ends the request headers and ignores their content. If the
    // peer closes first, it still answers, and the failed send ends the loop.
    void Serve(int c)
    {
        QByteArray request;
        char buf[1024];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t r = ::recv(c, buf, sizeof buf, 0);
            if (r <= 0)
                break;
            request.append(buf, r);
        }
        const QByteArray head = "ICY 200 OK\r\nContent-Type: audio/mpeg\r\nicy-name: bench\r\n\r\n";
        // 128000 bits/s is 16000 bytes/s, so each tenth of a second carries 1600 bytes.
        constexpr qsizetype tenth = 128000 / 8 / 10;
        bool ok = Send(c, head.constData(), std::size_t(head.size()));
        qsizetype at = 0;
        auto next = Clock::now();
        for (int i = 0; ok && !stop_ && at < mp3_.size(); ++i) {
            // The first chunk is the larger of the burst and one tenth. With a 64 KB burst, 65536
            // bytes go at once, about 4.1 s of audio; with burst 0 it is 1600 bytes. Every chunk
            // is capped at what is left, and the stream ends with the file without looping.
            const qsizetype n = std::min(i == 0 ? std::max(burst_, tenth) : tenth, mp3_.size() - at);
            ok = Send(c, mp3_.constData() + at, std::size_t(n));
            at += n;
            // Deadlines accumulate from the first one, so time spent in send does not slow the
            // average rate.
            next += std::chrono::milliseconds(100);
            std::this_thread::sleep_until(next);
        }
        ::close(c);
    }

    QByteArray mp3_;
    qsizetype burst_;
    int fd_ = -1;
    quint16 port_ = 0;
    // Written by the destructor's thread and read by every client thread.
    std::atomic<bool> stop_ {false};
    std::thread accept_;
    std::vector<std::thread> clients_;
};

// Connect runs from tuning to TuneStreamInput's return, and Buffering from then until the input
// stops pending. Audible is measured from tuning to the first loud sample the device captured, so
// it is not added to the others.
struct RadioTimes {
    double Connect = 0, Buffering = 0, Audible = 0;
    double FirstByte() const { return Connect + Buffering; }
};

// Reads the captured bytes as 16-bit samples, and any magnitude above 64 counts as sound. An odd
// trailing byte is ignored.
bool Audible(const QByteArray& pcm)
{
    const auto* s = reinterpret_cast<const std::int16_t*>(pcm.constData());
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        if (std::abs(s[i]) > 64)
            return true;
    return false;
}

// The radio's path with its form's values: the stream input connects, the
// radio output starts, the device plays.
bool Radio(const QString& url, RadioTimes& times)
{
    audio::TWMStreamedIn in;
    in.Loop = true;
    in.SetBufferingTime(4);
    in.EnableHTTP = in.EnableTCP = in.EnableUDP = true;
    in.MaxWaitMilliseconds = 10000;
    audio::TDSAudioOut out;
    auto log = std::make_shared<audio::device::CaptureLog>();
    // Every device the output opens is a NullDevice writing into log. The shared pointer keeps log
    // alive for both the device and this function.
    out.DeviceOpener = [log](const audio::device::DeviceEntry&, int, std::unique_ptr<audio::device::SoundDevice>& d) {
        d = std::make_unique<audio::device::NullDevice>(log);
        return audio::device::DS_OK;
    };
    out.SetInput(&in);
    out.SetLatency(100);

    // The clock starts before tuning, so connecting, probing and starting are all counted.
    const auto start = Clock::now();
    if (!audio::radio::TuneStreamInput(in, url))
        return false;
    const auto connected = Clock::now();
    out.Run();
    // Polls every 200 µs, giving up 20 s after tuning. The times are recorded even then, and the
    // return value decides whether the run counts.
    while (in.StartedPending && Clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto handedOut = Clock::now();
    while (!Audible(log->Bytes()) && Clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    const auto audible = Clock::now();
    out.StopWithin(std::chrono::milliseconds(2000));
    out.SetInput(nullptr);
    times = { Ms(connected - start), Ms(handedOut - connected), Ms(audible - start) };
    // False when nothing audible reached the device within the 20 s.
    return Audible(log->Bytes());
}

// Samples of a decoded frame before the first one the device would count
// as audible, or -1 when all of them are quiet.
int QuietSamples(const AVFrame* frame)
{
    // Inspects the first channel only. For planar formats data[0] already holds just that channel,
    // so the index is i; for interleaved ones it is i times the channel count, e.g. sample 3 of
    // stereo S16 is element 6. Float samples are scaled by 32768 so the threshold of 64 matches
    // Audible's. Other formats are read as int16.
    for (int i = 0; i < frame->nb_samples; ++i) {
        const int at = frame->format == AV_SAMPLE_FMT_S16P || frame->format == AV_SAMPLE_FMT_FLTP ? i : i * frame->ch_layout.nb_channels;
        const float v = frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT
            ? reinterpret_cast<const float*>(frame->data[0])[at] * 32768.0f
            : float(reinterpret_cast<const std::int16_t*>(frame->data[0])[at]);
        if (std::abs(v) > 64)
            return i;
    }
    return -1;
}

// FFmpeg alone: open the stream, find its format, decode the first frame.
// quietMs: how much of the stream's start is too quiet to count as audible
// (the coder's delay), which the radio's device time includes.
bool Ffmpeg(const QString& url, double& ms, double& quietMs)
{
    // Started before opening, so the connection and probing count, as they do for the radio.
    const auto start = Clock::now();
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, url.toUtf8().constData(), nullptr, nullptr) < 0)
        return false;
    bool ok = false;
    if (avformat_find_stream_info(fmt, nullptr) >= 0) {
        const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        const AVCodec* codec = index >= 0 ? avcodec_find_decoder(fmt->streams[index]->codecpar->codec_id) : nullptr;
        AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (ctx && avcodec_parameters_to_context(ctx, fmt->streams[index]->codecpar) >= 0 && avcodec_open2(ctx, codec, nullptr) >= 0) {
            AVPacket* pkt = av_packet_alloc();
            AVFrame* frame = av_frame_alloc();
            // An MP3 decoder may need several packets before it gives a frame, so packets are fed
            // until one frame comes out.
            while (!ok && av_read_frame(fmt, pkt) >= 0) {
                if (pkt->stream_index == index && avcodec_send_packet(ctx, pkt) >= 0)
                    ok = avcodec_receive_frame(ctx, frame) == 0;
                av_packet_unref(pkt);
            }
            ms = Ms(Clock::now() - start);
            long quiet = 0;
            // Keeps decoding while whole frames are quiet, summing their samples, and at the first
            // loud frame adds its quiet lead. For example, a silent 1152-sample frame then a frame
            // loud from sample 300 gives 1452 samples, about 32.9 ms at 44.1 kHz.
            for (bool more = ok; more;) {
                const int q = QuietSamples(frame);
                quiet += q < 0 ? frame->nb_samples : q;
                if (q >= 0)
                    break;
                more = false;
                while (!more && av_read_frame(fmt, pkt) >= 0) {
                    if (pkt->stream_index == index && avcodec_send_packet(ctx, pkt) >= 0)
                        more = avcodec_receive_frame(ctx, frame) == 0;
                    av_packet_unref(pkt);
                }
            }
            // When no frame was decoded, quiet stays 0 and so does quietMs.
            quietMs = 1000.0 * double(quiet) / ctx->sample_rate;
            av_frame_free(&frame);
            av_packet_free(&pkt);
        }
        avcodec_free_context(&ctx);
    }
    avformat_close_input(&fmt);
    return ok;
}

// mpv alone: load the stream, wait for its playback to start.
bool Mpv(const QString& url, double& ms)
{
    // Fails when the mpv library cannot be loaded at run time.
    if (!mpvlib::Load())
        return false;
    video::MpvHandle mpv(mpvlib::mpv_create());
    if (!mpv)
        return false;
    // Null audio and video outputs, no video and no terminal. idle keeps the player alive after
    // initialisation with no file loaded.
    for (const auto& [name, value] : { std::pair { "ao", "null" }, { "vo", "null" }, { "video", "no" },
                                       { "terminal", "no" }, { "idle", "yes" } })
        mpvlib::mpv_set_option_string(mpv.get(), name, value);
    if (mpvlib::mpv_initialize(mpv.get()) < 0)
        return false;
    const QByteArray address = url.toUtf8();
    const char* load[] = { "loadfile", address.constData(), nullptr };
    // Started after initialisation, so only loading and starting playback are timed.
    const auto start = Clock::now();
    if (mpvlib::mpv_command(mpv.get(), load) < 0)
        return false;
    for (;;) {
        // Each wait ends after at most 20 s, with MPV_EVENT_NONE on timeout, which counts as a
        // failure like an ended file or a shutdown.
        const mpv_event* e = mpvlib::mpv_wait_event(mpv.get(), 20.0);
        if (e->event_id == MPV_EVENT_PLAYBACK_RESTART) {
            ms = Ms(Clock::now() - start);
            return true;
        }
        if (e->event_id == MPV_EVENT_END_FILE || e->event_id == MPV_EVENT_NONE || e->event_id == MPV_EVENT_SHUTDOWN)
            return false;
    }
}

// Takes the upper middle value for even counts, e.g. {1, 2, 3, 4} gives 3, and 0 for none. The
// copy keeps the caller's order.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_QUIET);
    const QByteArray mp3 = MakeMp3();
    if (mp3.isEmpty()) {
        std::fprintf(stderr, "bench_radio: the ffmpeg tool could not make the stream\n");
        return 1;
    }
    struct Case {
        const char* Name;
        // Mount is used only with the real server; the local stations serve any path.
        qsizetype Burst; // -1: the real Icecast
        const char* Mount;
        int Runs;
    };
    IcecastStation icecast;
    bool icecastUp = false;
    for (const Case& c : { Case { "Icecast-like station, 64 KB burst on connect", 64 * 1024, "", 5 },
                           Case { "station without a burst, real time from the start", 0, "", 3 },
                           Case { "Icecast 2 fed by ffmpeg, its default burst", -1, "/live", 5 },
                           Case { "Icecast 2 fed by ffmpeg, no burst", -1, "/noburst", 3 } }) {
        // A local station is made per case, on a fresh port. It is destroyed at the end of the
        // iteration, joining its threads.
        std::unique_ptr<Station> station;
        QString url;
        if (c.Burst >= 0) {
            station = std::make_unique<Station>(mp3, c.Burst);
            url = station->Url();
        } else {
            // The real server is started once and serves both of its mount cases.
            if (!icecastUp) {
                if (!icecast.Start()) {
                    std::fprintf(stderr, "bench_radio: %s\n", qPrintable(icecast.Error()));
                    return 1;
                }
                icecastUp = true;
                // A full burst waits in the server's queue.
                std::this_thread::sleep_for(std::chrono::seconds(5));
            }
            url = icecast.Url(c.Mount);
        }
        std::vector<double> connect, buffering, first, audible, baseline, quiet, mpvStart;
        // Each run connects three times in turn, so each player gets its own connection and, from
        // a local station, its own burst. Any failure ends the whole run with exit code 1.
        for (int i = 0; i < c.Runs; ++i) {
            RadioTimes t;
            double f = 0, q = 0, m = 0;
            if (!Radio(url, t) || !Ffmpeg(url, f, q) || !Mpv(url, m)) {
                std::fprintf(stderr, "bench_radio: run %d failed\n", i + 1);
                return 1;
            }
            connect.push_back(t.Connect);
            buffering.push_back(t.Buffering);
            first.push_back(t.FirstByte());
            audible.push_back(t.Audible);
            baseline.push_back(f);
            quiet.push_back(q);
            mpvStart.push_back(m);
        }
        // Each figure is its own median, so the medians of connecting and pre-buffer need not add
        // up to ours.
        const double ours = Median(first), theirs = Median(baseline);
        std::printf("%s (medians of %d runs)\n", c.Name, c.Runs);
        std::printf("  radio: channel chosen to first byte at the device %9.1f ms\n", ours);
        std::printf("         connecting (open, probe, start)            %9.1f ms\n", Median(connect));
        std::printf("         pre-buffer (half a second, or the burst)   %9.1f ms  share %.0f %%\n", Median(buffering),
                    100.0 * Median(buffering) / ours);
        std::printf("         first audible byte played by the device    %9.1f ms  (the device reports every 50 ms;"
                    " the stream starts with %.1f ms of coder delay)\n", Median(audible), Median(quiet));
        std::printf("  ffmpeg: open to first decoded frame               %9.1f ms\n", theirs);
        std::printf("  ratio radio / ffmpeg                              %9.2f\n", ours / theirs);
        std::printf("  ratio radio's first audible byte / ffmpeg         %9.2f\n", Median(audible) / theirs);
        std::printf("  mpv: loadfile to the start of its playback        %9.1f ms\n", Median(mpvStart));
        std::printf("  ratio radio / mpv                                 %9.2f\n", ours / Median(mpvStart));
    }
    return 0;
}
