// The compressed-file inputs on files FFmpeg's encoders made: length, tags in
// Korean, reopening, protection, damaged and shifted files.
#include "DecoderFixtures.h"
#include "Id3v2Writer.h"

#include "audio/engine/AuException.h"
#include "audio/engine/WMIn.h"
#include "text/CodePage.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using audio::TMP3In;
using audio::TWMIn;
using namespace fixtures;

// Hangul title and artist, so the tag tests check that non-Latin text survives both the
// FFmpeg-written tags and the code page 949 route below.
const QString kTitle = QString::fromUtf8("봄날의 노래");
const QString kArtist = QString::fromUtf8("나리온 밴드");

// Encodes audio to MP3 at 128 kbit/s through the fixtures' Encode, with the extra arguments added
// after the codec ones. The default is stereo, 44100 Hz and three seconds. Callers treat an empty
// path as a failed encode.
QString Mp3(const QString& name, const QStringList& extra = {}, int channels = 2, double seconds = 3.0)
{
    return Encode(name, channels, 44100, seconds, QStringList {"-c:a", "libmp3lame", "-b:a", "128k"} + extra);
}

// Does the same for WMA v2 at 64 kbit/s: always stereo, 44100 Hz and three seconds, with extra
// arguments added as for Mp3.
QString Wma(const QString& name, const QStringList& extra = {})
{
    return Encode(name, 2, 44100, 3.0, QStringList {"-c:a", "wmav2", "-b:a", "64k"} + extra);
}

