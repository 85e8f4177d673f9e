#include "audio/radio/RadioTuner.h"

#include "audio/engine/WMStreamedIn.h"
#include "audio/radio/RadioLinks.h"
#include "net/HttpClient.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

namespace audio::radio {
namespace {

// A station's playlist is a few lines; anything much larger is not one.
constexpr qint64 kPlaylistLimit = 256 * 1024;

// How often the playlist's download looks whether it was given up.
constexpr int kGiveUpLookMs = 20;

QString StreamOfPlaylist(const QString& url, int waitMs, const base::CancelToken& giveUp)
{
    net::HttpClient http;
    http.SetConnectTimeout(waitMs);
    http.SetTotalTimeout(waitMs);
    http.SetMaxBodySize(kPlaylistLimit);
    // The download runs this thread's event loop, where the look can run.
    QTimer look;
    look.setInterval(kGiveUpLookMs);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (giveUp.Cancelled())
            http.Abort();
    });
    look.start();
    const net::HttpResponse answer = http.Get(url);
    return answer.Ok ? FirstPlaylistEntry(answer.Body, url) : QString();
}

} // namespace

bool TuneStreamInput(TWMStreamedIn& input, const QString& channelUrl, const base::CancelToken& giveUp)
{
    input.Abandon = giveUp;
    // Blanks around the address in a hand-edited list are no part of it.
    QString stream = channelUrl.trimmed();
    if (!IsRadioStreamUrl(stream))
        return false;
    const std::uint32_t maxWait = input.MaxWaitMilliseconds;
    QElapsedTimer clock;
    clock.start();
    if (IsPlaylistUrl(stream) && QUrl(stream).scheme().toLower().startsWith(QLatin1String("http"))) {
        stream = StreamOfPlaylist(stream, static_cast<int>(maxWait), giveUp).trimmed();
        if (!IsRadioStreamUrl(stream) || giveUp.Cancelled())
            return false;
    }
    const qint64 left = qint64(maxWait) - clock.elapsed();
    if (left <= 0)
        return false;

    bool ok = false;
    input.MaxWaitMilliseconds = static_cast<std::uint32_t>(left);
    try {
        input.SetFileName(stream);
        ok = input.Valid();
    } catch (...) {
        ok = false;
    }
    // Playback waits for data as long as the input is set to, whatever the
    // playlist took.
    input.MaxWaitMilliseconds = maxWait;
    if (input.Net)
        input.Net->MaxWait = maxWait;
    return ok;
}

} // namespace audio::radio
