/*
 * Plays a network audio stream through the network reader Net. OpenFile builds a fresh reader
 * under SourceLock, gives it the cancel token, proxy, logging URL, protocol flags and buffering
 * time, connects, waits for the open, then copies format, length and tags and posts
 * OnStreamOpened; any failure releases Net and leaves Playable false. FetchData, on the playback
 * thread, waits for queued samples and hands out part of the front one, posting OnStartedPlaying
 * for the first data of each connection and recording through NoteEnd why data stopped. CloseFile
 * shuts the reader down with a shorter wait.
 */
#include "audio/engine/WMStreamedIn.h"

#include "audio/engine/AuException.h"
#include "audio/engine/EventHandler.h"
#include "text/CodePage.h"


#include <algorithm>

namespace audio {

TWMStreamedIn::TWMStreamedIn()
{
    Seekable = false;
}

TWMStreamedIn::~TWMStreamedIn()
{
    CloseFile();
}

void TWMStreamedIn::SetBufferingTime(std::uint16_t Value)
{
    if (Value >= 1 && Value <= 60)
        FBufferingTime = Value;
}

void TWMStreamedIn::OpenNetworkReader()
{
    ffmpeg::WmNetReader& net = *Net;
    // Protocols are on unless switched on explicitly, so a False flag asks for nothing.
    if (net.BufferingTime != 0 && !net.SetBufferingTime(net.BufferingTime))
        throw EAuException("Failed seting buffering.");
    // A nonzero code from Open becomes the exception text.
    const int opened = net.Open(FFileName);
    if (opened != 0)
        throw EAuException("Result " + std::to_string(opened));
    net.WaitOpened();
    // Only a reader that opened and was not cancelled is kept; playback starts only when audio was
    // found, and a nonzero start code is shown as eight upper-case hex digits, 255 as 000000FF.
    if (net.Status() == ffmpeg::WmNetReader::kOpened && !net.Abandon.Cancelled()) {
        if (net.AudioFound) {
            const int started = net.Start();
            if (started != 0)
                throw EAuException("Result " + QString("%1").arg(static_cast<quint32>(started), 8, 16, QChar('0')).toUpper());
        }
        return;
    }
    Net.reset(); // time-out or error: the reader is released
}

void TWMStreamedIn::OpenFile()
{
    std::lock_guard lock(SourceLock);
    if (OpenCount > 0)
        return;
    if (FFileName.isEmpty())
        throw EAuException("File name or URL is not assigned");
    // A token raised before the open fails it at once, so each connection needs a fresh token.
    if (Abandon.Cancelled())
        throw EAuException("Connection given up");
    {
        // The previous reason is cleared only here, so EndReason still answers it between close
        // and the next open.
        std::lock_guard end(endLock_);
        endReason_.clear();
    }
    Net = std::make_unique<ffmpeg::WmNetReader>();
    // The reader gets the token so that raising Abandon also ends its wait for the connection.
    Net->Abandon = Abandon;
    try {
        if (!ProxyHost.isEmpty())
            Net->SetProxy(ProxyProtocol, ProxyHost, ProxyPort);
        if (!LoggingURL.isEmpty() && !Net->AddLoggingUrl(LoggingURL))
            throw EAuException("Canoot add a logging URL");
        Net->Rate = StretchFactor;
        Net->MaxWait = MaxWaitMilliseconds;
        Net->Closed = false;
        Net->UseTCP = EnableTCP;
        Net->UseHTTP = EnableHTTP;
        Net->UseUDP = EnableUDP;
        // Seconds become the reader's ten-millionths: the default 2 gives 20000000.
        Net->BufferingTime = std::int64_t(FBufferingTime) * 10000000;
        OpenNetworkReader();
    } catch (...) {
        Net.reset();
        Playable = false;
        throw;
    }
    // The event is posted before Net is checked, so it also follows a timed-out open; the
    // exception with empty text comes after it.
    PostNotify(this, OnStreamOpened);
    Playable = Net && Net->AudioFound;
    if (!Net)
        throw EAuException("");
    ChannelCount = Net->Channels;
    SampleBits = Net->Bits;
    Rate = Net->SampleRate;
    Bitrate = Net->Bitrate;
    DurationSeconds_ = Net->DurationSeconds;
    // A length of 0 seconds sets both totals to -1, marking the length unknown.
    FrameTotal = Net->DurationSeconds * Rate;
    if (FrameTotal != 0) {
        TotalBytes = FrameTotal * ChannelCount * (SampleBits / 8);
    } else {
        TotalBytes = -1;
        FrameTotal = -1;
    }
    Seekable = false;
    const QString year = Net->StringAttribute("WM/Year");
    FId3v2Tags.SetArtist(Net->StringAttribute("Author"));
    FId3v2Tags.SetTitle(Net->StringAttribute("Title"));
    FId3v2Tags.SetAlbum(Net->StringAttribute("WM/AlbumTitle"));
    FId3v2Tags.SetGenre(Net->StringAttribute("WM/Genre"));
    FId3v2Tags.SetTrack(text::ToCodePage949(Net->StringAttribute("WM/Track")));
    FId3v2Tags.SetYear(text::ToCodePage949(year.size() > 4 && year[4] == '-' ? year.left(4) : year));
    FId3v2Tags.SetComment(Net->StringAttribute("Copyright"));
    // Raised per connection so the first fetch that hands out data posts OnStartedPlaying.
    StartedPending = true;
    ++OpenCount;
}

void TWMStreamedIn::CloseFile()
{
    std::lock_guard lock(SourceLock);
    if (OpenCount == 0)
        return;
    if (Net) {
        // Close is given 2000 ms instead of the connect limit.
        Net->MaxWait = 2000;
        Net->ResetLoggingUrlList();
        Net->Close();
        Net.reset();
    }
    OpenCount = 0;
}

void TWMStreamedIn::FetchData(std::uint8_t*& Buffer, std::uint32_t& Bytes)
{
    Buffer = nullptr;
    const std::uint32_t frame = ChannelCount * (SampleBits / 8);
    // Requests round down to whole frames: 4099 bytes at 4-byte frames ask for 4096; a zero frame
    // size asks for nothing.
    const std::uint32_t request = frame ? Bytes / frame * frame : 0;
    Bytes = 0;
    if (!Net || OpenCount == 0 || !Playable || request == 0)
        return;
    for (;;) {
        // A failed wait means the reader has no more to give: the reason is recorded and zero
        // bytes returned.
        if (!Net->WaitForData()) {
            NoteEnd();
            return;
        }
        ffmpeg::QueuedSample* sample = Net->Front();
        // No front sample after a successful wait: wait again.
        if (!sample)
            continue;
        const std::uint32_t left = static_cast<std::uint32_t>(sample->Bytes.size()) - sample->Consumed;
        // One call hands out at most the rest of the front sample; Consumed marks where the next
        // call goes on.
        const std::uint32_t n = std::min(request, left);
        Buffer = sample->Bytes.data() + sample->Consumed;
        sample->Consumed += n;
        Bytes = n;
        break;
    }
    // exchange lets only one fetch post the event even if two race.
    if (StartedPending.exchange(false))
        PostNotify(this, OnStartedPlaying);
}

void TWMStreamedIn::NoteEnd()
{
    QString reason;
    // The status picks the words; anything but end of file or closed counts as a time-out, with
    // the default limit worded as nothing arrived for 10000 ms.
    switch (Net->Status()) {
    case ffmpeg::WmNetReader::kEndOfFile:
        reason = QStringLiteral("the station ended the stream");
        break;
    case ffmpeg::WmNetReader::kClosed:
        reason = QStringLiteral("the stream broke off");
        break;
    default:
        reason = QStringLiteral("nothing arrived for %1 ms").arg(Net->MaxWait.load());
        break;
    }
    // NoteEnd runs on the playback thread while EndReason may be asked elsewhere, hence the lock.
    std::lock_guard lock(endLock_);
    endReason_ = reason;
}

QString TWMStreamedIn::EndReason() const
{
    std::lock_guard lock(endLock_);
    return endReason_;
}

bool TWMStreamedIn::SeekSample(std::int64_t& Sample)
{
    (void)Sample;
    return false;
}

int TWMStreamedIn::TotalTime()
{
    // The atomic is read without SourceLock, so this never waits for an open.
    return static_cast<int>(DurationSeconds_);
}

void TWMStreamedIn::PauseInput()
{
    // PausedMark is set only after Pause, both while holding DataLock.
    std::lock_guard lock(DataLock);
    if (Net) {
        Net->Pause();
        Net->PausedMark = true;
    }
}

void TWMStreamedIn::ResumeInput()
{
    if (Net)
        Net->Resume();
}

bool TWMStreamedIn::Valid()
{
    // An open input is not connected again; a connection that fails throws rather than answering
    // false.
    OpenFile();
    return Net && Net->AudioFound;
}

QString TWMStreamedIn::StreamTitle()
{
    // The title is refreshed only when SourceLock is free at once; with no reader it becomes
    // empty.
    std::unique_lock lock(SourceLock, std::try_to_lock);
    if (lock.owns_lock())
        lastStreamTitle_ = Net ? Net->StreamTitle() : QString();
    return lastStreamTitle_;
}

TId3v2Tags& TWMStreamedIn::Id3v2Tags()
{
    // Tags are only filled by OpenFile, so this connects first when needed.
    OpenFile();
    return FId3v2Tags;
}

} // namespace audio
