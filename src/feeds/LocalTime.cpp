/*
 * Builds the time-zone service's request path for a city, takes the localtime element out of its
 * answer and splits that value for the date and time labels. SplitLocalTime treats the text before
 * the first space as the date. When the rest has a colon, it checks the hour and minute through
 * Digits and rewrites them with text::ClockText.
 */
#include "feeds/LocalTime.h"

#include "text/TextHelpers.h"

#include <QTime>

namespace feeds {

const char* const TimeZoneKey = "7d40e19a3bc5f28e6a9d41";

namespace {

// A plain decimal number of ASCII digits; nothing for anything else.
std::optional<int> Digits(const QString& value)
{
    // Nine digits at most keep n * 10 + digit within int: 999999999 fits, while ten digits could
    // overflow.
    if (value.isEmpty() || value.size() > 9)
        return std::nullopt;
    int n = 0;
    for (const QChar c : value) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

} // namespace

QString TimeZoneRequestPath(const QString& city)
{
    QString escaped = city;
    escaped.replace(QLatin1Char(' '), QStringLiteral("%20"));
    return QStringLiteral("/feed/tz.ashx?key=") + QLatin1String(TimeZoneKey) + QStringLiteral("&q=") + escaped
        + QStringLiteral("&format=xml");
}

QString LocalTimeValue(const QString& answer)
{
    if (!answer.contains(QStringLiteral("<localtime>")))
        return {};
    return text::TagValue(answer, QStringLiteral("localtime"));
}

std::optional<TLocalTimeLabels> SplitLocalTime(const QString& localTime, QString* error)
{
    const QString t = text::Trim(localTime);
    TLocalTimeLabels labels;
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    QString rest = t;
    // Without a space, Date stays empty and the whole text is the time part.
    if (space >= 0) {
        labels.Date = t.left(space);
        rest = t.mid(space + 1);
    }
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    // A time part without a colon is kept as written and is not checked.
    if (colon >= 0) {
        const std::optional<int> hour = Digits(rest.left(colon));
        // Only two characters after the colon are read: "14:35:20" gives minute 35 and "9:5" gives
        // minute 5.
        const std::optional<int> minute = Digits(rest.mid(colon + 1, 2));
        if (!hour || !minute || *hour > 23 || *minute > 59) {
            if (error)
                *error = QStringLiteral("'%1' is not a valid time").arg(rest.left(64));
            return std::nullopt;
        }
        rest = text::ClockText(QTime(*hour, *minute));
    }
    labels.Time = rest;
    return labels;
}

} // namespace feeds
