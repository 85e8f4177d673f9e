// The wave input on hand-built files: the header state machine, the formats
// it hands out, seeking, the MPEG-in-wave conversion and damaged files.
#include "DecoderFixtures.h"

#include "audio/engine/AuException.h"
#include "audio/engine/WaveIn.h"
#include "audio/engine/wave/FloatSamples.h"

#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using audio::TWaveIn;
using namespace fixtures;
namespace wave = audio::wave;

// Interleaved 16-bit little-endian samples whose values are i × 7 truncated to 16 bits, so a
// misplaced byte shows. For example, 2 frames of 2 channels give 0, 7, 14, 21.
QByteArray Pcm16(int frames, int channels)
{
    QByteArray d;
    for (int i = 0; i < frames * channels; ++i)
        d += Le16(static_cast<std::uint16_t>(i * 7));
    return d;
}

// The smallest PCM wave: a fmt chunk with tag 1, block align channels × 2 and 16 bits, then the
// data. The data starts at byte 44: 12 for RIFF, 24 for fmt, 8 for the data header.
QByteArray PcmFile(int frames, int channels = 2, int rate = 44100)
{
    return RiffWave({{"fmt ", FormatChunk(1, channels, rate, channels * 2, 16)}, {"data", Pcm16(frames, channels)}});
}

// Holds the memory stream as long as the input, because SetStream receives a raw pointer. In is
// declared last, so it is destroyed before the stream.
struct Opened {
    std::unique_ptr<base::MemoryStream> Stream;
    std::unique_ptr<TWaveIn> In;
};

// Opens an in-memory image. Damaged images are expected to open and report Playable false, not to
// throw.
Opened Open(const QByteArray& image)
{
    Opened o {std::make_unique<base::MemoryStream>(image), std::make_unique<TWaveIn>()};
    o.In->SetStream(o.Stream.get());
    o.In->OpenFile();
    return o;
}

TEST(WaveHeader, AcceptsOddButValidLayouts)
{
    const QByteArray fmt = FormatChunk(1, 2, 44100, 4, 16);
    const QByteArray data = Pcm16(100, 2);
    struct Row {
        const char* What;
        QByteArray Image;
        std::int64_t DataOffset;
    };
    // Examples of DataOffset: plain is 44. A 26-byte LIST adds 34, giving 78. A 5-byte junk chunk
    // adds 14 with its pad byte (58) or 13 without (57). A 10-byte bext adds 18 (62). 8 garbage
    // bytes before RIFF give 52. A fact chunk adds 12 (56). A 200000-byte LIST adds 200008
    // (200052).
    const Row rows[] = {
        {"plain", RiffWave({{"fmt ", fmt}, {"data", data}}), 44},
        {"lower-case ids", RiffWave({{"FMT ", fmt}, {"Data", data}}, "riff", "wave"), 44},
        {"LIST between fmt and data", RiffWave({{"fmt ", fmt}, {"LIST", QByteArray(26, 'x')}, {"data", data}}), 78},
        {"odd chunk with pad byte", RiffWave({{"fmt ", fmt}, {"junk", QByteArray(5, 'j')}, {"data", data}}), 58},
        {"odd chunk without pad byte", RiffWave({{"fmt ", fmt}, {"junk", QByteArray(5, 'j'), false}, {"data", data}}), 57},
        {"chunk before fmt", RiffWave({{"bext", QByteArray(10, 'b')}, {"fmt ", fmt}, {"data", data}}), 62},
        {"junk before RIFF", QByteArray("garbage!") + RiffWave({{"fmt ", fmt}, {"data", data}}), 52},
        {"fact chunk in a PCM file", RiffWave({{"fmt ", fmt}, {"fact", Le32(100)}, {"data", data}}), 56},
        {"large LIST chunk", RiffWave({{"fmt ", fmt}, {"LIST", QByteArray(200000, 'p')}, {"data", data}}), 200052},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.What);
        Opened o = Open(r.Image);
        EXPECT_TRUE(o.In->Playable);
        EXPECT_EQ(o.In->FormatKind, wave::kPcm);
        EXPECT_EQ(o.In->DataOffset, r.DataOffset);
        // TotalBytes is the data chunk's 400 bytes: 100 frames × 4.
        EXPECT_EQ(o.In->TotalBytes, data.size());
        EXPECT_EQ(ReadAll(*o.In), data);
    }
}

