/*
 * Checks TID3v2Tag::ReadFromStream on tags built by Id3v2Writer and followed by silent MP3 frames.
 * The cases cover result codes, header flags, tag-level and frame-level unsynchronisation,
 * extended headers, padding, size claims beyond the data, and tags other taggers write against the
 * format. A tag object is reused across reads in several tests to show what each read clears. Two
 * stream wrappers stand in for a pipe that hides its size and for a device that fails mid-read,
 * and the last test reads a real file through FileStream.
 */
#include "Id3v2Writer.h"
#include "tags/ID3v2Tag.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tags;
using testsupport::ApicData;
using testsupport::Id3v2Writer;
using testsupport::PicData;
using testsupport::TextFrameData;

// Bytes from ints, narrowed to char, so $FF and NUL bytes can be written inline.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Reads a whole in-memory file into tag and returns ReadFromStream's code.
int Read(TID3v2Tag& tag, const QByteArray& file)
{
    base::MemoryStream stream(file);
    return tag.ReadFromStream(stream);
}

QString TextOf(const TID3v2Frame& frame)
{
    // Text runs from after the encoding byte to the last byte; an empty frame passes encoding 0,
    // so DataBytes[0] is not read.
    return frame.DecodeText(1, frame.DataBytes.size() - 1, frame.DataBytes.isEmpty() ? 0 : int(frame.DataBytes[0]));
}

// Three silent MP3 frames: the audio placed behind each tag, and on its own a file with no tag.
const QByteArray kAudio = testsupport::SilentMp3Frames(3);

