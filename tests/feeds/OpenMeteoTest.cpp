/*
 * Tests for the Open-Meteo layer, following the path data takes. GeocodingPath and ForecastPath
 * build request paths. ParseGeocoding turns a search answer into a status and a TPlace.
 * ForecastToWeatherXml turns a forecast for that place into weather XML, and ReadWeather reads
 * that XML for a given day and fills the weekday conditions. WmoCondition ties WMO codes to
 * ConditionTable, and LocalTimeAt turns an instant into local time by zone name.
 */
#include "feeds/OpenMeteo.h"
#include "feeds/Weather.h"

#include "OpenMeteoAnswers.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace feeds;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// 2011-10-28 fell on a Friday. It serves as both "today" and the first forecast day, matching the
// date in ForecastJson's current time.
const QDate Friday(2011, 10, 28);

} // namespace

TEST(OpenMeteo, Requests)
{
    // Spaces become %20, not "+".
    EXPECT_EQ(GeocodingPath(U("new york")), U("/v1/search?name=new%20york&count=1&language=en&format=json"));
    // Non-ASCII names are sent as percent-encoded UTF-8 bytes.
    EXPECT_EQ(GeocodingPath(U("서울")), U("/v1/search?name=%EC%84%9C%EC%9A%B8&count=1&language=en&format=json"));
    // "&", "=" and "#" are escaped, so a name cannot add query parameters or cut the query short.
    EXPECT_EQ(GeocodingPath(U("a&b=c#d")), U("/v1/search?name=a%26b%3Dc%23d&count=1&language=en&format=json"));
    TPlace place;
    place.Latitude = 37.566;
    place.Longitude = -126.9784;
    // Coordinates are printed with four decimals: 37.566 becomes "37.5660", and the minus sign is
    // kept. The place's name and zone do not enter the path.
    EXPECT_EQ(ForecastPath(place), U("/v1/forecast?latitude=37.5660&longitude=-126.9784&current=temperature_2m,"
                                     "relative_humidity_2m,weather_code&daily=weather_code&timezone=auto&forecast_days=7"));
}

