#pragma once
#include <QString>

#include <optional>

// The city's local date and time, as the time-zone service sends it: a date
// and a 24-hour time separated by one space, "2011-10-28 14:35".
namespace feeds {

// The service's account key.
extern const char* const TimeZoneKey;

// "/feed/tz.ashx?key=" + key + "&q=" + city with its spaces as %20 + "&format=xml".
QString TimeZoneRequestPath(const QString& city);

// The localtime element of an answer; empty when it has none.
QString LocalTimeValue(const QString& answer);

struct TLocalTimeLabels {
    QString Date; // "2011-10-28"
    QString Time; // "9 : 5 AM"; the text after the space as it is when it has no ':'
};

// Splits a local time for the two labels. A time part that is not hours
// (0..23), a colon and minutes (0..59) gives nothing and the reason in
// error.
std::optional<TLocalTimeLabels> SplitLocalTime(const QString& localTime, QString* error = nullptr);

} // namespace feeds
