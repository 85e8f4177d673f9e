// The feed parsers on arbitrary answers: the weather answer, the RSS
// document, the version file, the time-zone answer and Open-Meteo's
// geocoding and forecast JSON. Every parser sees each input, the text ones
// decoded as the screen decodes downloads.
#include "feeds/LocalTime.h"
#include "feeds/NewsFeed.h"
#include "feeds/OpenMeteo.h"
#include "feeds/VersionCheck.h"
#include "feeds/Weather.h"
#include "text/CodePage.h"
#include "text/TextHelpers.h"

#include <QDate>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = text::DecodeBody(bytes, QStringLiteral("text/xml"));

    feeds::TWeekdayConditions conditions;
    for (const QDate day : { QDate(2011, 10, 28), QDate(2011, 10, 29) }) {
        const feeds::TWeatherView view = feeds::ReadWeather(text, QStringLiteral("서울"), day, conditions);
        Check(view.TodayRow >= 0 && view.TodayRow <= 15);
        // No picture exactly when there is no condition to show.
        if (view.HasCurrent)
            Check((view.TodayRow == 0) == view.Today.isEmpty());
        Check(view.Temperature.size() <= 8 + feeds::MaxShownValue);
        Check(view.Humidity.size() <= 8 + feeds::MaxShownValue);
        for (const QString& c : conditions)
            Check(text::ToCodePage949(c).size() <= 20);
    }

    QStringList lines;
    const bool any = feeds::ParseNewsFeed(text, QStringLiteral("http://feed"), lines);
    Check(any == !lines.isEmpty());
    // Every line is an item or entry element the text spells out.
    Check(lines.size() <= text.count(QStringLiteral("item")) + text.count(QStringLiteral("entry")));
    for (const QString& title : feeds::Headlines(lines))
        Check(title.size() >= feeds::MinHeadlineChars && title.size() <= feeds::MaxHeadlineChars);
    for (const QString& line : lines)
        Check(line.startsWith(QStringLiteral("<maintitle>")) && line.endsWith(QStringLiteral("</description>")));

    if (feeds::ParseVersionFile(text))
        Check(text.contains(QStringLiteral("</version>")));

    QString error;
    const auto labels = feeds::SplitLocalTime(feeds::LocalTimeValue(text), &error);
    Check(labels.has_value() == error.isEmpty());

    const feeds::TGeocodeResult place = feeds::ParseGeocoding(bytes);
    Check((place.Status == feeds::GeocodeStatus::Malformed) == !place.Error.isEmpty());
    if (place.Status == feeds::GeocodeStatus::Found)
        Check(std::abs(place.Place.Latitude) <= 90 && std::abs(place.Place.Longitude) <= 180);
    if (const auto xml = feeds::ForecastToWeatherXml(bytes, place.Place)) {
        // What the adapter writes, the weather parser reads back.
        feeds::TWeekdayConditions week;
        Check(feeds::ReadWeather(*xml, QStringLiteral("서울"), QDate(2011, 10, 28), week).HasCurrent);
        Check(feeds::CityData(*xml) == feeds::CityData(*xml).remove(QLatin1Char('"')));
    }
    (void)feeds::LocalTimeAt(place.Place.TimeZone, QDateTime(QDate(2011, 10, 28), QTime(0, 5), Qt::UTC));
    return 0;
}