TEST(WaveHeader, DamagedFilesOpenUnplayableAndPlayAsSilenceOfLengthZero)
{
    const QByteArray fmt = FormatChunk(1, 2, 44100, 4, 16);
    const QByteArray data = Pcm16(10, 2);
    // A tag-17 chunk that is valid on its own. It is used in the row that only leaves out the fact
    // chunk.
    const QByteArray ima = FormatChunk(17, 1, 8000, 256, 4, Le16(505));
    // Builds a tag-2 chunk from the values 500 and count, followed by count pairs of (256, 0).
    // This lets rows vary the pair count and the block align.
    auto msFmt = [](std::uint16_t count, std::uint16_t align = 256) {
        QByteArray extra = Le16(500) + Le16(count);
        for (int i = 0; i < count; ++i)
            extra += Le16(256) + Le16(0);
        return FormatChunk(2, 1, 8000, align, 4, extra);
    };
    struct Row {
        const char* What;
        QByteArray Image;
    };
    // RiffWave's third field says whether to pad an odd chunk, and the fourth overrides the
    // declared size. Each row breaks one rule: a missing chunk, a size past the file, or a rate,
    // channel, bit, block or coefficient value out of range.
    const Row rows[] = {
        {"empty", QByteArray()},
        {"not RIFF", QByteArray(300, 'z')},
        {"RIFF without WAVE", QByteArray("RIFF") + Le32(100) + "AVI LIST" + QByteArray(100, 'x')},
        {"no data chunk", RiffWave({{"fmt ", fmt}})},
        {"no fmt chunk", RiffWave({{"data", data}})},
        {"truncated fmt", RiffWave({{"fmt ", fmt.left(10)}, {"data", data}})},
        {"fmt size beyond the file", RiffWave({{"fmt ", fmt, true, 0x7FFFFFF0}})},
        {"absurd LIST size", RiffWave({{"fmt ", fmt}, {"LIST", "abcd", true, 0xFFFFFFF0}, {"data", data}})},
        {"unknown format tag", RiffWave({{"fmt ", FormatChunk(0x161, 2, 44100, 4, 16)}, {"data", data}})},
        {"zero channels", RiffWave({{"fmt ", FormatChunk(1, 0, 44100, 4, 16)}, {"data", data}})},
        {"zero rate", RiffWave({{"fmt ", FormatChunk(1, 2, 0, 4, 16)}, {"data", data}})},
        {"12-bit PCM", RiffWave({{"fmt ", FormatChunk(1, 2, 44100, 4, 12)}, {"data", data}})},
        {"IMA with block align 0", RiffWave({{"fmt ", FormatChunk(17, 1, 8000, 0, 4, Le16(505))}, {"fact", Le32(10)}, {"data", data}})},
        {"IMA with 3 bits", RiffWave({{"fmt ", FormatChunk(17, 1, 8000, 256, 3, Le16(505))}, {"fact", Le32(10)}, {"data", data}})},
        {"IMA without fact", RiffWave({{"fmt ", ima}, {"data", data}})},
        {"IMA with 3 channels", RiffWave({{"fmt ", FormatChunk(17, 3, 8000, 256, 4, Le16(505))}, {"fact", Le32(10)}, {"data", data}})},
        {"IMA block larger than the decode buffer", RiffWave({{"fmt ", FormatChunk(17, 1, 8000, 8192, 4, Le16(16377))}, {"fact", Le32(10)}, {"data", data}})},
        {"MS with 33 coefficient pairs", RiffWave({{"fmt ", msFmt(33)}, {"fact", Le32(10)}, {"data", data}})},
        {"MS with no coefficient pairs", RiffWave({{"fmt ", msFmt(0)}, {"fact", Le32(10)}, {"data", data}})},
        {"MS with block align 0", RiffWave({{"fmt ", msFmt(7, 0)}, {"fact", Le32(10)}, {"data", data}})},
        {"MS coefficients cut short", RiffWave({{"fmt ", msFmt(7).left(30)}, {"fact", Le32(10)}, {"data", data}})},
        {"extensible with an unknown sub-format",
         RiffWave({{"fmt ", FormatChunk(0xFFFE, 2, 44100, 4, 16, Le16(16) + Le32(3) + QByteArray(16, '\x42'))}, {"data", data}})},
        {"float with 16 bits", RiffWave({{"fmt ", FormatChunk(3, 1, 44100, 2, 16)}, {"data", data}})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.What);
        Opened o = Open(r.Image);
        EXPECT_FALSE(o.In->Playable);
        EXPECT_EQ(ReadAll(*o.In), QByteArray());
        // A damaged file reads no bytes and reports a length of 0 seconds.
        EXPECT_EQ(o.In->TotalTime(), 0);
    }
}

