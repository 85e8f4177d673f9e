#pragma once
#include <QString>
#include <QStringList>

// The RSS news reader: an RSS 2.0 document becomes one NewsLine per item,
// cut out with first-occurrence substring searches and no XML parser.
namespace net {
class HttpClient;
struct HttpResponse;
}

namespace feeds {

// WrapTag(feedName, "maintitle") + the item's title, pubDate, link and
// description, each wrapped in its own tag, without separators.
QString NewsLine(const QString& feedName, const QString& title, const QString& date, const QString& link,
                 const QString& description);

// The text between the first "<![CDATA[" and the first "]]>" when the value
// opens a CDATA section (empty when it never closes it); the value itself
// otherwise.
QString UnwrapCData(const QString& value);

// Fills list (cleared first) with the NewsLines of a downloaded document;
// true when there is at least one. A text without "<?xml" (in any letter
// case) gives none, and so does one whose items are not bare <item>
// elements (RDF items with attributes, Atom entries).
bool ParseNewsFeed(const QString& text, const QString& url, QStringList& list);

// Downloads url (redirects followed, no cookies) and parses it. A failed
// download (no answer, an error status, an answer too large or too slow)
// gives false and leaves the list as it was.
bool ReadNewsFeed(const QString& url, QStringList& list);
// The same with a client of the caller's, which must follow redirects.
bool ReadNewsFeed(net::HttpClient& client, const QString& url, QStringList& list);
// The same, handing back the download's answer, which tells a failed
// download (Ok false) from a document without news.
bool ReadNewsFeed(net::HttpClient& client, const QString& url, QStringList& list, net::HttpResponse& download);

} // namespace feeds
