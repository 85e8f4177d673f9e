/*
 * Table-driven checks of the markup, trimming, search, clock, path and body-decoding helpers in
 * text. Each table case runs under SCOPED_TRACE so a failure names the input that caused it.
 */
#include "text/CodePage.h"
#include "text/TextHelpers.h"

#include <gtest/gtest.h>

using namespace text;

namespace {

// Builds a QString from a UTF-8 literal, because the cases hold Korean text.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

// TagValue returns the content of the first tag whose opening matches "<name>" exactly. Case
// matters, a tag with attributes is not matched, and "<ab>" does not count as "<a>". The content
// keeps its spaces and entities, and an unclosed tag, or a closing tag before the opening one,
// gives empty.
TEST(Markup, TagValue)
{
    struct Case {
        const char* source;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        { "<a>1</a><a>2</a>", "a", "1" },
        { "</a>x<a>", "a", "" },
        { "<A>1</A>", "a", "" },
        { "<title>  News </title>", "title", "  News " },
        { "<guid isPermaLink=\"false\">x</guid>", "guid", "" },
        { "<a></a>", "a", "" },
        { "<a>open only", "a", "" },
        { "<item><title>&amp;서울</title></item>", "title", "&amp;서울" },
        { "<ab>1</ab><a>2</a>", "a", "2" },
        { "", "a", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(TagValue(U(c.source), U(c.name)), U(c.expected));
    }
}

// TextBetween finds the start marker and then the first end marker after it. InnerText takes the
// markers first and the source last, and gives empty when the end marker also appears before the
// start, as in the third case where TextBetween still finds Busan. WrapTag encloses even a null
// text.
TEST(Markup, TextBetweenAndInnerText)
{
    struct Case {
        const char* source;
        const char* start;
        const char* end;
        const char* between;
        const char* inner;
    };
    const Case cases[] = {
        { "<city data=\"Seoul\"/>", "<city data=\"", "\"/>", "Seoul", "Seoul" },
        { "<city data=\"Seoul\"", "<city data=\"", "\"/>", "", "" },        // no end marker
        { "x\"/><city data=\"Busan\"/>", "<city data=\"", "\"/>", "Busan", "" }, // end also before the start
        { "<city data=\"\"/>", "<city data=\"", "\"/>", "", "" },
        { "<t>abc", "<x>", "abc", "", "" },                                  // no start marker
        { "[1][2]", "[", "]", "1", "1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(TextBetween(U(c.source), U(c.start), U(c.end)), U(c.between));
        EXPECT_EQ(InnerText(U(c.start), U(c.end), U(c.source)), U(c.inner));
    }
    EXPECT_EQ(WrapTag(U("서울"), U("city")), U("<city>서울</city>"));
    EXPECT_EQ(WrapTag(QString(), U("b")), U("<b></b>"));
}

// Tab, CR, LF, space, U+0001 and U+001F are stripped from both ends, but U+007F, the no-break
// space and the ideographic space stay. Text made only of blanks trims to nothing.
TEST(Markup, TrimTakesEveryControlCharacterButNothingElse)
{
    EXPECT_EQ(Trim(U(" \t\r\n 55%\r\n")), U("55%"));
    EXPECT_EQ(Trim(QString::fromUtf16(u"\x01\x1f a b\x7f")), QString::fromUtf16(u"a b\x7f"));
    // A no-break space and an ideographic space are text here, not blanks.
    EXPECT_EQ(Trim(QString::fromUtf16(u"\u00a0\u3000x ")), QString::fromUtf16(u"\u00a0\u3000x"));
    EXPECT_EQ(Trim(U(" \t ")), QString());
}

// LastPos is 1-based and gives 0 when there is no match or the needle is empty. For example, the
// last "bc" in "abcabc" starts at index 4, giving 5, and the last backslash in "C:\a\b" is at
// index 4, also giving 5.
TEST(Markup, LastPos)
{
    struct Case {
        const char* source;
        const char* needle;
        int expected;
    };
    const Case cases[] = {
        { "C:\\a\\b", "\\", 5 }, { "a", "a", 0 }, { "", "a", 0 }, { "abcabc", "bc", 5 },
        { "abc", "x", 0 }, { "aa", "a", 2 }, { "/home/user", "/", 6 }, { "abc", "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(LastPos(U(c.source), U(c.needle)), c.expected);
    }
}

// ClockText writes 12-hour time with spaces around the colon and no zero padding. The midnight
// hour stays 0 (0 : 7 AM), noon stays 12 PM, and 13 becomes 1 PM. MainClockText keeps the 24-hour
// hour and drops the seconds, which the 59 seconds passed in shows.
TEST(Clock, TwelveAndTwentyFourHourTexts)
{
    struct Case {
        int h, m;
        const char* twelve;
        const char* main;
    };
    const Case cases[] = {
        { 0, 7, "0 : 7 AM", "0 : 7" },     { 0, 0, "0 : 0 AM", "0 : 0" },
        { 12, 0, "12 : 0 PM", "12 : 0" }, { 12, 30, "12 : 30 PM", "12 : 30" },
        { 12, 7, "12 : 7 PM", "12 : 7" }, { 13, 5, "1 : 5 PM", "13 : 5" },
        { 11, 59, "11 : 59 AM", "11 : 59" }, { 23, 59, "11 : 59 PM", "23 : 59" },
        { 9, 5, "9 : 5 AM", "9 : 5" },    { 21, 30, "9 : 30 PM", "21 : 30" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twelve);
        EXPECT_EQ(ClockText(QTime(c.h, c.m)), U(c.twelve));
        EXPECT_EQ(MainClockText(QTime(c.h, c.m, 59)), U(c.main));
    }
}

// ParentFolder ignores one trailing separator, drops the last element and keeps the separator
// before it, so "C:\Music\Rock\" gives "C:\Music\". A root stays itself, a bare "C:" gains a
// separator, and a name with no separator gives empty.
TEST(Paths, ParentFolder)
{
    struct Case {
        const char* path;
        char separator;
        const char* expected;
    };
    const Case cases[] = {
        { "C:\\Music\\Rock\\", '\\', "C:\\Music\\" }, { "C:\\Music\\Rock", '\\', "C:\\Music\\" },
        { "C:\\Music", '\\', "C:\\" }, { "C:\\", '\\', "C:\\" }, { "C:", '\\', "C:\\" }, { "", '\\', "" },
        { "Music", '\\', "" },
        { "/home/u/Music/", '/', "/home/u/" }, { "/home/u/Music", '/', "/home/u/" }, { "/home", '/', "/" },
        { "/", '/', "/" }, { "", '/', "" }, { "Music", '/', "" }, { "/media/usb/사진", '/', "/media/usb/" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ParentFolder(U(c.path), QLatin1Char(c.separator)), U(c.expected));
    }
    EXPECT_EQ(ParentFolder(U("/a/b")), U("/a/")) << "the platform separator is the default";
}

// Only the part after the last separator is searched for a dot, so "C:\v.1\movie" has no
// extension. ExtensionOf lower-cases the result and drops the dot. ChangeFileExtension replaces
// from the last dot or appends when there is none, so "ends." gives "ends.smi" and ".Profile"
// gives ".smi".
TEST(Paths, ExtensionsAreFoundInTheLastPathElementOnly)
{
    struct Case {
        const char* name;
        char separator;
        const char* ext;         // ExtensionOf
        const char* changed;     // ChangeFileExtension(name, ".smi")
    };
    const Case cases[] = {
        { "movie.avi", '\\', "avi", "movie.smi" },
        { "C:\\v.1\\movie", '\\', "", "C:\\v.1\\movie.smi" },
        { "C:\\v\\Song.MP3", '\\', "mp3", "C:\\v\\Song.smi" },
        { "C:movie.WMV", '\\', "wmv", "C:movie.smi" },
        { "C:.x\\file", '\\', "", "C:.x\\file.smi" },
        { "archive.tar.gz", '/', "gz", "archive.tar.smi" },
        { "/v.1/movie", '/', "", "/v.1/movie.smi" },
        { "/v/Song.MP3", '/', "mp3", "/v/Song.smi" },
        { "noext", '/', "", "noext.smi" },
        { "ends.", '/', "", "ends.smi" },
        { ".Profile", '/', "profile", ".smi" },
        { "/home/u/.Profile", '/', "profile", "/home/u/.smi" },
        { "", '/', "", ".smi" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtensionOf(U(c.name), QLatin1Char(c.separator)), U(c.ext));
        EXPECT_EQ(ChangeFileExtension(U(c.name), U(".smi"), QLatin1Char(c.separator)), U(c.changed));
    }
}

// The cases show the order DecodeBody follows. A byte-order mark wins, then the header charset
// beats an XML declaration, which is read in any case and with either quote. Then comes a charset
// in the media type, then valid UTF-8, then code page 949, then windows-1252. An unknown name is
// passed over, and a declared Latin-1 is read as windows-1252.
TEST(DecodeBody, ReadsTheDeclaredCharset)
{
    const QByteArray seoulUtf8 = QByteArray("\xEC\x84\x9C\xEC\x9A\xB8");
    const QByteArray seoul949 = QByteArray("\xBC\xAD\xBF\xEF");
    struct Case {
        const char* name;
        QByteArray body;
        const char* mediaType;
        const char* charset; // of the Content-Type header
        const char* expected; // UTF-8; what the text holds after the markup
    };
    const Case cases[] = {
        { "media type names utf-8", "<t>" + seoulUtf8 + "</t>", "text/xml; UTF-8", "", "서울" },
        { "plain code page 949 body", "<t>" + seoul949 + "</t>", "text/xml", "", "서울" },
        { "xml declaration", "<?xml version=\"1.0\" encoding=\"utf-8\"?><t>" + seoulUtf8 + "</t>", "text/xml", "", "서울" },
        { "upper-case xml declaration", "<?xml ENCODING=\"UTF-8\"?>" + seoulUtf8, "", "", "서울" },
        { "single quotes", "<?xml version='1.0' encoding='utf-8'?>" + seoulUtf8, "text/xml", "", "서울" },
        { "capital E only", "<?xml Encoding=\"UTF-8\"?>" + seoulUtf8, "text/xml", "", "서울" },
        { "no marker, valid UTF-8", "<title>Apple isn\xE2\x80\x99t</title>", "text/xml", "", "Apple isn’t" },
        { "Latin-2 by declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>Wrzesie\xF1", "", "", "Wrzesień" },
        { "Latin-1 read as windows-1252", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>caracter\xEDsticas \x93q\x94",
          "", "", "características “q”" },
        { "GB2312 by declaration", "<?xml version=\"1.0\" encoding=\"gb2312\"?>\xD6\xD0\xCE\xC4", "", "", "中文" },
        { "EUC-KR by declaration", "<?xml version=\"1.0\" encoding=\"euc-kr\"?>" + seoul949, "", "", "서울" },
        { "header before declaration", "<?xml version=\"1.0\" encoding=\"utf-8\"?>Wrzesie\xF1", "text/xml", "ISO-8859-2",
          "Wrzesień" },
        { "header names Korean", "<t>" + seoul949 + "</t>", "text/xml", "EUC-KR", "서울" },
        { "unknown name passed over", "<?xml version=\"1.0\" encoding=\"x-no-such\"?>" + seoulUtf8, "", "no-such", "서울" },
        { "UTF-16 by its mark", QByteArray("\xFF\xFE<\0t\0>\0\x1C\xC1\xB8\xC6", 12), "", "", "서울" },
        { "UTF-16 declared, mark says the order", QByteArray("\xFE\xFF\0<\0?\0x\0m\0l\xC1\x1C\xC6\xB8", 16), "", "utf-16",
          "서울" },
        { "not Korean, not UTF-8: windows-1252", "<title>S\xE3o Paulo \x96 Not\xED" "cias</title>", "", "", "São Paulo – Notícias" },
        { "empty body", QByteArray(), "", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument stands for the charset of the Content-Type header, given separately
        // from the media type.
        const QString decoded = DecodeBody(c.body, QString::fromLatin1(c.mediaType), QString::fromLatin1(c.charset));
        // contains rather than equality, because the markup around the text may remain in the
        // result.
        EXPECT_TRUE(decoded.contains(U(c.expected))) << decoded.toStdString();
        EXPECT_FALSE(decoded.contains(QChar(0xFFFD))) << decoded.toStdString();
    }

    // Korean text stays Korean even though its bytes are valid windows-1252.
    EXPECT_EQ(DecodeBody("<t>" + seoul949 + "</t>", QString()), U("<t>서울</t>"));
    // Bytes neither page reads keep their replacement characters.
    EXPECT_TRUE(DecodeBody("\x81\x8D\x8F", QString()).contains(QChar(0xFFFD)));

    // A UTF-8 byte-order mark survives decoding as U+FEFF at index 0.
    const QString withBom = DecodeBody("\xEF\xBB\xBF<a>x</a>", QStringLiteral("text/plain;charset=utf-8"));
    EXPECT_EQ(withBom.at(0), QChar(0xFEFF)) << "a byte-order mark is kept";
    // With UTF-8 named, an invalid byte becomes one U+FFFD instead of switching the whole body to
    // another page.
    EXPECT_EQ(DecodeBody("a\xFF" "b", QStringLiteral("utf-8")), U("a\xEF\xBF\xBD" "b"));
}