TEST(WaveHeader, RatesChannelsAndDataSizesOtherProgramsWrite)
{
    const QByteArray data = Pcm16(300, 2);
    const auto pcm = [](std::uint32_t rate, std::uint16_t channels) {
        return FormatChunk(1, channels, rate, static_cast<std::uint16_t>(channels * 2), 16);
    };
    const QByteArray fmt = pcm(44100, 2);
    struct Row {
        const char* What;
        QByteArray Image;
        bool Playable;
        QByteArray Pcm; // what plays
    };
    // In these rows 8000 and 768,000 Hz play, while 999 and 768,001 Hz do not; 8 channels play and
    // 9 do not. A data size of 0 or 0xFFFFFFFF reads to the end of the file, but an empty data
    // chunk followed by a LIST plays nothing.
    const Row rows[] = {
        {"rate 1,124,117,572 Hz", RiffWave({{"fmt ", pcm(1124117572, 2)}, {"data", data}}), false, {}},
        {"rate 0xFFFFFFFF", RiffWave({{"fmt ", pcm(0xFFFFFFFF, 2)}, {"data", data}}), false, {}},
        {"rate 768,001 Hz", RiffWave({{"fmt ", pcm(768001, 2)}, {"data", data}}), false, {}},
        {"rate 768,000 Hz", RiffWave({{"fmt ", pcm(768000, 2)}, {"data", data}}), true, data},
        {"rate 999 Hz", RiffWave({{"fmt ", pcm(999, 2)}, {"data", data}}), false, {}},
        {"rate 8,000 Hz", RiffWave({{"fmt ", pcm(8000, 2)}, {"data", data}}), true, data},
        {"absurd rate, 64-bit float", RiffWave({{"fmt ", FormatChunk(3, 1, 0xFFFFFFF0, 8, 64)}, {"data", data}}), false, {}},
        {"9 channels", RiffWave({{"fmt ", pcm(44100, 9)}, {"data", Pcm16(100, 9)}}), false, {}},
        {"8 channels", RiffWave({{"fmt ", pcm(44100, 8)}, {"data", Pcm16(100, 8)}}), true, Pcm16(100, 8)},
        {"data size 0, samples to the end", RiffWave({{"fmt ", fmt}, {"data", data, true, 0}}), true, data},
        {"data size 0xFFFFFFFF, samples to the end", RiffWave({{"fmt ", fmt}, {"data", data, true, 0xFFFFFFFF}}), true,
         data},
        {"data size 0 at the end of the file", RiffWave({{"fmt ", fmt}, {"data", {}}}), true, {}},
        {"empty data chunk before a LIST chunk", RiffWave({{"fmt ", fmt}, {"data", {}}, {"LIST", QByteArray(40, 'l')}}),
         true, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.What);
        Opened o = Open(r.Image);
        EXPECT_EQ(o.In->Playable, r.Playable);
        if (r.Playable) {
            // TotalBytes is checked only for rows that play.
            EXPECT_EQ(o.In->TotalBytes, r.Pcm.size());
        }
        EXPECT_EQ(ReadAll(*o.In), r.Pcm);
    }
}

TEST(WaveHeader, EveryTruncationOfAValidFileIsHandled)
{
    // The header is 12 + 24 + 18 (9 LIST bytes plus a pad byte) + 8 = 62 bytes, followed by 32
    // data bytes.
    const QByteArray full = RiffWave({{"fmt ", FormatChunk(1, 2, 44100, 4, 16)}, {"LIST", QByteArray(9, 'l')}, {"data", Pcm16(8, 2)}});
    for (int cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE(cut);
        Opened o = Open(full.left(cut));
        const QByteArray pcm = ReadAll(*o.In);
        // Playable once the data chunk's header is there; then only what survived plays.
        EXPECT_EQ(o.In->Playable, cut >= 62);
        // Only whole frames past 62 play; for example, a cut at 71 yields 8 bytes. std::max keeps
        // the length at 0 for shorter cuts.
        EXPECT_EQ(pcm, full.mid(62, std::max(0, (cut - 62) / 4 * 4)));
    }
}

