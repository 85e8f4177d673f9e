#pragma once
#include "audio/engine/AuFileStream.h"
#include "audio/engine/AuTaggedFileIn.h"
#include "audio/engine/ffmpeg/WmFileReader.h"

#include <memory>

namespace audio {

enum class TChannelsNumber { cnMaxAvailable, cnMonoOrStereo, cn5dot1, cn7dot1 };
// The code the file reader takes: -1, 0, 6 and 8.
int ChannelCode(TChannelsNumber value);

// Compressed audio files (WMA, and through TMP3In MP3) decoded by the file
// reader; their metadata fills the ID3v2 and common tag containers.
class TWMIn : public TAuTaggedFileIn {
public:
    TWMIn();
    ~TWMIn() override;

    void OpenFile() override;
    void CloseFile() override;
    void FetchData(std::uint8_t*& Buffer, std::uint32_t& Bytes) override;
    bool SeekSample(std::int64_t& Sample) override;

    // Opens the file, then returns its tags.
    TId3v2Tags& Id3v2Tags();
    TCommonTags& CommonTags() { return FCommonTags; }
    // Opens the file, then returns the cover it carries (empty when none).
    QByteArray AttachedPicture();

    bool HighPrecision() const { return FHighPrecision; }
    void SetHighPrecision(bool Value);
    TChannelsNumber OutputChannels() const { return FOutputChannels; }
    void SetOutputChannels(TChannelsNumber Value);

    // SourceLock for open and close; DataLock while reading.
    ffmpeg::WmFileReader Reader;
    // SourceLock: length in hundredths of a second.
    std::uint32_t DurationCs = 0;

protected:
    // OpenFile with SourceLock held.
    void OpenFileLocked();

private:
    void Reopen();
    void FillTags();

    bool FHighPrecision = false;
    TChannelsNumber FOutputChannels = TChannelsNumber::cnMonoOrStereo;
    std::unique_ptr<TAuFileStream> ownStream_;
    // DataLock (reset under SourceLock on open and close): the decoded block
    // being handed out and how much of it went out.
    const std::uint8_t* sample_ = nullptr;
    std::uint32_t sampleBytes_ = 0;
    std::uint32_t Consumed = 0;
};

// MP3 files: the same reader; the length gets a third of a second more, so
// that the decoder's last frames are never cut off.
class TMP3In : public TWMIn {
public:
    void OpenFile() override;
};

} // namespace audio
