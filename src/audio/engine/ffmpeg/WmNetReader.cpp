#include "audio/engine/ffmpeg/WmNetReader.h"

#include "audio/engine/ffmpeg/FfmpegHandles.h"
#include "audio/engine/ffmpeg/IcyMetadata.h"
#include "audio/engine/ffmpeg/PacketDecoder.h"
#include "audio/engine/ffmpeg/WmFileReader.h"

extern "C" {
}

#include <QMap>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace audio::ffmpeg {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Decoded audio the queue may hold beyond the buffering time before the
// reader stops reading: a finite stream is not pulled into memory whole.
constexpr double kQueueSeconds = 10.0;

// How often a wait for the connection looks whether it was given up.
constexpr std::chrono::milliseconds kAbandonLook(20);

// Sound starts once this much audio is decoded, while the queue goes on
// filling toward the buffering time behind it.
constexpr double kStartSeconds = 0.5;

// A read that waits this long for the network means the station has sent
// all it had at hand (its burst, or nothing beyond real time): what is
// queued by then starts playing rather than waiting for more, once it is
// enough to ride out the network's unevenness.
constexpr std::int64_t kBurstOverNs = 60'000'000;
constexpr double kLeastStartSeconds = 0.2;

// Timed waits run on the system clock, which maps to pthread_cond_timedwait
// (ThreadSanitizer follows that call, not the steady-clock one); the
// deadline itself is kept on the steady clock.
template <class Predicate>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::chrono::nanoseconds timeout,
             Predicate done)
{
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        const auto left = deadline - Clock::now();
        if (left <= std::chrono::nanoseconds::zero())
            return done();
        cv.wait_until(lock, std::chrono::system_clock::now() + left);
    }
    return true;
}

} // namespace

struct WmNetReader::Session {
    std::mutex Lock; // the samples lock
    std::condition_variable Changed;
    std::deque<QueuedSample> Samples;
    std::size_t QueuedBytes = 0;
    bool Buffering = true;
    double BufferingSeconds = 0;
    std::uint8_t Status = 0;
    bool StartRequested = false, StartDone = false, PauseRequested = false, Finished = false;
    int StartResult = 0;

    // Filled by the reader thread before it reports kOpened.
    bool AudioFound = false;
    int OutputNumber = -1;
    PcmFormat Format;
    std::uint32_t Bitrate = 0;
    std::int64_t DurationSeconds = 0;
    QMap<QByteArray, QString> Metadata;
    // The title of what the station plays now, from its in-band metadata.
    QString StreamTitle;

    std::atomic<bool> Abort {false};
    base::CancelToken Abandon;
    std::atomic<std::int64_t> DeadlineNs {LLONG_MAX};
    std::atomic<std::int64_t> LastActivityNs {0};
    std::atomic<std::uint32_t> MaxWaitMs {10000};

    void Arm() { DeadlineNs = NowNs() + std::int64_t(MaxWaitMs.load()) * 1000000; }
    void Disarm() { DeadlineNs = LLONG_MAX; }
    void Report(std::uint8_t status)
    {
        std::lock_guard lock(Lock);
        Status = status;
        Buffering = false;
        Changed.notify_all();
    }
};

namespace {

int Interrupt(void* opaque)
{
    auto* s = static_cast<WmNetReader::Session*>(opaque);
    return s->Abort.load() || s->Abandon.Cancelled() || NowNs() > s->DeadlineNs.load();
}

void CopyMetadata(const AVDictionary* dict, QMap<QByteArray, QString>& into)
{
    const AVDictionaryEntry* e = nullptr;
    while ((e = fflib::av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX)))
        if (!into.contains(e->key))
            into.insert(e->key, QString::fromUtf8(e->value));
}

// Icecast and Shoutcast servers name the station in their answer headers.
void CopyIcyHeaders(AVFormatContext* ctx, QMap<QByteArray, QString>& into)
{
    std::uint8_t* headers = nullptr;
    if (!ctx->pb || fflib::av_opt_get(ctx->pb, "icy_metadata_headers", AV_OPT_SEARCH_CHILDREN, &headers) < 0 || !headers)
        return;
    for (const QByteArray& line : QByteArray(reinterpret_cast<const char*>(headers)).split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
        if (name == "icy-name" && !into.contains("title"))
            into.insert("title", value);
        else if (name == "icy-genre" && !into.contains("genre"))
            into.insert("genre", value);
    }
    fflib::av_free(headers);
}