TEST(WaveFormats, PcmRefillsWholeBuffersAndSeeksByFrame)
{
    const int frames = 100000;
    Opened o = Open(PcmFile(frames));
    TWaveIn& in = *o.In;
    EXPECT_EQ(in.TotalBytes, frames * 4);
    // 100000 frames at 44100 Hz is about 2.27 s, reported as 2.
    EXPECT_EQ(in.TotalTime(), 2);
    EXPECT_EQ(in.TotalSamples(), frames);
    in.BeginRead();
    std::uint8_t* data = nullptr;
    std::uint32_t bytes = 1000;
    in.GetData(data, bytes);
    EXPECT_EQ(bytes, 1000u);
    // DecodeTail is 16384 after a request of 1000 bytes, so the refill took a whole buffer rather
    // than the request's size.
    EXPECT_EQ(in.DecodeTail, 16384);

    std::int64_t sample = 44100;
    // Frame 44100 × 4 bytes = 176400 bytes past DataOffset. The stream must sit there, and the
    // next frame must match the file's bytes at that place.
    ASSERT_TRUE(in.SeekSample(sample));
    EXPECT_EQ(o.Stream->Position(), in.DataOffset + 176400);
    bytes = 4;
    in.GetData(data, bytes);
    ASSERT_EQ(bytes, 4u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(data), 4), o.Stream->Data().mid(in.DataOffset + 176400, 4));
    in.EndRead();
}

TEST(WaveFormats, RequestsAreCutToWholeFrames)
{
    Opened o = Open(PcmFile(1000));
    o.In->BeginRead();
    std::uint8_t* data = nullptr;
    std::uint32_t bytes = 7;
    o.In->GetData(data, bytes);
    // A request for 7 bytes is cut to 4, one whole stereo 16-bit frame.
    EXPECT_EQ(bytes, 4u);
    o.In->EndRead();
}

TEST(WaveFormats, FloatSamplesBecome32BitIntegers)
{
    const std::vector<double> values = {0.5, -0.5, 1.0, -1.0, 1.5, -7.0, 0.0, 0.25, std::numeric_limits<double>::quiet_NaN(), -1e-12};
    // From the table: 0.5 gives 1073741823 and -0.5 gives -1073741824, so values between the
    // limits round downward. 1.5 and -7.0 clamp to the limits, and NaN gives 0.
    const std::vector<std::int32_t> expected = {1073741823, -1073741824, INT_MAX, INT_MIN, INT_MAX, INT_MIN, 0, 536870911, 0, -1};
    const QByteArray subFloat = Le16(32) + Le32(3) + Le32(3) + QByteArray::fromHex("00001000800000aa00389b71");
    std::vector<float> floats(values.begin(), values.end());
    struct Row {
        const char* What;
        QByteArray Image;
        std::int64_t TotalBytes;
    };
    // Ten values make five stereo frames. The output is 10 × 4 = 40 bytes whether the input was 40
    // float bytes or 80 double bytes, so TotalBytes is the size after conversion.
    const Row rows[] = {
        {"32-bit", RiffWave({{"fmt ", FormatChunk(3, 2, 48000, 8, 32)}, {"data", FloatBytes(floats)}}), 40},
        {"64-bit", RiffWave({{"fmt ", FormatChunk(3, 2, 48000, 16, 64)}, {"data", DoubleBytes(values)}}), 40},
        {"extensible 32-bit", RiffWave({{"fmt ", FormatChunk(0xFFFE, 2, 48000, 8, 32, subFloat)}, {"data", FloatBytes(floats)}}), 40},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.What);
        Opened o = Open(r.Image);
        EXPECT_TRUE(o.In->Playable);
        EXPECT_EQ(o.In->BitsPerSample(), 32u);
        EXPECT_EQ(o.In->TotalBytes, r.TotalBytes);
        const QByteArray pcm = ReadAll(*o.In);
        ASSERT_EQ(pcm.size(), 40);
        for (size_t i = 0; i < expected.size(); ++i) {
            std::int32_t v;
            std::memcpy(&v, pcm.constData() + 4 * i, 4);
            EXPECT_EQ(v, expected[i]) << "value " << values[i];
        }
    }
}

