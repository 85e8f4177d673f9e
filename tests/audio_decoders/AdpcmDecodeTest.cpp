// Our IMA and Microsoft ADPCM decoders against FFmpeg's on files FFmpeg's
// encoders made (Microsoft ADPCM bit-exact, IMA within the rounding of
// FFmpeg's multiply form), and the per-code rules where the two differ.
#include "DecoderFixtures.h"

#include "audio/engine/WaveIn.h"
#include "audio/engine/wave/AdpcmDecoders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using audio::TWaveIn;
namespace wave = audio::wave;

// FFmpeg encoder name, channel count and -block_size in bytes. Together they name the fixture file
// and the test instance.
struct AdpcmCase {
    const char* Codec;
    int Channels;
    int BlockSize;
};

class AdpcmOracle : public ::testing::TestWithParam<AdpcmCase> {};

TEST_P(AdpcmOracle, MatchesFfmpegToFactLength)
{
    const AdpcmCase c = GetParam();
    const QString name = QString("%1_%2ch_%3.wav").arg(c.Codec).arg(c.Channels).arg(c.BlockSize);
    const QString path = fixtures::Encode(name, c.Channels, 22050, 1.3,
                                          {"-c:a", c.Codec, "-block_size", QString::number(c.BlockSize)});
    ASSERT_FALSE(path.isEmpty());

    TWaveIn in;
    in.SetFileName(path);
    ASSERT_TRUE(in.Channels() == static_cast<std::uint32_t>(c.Channels));
    EXPECT_TRUE(in.Playable);
    EXPECT_EQ(in.BitsPerSample(), 16u);
    const bool ima = QByteArray(c.Codec) == "adpcm_ima_wav";
    EXPECT_EQ(in.FormatKind, ima ? wave::kImaAdpcm : wave::kMsAdpcm);
    // IMA and Microsoft files keep their fact sample count in different fields. The output is
    // 16-bit, so the expected byte count is samples times channels times 2, e.g. 1000 stereo
    // frames give 4000 bytes.
    const std::int64_t factSamples = ima ? in.ImaFactSamples : in.FactSamples;
    EXPECT_EQ(in.TotalBytes, factSamples * c.Channels * 2);

    const QByteArray ours = fixtures::ReadAll(in, 3000);
    const QByteArray oracle = fixtures::OracleDecodeS16(path);
    ASSERT_EQ(ours.size(), factSamples * c.Channels * 2);
    // Our output stops at the fact length, and only that many of FFmpeg's samples are compared.
    ASSERT_GE(oracle.size(), ours.size());
    const auto* a = reinterpret_cast<const std::int16_t*>(ours.constData());
    const auto* b = reinterpret_cast<const std::int16_t*>(oracle.constData());
    const qsizetype samples = ours.size() / 2;
    // Microsoft ADPCM must agree with FFmpeg sample for sample.
    if (!ima) {
        for (qsizetype i = 0; i < samples; ++i)
            ASSERT_EQ(a[i], b[i]) << "sample " << i;
        return;
    }
    // FFmpeg computes an IMA step as ((2 * code + 1) * step) >> 3, we as the
    // reference shift-and-add sum; the two round differently by a few units,
    // and the difference wanders within a block. Block headers are exact, and
    // a wrong nibble order or channel layout would be off by thousands.
    const int framesPerBlock = wave::ImaFramesInBlock(c.BlockSize, c.Channels);
    double totalError = 0;
    int worst = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        const int diff = std::abs(a[i] - b[i]);
        // The sample index divided by the channel count gives the frame. Frame 0 of each block is
        // the sample stored in the block header, e.g. with mono 256-byte blocks of 505 frames,
        // samples 0, 505 and 1010 must match exactly.
        if ((i / c.Channels) % framesPerBlock == 0) {
            ASSERT_EQ(diff, 0) << "block header sample " << i;
        }
        worst = std::max(worst, diff);
        totalError += diff;
    }
    // Seen here: worst 61, mean 11 on 2048-byte stereo blocks.
    EXPECT_LE(worst, 128);
    // Mean absolute difference over all samples, header samples included.
    EXPECT_LT(totalError / samples, 24.0);
}

INSTANTIATE_TEST_SUITE_P(Files, AdpcmOracle,
                         ::testing::Values(AdpcmCase {"adpcm_ima_wav", 1, 256}, AdpcmCase {"adpcm_ima_wav", 1, 1024},
                                           AdpcmCase {"adpcm_ima_wav", 2, 512}, AdpcmCase {"adpcm_ima_wav", 2, 2048},
                                           AdpcmCase {"adpcm_ms", 1, 256}, AdpcmCase {"adpcm_ms", 1, 2048},
                                           AdpcmCase {"adpcm_ms", 2, 1024}, AdpcmCase {"adpcm_ms", 2, 512}),
                         [](const auto& p) {
                             // Gives instance names such as adpcm_ms_2ch_1024.
                             return QString("%1_%2ch_%3")
                                 .arg(p.param.Codec)
                                 .arg(p.param.Channels)
                                 .arg(p.param.BlockSize)
                                 .toStdString();
                         });

