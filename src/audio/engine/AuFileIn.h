#pragma once
#include "audio/engine/AuStreamedInput.h"

#include <QString>

namespace audio {

// A file input: a named file (or a supplied stream) that a concrete decoder
// opens with OpenFile and reads with FetchData / SeekSample. Format getters
// open the source first, so callers may ask before playback.
class TAuFileIn : public TAuStreamedInput {
public:
    TAuFileIn() = default;
    // Concrete inputs close their source in their own destructor (CloseFile
    // is virtual, so it cannot be dispatched from here).
    ~TAuFileIn() override = default;

    // Guards open and close of the source (OpenFile, CloseFile) and what
    // they fill in. Taken inside DataLock, never the other way round, and
    // never re-entered: an OpenFile that builds on another holds it once and
    // calls the other's locked part.
    std::mutex SourceLock;
    // Greater than 0 while the source is open.
    std::atomic<int> OpenCount{0};
    // The source holds audio this input can decode.
    std::atomic<bool> Playable{false};
    // Filled by OpenFile (SourceLock); a read cycle settles them under
    // DataLock (the stand-in format of a source without audio). Atomic, as
    // the UI thread reads them without either lock while a playback starts:
    // the format getters, the length for the media keys' metadata.
    std::atomic<std::uint32_t> SampleBits{0};
    std::atomic<std::uint32_t> Rate{0};
    std::atomic<std::uint32_t> ChannelCount{0};
    // Length in whole seconds.
    std::atomic<int> Seconds{0};

    const QString& FileName() const { return FFileName; }
    // UI thread, while no read cycle is open: closes the source, then stores
    // the name.
    virtual void SetFileName(const QString& Value);

    std::uint32_t BitsPerSample() override;
    std::uint32_t Channels() override;
    std::uint32_t SampleRate() override;
    int TotalTime() override;
    std::int64_t TotalSamples() override;

    // Moves to Sample (relative to StartSample during a read cycle). Any
    // thread; takes DataLock.
    bool Seek(std::int64_t Sample);
    // Any thread; takes DataLock.
    void Jump(int Offset) override;
    void Reset() override;

    // Opens the source unless it is open already (OpenCount > 0). Takes
    // SourceLock. The playback thread calls it when a read cycle begins, the
    // UI thread through the format getters.
    virtual void OpenFile() = 0;
    // Closes the source when it is open. Takes SourceLock.
    virtual void CloseFile() = 0;

protected:
    void PrepareRead() override;
    void FinishRead() override;

    QString FFileName;

private:
    // Seek with DataLock held.
    bool SeekLocked(std::int64_t Sample);
};

} // namespace audio
