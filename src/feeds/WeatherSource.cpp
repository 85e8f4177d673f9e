/*
 * Fetches a city's weather XML and local time through one HTTP client, choosing the XML service or
 * Open-Meteo by FeedHosts().WeatherService on every call. With Open-Meteo, Locate geocodes a city
 * once per run into places_, a not-found result included. OpenMeteoWeather then turns the forecast
 * into the same weather XML, and Weather keeps the last good XML per city in lastGood_ as a
 * fallback. The local helpers pack every outcome into a TSourceAnswer: success text, or an English
 * error, a Korean reason and the host involved.
 */
#include "feeds/WeatherSource.h"

#include "feeds/FeedHosts.h"
#include "feeds/LocalTime.h"
#include "feeds/Weather.h"
#include "net/FetchUrlText.h"
#include "net/HttpClient.h"

#include <QUrl>

namespace feeds {

namespace {

QString HostOf(const QString& url) { return QUrl(url).host(); }

// Aborted and Error come from the response, and Reason from the failure kind and HTTP status.
// Server is only the host part of url, so the screen names the server without path or query.
TSourceAnswer Failed(const net::HttpResponse& response, const QString& url)
{
    TSourceAnswer answer;
    answer.Aborted = response.Aborted;
    answer.Error = response.Error;
    answer.Reason = net::FailureText(response.Failure, response.Status);
    answer.Server = HostOf(url);
    return answer;
}

TSourceAnswer Success(const QString& text)
{
    TSourceAnswer answer;
    answer.Ok = true;
    answer.Text = text;
    return answer;
}

// The request succeeded but its body could not be read. Aborted stays false, so the screen shows
// this failure.
TSourceAnswer Unreadable(const QString& why, const QString& url)
{
    TSourceAnswer answer;
    answer.Error = why;
    answer.Reason = QString::fromUtf8("응답을 읽을 수 없습니다");
    answer.Server = HostOf(url);
    return answer;
}

} // namespace

bool WeatherSource::NeedsCredit()
{
    return FeedHosts().WeatherService == TWeatherService::OpenMeteo;
}

// A city stored as not found counts as already looked up and gives false. A blank city gives false
// because Locate answers it without a request.
bool WeatherSource::LocalTimeNeedsLookup(const QString& city) const
{
    return FeedHosts().WeatherService == TWeatherService::OpenMeteo && !city.trimmed().isEmpty()
        && places_.find(city) == places_.end();
}

// XML-service answers pass through with no fallback. With Open-Meteo, a non-aborted failure
// returns the city's kept XML as an Ok answer, so the screen shows the older weather instead of an
// error. An aborted answer is returned as it is, so the closing screen reports nothing.
TSourceAnswer WeatherSource::Weather(const QString& city)
{
    if (FeedHosts().WeatherService == TWeatherService::XmlService)
        return XmlWeather(city);
    TSourceAnswer answer = OpenMeteoWeather(city);
    if (answer.Ok) {
        lastGood_[city] = answer.Text;
    } else if (!answer.Aborted) {
        if (const auto kept = lastGood_.find(city); kept != lastGood_.end())
            return Success(kept->second);
    }
    return answer;
}

TSourceAnswer WeatherSource::XmlWeather(const QString& city)
{
    const QString url = FeedHosts().Weather + WeatherRequestPath(city);
    const net::HttpResponse response = client_.Get(url);
    if (!response.Ok)
        return Failed(response, url);
    return Success(net::ResponseText(response));
}

// The results come back through place and found. An Ok answer with empty text means the lookup is
// settled, a not-found city included. Only Found and NotFound are stored in places_. A transport
// failure or a malformed answer is not stored, so the next call asks the geocoder again.
TSourceAnswer WeatherSource::Locate(const QString& city, TPlace& place, bool& found)
{
    // No city set: nothing to look up, and nothing to ask the service.
    if (city.trimmed().isEmpty()) {
        found = false;
        return Success({});
    }
    if (const auto known = places_.find(city); known != places_.end()) {
        found = known->second.has_value();
        if (found)
            place = *known->second;
        return Success({});
    }
    const QString url = FeedHosts().Geocoding + GeocodingPath(city);
    const net::HttpResponse response = client_.Get(url);
    if (!response.Ok)
        return Failed(response, url);
    const TGeocodeResult result = ParseGeocoding(response.Body);
    switch (result.Status) {
    case GeocodeStatus::Malformed: return Unreadable(result.Error, url);
    case GeocodeStatus::NotFound:
        places_[city] = std::nullopt;
        found = false;
        return Success({});
    case GeocodeStatus::Found: break;
    }
    place = result.Place;
    places_[city] = place;
    found = true;
    return Success({});
}

TSourceAnswer WeatherSource::OpenMeteoWeather(const QString& city)
{
    TPlace place;
    bool found = false;
    const TSourceAnswer located = Locate(city, place, found);
    if (!located.Ok)
        return located;
    // An unknown city is not a failure. It gives the XML from UnknownCityXml, which the screen
    // reads like any other answer.
    if (!found)
        return Success(UnknownCityXml());
    const QString url = FeedHosts().Forecast + ForecastPath(place);
    const net::HttpResponse response = client_.Get(url);
    // The service explains a refusal in JSON with its error status.
    if (!response.Ok && (response.Status < 400 || response.Body.isEmpty()))
        return Failed(response, url);
    QString error;
    const std::optional<QString> xml = ForecastToWeatherXml(response.Body, place, &error);
    if (!xml) {
        // A refusal that was read is the service's own word on the failure.
        TSourceAnswer answer = response.Ok ? Unreadable(error, url) : Failed(response, url);
        answer.Error = error;
        return answer;
    }
    return Success(*xml);
}

// With the XML service, this is one time-zone request. With Open-Meteo, the time is computed from
// the geocoded place's time zone at now, with no request beyond a geocoding lookup that places_
// does not already hold. An unknown city gives an Ok answer with empty text.
TSourceAnswer WeatherSource::LocalTime(const QString& city, const QDateTime& now)
{
    if (FeedHosts().WeatherService == TWeatherService::XmlService) {
        const QString url = FeedHosts().TimeZone + TimeZoneRequestPath(city);
        const net::HttpResponse response = client_.Get(url);
        if (!response.Ok)
            return Failed(response, url);
        return Success(LocalTimeValue(net::ResponseText(response)));
    }
    TPlace place;
    bool found = false;
    const TSourceAnswer located = Locate(city, place, found);
    if (!located.Ok)
        return located;
    return Success(found ? LocalTimeAt(place.TimeZone, now) : QString());
}

} // namespace feeds