// Icecast and Shoutcast servers put the current song's title between the
// audio bytes; FFmpeg's HTTP reader strips those blocks and keeps the last.
QByteArray IcyPacket(AVFormatContext* ctx)
{
    std::uint8_t* packet = nullptr;
    if (!ctx->pb || fflib::av_opt_get(ctx->pb, "icy_metadata_packet", AV_OPT_SEARCH_CHILDREN, &packet) < 0 || !packet)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(packet));
    fflib::av_free(packet);
    return bytes;
}

constexpr const char* kStreamProtocols = "http,https,tcp,tls,crypto,httpproxy,mmsh,mmst";

FormatContextPtr Connect(WmNetReader::Session& s, const QStringList& urls, const QString& proxy)
{
    for (const QString& url : urls) {
        AVFormatContext* c = fflib::avformat_alloc_context();
        if (!c)
            return {};
        c->interrupt_callback = {&Interrupt, &s};
        AVDictionary* opts = nullptr;
        fflib::av_dict_set(&opts, "rw_timeout", QByteArray::number(std::int64_t(s.MaxWaitMs.load()) * 1000).constData(), 0);
        // What a station may make the reader open: its own kinds of
        // network streams and nothing on this machine, whatever a playlist,
        // a redirect or a segment list it answers names.
        fflib::av_dict_set(&opts, "protocol_whitelist", kStreamProtocols, 0);
        fflib::av_dict_set(&opts, "probesize", "65536", 0);
        // A station that sends in real time joins mid-frame, and FFmpeg is
        // sure of MP3 only after 200 frames (eight seconds) of it; four
        // kilobytes hold a run of frames, and a container's own signature.
        fflib::av_dict_set(&opts, "formatprobesize", "4096", 0);
        fflib::av_dict_set(&opts, "analyzeduration", "100000", 0);
        if (!proxy.isEmpty())
            fflib::av_dict_set(&opts, "http_proxy", proxy.toUtf8().constData(), 0);
        s.Arm();
        const int rc = fflib::avformat_open_input(&c, url.toUtf8().constData(), nullptr, &opts); // frees c on failure
        fflib::av_dict_free(&opts);
        if (rc >= 0) {
            FormatContextPtr ctx(c);
            if (fflib::avformat_find_stream_info(c, nullptr) >= 0)
                return ctx;
        }
        if (s.Abort || s.Abandon.Cancelled())
            break;
    }
    return {};
}

void Describe(WmNetReader::Session& s, AVFormatContext* ctx)
{
    const int index = fflib::av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return;
    const AVCodecParameters* par = ctx->streams[index]->codecpar;
    if (par->ch_layout.nb_channels <= 0 || par->sample_rate <= 0)
        return;
    s.AudioFound = true;
    s.OutputNumber = index;
    s.Format = ChooseOutputFormat(par->ch_layout.nb_channels, par->sample_rate, AV_SAMPLE_FMT_S16, false, 0);
    s.Bitrate = static_cast<std::uint32_t>(ctx->bit_rate > 0 ? ctx->bit_rate : std::max<std::int64_t>(par->bit_rate, 0));
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        s.DurationSeconds = static_cast<std::int64_t>(std::nearbyint(ctx->duration / 1e6));
    CopyMetadata(ctx->metadata, s.Metadata);
    CopyMetadata(ctx->streams[index]->metadata, s.Metadata);
    CopyIcyHeaders(ctx, s.Metadata);
}

