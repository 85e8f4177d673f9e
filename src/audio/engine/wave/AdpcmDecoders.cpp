/*
 * Decodes IMA and Microsoft ADPCM blocks into interleaved 16-bit samples. Each block header seeds
 * per-channel state (a predictor with a step index for IMA; a coefficient index, delta and two
 * earlier samples for Microsoft), and the header samples become the first output frames. Each
 * 4-bit code then updates that state and yields one sample. IMA runs through tables built at
 * compile time, while Microsoft predicts from the two previous samples using the header's
 * coefficient pair. The state arrays return the final values to the caller, and ImaExpand and
 * MsExpand push a single code through the same inner steps.
 */
#include "audio/engine/wave/AdpcmDecoders.h"

#include <algorithm>
#include <climits>

namespace audio::wave {

namespace {

constexpr std::int16_t kImaSteps[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
    107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
    876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871,
    5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623,
    27086, 29794, 32767};
// Indexed by the whole 4-bit code: entries 8 to 15 repeat 0 to 7, so the sign bit never changes
// how far the step index moves.
constexpr std::int8_t kImaIndexShift[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
// Indexed by the whole 4-bit code; after each code, delta becomes delta times this entry divided
// by 256.
constexpr int kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// Per step index and code: the difference the code adds (before its sign)
// and the next step index, so the inner loop is two lookups and a clamp.
struct ImaTables {
    // Diff needs only the three magnitude bits because ImaCode applies the sign bit; Next takes
    // all 16 codes and is already clamped to 0..88.
    std::int32_t Diff[89][8];
    std::uint8_t Next[89][16];
    constexpr ImaTables() : Diff(), Next()
    {
        for (int i = 0; i < 89; ++i) {
            const int step = kImaSteps[i];
            for (int c = 0; c < 8; ++c) {
                // Example with step 16 and code 5 (bits 4 and 1): 16 >> 3 = 2, plus 16, plus 16 >>
                // 2 = 4, gives 22.
                int diff = step >> 3;
                if (c & 4) diff += step;
                if (c & 2) diff += step >> 1;
                if (c & 1) diff += step >> 2;
                Diff[i][c] = diff;
            }
            for (int c = 0; c < 16; ++c)
                Next[i][c] = static_cast<std::uint8_t>(std::clamp(i + kImaIndexShift[c], 0, 88));
        }
    }
};
// Being constexpr, the tables are complete before any code runs, so there is no first-use
// initialisation.
constexpr ImaTables kIma;

// Requires index in 0..88 and code below 16; every caller in this file masks the code and caps the
// index first. Note that the predictor is clamped to ±32767, not down to -32768.
inline int ImaCode(int& predictor, int& index, unsigned code)
{
    const int diff = kIma.Diff[index][code & 7];
    predictor += (code & 8) ? -diff : diff;
    predictor = std::clamp(predictor, -32767, 32767);
    index = kIma.Next[index][code];
    return predictor;
}

inline int MsCode(int& s1, int& s2, int& delta, int c1, int c2, unsigned code)
{
    // Reads the nibble as two's complement: code 7 stays 7, while code 9 becomes 9 - 16 = -7.
    const int signedCode = static_cast<int>(code) - ((code & 8) << 1);
    // 64-bit: two products of full-range 16-bit values can exceed an int.
    std::int64_t predicted = (static_cast<std::int64_t>(s1) * c1 + static_cast<std::int64_t>(s2) * c2) / 256;
    predicted += static_cast<std::int64_t>(signedCode) * delta;
    const int sample = static_cast<int>(std::clamp<std::int64_t>(predicted, -32768, 32767));
    s2 = s1;
    s1 = sample;
    // A hostile header delta must not grow past what the next product can hold.
    delta = std::clamp(kMsAdaptation[code] * delta / 256, 16, INT_MAX / 768);
    return sample;
}

} // namespace

std::int16_t ImaExpand(ImaState& s, unsigned code)
{
    int predictor = s.Predictor;
    // ImaState may come from the caller, so the index is capped here before it is used to index
    // the table.
    int index = std::min<int>(s.Index, 88);
    ImaCode(predictor, index, code & 15);
    s.Predictor = static_cast<std::int16_t>(predictor);
    s.Index = static_cast<std::uint8_t>(index);
    return s.Predictor;
}

std::int16_t MsExpand(MsState& s, int coef1, int coef2, unsigned code)
{
    int s1 = s.Sample1, s2 = s.Sample2, delta = s.Delta;
    MsCode(s1, s2, delta, coef1, coef2, code & 15);
    s.Sample1 = static_cast<std::int16_t>(s1);
    s.Sample2 = static_cast<std::int16_t>(s2);
    s.Delta = delta;
    return s.Sample1;
}

int ImaFramesInBlock(int blockBytes, int channels)
{
    // A valid block needs the 4-byte header for each channel plus at least one more byte.
    if (channels < 1 || channels > 2 || blockBytes <= 4 * channels)
        return 0;
    // Mono yields the header sample plus two per byte, so 256 bytes give 1 + 252 * 2 = 505. Stereo
    // counts only whole 8-byte groups, so 512 bytes give 1 + 504 / 8 * 8 = 505.
    return channels == 1 ? 1 + (blockBytes - 4) * 2 : 1 + (blockBytes - 8) / 8 * 8;
}

int DecodeImaBlock(const std::uint8_t* block, int blockBytes, int channels, std::array<ImaState, 2>& state,
                   std::int16_t* out)
{
    const int frames = ImaFramesInBlock(blockBytes, channels);
    if (frames == 0)
        return 0;
    for (int c = 0; c < channels; ++c) {
        const std::uint8_t* h = block + 4 * c;
        state[c].Predictor = static_cast<std::int16_t>(h[0] | h[1] << 8);
        // An index past the table is damage; the nearest valid one keeps decoding safe.
        state[c].Index = std::min<std::uint8_t>(h[2], 88);
        out[c] = state[c].Predictor;
    }
    const std::uint8_t* in = block + 4 * channels;
    if (channels == 1) {
        int predictor = state[0].Predictor, index = state[0].Index;
        std::int16_t* o = out + 1;
        for (int i = 0, n = (frames - 1) / 2; i < n; ++i) {
            const unsigned byte = in[i];
            o[0] = static_cast<std::int16_t>(ImaCode(predictor, index, byte & 15));
            o[1] = static_cast<std::int16_t>(ImaCode(predictor, index, byte >> 4));
            o += 2;
        }
        state[0].Predictor = static_cast<std::int16_t>(predictor);
        state[0].Index = static_cast<std::uint8_t>(index);
        return frames;
    }
    int pl = state[0].Predictor, il = state[0].Index, pr = state[1].Predictor, ir = state[1].Index;
    std::int16_t* o = out + 2;
    // Each group holds 4 left bytes and then 4 right bytes, giving 8 frames per channel. Left
    // samples land at even offsets and right at odd ones, and low nibbles come before high
    // nibbles.
    for (int g = 0, groups = (frames - 1) / 8; g < groups; ++g) {
        for (int k = 0; k < 4; ++k) {
            const unsigned left = in[k], right = in[4 + k];
            o[4 * k] = static_cast<std::int16_t>(ImaCode(pl, il, left & 15));
            o[4 * k + 2] = static_cast<std::int16_t>(ImaCode(pl, il, left >> 4));
            o[4 * k + 1] = static_cast<std::int16_t>(ImaCode(pr, ir, right & 15));
            o[4 * k + 3] = static_cast<std::int16_t>(ImaCode(pr, ir, right >> 4));
        }
        in += 8;
        o += 16;
    }
    state[0] = {static_cast<std::int16_t>(pl), static_cast<std::uint8_t>(il)};
    state[1] = {static_cast<std::int16_t>(pr), static_cast<std::uint8_t>(ir)};
    return frames;
}

int DecodeMsBlock(const std::uint8_t* block, int blockBytes, int channels, int samplesPerBlock,
                  const MsCoefs& coefs, int coefCount, std::array<MsState, 2>& state, std::int16_t* out)
{
    if (channels < 1 || channels > 2 || blockBytes < 7 * channels || samplesPerBlock < 2)
        return 0;
    const auto le16 = [](const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); };
    int c1[2] {}, c2[2] {};
    for (int c = 0; c < channels; ++c) {
        MsState& s = state[c];
        s.Predictor = block[c];
        // The header is laid out field by field: all channels' coefficient indices, then deltas,
        // then Sample1, then Sample2. Delta is read as a signed 16-bit value.
        s.Delta = le16(block + channels + 2 * c);
        s.Sample1 = le16(block + 3 * channels + 2 * c);
        s.Sample2 = le16(block + 5 * channels + 2 * c);
        // An index outside the coefficient table leaves c1 and c2 at their zero initial values.
        if (s.Predictor < coefCount) {
            c1[c] = coefs[s.Predictor][0];
            c2[c] = coefs[s.Predictor][1];
        }
        // Sample2 is the older sample, so it is frame 0 and Sample1 is frame 1.
        out[c] = s.Sample2;
        out[channels + c] = s.Sample1;
    }
    const std::uint8_t* in = block + 7 * channels;
    // Each byte holds two codes shared across the channels. For example, a 256-byte stereo block
    // gives (256 - 14) * 2 / 2 = 242 frames.
    const int available = (blockBytes - 7 * channels) * 2 / channels;
    const int frames = std::min(samplesPerBlock - 2, available);
    std::int16_t* o = out + 2 * channels;
    if (channels == 1) {
        int s1 = state[0].Sample1, s2 = state[0].Sample2, delta = state[0].Delta;
        for (int i = 0; i < frames; ++i) {
            // High nibble first: even i takes byte >> 4 and odd i takes the low nibble.
            const unsigned code = (i & 1) ? in[i >> 1] & 15 : in[i >> 1] >> 4;
            o[i] = static_cast<std::int16_t>(MsCode(s1, s2, delta, c1[0], c2[0], code));
        }
        state[0].Sample1 = static_cast<std::int16_t>(s1);
        state[0].Sample2 = static_cast<std::int16_t>(s2);
        state[0].Delta = delta;
    } else {
        int l1 = state[0].Sample1, l2 = state[0].Sample2, ld = state[0].Delta;
        int r1 = state[1].Sample1, r2 = state[1].Sample2, rd = state[1].Delta;
        for (int i = 0; i < frames; ++i) {
            const unsigned byte = in[i];
            o[2 * i] = static_cast<std::int16_t>(MsCode(l1, l2, ld, c1[0], c2[0], byte >> 4));
            o[2 * i + 1] = static_cast<std::int16_t>(MsCode(r1, r2, rd, c1[1], c2[1], byte & 15));
        }
        state[0] = {state[0].Predictor, ld, static_cast<std::int16_t>(l1), static_cast<std::int16_t>(l2)};
        state[1] = {state[1].Predictor, rd, static_cast<std::int16_t>(r1), static_cast<std::int16_t>(r2)};
    }
    // The count includes the two header frames.
    return 2 + std::max(frames, 0);
}

} // namespace audio::wave