// One refill decodes one block: its size shows the frames per block.
int FirstRefillBytes(TWaveIn& in)
{
    // Even a request for 2 bytes makes the first refill decode a whole block, so DecodeTail read
    // after GetData is the byte size of one decoded block.
    in.BeginRead();
    std::uint8_t* data = nullptr;
    std::uint32_t bytes = 2;
    in.GetData(data, bytes);
    const int tail = in.DecodeTail;
    in.EndRead();
    return tail;
}

TEST(AdpcmBlocks, MonoImaBlockOf256Gives505Samples)
{
    // A mono 256-byte IMA block has a 4-byte header holding one sample, and 252 bytes holding 504
    // four-bit codes: 505 frames in all.
    const QString path = fixtures::Encode("ima_mono_256.wav", 1, 44100, 0.5, {"-c:a", "adpcm_ima_wav", "-block_size", "256"});
    TWaveIn in;
    in.SetFileName(path);
    in.OpenFile();
    EXPECT_EQ(in.ImaBlockAlign, 256);
    EXPECT_EQ(in.ImaSamplesPerBlock, 505);
    EXPECT_EQ(wave::ImaFramesInBlock(256, 1), 505);
    EXPECT_EQ(FirstRefillBytes(in), 505 * 2);
}

TEST(AdpcmBlocks, StereoMsBlockOf1024GivesTwoHeaderAnd1010DecodedFrames)
{
    // A stereo 1024-byte Microsoft block has a 7-byte header per channel, 14 in all. Each header
    // gives two samples per channel, and each of the remaining 1010 bytes holds one stereo frame,
    // so 1012 frames of 4 bytes.
    const QString path = fixtures::Encode("ms_stereo_1024.wav", 2, 44100, 0.5, {"-c:a", "adpcm_ms", "-block_size", "1024"});
    TWaveIn in;
    in.SetFileName(path);
    in.OpenFile();
    EXPECT_EQ(in.BlockAlign, 1024);
    EXPECT_EQ(in.SamplesPerBlock, 1012);
    EXPECT_EQ(FirstRefillBytes(in), (2 + 1010) * 4);
}

TEST(AdpcmCodes, ImaPredictorStopsAtMinus32767AndIndexStaysInTable)
{
    struct Row {
        std::int16_t Predictor;
        std::uint8_t Index;
        unsigned Code;
        std::int16_t Sample;
        std::uint8_t NextIndex;
    };
    // Each row gives the starting predictor and index, the 4-bit code, then the expected sample
    // and index. Bit 3 of the code is the sign, so 0xF subtracts the magnitude of 7. The last two
    // rows show the clamps: the predictor stops at -32767 and +32767, and index 88 stays at 88.
    const Row rows[] = {
        {0, 0, 0, 0, 0},              // step 7: diff 0, index clamps at 0
        {0, 0, 7, 11, 8},             // 7>>3 + 7 + 7>>1 + 7>>2
        {100, 10, 0xF, 100 - 34, 18}, // step 19: 2+19+9+4
        {-32700, 88, 0xF, -32767, 88},
        {32700, 88, 0x7, 32767, 88},
    };
    for (const Row& r : rows) {
        wave::ImaState s {r.Predictor, r.Index};
        EXPECT_EQ(wave::ImaExpand(s, r.Code), r.Sample) << r.Predictor << "/" << int(r.Index) << "/" << r.Code;
        EXPECT_EQ(s.Index, r.NextIndex);
    }
}

TEST(AdpcmCodes, MsPredictionTruncatesTowardZeroAndDeltaFloorsAt16)
{
    struct Row {
        std::int16_t S1, S2;
        int Delta, C1, C2;
        unsigned Code;
        std::int16_t Sample;
        int NextDelta;
    };
    // Each row gives the two previous samples, the delta, the two coefficients and the code, then
    // the expected sample and delta. The prediction is (S1*C1 + S2*C2)/256 truncated toward zero,
    // e.g. (100*512 - 50*256)/256 = 150, and code 8, read as -8, adds -8*100 to give -650. Unlike
    // IMA, the output reaches -32768.
    const Row rows[] = {
        {-3, 0, 16, 256, 0, 0, -3, 16},    // -768/256 = -3 exactly; 230*16/256 = 14 -> 16
        {-1, -1, 100, 460, -208, 0, 0, 89}, // (-460+208)/256 = -0.98 -> 0, not -1
        {100, 50, 100, 512, -256, 8, 150 - 800, 300},
        {32000, 32000, 1000, 512, 0, 7, 32767, 2398},
        {-32000, 0, 1000, 256, 0, 8, -32768, 3000},
    };
    for (const Row& r : rows) {
        wave::MsState s {0, r.Delta, r.S1, r.S2};
        EXPECT_EQ(wave::MsExpand(s, r.C1, r.C2, r.Code), r.Sample) << r.S1 << "," << r.S2 << " code " << r.Code;
        EXPECT_EQ(s.Delta, r.NextDelta);
        // After a code, the sample that was the newer one becomes the older one.
        EXPECT_EQ(s.Sample2, r.S1);
    }
}

} // namespace
