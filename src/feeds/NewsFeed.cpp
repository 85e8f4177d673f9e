/*
 * Turns an RSS document into NewsLines and fetches feeds to parse. ParseNewsFeed names the feed
 * from the text's title, or the url when that is blank. It then cuts out each <item>..</item> span
 * by index searches and reads its pubDate, title, link or guid, and description. The ReadNewsFeed
 * overloads chain down: one makes a client, the next a response to discard, and the last downloads
 * and passes the response text to ParseNewsFeed.
 */
#include "feeds/NewsFeed.h"

#include "net/FetchUrlText.h"
#include "net/HttpClient.h"
#include "text/TextHelpers.h"


namespace feeds {

QString NewsLine(const QString& feedName, const QString& title, const QString& date, const QString& link,
                 const QString& description)
{
    return text::WrapTag(feedName, QStringLiteral("maintitle")) + text::WrapTag(title, QStringLiteral("title"))
        + text::WrapTag(date, QStringLiteral("pubDate")) + text::WrapTag(link, QStringLiteral("link"))
        + text::WrapTag(description, QStringLiteral("description"));
}

QString UnwrapCData(const QString& value)
{
    static const QString open = QStringLiteral("<![CDATA[");
    if (!value.contains(open))
        return value;
    return text::InnerText(open, QStringLiteral("]]>"), value);
}

bool ParseNewsFeed(const QString& text, const QString& url, QStringList& list)
{
    // Cleared here, so a text that is not XML returns false with an empty list; a failed download
    // returns before this call and leaves the list as it was.
    list.clear();
    if (!text.contains(QStringLiteral("<?xml"), Qt::CaseInsensitive))
        return false;
    QString feedName = text::TagValue(text, QStringLiteral("title"));
    if (text::Trim(feedName).isEmpty())
        feedName = url;

    static const QString itemOpen = QStringLiteral("<item>");
    static const QString itemClose = QStringLiteral("</item>");
    // Each pass reads the text after the first "</item>" of the last one; the
    // searches walk forward through the one text instead of copying what is
    // left, so a feed with many items costs one pass over it.
    qsizetype start = 0;
    qsizetype open = text.indexOf(itemOpen);
    for (;;) {
        // The earlier match is searched for again only once it falls behind start. For
        // "<item>a</item><item>b</item>", reading item a sets start to 14, and open moves from 0
        // to 14.
        if (open >= 0 && open < start)
            open = text.indexOf(itemOpen, start);
        const qsizetype close = text.indexOf(itemClose, start);
        if (open < 0 || close < 0)
            break;
        // An opening tag after the closing one gives an empty item here and
        // is read again by the next pass.
        if (open < close) {
            const QString item = text.mid(open + itemOpen.size(), close - open - itemOpen.size());
            const QString date = text::TagValue(item, QStringLiteral("pubDate"));
            const QString title = UnwrapCData(text::TagValue(item, QStringLiteral("title")));
            // Without a <link> element, the guid stands in for the link.
            const QString link = UnwrapCData(item.contains(QStringLiteral("<link>"))
                                                 ? text::TagValue(item, QStringLiteral("link"))
                                                 : text::TagValue(item, QStringLiteral("guid")));
            const QString description = item.contains(QStringLiteral("<description>"))
                ? UnwrapCData(text::TagValue(item, QStringLiteral("description")))
                : QString();
            // An item whose title is blank after trimming is dropped.
            if (!text::Trim(title).isEmpty())
                list.append(NewsLine(feedName, title, date, link, description));
        }
        // start passes the closing tag whether or not an item was read, so every pass moves
        // forward and the loop ends.
        start = close + itemClose.size();
    }
    return !list.isEmpty();
}

bool ReadNewsFeed(const QString& url, QStringList& list)
{
    net::HttpClient client;
    return ReadNewsFeed(client, url, list);
}

bool ReadNewsFeed(net::HttpClient& client, const QString& url, QStringList& list)
{
    net::HttpResponse download;
    return ReadNewsFeed(client, url, list, download);
}

bool ReadNewsFeed(net::HttpClient& client, const QString& url, QStringList& list, net::HttpResponse& download)
{
    download = client.Get(url);
    if (!download.Ok)
        return false;
    return ParseNewsFeed(net::ResponseText(download), url, list);
}

} // namespace feeds
