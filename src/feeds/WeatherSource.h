#pragma once
#include "feeds/OpenMeteo.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>

namespace net {
class HttpClient;
}

// The weather and local time of a city from the service FeedHosts names,
// always as the weather feed's XML and the "date time" text of the
// time-zone service, so the screen reads every service the same way.
namespace feeds {

struct TSourceAnswer {
    bool Ok = false;
    bool Aborted = false; // the client was told to stop; nothing to report
    QString Text;         // the weather XML, or the local time
    QString Error;        // why not Ok, in English, for the log
    QString Reason;       // why not Ok, in Korean, for the screen
    QString Server;       // the host that failed or answered what could not be read
};

class WeatherSource {
public:
    // Requests go through client (the screen's own, so that closing the
    // screen can stop them).
    explicit WeatherSource(net::HttpClient& client) : client_(client) {}

    // The weather XML of a city. With Open-Meteo a failed request or an
    // answer that cannot be read gives the last good answer for that city
    // in this run, when there is one.
    TSourceAnswer Weather(const QString& city);
    // The local time, "2011-10-28 14:35", at the moment now (empty when the
    // city is unknown).
    TSourceAnswer LocalTime(const QString& city, const QDateTime& now);

    // Whether what is shown needs the credit line of Open-Meteo.
    static bool NeedsCredit();
    // Whether LocalTime would have to look the city up first, as a failed
    // Weather of the same city did (Open-Meteo, a city not located yet).
    bool LocalTimeNeedsLookup(const QString& city) const;

private:
    TSourceAnswer XmlWeather(const QString& city);
    TSourceAnswer OpenMeteoWeather(const QString& city);
    // The place of a city, from this run's memory or the geocoder.
    TSourceAnswer Locate(const QString& city, TPlace& place, bool& found);

    net::HttpClient& client_;
    // Geocoded cities of this run; nothing for a city the geocoder does not know.
    std::map<QString, std::optional<TPlace>> places_;
    std::map<QString, QString> lastGood_; // weather XML per city, this run
};

} // namespace feeds
