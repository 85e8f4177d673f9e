/*
 * Tests for the news-feed reader. ParseNewsFeed turns RSS 0.91, 1.0 and 2.0 and Atom text into one
 * line per item, and each line is a run of tags that Split reads back through text::TagValue.
 * Headlines then picks the titles the screen shows. Rss and Item build feed text, so each case
 * changes only the part it tests. The server tests send raw bytes through LocalHttpServer to check
 * ReadNewsFeed over HTTP: charset choice, redirects, timeouts and failed downloads. A text that is
 * not a feed empties the list, while a failed download leaves the list as it was.
 */
#include "feeds/NewsFeed.h"
#include "net/HttpClient.h"
#include "text/CodePage.h"
#include "text/TextHelpers.h"

#include "LocalHttpServer.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace feeds;
using testsupport::HttpRequest;
using testsupport::HttpResponder;
using testsupport::LocalHttpServer;

namespace {

// Builds the QString from UTF-8, so Korean literals in this source compare as characters, not as
// bytes.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The channel title is inserted as given, so callers can pass CDATA, blanks or surrounding
// whitespace. The channel link and description stay fixed, and the utf-8 declaration makes the
// text parse the same however it is encoded.
QString Rss(const QString& channelTitle, const QString& items)
{
    return U("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>") + channelTitle
        + U("</title><link>http://news.example/</link><description>d</description>") + items + U("</channel></rss>");
}

QString Item(const QString& title, const QString& rest = U("<link>http://news.example/1</link>"))
{
    return U("<item><title>") + title + U("</title>") + rest + U("</item>");
}

// Fields of one output line. A tag the line lacks reads as empty, and an empty QString compares
// equal to QString().
struct Parsed {
    QString maintitle, title, date, link, description;
};

Parsed Split(const QString& line)
{
    return { text::TagValue(line, U("maintitle")), text::TagValue(line, U("title")), text::TagValue(line, U("pubDate")),
             text::TagValue(line, U("link")), text::TagValue(line, U("description")) };
}

} // namespace

// The "old" entry must be replaced, not appended to. Every line repeats the channel title.
TEST(NewsFeed, ItemsBecomeLinesWithTheChannelTitle)
{
    QStringList list { U("old") };
    const QString text = Rss(U("연합뉴스"),
                             Item(U("첫 번째 소식"), U("<pubDate>Fri, 28 Oct 2011</pubDate><link>http://a/1</link>"
                                                   "<description>본문</description>"))
                                 + Item(U("second"), U("<guid>http://a/2</guid>"))
                                 + Item(U("third"), U("<guid isPermaLink=\"false\">x</guid>")));
    ASSERT_TRUE(ParseNewsFeed(text, U("http://feed"), list));
    ASSERT_EQ(list.size(), 3);
    // The exact string fixes the tag order maintitle, title, pubDate, link, description for an
    // item that has all of them.
    EXPECT_EQ(list[0], U("<maintitle>연합뉴스</maintitle><title>첫 번째 소식</title><pubDate>Fri, 28 Oct 2011</pubDate>"
                         "<link>http://a/1</link><description>본문</description>"));
    EXPECT_EQ(Split(list[1]).link, U("http://a/2"));    // guid stands in for a missing link
    EXPECT_EQ(Split(list[2]).link, QString());          // a guid that says it is no address is not a link
    EXPECT_EQ(Split(list[2]).description, QString());
    for (const QString& line : list)
        EXPECT_EQ(Split(line).maintitle, U("연합뉴스"));
}

