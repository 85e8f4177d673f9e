#include "feeds/FeedHosts.h"

namespace feeds {

TFeedHosts& FeedHosts()
{
    // The maker's site has no public address yet; a reserved name never
    // resolves, so the ad line stays as it is and the version check gives 0
    // instead of asking someone else's server.
    static TFeedHosts hosts {
        .WeatherService = TWeatherService::OpenMeteo,
        .Weather = QStringLiteral("http://www.google.com"),
        .TimeZone = QStringLiteral("http://www.worldweatheronline.com"),
        .Geocoding = QStringLiteral("https://geocoding-api.open-meteo.com"),
        .Forecast = QStringLiteral("https://api.open-meteo.com"),
        .MakerSite = QStringLiteral("https://kivora.example"),
    };
    return hosts;
}

} // namespace feeds
