#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// A weather source in front of Open-Meteo (free, no account): the city is
// geocoded, its forecast fetched as JSON and turned into the XML shape the
// weather feed reads, so the weather parser stays the same for every
// service. The city's local time comes from the system's time-zone
// database, without a request.
namespace feeds {

struct TPlace {
    QString Name;     // "Seoul, Seoul, South Korea"
    double Latitude = 0;
    double Longitude = 0;
    QString TimeZone; // IANA name, "Asia/Seoul"
};

// "/v1/search?name=<city>&count=1&language=en&format=json", the name
// percent-encoded.
QString GeocodingPath(const QString& city);
// "/v1/forecast?latitude=..&longitude=..&current=...&daily=weather_code&timezone=auto&forecast_days=7".
QString ForecastPath(const TPlace& place);

enum class GeocodeStatus { Found, NotFound, Malformed };
struct TGeocodeResult {
    GeocodeStatus Status = GeocodeStatus::Malformed;
    TPlace Place;
    QString Error; // why Malformed
};
// results[0] of a geocoding answer; NotFound when there are no results.
TGeocodeResult ParseGeocoding(const QByteArray& json);

// The condition text of the weather feed for a WMO weather code; empty for
// a code the table has no text for.
QString WmoCondition(int code);

// The forecast answer as the weather feed's XML: the city element, current
// conditions with temp_c and "Humidity: N%", and one forecast element per
// day. Nothing (and the reason in error) when the answer is not a forecast.
std::optional<QString> ForecastToWeatherXml(const QByteArray& json, const TPlace& place, QString* error = nullptr);

// The XML answer for a city the geocoder does not know: no current
// conditions, so the screen shows "알수없음".
QString UnknownCityXml();

// "yyyy-MM-dd HH:mm" in the zone at the given moment; empty for a zone this
// system does not know.
QString LocalTimeAt(const QString& timeZone, const QDateTime& moment);

} // namespace feeds