void ReadStream(std::shared_ptr<WmNetReader::Session> shared, QStringList urls, QString proxy)
{
    WmNetReader::Session& s = *shared;
    FormatContextPtr ctx = Connect(s, urls, proxy);
    s.Disarm();
    if (!ctx) {
        s.Report(WmNetReader::kClosed);
    } else {
        {
            std::lock_guard lock(s.Lock);
            Describe(s, ctx.get());
            s.Status = WmNetReader::kOpened;
            s.Changed.notify_all();
        }
        PacketDecoder decoder;
        std::size_t startTarget = 0, leastStart = 0, queueLimit = 0;
        {
            std::unique_lock lock(s.Lock);
            s.Changed.wait(lock, [&s] { return s.StartRequested || s.Abort; });
            if (!s.Abort) {
                const bool ok = s.AudioFound && decoder.Open(ctx.get(), s.OutputNumber);
                s.StartResult = ok ? 0 : AVERROR_DECODER_NOT_FOUND;
                s.StartDone = true;
                if (ok) {
                    decoder.SetOutput(s.Format);
                    const double bytesPerSecond = double(s.Format.SampleRate) * s.Format.Channels * s.Format.Bits / 8;
                    startTarget = static_cast<std::size_t>(std::min(s.BufferingSeconds, kStartSeconds) * bytesPerSecond);
                    leastStart = std::min(startTarget, static_cast<std::size_t>(kLeastStartSeconds * bytesPerSecond));
                    queueLimit = static_cast<std::size_t>((s.BufferingSeconds + kQueueSeconds) * bytesPerSecond);
                    s.Status = WmNetReader::kStarted;
                    s.LastActivityNs = NowNs();
                } else {
                    s.Status = WmNetReader::kClosed;
                }
                s.Changed.notify_all();
            }
        }
        bool pausedNow = false;
        QByteArray icyPacket;
        std::int64_t icyCheckedNs = 0;
        while (s.StartResult == 0 && s.StartDone && !s.Abort) {
            {
                std::unique_lock lock(s.Lock);
                if (s.PauseRequested != pausedNow) {
                    pausedNow = s.PauseRequested;
                    lock.unlock();
                    if (pausedNow)
                        fflib::av_read_pause(ctx.get());
                    else
                        fflib::av_read_play(ctx.get());
                    continue;
                }
                if (pausedNow || s.QueuedBytes >= queueLimit) {
                    s.Changed.wait(lock);
                    continue;
                }
            }
            const std::uint8_t* data = nullptr;
            int bytes = 0;
            s.Arm();
            const std::int64_t readFrom = NowNs();
            const bool got = decoder.Next(data, bytes);
            const bool waitedForNetwork = NowNs() - readFrom >= kBurstOverNs;
            s.Disarm();
            if (!got) {
                s.Report(decoder.LastError() == AVERROR_EOF ? WmNetReader::kEndOfFile : WmNetReader::kClosed);
                break;
            }
            QueuedSample copy {std::vector<std::uint8_t>(data, data + bytes), 0};
            // A station changes its title every few minutes: a look four times a second is plenty.
            QString newTitle;
            bool titleChanged = false;
            if (const std::int64_t now = NowNs(); now - icyCheckedNs > 250'000'000) {
                icyCheckedNs = now;
                QByteArray packet = IcyPacket(ctx.get());
                if (packet != icyPacket) {
                    icyPacket = std::move(packet);
                    newTitle = IcyStreamTitle(icyPacket);
                    titleChanged = true;
                }
            }
            std::lock_guard lock(s.Lock);
            if (titleChanged)
                s.StreamTitle = newTitle;
            s.Samples.push_back(std::move(copy));
            s.QueuedBytes += static_cast<std::size_t>(bytes);
            s.LastActivityNs = NowNs();
            if (s.Buffering && (s.QueuedBytes >= startTarget || (waitedForNetwork && s.QueuedBytes >= leastStart)))
                s.Buffering = false;
            s.Changed.notify_all();
        }
    }
    std::lock_guard lock(s.Lock);
    s.Finished = true;
    s.Changed.notify_all();
}

} // namespace

QStringList CandidateUrls(const QString& url)
{
    if (url.startsWith("mms://", Qt::CaseInsensitive)) {
        const QString rest = url.mid(6);
        return {"mmsh://" + rest, "mmst://" + rest};
    }
    return {url};
}

WmNetReader::WmNetReader() = default;

WmNetReader::~WmNetReader()
{
    Close();
}

bool WmNetReader::SetBufferingTime(std::int64_t hundredNs)
{
    if (hundredNs < 0 || hundredNs > 60LL * 10000000)
        return false;
    BufferingTime = hundredNs;
    return true;
}

void WmNetReader::SetProxy(const QString& protocol, const QString& host, std::uint32_t port)
{
    const QString scheme = protocol.isEmpty() ? QStringLiteral("http") : protocol.toLower();
    proxy_ = port ? QString("%1://%2:%3").arg(scheme, host).arg(port) : QString("%1://%2").arg(scheme, host);
}

bool WmNetReader::AddLoggingUrl(const QString& url)
{
    if (!url.startsWith("http://", Qt::CaseInsensitive) && !url.startsWith("https://", Qt::CaseInsensitive))
        return false;
    loggingUrls_ << url;
    return true;
}

void WmNetReader::ResetLoggingUrlList()
{
    loggingUrls_.clear();
}

int WmNetReader::Open(const QString& url)
{
    Close();
    if (!LoadFfmpeg())
        return AVERROR(ENOSYS);
    const QStringList urls = CandidateUrls(url);
    if (!fflib::avio_find_protocol_name(urls.first().toUtf8().constData()))
        return AVERROR_PROTOCOL_NOT_FOUND;
    session_ = std::make_shared<Session>();
    session_->MaxWaitMs = MaxWait.load();
    session_->Abandon = Abandon;
    session_->BufferingSeconds = BufferingTime / 1e7;
    std::thread(ReadStream, session_, urls, proxy_).detach();
    return 0;
}

