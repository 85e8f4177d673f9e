#pragma once
#include <array>
#include <cstdint>

// Block decoders for the two ADPCM flavours found in wave files. Each takes
// one block as stored in the data chunk and writes interleaved 16-bit frames.
namespace audio::wave {

// IMA/DVI ADPCM: a 4-byte header per channel (first sample, step index,
// reserved), then 4-bit codes, low nibble first; stereo interleaves 4 bytes
// of the left channel with 4 bytes of the right.
struct ImaState {
    std::int16_t Predictor = 0;
    std::uint8_t Index = 0;
};
// Frames a block of blockBytes decodes to (0 when it has no room for the header).
int ImaFramesInBlock(int blockBytes, int channels);
// Returns the frames written to out, which must hold ImaFramesInBlock frames.
int DecodeImaBlock(const std::uint8_t* block, int blockBytes, int channels,
                   std::array<ImaState, 2>& state, std::int16_t* out);

// Microsoft ADPCM: a 7-byte header per channel (coefficient pair index,
// delta, sample 1, sample 2; stereo stores each field for left then right),
// then 4-bit codes, high nibble first; in stereo the high nibble is left.
struct MsState {
    std::uint8_t Predictor = 0;
    std::int32_t Delta = 0;
    std::int16_t Sample1 = 0;
    std::int16_t Sample2 = 0;
};
using MsCoefs = std::array<std::array<std::int16_t, 2>, 32>;
// Frames decoded: the two header samples and at most samplesPerBlock - 2
// more, fewer when the block is short. A predictor index outside the file's
// coefficient table decodes with the pair (0, 0).
int DecodeMsBlock(const std::uint8_t* block, int blockBytes, int channels, int samplesPerBlock,
                  const MsCoefs& coefs, int coefCount, std::array<MsState, 2>& state, std::int16_t* out);

// The single-code steps, exposed for the tests of their clamping rules.
std::int16_t ImaExpand(ImaState& s, unsigned code);
std::int16_t MsExpand(MsState& s, int coef1, int coef2, unsigned code);

} // namespace audio::wave
