#pragma once
#include <QString>

// Where the feeds come from, in one place. Each host is a scheme and host
// ("http://host[:port]") without a trailing slash; the feeds append their
// own paths. Tests point them at a local server.
namespace feeds {

enum class TWeatherService {
    OpenMeteo, // Geocoding and Forecast; local time from the zone database
    XmlService, // Weather answers "/ig/api?weather=..." in XML, TimeZone the local time
};

struct TFeedHosts {
    TWeatherService WeatherService = TWeatherService::OpenMeteo;
    QString Weather;   // answers "/ig/api?weather=..." with the weather XML
    QString TimeZone;  // answers "/feed/tz.ashx?..." with a localtime element
    QString Geocoding; // Open-Meteo's geocoding API
    QString Forecast;  // Open-Meteo's forecast API
    QString MakerSite; // the ad line and the version file
};

TFeedHosts& FeedHosts();

} // namespace feeds
