#pragma once
#include <QString>

// Where the feeds come from, in one place. Each is a scheme and host
// ("http://host[:port]") without a trailing slash; the feeds append their
// own paths. Tests point them at a local server.
namespace feeds {

struct TFeedHosts {
    QString Weather;  // answers "/ig/api?weather=..." with the weather XML
    QString TimeZone; // answers "/feed/tz.ashx?..." with a localtime element
    QString MakerSite; // the ad line and the version file
};

TFeedHosts& FeedHosts();

} // namespace feeds
