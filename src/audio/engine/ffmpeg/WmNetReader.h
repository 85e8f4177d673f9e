#pragma once
#include "base/CancelToken.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace audio::ffmpeg {

// A queued copy of decoded PCM: its own bytes and how many went out.
struct QueuedSample {
    std::vector<std::uint8_t> Bytes;
    std::uint32_t Consumed = 0;
};

// The network stream reader behind the radio input: a reader thread of its
// own opens the URL, reports its status, and queues copies of the decoded
// PCM for the playback thread. Every network wait is bounded by MaxWait
// through FFmpeg's interrupt callback, so a silent server cannot hold anyone.
class WmNetReader {
public:
    // Status values the inputs look at.
    static constexpr std::uint8_t kOpened = 1;
    static constexpr std::uint8_t kEndOfFile = 4;
    static constexpr std::uint8_t kStarted = 11;
    static constexpr std::uint8_t kClosed = 13;

    WmNetReader();
    ~WmNetReader();
    WmNetReader(const WmNetReader&) = delete;
    WmNetReader& operator=(const WmNetReader&) = delete;

    // Network configuration, before Open.
    bool SetBufferingTime(std::int64_t hundredNs); // refused beyond a minute
    void SetProxy(const QString& protocol, const QString& host, std::uint32_t port);
    bool AddLoggingUrl(const QString& url);          // http(s) URLs only
    void ResetLoggingUrlList();

    // Starts connecting; 0 when the request started, else FFmpeg's error code
    // (the URL's protocol is not one FFmpeg has).
    int Open(const QString& url);
    // Waits up to MaxWait for the connection's first status; Status tells.
    void WaitOpened();
    // Starts delivering samples; 0 or an error code.
    int Start();
    void Pause();
    void Resume();
    // Stops the reader thread (waiting at most a moment for it) and drops the queue.
    void Close();

    // True when queued PCM is ready; false when the stream ended, failed, or
    // nothing arrived for MaxWait ms (then Closed is set).
    bool WaitForData();
    // The first queued copy with bytes left, or null; used-up copies are dropped.
    QueuedSample* Front();

    QString StringAttribute(const char* name) const;
    // The title the station gives for what it plays now (Icecast/Shoutcast
    // in-band metadata); empty when it sends none.
    QString StreamTitle() const;
    // The last status the reader thread reported (0 before the first).
    std::uint8_t Status() const;

    std::atomic<std::uint32_t> MaxWait {10000};
    std::int64_t BufferingTime = 0; // 100-ns units
    float Rate = 1.0f;
    bool UseTCP = false, UseHTTP = false, UseUDP = false;
    std::atomic<bool> Closed {false};
    // Set before Open. Raised from any thread, it ends the connection that
    // is being opened (and WaitOpened with it) at once, instead of MaxWait.
    base::CancelToken Abandon;
    std::atomic<bool> PausedMark {false};
    int OutputNumber = -1;
    bool AudioFound = false;
    std::uint32_t Channels = 0, SampleRate = 0, Bits = 0, Bitrate = 0;
    std::int64_t DurationSeconds = 0;

    struct Session;

private:
    std::shared_ptr<Session> session_;
    QString proxy_;
    QStringList loggingUrls_;
};

// FFmpeg has no "mms" protocol of its own: such URLs go to its MMS-over-HTTP
// client first and to MMS-over-TCP second. Other URLs are tried as they are.
QStringList CandidateUrls(const QString& url);

} // namespace audio::ffmpeg
