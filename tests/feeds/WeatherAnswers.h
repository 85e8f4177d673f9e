/*
 * Builds the weather service's XML answers for tests: the city, the temperature and the humidity
 * go into a fixed document, then one forecast element is added per given day. The current
 * conditions can be left out, to model an answer without them.
 */
#pragma once
// Answers of the weather service as tests serve them.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace testfeeds {

struct Forecast {
    const char* day;       // "Sun" .. "Sat"
    const char* condition;
};

// The service's XML: a city element, current conditions with temp_c and
// humidity, and one forecast element per day.
inline QString WeatherXml(const QString& city, const QString& tempC, const QString& humidity,
                          const std::vector<Forecast>& days, bool current = true)
{
    // The city fills both the city and the postal code elements through %1; every other field is
    // fixed.
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><xml_api_reply version=\"1\"><weather module_id=\"0\" "
                                 "tab_id=\"0\" mobile_row=\"0\" mobile_zipped=\"1\" row=\"0\" section=\"0\" >"
                                 "<forecast_information><city data=\"%1\"/><postal_code data=\"%1\"/>"
                                 "<forecast_date data=\"2011-10-28\"/><unit_system data=\"US\"/></forecast_information>")
                      .arg(city);
    // Leaving the current conditions out yields an answer that still has its forecast.
    if (current)
        xml += QStringLiteral("<current_conditions><condition data=\"Clear\"/><temp_f data=\"37\"/><temp_c data=\"%1\"/>"
                              "<humidity data=\"Humidity: %2\"/><icon data=\"/ig/images/weather/sunny.gif\"/>"
                              "<wind_condition data=\"Wind: N at 2 mph\"/></current_conditions>")
                   .arg(tempC, humidity);
    for (const Forecast& f : days)
        xml += QStringLiteral("<forecast_conditions><day_of_week data=\"%1\"/><low data=\"30\"/><high data=\"50\"/>"
                              "<icon data=\"/ig/images/weather/rain.gif\"/><condition data=\"%2\"/></forecast_conditions>")
                   .arg(QLatin1String(f.day), QString::fromUtf8(f.condition));
    return xml + QStringLiteral("</weather></xml_api_reply>");
}

} // namespace testfeeds
