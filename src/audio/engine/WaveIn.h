#pragma once
#include "audio/engine/AuFileIn.h"
#include "audio/engine/AuFileStream.h"
#include "audio/engine/wave/AdpcmDecoders.h"
#include "audio/engine/wave/WaveHeader.h"

#include <array>
#include <memory>
#include <vector>

namespace audio::ffmpeg { class MpegDataDecoder; }

namespace audio {

// The wave file input: PCM, IMA and Microsoft ADPCM, IEEE float (handed out
// as 32-bit integers), the extensible variants, and MPEG Layer-3 data that is
// decoded to 16-bit PCM as it plays.
class TWaveIn : public TAuFileIn {
public:
    static constexpr int kDecodeBufferSize = 16384;

    TWaveIn();
    ~TWaveIn() override;

    void OpenFile() override;
    void CloseFile() override;
    void FetchData(std::uint8_t*& Buffer, std::uint32_t& Bytes) override;
    bool SeekSample(std::int64_t& Sample) override;

    // DataLock: decoded PCM waiting to be handed out; DecodeHead/DecodeTail
    // are 1-based.
    alignas(16) std::array<std::uint8_t, kDecodeBufferSize> DecodeBuffer {};
    // The header's fields are filled by OpenFile (SourceLock); the decoder
    // states and the source's position change under DataLock as it plays.
    std::uint8_t FormatKind = wave::kNotPlayable;
    std::uint16_t ImaBlockAlign = 0;
    std::uint16_t ImaSamplesPerBlock = 0;
    std::int32_t ImaFactSamples = 0;
    std::array<wave::ImaState, 2> ImaChannels {}; // predictor and step index per channel
    std::uint16_t BlockAlign = 0;
    std::uint16_t SamplesPerBlock = 0;
    std::int32_t FactSamples = 0;
    std::uint16_t CoefCount = 0;
    wave::MsCoefs Coefs {};
    std::array<wave::MsState, 2> MsChannels {}; // predictor, delta, sample 1 and 2 per channel
    std::int64_t DataOffset = 0;
    // Decodes MPEG Layer-3 data as it plays, while the file is open (made and
    // released under SourceLock, read from under DataLock).
    std::unique_ptr<ffmpeg::MpegDataDecoder> MpegDecoder;
    bool Float32 = false;

private:
    void ApplyHeader(const wave::WaveHeader& header);
    bool OpenMpegData(const wave::WaveHeader& header);
    void Refill();
    std::int64_t ReadSource(void* to, std::int64_t count);
    void MoveSource(std::int64_t position);

    std::unique_ptr<TAuFileStream> ownStream_;
    base::Stream* source_ = nullptr;
    std::int64_t position_ = 0; // of source_, kept here to spare a seek per read
    std::int64_t dataEnd_ = 0;  // reads never go past the data chunk
    std::vector<std::uint8_t> block_;
};

} // namespace audio