TEST(WaveFormats, BlockConversionOfFloatsMatchesTheSampleRule)
{
    // Limits, their neighbours, values whose scaling lands on or near an
    // integer, and a spread of others, in runs of every length so that both
    // the blocks and the tail are taken.
    std::vector<double> values = {1.0, -1.0, std::nextafter(1.0, 0.0), std::nextafter(-1.0, 0.0), 0.0, -0.0,
                                  1e-300, -1e-300, 1.0 / 2147483647.0, -1.0 / 2147483647.0, 0.5, -0.5,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), 3e38, -3e38, 1e-40, -1e-40};
    // A fixed seed, so the 200 pseudo-random values in [-1.25, 1.25) are the same on every run.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1664525u + 1013904223u;
        values.push_back((static_cast<double>(seed) / 4294967296.0) * 2.5 - 1.25);
    }
    for (const bool float32 : {true, false}) {
        for (std::size_t count = 0; count <= 9; ++count) {
            // Starts move by 7 values, and run lengths go from 0 to 9.
            for (std::size_t start = 0; start + count <= values.size(); start += 7) {
                SCOPED_TRACE(testing::Message() << (float32 ? "32" : "64") << "-bit, " << count << " from " << start);
                const std::vector<double> run(values.begin() + start, values.begin() + start + count);
                const std::vector<float> runFloats(run.begin(), run.end());
                QByteArray bytes = float32 ? FloatBytes(runFloats) : DoubleBytes(run);
                // Converts in place and returns the new byte count: 4 per sample, whatever the
                // input width.
                const int size = wave::ConvertFloatSamples(reinterpret_cast<std::uint8_t*>(bytes.data()),
                                                           static_cast<int>(bytes.size()), float32);
                ASSERT_EQ(size, static_cast<int>(count * 4));
                for (std::size_t i = 0; i < count; ++i) {
                    std::int32_t v;
                    std::memcpy(&v, bytes.constData() + 4 * i, 4);
                    // For 32-bit input the reference is the float widened to double, since the
                    // float's rounding came before the conversion.
                    const double x = float32 ? double(runFloats[i]) : run[i];
                    ASSERT_EQ(v, wave::FloatToInt32(x)) << "value " << x;
                }
            }
        }
    }
}

TEST(WaveFormats, ExtensiblePcmPlaysAsPcm)
{
    const QByteArray subPcm = Le16(24) + Le32(3) + Le32(1) + QByteArray::fromHex("00001000800000aa00389b71");
    const QByteArray data = QByteArray::fromHex("010203040506a1a2a3a4a5a6");
    // Extensible 24-bit stereo with a block align of 6 bytes (2 × 3). Its 12 data bytes are two
    // frames, which must come out unchanged.
    Opened o = Open(RiffWave({{"fmt ", FormatChunk(0xFFFE, 2, 96000, 6, 24, subPcm)}, {"data", data}}));
    EXPECT_EQ(o.In->FormatKind, wave::kExtensiblePcm);
    EXPECT_EQ(o.In->BitsPerSample(), 24u);
    EXPECT_EQ(ReadAll(*o.In), data);
}

