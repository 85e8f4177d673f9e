#pragma once
#include "audio/engine/AuTaggedFileIn.h"
#include "audio/engine/Component.h"
#include "audio/engine/ffmpeg/WmNetReader.h"
#include "base/CancelToken.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace audio {

// A network audio stream (the internet radio): HTTP and HTTPS streams,
// Icecast/Shoutcast, HLS, and MMS where FFmpeg offers it. FileName is the URL.
class TWMStreamedIn : public TAuTaggedFileIn {
public:
    TWMStreamedIn();
    ~TWMStreamedIn() override;

    void OpenFile() override;
    void CloseFile() override;
    void FetchData(std::uint8_t*& Buffer, std::uint32_t& Bytes) override;
    // A stream cannot be repositioned.
    bool SeekSample(std::int64_t& Sample) override;
    // The length in seconds the last connection reported, without connecting.
    int TotalTime() override;

    // UI thread (DataLock while the output is held by Pause, so no
    // read is under way).
    void PauseInput() override;
    void ResumeInput() override;

    // Connects (up to MaxWaitMilliseconds), then tells whether audio was found.
    bool Valid();
    TId3v2Tags& Id3v2Tags();
    // The title the station gives for what it plays now; empty when it sends
    // none. Never waits for a connection that is being opened or closed: it
    // then answers what it answered last.
    QString StreamTitle();

    // Why the last connection stopped giving audio, in words for the log;
    // empty while it gives audio or when it was closed on purpose. Kept
    // after the input closes, until the next connection.
    QString EndReason() const;

    std::uint16_t BufferingTime() const { return FBufferingTime; }
    // Accepts 1 to 60 seconds; other values are ignored.
    void SetBufferingTime(std::uint16_t Value);

    // Made and released under SourceLock, read from under DataLock.
    std::unique_ptr<ffmpeg::WmNetReader> Net;
    std::uint32_t Bitrate = 0;
    float StretchFactor = 1.0f;
    bool EnableHTTP = false;
    bool EnableTCP = false;
    bool EnableUDP = false;
    std::uint32_t MaxWaitMilliseconds = 10000;
    // Raised from any thread, it ends the connection OpenFile (or Valid) is
    // making within moments, as a failure; set a fresh one per connection.
    base::CancelToken Abandon;
    QString ProxyProtocol = "http";
    QString ProxyHost;
    std::uint32_t ProxyPort = 0;
    QString LoggingURL;
    TStreamedAudioEvent OnStreamOpened;
    TStreamedAudioEvent OnStartedPlaying;
    // The first data of this connection has not been handed out yet.
    std::atomic<bool> StartedPending {false};

private:
    void OpenNetworkReader();
    // Playback thread, when the reader has nothing more to give.
    void NoteEnd();

    std::uint16_t FBufferingTime = 2;
    // The last connection's length, kept after it closes: written under
    // SourceLock, read by TotalTime without it.
    std::atomic<std::int64_t> DurationSeconds_{0};
    // Only StreamTitle uses it (the UI thread), filled under SourceLock.
    QString lastStreamTitle_;
    mutable std::mutex endLock_;
    QString endReason_;
};

} // namespace audio
