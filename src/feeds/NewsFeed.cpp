#include "feeds/NewsFeed.h"

#include "feeds/FeedText.h"
#include "net/FetchUrlText.h"
#include "net/HttpClient.h"
#include "text/ShownText.h"
#include "text/TextHelpers.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <iterator>
#include <vector>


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

namespace {

// Namespaces whose "title", "link" and the rest are the feed's own fields;
// other vocabularies (media, iTunes) reuse the names for other things.
bool IsFeedNamespace(QStringView uri)
{
    static const char16_t* const known[] = {
        u"http://www.w3.org/2005/Atom", u"http://purl.org/atom/ns#", u"http://purl.org/rss/1.0/",
        u"http://my.netscape.com/rdf/simple/0.9/", u"http://backend.userland.com/rss2",
        u"http://purl.org/net/rss1.1#",
    };
    return uri.isEmpty() || std::any_of(std::begin(known), std::end(known), [uri](const char16_t* k) {
        return uri == QStringView(k);
    });
}

bool IsDublinCore(QStringView uri)
{
    return uri == u"http://purl.org/dc/elements/1.1/";
}

// The text of the element the reader stands on, child elements' text
// included (Atom's XHTML titles); the reader ends on its closing tag.
struct TElementText {
    QString Text;
    bool Html = false; // declared as HTML, or escaped markup in an RSS title
};

TElementText ReadText(QXmlStreamReader& xml)
{
    TElementText result;
    const QStringView type = xml.attributes().value(QStringLiteral("type"));
    const bool atom = xml.namespaceUri() == u"http://www.w3.org/2005/Atom" || xml.namespaceUri() == u"http://purl.org/atom/ns#";
    // Atom says text unless told otherwise.
    const bool atomText = type == u"text" || type == u"text/plain" || (atom && type.isEmpty());
    result.Html = type == u"html" || type == u"text/html" || type == u"xhtml" || type == u"application/xhtml+xml";
    const bool xhtml = type == u"xhtml" || type == u"application/xhtml+xml";
    result.Text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    // XHTML is already text once its elements are gone; escaped markup in a
    // title without a type is HTML to every feed reader.
    if (xhtml)
        result.Html = false;
    else if (!atomText && !result.Html)
        result.Html = result.Text.contains(QLatin1Char('<')) || result.Text.contains(QLatin1Char('&'));
    return result;
}

// What a headline or the feed's name shows of an element's text.
QString PlainText(const TElementText& value)
{
    // Titles from outside are shown as text: no control may reorder them.
    return CollapseBlanks(text::ShownText(value.Html ? HtmlToText(value.Text) : value.Text));
}

struct TItem {
    QString Title, DcTitle, Date, Link, Guid, Description;
};

// The link an Atom link element stands for: the alternate page.
bool IsAlternateLink(const QXmlStreamAttributes& attributes)
{
    const QStringView rel = attributes.value(QStringLiteral("rel"));
    return rel.isEmpty() || rel == u"alternate";
}

void ReadItemField(QXmlStreamReader& xml, TItem& item)
{
    const QStringView name = xml.name();
    const QStringView uri = xml.namespaceUri();
    if (IsDublinCore(uri)) {
        if (name == u"title")
            item.DcTitle = PlainText(ReadText(xml));
        else if (name == u"date" && item.Date.isEmpty())
            item.Date = CollapseBlanks(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        else
            xml.skipCurrentElement();
        return;
    }
    if (!IsFeedNamespace(uri)) {
        xml.skipCurrentElement();
        return;
    }
    if (name == u"title") {
        item.Title = PlainText(ReadText(xml));
    } else if (name == u"link") {
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString href = attributes.value(QStringLiteral("href")).toString();
        const bool alternate = IsAlternateLink(attributes);
        const QString text = CollapseBlanks(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        if (item.Link.isEmpty() && alternate)
            item.Link = href.isEmpty() ? text : href.trimmed();
    } else if (name == u"guid" && xml.attributes().value(QStringLiteral("isPermaLink")) == u"false") {
        xml.skipCurrentElement();
    } else if (name == u"guid" || name == u"id") {
        item.Guid = CollapseBlanks(xml.readElementText(QXmlStreamReader::IncludeChildElements));
    } else if (name == u"pubDate" || name == u"updated" || name == u"published" || name == u"modified"
               || name == u"issued") {
        const QString date = CollapseBlanks(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        if (item.Date.isEmpty())
            item.Date = date;
    } else if (name == u"description" || name == u"summary" || name == u"content") {
        const QString description = text::ShownText(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        if (item.Description.isEmpty())
            item.Description = description;
    } else {
        xml.skipCurrentElement();
    }
}

TItem ReadItem(QXmlStreamReader& xml)
{
    TItem item;
    while (xml.readNextStartElement())
        ReadItemField(xml, item);
    return item;
}

bool IsItem(const QXmlStreamReader& xml)
{
    return (xml.name() == u"item" || xml.name() == u"entry") && IsFeedNamespace(xml.namespaceUri());
}

} // namespace

bool ParseNewsFeed(const QString& document, const QString& url, QStringList& list)
{
    list.clear();
    // A byte-order mark the decoder kept is no part of the document.
    QString text = document.startsWith(QChar(0xFEFF)) ? document.mid(1) : document;
    // Blank lines before the declaration are common, and no reason to
    // refuse the feed.
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    text.remove(0, lead);
    QXmlStreamReader xml(RepairReferences(text));
    QString feedName;
    bool nameSeen = false;
    std::vector<TItem> items;
    int depth = 0;
    // Every dialect puts its items below the root: RSS 2.0 in the channel,
    // RSS 1.0 beside it, Atom at the top. The feed's name is the first title
    // outside an item, as the channel's or the feed's own comes first.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (depth == 0 && xml.name() != u"rss" && xml.name() != u"RDF" && xml.name() != u"feed"
            && xml.name() != u"channel")
            return false; // an HTML page or any other document
        ++depth;
        if (IsItem(xml) && depth > 1) {
            TItem item = ReadItem(xml);
            --depth;
            // An item the document breaks off in is not whole.
            if (!xml.hasError())
                items.push_back(std::move(item));
        } else if (!nameSeen && xml.name() == u"title" && IsFeedNamespace(xml.namespaceUri())) {
            feedName = PlainText(ReadText(xml));
            nameSeen = true;
            --depth;
        } else if (xml.name() == u"image" || xml.name() == u"textinput" || xml.name() == u"textInput"
                   || xml.name() == u"source" || xml.name() == u"author") {
            // Their titles name a picture, a search box or another feed.
            xml.skipCurrentElement();
            --depth;
        }
    }
    // A document that breaks off keeps the items read before the break, as
    // feed readers do.
    if (feedName.isEmpty())
        feedName = url;
    for (const TItem& item : items) {
        const QString title = item.Title.isEmpty() ? item.DcTitle : item.Title;
        if (!title.isEmpty())
            list.append(NewsLine(feedName, title, item.Date, item.Link.isEmpty() ? item.Guid : item.Link,
                                 item.Description));
    }
    return !list.isEmpty();
}

QStringList Headlines(const QStringList& lines)
{
    QStringList titles;
    for (const QString& line : lines) {
        const QString title = text::TagValue(line, QStringLiteral("title"));
        if (title.size() < MinHeadlineChars || title.size() > MaxHeadlineChars)
            continue;
        titles << title;
        if (titles.size() == MaxHeadlines)
            break;
    }
    return titles;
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
