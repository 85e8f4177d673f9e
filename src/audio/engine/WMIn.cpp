/*
 * Decodes compressed audio files through the file reader and hands out its decoded blocks to the
 * player. OpenFile takes SourceLock and calls OpenFileLocked, which opens the given source stream
 * or an owned file stream, copies the format, works out the frame and byte totals and fills both
 * tag containers; CloseFile undoes this. FetchData passes out slices of the reader's current block
 * and pulls the next one when it is used up. SeekSample turns a frame number into the reader's
 * time units. TMP3In adds a third of a second to the totals after the same open.
 */
#include "audio/engine/WMIn.h"

#include "audio/engine/AuException.h"
#include "text/CodePage.h"

#include <algorithm>
#include <cmath>

namespace audio {

// Mono-or-stereo and any value not listed give 0.
int ChannelCode(TChannelsNumber value)
{
    switch (value) {
    case TChannelsNumber::cnMaxAvailable: return -1;
    case TChannelsNumber::cn5dot1: return 6;
    case TChannelsNumber::cn7dot1: return 8;
    default: return 0;
    }
}

TWMIn::TWMIn() = default;

TWMIn::~TWMIn()
{
    CloseFile();
}

void TWMIn::OpenFile()
{
    std::lock_guard lock(SourceLock);
    OpenFileLocked();
}

void TWMIn::OpenFileLocked()
{
    // OpenCount works as a flag: opening while open does nothing, and CloseFile sets it back to 0.
    if (OpenCount > 0)
        return;
    if (!HasSourceStream && FFileName.isEmpty())
        throw EAuException("File name is not assigned");
    base::Stream* source = SourceStream;
    if (!HasSourceStream) {
        ownStream_ = std::make_unique<TAuFileStream>(FFileName, TAuFileStream::fmShareDenyWrite);
        source = ownStream_.get();
    }
    // Playable takes AudioFound even when the reader did not open; the method then returns with
    // OpenCount still 0.
    const bool hasReader = Reader.Open(*source, FHighPrecision, ChannelCode(FOutputChannels));
    Playable = Reader.AudioFound;
    if (!hasReader) {
        ownStream_.reset();
        return;
    }
    if (Reader.Protected) {
        Reader.Close();
        ownStream_.reset();
        Playable = false;
        throw EAuException("File is protected");
    }
    // Duration divided by 100000 gives hundredths of a second, so the reader counts in
    // ten-millionths: 1,800,000,000 gives 18000, three minutes.
    DurationCs = static_cast<std::uint32_t>(std::nearbyint(Reader.Duration / 100000.0));
    ChannelCount = Reader.Channels;
    SampleBits = Reader.Bits;
    Rate = Reader.SampleRate;
    // The length in hundredths of a second cuts up to one off the end of a
    // song; a song that is to join the next one without a gap must end on
    // its last sample, so an exact count wins where the file gives one.
    FrameTotal = std::max(static_cast<std::int64_t>(DurationCs / 100.0 * Rate), Reader.Frames);
    // A 16-bit stereo frame is 4 bytes, so 441000 frames make 1764000 bytes.
    TotalBytes = FrameTotal * ChannelCount * (SampleBits / 8);
    Seekable = true;
    FillTags();
    sample_ = nullptr;
    sampleBytes_ = Consumed = 0;
    ++OpenCount;
}

void TWMIn::FillTags()
{
    FId3v2Tags.Clear();
    FCommonTags.Clear();
    const QString artist = Reader.StringAttribute("Author");
    const QString title = Reader.StringAttribute("Title");
    const QString album = Reader.StringAttribute("WM/AlbumTitle");
    const QString genre = Reader.StringAttribute("WM/Genre");
    const QString track = Reader.StringAttribute("WM/Track");
    QString year = Reader.StringAttribute("WM/Year");
    // A full date ("2011-05-01") from newer tags: the year is its first part.
    if (year.size() > 4 && year[4] == '-')
        year.truncate(4);
    FId3v2Tags.SetArtist(artist);
    FId3v2Tags.SetTitle(title);
    FId3v2Tags.SetAlbum(album);
    FId3v2Tags.SetGenre(genre);
    // The ID3v2 container gets track and year through ToCodePage949; the common container gets
    // them unchanged.
    FId3v2Tags.SetTrack(text::ToCodePage949(track));
    FId3v2Tags.SetYear(text::ToCodePage949(year));
    FId3v2Tags.SetComment(Reader.StringAttribute("Copyright"));
    FCommonTags.SetValue("Artist", artist);
    FCommonTags.SetValue("Title", title);
    FCommonTags.SetValue("Album", album);
    FCommonTags.SetValue("Genre", genre);
    FCommonTags.SetValue("Track", track);
    FCommonTags.SetValue("Year", year);
}

void TWMIn::CloseFile()
{
    std::lock_guard lock(SourceLock);
    if (OpenCount == 0)
        return;
    Reader.Close();
    sample_ = nullptr;
    sampleBytes_ = Consumed = 0;
    OpenCount = 0;
    // A given source stream is rewound so the next open reads from its start; an owned stream is
    // released.
    if (HasSourceStream && SourceStream)
        SourceStream->Seek(0, base::SeekOrigin::Begin);
    ownStream_.reset();
}

TId3v2Tags& TWMIn::Id3v2Tags()
{
    OpenFile();
    return FId3v2Tags;
}

QByteArray TWMIn::AttachedPicture()
{
    OpenFile();
    std::lock_guard lock(SourceLock);
    return Reader.AttachedPicture();
}

void TWMIn::FetchData(std::uint8_t*& Buffer, std::uint32_t& Bytes)
{
    Buffer = nullptr;
    const std::uint32_t frame = ChannelCount * (SampleBits / 8);
    if (OpenCount == 0 || !Playable || frame == 0) {
        Bytes = 0;
        return;
    }
    std::int64_t request = Bytes;
    const std::int64_t total = TotalBytes;
    if (total > 0)
        request = std::clamp<std::int64_t>(total - ReadPosition, 0, request);
    request = request / frame * frame;
    for (;;) {
        // One call never spans two blocks, so it may hand out fewer bytes than asked; Consumed
        // remembers where the next call carries on.
        if (sample_ && Consumed < sampleBytes_) {
            const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::int64_t>(request, sampleBytes_ - Consumed));
            Buffer = n > 0 ? const_cast<std::uint8_t*>(sample_ + Consumed) : nullptr;
            Consumed += n;
            Bytes = n;
            return;
        }
        sample_ = nullptr;
        Consumed = 0;
        int bytes = 0;
        // No further block ends the data: zero bytes are returned.
        if (!Reader.GetNextSample(sample_, bytes)) {
            sample_ = nullptr;
            Bytes = 0;
            return;
        }
        sampleBytes_ = static_cast<std::uint32_t>(bytes);
    }
}

