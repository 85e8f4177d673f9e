// The wave input on arbitrary bytes: header parsing, every decoder, seeking.
#include "audio/engine/WaveIn.h"

#include <cstddef>
#include <cstdint>

// Memory streams throw on malformed headers; the catch below accepts those, so only crashes and
// sanitizer reports fail.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    base::MemoryStream stream(data, static_cast<std::int64_t>(size));
    audio::TWaveIn in;
    in.SetStream(&stream);
    try {
        in.OpenFile();
        in.BeginRead();
        for (int round = 0; round < 2; ++round) {
            // 4096 blocks per round bound the loop, so an input that never reports its end cannot
            // hang a run.
            for (int blocks = 0; blocks < 4096; ++blocks) {
                std::uint8_t* out = nullptr;
                std::uint32_t bytes = 5000;
                in.GetData(out, bytes);
                if (!out || bytes == 0)
                    break;
                // Reading the last byte handed out catches a Bytes count larger than the buffer
                // actually returned.
                volatile std::uint8_t sink = out[bytes - 1];
                (void)sink;
            }
            // The target follows the input size, e.g. 1000 bytes seeks sample 23.
            std::int64_t sample = size % 977;
            in.SeekSample(sample);
        }
        in.EndRead();
    } catch (const std::exception&) {
    }
    return 0;
}
