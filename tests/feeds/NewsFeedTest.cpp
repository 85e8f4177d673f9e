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

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QString Rss(const QString& channelTitle, const QString& items)
{
    return U("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>") + channelTitle
        + U("</title><link>http://news.example/</link><description>d</description>") + items + U("</channel></rss>");
}

QString Item(const QString& title, const QString& rest = U("<link>http://news.example/1</link>"))
{
    return U("<item><title>") + title + U("</title>") + rest + U("</item>");
}

struct Parsed {
    QString maintitle, title, date, link, description;
};

Parsed Split(const QString& line)
{
    return { text::TagValue(line, U("maintitle")), text::TagValue(line, U("title")), text::TagValue(line, U("pubDate")),
             text::TagValue(line, U("link")), text::TagValue(line, U("description")) };
}

} // namespace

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
    EXPECT_EQ(list[0], U("<maintitle>연합뉴스</maintitle><title>첫 번째 소식</title><pubDate>Fri, 28 Oct 2011</pubDate>"
                         "<link>http://a/1</link><description>본문</description>"));
    EXPECT_EQ(Split(list[1]).link, U("http://a/2"));    // guid stands in for a missing link
    EXPECT_EQ(Split(list[2]).link, QString());          // a guid with an attribute counts as missing
    EXPECT_EQ(Split(list[2]).description, QString());
    for (const QString& line : list)
        EXPECT_EQ(Split(line).maintitle, U("연합뉴스"));
}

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
    const Case cases[] = {
        { "CDATA title", U("N"), Item(U("<![CDATA[Today's news]]>")), "N", "Today's news", "http://news.example/1", "" },
        { "CDATA link and description", U("N"),
          Item(U("t"), U("<link><![CDATA[http://x/1]]></link><description><![CDATA[<b>d</b>]]></description>")), "N", "t",
          "http://x/1", "<b>d</b>" },
        { "unclosed CDATA title skips the item", U("N"), Item(U("<![CDATA[never closed")), "N", nullptr, "", "" },
        { "blank title skips the item", U("N"), Item(U(" \t ")), "N", nullptr, "", "" },
        { "entities stay", U("N"), Item(U("A &amp; B &#xD55C;")), "N", "A &amp; B &#xD55C;", "http://news.example/1", "" },
        { "channel title in CDATA keeps its markers", U("<![CDATA[Feed]]>"), Item(U("t")), "<![CDATA[Feed]]>", "t",
          "http://news.example/1", "" },
        { "blank channel title gives the address", U("  "), Item(U("t")), "http://feed", "t", "http://news.example/1", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList list;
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

TEST(NewsFeed, DocumentsThatGiveNoLines)
{
    const QString items = Item(U("one title here")) + Item(U("two title here"));
    const QString rssNoDeclaration = U("<rss version=\"2.0\"><channel><title>N</title>") + items + U("</channel></rss>");
    const QString rdf = U("<?xml version=\"1.0\"?><rdf:RDF><channel><title>N</title></channel>"
                          "<item rdf:about=\"http://a/1\"><title>one title here</title></item></rdf:RDF>");
    const QString atom = U("<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>N</title>"
                           "<entry><title>one title here</title><link href=\"http://a/1\"/></entry></feed>");
    const QString html = U("<!DOCTYPE html><html><head><title>Not found</title></head><body><item></item></body></html>");
    const QString closingFirst = U("<?xml version=\"1.0\"?><title>N</title></item><item><title>t</title>");
    for (const QString& text : { rssNoDeclaration, rdf, atom, html, closingFirst, QString() }) {
        SCOPED_TRACE(text.toStdString());
        QStringList list { U("old") };
        EXPECT_FALSE(ParseNewsFeed(text, U("http://feed"), list));
        EXPECT_TRUE(list.isEmpty());
    }
    // The declaration in capitals counts.
    QStringList list;
    EXPECT_TRUE(ParseNewsFeed(U("<?XML VERSION=\"1.0\"?><title>N</title>") + items, U("u"), list));
    EXPECT_EQ(list.size(), 2);
}

TEST(NewsFeed, ItemBoundariesAreFirstOccurrences)
{
    QStringList list;
    // A nested item ends at the inner closing tag; text after the last
    // closing tag is ignored; an opening tag after a stray closing one is
    // read by the next pass.
    const QString text = U("<?xml?><title>N</title>"
                           "<item><title>outer one</title><item><title>inner one</title></item>tail</item>"
                           "</item><item><title>after a stray close</title></item>"
                           "<item><title>never closed</title>");
    ASSERT_TRUE(ParseNewsFeed(text, U("u"), list));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(Split(list[0]).title, U("outer one"));
    EXPECT_EQ(Split(list[1]).title, U("after a stray close"));
}

TEST(NewsFeed, ManyItemsTakeOnePassOverTheText)
{
    // A feed at the download limit made of tiny items: cutting a copy of
    // the rest of the text for every item would take minutes here.
    QString items;
    const QString one = Item(U("a title"), QString());
    const int count = static_cast<int>(net::HttpClient::DefaultMaxBodyBytes / one.size());
    items.reserve(count * one.size());
    for (int i = 0; i < count; ++i)
        items += one;
    QStringList list;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(ParseNewsFeed(Rss(U("N"), items), U("u"), list));
    EXPECT_EQ(list.size(), count);
    EXPECT_LT(clock.elapsed(), 20000);
}

class NewsFeedServerTest : public ::testing::Test {
protected:
    LocalHttpServer server_;
};

TEST_F(NewsFeedServerTest, KoreanFeedsDecodeByTheirMarkersOrAsCodePage949)
{
    const QString title = U("서울 소식입니다 오늘의 날씨");
    const QByteArray rss949 = "<?xml version=\"1.0\"?><rss><channel><title>" + text::ToCodePage949(U("한국 뉴스"))
        + "</title><item><title>" + text::ToCodePage949(title) + "</title></item></channel></rss>";
    const QByteArray rssUtf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss><channel><title>" + U("한국 뉴스").toUtf8()
        + "</title><item><title>" + title.toUtf8() + "</title></item></channel></rss>";
    server_.Serve("/cp949", 200, "text/xml", rss949);
    server_.Serve("/utf8", 200, "application/rss+xml", rssUtf8);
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

TEST_F(NewsFeedServerTest, InvalidCodePageBytesDoNotStopTheFeed)
{
    server_.Serve("/bad", 200, "text/xml",
                  "<?xml version=\"1.0\"?><title>N</title><item><title>\xff\xfe\x81 broken \xc8</title></item>"
                  "<item><title>fine title here</title></item>");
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
    QByteArray rss = Rss(U("\u202E") + U("뉴스"), Item(U("first")) + Item(U("rtl \u202Egnp.4pm evil.mp4"))).toUtf8();
    rss.insert(rss.indexOf("<item>"), QByteArray(1, '\0'));
    server_.Serve("/zero", 200, "text/xml", rss);
    QStringList list;
    ASSERT_TRUE(ReadNewsFeed(server_.Url(U("/zero")), list));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(Split(list[0]).title, U("first"));
    EXPECT_EQ(Split(list[1]).title, U("rtl gnp.4pm evil.mp4"));
    EXPECT_EQ(Split(list[0]).maintitle, U("뉴스"));
}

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
        for (qint64 sent = 0; sent < size && !out.Stopping() && out.Write(item);)
            sent += item.size();
    });
    net::HttpClient client;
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
