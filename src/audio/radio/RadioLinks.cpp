#include "audio/radio/RadioLinks.h"

#include "text/CodePage.h"

#include <QStringDecoder>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QStringList>
#include <QUrl>

#include <algorithm>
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
    for (const char* kind : { ".pls", ".m3u", ".xspf", ".asx" })
        if (path.endsWith(QLatin1String(kind)))
            return true;
    return false;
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

// An address runs on one line without control characters; anything else in
// a playlist's entry is damage, not a place to connect to.
bool OneLine(const QString& entry)
{
    return std::none_of(entry.begin(), entry.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// An XSPF playlist: the first track's location. The bytes must be XML up to
// that point; a playlist damaged before it names nothing.
QString XspfEntry(const QString& text)
{
    QXmlStreamReader xml(text);
    int trackDepth = -1, depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1 && xml.name() != QLatin1String("playlist"))
                return {};
            if (xml.name() == QLatin1String("track") && trackDepth < 0) {
                trackDepth = depth;
            } else if (xml.name() == QLatin1String("location") && trackDepth > 0 && depth == trackDepth + 1) {
                const QString location = xml.readElementText().trimmed();
                return xml.hasError() || !OneLine(location) ? QString() : location;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == trackDepth)
                trackDepth = -1;
            --depth;
            break;
        default:
            break;
        }
    }
    return {};
}

QString XmlUnescaped(QString value)
{
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&apos;"), QLatin1String("'"));
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

// An ASX playlist: the first reference of the first entry that has one.
// Stations write ASX loosely (any letter case, stray ampersands), so it is
// read as tags rather than as XML.
QString AsxEntry(const QString& text)
{
    static const QRegularExpression entry(QStringLiteral("<entry\\b[^>]*>(.*?)</entry\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression ref(QStringLiteral("<ref\\b[^>]*?\\bhref\\s*=\\s*(?:\"([^\"<>]*)\"|'([^'<>]*)')"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (auto entries = entry.globalMatch(text); entries.hasNext();) {
        const QRegularExpressionMatch found = ref.match(entries.next().captured(1));
        if (!found.hasMatch())
            continue;
        const QString href = XmlUnescaped(found.captured(1) + found.captured(2)).trimmed();
        if (!href.isEmpty() && OneLine(href))
            return href;
    }
    return {};
}

// The name of the first element of a markup text, lower case.
QString RootElement(const QString& text)
{
    static const QRegularExpression root(QStringLiteral("^\\s*(?:<\\?.*?\\?>\\s*|<!--.*?-->\\s*)*<([A-Za-z][\\w:.-]*)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return root.match(text).captured(1).toLower();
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
    if (text.trimmed().startsWith(QLatin1Char('<'))) {
        const QString root = RootElement(text);
        QString entry;
        if (root == QLatin1String("playlist"))
            entry = XspfEntry(text);
        else if (root == QLatin1String("asx"))
            entry = AsxEntry(text);
        // Anything else is a web page (an error page, a login) where the
        // playlist should be.
        return entry.isEmpty() ? QString() : Resolve(entry, playlistUrl);
    }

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
