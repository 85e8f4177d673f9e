// The tag containers' rules and the output format the file reader picks for
// each channel setting.
#include "DecoderFixtures.h"

#include "audio/engine/AuTags.h"
#include "audio/engine/WMIn.h"
#include "audio/engine/ffmpeg/PacketDecoder.h"

#include <gtest/gtest.h>

namespace {

using namespace audio;

TEST(Tags, KeysAreFixedCaseInsensitiveAndValuesTyped)
{
    TId3v2Tags tags;
    // The key set is fixed at 24 entries.
    EXPECT_EQ(tags.Keys().size(), 24);
    EXPECT_TRUE(tags.EmptyFlag);
    tags.SetValue("NOPE", "x"); // unknown keys are ignored
    EXPECT_FALSE(tags.HasKey("NOPE"));
    EXPECT_TRUE(tags.EmptyFlag);

    // A lowercase spelling reaches the same key, which clears EmptyFlag and sets ChangedFlag.
    tags.SetValue("tit2", QString::fromUtf8("제목"));
    EXPECT_EQ(tags.Title(), QString::fromUtf8("제목"));
    EXPECT_FALSE(tags.EmptyFlag);
    EXPECT_TRUE(tags.ChangedFlag);
    tags.ChangedFlag = false;
    tags.SetTitle(QString::fromUtf8("제목")); // the same value changes nothing
    EXPECT_FALSE(tags.ChangedFlag);

    tags.SetValue("TRCK", 7);
    // An integer value reads back as text and as a number. Text "1999" parses to 1999, and a title
    // that is not a number gives 0.
    EXPECT_EQ(tags.AsString("TRCK"), "7");
    EXPECT_EQ(tags.AsInteger("TRCK"), 7);
    tags.SetValue("TYER", QByteArray("1999"));
    EXPECT_EQ(tags.AsInteger("TYER"), 1999);
    EXPECT_EQ(tags.AsInteger("TIT2"), 0);

    // The ID3v2.2 spellings are separate keys.
    tags.UseV3Ids = false;
    EXPECT_EQ(tags.Title(), "");
    tags.SetTitle("Old");
    tags.UseV3Ids = true;
    EXPECT_EQ(tags.Title(), QString::fromUtf8("제목"));

    TId3v2Tags copy;
    copy.SetArtist("Leftover");
    // Assign replaces every value: the artist only `copy` had is cleared, and the v2.2 title key
    // comes across too.
    copy.Assign(tags);
    EXPECT_EQ(copy.Title(), QString::fromUtf8("제목"));
    EXPECT_EQ(copy.Artist(), "");
    EXPECT_EQ(copy.AsString("TT2"), "Old");

    // Clearing counts as a change, and it leaves the tags empty again.
    tags.Clear();
    EXPECT_TRUE(tags.EmptyFlag);
    EXPECT_TRUE(tags.ChangedFlag);
    EXPECT_EQ(tags.Title(), "");

    TCommonTags common;
    // The common container has six keys, in alphabetical order.
    EXPECT_EQ(common.Keys(), QStringList({"Album", "Artist", "Genre", "Title", "Track", "Year"}));
    EXPECT_EQ(common.Title(), "");
}

TEST(OutputFormat, EachChannelSettingPicksItsFormat)
{
    using ffmpeg::ChooseOutputFormat;
    struct Row {
        int SourceChannels;
        AVSampleFormat Decoded;
        bool HighPrecision;
        int Code;
        int Channels, Bits;
    };
    // In these rows, code 0 gives stereo, or mono for a mono source: six channels fold to 2. Code
    // -1 keeps the source's count, and a positive code sets the count. Float output reaches 32
    // bits when high precision is set or when more than two channels are kept, while 16-bit
    // decoded samples stay at 16.
    const Row rows[] = {
        {2, AV_SAMPLE_FMT_FLTP, false, 0, 2, 16}, {1, AV_SAMPLE_FMT_S16P, false, 0, 1, 16},
        {6, AV_SAMPLE_FMT_FLTP, false, 0, 2, 16}, {2, AV_SAMPLE_FMT_FLTP, true, 0, 2, 32},
        {2, AV_SAMPLE_FMT_S16, true, 0, 2, 16},   {6, AV_SAMPLE_FMT_FLTP, false, -1, 6, 32},
        {6, AV_SAMPLE_FMT_S16, false, -1, 6, 16}, {2, AV_SAMPLE_FMT_FLTP, true, 6, 6, 32},
        {8, AV_SAMPLE_FMT_S32, true, 8, 8, 32},
    };
    for (const Row& r : rows) {
        // The rate of 48000 passes through unchanged in every row.
        const ffmpeg::PcmFormat f = ChooseOutputFormat(r.SourceChannels, 48000, r.Decoded, r.HighPrecision, r.Code);
        EXPECT_EQ(f.Channels, r.Channels) << r.SourceChannels << " code " << r.Code;
        EXPECT_EQ(f.Bits, r.Bits) << r.SourceChannels << " code " << r.Code;
        EXPECT_EQ(f.SampleRate, 48000);
    }
}

TEST(OutputFormat, SixChannelFileFollowsOutputChannels)
{
    const QString path = fixtures::TempPath("six.wav");
    // The pan filter copies one half-second sine into all six channels of a 5.1 file.
    ASSERT_TRUE(fixtures::RunFfmpeg({"-f", "lavfi", "-i", "sine=f=300:d=0.5", "-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0",
                                     "-c:a", "pcm_s16le", path}));
    struct Row {
        TChannelsNumber Setting;
        std::uint32_t Channels;
        bool HighPrecision;
    };
    const Row rows[] = {
        {TChannelsNumber::cnMonoOrStereo, 2, false},
        {TChannelsNumber::cnMaxAvailable, 6, true},
        {TChannelsNumber::cn7dot1, 8, true},
    };
    for (const Row& r : rows) {
        TWMIn in;
        in.SetFileName(path);
        in.SetOutputChannels(r.Setting);
        // Mono-or-stereo gives 2 channels without high precision; the maximum gives the file's 6,
        // and 7.1 gives 8, both with high precision.
        EXPECT_EQ(in.Channels(), r.Channels);
        EXPECT_EQ(in.HighPrecision(), r.HighPrecision);
        const QByteArray pcm = fixtures::ReadAll(in);
        // The byte count divided by channels*2 must land within 1100 of 22050.
        EXPECT_NEAR(double(pcm.size()) / (r.Channels * 2), 22050, 1100); // half a second at 44.1 kHz
    }
    // Precision follows the setting only while two channels are asked for.
    TWMIn in;
    in.SetOutputChannels(TChannelsNumber::cn5dot1);
    in.SetHighPrecision(false);
    // With 5.1 asked for, the request for low precision is ignored and high precision stays on.
    EXPECT_TRUE(in.HighPrecision());
}

} // namespace