// Table-driven: a nullptr title means no item survives, so the call must return false and leave
// the list empty.
TEST(NewsFeed, FieldCases)
{
    struct Case {
        const char* name;
        QString channel;
        QString item;
        const char* maintitle;
        const char* title; // nullptr: no line
        const char* link;
        const char* description;
    };
    // Titles are decoded twice, once as XML and once as HTML. For example,
    // "&lt;b&gt;Bold&lt;/b&gt;" becomes "<b>Bold</b>", and the tags are then stripped to "Bold",
    // while "&amp;amp;" ends as "&". A bare "AT&T" and an unknown "&bogus;" are kept rather than
    // rejected. "&nbsp;" turns into a blank that merges with the one before it. A blank channel
    // title falls back to the feed address passed as the second argument.
    const Case cases[] = {
        { "CDATA title", U("N"), Item(U("<![CDATA[Today's news]]>")), "N", "Today's news", "http://news.example/1", "" },
        { "CDATA link and description", U("N"),
          Item(U("t"), U("<link><![CDATA[http://x/1]]></link><description><![CDATA[<b>d</b>]]></description>")), "N", "t",
          "http://x/1", "<b>d</b>" },
        { "blank title skips the item", U("N"), Item(U(" \t ")), "N", nullptr, "", "" },
        { "references decoded", U("N"), Item(U("It&#039;s &quot;Safe Space&quot; A &amp; B &#xD55C; &eacute;")), "N",
          "It's \"Safe Space\" A & B 한 é", "http://news.example/1", "" },
        { "escaped markup reduced to text", U("N"), Item(U("&lt;b&gt;Bold&lt;/b&gt; news &amp;amp; more")), "N",
          "Bold news & more", "http://news.example/1", "" },
        { "blanks collapsed and trimmed", U("\n  Feed \t name "), Item(U("\n   Two\n   lines  ")), "Feed name", "Two lines",
          "http://news.example/1", "" },
        { "bare ampersand and unknown entity kept", U("N"), Item(U("AT&T &bogus; &nbsp;x")), "N", "AT&T &bogus; x",
          "http://news.example/1", "" },
        { "channel title in CDATA", U("<![CDATA[The Cloudflare Blog]]>"), Item(U("t")), "The Cloudflare Blog", "t",
          "http://news.example/1", "" },
        { "blank channel title gives the address", U("  "), Item(U("t")), "http://feed", "t", "http://news.example/1", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList list;
        // The result is true only when at least one line was produced.
        const bool any = ParseNewsFeed(Rss(c.channel, c.item), U("http://feed"), list);
        if (!c.title) {
            EXPECT_FALSE(any);
            EXPECT_TRUE(list.isEmpty());
            continue;
        }
        ASSERT_EQ(list.size(), 1);
        const Parsed p = Split(list[0]);
        EXPECT_EQ(p.maintitle, U(c.maintitle));
        EXPECT_EQ(p.title, U(c.title));
        EXPECT_EQ(p.link, U(c.link));
        EXPECT_EQ(p.description, U(c.description));
    }
}

TEST(NewsFeed, EveryDialectGivesItsItems)
{
    struct Case {
        const char* name;
        QString text;
        const char* firstLink;
    };
    const QString items = Item(U("one title here")) + Item(U("two title here"));
    const Case cases[] = {
        { "RSS 2.0 without a declaration", U("<rss version=\"2.0\"><channel><title>N</title>") + items + U("</channel></rss>"),
          "http://news.example/1" },
        { "RSS 0.91 with its document type",
          U("<?xml version=\"1.0\"?><!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
            "\"http://my.netscape.com/publish/formats/rss-0.91.dtd\"><rss version=\"0.91\"><channel><title>N&nbsp;</title>")
              + items + U("</channel></rss>"),
          "http://news.example/1" },
        { "RSS 1.0",
          U("<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
            "xmlns=\"http://purl.org/rss/1.0/\"><channel rdf:about=\"http://a/\"><title>N</title></channel>"
            "<image rdf:about=\"http://a/i.png\"><title>a picture</title></image>"
            "<item rdf:about=\"http://a/1\"><title>one title here</title><link>http://a/1</link></item>"
            "<item rdf:about=\"http://a/2\"><title>two title here</title></item></rdf:RDF>"),
          "http://a/1" },
        { "Atom 1.0",
          U("<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title type=\"html\">&lt;b&gt;N&lt;/b&gt;</title>"
            "<entry><title>one title here</title><link rel=\"edit\" href=\"http://a/e\"/><link href=\"http://a/1\"/></entry>"
            "<entry><title type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">two <b>title</b> here</div></title>"
            "<source><title>another feed</title></source></entry></feed>"),
          "http://a/1" },
        { "Atom 0.3",
          U("<?xml version=\"1.0\"?><feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\"><title>N</title>"
            "<entry><title>one title here</title><link rel=\"alternate\" href=\"http://a/1\"/></entry>"
            "<entry><title>two title here</title></entry></feed>"),
          "http://a/1" },
        { "blank line before the declaration, an item with a media title",
          U("\n\n<?xml version=\"1.0\"?><rss xmlns:media=\"http://search.yahoo.com/mrss/\"><channel><title>N</title>"
            "<item><media:title>not this</media:title><title>one title here</title><link>http://a/1</link></item>")
              + Item(U("two title here")) + U("</channel></rss>"),
          "http://a/1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList list { U("old") };
        ASSERT_TRUE(ParseNewsFeed(c.text, U("http://feed"), list));
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(Split(list[0]).maintitle, U("N"));
        EXPECT_EQ(Split(list[0]).title, U("one title here"));
        // Only the first link is compared, because in most cases the second item has none.
        EXPECT_EQ(Split(list[0]).link, U(c.firstLink));
        EXPECT_EQ(Split(list[1]).title, U("two title here"));
    }
}

// An HTML page that contains an item element, a text whose first closing item tag comes before any
// opening one, plain text and an empty string must all return false. Each also clears the "old"
// entry.
TEST(NewsFeed, DocumentsThatAreNotFeedsGiveNoLines)
{
    const QString html = U("<!DOCTYPE html><html><head><title>Not found</title></head><body><item></item></body></html>");
    const QString brokenFromTheStart = U("<?xml version=\"1.0\"?><title>N</title></item><item><title>t</title>");
    for (const QString& text : { html, brokenFromTheStart, U("plain text"), QString() }) {
        SCOPED_TRACE(text.toStdString());
        QStringList list { U("old") };
        EXPECT_FALSE(ParseNewsFeed(text, U("http://feed"), list));
        EXPECT_TRUE(list.isEmpty());
    }
}

// A feed cut off in the middle of a third item keeps the two complete items and reports success.
TEST(NewsFeed, ADocumentThatBreaksOffKeepsItsEarlierItems)
{
    QStringList list;
    // The closing tags are replaced by the start of an item that never ends, with an unclosed tag
    // inside it.
    const QString text = Rss(U("N"), Item(U("first one here")) + Item(U("second one here")))
                             .replace(U("</channel></rss>"), U("<item><title>cut <b off"));
    ASSERT_TRUE(ParseNewsFeed(text, U("u"), list));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(Split(list[1]).title, U("second one here"));
}

// Only titles of 10 to 29 characters are kept, and only the first seven of those, in order. "nine
// char" (9) and the 30-character title are skipped, and "8 is here ok" and later are cut by the
// limit. The Korean title is 12 characters but 30 bytes in UTF-8, so the length must be counted in
// characters.
TEST(NewsFeed, TheScreenShowsTitlesOfTenToTwentyNineCharactersAtMostSeven)
{
    QStringList lines;
    for (const char* title : { "nine char", "ten chars!", "twenty-nine characters long..", "thirty characters long, really",
                               "한국어 제목 열 글자요", "3", "4 is here ok", "5 is here ok", "6 is here ok", "7 is here ok",
                               "8 is here ok", "9 is here ok" })
        lines << NewsLine(U("N"), U(title), {}, {}, {});
    EXPECT_EQ(Headlines(lines), (QStringList { U("ten chars!"), U("twenty-nine characters long.."), U("한국어 제목 열 글자요"),
                                               U("4 is here ok"), U("5 is here ok"), U("6 is here ok"), U("7 is here ok") }));
}

TEST(NewsFeed, ManyItemsTakeOnePassOverTheText)
{
    // A feed at the download limit made of tiny items: cutting a copy of
    // the rest of the text for every item would take minutes here.
    QString items;
    const QString one = Item(U("a title"), QString());
    // count is the number of identical items that fit in the default download limit, measured by
    // the item's QString length.
    const int count = static_cast<int>(net::HttpClient::DefaultMaxBodyBytes / one.size());
    // Reserving up front keeps the test's own string building from reallocating on each append.
    items.reserve(count * one.size());
    for (int i = 0; i < count; ++i)
        items += one;
    QStringList list;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(ParseNewsFeed(Rss(U("N"), items), U("u"), list));
    EXPECT_EQ(list.size(), count);
    // A loose bound that catches work growing with the square of the item count, not ordinary
    // slowness.
    EXPECT_LT(clock.elapsed(), 20000);
}

// Each test gets a new local server, which stops when the test ends.
class NewsFeedServerTest : public ::testing::Test {
protected:
    LocalHttpServer server_;
};

// The three paths send the same feed in three forms. The first is code page 949 bytes with no
// encoding named. The second is UTF-8 with an XML declaration. The third is UTF-8 named only in
// the Content-Type header, with the declaration removed. All three must give the same titles.
TEST_F(NewsFeedServerTest, KoreanFeedsDecodeByTheirMarkersOrAsCodePage949)
{
    const QString title = U("서울 소식입니다 오늘의 날씨");
    const QByteArray rss949 = "<?xml version=\"1.0\"?><rss><channel><title>" + text::ToCodePage949(U("한국 뉴스"))
        + "</title><item><title>" + text::ToCodePage949(title) + "</title></item></channel></rss>";
    const QByteArray rssUtf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss><channel><title>" + U("한국 뉴스").toUtf8()
        + "</title><item><title>" + title.toUtf8() + "</title></item></channel></rss>";
    server_.Serve("/cp949", 200, "text/xml", rss949);
    server_.Serve("/utf8", 200, "application/rss+xml", rssUtf8);
    // Removing the encoding attribute leaves the header charset as the only sign of UTF-8.
    server_.Serve("/declared", 200, "text/xml; charset=UTF-8", QByteArray(rssUtf8).replace("encoding=\"utf-8\"", ""));
    for (const char* path : { "/cp949", "/utf8", "/declared" }) {
        SCOPED_TRACE(path);
        QStringList list;
        ASSERT_TRUE(ReadNewsFeed(server_.Url(QString::fromLatin1(path)), list));
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(Split(list[0]).maintitle, U("한국 뉴스"));
        EXPECT_EQ(Split(list[0]).title, title);
    }
}

// One title holds bytes that do not decode in the assumed code page. Its readable part must
// survive, and the next item must be unaffected.
TEST_F(NewsFeedServerTest, InvalidCodePageBytesDoNotStopTheFeed)
{
    server_.Serve("/bad", 200, "text/xml",
                  "<?xml version=\"1.0\"?><rss><channel><title>N</title><item><title>\xff\xfe\x81 broken \xc8</title></item>"
                  "<item><title>fine title here</title></item></channel></rss>");
    QStringList list;
    ASSERT_TRUE(ReadNewsFeed(server_.Url(U("/bad")), list));
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(Split(list[0]).title.contains(U("broken")));
    EXPECT_EQ(Split(list[1]).title, U("fine title here"));
}

// A stray zero byte in a body is dropped, not the end of the feed; titles
// from outside are shown as text, with no control to reorder them.
TEST_F(NewsFeedServerTest, ZeroBytesAndDirectionControlsDoNotChangeTheFeed)
{
    // U+202E is a Unicode direction control. It is placed in the channel title and in an item
    // title, and the expected lines show both removed.
    QByteArray rss = Rss(U("\u202E") + U("뉴스"), Item(U("first")) + Item(U("rtl \u202Egnp.4pm evil.mp4"))).toUtf8();
    // Inserts a single zero byte just before the first item.
    rss.insert(rss.indexOf("<item>"), QByteArray(1, '\0'));
    server_.Serve("/zero", 200, "text/xml", rss);
    QStringList list;
    ASSERT_TRUE(ReadNewsFeed(server_.Url(U("/zero")), list));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(Split(list[0]).title, U("first"));
    EXPECT_EQ(Split(list[1]).title, U("rtl gnp.4pm evil.mp4"));
    EXPECT_EQ(Split(list[0]).maintitle, U("뉴스"));
}

// Every URL must fail and leave "kept" untouched. The cases are a 404 whose body is a valid feed,
// a server that never answers, an announced 20 MB body, a closed port on the loopback address, a
// string that is not a URL and an empty string.
TEST_F(NewsFeedServerTest, FailedDownloadsLeaveTheListAlone)
{
    const QByteArray rss = Rss(U("N"), Item(U("title"))).toUtf8();
    server_.Serve("/missing-page", 404, "text/xml", rss);
    server_.Route("/hold", [](const HttpRequest&, HttpResponder& out) { out.Hold(); });
    server_.Route("/huge", [](const HttpRequest&, HttpResponder& out) {
        // 20 MB of items, announced.
        const QByteArray item = "<item><title>a title</title></item>";
        const qint64 size = 20 * 1024 * 1024;
        out.SendHeaders(200, "Content-Type: text/xml\r\nContent-Length: " + QByteArray::number(size) + "\r\n");
        out.Write("<?xml version=\"1.0\"?>");
        // Writing stops at the announced size, when the server is stopping, or when a write fails.
        for (qint64 sent = 0; sent < size && !out.Stopping() && out.Write(item);)
            sent += item.size();
    });
    net::HttpClient client;
    // The short timeouts keep the held request to about a second.
    client.SetConnectTimeout(500);
    client.SetTotalTimeout(1000);
    for (const QString& url : { server_.Url(U("/missing-page")), server_.Url(U("/hold")), server_.Url(U("/huge")),
                                U("http://127.0.0.1:1/feed"), U("not a url"), QString() }) {
        SCOPED_TRACE(url.toStdString());
        QStringList list { U("kept") };
        EXPECT_FALSE(ReadNewsFeed(client, url, list));
        EXPECT_EQ(list, QStringList { U("kept") });
    }
}

// A 301 reply whose Location points at /feed must be followed by ReadNewsFeed's default client.
TEST_F(NewsFeedServerTest, RedirectsAreFollowed)
{
    server_.Serve("/feed", 200, "text/xml", Rss(U("N"), Item(U("title"))).toUtf8());
    server_.Route("/moved", [this](const HttpRequest&, HttpResponder& out) {
        out.Send(301, "text/html", "moved", "Location: " + server_.Url(U("/feed")).toLatin1() + "\r\n");
    });
    QStringList list;
    EXPECT_TRUE(ReadNewsFeed(server_.Url(U("/moved")), list));
    EXPECT_EQ(list.size(), 1);
}

// a0 is the three characters "lol", and each level repeats the one before it ten times, so a9
// would reach 3×10^9 characters. The result is not checked: only the time limit and the size of
// each line are, so a parser may refuse the document or leave the entity unexpanded.
TEST(NewsFeed, EntitiesThatMultiplyDoNotBlowUp)
{
    // Each entity ten times the one before: a billion characters in full.
    QString doctype = U("<!DOCTYPE rss [<!ENTITY a0 \"lol\">");
    for (int i = 1; i < 10; ++i) {
        doctype += U("<!ENTITY a%1 \"").arg(i);
        for (int k = 0; k < 10; ++k)
            doctype += U("&a%1;").arg(i - 1);
        doctype += U("\">");
    }
    doctype += U("]>");
    const QString text = U("<?xml version=\"1.0\"?>") + doctype
        + U("<rss><channel><title>N</title><item><title>&a9;</title></item>") + Item(U("a title here"))
        + U("</channel></rss>");
    QElapsedTimer clock;
    clock.start();
    QStringList list;
    ParseNewsFeed(text, U("u"), list);
    EXPECT_LT(clock.elapsed(), 5000);
    for (const QString& line : list)
        EXPECT_LT(line.size(), 100000);
}