// An empty or cut header is a read error, not NoTag; versions 1 and 5 are unsupported; a 2.2 tag
// with flag 0x40 is reported as compressed and existing, with no frames; a frame cut by two bytes
// fails the read, but the frame before it is kept.
TEST(ID3v2Tag, ResultCodes)
{
    struct Case {
        const char* name;
        QByteArray file;
        int code;
        bool exists;
        int frames;
    };
    const QByteArray twoFrames = Id3v2Writer(3).Text("TIT2", "One").Text("TPE1", "Two").Build();
    const Case cases[] = {
        {"tag read", twoFrames + kAudio, TagOk, true, 2},
        {"no tag", kAudio, NoTag, false, 0},
        {"empty stream", {}, TagReadError, false, 0},
        {"stream ends inside the header", "ID3\x03\x00", TagReadError, false, 0},
        {"version 5", Bytes({'I', 'D', '3', 5, 0, 0, 0, 0, 0, 0}), UnsupportedVersion, false, 0},
        {"version 1", Bytes({'I', 'D', '3', 1, 0, 0, 0, 0, 0, 0}), UnsupportedVersion, false, 0},
        {"compressed 2.2 tag", Id3v2Writer(2).Flags(0x40).Text("TT2", "x").Build(), CompressedTag, true, 0},
        {"stream ends inside the extended header", Bytes({'I', 'D', '3', 3, 0, 0x40, 0, 0, 0, 20, 0, 0}),
         TagReadError, true, 0},
        {"frame runs past the end keeps the frames before it", twoFrames.left(twoFrames.size() - 2), TagReadError,
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TID3v2Tag tag;
        EXPECT_EQ(Read(tag, c.file), c.code);
        EXPECT_EQ(tag.Exists, c.exists);
        EXPECT_EQ(static_cast<int>(tag.Frames.size()), c.frames);
    }
}

// Flags are 0x80 unsynchronisation, 0x20 experimental (2.3 and 2.4) and 0x10 footer (2.4); bits a
// version does not define set FlagUnknown: 0x01 in 2.2 and 2.3, 0x08 in 2.4. The revision 7
// checked below is the writer's second argument.
TEST(ID3v2Tag, HeaderFlagsAndSizes)
{
    struct Case {
        int version;
        std::uint8_t flags;
        bool unsynchronised, compression, extended, experimental, footer, unknown;
    };
    const Case cases[] = {
        {2, 0x81, true, false, false, false, false, true},
        {3, 0x20, false, false, false, true, false, false},
        {3, 0x01, false, false, false, false, false, true},
        {4, 0x10, false, false, false, false, true, false},
        {4, 0x28, false, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " flags " << int(c.flags));
        const QByteArray file = Id3v2Writer(c.version, 7).Flags(c.flags).Text(c.version == 2 ? "TT2" : "TIT2", "t").Build();
        TID3v2Tag tag;
        ASSERT_EQ(Read(tag, file + kAudio), TagOk);
        EXPECT_EQ(tag.Version, c.version);
        EXPECT_EQ(tag.Revision, 7);
        EXPECT_EQ(tag.FlagUnsynchronised, c.unsynchronised);
        EXPECT_EQ(tag.FlagCompression, c.compression);
        EXPECT_EQ(tag.FlagExtendedHeader, c.extended);
        EXPECT_EQ(tag.FlagExperimental, c.experimental);
        EXPECT_EQ(tag.FlagFooter, c.footer);
        EXPECT_EQ(tag.FlagUnknown, c.unknown);
        EXPECT_EQ(tag.TagSize, file.size()); // the footer's 10 bytes included
        ASSERT_EQ(tag.Frames.size(), 1u);
        EXPECT_EQ(TextOf(*tag.Frames[0]), "t");
    }
}

TEST(ID3v2Tag, TagLevelUnsynchronisation)
{
    // Frame data ending in $FF: unsynchronised, the body ends in an $FF $00
    // pair; left as it is, the body ends in a lone $FF.
    const QByteArray data = Bytes({3, 'a', 0xFF, 0x00, 'b', 0xFF, 0xE0, 0xFF});
    // Body() gives the frame without the tag header, so it can be escaped and put back through
    // Raw.
    const QByteArray frame = Id3v2Writer(3).Frame("TXXX", data).Body();
    struct Case {
        const char* name;
        int version;
        QByteArray body;
        QByteArray expected;
    };
    // The second case escapes all but the last $FF and appends that byte bare: a tag ending in a
    // lone $FF must still yield it. In 2.4 the 0x80 flag is still reported, but the body is stored
    // unescaped and read as it is.
    const Case cases[] = {
        {"2.3, pair at the very end", 3, testsupport::Unsynchronise(frame), data},
        {"2.3, lone last byte kept", 3, testsupport::Unsynchronise(frame.chopped(1)) + "\xFF", data},
        {"2.2 as well", 2,
         testsupport::Unsynchronise(Id3v2Writer(2).Frame("TXX", data).Body()), data},
        {"2.4 ignores the tag-level flag", 4, Id3v2Writer(4).Frame("TXXX", data).Body(), data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0x80 sets the tag-level unsynchronisation flag; Raw inserts the body unchanged.
        const QByteArray file = Id3v2Writer(c.version).Flags(0x80).Raw(c.body).Build();
        TID3v2Tag tag;
        ASSERT_EQ(Read(tag, file + kAudio), TagOk);
        EXPECT_TRUE(tag.FlagUnsynchronised);
        ASSERT_EQ(tag.Frames.size(), 1u);
        EXPECT_EQ(tag.Frames[0]->DataBytes, c.expected);
        // The body ends with the frame, so nothing is counted as padding.
        EXPECT_FALSE(tag.PaddingFound);
    }
}

TEST(ID3v2Tag, ExtendedHeaderIsSkipped)
{
    struct Case {
        const char* name;
        int version;
        QByteArray extended;
    };
    const Case cases[] = {
        // Size 12 counts the whole header: the first frame is at byte 22.
        {"2.4, 12 bytes", 4, Bytes({0, 0, 0, 12, 1, 0x20, 1, 2, 3, 4, 5, 6})},
        // Size 6 counts what follows the size field.
        {"2.3, 10 bytes", 3, Bytes({0, 0, 0, 6, 0x80, 0, 0, 0, 0, 0})},
        {"2.4 size below 4 skips nothing more", 4, Bytes({0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file =
            Id3v2Writer(c.version).ExtendedHeader(c.extended).Text("TIT2", "First").Padding(20).Build();
        TID3v2Tag tag;
        ASSERT_EQ(Read(tag, file + kAudio), TagOk);
        EXPECT_TRUE(tag.FlagExtendedHeader);
        ASSERT_EQ(tag.Frames.size(), 1u);
        EXPECT_EQ(tag.Frames[0]->ID, "TIT2");
        // The frame sits right after the 10-byte header and the extended header, so reading it
        // shows the reader skipped exactly that many bytes; the 2.4 size of 0 leaves only its own
        // 4 bytes skipped.
        EXPECT_EQ(file.indexOf("TIT2"), 10 + c.extended.size());
        EXPECT_EQ(TextOf(*tag.Frames[0]), "First");
        // The 20 bytes after the frame are still measured as padding.
        EXPECT_EQ(tag.PaddingSize, 20);
    }
}

// Frames end at the tag's size field, not at the first bytes that fail to form a frame; whatever
// lies between the last frame and that end counts as padding.
TEST(ID3v2Tag, PaddingAndTheEndOfTheTag)
{
    struct Case {
        const char* name;
        QByteArray file;
        int frames;
        bool paddingFound;
        int paddingSize;
    };
    // Audio right after the tag that happens to look like a frame must not be
    // read as one.
    const QByteArray lookalike = Id3v2Writer(3).Text("TIT2", "not mine").Body() + kAudio;
    // An exact fill or an empty tag reports no padding, even when a frame-like TIT2 follows the
    // tag or a 2.4 footer closes it. 'a','b',0,0 after the frame count as 4 bytes of padding.
    const Case cases[] = {
        {"exact fill", Id3v2Writer(3).Text("TIT2", "a").Text("TPE1", "b").Build() + kAudio, 2, false, 0},
        {"exact fill, frame-like bytes after it", Id3v2Writer(3).Text("TIT2", "a").Build() + lookalike, 1, false, 0},
        {"exact fill with a 2.4 footer", Id3v2Writer(4).Flags(0x10).Text("TIT2", "a").Build() + lookalike, 1, false,
         0},
        {"zero padding", Id3v2Writer(3).Text("TIT2", "a").Padding(100).Build() + kAudio, 1, true, 100},
        {"padding only", Id3v2Writer(4).Padding(64).Build() + kAudio, 0, true, 64},
        {"garbage after the frames", Id3v2Writer(3).Text("TIT2", "a").Raw(Bytes({'a', 'b', 0, 0})).Build() + kAudio, 1, true, 4},
        {"empty tag", Id3v2Writer(3).Build() + kAudio, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TID3v2Tag tag;
        ASSERT_EQ(Read(tag, c.file), TagOk);
        EXPECT_EQ(static_cast<int>(tag.Frames.size()), c.frames);
        EXPECT_EQ(tag.PaddingFound, c.paddingFound);
        EXPECT_EQ(tag.PaddingSize, c.paddingSize);
    }
}

TEST(ID3v2Tag, SizeClaimsBeyondTheFile)
{
    struct Case {
        const char* name;
        QByteArray file;
        int code;
        int frames;
    };
    // 0x0FFFFFFF is the largest 28-bit syncsafe size, 268,435,455 bytes, claimed by a tag of a few
    // dozen bytes.
    const QByteArray twoFrames = Id3v2Writer(3).Text("TIT2", "a").Text("TPE1", "b").SizeField(0x0FFFFFFF).Build();
    const QByteArray hugeFrame =
        Id3v2Writer(3).Text("TIT2", "a").Frame("APIC", "image/jpeg", 0, 0xFFFFFFF0u).SizeField(0x0FFFFFFF).Build();
    // Frames are read until the data runs out. Whole frames give TagOk, while a cut frame or a 4
    // GB frame gives TagReadError after keeping the first frame. A 2.3 extended-header size of 7F
    // FF FF FF past the end still gives TagOk with no frames.
    const Case cases[] = {
        {"tag size beyond the file, frames whole", twoFrames, TagOk, 2},
        {"tag size beyond the file, last frame cut", twoFrames.chopped(1), TagReadError, 1},
        {"frame size of 4 GB in a small file", hugeFrame, TagReadError, 1},
        {"2.3 extended header beyond the file", Bytes({'I', 'D', '3', 3, 0, 0x40, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0xFF, 0xFF, 0xFF}),
         TagOk, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TID3v2Tag tag;
        EXPECT_EQ(Read(tag, c.file), c.code);
        EXPECT_EQ(static_cast<int>(tag.Frames.size()), c.frames);
        // TagSize is the header's claim plus its 10 bytes, whatever the file actually holds.
        EXPECT_EQ(tag.TagSize, 0x0FFFFFFF + 10);
    }
}

// A stream that hides its size, as a pipe or socket would.
class UnsizedStream final : public base::Stream {
public:
    explicit UnsizedStream(QByteArray data) : inner_(std::move(data)) {}
    // Returns at most 1000 bytes per call, so the reader must loop over short reads.
    std::int64_t Read(void* buffer, std::int64_t count) override { return inner_.Read(buffer, std::min<std::int64_t>(count, 1000)); }
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, base::SeekOrigin origin) override
    {
        // Seeking from the end fails, as on a pipe; other seeks pass through.
        return origin == base::SeekOrigin::End ? -1 : inner_.Seek(offset, origin);
    }
    // -1: the size is unknown, so size claims cannot be checked against it up front.
    std::int64_t Size() override { return -1; }

private:
    base::MemoryStream inner_;
};

// A 200,000-byte picture under a tag claiming 0x0FFFFFFF bytes must arrive whole through 1000-byte
// reads. The same file cut by 1000 bytes then fails, and the frame from the first read is gone
// too.
TEST(ID3v2Tag, StreamsThatCannotTellTheirSize)
{
    const QByteArray picture = testsupport::FakeJpeg(200000);
    const QByteArray file =
        Id3v2Writer(3).Frame("APIC", ApicData("image/jpeg", 3, "", 0, picture)).SizeField(0x0FFFFFFF).Build();
    TID3v2Tag tag;
    UnsizedStream whole(file);
    EXPECT_EQ(tag.ReadFromStream(whole), TagOk);
    base::MemoryStream out;
    QByteArray mime;
    EXPECT_TRUE(tag.GetPicture(out, "*", mime));
    EXPECT_EQ(out.Data(), picture);

    UnsizedStream cut(file.chopped(1000));
    EXPECT_EQ(tag.ReadFromStream(cut), TagReadError);
    EXPECT_TRUE(tag.Frames.empty());
}

TEST(ID3v2Tag, CompressedFrameThenNormalOne)
{
    // The compressed frame (flag 0x80) is kept as 9 raw bytes and marked unsupported; the frame
    // after it still reads, so its stored size is honoured.
    const QByteArray file = Id3v2Writer(3)
                                .Frame("TIT2", Bytes({0, 0, 0, 0, 9, 'x', 0x9C, 1, 2}), 0x80)
                                .Text("TPE1", QString::fromUtf8("가수"), 1)
                                .Build();
    TID3v2Tag tag;
    ASSERT_EQ(Read(tag, file + kAudio), TagOk);
    ASSERT_EQ(tag.Frames.size(), 2u);
    EXPECT_FALSE(tag.Frames[0]->Supported);
    EXPECT_EQ(tag.Frames[0]->DataBytes.size(), 9);
    EXPECT_TRUE(tag.Frames[1]->Supported);
    EXPECT_EQ(TextOf(*tag.Frames[1]), QString::fromUtf8("가수"));
}

TEST(ID3v2Tag, PerFrameUnsynchronisationIn24)
{
    // UTF-16 text whose ÿ characters put $FF bytes in the data to escape.
    const QByteArray data = TextFrameData(QString::fromUtf8("\u00FF\u00FF 이름"), 1); // $FF bytes in UTF-16
    // A 4-byte data length indicator plus the data, escaped together as a 2.4 frame with flags
    // 0x03 stores them.
    const QByteArray stored = testsupport::Unsynchronise(Bytes({0, 0, 0, char(data.size())}) + data);
    // Escaping must have grown the bytes, or the frame would not exercise resynchronisation.
    ASSERT_NE(stored.size(), data.size() + 4);
    const QByteArray file = Id3v2Writer(4).Frame("TIT2", stored, 0x03).Text("TPE1", "next", 3).Build();
    TID3v2Tag tag;
    ASSERT_EQ(Read(tag, file + kAudio), TagOk);
    ASSERT_EQ(tag.Frames.size(), 2u);
    // The indicator is dropped and the escapes undone, and the next frame still lines up.
    EXPECT_EQ(tag.Frames[0]->DataBytes, data);
    EXPECT_EQ(TextOf(*tag.Frames[0]), QString::fromUtf8("\u00FF\u00FF 이름"));
    EXPECT_EQ(TextOf(*tag.Frames[1]), "next");
}

// FindPicture returns an index into Frames: "*" or "" picks the first picture (index 1, after
// TIT2), a description matches case-sensitively, and "front" finds nothing because the first
// picture has an empty description. GetPicture writes at the stream's position and gives the MIME
// type in the version's own form. On a miss, it clears mime and writes nothing.
TEST(ID3v2Tag, PicturesByDescription)
{
    const QByteArray front = testsupport::FakeJpeg(500, 1);
    const QByteArray back = testsupport::FakeJpeg(700, 2);
    struct Case {
        const char* name;
        QByteArray file;
    };
    const Case cases[] = {
        {"2.3", Id3v2Writer(3)
                    .Text("TIT2", "t")
                    .Frame("APIC", ApicData("image/jpeg", 3, "", 0, front))
                    .Text("TPE1", "a")
                    .Frame("APIC", ApicData("image/png", 4, "back", 1, back))
                    .Padding(10)
                    .Build()},
        {"2.2", Id3v2Writer(2)
                    .Text("TT2", "t")
                    .Frame("PIC", PicData("JPG", 3, "", 0, front))
                    .Text("TP1", "a")
                    .Frame("PIC", PicData("PNG", 4, "back", 3, back))
                    .Build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TID3v2Tag tag;
        ASSERT_EQ(Read(tag, c.file + kAudio), TagOk);
        EXPECT_EQ(tag.FindPicture("*"), 1);
        EXPECT_EQ(tag.FindPicture(""), 1);
        EXPECT_EQ(tag.FindPicture("back"), 3);
        EXPECT_EQ(tag.FindPicture("Back"), -1);
        EXPECT_EQ(tag.FindPicture("front"), -1);

        // Written at the stream's position, after what it holds already.
        base::MemoryStream out(QByteArray("head"));
        out.Seek(0, base::SeekOrigin::End);
        QByteArray mime;
        EXPECT_TRUE(tag.GetPicture(out, "back", mime));
        EXPECT_EQ(out.Data(), "head" + back);
        EXPECT_EQ(mime, tag.Version == 2 ? QByteArray("PNG") : QByteArray("image/png"));

        base::MemoryStream none;
        mime = "stale";
        EXPECT_FALSE(tag.GetPicture(none, "missing", mime));
        EXPECT_TRUE(mime.isEmpty());
        EXPECT_TRUE(none.Data().isEmpty());
    }
}

// Tags as widely used taggers write them, against the letter of the format:
// version 2.4 frame sizes as plain numbers, an extended-header flag with no
// extended header, UTF-16 text without its byte-order mark.
TEST(ID3v2Tag, TagsThatOtherTaggersWrite)
{
    // A 2.4 frame whose size is written as a plain big-endian number, with zero flag bytes.
    const auto plainSizeFrame = [](const QByteArray& id, const QByteArray& data) {
        return id + Id3v2Writer::BigEndian(static_cast<std::uint32_t>(data.size()), 4) + QByteArray(2, '\0') + data;
    };
    // EncodedText with encoding 1 begins with a byte-order mark; mid(2) drops it.
    const auto withoutMark = [](const QString& text) { return testsupport::EncodedText(text, 1).mid(2); };
    // Six text frames after the cover, as a tagger writes them.
    Id3v2Writer sixFrames(4);
    for (const char* id : {"TIT2", "TPE1", "TALB", "TDRC", "TRCK", "TCON"})
        sixFrames.Text(id, QString::fromLatin1(id).toLower());
    // 36,074 bytes of picture frame: its size field reads 00 00 8C EA.
    const QByteArray cover = testsupport::FakeJpeg(36060, 7);
    // 14 bytes of fields precede the picture: the encoding byte, 10 of MIME type, its NUL, the
    // type byte and the empty description's NUL; 36,060 + 14 = 36,074.
    const QByteArray coverFrame = ApicData("image/jpeg", 3, "", 0, cover);
    // 300 bytes of lower-case text, whose plain size 00 00 01 2C has no top bit
    // set; its syncsafe reading (172) ends inside the text.
    const QByteArray longText = TextFrameData(QString(298, u'x'), 0);

    struct Case {
        const char* name;
        QByteArray file;
        std::vector<std::string> ids;
        QString lastText;
        QString pictureDescription; // "" for none, else the picture must be `cover`
    };
    // Each size has a syncsafe and a plain reading, and the expected ids show which one the reader
    // must take. 00 00 8C EA has a top bit set and cannot be syncsafe; 00 00 01 2C can, but that
    // reading (172) ends inside the text. Real syncsafe sizes must still read as syncsafe. The
    // extended-header flag cases have no extended header behind the flag.
    const Case cases[] = {
        {"2.4 picture with a plain size, then six frames",
         Id3v2Writer(4).Raw(plainSizeFrame("APIC", coverFrame)).Raw(sixFrames.Body()).Padding(512).Build(),
         {"APIC", "TIT2", "TPE1", "TALB", "TDRC", "TRCK", "TCON"}, "tcon", "*"},
        {"2.4 plain size without a top bit, then a frame",
         Id3v2Writer(4).Raw(plainSizeFrame("TXXX", longText)).Text("TIT2", "after").Build(),
         {"TXXX", "TIT2"}, "after", ""},
        {"2.4 plain size as the last frame before padding",
         Id3v2Writer(4).Text("TIT2", "first").Raw(plainSizeFrame("APIC", coverFrame)).Padding(100).Build(),
         {"TIT2", "APIC"}, "", "*"},
        {"2.4 plain size filling the tag exactly",
         Id3v2Writer(4).Raw(plainSizeFrame("APIC", coverFrame)).Build(), {"APIC"}, "", "*"},
        {"2.4 syncsafe sizes of 128 and more stay syncsafe",
         Id3v2Writer(4).Frame("TXXX", longText).Frame("APIC", coverFrame).Text("TIT2", "after").Build(),
         {"TXXX", "APIC", "TIT2"}, "after", "*"},
        {"2.4 extended-header flag, frames at byte 10",
         Id3v2Writer(4).Flags(0x40).Text("TIT2", "title").Text("TPE1", "artist").Padding(30).Build(),
         {"TIT2", "TPE1"}, "artist", ""},
        {"2.3 extended-header flag, frames at byte 10",
         Id3v2Writer(3).Flags(0x40).Text("TIT2", "title").Text("TPE1", "artist").Build(), {"TIT2", "TPE1"},
         "artist", ""},
        {"UTF-16 text without a byte-order mark",
         Id3v2Writer(3).Frame("TIT2", "\x01" + withoutMark("Tony Hawk")).Build(), {"TIT2"}, "Tony Hawk", ""},
        {"UTF-16 picture description without a byte-order mark",
         Id3v2Writer(3)
             .Frame("APIC", QByteArray("\x01image/jpeg\0\x03", 13) + withoutMark("Cover") + cover)
             .Build(),
         {"APIC"}, "", "Cover"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TID3v2Tag tag;
        ASSERT_EQ(Read(tag, c.file + kAudio), TagOk);
        std::vector<std::string> ids;
        for (const auto& frame : tag.Frames)
            ids.push_back(frame->ID.toStdString());
        EXPECT_EQ(ids, c.ids);
        // The last frame's text shows that the frame after an oddly sized one was found at the
        // right offset.
        if (!c.lastText.isEmpty() && !tag.Frames.empty()) {
            EXPECT_EQ(TextOf(*tag.Frames.back()).toStdString(), c.lastText.toStdString());
        }
        if (!c.pictureDescription.isEmpty()) {
            base::MemoryStream art;
            QByteArray mime;
            // The bytes must equal cover exactly: a wrong size reading would cut the picture or
            // pull in the next frame.
            EXPECT_TRUE(tag.GetPicture(art, c.pictureDescription, mime));
            EXPECT_EQ(mime, "image/jpeg");
            EXPECT_EQ(art.Data().size(), cover.size());
            EXPECT_TRUE(art.Data() == cover);
        }
    }
}

TEST(ID3v2Tag, NoTagWritesNoPicture)
{
    TID3v2Tag tag;
    ASSERT_EQ(Read(tag, Id3v2Writer(3).Frame("APIC", ApicData("image/jpeg", 3, "", 0, "x")).Build()), TagOk);
    // Index 0: the APIC is the tag's only frame.
    ASSERT_EQ(tag.FindPicture("*"), 0);
    // The same object read again, now a file without a tag: nothing is left
    // of the first one.
    EXPECT_EQ(Read(tag, kAudio), NoTag);
    EXPECT_TRUE(tag.Frames.empty());
    EXPECT_FALSE(tag.Exists);
    // Version reads 3, the value a new tag starts with.
    EXPECT_EQ(tag.Version, 3);
    base::MemoryStream out;
    QByteArray mime;
    EXPECT_FALSE(tag.GetPicture(out, "*", mime));
    EXPECT_TRUE(out.Data().isEmpty());
}

// Clear resets what a read fills in (version 3, revision and size 0, flags off) but sets
// PaddingFound to true and keeps UseCodePage. SetUseCodePage reaches frames already read and those
// read later.
TEST(ID3v2Tag, CreateClearAndUseCodePage)
{
    TID3v2Tag tag;
    EXPECT_EQ(tag.Version, 3);
    EXPECT_FALSE(tag.Exists);
    EXPECT_FALSE(tag.PaddingFound);
    EXPECT_FALSE(tag.UseCodePage);
    EXPECT_EQ(tag.CodePage, DefaultCodePage());

    // Version 4, revision 1 and tag-level unsynchronisation give Clear non-default values to
    // reset.
    ASSERT_EQ(Read(tag, Id3v2Writer(4, 1).Flags(0x80).Text("TIT2", "a").Text("TPE1", "b").Build()), TagOk);
    tag.SetUseCodePage(true);
    for (const auto& frame : tag.Frames)
        EXPECT_TRUE(frame->UseCodePage);
    tag.Clear();
    EXPECT_TRUE(tag.Frames.empty());
    EXPECT_EQ(tag.Version, 3);
    EXPECT_EQ(tag.Revision, 0);
    EXPECT_EQ(tag.TagSize, 0);
    EXPECT_TRUE(tag.PaddingFound);
    EXPECT_FALSE(tag.FlagUnsynchronised);
    EXPECT_TRUE(tag.UseCodePage); // a setting, not read from the file

    // Frames read later take the tag's setting.
    ASSERT_EQ(Read(tag, Id3v2Writer(3).Text("TIT2", "a").Build()), TagOk);
    EXPECT_TRUE(tag.Frames[0]->UseCodePage);
}

// A stream that fails the way a broken device or network share can.
class FailingStream final : public base::Stream {
public:
    explicit FailingStream(QByteArray header) : inner_(std::move(header)) {}
    std::int64_t Read(void* buffer, std::int64_t count) override
    {
        // Reading past the held bytes throws, like a device that has gone away.
        if (inner_.Position() >= inner_.Size())
            throw std::runtime_error("device gone");
        // Reads are cut to what is left, so the throw comes on the following call, never part-way
        // through a buffer.
        return inner_.Read(buffer, std::min(count, inner_.Size() - inner_.Position()));
    }
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, base::SeekOrigin origin) override { return inner_.Seek(offset, origin); }
    // Claims 1 MiB (1 << 20 bytes), so the tag's claim of 100 bytes fits inside the stream's
    // stated size.
    std::int64_t Size() override { return 1 << 20; }

private:
    base::MemoryStream inner_;
};

// An exception thrown by the stream becomes TagError. It reaches the notice installed with
// SetErrorNotice exactly once, titled "Error" and carrying the exception's text. With the notice
// set to nullptr, the read still returns TagError and nothing is called.
TEST(ID3v2Tag, OtherFailuresGoThroughTheErrorNotice)
{
    QString title, message;
    int calls = 0;
    SetErrorNotice([&](const QString& t, const QString& m) {
        title = t;
        message = m;
        ++calls;
    });
    TID3v2Tag tag;
    // A tag with no frames whose size field says 100, so reading on past the held bytes throws.
    FailingStream stream(Id3v2Writer(3).SizeField(100).Build());
    EXPECT_EQ(tag.ReadFromStream(stream), TagError);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(message, "device gone");

    SetErrorNotice(nullptr);
    FailingStream again(Id3v2Writer(3).SizeField(100).Build());
    EXPECT_EQ(tag.ReadFromStream(again), TagError);
    EXPECT_EQ(calls, 1);
}

// End to end through a file on disk with a non-ASCII name. The file holds two text frames, a
// 40,000-byte cover and 2048 bytes of padding, followed by 20 audio frames.
TEST(ID3v2Tag, AlbumArtFromAnMp3File)
{
    const QString title = QString::fromUtf8("봄날은 간다");
    const QByteArray cover = testsupport::FakeJpeg(40000);
    const QByteArray mp3 = Id3v2Writer(3)
                               .Text("TIT2", title, 0)
                               .Text("TPE1", QString::fromUtf8("김윤아"), 1)
                               .Frame("APIC", ApicData("image/jpeg", 3, "", 0, cover))
                               .Padding(2048)
                               .Build() +
                           testsupport::SilentMp3Frames(20);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QString::fromUtf8("노래.mp3"));
    {
        base::FileStream file(path, base::FileStream::Mode::Create);
        // Scoped so the writing stream is gone before the file is opened for reading.
        ASSERT_EQ(file.Write(mp3.constData(), mp3.size()), mp3.size());
    }
    TID3v2Tag tag;
    {
        base::FileStream file(path, base::FileStream::Mode::Read);
        ASSERT_EQ(tag.ReadFromStream(file), TagOk);
    }
    ASSERT_EQ(tag.Frames.size(), 3u);
    EXPECT_EQ(TextOf(*tag.Frames[0]), title);
    EXPECT_EQ(tag.PaddingSize, 2048);
    base::MemoryStream art;
    QByteArray mime;
    ASSERT_TRUE(tag.GetPicture(art, "*", mime));
    EXPECT_EQ(mime, "image/jpeg");
    EXPECT_EQ(art.Data(), cover);
}

} // namespace