// Returns a whole file's bytes, so tests can put their own tags or headers in front of encoder
// output.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Writes the bytes to a temp file and returns its path. The QFile closes when it leaves scope, so
// the bytes are on disk before the caller opens the path.
QString WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(TempPath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// Hands back a TMP3In or a TWMIn through the same TWMIn pointer, so one loop drives both inputs.
std::unique_ptr<TWMIn> MakeInput(bool mp3)
{
    return mp3 ? std::make_unique<TMP3In>() : std::make_unique<TWMIn>();
}

// One row of the tag test: the encoder arguments, and the Title and Artist expected back. Both are
// empty for a file encoded without tags.
struct TaggedCase {
    const char* What;
    bool IsMp3;
    QStringList Args;
    QString Title, Artist;
};

TEST(WMIn, DecodesToLengthAndReportsTitleAndArtist)
{
    // Passes FFmpeg -metadata pairs. The track "3/12" is expected back from Track() exactly as
    // written.
    const QStringList tags {"-metadata", "title=" + kTitle, "-metadata", "artist=" + kArtist,
                            "-metadata", "album=Album", "-metadata", "date=2011", "-metadata", "track=3/12"};
    const TaggedCase cases[] = {
        {"mp3_v23", true, QStringList {"-id3v2_version", "3"} + tags, kTitle, kArtist},
        {"mp3_v24", true, QStringList {"-id3v2_version", "4"} + tags, kTitle, kArtist},
        {"wma", false, tags, kTitle, kArtist},
        {"wma_untitled", false, {}, "", ""},
    };
    for (const TaggedCase& c : cases) {
        SCOPED_TRACE(c.What);
        const QString path = c.IsMp3 ? Mp3(QString(c.What) + ".mp3", c.Args) : Wma(QString(c.What) + ".wma", c.Args);
        ASSERT_FALSE(path.isEmpty());
        auto in = MakeInput(c.IsMp3);
        in->SetFileName(path);
        EXPECT_EQ(in->Id3v2Tags().Title(), c.Title);
        EXPECT_EQ(in->Id3v2Tags().Artist(), c.Artist);
        EXPECT_EQ(in->CommonTags().Title(), c.Title);
        // Album, year and track are checked only on tagged rows, because the untitled WMA has none
        // of them.
        if (!c.Title.isEmpty()) {
            EXPECT_EQ(in->Id3v2Tags().Album(), "Album");
            EXPECT_EQ(in->Id3v2Tags().Year(), "2011");
            EXPECT_EQ(in->Id3v2Tags().Track(), "3/12");
        }
        EXPECT_TRUE(in->Playable);
        EXPECT_EQ(in->Channels(), 2u);
        EXPECT_EQ(in->SampleRate(), 44100u);
        EXPECT_EQ(in->BitsPerSample(), 16u);
        // TotalTime is in whole seconds, so a three-second encode reports 3.
        EXPECT_EQ(in->TotalTime(), 3);
        // DurationCs is in centiseconds. For example, 300 cs / 100 × 44100 = 132300 frames. For
        // MP3 the reported TotalSamples is expected to be 14700 frames more than this; for WMA it
        // must equal it.
        const std::int64_t runtimeFrames = static_cast<std::int64_t>(in->DurationCs / 100.0 * 44100);
        EXPECT_EQ(in->TotalSamples(), runtimeFrames + (c.IsMp3 ? 14700 : 0));

        const QByteArray pcm = ReadAll(*in);
        // Output is 16-bit stereo, so each frame is 4 bytes.
        const std::int64_t frames = pcm.size() / 4;
        // Three seconds, give or take the codecs' frame of delay and padding.
        EXPECT_GE(frames, 3 * 44100 - 2048);
        // The accepted window is 130252 to 138444 frames: three seconds minus 2048 frames, up to
        // three seconds plus 6144.
        EXPECT_LE(frames, 3 * 44100 + 3 * 2048);
        // Compares with an oracle decode of the same file, cut to the length read here. Each
        // sample may differ by at most 1.
        EXPECT_LE(MaxSampleDifference(pcm, OracleDecodeS16(path).left(pcm.size())), 1);
    }
}

TEST(WMIn, LegacyCodePageTitlesReadAsKorean)
{
    // An ID3v2.3 tag whose text frames say Latin-1 but hold code page 949,
    // as many Korean files do.
    auto frame = [](const char* id, const QByteArray& text) {
        const QByteArray body = QByteArray(1, '\0') + text; // encoding byte 0: Latin-1
        QByteArray size = Le32(static_cast<std::uint32_t>(body.size()));
        std::reverse(size.begin(), size.end()); // frame sizes are big-endian
        // A frame is the 4-byte id, a 4-byte size, two zero flag bytes, then the body.
        return QByteArray(id) + size + QByteArray(2, '\0') + body;
    };
    // The title is code page 949 bytes inside a frame marked Latin-1. The artist is plain ASCII,
    // to show that ordinary text is not reinterpreted.
    const QByteArray frames = frame("TIT2", text::ToCodePage949(kTitle)) + frame("TPE1", "Plain ASCII");
    // The tag size is stored 7 bits per byte, most significant byte first. For example, 200 bytes
    // is written as 00 00 01 48.
    QByteArray size(4, '\0');
    for (int i = 0; i < 4; ++i)
        size[3 - i] = static_cast<char>((frames.size() >> (7 * i)) & 0x7F);
    // "ID3", version bytes 3 and 0, a zero flags byte, then the size.
    const QByteArray tag = QByteArray("ID3\x03\x00\x00", 6) + size + frames;
    // A one-second mono MP3 with no ID3v2 tag and no Xing header, so the hand-built tag is the
    // only one in the file.
    const QByteArray bare = ReadFile(Mp3("bare.mp3", {"-id3v2_version", "0", "-write_xing", "0"}, 1, 1.0));
    // Ensures the encoder wrote no tag of its own, which would otherwise sit behind the hand-built
    // one.
    ASSERT_FALSE(bare.startsWith("ID3"));
    const QString path = WriteFile("legacy.mp3", tag + bare);
    TMP3In in;
    in.SetFileName(path);
    EXPECT_EQ(in.Id3v2Tags().Title(), kTitle);
    EXPECT_EQ(in.Id3v2Tags().Artist(), "Plain ASCII");
}

// The 128-byte ID3v1 tag at the end of a file; fields are raw bytes.
QByteArray Id3v1(const QByteArray& title, const QByteArray& artist)
{
    // Cuts each field to its fixed width or pads it with NUL bytes.
    const auto field = [](const QByteArray& bytes, int size) { return bytes.left(size).leftJustified(size, '\0'); };
    // The fields are 3 + 30 + 30 + 30 + 4 + 30 + 1 bytes, which is 128 in all. The title and
    // artist go in as raw bytes with no encoding marker.
    return "TAG" + field(title, 30) + field(artist, 30) + field("Album", 30) + "2011" + field({}, 30) + "\x0c";
}

TEST(WMIn, Id3v1TextReadsAsWritten)
{
    // An MP3 with nothing but an ID3v1 tag, whose fields FFmpeg hands over as
    // the file's bytes.
    const QByteArray bare = ReadFile(Mp3("v1bare.mp3", {"-id3v2_version", "0", "-write_xing", "0"}, 1, 1.0));
    ASSERT_FALSE(bare.startsWith("ID3"));
    struct Row {
        const char* What;
        QByteArray Title, Artist;
        QString ExpectedTitle, ExpectedArtist;
    };
    // Expected outcomes: code page 949 bytes read as Korean, Latin-1 bytes that do not form Korean
    // stay Latin-1, and UTF-8 bytes stay UTF-8.
    const Row rows[] = {
        {"code page 949 and Latin-1", text::ToCodePage949(kTitle), QString::fromUtf8("Café Olé").toLatin1(), kTitle,
         QString::fromUtf8("Café Olé")},
        {"Latin-1 that is not Korean", QString::fromUtf8("Señor Año").toLatin1(), "ASCII", QString::fromUtf8("Señor Año"),
         "ASCII"},
        {"UTF-8 stays UTF-8", kArtist.toUtf8(), QString::fromUtf8("Zoë").toUtf8(), kArtist, QString::fromUtf8("Zoë")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.What);
        TMP3In in;
        // Each row rewrites the same v1.mp3 as the bare audio followed by a fresh ID3v1 tag at the
        // end.
        in.SetFileName(WriteFile("v1.mp3", bare + Id3v1(r.Title, r.Artist)));
        EXPECT_EQ(in.Id3v2Tags().Title().toStdString(), r.ExpectedTitle.toStdString());
        EXPECT_EQ(in.Id3v2Tags().Artist().toStdString(), r.ExpectedArtist.toStdString());
        // CommonTags must report the same title as the ID3 view.
        EXPECT_EQ(in.CommonTags().Title().toStdString(), r.ExpectedTitle.toStdString());
        EXPECT_EQ(in.Id3v2Tags().Album(), "Album");
    }
}

// Songs whose tags are UTF-8 by definition (Vorbis comments, MP4 atoms,
// APEv2), tagged by ffmpeg: each text reads back as written. Latin letters
// whose Latin-1 bytes happen to form code page 949 Korean ("Ä" and "r" do)
// stay Latin.
TEST(WMIn, TagsOfUtf8FormatsReadAsWritten)
{
    // Containers whose tags are UTF-8. Each is encoded as 0.5 s of stereo at 44100 Hz.
    const struct Format {
        const char* Name;
        QStringList Args;
    } formats[] = {
        {"flac", {"-c:a", "flac"}},
        {"ogg", {"-c:a", "libvorbis"}},
        {"opus", {"-c:a", "libopus"}},
        {"m4a", {"-c:a", "aac", "-b:a", "96k"}},
        {"wv", {"-c:a", "wavpack"}},
    };
    const struct Texts {
        QString Title, Artist, Album;
    } texts[] = {
        {kTitle, kArtist, QString::fromUtf8("첫 번째 앨범")},
        {QString::fromUtf8("Ärger"), QString::fromUtf8("Die Ärzte"), QString::fromUtf8("Åre")},
    };
    // Covers every format with every text set: 5 × 2 = 10 encodes. Each format reuses the name
    // "tagged.<ext>".
    for (const Format& f : formats)
        for (const Texts& t : texts) {
            SCOPED_TRACE(std::string(f.Name) + " " + t.Artist.toStdString());
            const QString path = Encode(QString("tagged.") + f.Name, 2, 44100, 0.5,
                                        f.Args + QStringList {"-metadata", "title=" + t.Title, "-metadata",
                                                              "artist=" + t.Artist, "-metadata", "album=" + t.Album});
            ASSERT_FALSE(path.isEmpty());
            // A plain TWMIn reads all of these containers, not only WMA.
            TWMIn in;
            in.SetFileName(path);
            EXPECT_EQ(in.Id3v2Tags().Title().toStdString(), t.Title.toStdString());
            EXPECT_EQ(in.Id3v2Tags().Artist().toStdString(), t.Artist.toStdString());
            EXPECT_EQ(in.Id3v2Tags().Album().toStdString(), t.Album.toStdString());
        }
}

TEST(WMIn, ContentBehindId3v2TagsIsFound)
{
    // The format is told from the bytes after the tags, whatever the input
    // class: an MP3 input may be handed any content.
    const QByteArray mp3 = ReadFile(Mp3("behind.mp3", {"-id3v2_version", "0", "-write_xing", "0"}, 2, 1.0));
    const QByteArray wma = ReadFile(Wma("behind.wma"));
    ASSERT_FALSE(mp3.startsWith("ID3"));
    // An ID3v2.3 tag with a title, a picture frame holding 2,300,000 bytes of fake JPEG data, and
    // 4096 bytes of padding, so the audio begins more than 2.3 MB into the file.
    const QByteArray coverTag = testsupport::Id3v2Writer(3)
                                    .Text("TIT2", kTitle, 1)
                                    .Frame("APIC", testsupport::ApicData("image/jpeg", 3, "", 0,
                                                                         testsupport::FakeJpeg(2'300'000)))
                                    .Padding(4096)
                                    .Build();
    // A small v2.4 tag carrying only the artist. In the "two tags" row it comes first, and the
    // title must still be found in the second tag.
    const QByteArray smallTag = testsupport::Id3v2Writer(4).Text("TPE1", kArtist).Build();
    struct Row {
        const char* What;
        QByteArray Bytes;
        bool Playable;
        QString Title;
    };
    // The last row has nothing after the tag. It must come out unplayable, with no PCM and no
    // title.
    const Row rows[] = {
        {"MP3 behind a 2.3 MB cover", coverTag + mp3, true, kTitle},
        {"MP3 behind two tags", smallTag + coverTag + mp3, true, kTitle},
        {"WMA behind a tag", coverTag + wma, true, ""},
        {"a tag and nothing after it", coverTag, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.What);
        TMP3In in;
        in.SetFileName(WriteFile("behind.bin", r.Bytes));
        EXPECT_EQ(in.Id3v2Tags().Title().toStdString(), r.Title.toStdString());
        EXPECT_EQ(in.Playable, r.Playable);
        const QByteArray pcm = ReadAll(in);
        if (r.Playable) {
            EXPECT_EQ(in.Channels(), 2u);
            // One second of frames, allowing 2048 frames of codec delay.
            EXPECT_GE(pcm.size() / 4, 44100 - 2048);
        } else {
            EXPECT_TRUE(pcm.isEmpty());
        }
    }
}

TEST(WMIn, SettingFileNameClosesTheReaderAndTagsReopen)
{
    const QString first = Mp3("first.mp3", {"-metadata", "title=First"}, 1, 1.0);
    const QString second = Mp3("second.mp3", {"-metadata", "title=Second"}, 1, 1.0);
    TMP3In in;
    in.SetFileName(first);
    EXPECT_EQ(in.Id3v2Tags().Title(), "First");
    // Reading the tags left a reader open on the first file.
    EXPECT_TRUE(in.Reader.HasReader());
    in.SetFileName(second);
    // SetFileName closes that reader and resets OpenCount to 0. The tags then reopen on demand for
    // the new name, and Channels reports the second file's mono.
    EXPECT_FALSE(in.Reader.HasReader());
    EXPECT_EQ(in.OpenCount, 0);
    EXPECT_EQ(in.Id3v2Tags().Title(), "Second");
    EXPECT_EQ(in.Channels(), 1u);
}

TEST(WMIn, SeekMovesReadingByTime)
{
    const QString path = Wma("seek.wma");
    TWMIn in;
    in.SetFileName(path);
    // The total comes from the file before any read cycle. Seek takes a frame position, here half
    // of it.
    const std::int64_t total = in.TotalSamples();
    in.BeginRead();
    ASSERT_TRUE(in.Seek(total / 2));
    QByteArray rest;
    // GetData treats bytes as a request in and a count out; a null data pointer means the stream
    // has ended.
    for (;;) {
        std::uint8_t* data = nullptr;
        std::uint32_t bytes = 8192;
        in.GetData(data, bytes);
        if (!data)
            break;
        rest.append(reinterpret_cast<const char*>(data), bytes);
    }
    in.EndRead();
    // Seeking lands on a codec frame boundary at or before the time.
    EXPECT_GE(rest.size() / 4, total / 2 - 4096);
    // What remains after the seek must be half the total, give or take 4096 frames.
    EXPECT_LE(rest.size() / 4, total / 2 + 4096);
    std::int64_t sample = 100;
    // SeekSample returns false when called after EndRead.
    EXPECT_FALSE(in.SeekSample(sample)); // outside a read cycle
}

TEST(WMIn, ProtectedContentRaises)
{
    // Insert a content-encryption object into the ASF header.
    QByteArray wma = ReadFile(Wma("clear.wma"));
    // The patch edits the 32-bit value at offset 16 as the header size and the one at 24 as the
    // object count, then inserts the new object at offset 30. The file must be at least that long.
    ASSERT_GE(wma.size(), 30);
    const QByteArray guid = QByteArray::fromHex("fbb3112223bdd211b4b700c04fb6bd7f");
    // The payload is a zero, a 4 followed by the 4 bytes "DRM\0", then two zeros: 20 bytes.
    const QByteArray payload = Le32(0) + Le32(4) + QByteArray("DRM\0", 4) + Le32(0) + Le32(0);
    // The object is the 16-byte GUID, a size written as two 32-bit halves with the high half 0,
    // then the payload: 24 + 20 = 44 bytes.
    const QByteArray object = guid + Le32(24 + payload.size()) + Le32(0) + payload;
    std::uint32_t headerSize, count;
    std::memcpy(&headerSize, wma.constData() + 16, 4);
    std::memcpy(&count, wma.constData() + 24, 4);
    // The header size and object count grow with the inserted object, so the rest of the header
    // still adds up.
    wma.replace(16, 4, Le32(headerSize + object.size()));
    wma.replace(24, 4, Le32(count + 1));
    wma.insert(30, object);
    TWMIn in;
    in.SetFileName(WriteFile("protected.wma", wma));
    try {
        // OpenFile must throw before it counts an open, so OpenCount stays 0 after the exception.
        in.OpenFile();
        FAIL() << "opened protected content";
    } catch (const audio::EAuException& e) {
        EXPECT_EQ(e.Message(), "File is protected");
    }
    EXPECT_EQ(in.OpenCount, 0);
}

TEST(WMIn, JunkBeforeTheContentIsSkippedOnTheSecondTry)
{
    const QByteArray wma = ReadFile(Wma("plain.wma", {"-metadata", "title=Shifted"}));
    TWMIn in;
    // 30 bytes of 0x7f come before the ASF data. The title must still be read, and more than one
    // second of stereo 16-bit audio (44100 × 4 bytes) must play.
    in.SetFileName(WriteFile("shifted.wma", QByteArray(30, '\x7f') + wma));
    EXPECT_EQ(in.Id3v2Tags().Title(), "Shifted");
    EXPECT_TRUE(in.Playable);
    EXPECT_GT(ReadAll(in).size(), 44100 * 4);
}

TEST(WMIn, FilesWithoutAudioPlayAsSilenceOfLengthZero)
{
    struct Row {
        const char* What;
        QByteArray Bytes;
    };
    // A one-second mono MP3, of which only the first 40 bytes are used.
    const QByteArray mp3 = ReadFile(Mp3("cut.mp3", {}, 1, 1.0));
    // An empty file, 5000 bytes of text, and a 40-byte MP3 start. None of them must play, read any
    // PCM or yield a title.
    const Row rows[] = {
        {"empty", QByteArray()},
        {"text", QByteArray(5000, 'a')},
        {"first bytes of an mp3", mp3.left(40)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.What);
        TMP3In in;
        in.SetFileName(WriteFile(QString(r.What) + ".bin", r.Bytes));
        EXPECT_FALSE(in.Playable);
        EXPECT_EQ(ReadAll(in), QByteArray());
        EXPECT_EQ(in.Id3v2Tags().Title(), "");
    }
}

TEST(WMIn, ErrorsAreTheDocumentedOnes)
{
    TWMIn in;
    try {
        // With no name assigned, OpenFile throws with the message checked below.
        in.OpenFile();
        FAIL() << "opened without a name";
    } catch (const audio::EAuException& e) {
        EXPECT_EQ(e.Message(), "File name is not assigned");
    }
    in.SetFileName(TempPath("missing.wma"));
    // A name that points to no file makes reading the tags throw, rather than return empty tags.
    EXPECT_THROW(in.Id3v2Tags(), audio::EAuException);
}

} // namespace
