#pragma once
#include <QByteArray>

#include <array>
#include <cstdint>

namespace base { class Stream; }

// The RIFF/WAVE header as the wave input understands it: what the format
// chunk, the "fact" chunk and the "data" chunk say, found by a small state
// machine that tolerates chunk ids in either letter case, unknown chunks and
// missing pad bytes.
namespace audio::wave {

enum FormatKind : std::uint8_t {
    kNotPlayable = 0,
    kPcm = 1,
    kImaAdpcm = 2,
    kMsAdpcm = 3,
    kConverted = 4, // MPEG Layer-3 data, turned into PCM before playing
    kFloat = 5,
    kExtensiblePcm = 6,
    kExtensibleFloat = 7,
};

inline constexpr int kMaxCoefs = 32;
// Resynchronising on "RIFF"/"WAVE" gives up after this many bytes.
inline constexpr std::int64_t kScanLimit = 65535;

struct WaveHeader {
    FormatKind Kind = kNotPlayable;
    std::uint16_t FormatTag = 0;
    std::uint32_t SampleBits = 0;   // as the file says
    std::uint32_t ChannelCount = 0;
    std::uint32_t Rate = 0;
    std::int64_t TotalBytes = 0;    // PCM and float kinds: the data chunk's size

    std::uint16_t ImaBlockAlign = 0;
    std::uint16_t ImaSamplesPerBlock = 0;
    std::int32_t ImaFactSamples = 0;

    std::uint16_t BlockAlign = 0;
    std::uint16_t SamplesPerBlock = 0;
    std::int32_t FactSamples = 0;
    std::uint16_t CoefCount = 0;
    std::array<std::array<std::int16_t, 2>, kMaxCoefs> Coefs {};

    std::int64_t DataOffset = 0;    // first byte of the data chunk's data
    std::int64_t DataSize = 0;      // as declared, clipped to what the stream holds
    QByteArray FormatChunk;         // raw bytes of "fmt " (the MPEG converter needs them)
};

// Chunk ids compare equal when each byte is equal or differs by exactly 32.
bool ChunkIdEquals(const std::uint8_t* id, const char* expected);

// Parses from the stream's current position. On success the stream is left at
// the first data byte; Kind is kNotPlayable for anything that is not a
// RIFF/WAVE file with a known format and a data chunk.
WaveHeader ParseWaveHeader(base::Stream& stream);

// Whether the decoders can play what the header describes: rates (1 to 768
// kHz) and channel counts (1 to 8) that sound devices play, and formats and
// block geometries the decoders and the 16 KB decode buffer can hold.
bool IsDecodable(const WaveHeader& header);

// Bits per sample handed out to the outputs for a header's kind.
std::uint32_t OutputBits(const WaveHeader& header);

} // namespace audio::wave
