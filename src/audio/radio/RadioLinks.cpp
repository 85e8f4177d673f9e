#include "audio/radio/RadioLinks.h"

#include "text/CodePage.h"

#include <QStringDecoder>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <climits>

namespace audio::radio {

bool IsRadioStreamUrl(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mms");
}

bool IsPlaylistUrl(const QString& url)
{
    const QString path = QUrl(url.trimmed()).path().toLower();
    return path.endsWith(QLatin1String(".pls")) || path.endsWith(QLatin1String(".m3u"));
}

namespace {

QString DecodeText(const QByteArray& body)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(body);
    return utf8.hasError() ? text::FromCodePage949(body) : text;
}

QString Resolve(const QString& entry, const QString& playlistUrl)
{
    const QUrl url(entry, QUrl::TolerantMode);
    if (!url.isRelative())
        return entry;
    return QUrl(playlistUrl).resolved(url).toString();
}

} // namespace

QString FirstPlaylistEntry(const QByteArray& body, const QString& playlistUrl)
{
    QString text = DecodeText(body);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (text.contains(QLatin1String("#EXT-X-")))
        return playlistUrl;
    // A web page (an error page, a login) where the playlist should be.
    if (text.trimmed().startsWith(QLatin1Char('<')))
        return {};

    // A .pls: "FileN=" entries in any order, the lowest number first.
    QString pls;
    long lowest = LONG_MAX;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1String("File"), Qt::CaseInsensitive))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        bool numbered = false;
        const long n = line.mid(4, eq - 4).toLong(&numbered);
        if (eq < 0 || !numbered || n >= lowest)
            continue;
        const QString value = line.mid(eq + 1).trimmed();
        if (value.isEmpty())
            continue;
        lowest = n;
        pls = value;
    }
    if (!pls.isEmpty())
        return Resolve(pls, playlistUrl);
    if (!lines.isEmpty() && lines.first().trimmed().compare(QLatin1String("[playlist]"), Qt::CaseInsensitive) == 0)
        return {};

    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            return Resolve(line, playlistUrl);
    }
    return {};
}

} // namespace audio::radio
