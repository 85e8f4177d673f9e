// The compressed-file reader on arbitrary bytes: the look past leading ID3v2
// tags that names the format, FFmpeg's open, the metadata text and the first
// blocks of PCM.
#include "audio/engine/ffmpeg/WmFileReader.h"
#include "base/Stream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    base::MemoryStream stream(data, static_cast<std::int64_t>(size));
    audio::ffmpeg::WmFileReader reader;
    if (!reader.Open(stream, false, 0))
        return 0;
    for (const char* name : {"Title", "Author", "WM/AlbumTitle", "WM/Genre", "WM/Track", "WM/Year"}) {
        volatile qsizetype length = reader.StringAttribute(name).size();
        (void)length;
    }
    for (int block = 0; block < 16; ++block) {
        const std::uint8_t* pcm = nullptr;
        int bytes = 0;
        if (!reader.GetNextSample(pcm, bytes))
            break;
        volatile std::uint8_t last = bytes > 0 ? pcm[bytes - 1] : 0;
        (void)last;
    }
    return 0;
}
