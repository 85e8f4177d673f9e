/*
 * Tests the weather parsing on hand-built XML: the request path, the city, temperature and
 * humidity values, the mapping of English conditions to a table row and a Korean text, the filling
 * of per-weekday conditions from the forecast, and the screen's view made by ReadWeather.
 * TWeekdayConditions is indexed from 0 for Sunday to 6 for Saturday and is handed in by the
 * caller. It keeps its values between calls, so a later answer overwrites only the days it names.
 */
#include "feeds/Weather.h"

#include "WeatherAnswers.h"

#include <gtest/gtest.h>

using namespace feeds;
using testfeeds::Forecast;
using testfeeds::WeatherXml;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// 2011-10-28 was a Friday.
const QDate Friday(2011, 10, 28);
const QDate Saturday(2011, 10, 29);
const QDate Sunday(2011, 10, 30);

} // namespace

TEST(WeatherFeed, RequestPathEscapesSpacesOnly)
{
    // Only spaces become %20: the ampersand passes unchanged, and two spaces give two escapes.
    EXPECT_EQ(WeatherRequestPath(U("new york")), U("/ig/api?weather=new%20york&hl=en"));
    EXPECT_EQ(WeatherRequestPath(U("seoul")), U("/ig/api?weather=seoul&hl=en"));
    EXPECT_EQ(WeatherRequestPath(U("a&b  c")), U("/ig/api?weather=a&b%20%20c&hl=en"));
}

