#include "text/CodePage.h"
#include "text/TextHelpers.h"

#include <gtest/gtest.h>

using namespace text;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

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

TEST(Markup, TrimTakesEveryControlCharacterButNothingElse)
{
    EXPECT_EQ(Trim(U(" \t\r\n 55%\r\n")), U("55%"));
    EXPECT_EQ(Trim(QString::fromUtf16(u"\x01\x1f a b\x7f")), QString::fromUtf16(u"a b\x7f"));
    // A no-break space and an ideographic space are text here, not blanks.
    EXPECT_EQ(Trim(QString::fromUtf16(u"\u00a0\u3000x ")), QString::fromUtf16(u"\u00a0\u3000x"));
    EXPECT_EQ(Trim(U(" \t ")), QString());
}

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

TEST(DecodeBody, ChoosesUtf8OnlyWhenTheTypeOrAMarkerSaysSo)
{
    const QByteArray seoulUtf8 = QByteArray("\xEC\x84\x9C\xEC\x9A\xB8");
    const QByteArray seoul949 = QByteArray("\xBC\xAD\xBF\xEF");
    struct Case {
        const char* name;
        QByteArray body;
        const char* mediaType;
        bool utf8;
    };
    const Case cases[] = {
        { "media type names utf-8", "<t>" + seoulUtf8 + "</t>", "text/xml; UTF-8", true },
        { "plain code page 949 body", "<t>" + seoul949 + "</t>", "text/xml", false },
        { "xml declaration", "<?xml version=\"1.0\" encoding=\"utf-8\"?><t>" + seoulUtf8 + "</t>", "text/xml", true },
        { "upper-case xml declaration", "<?xml ENCODING=\"UTF-8\"?>" + seoulUtf8, "", true },
        { "html meta", "<meta content=\"text/html; charset=utf-8\">" + seoulUtf8, "text/html", true },
        { "upper-case html meta", "<META CHARSET=UTF-8>" + seoulUtf8, "text/html", true },
        { "single quotes", "<?xml version='1.0' encoding='utf-8'?>" + seoulUtf8, "text/xml", false },
        { "capital E only", "<?xml Encoding=\"utf-8\"?>" + seoulUtf8, "text/xml", false },
        { "mixed-case charset marker", "charset=UTF-8" + seoulUtf8, "text/html", false },
        { "empty body", QByteArray(), "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString expected = c.utf8 ? FromUtf8(c.body.constData(), c.body.size()) : FromCodePage949(c.body);
        const QString decoded = DecodeBody(c.body, QString::fromLatin1(c.mediaType));
        EXPECT_EQ(decoded, expected);
        const bool hasText = c.body.contains(seoulUtf8) || c.body.contains(seoul949);
        EXPECT_EQ(decoded.contains(U("서울")), hasText && (c.utf8 == c.body.contains(seoulUtf8)));
    }

    const QString withBom = DecodeBody("\xEF\xBB\xBF<a>x</a>", QStringLiteral("text/plain;charset=utf-8"));
    EXPECT_EQ(withBom.at(0), QChar(0xFEFF)) << "a byte-order mark is kept";
    EXPECT_EQ(DecodeBody("a\xFF" "b", QStringLiteral("utf-8")), U("a\xEF\xBF\xBD" "b"));
}
