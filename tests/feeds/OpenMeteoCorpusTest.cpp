// Real Open-Meteo answers from public test suites: what the weather half of
// the screen shows must be what the JSON says.
#include "feeds/OpenMeteo.h"
#include "feeds/Weather.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>

using namespace feeds;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// An unreadable file gives an empty array, which the caller then parses as an empty object and
// rejects with ASSERT_FALSE.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Korean words for WMO weather codes, written out from the WMO groups
// on their own, not through the program's tables.
QString KoreanForWmo(int code)
{
    // Each group maps to one fixed text, independent of ConditionTable, so a mistake in the
    // program's tables shows up as a mismatch.
    if (code == 0)
        return U("맑음");
    if (code == 1)
        return U("대체로 맑음");
    if (code == 2)
        return U("약간 흐림");
    if (code == 3)
        return U("흐림");
    if (code == 45 || code == 48)
        return U("안개");
    // Codes 51 to 57 and 80 to 82 share one text.
    if ((code >= 51 && code <= 57) || (code >= 80 && code <= 82))
        return U("한때 비");
    if (code >= 61 && code <= 67)
        return U("비");
    if ((code >= 71 && code <= 77) || code == 85 || code == 86)
        return U("눈");
    if (code >= 95 && code <= 99)
        return U("뇌우");
    // Any code outside the groups, such as 4, 50 or 100, gives an empty string. The expected view
    // then has no condition for that day.
    return {};
}

// The day's code from the daily block, or nothing.
QString DailyText(const QJsonObject& root, const QDate& day)
{
    // A missing or wrong-typed block becomes an empty array, so the loop below never runs.
    const QJsonObject daily = root.value(U("daily")).toObject();
    const QJsonArray times = daily.value(U("time")).toArray();
    const QJsonArray codes = daily.value(U("weather_code")).toArray();
    // Stops at the shorter array, so mismatched lengths never index past the end. The first entry
    // whose time parses to day and whose code is a JSON number wins.
    for (qsizetype i = 0; i < std::min(times.size(), codes.size()); ++i) {
        if (QDate::fromString(times.at(i).toString(), Qt::ISODate) == day && codes.at(i).isDouble())
            return KoreanForWmo(codes.at(i).toInt());
    }
    return {};
}

} // namespace

TEST(OpenMeteoCorpus, ForecastsShowWhatTheJsonSays)
{
    // The path comes from a build-time macro joined to a string literal.
    const QDir dir(QStringLiteral(KIVORA_CORPUS_DIR "/openmeteo"));
    const QStringList files = dir.entryList({ QStringLiteral("forecast__*.json") }, QDir::Files, QDir::Name);
    // Skipping rather than failing lets the suite run where no sample files are present.
    if (files.isEmpty())
        GTEST_SKIP() << "no Open-Meteo samples in " KIVORA_CORPUS_DIR "/openmeteo";
    // shown counts the answers that carried current weather. The check at the end makes sure at
    // least one sample reached the comparisons.
    int shown = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray json = ReadAll(dir.filePath(name));
        const QJsonObject root = QJsonDocument::fromJson(json).object();
        // A file that is not a JSON object fails here instead of being compared as empty.
        ASSERT_FALSE(root.isEmpty());
        TPlace place;
        place.Name = U("Somewhere");
        const std::optional<QString> xml = ForecastToWeatherXml(json, place);
        const QJsonObject current = root.value(U("current")).toObject();
        if (current.isEmpty()) {
            EXPECT_FALSE(xml.has_value()) << "an answer without current weather has nothing to show";
            continue;
        }
        ASSERT_TRUE(xml.has_value());
        ++shown;
        // The city's own date, as the forecast's days are the city's.
        const QDate today = QDateTime::fromString(current.value(U("time")).toString(), Qt::ISODate).date();
        ASSERT_TRUE(today.isValid());
        TWeekdayConditions conditions;
        const TWeatherView view = ReadWeather(*xml, U("도시"), today, conditions);
        ASSERT_TRUE(view.HasCurrent);

        // Whole degrees, halves to even, as the program rounds everywhere.
        const QJsonValue temperature = current.value(U("temperature_2m"));
        // std::nearbyint under the default rounding mode sends 24.5 to 24 and 25.5 to 26. A
        // non-number temperature leaves nothing between the label and "°C".
        EXPECT_EQ(view.Temperature, U("기온 : ")
                      + (temperature.isDouble() ? QString::number(std::nearbyint(temperature.toDouble())) : QString())
                      + U("°C"));
        const QJsonValue humidity = current.value(U("relative_humidity_2m"));
        EXPECT_EQ(view.Humidity,
                  U("습도 : ") + (humidity.isDouble() ? QString::number(humidity.toInt()) + QLatin1Char('%') : QString()));

        const QString todayText = DailyText(root, today);
        const QString tomorrowText = DailyText(root, today.addDays(1));
        EXPECT_EQ(view.Today, todayText.isEmpty() ? QString() : U("오늘은 ") + todayText);
        // When tomorrow's text matches today's, the expected line uses a different opening word.
        EXPECT_EQ(view.Tomorrow, tomorrowText.isEmpty() ? QString()
                                     : (tomorrowText == todayText ? U("내일도 ") : U("내일은 ")) + tomorrowText);
        // TodayRow must be zero exactly when today has no condition text.
        EXPECT_EQ(view.TodayRow == 0, todayText.isEmpty()) << "a picture only with a condition";
    }
    EXPECT_GT(shown, 0);
}

TEST(OpenMeteoCorpus, GeocodingAnswersGiveThePlaceTheJsonNames)
{
    const QDir dir(QStringLiteral(KIVORA_CORPUS_DIR "/openmeteo"));
    const QStringList files = dir.entryList({ QStringLiteral("geo__*.json") }, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "no Open-Meteo samples in " KIVORA_CORPUS_DIR "/openmeteo";
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray json = ReadAll(dir.filePath(name));
        QJsonParseError error;
        const QJsonObject root = QJsonDocument::fromJson(json, &error).object();
        // ParseGeocoding runs on every file before the categories are checked. A JSON parse error
        // must give Malformed, no results must give NotFound, and anything else must give Found.
        const TGeocodeResult result = ParseGeocoding(json);
        if (error.error != QJsonParseError::NoError) {
            EXPECT_EQ(result.Status, GeocodeStatus::Malformed);
            continue;
        }
        const QJsonArray results = root.value(U("results")).toArray();
        if (results.isEmpty()) {
            EXPECT_EQ(result.Status, GeocodeStatus::NotFound);
            continue;
        }
        const QJsonObject first = results.at(0).toObject();
        ASSERT_EQ(result.Status, GeocodeStatus::Found);
        EXPECT_DOUBLE_EQ(result.Place.Latitude, first.value(U("latitude")).toDouble());
        EXPECT_DOUBLE_EQ(result.Place.Longitude, first.value(U("longitude")).toDouble());
        EXPECT_EQ(result.Place.TimeZone, first.value(U("timezone")).toString());
        // Only a prefix is required, because the program may append more to the name, as "Seoul"
        // becomes "Seoul, South Korea".
        EXPECT_TRUE(result.Place.Name.startsWith(first.value(U("name")).toString())) << result.Place.Name.toStdString();
    }
}
