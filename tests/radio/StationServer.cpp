/*
 * Serves fake radio stations over local HTTP for the radio tests. Each route is a handler that
 * writes raw response bytes through an HttpResponder and stops early when a write fails or the
 * responder is stopping. Endless carries the main station, sending a two-second generated MP3
 * again and again with an Icecast metadata block after every MetaInterval audio bytes. The public
 * atomics TitleChangeBytes and LateMs are read by the handlers on the server's connection threads,
 * so a test can change them while the server runs.
 */
#include "StationServer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <random>
#include <thread>

using testsupport::HttpRequest;
using testsupport::HttpResponder;

namespace {

QByteArray MakeMp3()
{
    // The temporary folder holds ffmpeg's output only until the bytes are read. It is deleted when
    // the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath("tone.mp3");
    QProcess p;
    // The options make two channels (440 Hz and 660 Hz) at 44100 Hz for 2 s, encoded as 128 kb/s
    // MP3 with no ID3v2 tag and no Xing frame. The stream starts straight with audio frames.
    p.start("ffmpeg", { "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                        "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):s=44100:d=2", "-c:a", "libmp3lame", "-b:a",
                        "128k", "-id3v2_version", "0", "-write_xing", "0", path });
    // A missing ffmpeg, a run longer than 60 s or a nonzero exit gives an empty array, which Mp3()
    // then returns on every call.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts only audio bytes in sent, so the title switches from first to second at the first block
// after changeAt audio bytes. Header and metadata bytes do not count. The default of 2^40 keeps
// the first title for the whole stream.
void Endless(HttpResponder& out, bool metadata, const std::atomic<qint64>& changeAt,
             const QByteArray& first = QString::fromUtf8("첫 곡").toUtf8(),
             const QByteArray& second = QString::fromUtf8("둘째 곡").toUtf8())
{
    QByteArray head = "ICY 200 OK\r\nicy-name: " + QString::fromUtf8("나리온 FM").toUtf8()
        + "\r\nicy-genre: Jazz\r\nContent-Type: audio/mpeg\r\n";
    if (metadata)
        head += "icy-metaint: " + QByteArray::number(StationServer::MetaInterval) + "\r\n";
    if (!out.Write(head + "\r\n"))
        return;
    const QByteArray& mp3 = StationServer::Mp3();
    // The metadata blocks stand exactly every MetaInterval audio bytes, across copies of the file.
    QByteArray pending;
    qint64 sent = 0;
    // Stops after 60 copies, about two minutes of sound. An empty Mp3 never fills an interval, so
    // only the header goes out.
    for (int copy = 0; copy < 60 && !out.Stopping(); ++copy) {
        pending += mp3;
        // Cuts across copy boundaries. Leftover bytes stay in pending, so the blocks stay exactly
        // MetaInterval apart across copies of the file.
        while (pending.size() >= StationServer::MetaInterval) {
            if (!out.Write(pending.left(StationServer::MetaInterval)))
                return;
            pending.remove(0, StationServer::MetaInterval);
            sent += StationServer::MetaInterval;
            if (metadata
                && !out.Write(IcyBlock(sent < changeAt ? first : second)))
                return;
        }
    }
}

} // namespace

// The first byte is the number of 16-byte units that follow, and the text is padded with NULs to
// fill them. For a 5-byte title: 13 + 5 + 2 = 20 bytes, (20 + 15) / 16 = 2 units, length byte 2,
// 32 bytes of text. The /long title is 540 bytes, giving 35 units.
QByteArray IcyBlock(const QByteArray& title)
{
    const QByteArray meta = "StreamTitle='" + title + "';";
    const int blocks = int((meta.size() + 15) / 16);
    return QByteArray(1, char(blocks)) + meta.leftJustified(blocks * 16, '\0');
}

const QByteArray& StationServer::Mp3()
{
    // The function-local static is initialised once, even if several threads call at the same
    // time.
    static const QByteArray bytes = MakeMp3();
    return bytes;
}

StationServer::StationServer()
{
    (void)Mp3(); // made on the test's thread, before any connection asks
    server_.Route("/live", [this](const HttpRequest& r, HttpResponder& out) {
        Endless(out, r.Header("icy-metadata") == "1", TitleChangeBytes);
    });
    server_.Route("/long", [this](const HttpRequest& r, HttpResponder& out) {
        const QByteArray title = QString::fromUtf8("아주 긴 제목 ").repeated(30).toUtf8();
        Endless(out, r.Header("icy-metadata") == "1", TitleChangeBytes, title, title);
    });
    server_.Route("/rtl", [this](const HttpRequest& r, HttpResponder& out) {
        const QByteArray title = QString::fromUtf8("rtl \u202Egnp.4pm evil.mp4").toUtf8();
        Endless(out, r.Header("icy-metadata") == "1", TitleChangeBytes, title, title);
    });
    server_.Route("/plain", [this](const HttpRequest&, HttpResponder& out) { Endless(out, false, TitleChangeBytes); });
    const auto oneSecondThen = [](bool hold) {
        return [hold](const HttpRequest&, HttpResponder& out) {
            if (!out.Write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n") || !out.Write(Mp3().left(Mp3().size() / 2)))
                return;
            if (hold)
                out.Hold();
        };
    };
    server_.Route("/stall", oneSecondThen(true));
    server_.Route("/drop", oneSecondThen(false));
    // exchange(true) returns the old flag, so exactly one request, even among concurrent ones,
    // gets the dropped stream. Every later request is held.
    server_.Route("/once", [this, drop = oneSecondThen(false)](const HttpRequest& r, HttpResponder& out) {
        if (onceServed_.exchange(true))
            out.Hold();
        else
            drop(r, out);
    });
    server_.Route("/garbage", [](const HttpRequest&, HttpResponder& out) {
        out.Write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n");
        // The fixed seed 7 gives the same 16 × 64 KiB of noise on each run.
        std::mt19937 random(7);
        QByteArray noise(64 * 1024, '\0');
        for (int i = 0; i < 16 && !out.Stopping(); ++i) {
            for (char& c : noise)
                c = char(random());
            if (!out.Write(noise))
                return;
        }
    });
    server_.Serve("/html", 200, "text/html", "<html><body><h1>Welcome</h1></body></html>");
    server_.Route("/hold", [](const HttpRequest&, HttpResponder& out) { out.Hold(); });
    server_.Route("/late", [this](const HttpRequest& r, HttpResponder& out) {
        // LateMs is read once per request. The 10 ms polling lets a stopping server end the wait
        // early.
        const auto answerAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(LateMs.load());
        while (std::chrono::steady_clock::now() < answerAt && !out.Stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Endless(out, r.Header("icy-metadata") == "1", TitleChangeBytes);
    });
    // File2 comes first in the text and points at port 1, so only a reader that picks File1
    // reaches /live.
    server_.Serve("/list.pls", 200, "audio/x-scpls",
                  "[playlist]\nNumberOfEntries=2\nFile2=http://127.0.0.1:1/none\nFile1=" + Url("/live").toUtf8() + "\n");
    server_.Serve("/list.m3u", 200, "audio/x-mpegurl", "#EXTM3U\n#EXTINF:-1,Station\n/live\n");
}
