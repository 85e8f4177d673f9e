/*
 * Reads a RIFF/WAVE header from a base::Stream and judges whether the decoders can take it.
 * ParseWaveHeader runs a ChunkScanner through a state machine: it slides byte by byte to "RIFF"
 * and then "WAVE", hands "fmt " to ReadFormatChunk, takes "fact" for the ADPCM and converted
 * kinds, and stops at "data", seeking past every other chunk. IsDecodable then checks the filled
 * header against rate, channel and buffer limits, and OutputBits gives the sample width the
 * outputs receive.
 */
#include "audio/engine/wave/WaveHeader.h"

#include "base/Stream.h"

#include <algorithm>
#include <cstring>

namespace audio::wave {

namespace {

// Little-endian; no bound is tested here, so the caller must have checked that both bytes exist.
std::uint16_t Le16(const QByteArray& b, int at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

std::uint32_t Le32(const QByteArray& b, int at)
{
    return Le16(b, at) | static_cast<std::uint32_t>(Le16(b, at + 2)) << 16;
}

// KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT differ only in their first byte.
constexpr std::uint8_t kSubtypeTail[15] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

FormatKind ExtensibleKind(const QByteArray& fmt)
{
    // The subtype starts at offset 24. Its first byte picks PCM or float, and bytes 25..39 must
    // match the shared tail, so a chunk shorter than 40 bytes is refused.
    if (fmt.size() < 40 || std::memcmp(fmt.constData() + 25, kSubtypeTail, 15) != 0)
        return kNotPlayable;
    switch (static_cast<std::uint8_t>(fmt[24])) {
    case 1: return kExtensiblePcm;
    case 3: return kExtensibleFloat;
    default: return kNotPlayable;
    }
}

// Reads ids, sizes and kept chunks; skipped chunk bodies are stepped over
// with a seek so that a large chunk (embedded pictures in a LIST) costs nothing.
class ChunkScanner {
public:
    explicit ChunkScanner(base::Stream& s) : stream_(s), size_(s.Size()) {}

    bool ReadId() { return Read(id_, 4); }
    // Moves the scan position by one byte.
    bool Shift()
    {
        // The four-byte id window moves on by one: the oldest byte drops out and one new byte is
        // read. This lets the parser find an id at any offset after leading junk.
        std::memmove(id_, id_ + 1, 3);
        return Read(id_ + 3, 1);
    }
    bool ReadU32(std::uint32_t& v)
    {
        std::uint8_t b[4];
        if (!Read(b, 4))
            return false;
        v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
        return true;
    }
    bool ReadBytes(QByteArray& out, std::uint32_t count)
    {
        out.resize(static_cast<qsizetype>(count));
        return Read(out.data(), count);
    }
    bool Skip(std::int64_t count)
    {
        // A target past the stream's end is refused, so a chunk that claims more bytes than remain
        // ends the scan.
        const std::int64_t target = stream_.Position() + count;
        return target <= size_ && stream_.Seek(target, base::SeekOrigin::Begin) == target;
    }
    bool Is(const char* expected) const { return ChunkIdEquals(id_, expected); }
    std::uint8_t First() const { return id_[0]; }
    // scanned_ counts only bytes actually read, not bodies stepped over by Skip, so large skipped
    // chunks never use up the limit.
    bool WithinLimits() { return scanned_ < kScanLimit && stream_.Position() < size_; }
    std::int64_t Position() { return stream_.Position(); }
    std::int64_t StreamSize() const { return size_; }

private:
    bool Read(void* to, std::int64_t count)
    {
        scanned_ += count;
        return stream_.ReadExact(to, count);
    }

    base::Stream& stream_;
    std::int64_t size_;
    std::int64_t scanned_ = 0;
    std::uint8_t id_[4] {};
};

// Fills the format fields; false when the chunk is unusable.
bool ReadFormatChunk(const QByteArray& fmt, WaveHeader& h)
{
    if (fmt.size() < 16)
        return false;
    h.FormatTag = Le16(fmt, 0);
    switch (h.FormatTag) {
    case 1: h.Kind = kPcm; break;
    case 2: h.Kind = kMsAdpcm; break;
    case 3: h.Kind = kFloat; break;
    case 17: h.Kind = kImaAdpcm; break;
    case 85: h.Kind = kConverted; break;
    case 0xFFFE: h.Kind = ExtensibleKind(fmt); break;
    default: h.Kind = kNotPlayable; break;
    }
    if (h.Kind == kNotPlayable)
        return false;
    h.ChannelCount = Le16(fmt, 2);
    h.Rate = Le32(fmt, 4);
    // The block alignment goes to the IMA field for IMA ADPCM and to BlockAlign otherwise;
    // IsDecodable reads the two separately.
    const std::uint16_t align = Le16(fmt, 12);
    (h.Kind == kImaAdpcm ? h.ImaBlockAlign : h.BlockAlign) = align;
    h.SampleBits = Le16(fmt, 14);
    // The word at offset 18 needs a 20-byte chunk. Both ADPCM kinds fail without it, while a
    // converted file simply leaves the field at 0.
    if (h.Kind == kImaAdpcm || h.Kind == kMsAdpcm || h.Kind == kConverted) {
        if (fmt.size() >= 20)
            (h.Kind == kImaAdpcm ? h.ImaSamplesPerBlock : h.SamplesPerBlock) = Le16(fmt, 18);
        else if (h.Kind != kConverted)
            return false;
    }
    if (h.Kind == kMsAdpcm) {
        if (fmt.size() < 22)
            return false;
        h.CoefCount = Le16(fmt, 20);
        // More pairs than the table holds: keep the count so the file is refused.
        const int kept = std::min<int>(h.CoefCount, kMaxCoefs);
        // Each pair takes four bytes from offset 22. CoefCount 7 needs 22 + 28 = 50 bytes.
        // CoefCount 40 reads only 32 pairs, needing 150 bytes, and IsDecodable then refuses the
        // count.
        if (fmt.size() < 22 + 4 * kept)
            return false;
        for (int i = 0; i < kept; ++i) {
            h.Coefs[i][0] = static_cast<std::int16_t>(Le16(fmt, 22 + 4 * i));
            h.Coefs[i][1] = static_cast<std::int16_t>(Le16(fmt, 24 + 4 * i));
        }
    }
    h.FormatChunk = fmt;
    return true;
}

// Whether the next bytes are a chunk header (an id of letters, digits or
// spaces and a size that fits in what follows) rather than samples. The
// stream's position is kept.
bool StartsWithChunk(base::Stream& stream, std::int64_t rest)
{
    const std::int64_t at = stream.Position();
    QByteArray head(8, '\0');
    const bool read = rest >= 8 && stream.ReadExact(head.data(), 8);
    // The position is restored before the result is known, so the caller's data offset holds
    // whether or not the peek succeeded.
    stream.Seek(at, base::SeekOrigin::Begin);
    if (!read)
        return false;
    for (int i = 0; i < 4; ++i) {
        const char c = head[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' '))
            return false;
    }
    // The size must fit after the 8 header bytes: an id with size 100 and rest 500 passes, since
    // 100 <= 492.
    return Le32(head, 4) <= rest - 8;
}

} // namespace

bool ChunkIdEquals(const std::uint8_t* id, const char* expected)
{
    for (int i = 0; i < 4; ++i) {
        // A difference of 32 matches an ASCII letter in either case, as 'd' (0x64) against 'D'
        // (0x44).
        const int d = id[i] - static_cast<std::uint8_t>(expected[i]);
        if (d != 0 && d != 32 && d != -32)
            return false;
    }
    return true;
}

WaveHeader ParseWaveHeader(base::Stream& stream)
{
    enum class State { Riff, Wave, Fmt, Fact, Data };
    WaveHeader h;
    ChunkScanner scan(stream);
    // Only Kind is reset, so the fields filled so far remain; callers must test Kind before
    // trusting any of them.
    const auto fail = [&h] {
        h.Kind = kNotPlayable;
        return h;
    };
    if (!scan.ReadId())
        return fail();
    State state = State::Riff;
    for (;;) {
        if (!scan.WithinLimits())
            return fail();
        // After "RIFF" its size word is read and dropped, then the next id is read. "WAVE" has no
        // size, so the next chunk's id follows it directly.
        if (state == State::Riff || state == State::Wave) {
            const bool found = scan.Is(state == State::Riff ? "RIFF" : "WAVE");
            if (!found) {
                if (!scan.Shift())
                    return fail();
                continue;
            }
            std::uint32_t riffSize;
            if (state == State::Riff && !scan.ReadU32(riffSize))
                return fail();
            if (!scan.ReadId())
                return fail();
            state = state == State::Riff ? State::Wave : State::Fmt;
            continue;
        }
        // A zero where an id should start is the pad byte of an odd-sized chunk.
        if (scan.First() == 0) {
            if (!scan.Shift())
                return fail();
            continue;
        }
        std::uint32_t size;
        if (!scan.ReadU32(size))
            return fail();
        // A chunk is taken only when the current state expects it. Any other falls to the skip
        // branch, including a "data" chunk met before a required "fact".
        if (state == State::Fmt && scan.Is("fmt ")) {
            QByteArray fmt;
            if (size > kScanLimit || !scan.ReadBytes(fmt, size) || !ReadFormatChunk(fmt, h))
                return fail();
            const bool needsFact = h.Kind == kImaAdpcm || h.Kind == kMsAdpcm || h.Kind == kConverted;
            state = needsFact ? State::Fact : State::Data;
        } else if (state == State::Fact && scan.Is("fact")) {
            QByteArray fact;
            if (size < 4 || size > kScanLimit || !scan.ReadBytes(fact, size))
                return fail();
            (h.Kind == kImaAdpcm ? h.ImaFactSamples : h.FactSamples) = static_cast<std::int32_t>(Le32(fact, 0));
            state = State::Data;
        } else if (state == State::Data && scan.Is("data")) {
            h.DataOffset = scan.Position();
            // Take a 1,000,044-byte stream with data at 44, so rest is 1,000,000. A declared 0
            // followed by samples gives DataSize 1,000,000. A declared 0 followed by a chunk
            // header gives 0. A declared size beyond rest is clipped to 1,000,000.
            const std::int64_t rest = scan.StreamSize() - h.DataOffset;
            // Streaming recorders write 0 and patch the size when they stop,
            // which a cut recording never does: its samples run to the end.
            h.DataSize = size == 0 && !StartsWithChunk(stream, rest) ? rest : std::min<std::int64_t>(size, rest);
            if (h.Kind == kPcm || h.Kind == kFloat || h.Kind == kExtensiblePcm || h.Kind == kExtensibleFloat)
                h.TotalBytes = h.DataSize;
            return h;
        } else if (!scan.Skip(size)) {
            return fail();
        }
        if (!scan.ReadId())
            return fail();
    }
}

bool IsDecodable(const WaveHeader& h)
{
    constexpr int kDecodeBuffer = 16384;
    // What sound devices play: the outputs size their buffers by the rate and
    // the frame, so an absurd header must stop here.
    constexpr std::uint32_t kMinRate = 1000;
    constexpr std::uint32_t kMaxRate = 768000;
    constexpr std::uint32_t kMaxChannels = 8;
    if (h.Kind == kNotPlayable || h.ChannelCount == 0 || h.ChannelCount > kMaxChannels || h.Rate < kMinRate
        || h.Rate > kMaxRate)
        return false;
    const std::uint32_t ch = h.ChannelCount;
    switch (h.Kind) {
    case kPcm:
    case kExtensiblePcm:
        return (h.SampleBits == 8 || h.SampleBits == 16 || h.SampleBits == 24 || h.SampleBits == 32)
            && ch * h.SampleBits / 8 <= kDecodeBuffer / 4;
    case kFloat:
    case kExtensibleFloat:
        return (h.SampleBits == 32 || h.SampleBits == 64) && ch * 8 <= kDecodeBuffer / 4;
    case kImaAdpcm: {
        // Requiring more than 4 header bytes per channel also keeps the unsigned subtractions
        // below from wrapping.
        if (h.SampleBits != 4 || ch > 2 || h.ImaBlockAlign <= 4 * ch)
            return false;
        const std::uint32_t codesPerChannel = ch == 1 ? (h.ImaBlockAlign - 4u) * 2 : (h.ImaBlockAlign - 8u) / 8 * 8;
        // Each channel needs one header sample plus its codes, at 2 bytes each. Mono align 256
        // gives 504 codes and needs 1010 bytes. Mono align 8192 needs 32754 and is refused.
        return codesPerChannel > 0 && (1 + codesPerChannel) * ch * 2 <= kDecodeBuffer;
    }
    case kMsAdpcm:
        // A stereo file with 2036 samples per block decodes 2036 x 2 x 2 = 8144 bytes, within the
        // 16384 limit.
        return ch <= 2 && h.BlockAlign >= 7 * ch && h.SamplesPerBlock >= 2 && h.CoefCount >= 1
            && h.CoefCount <= kMaxCoefs && h.SamplesPerBlock * ch * 2 <= kDecodeBuffer;
    case kConverted:
        return ch <= 2;
    default:
        return false;
    }
}

std::uint32_t OutputBits(const WaveHeader& h)
{
    // Float samples are handed out as 32-bit integers and ADPCM as 16-bit; the other kinds keep
    // the file's own width.
    switch (h.Kind) {
    case kImaAdpcm:
    case kMsAdpcm:
        return 16;
    case kFloat:
    case kExtensibleFloat:
        return 32;
    default:
        return h.SampleBits;
    }
}

} // namespace audio::wave