bool TWMIn::SeekSample(std::int64_t& Sample)
{
    if (!Reading || OpenCount == 0 || FrameTotal <= 0)
        return false;
    // The frame is scaled onto the length: frame 220500 of 441000 with DurationCs 1000 gives 500,
    // passed on as 500 * 100000.
    const double cs = std::nearbyint(double(Sample) / double(FrameTotal) * DurationCs);
    Reader.SetRange(static_cast<std::int64_t>(cs) * 100000);
    sample_ = nullptr;
    sampleBytes_ = Consumed = 0;
    return true;
}

void TWMIn::Reopen()
{
    // New settings take effect by closing and opening again, only when the file was already open.
    if (OpenCount > 0) {
        CloseFile();
        OpenFile();
    }
}

void TWMIn::SetHighPrecision(bool Value)
{
    // Precision is left alone while reading or when another channel layout is chosen, since that
    // layout forces it on.
    if (Reading || FOutputChannels != TChannelsNumber::cnMonoOrStereo)
        return;
    FHighPrecision = Value;
    Reopen();
}

void TWMIn::SetOutputChannels(TChannelsNumber Value)
{
    if (Reading)
        return;
    if (Value != TChannelsNumber::cnMonoOrStereo)
        FHighPrecision = true;
    FOutputChannels = Value;
    Reopen();
}

void TMP3In::OpenFile()
{
    std::lock_guard lock(SourceLock);
    if (OpenCount > 0)
        return;
    OpenFileLocked();
    // OpenCount still 0 means the reader found nothing to open, so there are no totals to extend.
    if (OpenCount == 0)
        return;
    // At 44100 Hz a third is 14700 frames, which adds 58800 bytes at 16-bit stereo.
    const std::int64_t third = Rate / 3;
    FrameTotal += third;
    TotalBytes = TotalBytes + third * (SampleBits / 8) * ChannelCount;
}

} // namespace audio