TEST(WaveFormats, MpegLayer3DataIsDecodedToPcmAsItPlays)
{
    const QString path = Encode("mp3_in.wav", 2, 44100, 1.0, {"-c:a", "libmp3lame", "-b:a", "128k", "-f", "wav"});
    ASSERT_FALSE(path.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The data offset is the first "data" in the file plus its 8-byte chunk header.
    const qsizetype dataOffset = file.readAll().indexOf("data") + 8;
    TWaveIn in;
    in.SetFileName(path);
    in.OpenFile();
    EXPECT_TRUE(in.Playable);
    EXPECT_EQ(in.FormatKind, wave::kConverted);
    ASSERT_NE(in.MpegDecoder, nullptr);
    EXPECT_EQ(in.DataOffset, dataOffset);
    EXPECT_EQ(in.BitsPerSample(), 16u);
    EXPECT_EQ(in.Channels(), 2u);
    EXPECT_EQ(in.SampleRate(), 44100u);
    // TotalBytes is read before playing, to show that the converted length is already exact then.
    const std::int64_t totalBytes = in.TotalBytes;
    const QByteArray pcm = ReadAll(in);
    EXPECT_EQ(in.MpegDecoder, nullptr); // released with the read cycle
    // The length is known before playing, to the frame.
    EXPECT_EQ(totalBytes, pcm.size());
    // One second of audio plus at most the decoder's delay and padding frames.
    EXPECT_GE(pcm.size(), 44100 * 4);
    // The upper bound is (44100 + 3456) frames × 4 = 190224 bytes.
    EXPECT_LE(pcm.size(), (44100 + 3 * 1152) * 4);
    EXPECT_LE(MaxSampleDifference(pcm, OracleDecodeS16(path)), 1);
}

TEST(WaveFormats, MpegDataThatDoesNotDecodeIsNotPlayable)
{
    // A tag-85 chunk with block align 1, 0 bits and 12 zero extra bytes, over 5000 bytes of 0x11.
    const QByteArray mp3Fmt = FormatChunk(85, 2, 44100, 1, 0, QByteArray(12, '\0'));
    Opened o = Open(RiffWave({{"fmt ", mp3Fmt}, {"fact", Le32(1000)}, {"data", QByteArray(5000, '\x11')}}));
    EXPECT_FALSE(o.In->Playable);
    // The decoder is already released when the data fails to decode at open.
    EXPECT_EQ(o.In->MpegDecoder, nullptr);
    EXPECT_EQ(ReadAll(*o.In), QByteArray());
}

TEST(WaveInput, ErrorsAreTheDocumentedOnes)
{
    TWaveIn in;
    std::uint8_t* data = nullptr;
    std::uint32_t bytes = 4;
    try {
        // Fetching data before any open throws.
        in.FetchData(data, bytes);
        FAIL() << "no exception";
    } catch (const audio::EAuException& e) {
        EXPECT_EQ(e.Message(), "The Stream is not opened");
    }
    in.SetFileName(TempPath("does-not-exist.wav"));
    // A missing file makes OpenFile throw, unlike damaged content, which opens as unplayable.
    EXPECT_THROW(in.OpenFile(), audio::EAuException);
}

TEST(WaveInput, SettingFileNameClosesAndASuppliedStreamRewinds)
{
    base::MemoryStream stream(PcmFile(100));
    TWaveIn in;
    in.SetStream(&stream);
    in.OpenFile();
    EXPECT_EQ(in.OpenCount, 1);
    // The open counted once and moved the stream past the header.
    EXPECT_NE(stream.Position(), 0);
    in.SetFileName("other.wav");
    EXPECT_EQ(in.OpenCount, 0);
    // SetFileName closes the input and rewinds the supplied stream to 0. The stream stays in use
    // instead of the new name.
    EXPECT_EQ(stream.Position(), 0);
    // The stream still wins over the name, and plays again from the start.
    EXPECT_EQ(ReadAll(in).size(), 400);
    // Each read cycle replays all 100 frames × 4 = 400 bytes.
    EXPECT_EQ(ReadAll(in).size(), 400);
}

TEST(WaveInput, LoopRestartsAtStartSampleWithoutAGap)
{
    // Ten mono frames of 2 bytes each.
    Opened o = Open(PcmFile(10, 1));
    TWaveIn& in = *o.In;
    // Closes the input, so BeginRead opens it again with Loop and StartSample in force.
    in.CloseFile();
    in.Loop = true;
    in.StartSample = 4;
    in.BeginRead();
    QByteArray got;
    for (int i = 0; i < 3; ++i) {
        std::uint8_t* data = nullptr;
        std::uint32_t bytes = 12; // exactly one lap of frames 4..9
        in.GetData(data, bytes);
        ASSERT_EQ(bytes, 12u);
        got.append(reinterpret_cast<const char*>(data), bytes);
    }
    in.EndRead();
    // Frame 4 starts 8 bytes into the data at 44. A lap is frames 4 to 9, 12 bytes.
    const QByteArray lap = o.Stream->Data().mid(44 + 8, 12);
    EXPECT_EQ(got, lap + lap + lap);
}

} // namespace
