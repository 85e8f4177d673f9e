// The network stream input against a server the test runs on 127.0.0.1:
// endless and broken streams, a silent server, ICY metadata, HLS, buffering.
#include "DecoderFixtures.h"
#include "HostileFiles.h"
#include "LocalHttpServer.h"

#include "audio/engine/AuException.h"
#include "audio/engine/WMStreamedIn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using audio::TWMStreamedIn;
using testsupport::HttpRequest;
using testsupport::HttpResponder;
using testsupport::LocalHttpServer;
using namespace fixtures;

QByteArray ReadBytes(const QString& path)
{
    // An open failure is not checked: the read then yields an empty array, which the callers'
    // emptiness assertions catch.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Two seconds of stereo MP3 without tags, so copies can follow each other.
// Made on the test's thread before any server thread asks for it.
const QByteArray& Mp3Bytes()
{
    // Initialized once, on the first call. A failed encode leaves this empty for the whole run.
    static const QByteArray bytes = ReadBytes(Encode("stream.mp3", 2, 44100, 2.0,
                                                     {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0"}));
    return bytes;
}

// Up to `seconds` of the stream's PCM through FetchData, as the radio output reads.
QByteArray Fetch(TWMStreamedIn& in, double seconds)
{
    QByteArray all;
    // The byte count assumes 44100 Hz, 2 channels and 2 bytes per sample, i.e. 176400 bytes per
    // second. For example, 5.0 s gives 882000.
    const qsizetype want = static_cast<qsizetype>(seconds * 44100 * 4);
    // DataLock is held across the whole loop, not taken per block.
    std::lock_guard lock(in.DataLock);
    while (all.size() < want) {
        std::uint8_t* data = nullptr;
        // Each request is at most 8192 bytes and never more than what remains, so the total stops
        // exactly at `want` when data keeps coming.
        std::uint32_t bytes = static_cast<std::uint32_t>(std::min<qsizetype>(8192, want - all.size()));
        in.FetchData(data, bytes);
        // A null pointer or a zero count means the stream has ended, so the result can fall short
        // of `want`.
        if (!data || bytes == 0)
            break;
        all.append(reinterpret_cast<const char*>(data), bytes);
    }
    return all;
}

double Rms(const QByteArray& pcm)
{
    const auto* s = reinterpret_cast<const std::int16_t*>(pcm.constData());
    double sum = 0;
    const qsizetype n = pcm.size() / 2;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(s[i]) * s[i];
    // An empty buffer gives 0 rather than dividing by zero.
    return n ? std::sqrt(sum / n) : 0;
}

// Streams copies of the MP3 back to back, at most a minute's worth.
void StreamEndlessly(HttpResponder& out, const QByteArray& head)
{
    if (!out.Write(head))
        return;
    // 30 copies of a 2-second file make the minute.
    for (int i = 0; i < 30 && !out.Stopping(); ++i)
        if (!out.Write(Mp3Bytes()))
            return;
}

// The defaults are a 5000 ms wait and 1 second of buffering. The URL is set last, after both
// settings.
std::unique_ptr<TWMStreamedIn> Radio(const QString& url, std::uint32_t maxWait = 5000, std::uint16_t buffering = 1)
{
    auto in = std::make_unique<TWMStreamedIn>();
    in->MaxWaitMilliseconds = maxWait;
    in->SetBufferingTime(buffering);
    in->SetFileName(url);
    return in;
}

TEST(StreamedIn, EndlessMp3StreamIsLiveAndPlays)
{
    ASSERT_FALSE(Mp3Bytes().isEmpty());
    ASSERT_FALSE(Mp3Bytes().startsWith("ID3")); // a live stream carries no tag between its copies
    LocalHttpServer server;
    server.Route("/live", [](const HttpRequest&, HttpResponder& out) {
        StreamEndlessly(out, "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n");
    });
    auto in = Radio(server.Url("/live"));
    ASSERT_TRUE(in->Valid());
    EXPECT_EQ(in->Channels(), 2u);
    EXPECT_EQ(in->SampleRate(), 44100u);
    EXPECT_EQ(in->BitsPerSample(), 16u);
    // -1 marks a length that is not known.
    EXPECT_EQ(in->TotalBytes, -1);
    EXPECT_FALSE(in->Seekable);
    std::int64_t sample = 0;
    EXPECT_FALSE(in->SeekSample(sample));
    EXPECT_FALSE(in->Seek(10));

    in->BeginRead();
    const QByteArray pcm = Fetch(*in, 5.0); // longer than one copy of the file
    in->EndRead();
    // An endless stream fills the request exactly: 5 × 176400 = 882000 bytes.
    EXPECT_EQ(pcm.size(), 5 * 44100 * 4);
    // Only the second half is measured: it comes after the first copy ends, so a silent or broken
    // join between copies would fail here.
    EXPECT_GT(Rms(pcm.mid(pcm.size() / 2)), 2000);
    // BeginRead and EndRead balanced each other.
    EXPECT_EQ(in->OpenCount, 0);
}

TEST(StreamedIn, SilentServerMakesValidRaiseAfterMaxWait)
{
    LocalHttpServer server;
    // Hold keeps the connection open without ever sending anything.
    server.Route("/hold", [](const HttpRequest&, HttpResponder& out) { out.Hold(); });
    auto in = Radio(server.Url("/hold"), 1500);
    QElapsedTimer timer;
    timer.start();
    try {
        in->Valid();
        FAIL() << "a silent server was valid";
    } catch (const audio::EAuException& e) {
        // The error raised is one with an empty message.
        EXPECT_EQ(e.Message(), "");
    }
    // Raised no sooner than about MaxWait (1500 ms, with 100 ms slack) and well before 4 s.
    EXPECT_GE(timer.elapsed(), 1400);
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_FALSE(in->Playable);
}

TEST(StreamedIn, StreamThatStopsHalfwayEndsTheData)
{
    ASSERT_FALSE(Mp3Bytes().isEmpty());
    LocalHttpServer server;
    server.Route("/half", [](const HttpRequest&, HttpResponder& out) {
        out.Write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n");
        // Half of the 2-second file, about one second of audio; then the handler returns.
        out.Write(Mp3Bytes().left(Mp3Bytes().size() / 2));
    });
    auto in = Radio(server.Url("/half"), 3000);
    ASSERT_TRUE(in->Valid());
    QElapsedTimer timer;
    timer.start();
    in->BeginRead();
    const QByteArray pcm = Fetch(*in, 10.0);
    in->EndRead();
    // About one second of audio, and the end is noticed without waiting out MaxWait.
    EXPECT_GT(pcm.size(), 44100 * 4 * 8 / 10);
    EXPECT_LT(pcm.size(), 44100 * 4 * 12 / 10);
    // Ten seconds are asked for, and the wait limit is 3000 ms, yet the end must show within 2.5
    // s.
    EXPECT_LT(timer.elapsed(), 2500);
}

TEST(StreamedIn, IcyStreamIsCleanOfMetadataAndNamesTheStation)
{
    ASSERT_FALSE(Mp3Bytes().isEmpty());
    const int metaint = 8192;
    LocalHttpServer server;
    server.Route("/icy", [metaint](const HttpRequest& request, HttpResponder& out) {
        // Metadata blocks go into the body only when the client asked for them with an
        // icy-metadata: 1 header.
        const bool wantsMeta = request.Header("icy-metadata") == "1";
        QByteArray head = "ICY 200 OK\r\nicy-name: " + QString::fromUtf8("나리온 FM").toUtf8()
            + "\r\nicy-genre: Jazz\r\nContent-Type: audio/mpeg\r\n";
        if (wantsMeta)
            head += "icy-metaint: " + QByteArray::number(metaint) + "\r\n";
        out.Write(head + "\r\n");
        const QByteArray meta = "StreamTitle='Song';";
        // The block's length byte counts 16-byte units. "StreamTitle='Song';" is 19 bytes, giving
        // 2 units, so the text is zero-padded to 32 and the block is 33 bytes.
        QByteArray block(1, static_cast<char>((meta.size() + 15) / 16));
        block += meta.leftJustified(((meta.size() + 15) / 16) * 16, '\0');
        QByteArray body;
        for (int i = 0; i < 3; ++i)
            body += Mp3Bytes();
        // Three copies of the file, cut into pieces of `metaint` audio bytes, each followed by a
        // metadata block.
        for (qsizetype at = 0; at < body.size(); at += metaint)
            if (!out.Write(body.mid(at, metaint)) || (wantsMeta && !out.Write(block)))
                return;
    });
    auto in = Radio(server.Url("/icy"));
    ASSERT_TRUE(in->Valid());
    // The icy-name header is reported as the title and icy-genre as the genre.
    EXPECT_EQ(in->Id3v2Tags().Title(), QString::fromUtf8("나리온 FM"));
    EXPECT_EQ(in->Id3v2Tags().Genre(), "Jazz");
    in->BeginRead();
    const QByteArray pcm = Fetch(*in, 1.5);
    in->EndRead();
    // Metadata blocks left in the data would break frames: the PCM would differ.
    const QByteArray reference = OracleDecodeS16(TempPath("stream.mp3"));
    // 1.5 s is 66150 frames of 4 bytes, 264600 bytes in all.
    ASSERT_EQ(pcm.size(), static_cast<qsizetype>(1.5 * 44100) * 4);
    // Each sample may differ from the reference by at most one step.
    EXPECT_LE(MaxSampleDifference(pcm, reference.left(pcm.size())), 1);
}

TEST(StreamedIn, HlsPlaylistPlaysToItsEnd)
{
    const QString dir = TempPath("hls");
    QDir().mkpath(dir);
    const QString source = Encode("hls_source.wav", 2, 44100, 3.0, {});
    // Segments of about one second, and a VOD playlist, so the list is complete and ends.
    ASSERT_TRUE(RunFfmpeg({"-i", source, "-c:a", "aac", "-b:a", "96k", "-f", "hls", "-hls_time", "1",
                           "-hls_playlist_type", "vod", dir + "/list.m3u8"}));
    LocalHttpServer server;
    // Every file ffmpeg wrote is served under /hls/, the playlist as an mpegurl and the segments
    // as MPEG-TS.
    for (const QString& name : QDir(dir).entryList(QDir::Files)) {
        const QByteArray body = ReadBytes(dir + "/" + name);
        server.Serve("/hls/" + name.toUtf8(), 200,
                     name.endsWith(".m3u8") ? "application/vnd.apple.mpegurl" : "video/mp2t", body);
    }
    auto in = Radio(server.Url("/hls/list.m3u8"));
    ASSERT_TRUE(in->Valid());
    // The whole playlist's length is reported in seconds.
    EXPECT_EQ(in->TotalTime(), 3);
    in->BeginRead();
    const QByteArray pcm = Fetch(*in, 10.0);
    in->EndRead();
    // Between 2.8 s and 3.3 s of PCM for the 3-second source, although 10 s were asked for.
    EXPECT_GT(pcm.size(), 44100 * 4 * 28 / 10);
    EXPECT_LT(pcm.size(), 44100 * 4 * 33 / 10);
    EXPECT_GT(Rms(pcm), 2000);
}

TEST(StreamedIn, SoundStartsOnceTheStationsBurstIsOverNotAfterTheBufferingTime)
{
    ASSERT_FALSE(Mp3Bytes().isEmpty());
    // After its burst the server sends a quarter of a second of audio every
    // quarter of a second, as a station does in real time.
    const struct {
        const char* What;
        int BurstQuarters;
    } rows[] = { { "no burst beyond the first quarter", 1 }, { "a burst of a second and a half", 6 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        LocalHttpServer server;
        const int burst = row.BurstQuarters;
        server.Route("/paced", [burst](const HttpRequest&, HttpResponder& out) {
            out.Write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n");
            const QByteArray& mp3 = Mp3Bytes();
            // The file lasts 2 s, so an eighth of its bytes is roughly a quarter second. A burst
            // of 6 quarters is sent at once before the pacing starts.
            const qsizetype quarter = mp3.size() / 8;
            if (!out.Write(mp3.left(quarter * burst)))
                return;
            // After the burst, one quarter goes out every 250 ms, cycling through the file with i
            // % 8, up to 80 quarters in all.
            for (int i = burst; i < 80 && !out.Stopping(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                if (!out.Write(mp3.mid((i % 8) * quarter, quarter)))
                    return;
            }
        });
        // A buffering time of 4 s, the value the test shows is not waited out.
        auto in = Radio(server.Url("/paced"), 5000, 4);
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(in->Valid());
        in->BeginRead();
        // 0.05 s is 8820 bytes: just enough to show that sound has begun.
        const QByteArray first = Fetch(*in, 0.05);
        // The time measured covers Valid and the first fetch.
        const qint64 waited = timer.elapsed();
        in->EndRead();
        EXPECT_FALSE(first.isEmpty());
        // The four seconds of the radio's buffering time are not waited for.
        EXPECT_LT(waited, 1200);
    }
}

TEST(StreamedIn, PauseAndResumeContinueTheStream)
{
    ASSERT_FALSE(Mp3Bytes().isEmpty());
    LocalHttpServer server;
    server.Route("/live", [](const HttpRequest&, HttpResponder& out) {
        StreamEndlessly(out, "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n");
    });
    auto in = Radio(server.Url("/live"), 3000);
    ASSERT_TRUE(in->Valid());
    in->BeginRead();
    EXPECT_FALSE(Fetch(*in, 0.5).isEmpty());
    in->PauseInput();
    // PauseInput sets the network side's paused mark.
    EXPECT_TRUE(in->Net->PausedMark);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    in->ResumeInput();
    // After the pause the stream still delivers the full two seconds, 352800 bytes, rather than
    // ending.
    EXPECT_EQ(Fetch(*in, 2.0).size(), 2 * 44100 * 4);
    in->EndRead();
}

TEST(StreamedIn, ErrorsAreTheDocumentedOnes)
{
    struct Row {
        const char* What;
        QString Url;
        QString Message; // empty pattern: the message is empty
        bool Prefix;
    };
    // A port nobody listens on: connecting fails at once.
    int closedPort;
    {
        LocalHttpServer gone;
        // The port is read while the server lives; its destruction frees the port.
        closedPort = gone.Port();
    }
    const Row rows[] = {
        {"no URL", "", "File name or URL is not assigned", false},
        {"unknown protocol", "nosuch://host/x", "Result -", true},
        {"refused connection", QString("http://127.0.0.1:%1/x").arg(closedPort), "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.What);
        auto in = Radio(r.Url, 3000);
        QElapsedTimer timer;
        timer.start();
        try {
            in->Valid();
            ADD_FAILURE() << "no exception";
        } catch (const audio::EAuException& e) {
            if (r.Prefix)
                EXPECT_TRUE(e.Message().startsWith(r.Message)) << e.Message().toStdString();
            else
                EXPECT_EQ(e.Message(), r.Message);
        }
        // Every failure is raised within 2.5 s, below the 3000 ms wait limit, so none of them
        // waits for a timeout.
        EXPECT_LT(timer.elapsed(), 2500);
    }
}

// Whether anything takes a UDP port on 127.0.0.1 while it watches: it
// tries to bind the port itself, again and again.
class UdpPortWatch {
public:
    // Each pass binds a fresh socket to the port and closes it again. Only EADDRINUSE latches
    // `taken_`, and it is never reset.
    UdpPortWatch() : thread_([this] {
        while (!stop_) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in addr {};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(port_);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno == EADDRINUSE)
                taken_ = true;
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }) {}
    ~UdpPortWatch()
    {
        // The loop checks stop_ once per pass, so join waits at most one bind attempt and one 5 ms
        // sleep.
        stop_ = true;
        thread_.join();
    }
    int Port() const { return port_; }
    bool Taken() const { return taken_; }

private:
    // Derived from the process id, in the range 47000 to 47999.
    const int port_ = 47000 + int(::getpid() % 1000);
    std::atomic<bool> stop_ { false }, taken_ { false };
    // Declared last so the port and flags are initialized before the thread starts reading them.
    std::thread thread_;
};

// Whatever a station answers (a redirect, a segment list, a key to fetch),
// the reader opens no local file and no protocol a station has no use for.
TEST(StreamedIn, AStationCannotSendTheReaderElsewhere)
{
    testsupport::FifoWitness fifo(TempPath("witness-key"));
    ASSERT_TRUE(fifo.Made());
    testsupport::FifoReleaser release(fifo, std::chrono::seconds(1));
    UdpPortWatch udp;
    const QByteArray local = "file://" + QFile::encodeName(fifo.Path());
    const QByteArray udpUrl = "udp://127.0.0.1:" + QByteArray::number(udp.Port());
    LocalHttpServer server;
    // Makes a handler that answers every request with a 302 to the given location.
    const auto redirect = [](const QByteArray& to) {
        return [to](const HttpRequest&, HttpResponder& out) { out.SendHeaders(302, "Location: " + to + "\r\n"); };
    };
    server.Route("/to-file", redirect(local));
    server.Route("/to-udp", redirect(udpUrl));
    server.Route("/to-rtp", redirect("rtp://127.0.0.1:" + QByteArray::number(udp.Port())));
    // A playlist whose AES-128 key URI names the local file, with one segment on this server.
    server.Serve("/key.m3u8", 200, "application/vnd.apple.mpegurl",
                 "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-KEY:METHOD=AES-128,URI=\"" + local + "\"\n#EXTINF:1.0,\n"
                     + server.Url("/segment.ts").toUtf8() + "\n#EXT-X-ENDLIST\n");
    // A 3760-byte segment body.
    server.Serve("/segment.ts", 200, "video/mp2t", QByteArray(188 * 20, 'G'));
    for (const char* path : { "/to-file", "/to-udp", "/to-rtp", "/key.m3u8" }) {
        SCOPED_TRACE(path);
        auto in = Radio(server.Url(QString::fromLatin1(path)), 2000);
        bool valid = false;
        try {
            // Valid may throw or return false; either one counts as not valid.
            valid = in->Valid();
        } catch (const audio::EAuException&) {
        }
        EXPECT_FALSE(valid);
    }
    // No socket took the watched UDP port, and the fifo was never opened, during any of the four
    // attempts.
    EXPECT_FALSE(udp.Taken());
    EXPECT_FALSE(fifo.Touched());
}

TEST(StreamedIn, BufferingTimeSetterKeepsOneToSixtySeconds)
{
    TWMStreamedIn in;
    // The default is 2 seconds.
    EXPECT_EQ(in.BufferingTime(), 2);
    for (const int v : {0, 61, 1000})
        in.SetBufferingTime(static_cast<std::uint16_t>(v));
    EXPECT_EQ(in.BufferingTime(), 2);
    in.SetBufferingTime(60);
    EXPECT_EQ(in.BufferingTime(), 60);
}

} // namespace
