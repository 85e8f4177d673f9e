/*
 * Reads wave files and hands out decoded PCM a buffer at a time. OpenFile parses the header into
 * the members and changes bit depth and byte total for formats that decode to another size: ADPCM
 * and MPEG data to 16-bit, floats to 32-bit. FetchData hands out frames from DecodeBuffer between
 * DecodeHead and DecodeTail and calls Refill once they are used up; Refill reads the next stretch
 * of the data chunk through ReadSource, which stops at the chunk's end, and decodes it. SeekSample
 * empties the buffer and moves the source to the byte or block that holds the sample.
 */
#include "audio/engine/WaveIn.h"

#include "audio/engine/AuException.h"
#include "audio/engine/ffmpeg/MpegDataDecoder.h"
#include "audio/engine/wave/FloatSamples.h"

#include <algorithm>

namespace audio {

using namespace wave;

TWaveIn::TWaveIn() = default;

TWaveIn::~TWaveIn()
{
    CloseFile();
}

void TWaveIn::ApplyHeader(const WaveHeader& h)
{
    FormatKind = h.Kind;
    SampleBits = h.SampleBits;
    ChannelCount = h.ChannelCount;
    Rate = h.Rate;
    TotalBytes = h.TotalBytes;
    ImaBlockAlign = h.ImaBlockAlign;
    ImaSamplesPerBlock = h.ImaSamplesPerBlock;
    ImaFactSamples = h.ImaFactSamples;
    BlockAlign = h.BlockAlign;
    SamplesPerBlock = h.SamplesPerBlock;
    FactSamples = h.FactSamples;
    CoefCount = h.CoefCount;
    Coefs = h.Coefs;
    DataOffset = h.DataOffset;
    // dataEnd_ bounds every read: data at 44 with 1000 bytes ends at 1044.
    dataEnd_ = h.DataOffset + h.DataSize;
    // position_ follows the source's offset so ReadSource can clamp without asking the stream.
    position_ = h.DataOffset;
}

bool TWaveIn::OpenMpegData(const WaveHeader& h)
{
    // The decoder reads only the data chunk's byte range; if it fails to open it is dropped and
    // false tells OpenFile to mark the file unplayable.
    MpegDecoder = std::make_unique<ffmpeg::MpegDataDecoder>(*source_, h.DataOffset, h.DataOffset + h.DataSize);
    if (!MpegDecoder->Open()) {
        MpegDecoder.reset();
        return false;
    }
    ChannelCount = static_cast<std::uint32_t>(MpegDecoder->Channels());
    Rate = static_cast<std::uint32_t>(MpegDecoder->Rate());
    SampleBits = 16;
    // Output is 16-bit PCM: 1000000 stereo frames make 4000000 bytes.
    TotalBytes = MpegDecoder->Frames() * ChannelCount * 2;
    return true;
}

void TWaveIn::OpenFile()
{
    std::lock_guard lock(SourceLock);
    if (OpenCount > 0)
        return;
    // Playable starts true and each check below can only turn it off.
    Playable = true;
    Float32 = false;
    if (HasSourceStream) {
        source_ = SourceStream;
    } else {
        ownStream_ = std::make_unique<TAuFileStream>(FFileName, TAuFileStream::fmShareDenyWrite);
        source_ = ownStream_.get();
    }
    const WaveHeader h = ParseWaveHeader(*source_);
    ApplyHeader(h);
    // MPEG data decodes from its start only.
    Seekable = FormatKind != kConverted;
    // An undecodable header also keeps converted data from opening its decoder.
    if (!IsDecodable(h))
        Playable = false;
    switch (FormatKind) {
    case kNotPlayable:
        Playable = false;
        break;
    case kImaAdpcm:
        SampleBits = 16;
        // The fact chunk's sample count gives the total at 2 bytes per sample per channel: 100000
        // stereo samples make 400000; a negative count counts as 0.
        TotalBytes = std::int64_t(ChannelCount) * std::max(ImaFactSamples, 0) * 2;
        break;
    case kMsAdpcm:
        SampleBits = 16;
        TotalBytes = std::int64_t(ChannelCount) * std::max(FactSamples, 0) * 2;
        break;
    case kConverted:
        if (!Playable || !OpenMpegData(h)) {
            Playable = false;
            // The file still counts as open with OpenCount raised, but with no source FetchData
            // hands out nothing.
            source_ = HasSourceStream ? SourceStream : nullptr;
            ownStream_.reset();
        }
        break;
    case kFloat:
    case kExtensibleFloat:
        // 32-bit floats keep their size as 32-bit integers; doubles shrink to 32 bits too, halving
        // the byte total.
        if (h.SampleBits == 32)
            Float32 = true;
        else
            TotalBytes = TotalBytes / 2;
        SampleBits = 32;
        break;
    default:
        break;
    }
    // Head 1 past tail 0 marks the buffer empty, so the first fetch refills.
    DecodeHead = 1;
    DecodeTail = 0;
    ++OpenCount;
}

void TWaveIn::CloseFile()
{
    std::lock_guard lock(SourceLock);
    if (OpenCount == 0)
        return;
    // A given source stream is rewound for its next user; an owned stream is released.
    if (HasSourceStream && SourceStream)
        SourceStream->Seek(0, base::SeekOrigin::Begin);
    MpegDecoder.reset();
    ownStream_.reset();
    source_ = nullptr;
    OpenCount = 0;
}

std::int64_t TWaveIn::ReadSource(void* to, std::int64_t count)
{
    // At or past the chunk's end the count is 0 or less and nothing is read.
    count = std::min(count, dataEnd_ - position_);
    if (count <= 0 || !source_)
        return 0;
    auto* out = static_cast<std::uint8_t*>(to);
    std::int64_t done = 0;
    // One Read may return less than asked, so reading repeats until the count is met or the stream
    // gives nothing.
    while (done < count) {
        const std::int64_t n = source_->Read(out + done, count - done);
        if (n <= 0)
            break;
        done += n;
    }
    position_ += done;
    return done;
}

void TWaveIn::MoveSource(std::int64_t position)
{
    // Positions are clamped into the data chunk; position_ changes only when the seek reports the
    // asked position.
    position = std::clamp(position, DataOffset, std::max(DataOffset, dataEnd_));
    if (source_ && source_->Seek(position, base::SeekOrigin::Begin) == position)
        position_ = position;
}

void TWaveIn::Refill()
{
    DecodeHead = 1;
    DecodeTail = 0;
    const int channels = static_cast<int>(ChannelCount);
    switch (FormatKind) {
    case kConverted:
        if (MpegDecoder)
            DecodeTail = MpegDecoder->Read(DecodeBuffer.data(), kDecodeBufferSize / (channels * 2) * (channels * 2));
        break;
    case kPcm:
    case kExtensiblePcm: {
        // PCM is copied unchanged in whole frames: 6-byte 24-bit stereo frames fit 2730 times,
        // 16380 bytes.
        const int frame = channels * static_cast<int>(SampleBits) / 8;
        const std::int64_t got = ReadSource(DecodeBuffer.data(), kDecodeBufferSize / frame * frame);
        DecodeTail = static_cast<int>(got / frame * frame);
        break;
    }
    case kImaAdpcm: {
        // One IMA block per refill, decoded to 16-bit samples into DecodeBuffer; a short last
        // block passes the length actually read.
        block_.resize(ImaBlockAlign);
        const std::int64_t got = ReadSource(block_.data(), ImaBlockAlign);
        const int frames = DecodeImaBlock(block_.data(), static_cast<int>(got), channels, ImaChannels,
                                          reinterpret_cast<std::int16_t*>(DecodeBuffer.data()));
        DecodeTail = frames * channels * 2;
        break;
    }
    case kMsAdpcm: {
        block_.resize(BlockAlign);
        // One Microsoft ADPCM block per refill, decoded with the header's coefficient table into
        // 16-bit samples.
        const std::int64_t got = ReadSource(block_.data(), BlockAlign);
        const int frames = DecodeMsBlock(block_.data(), static_cast<int>(got), channels, SamplesPerBlock, Coefs,
                                         CoefCount, MsChannels, reinterpret_cast<std::int16_t*>(DecodeBuffer.data()));
        DecodeTail = frames * channels * 2;
        break;
    }
    case kFloat:
    case kExtensibleFloat: {
        // The read is sized in 8-byte units per channel so whole frames of doubles fit: stereo
        // reads 16384 bytes; the converter's returned byte count becomes the tail.
        const int unit = channels * 8;
        const std::int64_t got = ReadSource(DecodeBuffer.data(), kDecodeBufferSize / unit * unit);
        const int frameBytes = channels * (Float32 ? 4 : 8);
        DecodeTail = ConvertFloatSamples(DecodeBuffer.data(), static_cast<int>(got / frameBytes * frameBytes), Float32);
        break;
    }
    default:
        break;
    }
}

void TWaveIn::FetchData(std::uint8_t*& Buffer, std::uint32_t& Bytes)
{
    if (!Reading)
        throw EAuException("The Stream is not opened");
    Buffer = nullptr;
    if (!Playable || OpenCount == 0) {
        Bytes = 0;
        return;
    }
    // A refill that yields nothing keeps available at 0, which ends the data.
    if (DecodeTail < DecodeHead)
        Refill();
    const std::uint32_t frame = ChannelCount * (SampleBits / 8);
    // Head and tail are 1-based and inclusive: head 1 with tail 4096 holds 4096 bytes.
    const std::uint32_t available = static_cast<std::uint32_t>(std::max(DecodeTail - DecodeHead + 1, 0));
    // Bytes rounds down to whole output frames.
    const std::uint32_t n = std::min(Bytes / frame * frame, available);
    if (n > 0)
        Buffer = DecodeBuffer.data() + DecodeHead - 1;
    DecodeHead += static_cast<int>(n);
    Bytes = n;
}

bool TWaveIn::SeekSample(std::int64_t& Sample)
{
    // Emptying the buffer makes the next fetch decode from the new place.
    DecodeHead = 1;
    DecodeTail = 0;
    const std::int64_t sample = std::max<std::int64_t>(Sample, 0);
    switch (FormatKind) {
    case kPcm:
    case kExtensiblePcm:
        // Frame 1000 of 16-bit stereo lies at DataOffset + 4000.
        MoveSource(DataOffset + sample * (ChannelCount * (SampleBits / 8)));
        return true;
    case kFloat:
    case kExtensibleFloat:
        // As stored: 4 bytes a sample, or 8 for doubles.
        MoveSource(DataOffset + sample * (ChannelCount * (Float32 ? 4 : 8)));
        return true;
    case kImaAdpcm: {
        // ADPCM decodes whole blocks, so the seek lands on the block holding the sample: at 1017
        // per block, sample 5000 goes to block 4, DataOffset + 4 * ImaBlockAlign.
        const std::int64_t perBlock = ImaSamplesPerBlock > 0
            ? ImaSamplesPerBlock
            : ImaFramesInBlock(ImaBlockAlign, static_cast<int>(ChannelCount));
        if (perBlock > 0)
            MoveSource(DataOffset + sample / perBlock * ImaBlockAlign);
        // True even when no block size is known and the source stays where it was.
        return true;
    }
    case kMsAdpcm:
        if (SamplesPerBlock > 0)
            MoveSource(DataOffset + sample / SamplesPerBlock * BlockAlign);
        return true;
    // Converted MPEG data and unplayable formats report that they cannot seek.
    default:
        return false;
    }
}

} // namespace audio
