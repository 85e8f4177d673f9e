/*
 * Builds the request paths for Open-Meteo's geocoding and forecast services and reads their JSON
 * answers. ParseGeocoding yields a TPlace whose coordinates go into ForecastPath and whose time
 * zone goes to LocalTimeAt. ForecastToWeatherXml then rewrites the forecast answer, with that
 * place's name, as the XML the weather feed reads, mapping WMO codes to its English condition
 * texts. AttributeText and WholeNumber keep what is written there escaped and in range.
 */
#include "feeds/OpenMeteo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace feeds {

namespace {

// Values go into data attributes that are cut out by substring search, so
// nothing in them may look like markup or end the attribute.
QString AttributeText(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        default:
            // Characters below 32, tabs and line ends among them, are dropped rather than escaped.
            if (c.unicode() >= 32)
                out += c;
        }
    }
    return out;
}

QString Coordinate(double value)
{
    // Four decimals in fixed notation, never exponent form: 37.56667 gives "37.5667".
    return QString::number(value, 'f', 4);
}

// A whole number from a JSON value within [low, high]; nothing otherwise.
std::optional<long> WholeNumber(const QJsonValue& value, double low, double high)
{
    if (!value.isDouble())
        return std::nullopt;
    const double v = value.toDouble();
    // NaN and infinities fail before the range test, so lrint only sees values it can represent; a
    // temperature of 150 is dropped.
    if (!std::isfinite(v) || v < low || v > high)
        return std::nullopt;
    return std::lrint(v); // halves to even, as the program rounds everywhere
}

} // namespace

QString GeocodingPath(const QString& city)
{
    // Blanks at either end are trimmed first. The name is then encoded as UTF-8, with every byte
    // outside letters, digits and -._~ percent-encoded, and a space becomes %20.
    return QStringLiteral("/v1/search?name=") + QString::fromLatin1(QUrl::toPercentEncoding(city.trimmed()))
        + QStringLiteral("&count=1&language=en&format=json");
}

QString ForecastPath(const TPlace& place)
{
    return QStringLiteral("/v1/forecast?latitude=") + Coordinate(place.Latitude) + QStringLiteral("&longitude=")
        + Coordinate(place.Longitude)
        + QStringLiteral("&current=temperature_2m,relative_humidity_2m,weather_code&daily=weather_code"
                         "&timezone=auto&forecast_days=7");
}

TGeocodeResult ParseGeocoding(const QByteArray& json)
{
    TGeocodeResult result;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        result.Error = QStringLiteral("the geocoding answer is not JSON: %1").arg(parseError.errorString());
        return result;
    }
    const QJsonObject root = doc.object();
    // An answer with error set to true keeps the default Malformed status, with its reason cut to
    // 200 characters.
    if (root.value(QStringLiteral("error")).toBool()) {
        result.Error = QStringLiteral("the geocoding service refused: %1").arg(root.value(QStringLiteral("reason")).toString().left(200));
        return result;
    }
    const QJsonValue results = root.value(QStringLiteral("results"));
    // Only a missing results key or an empty array means NotFound. Results of any other non-array
    // type reach the check below, which rejects them.
    if (results.isUndefined() || (results.isArray() && results.toArray().isEmpty())) {
        result.Status = GeocodeStatus::NotFound;
        return result;
    }
    const QJsonObject first = results.toArray().at(0).toObject();
    const QJsonValue lat = first.value(QStringLiteral("latitude"));
    const QJsonValue lon = first.value(QStringLiteral("longitude"));
    // A first result without numeric coordinates, or with a latitude beyond ±90 or a longitude
    // beyond ±180, is Malformed.
    if (!results.isArray() || !lat.isDouble() || !lon.isDouble() || std::abs(lat.toDouble()) > 90
        || std::abs(lon.toDouble()) > 180) {
        result.Error = QStringLiteral("the geocoding answer has no usable place");
        return result;
    }
    result.Status = GeocodeStatus::Found;
    result.Place.Latitude = lat.toDouble();
    result.Place.Longitude = lon.toDouble();
    // The zone stays empty when the result has none, and LocalTimeAt then gives empty text.
    result.Place.TimeZone = first.value(QStringLiteral("timezone")).toString();
    QStringList name;
    // Parts are trimmed, cut to 60 characters and taken only when new: name "Seoul", admin1
    // "Seoul" and country "South Korea" give "Seoul, South Korea".
    for (const char* key : { "name", "admin1", "country" }) {
        const QString part = first.value(QLatin1String(key)).toString().trimmed().left(60);
        if (!part.isEmpty() && !name.contains(part))
            name << part;
    }
    result.Place.Name = name.join(QStringLiteral(", "));
    return result;
}

