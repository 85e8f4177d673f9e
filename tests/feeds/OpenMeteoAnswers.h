/*
 * Inline functions that return JSON bodies for tests to serve. There are two geocoding answers
 * with one result each, one answer with no results, and a forecast built from parameters.
 * ForecastJson sets the current temperature, humidity and WMO code, plus one daily time and code
 * per entry of daily starting at first. The current time, coordinates, units and UTC offset stay
 * fixed.
 */
#pragma once
// Answers of Open-Meteo's geocoding and forecast APIs as tests serve them,
// written after the shape its documentation gives.
#include <QByteArray>
#include <QDate>

#include <vector>

namespace testfeeds {

inline QByteArray SeoulGeocoding()
{
    return R"({"results":[{"id":1835848,"name":"Seoul","latitude":37.566,"longitude":126.9784,"elevation":38.0,)"
           R"("feature_code":"PPLC","country_code":"KR","admin1_id":1835847,"timezone":"Asia/Seoul",)"
           R"("population":10349312,"country_id":1835841,"country":"South Korea","admin1":"Seoul"}],)"
           R"("generationtime_ms":0.7010269})";
}

inline QByteArray NewYorkGeocoding()
{
    return R"({"results":[{"id":5128581,"name":"New York","latitude":40.71427,"longitude":-74.00597,)"
           R"("elevation":10.0,"feature_code":"PPL","country_code":"US","admin1_id":5128638,)"
           R"("timezone":"America/New_York","population":8175133,"postcodes":["10001","10002"],)"
           R"("country_id":6252001,"country":"United States","admin1":"New York"}],"generationtime_ms":1.1})";
}

// No "results" key at all, which is how an unknown name is answered.
inline QByteArray NoPlaceGeocoding() { return R"({"generationtime_ms":0.4529953})"; }

// A week from first, with one WMO code per day.
inline QByteArray ForecastJson(double temperature, int humidity, int code, const QDate& first, const std::vector<int>& daily,
                           const char* zone = "Asia/Seoul")
{
    // times and codes are comma-joined in the same order, so index i of each array describes the
    // same day.
    QByteArray times, codes;
    for (size_t i = 0; i < daily.size(); ++i) {
        // For example, first 2011-10-28 with two codes gives "\"2011-10-28\",\"2011-10-29\"". The
        // comma is added only before entries after the first.
        times += (i ? "," : "") + ('"' + first.addDays(qint64(i)).toString(Qt::ISODate).toLatin1() + '"');
        codes += (i ? "," : "") + QByteArray::number(daily[i]);
    }
    // Only the timezone string follows zone. utc_offset_seconds and timezone_abbreviation stay at
    // Seoul's values whatever zone is passed.
    return R"({"latitude":37.55,"longitude":127.0,"generationtime_ms":0.0629425,"utc_offset_seconds":32400,)"
           R"("timezone":")" + QByteArray(zone) + R"(","timezone_abbreviation":"KST","elevation":38.0,)"
           R"("current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"°C",)"
           R"("relative_humidity_2m":"%","weather_code":"wmo code"},)"
           R"("current":{"time":"2011-10-28T14:30","interval":900,"temperature_2m":)" + QByteArray::number(temperature)
        + R"(,"relative_humidity_2m":)" + QByteArray::number(humidity) + R"(,"weather_code":)" + QByteArray::number(code)
        + R"(},"daily_units":{"time":"iso8601","weather_code":"wmo code"},)"
          R"("daily":{"time":[)" + times + R"(],"weather_code":[)" + codes + "]}}";
}

} // namespace testfeeds