TEST(WeatherFeed, DataValues)
{
    struct Case {
        const char* xml;
        const char* city;
        const char* temp;
        const char* humidity;
    };
    // CityData keeps the text before the first comma, a leading space included; TempCData trims;
    // HumidityData drops the "Humidity:" prefix and keeps what comes before the first comma,
    // trimmed, so "Humidity:  7%, dry" gives 7%.
    const Case cases[] = {
        { "<city data=\"Seoul, Seoul\"/><temp_c data=\"3\"/><humidity data=\"Humidity: 55%\"/>", "Seoul", "3", "55%" },
        { "<city data=\" New York,NY\"/><temp_c data=\" -4 \"/><humidity data=\"Humidity:  7%, dry\"/>", " New York", "-4", "7%" },
        // The first element counts: the one of the current conditions.
        { "<temp_c data=\"1\"/><temp_c data=\"2\"/>", "", "1", "" },
        // An element that is never closed as the service closes it gives empty.
        { "<city data=\"Busan\"><temp_c data=\"5\"></temp_c><humidity data=\"55%\">", "", "", "" },
        { "<humidity data=\"Humidity: 55%\"", "", "", "" },
        { "", "", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(CityData(U(c.xml)), U(c.city));
        EXPECT_EQ(TempCData(U(c.xml)), U(c.temp));
        EXPECT_EQ(HumidityData(U(c.xml)), U(c.humidity));
    }
}

TEST(WeatherFeed, ConditionIndexMatchesExactly)
{
    // Matching is whole-text and case-sensitive: lower case and a trailing space both fall to row
    // 1, while only an empty text gives 0.
    EXPECT_EQ(ConditionIndex(U("Clear")), 1);
    EXPECT_EQ(ConditionIndex(U("Partly Cloudy")), 8);
    EXPECT_EQ(ConditionIndex(U("Snow")), 15);
    EXPECT_EQ(ConditionIndex(U("mostly sunny")), 1);
    EXPECT_EQ(ConditionIndex(U("Rain ")), 1);
    EXPECT_EQ(ConditionIndex(QString()), 0);
    // Row 0 has no Korean text.
    EXPECT_EQ(KoreanCondition(0), QString());
    EXPECT_EQ(KoreanCondition(ConditionIndex(U("Thunderstorm"))), U("뇌우"));
    // Every table entry maps back to its own row, so no English text appears twice in a way that
    // would hide a later row.
    for (const TConditionRow& row : ConditionTable)
        EXPECT_EQ(ConditionIndex(U(row.English)), row.Row) << row.English;
    // Rows 3 and 1 give the same Korean text.
    EXPECT_EQ(KoreanCondition(3), KoreanCondition(1));
}

TEST(WeatherFeed, ForecastFillsOnlyTheWeekdaysItNames)
{
    TWeekdayConditions conditions;
    conditions[0] = U("Snow"); // Sunday, from an earlier answer
    // Only capitalised three-letter names count, so "Fr" and "fri" are ignored and Friday keeps
    // Rain; Thursday is never named.
    ParseForecast(WeatherXml(U("Seoul"), U("3"), U("55%"),
                             { { "Fri", "Rain" }, { "Sat", "Cloudy" }, { "Mon", "Haze" }, { "Fr", "Sunny" },
                               { "fri", "Sunny" }, { "Tue", "Chance of Rain and Thunderstorms" } }),
                  conditions);
    EXPECT_EQ(conditions[5], U("Rain"));
    EXPECT_EQ(conditions[6], U("Cloudy"));
    EXPECT_EQ(conditions[1], U("Haze"));
    // Sunday keeps its earlier value, since this answer does not name it.
    EXPECT_EQ(conditions[0], U("Snow"));
    EXPECT_EQ(conditions[2], U("Chance of Rain and T")); // 20 bytes
    EXPECT_EQ(conditions[3], QString());

    // A closing tag before any opening one, and one without its opening.
    TWeekdayConditions odd;
    ParseForecast(U("</forecast_conditions><forecast_conditions><day_of_week data=\"Sun\"/><condition data=\"Fair\"/>"
                    "</forecast_conditions><day_of_week data=\"Mon\"/><condition data=\"Haze\"/></forecast_conditions>"),
                  odd);
    // Sunday comes from the one well-formed block; the Monday elements after it have no opening
    // tag and are not read.
    EXPECT_EQ(odd[0], U("Fair"));
    EXPECT_EQ(odd[1], QString());

    // Korean text is cut by its code-page bytes, never inside a character.
    TWeekdayConditions korean;
    ParseForecast(U("<forecast_conditions><day_of_week data=\"Wed\"/><condition data=\"맑고 흐리고 비오고 눈오고\"/>"
                    "</forecast_conditions>"),
                  korean);
    // The limit of 20 is counted in code page 949: "맑고 " is 5 bytes, and each of the next two
    // words with its space is 7 bytes, 19 in all; the next syllable would make 21, so the cut
    // falls before it and keeps the trailing space.
    EXPECT_EQ(korean[3], U("맑고 흐리고 비오고 "));
}

TEST(WeatherFeed, WhatTheScreenShows)
{
    struct Case {
        const char* name;
        QDate today;
        std::vector<Forecast> days;
        const char* todayText;
        const char* tomorrowText;
        int row;
    };
    // row is today's table row, 0 when today has no text. The tomorrow text is worded differently
    // when its Korean text equals today's, as Clear and Sunny do; Saturday wraps round to Sunday;
    // "Partly Cloudy Partly Cloudy" is cut to 20 bytes, matches no entry and so gives row 1.
    const Case cases[] = {
        { "rain and rain", Friday, { { "Fri", "Rain" }, { "Sat", "Rain" } }, "오늘은 비", "내일도 비", 9 },
        { "rain then snow", Friday, { { "Fri", "Rain" }, { "Sat", "Snow" } }, "오늘은 비", "내일은 눈", 9 },
        { "clear then sunny share their text", Friday, { { "Fri", "Clear" }, { "Sat", "Sunny" } }, "오늘은 맑음", "내일도 맑음", 1 },
        { "Saturday is followed by Sunday", Saturday, { { "Sat", "Haze" }, { "Sun", "Thunderstorm" }, { "Fri", "Haze" } }, "오늘은 안개", "내일은 뇌우", 14 },
        { "today missing shows no condition", Sunday, { { "Mon", "Cloudy" } }, "", "내일은 흐림", 0 },
        { "tomorrow missing shows no condition", Sunday, { { "Sun", "Cloudy" } }, "오늘은 흐림", "", 6 },
        { "a day the service has no text for", Friday, { { "Fri", "" }, { "Sat", "Thunderstorm" } }, "", "내일은 뇌우", 0 },
        { "lower case gives row 1", Friday, { { "Fri", "mostly sunny" }, { "Sat", "Partly Cloudy" } }, "오늘은 맑음", "내일은 약간 흐림", 1 },
        { "a cut condition gives row 1", Friday, { { "Fri", "Partly Cloudy Partly Cloudy" } }, "오늘은 맑음", "", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh array for each case, so no case sees another case's days.
        TWeekdayConditions conditions;
        const TWeatherView view = ReadWeather(WeatherXml(U("Seoul, Seoul"), U("3"), U("55%"), c.days), U("서울"),
                                              c.today, conditions);
        EXPECT_TRUE(view.HasCurrent);
        // The city line uses the caller's label and not the city the service sent.
        EXPECT_EQ(view.CityLine, U("서울 날씨"));
        EXPECT_EQ(view.Today, U(c.todayText));
        EXPECT_EQ(view.Tomorrow, U(c.tomorrowText));
        EXPECT_EQ(view.TodayRow, c.row);
        EXPECT_EQ(view.Temperature, U("기온 : 3°C"));
        EXPECT_EQ(view.Humidity, U("습도 : 55%"));
    }
}

TEST(WeatherFeed, CityAndMissingValues)
{
    TWeekdayConditions conditions;
    // No city element: the label's name is not shown, the word is.
    TWeatherView view = ReadWeather(U("<current_conditions><condition data=\"Clear\"/></current_conditions>"),
                                    U("서울"), Friday, conditions);
    // Without a city element the label is dropped, but the line keeps its word; temperature and
    // humidity keep their surrounding words around empty values.
    EXPECT_EQ(view.CityLine, U(" 날씨"));
    EXPECT_EQ(view.Temperature, U("기온 : °C"));
    EXPECT_EQ(view.Humidity, U("습도 : "));
}

TEST(WeatherFeed, NoCurrentConditionsGiveFourUnknownsAndKeepTheForecast)
{
    const QString unknown = U("알수없음");
    // Four answers without usable current conditions: the generated XML with them turned off, a
    // problem answer, an element holding only whitespace, and an empty text.
    for (const QString& xml : { WeatherXml(U("Nowhere"), U("3"), U("55%"), { { "Fri", "Rain" } }, false),
                                U("<xml_api_reply><weather><problem_cause data=\"\"/></weather></xml_api_reply>"),
                                U("<current_conditions> \r\n</current_conditions>"), QString() }) {
        SCOPED_TRACE(xml.toStdString());
        TWeekdayConditions conditions;
        // The first answer names Friday with Rain, yet this Snow has to survive: without current
        // conditions the forecast is not applied.
        conditions[5] = U("Snow");
        const TWeatherView view = ReadWeather(xml, U("서울"), Friday, conditions);
        EXPECT_FALSE(view.HasCurrent);
        EXPECT_EQ(view.Today, unknown);
        EXPECT_EQ(view.Temperature, unknown);
        EXPECT_EQ(view.Humidity, unknown);
        EXPECT_EQ(view.Tomorrow, unknown);
        EXPECT_EQ(conditions[5], U("Snow"));
    }
}

TEST(WeatherFeed, AnEarlierConditionOfTodayStaysWhenTheForecastLacksIt)
{
    TWeekdayConditions conditions;
    // The first call stores Friday's Snow in the shared array; the second names only Saturday, so
    // today is read from the stored Friday, and tomorrow's Snow matches it.
    ReadWeather(WeatherXml(U("Seoul"), U("3"), U("55%"), { { "Fri", "Snow" } }), U("서울"), Friday, conditions);
    const TWeatherView view =
        ReadWeather(WeatherXml(U("Seoul"), U("3"), U("55%"), { { "Sat", "Snow" } }), U("서울"), Friday, conditions);
    EXPECT_EQ(view.Today, U("오늘은 눈"));
    EXPECT_EQ(view.Tomorrow, U("내일도 눈"));
}
