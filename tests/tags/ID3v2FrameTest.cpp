/*
 * Table-driven checks of TID3v2Frame on bytes built in memory. They cover how the constructor
 * validates an id, and how ReadFrame parses each version's size and format flags from a stream
 * positioned just after the id. They also check how DecodeText turns an inclusive byte range and
 * an encoding into trimmed text, and when the frame's code page applies. The last group covers how
 * ExtractPicture splits APIC and PIC data, and which outputs it leaves on failure. Frames are
 * either read from a MemoryStream or given their DataBytes directly through FrameWithData.
 */
#include "Id3v2Writer.h"
#include "tags/ID3v2Frames.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

namespace {

using namespace tags;
using testsupport::ApicData;
using testsupport::EncodedText;
using testsupport::PicData;
using testsupport::TextFrameData;
using testsupport::Unsynchronise;

// Builds bytes from ints so high values and zeros can be written inline: Bytes({0xFF, 0}) is two
// bytes, where a string literal would stop at the NUL; each int is narrowed to char.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A frame whose data is given directly, as ReadFrame would have left it.
TID3v2Frame FrameWithData(const QByteArray& id, std::uint8_t version, const QByteArray& data)
{
    TID3v2Frame frame(id, version);
    // Only the data is set and the header stays as the constructor made it, so DecodeText and
    // ExtractPicture can run without a stream.
    frame.DataBytes = data;
    return frame;
}

// Ids of the version's length (3 for 2.2, 4 later) in upper-case letters and digits are kept; a
// wrong length, lower case, a NUL or a dash turns the id into X's of the version's length.
TEST(ID3v2Frame, CreateReplacesInvalidIds)
{
    struct Case {
        QByteArray id;
        std::uint8_t version;
        QByteArray expected;
    };
    const Case cases[] = {
        {"TT2", 2, "TT2"},   {"APIC", 3, "APIC"}, {"TDR2", 4, "TDR2"}, {"APIC", 2, "XXX"}, {"PIC", 3, "XXXX"},
        {"apic", 3, "XXXX"}, {"TI\0T", 4, "XXXX"}, {"T-T", 2, "XXX"},
    };
    for (const Case& c : cases) {
        const TID3v2Frame frame(c.id, c.version);
        EXPECT_EQ(frame.ID, c.expected) << c.id.toStdString();
        // 6 bytes for 2.2 (3-byte id, 3-byte size), 10 for later versions (4-byte id, 4-byte size,
        // two flag bytes), beginning with the possibly replaced id.
        EXPECT_EQ(frame.HeaderBytes.size(), c.version == 2 ? 6 : 10);
        EXPECT_TRUE(frame.HeaderBytes.startsWith(c.expected));
        EXPECT_TRUE(frame.Supported);
        EXPECT_FALSE(frame.UseCodePage);
        EXPECT_EQ(frame.CodePage, DefaultCodePage());
    }
}

TEST(ID3v2Frame, ReadFrameHonoursFormatFlags)
{
    // Holds $FF $00 and $FF $E0, the pairs unsynchronisation escapes, so the resynchronised case
    // must undo both.
    const QByteArray payload = Bytes({'a', 0xFF, 0x00, 'b', 0xFF, 0xE0, 'c'});
    const QByteArray indicator = Bytes({0, 0, 0, 7});
    struct Case {
        const char* name;
        std::uint8_t version;
        QByteArray afterId; // rest of the header, data, then bytes of the next frame
        bool ok;
        bool supported;
        QByteArray data;
        int groupId;
        QByteArray lengthIndicator;
        qsizetype consumed; // bytes after the id the frame must use
    };
    // Bytes of a following frame: where present, Position() shows ReadFrame stopped at its own
    // size and left them unread.
    const QByteArray next = "NEXT";
    // Indicator and payload escaped together, as a 2.4 frame with flags 03 stores them; that
    // case's size field is the escaped length.
    const QByteArray unsynchronised = Unsynchronise(indicator + payload);
    // In 2.3 the second flag byte's 0x80 is compression and 0x20 grouping; in 2.4 0x40 is
    // grouping, 0x04 encryption, 0x02 unsynchronisation and 0x01 a 4-byte data length indicator. A
    // group byte counts in the size but is not part of the data. 2.4 sizes are syncsafe: 00 00 01
    // 00 reads 1 << 7 = 128, not 256. A 2.4 size of 2 with the indicator flag leaves no data and a
    // zero indicator.
    const Case cases[] = {
        {"2.2 plain", 2, Bytes({0, 0, 7}) + payload + next, true, true, payload, 0, QByteArray(4, 0), 3 + 7},
        {"2.3 grouping byte", 3, Bytes({0, 0, 0, 8, 0, 0x20, 0x5A}) + payload + next, true, true, payload, 0x5A,
         QByteArray(4, 0), 6 + 8},
        {"2.3 compressed: read undecoded", 3, Bytes({0, 0, 0, 8, 0, 0x80, 0x5A}) + payload + next, true, false,
         Bytes({0x5A}) + payload, 0, QByteArray(4, 0), 6 + 8},
        {"2.3 status flags ignored", 3, Bytes({0, 0, 0, 7, 0xE0, 0}) + payload, true, true, payload, 0,
         QByteArray(4, 0), 6 + 7},
        {"2.4 grouping byte, syncsafe size", 4, Bytes({0, 0, 0, 8, 0, 0x40, 0x11}) + payload + next, true, true,
         payload, 0x11, QByteArray(4, 0), 6 + 8},
        {"2.4 flags 03: resynchronised, then indicator", 4,
         Bytes({0, 0, 0, char(unsynchronised.size()), 0, 0x03}) + unsynchronised + next, true, true, payload, 0,
         indicator, 6 + unsynchronised.size()},
        {"2.4 encrypted: read undecoded", 4, Bytes({0, 0, 0, 7, 0, 0x04}) + payload + next, true, false, payload, 0,
         QByteArray(4, 0), 6 + 7},
        {"2.4 size too small for its indicator", 4, Bytes({0, 0, 0, 2, 0, 0x01, 0, 0}) + next, true, true, {}, 0,
         QByteArray(4, 0), 6 + 2},
        {"2.4 size above 127 is syncsafe", 4, Bytes({0, 0, 1, 0}) + Bytes({0, 0}) + QByteArray(128, 'x') + next,
         true, true, QByteArray(128, 'x'), 0, QByteArray(4, 0), 6 + 128},
        {"data runs past the end", 3, Bytes({0, 0, 0, 9, 0, 0}) + payload, false, true, {}, 0, QByteArray(4, 0),
         -1},
        {"header cut short reads as empty", 3, Bytes({0, 0}), true, true, {}, 0, QByteArray(4, 0), 2},
        {"zero size", 2, Bytes({0, 0, 0}) + next, true, true, {}, 0, QByteArray(4, 0), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id is already consumed, so the stream holds only the bytes that follow it.
        TID3v2Frame frame(c.version == 2 ? "TT2" : "TIT2", c.version);
        base::MemoryStream stream(c.afterId);
        ASSERT_EQ(frame.ReadFrame(stream), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(frame.Supported, c.supported);
        EXPECT_EQ(frame.DataBytes, c.data);
        EXPECT_EQ(frame.GroupId, c.groupId);
        // All four indicator bytes are compared; they stay zero unless the 0x01 flag was set and
        // the size had room for them.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(frame.DataLengthIndicator.data()), 4), c.lengthIndicator);
        EXPECT_EQ(stream.Position(), c.consumed);
        // The header after the id must equal the bytes read, zero-padded when the stream ended
        // early: the cut-short case gives 00 00 and then zeros up to 10 bytes.
        EXPECT_EQ(frame.HeaderBytes.mid(frame.ID.size()),
                  c.afterId.left(frame.HeaderBytes.size() - frame.ID.size())
                      .leftJustified(frame.HeaderBytes.size() - frame.ID.size(), '\0'));
    }
}

TEST(ID3v2Frame, ReadFrameNeverAllocatesAClaimedSizeTheStreamLacks)
{
    // 2.3 sizes are plain 32-bit numbers: 4 GB claimed by a 12-byte frame.
    TID3v2Frame frame("APIC", 3);
    // Size FF FF FF F0 (4,294,967,280 as a plain 2.3 number), two flag bytes, then only three data
    // bytes.
    base::MemoryStream stream(Bytes({0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 'j', 'p', 'g'}));
    EXPECT_FALSE(frame.ReadFrame(stream));
    EXPECT_TRUE(frame.DataBytes.isEmpty());
}

// DecodeText takes an inclusive byte range, clipped to the data, and an encoding: 0 single-byte, 1
// UTF-16 with an optional mark (little-endian without one), 2 UTF-16 big-endian, 3 UTF-8; 7 reads
// as 0. Surrounding spaces and NULs are trimmed. Example: "abcdef" from 2 to 3 gives "cd"; from 2
// to 1 gives nothing.
TEST(ID3v2Frame, DecodeTextEncodingsAndTrimming)
{
    struct Case {
        const char* name;
        QByteArray data;
        qsizetype from;
        qsizetype to;
        int encoding;
        QString expected;
    };
    // Three syllables: 9 bytes in UTF-8 (range 0 to 8), 6 in code page 949 (range 0 to 5).
    const QString korean = QString::fromUtf8("가나다");
    const Case cases[] = {
        {"two spaces around, encoding 0", "  Hello  ", 0, 8, 0, "Hello"},
        {"NUL terminators trimmed", QByteArray("Title\0\0", 7), 0, 6, 3, "Title"},
        {"encoding 7 reads as 0 (code page 949)", text::ToCodePage949(korean), 0, 5, 7, korean},
        {"UTF-16 little-endian mark", Bytes({0xFF, 0xFE, 'O', 0, 'k', 0}), 0, 5, 1, "Ok"},
        {"UTF-16 big-endian mark", Bytes({0xFE, 0xFF, 0, 'O', 0, 'k'}), 0, 5, 1, "Ok"},
        {"UTF-16 without a mark reads as little-endian", Bytes({'O', 0, 'k', 0}), 0, 3, 1, "Ok"},
        {"UTF-16 mark only", Bytes({0xFF, 0xFE, 'O'}), 0, 2, 1, ""},
        {"UTF-16 big-endian without mark", Bytes({0xAC, 0x00, 0, 'x', 0}), 0, 4, 2, QString::fromUtf8("가x")},
        {"UTF-8", korean.toUtf8(), 0, 8, 3, korean},
        {"range clipped to the data", "abc", -5, 100, 3, "abc"},
        {"range inside the data", "abcdef", 2, 3, 0, "cd"},
        {"empty range", "abc", 2, 1, 0, ""},
        {"only spaces", "   ", 0, 2, 0, ""},
    };
    for (const Case& c : cases) {
        const TID3v2Frame frame = FrameWithData("TIT2", 3, c.data);
        EXPECT_EQ(frame.DecodeText(c.from, c.to, c.encoding), c.expected) << c.name;
    }
}

TEST(ID3v2Frame, KoreanTextReadsTheSameInEveryEncoding)
{
    const QString title = QString::fromUtf8("나리온의 노래 (Live)");
    for (int encoding = 0; encoding <= 3; ++encoding) {
        // TextFrameData puts the encoding byte first, so the text spans byte 1 to the last, and
        // that byte is passed back as the encoding.
        const TID3v2Frame frame = FrameWithData("TIT2", 3, TextFrameData(title, encoding));
        EXPECT_EQ(frame.DecodeText(1, frame.DataBytes.size() - 1, frame.DataBytes[0]), title) << encoding;
    }
}

// The frame's CodePage decodes encoding 0 only when UseCodePage is set. Otherwise, and also with
// number 0 or with a number that has no converter (720 here), the default code page reads the
// bytes; these cases expect it to decode code page 949 Korean. 28595 reaches an ISO page through
// its Windows number.
TEST(ID3v2Frame, CodePageChoiceAppliesOnlyWhenAskedFor)
{
    const QByteArray cyrillic = Bytes({0xCF, 0xF0, 0xE8});          // "При" in code page 1251
    const QByteArray korean = text::ToCodePage949(QString::fromUtf8("서울"));
    struct Case {
        const char* name;
        bool useCodePage;
        int codePage;
        QByteArray data;
        QString expected;
    };
    const Case cases[] = {
        {"system code page by default", false, 1251, korean, QString::fromUtf8("서울")},
        {"chosen code page", true, 1251, cyrillic, QString::fromUtf8("При")},
        {"ISO page by its Windows number", true, 28595, Bytes({0xBF, 0xE0, 0xD8}), QString::fromUtf8("При")},
        {"code page 0 is the system one", true, 0, korean, QString::fromUtf8("서울")},
        {"no converter falls back to the system one", true, 720, korean, QString::fromUtf8("서울")},
    };
    for (const Case& c : cases) {
        TID3v2Frame frame = FrameWithData("TIT2", 3, c.data);
        frame.UseCodePage = c.useCodePage;
        frame.CodePage.CodePageNumber = c.codePage;
        EXPECT_EQ(frame.DecodeText(0, c.data.size() - 1, 0), c.expected) << c.name;
    }
}

// APIC is read as encoding, NUL-ended MIME type, picture type, description and picture; PIC
// (version 2) as encoding, 3-byte format, type, description and picture. The picture bytes go to
// the output stream.
TEST(ID3v2Frame, ExtractPictureLayouts)
{
    const QByteArray jpeg = testsupport::FakeJpeg(64);
    // A PNG signature ending in two zero bytes: trailing NULs of a picture must be kept, not
    // trimmed as text would be.
    const QByteArray png = Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0});
    struct Case {
        const char* name;
        std::uint8_t version;
        QByteArray data;
        bool result;
        QByteArray mime;
        int pictureType;
        QString description;
        QByteArray picture;
        bool supported = true;
    };
    // On failure, outputs parsed before the break keep their values and later ones are reset: a
    // description that never ends leaves "img", 3 and "abc" and writes nothing. Frames of 4 or 6
    // bytes and unsupported frames reset every output.
    const Case cases[] = {
        {"APIC encoding 0, empty description", 3, ApicData("image/jpeg", 3, "", 0, jpeg), true, "image/jpeg", 3, "",
         jpeg},
        {"APIC encoding 1 \"Cover\" with FF FE", 3, ApicData("image/jpeg", 3, "Cover", 1, jpeg), true, "image/jpeg", 3,
         "Cover", jpeg},
        {"APIC encoding 2", 4, ApicData("image/png", 4, "back", 2, png), true, "image/png", 4, "back", png},
        {"APIC encoding 3, Korean description", 4, ApicData("image/jpeg", 3, QString::fromUtf8("앞면"), 3, jpeg),
         true, "image/jpeg", 3, QString::fromUtf8("앞면"), jpeg},
        {"APIC encoding 7 reads as 0", 3, Bytes({7}) + "image/jpeg" + Bytes({0, 3}) + "Front" + Bytes({0}) + jpeg,
         true, "image/jpeg", 3, "Front", jpeg},
        {"PIC \"PNG\" bytes unchanged", 2, PicData("PNG", 3, "", 0, png), true, "PNG", 3, "", png},
        {"PIC encoding 1 description", 2, PicData("JPG", 0, "Cover", 1, jpeg), true, "JPG", 0, "Cover", jpeg},
        {"APIC without terminator after the MIME type", 3, Bytes({0}) + "image/jpeg", false, "image/jpeg", 0, "", {}},
        {"APIC ending with its type byte", 3, Bytes({0}) + "image/jpeg" + Bytes({0, 3}), false, "image/jpeg", 3, "",
         {}},
        {"APIC whose description never ends", 3, Bytes({0}) + "img" + Bytes({0, 3}) + "abc", false, "img", 3, "abc",
         {}},
        {"APIC of 4 bytes", 3, Bytes({0, 'a', 0, 3}), false, "", 0, "", {}},
        {"PIC of 6 bytes", 2, Bytes({0, 'J', 'P', 'G', 3, 0}), false, "", 0, "", {}},
        {"frame not supported", 3, ApicData("image/jpeg", 3, "", 0, jpeg), false, "", 0, "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TID3v2Frame frame = FrameWithData(c.version == 2 ? "PIC" : "APIC", c.version, c.data);
        frame.Supported = c.supported;
        base::MemoryStream out;
        // Stale starting values show that each output is overwritten, on failure too.
        QByteArray mime = "stale";
        std::uint8_t pictureType = 99;
        QString description = "stale";
        EXPECT_EQ(frame.ExtractPicture(out, mime, pictureType, description), c.result);
        EXPECT_EQ(mime, c.mime);
        EXPECT_EQ(pictureType, c.pictureType);
        EXPECT_EQ(description, c.description);
        EXPECT_EQ(out.Data(), c.picture);
    }
}

} // namespace