QString WmoCondition(int code)
{
    // Drizzle and showers come and go: "Chance of Rain" (한때 비); rain
    // that sets in, freezing rain included: "Rain".
    if (code == 0)
        return QStringLiteral("Clear");
    if (code == 1)
        return QStringLiteral("Mostly Clear");
    if (code == 2)
        return QStringLiteral("Partly Cloudy");
    if (code == 3)
        return QStringLiteral("Cloudy");
    if (code == 45 || code == 48)
        return QStringLiteral("Haze");
    if ((code >= 51 && code <= 57) || (code >= 80 && code <= 82))
        return QStringLiteral("Chance of Rain");
    if (code >= 61 && code <= 67)
        return QStringLiteral("Rain");
    if ((code >= 71 && code <= 77) || code == 85 || code == 86)
        return QStringLiteral("Snow");
    if (code >= 95 && code <= 99)
        return QStringLiteral("Thunderstorm");
    // Any other code, 4 to 44 or 90 for instance, gives empty text, which ConditionIndex takes for
    // a day without data.
    return {};
}

std::optional<QString> ForecastToWeatherXml(const QByteArray& json, const TPlace& place, QString* error)
{
    // The reason is written only when the caller passed an error pointer.
    const auto fail = [error](const QString& why) -> std::optional<QString> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("the forecast answer is not JSON: %1").arg(parseError.errorString()));
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("error")).toBool())
        return fail(QStringLiteral("the forecast service refused: %1").arg(root.value(QStringLiteral("reason")).toString().left(200)));
    const QJsonValue currentValue = root.value(QStringLiteral("current"));
    // Only current is required; a missing daily object gives empty arrays and so no forecast
    // elements.
    if (!currentValue.isObject())
        return fail(QStringLiteral("the forecast answer has no current weather"));
    const QJsonObject current = currentValue.toObject();

    // Values out of any earthly range are left out, as a missing element.
    const std::optional<long> temp = WholeNumber(current.value(QStringLiteral("temperature_2m")), -100, 100);
    const std::optional<long> humidity = WholeNumber(current.value(QStringLiteral("relative_humidity_2m")), 0, 100);
    const std::optional<long> code = WholeNumber(current.value(QStringLiteral("weather_code")), 0, 99);

    // The condition element is written even without a usable code, with empty data, whereas temp_c
    // and humidity are left out when absent.
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><xml_api_reply version=\"1\"><weather>"
                                 "<forecast_information><city data=\"%1\"/></forecast_information>"
                                 "<current_conditions><condition data=\"%2\"/>")
                      .arg(AttributeText(place.Name), code ? WmoCondition(int(*code)) : QString());
    if (temp)
        xml += QStringLiteral("<temp_c data=\"%1\"/>").arg(*temp);
    if (humidity)
        xml += QStringLiteral("<humidity data=\"Humidity: %1%\"/>").arg(*humidity);
    xml += QStringLiteral("</current_conditions>");

    // Monday comes first to match QDate::dayOfWeek's Monday 1 to Sunday 7, hence the index
    // dayOfWeek() - 1.
    static const char* const days[] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    const QJsonObject daily = root.value(QStringLiteral("daily")).toObject();
    const QJsonArray times = daily.value(QStringLiteral("time")).toArray();
    const QJsonArray codes = daily.value(QStringLiteral("weather_code")).toArray();
    // A week at most: more days would only overwrite the same weekdays.
    for (qsizetype i = 0; i < std::min<qsizetype>({ times.size(), codes.size(), 7 }); ++i) {
        // A day whose date is not ISO yyyy-MM-dd is skipped; a Friday, dayOfWeek 5, takes days[4],
        // "Fri".
        const QDate date = QDate::fromString(times.at(i).toString(), Qt::ISODate);
        const std::optional<long> dayCode = WholeNumber(codes.at(i), 0, 99);
        if (!date.isValid())
            continue;
        xml += QStringLiteral("<forecast_conditions><day_of_week data=\"%1\"/><condition data=\"%2\"/></forecast_conditions>")
                   .arg(QLatin1String(days[date.dayOfWeek() - 1]), dayCode ? WmoCondition(int(*dayCode)) : QString());
    }
    return xml + QStringLiteral("</weather></xml_api_reply>");
}

QString UnknownCityXml()
{
    // ReadWeather decides on the blank current_conditions value, not on problem_cause.
    return QStringLiteral("<?xml version=\"1.0\"?><xml_api_reply version=\"1\"><weather><problem_cause data=\"\"/>"
                          "</weather></xml_api_reply>");
}

QString LocalTimeAt(const QString& timeZone, const QDateTime& moment)
{
    // An empty or unknown id gives empty text before any conversion is tried.
    const QByteArray id = timeZone.toLatin1();
    if (id.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(id))
        return {};
    // The moment is converted, not relabelled: 05:35 UTC in Asia/Seoul gives a time of 14:35.
    return moment.toTimeZone(QTimeZone(id)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace feeds
