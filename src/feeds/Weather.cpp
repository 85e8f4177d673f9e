#include "feeds/Weather.h"

#include "text/CodePage.h"
#include "text/TextHelpers.h"

#include <QStringView>

namespace feeds {

const std::array<TConditionRow, 15> ConditionTable { {
    { 1, "Clear", "맑음" },
    { 2, "Mostly Clear", "대체로 맑음" },
    { 3, "Sunny", "맑음" },
    { 4, "Mostly Sunny", "대체로 맑음" },
    { 5, "Partly Sunny", "일부 맑음" },
    { 6, "Cloudy", "흐림" },
    { 7, "Mostly Cloudy", "대체로 흐림" },
    { 8, "Partly Cloudy", "약간 흐림" },
    { 9, "Rain", "비" },
    { 10, "Chance of Rain", "한때 비" },
    { 11, "Chance of Storm", "한때 비바람" },
    { 12, "Thunderstorm", "뇌우" },
    { 13, "Fair", "구름 반" },
    { 14, "Haze", "안개" },
    { 15, "Snow", "눈" },
} };

TWeekdayConditions WeekdayConditions;

const char* const UnknownText = "알수없음";

namespace {

const QString Quote = QStringLiteral("\"");
const QString AttrEnd = QStringLiteral("\"/>");

// The value of a data attribute between its start marker and the closing
// quote-slash, cut before its first comma.
QString DataValue(const QString& xml, const QString& start)
{
    QString v = text::TextBetween(xml, start, AttrEnd);
    const qsizetype comma = v.indexOf(QLatin1Char(','));
    if (comma >= 0)
        v.truncate(comma);
    return v;
}

// The longest start of value that takes at most max bytes in code page 949,
// never half of a double-byte character.
QString CutToBytes(const QString& value, int max)
{
    if (text::ToCodePage949(value).size() <= max)
        return value;
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < value.size()) {
        const qsizetype step = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const qsizetype width = text::ToCodePage949(value.mid(i, step)).size();
        if (bytes + width > max)
            break;
        bytes += width;
        i += step;
    }
    return value.left(i);
}

} // namespace

QString WeatherRequestPath(const QString& city)
{
    QString escaped = city;
    escaped.replace(QLatin1Char(' '), QStringLiteral("%20"));
    return QStringLiteral("/ig/api?weather=") + escaped + QStringLiteral("&hl=en");
}

QString CityData(const QString& xml)
{
    if (!xml.contains(QStringLiteral("<city data=")))
        return {};
    return DataValue(xml, QStringLiteral("<city data=") + Quote);
}

QString TempCData(const QString& xml)
{
    if (!xml.contains(QStringLiteral("<temp_c data=")))
        return {};
    return text::Trim(DataValue(xml, QStringLiteral("<temp_c data=") + Quote));
}

QString HumidityData(const QString& xml)
{
    if (!xml.contains(QStringLiteral("<humidity data=")))
        return {};
    return text::Trim(DataValue(xml, QStringLiteral("<humidity data=") + Quote + QStringLiteral("Humidity:")));
}

void ParseForecast(const QString& xml, TWeekdayConditions& conditions)
{
    static const QString open = QStringLiteral("<forecast_conditions>");
    static const QString close = QStringLiteral("</forecast_conditions>");
    static const char* const days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    // Each pass looks at the text after the last closing tag it found. The
    // search goes forward through one text instead of cutting copies, so a
    // large answer costs one pass over it.
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = xml.indexOf(close, start);
        if (end < 0)
            break;
        // The block runs from the first opening tag to this closing tag; an
        // opening tag only after it gives no block.
        const qsizetype begin = QStringView(xml).first(end).indexOf(open, start);
        if (begin >= 0) {
            const QString block = xml.mid(begin + open.size(), end - begin - open.size());
            const QString day = text::TextBetween(block, QStringLiteral("<day_of_week data=") + Quote, AttrEnd);
            for (int d = 0; d < 7; ++d) {
                if (day == QLatin1String(days[d])) {
                    conditions[d] = CutToBytes(
                        text::TextBetween(block, QStringLiteral("<condition data=") + Quote, AttrEnd), 20);
                    break;
                }
            }
        }
        start = end + 4;
    }
}

int WeekdayIndex(const QDate& date)
{
    return date.dayOfWeek() % 7; // Qt counts Monday 1 .. Sunday 7
}

QString TodayCondition(const TWeekdayConditions& conditions, const QDate& today)
{
    return conditions[WeekdayIndex(today)];
}

QString TomorrowCondition(const TWeekdayConditions& conditions, const QDate& today)
{
    return conditions[(WeekdayIndex(today) + 1) % 7];
}

int ConditionIndex(const QString& cond)
{
    // A day without data is no weather at all, not clear sky.
    if (cond.isEmpty())
        return 0;
    for (const TConditionRow& row : ConditionTable) {
        if (cond == QLatin1String(row.English))
            return row.Row;
    }
    return 1;
}

QString KoreanCondition(int row)
{
    if (row == 0)
        return {};
    if (row < 1 || row > static_cast<int>(ConditionTable.size()))
        row = 1;
    return QString::fromUtf8(ConditionTable[static_cast<size_t>(row - 1)].Korean);
}

QString ConditionPicture(int row)
{
    return QStringLiteral(":/weather/W%1.svg").arg(row);
}

TWeatherView ReadWeather(const QString& xml, const QString& cityLabel, const QDate& today,
                         TWeekdayConditions& conditions)
{
    TWeatherView view;
    const QString name = CityData(xml);
    if (text::Trim(text::TagValue(xml, QStringLiteral("current_conditions"))).isEmpty()) {
        const QString unknown = QString::fromUtf8(UnknownText);
        view.Today = view.Temperature = view.Humidity = view.Tomorrow = unknown;
        return view;
    }
    view.HasCurrent = true;
    // A sane answer has a few characters here; a broken one must not stretch
    // the label past the screen.
    const QString t = TempCData(xml).left(MaxShownValue);
    const QString h = HumidityData(xml).left(MaxShownValue);
    view.CityLine = (name.isEmpty() ? QString() : cityLabel) + QString::fromUtf8(" 날씨");
    ParseForecast(xml, conditions);
    view.TodayRow = ConditionIndex(TodayCondition(conditions, today));
    const QString todayText = KoreanCondition(view.TodayRow);
    view.Temperature = QString::fromUtf8("기온 : ") + t + QString::fromUtf8("°C");
    view.Humidity = QString::fromUtf8("습도 : ") + h;
    const QString tomorrowText = KoreanCondition(ConditionIndex(TomorrowCondition(conditions, today)));
    if (!tomorrowText.isEmpty())
        view.Tomorrow = (tomorrowText == todayText ? QString::fromUtf8("내일도 ") : QString::fromUtf8("내일은 ")) + tomorrowText;
    if (!todayText.isEmpty())
        view.Today = QString::fromUtf8("오늘은 ") + todayText;
    return view;
}

} // namespace feeds