void WmNetReader::WaitOpened()
{
    if (!session_)
        return;
    Session& s = *session_;
    std::unique_lock lock(s.Lock);
    // The reader thread notices a give-up at its next network wait; a name
    // lookup it sits in does not, so this wait looks at it too.
    const auto deadline = Clock::now() + std::chrono::milliseconds(MaxWait.load());
    while (s.Status == 0 && !s.Abandon.Cancelled()) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            break;
        WaitFor(s.Changed, lock, std::min<std::chrono::nanoseconds>(left, kAbandonLook), [&s] { return s.Status != 0; });
    }
    if (s.Status != kOpened || s.Abandon.Cancelled())
        return;
    AudioFound = s.AudioFound;
    OutputNumber = s.OutputNumber;
    Channels = static_cast<std::uint32_t>(s.Format.Channels);
    SampleRate = static_cast<std::uint32_t>(s.Format.SampleRate);
    Bits = static_cast<std::uint32_t>(s.Format.Bits);
    Bitrate = s.Bitrate;
    DurationSeconds = s.DurationSeconds;
}

int WmNetReader::Start()
{
    if (!session_)
        return AVERROR(EINVAL);
    Session& s = *session_;
    std::unique_lock lock(s.Lock);
    s.StartRequested = true;
    s.Changed.notify_all();
    if (!WaitFor(s.Changed, lock, std::chrono::milliseconds(MaxWait.load()), [&s] { return s.StartDone || s.Finished; }))
        return AVERROR(ETIMEDOUT);
    return s.StartDone ? s.StartResult : AVERROR_EXIT;
}

void WmNetReader::Pause()
{
    if (!session_)
        return;
    std::lock_guard lock(session_->Lock);
    session_->PauseRequested = true;
    session_->Changed.notify_all();
}

void WmNetReader::Resume()
{
    if (!session_)
        return;
    std::lock_guard lock(session_->Lock);
    session_->PauseRequested = false;
    session_->LastActivityNs = NowNs(); // the wait for data counts from here
    session_->Changed.notify_all();
}

void WmNetReader::Close()
{
    if (!session_)
        return;
    Session& s = *session_;
    s.Abort = true;
    {
        // The interrupt callback ends any network wait at once; a name lookup
        // cannot be interrupted, and its thread is left to finish on its own.
        std::unique_lock lock(s.Lock);
        s.Changed.notify_all();
        WaitFor(s.Changed, lock, std::chrono::milliseconds(1000), [&s] { return s.Finished; });
        s.Samples.clear();
        s.QueuedBytes = 0;
    }
    session_.reset();
}

std::uint8_t WmNetReader::Status() const
{
    if (!session_)
        return 0;
    std::lock_guard lock(session_->Lock);
    return session_->Status;
}

bool WmNetReader::WaitForData()
{
    if (!session_)
        return false;
    Session& s = *session_;
    std::unique_lock lock(s.Lock);
    const auto ready = [&s] { return !s.Buffering && !s.Samples.empty(); };
    if (ready())
        return true;
    if (PausedMark.exchange(false)) {
        if (s.Status != kEndOfFile && s.Status != kClosed)
            s.Status = kStarted;
    } else if (s.Status == kClosed || s.Status == kEndOfFile || Closed) {
        return false;
    }
    // MaxWait counts from the last sample that arrived, so a long buffering
    // time on a stream that delivers is not taken for silence.
    for (;;) {
        if (ready())
            return true;
        if (s.Status == kClosed || s.Status == kEndOfFile || s.Finished)
            break;
        const std::int64_t deadline = s.LastActivityNs.load() + std::int64_t(MaxWait.load()) * 1000000;
        const std::int64_t left = deadline - NowNs();
        if (left <= 0)
            break;
        s.Changed.wait_until(lock, std::chrono::system_clock::now() + std::chrono::nanoseconds(left));
    }
    if (ready())
        return true;
    Closed = true;
    return false;
}

QueuedSample* WmNetReader::Front()
{
    if (!session_)
        return nullptr;
    Session& s = *session_;
    std::lock_guard lock(s.Lock);
    while (!s.Samples.empty() && s.Samples.front().Consumed >= s.Samples.front().Bytes.size()) {
        s.QueuedBytes -= s.Samples.front().Bytes.size();
        s.Samples.pop_front();
        s.Changed.notify_all(); // room in the queue again
    }
    return s.Samples.empty() ? nullptr : &s.Samples.front();
}

QString WmNetReader::StreamTitle() const
{
    if (!session_)
        return {};
    std::lock_guard lock(session_->Lock);
    return session_->StreamTitle;
}

QString WmNetReader::StringAttribute(const char* name) const
{
    if (!session_)
        return {};
    std::lock_guard lock(session_->Lock);
    return RepairLegacyText(session_->Metadata.value(MetadataKey(name)));
}

} // namespace audio::ffmpeg
