#pragma once
#include "audio/engine/ffmpeg/FfmpegHandles.h"
#include "audio/engine/ffmpeg/PacketDecoder.h"
#include "audio/engine/ffmpeg/StreamIo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace base { class Stream; }

namespace audio::ffmpeg {

// The synchronous file reader behind the compressed-file inputs: opens a
// byte stream, picks the PCM output format and hands out decoded PCM in
// order. Fields keep the names the inputs know them by.
class WmFileReader {
public:
    WmFileReader();
    ~WmFileReader();
    WmFileReader(const WmFileReader&) = delete;
    WmFileReader& operator=(const WmFileReader&) = delete;

    // Opens the content of the stream (from byte 0, else from byte 30). False
    // when there is no reader afterwards: content not recognised.
    bool Open(base::Stream& stream, bool highPrecision, int channelCode);
    bool HasReader() const { return container_ != nullptr; }

    // The next block of decoded PCM, valid until the next call; false at the end.
    bool GetNextSample(const std::uint8_t*& data, int& bytes);
    // Repositions reading at a time in 100-ns units.
    void SetRange(std::int64_t start);
    // A header attribute by its Windows Media name ("Title", "Author",
    // "WM/AlbumTitle", ...); empty when missing.
    QString StringAttribute(const char* name) const;
    // The picture the file carries as a stream of its own (a FLAC PICTURE
    // block, an Ogg METADATA_BLOCK_PICTURE, an MP4 covr atom); empty when none.
    QByteArray AttachedPicture() const;
    void Close();

    int OutputNumber = -1;
    bool AudioFound = false;
    bool Protected = false;
    std::uint32_t Channels = 0;
    std::uint32_t SampleRate = 0;
    std::uint32_t Bits = 0;
    std::int64_t Duration = 0; // 100-ns units
    // The exact length in frames where the container counts its stream in
    // samples (FLAC, Ogg, WavPack, most MP4); 0 where it does not.
    std::int64_t Frames = 0;

private:
    bool OpenContainer(base::Stream& stream, std::int64_t origin);

    std::unique_ptr<StreamIo> io_;
    FormatContextPtr container_;
    std::unique_ptr<PacketDecoder> decoder_;
};

// The metadata key FFmpeg files a Windows Media header attribute under
// ("Author" is "artist", "WM/AlbumTitle" is "album", ...).
const char* MetadataKey(const char* attribute);

// Whether the bytes start an ASF header that carries a content-encryption
// object (the content is protected and cannot be decoded).
bool IsProtectedAsf(const QByteArray& head);

// Converts text from tags written in a legacy 8-bit code page that FFmpeg
// read as Latin-1 (common in Korean files): when every character fits a byte
// and the bytes form valid code page 949 with at least one Korean character,
// that reading wins.
QString RepairLegacyText(const QString& text);

// A metadata value as FFmpeg gives it: UTF-8, or, when it is not valid UTF-8,
// raw 8-bit bytes (ID3v1 fields), read as code page 949 when that gives
// Korean text and as Latin-1 otherwise. Valid UTF-8 from tags that are UTF-8
// by definition (utf8Tags) is taken as it is: there "Ä" and "r" are letters,
// not code page 949 bytes that FFmpeg read as Latin-1.
QString MetadataText(const char* value, bool utf8Tags = false);

// Whether the container's own tags are UTF-8 by definition: Vorbis comments
// (FLAC, Ogg), MP4 atoms, APEv2 (WavPack, APE), Matroska.
bool HasUtf8Tags(const char* formatName);

} // namespace audio::ffmpeg
