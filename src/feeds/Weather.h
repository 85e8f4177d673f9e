#pragma once
#include <QDate>
#include <QString>

#include <array>

// The weather feed: the XML answer of the weather service is read with the
// plain text helpers (first occurrences, values in data attributes), never
// with an XML parser, and turned into the texts of the weather half of the
// information screen.
namespace feeds {

struct TConditionRow {
    int Row;              // 1..15
    const char* English;  // as the feed writes it
    const char* Korean;   // UTF-8, as shown
};
extern const std::array<TConditionRow, 15> ConditionTable;

// Seven conditions, Sunday first, of at most 20 bytes each (code page 949).
using TWeekdayConditions = std::array<QString, 7>;
// Kept for the whole run: a weekday the latest forecast does not name keeps
// the condition an earlier forecast gave it.
extern TWeekdayConditions WeekdayConditions;

// "/ig/api?weather=" + city with its spaces as %20 + "&hl=en".
QString WeatherRequestPath(const QString& city);

// The city element's value up to its first comma; empty without one.
QString CityData(const QString& xml);
// The first temp_c element's value, cut before a comma and trimmed.
QString TempCData(const QString& xml);
// The humidity element's value after "Humidity:", cut and trimmed: "55%".
QString HumidityData(const QString& xml);

// Stores the condition of every forecast element whose day is one of "Sun"
// .. "Sat" into its weekday's entry, cut to 20 bytes.
void ParseForecast(const QString& xml, TWeekdayConditions& conditions);

// Index 0 = Sunday, as in the table.
int WeekdayIndex(const QDate& date);
QString TodayCondition(const TWeekdayConditions& conditions, const QDate& today);
// The following weekday's entry; Saturday is followed by Sunday.
QString TomorrowCondition(const TWeekdayConditions& conditions, const QDate& today);

// The first row whose English text equals cond exactly; 1 when none does;
// 0 (no row) for an empty condition, a day the forecast has no data for.
int ConditionIndex(const QString& cond);
// Empty for row 0.
QString KoreanCondition(int row);
// The resource of a row's picture, 230 x 230.
QString ConditionPicture(int row);

// What the weather half of the screen shows for one answer.
struct TWeatherView {
    bool HasCurrent = false;   // false: the four texts read "알수없음", the rest stays
    QString CityLine;          // CityLabel (or empty) + " 날씨"
    QString Today;             // "오늘은 " + condition; empty for a day without data
    QString Temperature;       // "기온 : " + T + "°C"
    QString Humidity;          // "습도 : " + H
    QString Tomorrow;          // "내일도 " / "내일은 " + condition; empty for a day without data
    int TodayRow = 1;          // the picture's row; 0: no picture
};

// Temperature and humidity are shown with at most this many characters.
constexpr int MaxShownValue = 16;

// Reads an answer as the screen does on a given day; updates conditions
// when the answer has current conditions.
TWeatherView ReadWeather(const QString& xml, const QString& cityLabel, const QDate& today,
                         TWeekdayConditions& conditions);

extern const char* const UnknownText; // "알수없음"

} // namespace feeds
