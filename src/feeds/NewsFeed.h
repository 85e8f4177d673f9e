#pragma once
#include <QString>
#include <QStringList>

// The news reader: an RSS 0.9x/1.0/2.0 or Atom document becomes one NewsLine
// per item, read with an XML parser that forgives what feed readers forgive
// (HTML entity names, a bare "&", a document that breaks off).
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
// true when there is at least one. Titles and the feed's name are plain
// text: references decoded, markup removed, blanks collapsed and trimmed.
// An item without a title gives no line; a document that is not a feed
// (an HTML page) gives none; one that breaks off gives the items before the
// break.
bool ParseNewsFeed(const QString& text, const QString& url, QStringList& list);

// The headlines the screen shows: the titles of 10 to 29 characters, at
// most seven, in the feed's order.
constexpr int MinHeadlineChars = 10;
constexpr int MaxHeadlineChars = 29;
constexpr int MaxHeadlines = 7;
QStringList Headlines(const QStringList& lines);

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
