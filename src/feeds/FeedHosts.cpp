#include "feeds/FeedHosts.h"

#include "net/NetLog.h"

namespace feeds {
namespace {

// A testing aid: KIVORA_FEED_HOST ("http://127.0.0.1:8080") answers every
// feed in place of the built-in hosts, so that the whole program can be
// tried against a local stand-in. Read once, at the first request.
void ApplyFeedHostFromEnvironment(TFeedHosts& hosts)
{
    QString host = qEnvironmentVariable("KIVORA_FEED_HOST");
    if (host.isEmpty())
        return;
    if (!host.startsWith(QLatin1String("http://")) && !host.startsWith(QLatin1String("https://"))) {
        qCWarning(lcNet) << "KIVORA_FEED_HOST is not an http address; the built-in hosts stay:" << host;
        return;
    }
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    hosts.Weather = hosts.TimeZone = hosts.Geocoding = hosts.Forecast = hosts.MakerSite = host;
}

} // namespace

TFeedHosts& FeedHosts()
{
    // The maker's site has no public address yet; a reserved name never
    // resolves, so the ad line stays as it is and the version check gives 0
    // instead of asking someone else's server.
    static TFeedHosts hosts = [] {
        TFeedHosts h {
            .WeatherService = TWeatherService::OpenMeteo,
            .Weather = QStringLiteral("http://www.google.com"),
            .TimeZone = QStringLiteral("http://www.worldweatheronline.com"),
            .Geocoding = QStringLiteral("https://geocoding-api.open-meteo.com"),
            .Forecast = QStringLiteral("https://api.open-meteo.com"),
            .MakerSite = QStringLiteral("https://kivora.example"),
        };
        ApplyFeedHostFromEnvironment(h);
        return h;
    }();
    return hosts;
}

} // namespace feeds