TEST(OpenMeteo, Geocoding)
{
    TGeocodeResult seoul = ParseGeocoding(testfeeds::SeoulGeocoding());
    ASSERT_EQ(seoul.Status, GeocodeStatus::Found);
    EXPECT_EQ(seoul.Place.Name, U("Seoul, South Korea"));
    EXPECT_DOUBLE_EQ(seoul.Place.Latitude, 37.566);
    EXPECT_DOUBLE_EQ(seoul.Place.Longitude, 126.9784);
    EXPECT_EQ(seoul.Place.TimeZone, U("Asia/Seoul"));
    EXPECT_EQ(ParseGeocoding(testfeeds::NewYorkGeocoding()).Place.TimeZone, U("America/New_York"));

    struct Case {
        const char* json;
        GeocodeStatus status;
    };
    // A parsed answer with no results or an empty array counts as NotFound. An error object, a
    // string latitude, latitude 91, results as an object, an overflowing number, truncated JSON,
    // HTML, a top-level array and an empty body are all Malformed.
    const Case cases[] = {
        { R"({"generationtime_ms":0.45})", GeocodeStatus::NotFound },
        { R"({"results":[]})", GeocodeStatus::NotFound },
        { R"({"error":true,"reason":"Parameter count must be between 1 and 100."})", GeocodeStatus::Malformed },
        { R"({"results":[{"name":"X","latitude":"37","longitude":127}]})", GeocodeStatus::Malformed },
        { R"({"results":[{"name":"X","latitude":91,"longitude":127}]})", GeocodeStatus::Malformed },
        { R"({"results":{"name":"X"}})", GeocodeStatus::Malformed },
        { R"({"results":[{"name":"X","latitude":1e999,"longitude":127}]})", GeocodeStatus::Malformed },
        { R"({"results":[{"name":"X","lat)", GeocodeStatus::Malformed },
        { "<html>502 Bad Gateway</html>", GeocodeStatus::Malformed },
        { "[1,2]", GeocodeStatus::Malformed },
        { "", GeocodeStatus::Malformed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const TGeocodeResult r = ParseGeocoding(c.json);
        EXPECT_EQ(r.Status, c.status);
        // Error text is set for Malformed answers and empty otherwise.
        EXPECT_EQ(r.Error.isEmpty(), c.status != GeocodeStatus::Malformed);
    }
}

TEST(OpenMeteo, WmoCodesMapOntoTheConditionTable)
{
    struct Case {
        std::vector<int> codes;
        const char* condition;
    };
    const Case cases[] = {
        { { 0 }, "Clear" },
        { { 1 }, "Mostly Clear" },
        { { 2 }, "Partly Cloudy" },
        { { 3 }, "Cloudy" },
        { { 45, 48 }, "Haze" },
        { { 51, 53, 55, 56, 57, 80, 81, 82 }, "Chance of Rain" },
        { { 61, 63, 65, 66, 67 }, "Rain" },
        { { 71, 73, 75, 77, 85, 86 }, "Snow" },
        { { 95, 96, 99 }, "Thunderstorm" },
        { { 4, 44, 50, 68, 78, 90, 100, -1 }, "" },
    };
    for (const Case& c : cases) {
        for (const int code : c.codes) {
            SCOPED_TRACE(code);
            EXPECT_EQ(WmoCondition(code), U(c.condition));
            // Every text the mapping gives is one of the table's.
            if (*c.condition) {
                // One is subtracted from ConditionIndex before indexing ConditionTable, so the
                // index is taken as starting at one. The row found must carry the same English
                // text.
                EXPECT_EQ(U(ConditionTable[size_t(ConditionIndex(WmoCondition(code)) - 1)].English), WmoCondition(code));
            }
        }
    }
}

TEST(OpenMeteo, ForecastBecomesTheWeatherXmlTheParserReads)
{
    TPlace seoul = ParseGeocoding(testfeeds::SeoulGeocoding()).Place;
    // The daily codes run from Friday: Friday 0 (clear), Saturday 61 (rain), Sunday 3 (cloudy),
    // Monday 71 (snow), Tuesday 2, Wednesday 45 and Thursday 95. Current temperature 3.4 must show
    // as 3.
    const auto xml = ForecastToWeatherXml(testfeeds::ForecastJson(3.4, 55, 0, Friday, { 0, 61, 3, 71, 2, 45, 95 }), seoul);
    ASSERT_TRUE(xml.has_value());
    TWeekdayConditions conditions;
    const TWeatherView view = ReadWeather(*xml, U("서울"), Friday, conditions);
    // The city line comes from the name passed to ReadWeather, not from the place's English name.
    EXPECT_EQ(view.CityLine, U("서울 날씨"));
    EXPECT_EQ(view.Today, U("오늘은 맑음"));
    EXPECT_EQ(view.Temperature, U("기온 : 3°C"));
    EXPECT_EQ(view.Humidity, U("습도 : 55%"));
    EXPECT_EQ(view.Tomorrow, U("내일은 비"));
    // Friday first: every weekday of the week is filled.
    EXPECT_EQ(conditions[5], U("Clear"));
    EXPECT_EQ(conditions[6], U("Rain"));
    EXPECT_EQ(conditions[0], U("Cloudy"));
    EXPECT_EQ(conditions[4], U("Thunderstorm"));

    // Temperatures round to whole degrees, halves to even, below zero too.
    struct Case {
        double temp;
        const char* shown;
    };
    // -0.4 must show as 0 with no sign, and -2.6 rounds away to -3. The halves go to the even
    // neighbour: 24.5 becomes 24 and 25.5 becomes 26.
    for (const Case& c : { Case { -0.4, "기온 : 0°C" }, Case { -2.6, "기온 : -3°C" }, Case { 24.5, "기온 : 24°C" }, Case { 25.5, "기온 : 26°C" } }) {
        TWeekdayConditions w;
        const auto x = ForecastToWeatherXml(testfeeds::ForecastJson(c.temp, 40, 3, Friday, { 3 }), seoul);
        ASSERT_TRUE(x.has_value());
        EXPECT_EQ(ReadWeather(*x, U("서울"), Friday, w).Temperature, U(c.shown)) << c.temp;
    }
}

TEST(OpenMeteo, OddForecastAnswers)
{
    // A name that could end the attribute or open markup stays inside it.
    TPlace place;
    place.Name = U("A\"/><current_conditions>x</current_conditions>");
    TWeekdayConditions conditions;
    // The temperature is far out of range, the humidity is negative, the code is a string, the
    // second date does not parse and the last code is 1.5e9. Today's text still comes from the
    // first daily entry, 61.
    std::optional<QString> xml =
        ForecastToWeatherXml(R"({"current":{"temperature_2m":1e300,"relative_humidity_2m":-5,"weather_code":"0"},)"
                             R"("daily":{"time":["2011-10-28","not a date","2011-10-30"],"weather_code":[61,3,1.5e9]}})",
                             place);
    ASSERT_TRUE(xml.has_value());
    TWeatherView view = ReadWeather(*xml, U("서울"), Friday, conditions);
    EXPECT_TRUE(view.HasCurrent);
    EXPECT_EQ(view.Temperature, U("기온 : °C")); // out of range: left out
    EXPECT_EQ(view.Humidity, U("습도 : "));
    EXPECT_EQ(view.Today, U("오늘은 비"));
    // Index 0 is Sunday, 2011-10-30, whose code 1.5e9 matches no condition.
    EXPECT_EQ(conditions[0], QString()); // an out-of-range code gives no text
    EXPECT_EQ(CityData(*xml), U("A&quot;/&gt;&lt;current_conditions&gt;x&lt;/current_conditions&gt;"));

    QString error;
    // An error object, a missing current block, current as an array, truncated JSON and an empty
    // body must each give no XML and set the error text.
    for (const QByteArray& json : { QByteArray(R"({"error":true,"reason":"Latitude must be in range of -90 to 90°."})"),
                                    QByteArray(R"({"daily":{}})"), QByteArray(R"({"current":[1]})"), QByteArray("{\"cur"),
                                    QByteArray() }) {
        SCOPED_TRACE(json.constData());
        error.clear();
        EXPECT_FALSE(ForecastToWeatherXml(json, place, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
    TWeekdayConditions none;
    // The XML for an unknown city reads as having no current weather.
    EXPECT_FALSE(ReadWeather(UnknownCityXml(), U("서울"), Friday, none).HasCurrent);
}

// LocalTimeAt gives "yyyy-MM-dd HH:mm" in the named zone, or an empty string when the zone is
// unknown or empty. For example, 00:05 UTC is 09:05 in Seoul (UTC+9) and 20:05 the day before in
// New York on daylight time (UTC-4). 12:00 UTC in January is 07:00 in New York (UTC-5), and 15:30
// UTC on 31 December is already the next year in Seoul.
TEST(OpenMeteo, LocalTimeFromTheZoneDatabase)
{
    struct Case {
        const char* zone;
        QDateTime utc;
        const char* local;
    };
    const Case cases[] = {
        { "Asia/Seoul", QDateTime(QDate(2011, 10, 28), QTime(0, 5), Qt::UTC), "2011-10-28 09:05" },
        // Daylight saving time in New York until 6 November 2011, standard time in January.
        { "America/New_York", QDateTime(QDate(2011, 10, 28), QTime(0, 5), Qt::UTC), "2011-10-27 20:05" },
        { "America/New_York", QDateTime(QDate(2012, 1, 15), QTime(12, 0), Qt::UTC), "2012-01-15 07:00" },
        { "Asia/Seoul", QDateTime(QDate(2011, 12, 31), QTime(15, 30), Qt::UTC), "2012-01-01 00:30" },
        { "Not/AZone", QDateTime(QDate(2011, 10, 28), QTime(0, 5), Qt::UTC), "" },
        { "", QDateTime(QDate(2011, 10, 28), QTime(0, 5), Qt::UTC), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(LocalTimeAt(U(c.zone), c.utc), U(c.local));
        // The same moment given in another zone gives the same local time.
        EXPECT_EQ(LocalTimeAt(U(c.zone), c.utc.toTimeZone(QTimeZone("Europe/Berlin"))), U(c.local));
    }
}
