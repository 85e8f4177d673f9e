#include "text/TextHelpers.h"

#include "text/CodePage.h"

#include <QStringDecoder>

namespace text {
namespace {

// 1-based position of the first occurrence, 0 when missing.
qsizetype Pos(const QString& needle, const QString& source)
{
    if (needle.isEmpty())
        return 0;
    return source.indexOf(needle, 0, Qt::CaseSensitive) + 1;
}

// Copy of count characters from a 1-based position; nothing for a count below 1.
QString Copy(const QString& source, qsizetype from, qsizetype count)
{
    if (from < 1)
        from = 1;
    if (count <= 0 || from > source.size())
        return {};
    return source.mid(from - 1, count);
}

} // namespace

QString TagValue(const QString& source, const QString& name)
{
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const QString close = QStringLiteral("</") + name + QLatin1Char('>');
    const qsizetype a = Pos(open, source);
    const qsizetype b = Pos(close, source);
    if (a == 0 || b == 0)
        return {};
    return Copy(source, a + open.size(), b - a - open.size());
}

QString TextBetween(const QString& source, const QString& start, const QString& end)
{
    const qsizetype p = Pos(start, source);
    if (p == 0)
        return {};
    const QString rest = source.mid(p - 1);
    const qsizetype q = Pos(end, rest);
    if (q == 0)
        return {};
    return Copy(rest, start.size() + 1, q - start.size() - 1);
}

QString InnerText(const QString& start, const QString& end, const QString& source)
{
    const qsizetype a = Pos(start, source);
    const qsizetype b = Pos(end, source);
    if (a > 0 && a < b)
        return Copy(source, a + start.size(), b - a - start.size());
    return {};
}

QString Trim(const QString& source)
{
    qsizetype from = 0;
    qsizetype to = source.size();
    while (from < to && source.at(from).unicode() <= 32)
        ++from;
    while (to > from && source.at(to - 1).unicode() <= 32)
        --to;
    return source.mid(from, to - from);
}

QString WrapTag(const QString& value, const QString& name)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name + QLatin1Char('>');
}

int LastPos(const QString& source, const QString& needle)
{
    if (source.size() < 2 || needle.isEmpty())
        return 0;
    // The last start from which needle occurs in the tail is its last occurrence.
    return static_cast<int>(source.lastIndexOf(needle, -1, Qt::CaseSensitive) + 1);
}

QString ClockText(QTime time)
{
    int hour = time.hour();
    const bool pm = hour >= 12;
    if (hour > 12)
        hour -= 12;
    return QStringLiteral("%1 : %2 %3").arg(hour).arg(time.minute()).arg(pm ? QStringLiteral("PM") : QStringLiteral("AM"));
}

QString MainClockText(QTime time)
{
    return QStringLiteral("%1 : %2").arg(time.hour()).arg(time.minute());
}

QString ParentFolder(const QString& path, QChar separator)
{
    QString q = path;
    if (q.endsWith(separator))
        q.chop(1);
    const int k = LastPos(q, QString(separator));
    if (k > 0)
        return q.left(k);
    // A drive ("C:") is its own parent, and so is the POSIX root.
    if (separator == QLatin1Char('\\') && q.size() == 2)
        return q + separator;
    if (separator != QLatin1Char('\\') && q.isEmpty() && !path.isEmpty())
        return QString(separator);
    return {};
}

QString ChangeFileExtension(const QString& name, const QString& ext, QChar separator)
{
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('.'))
            return name.left(i) + ext;
        if (c == separator || (separator == QLatin1Char('\\') && c == QLatin1Char(':')))
            break;
    }
    return name + ext;
}

QString ExtensionOf(const QString& name, QChar separator)
{
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('.'))
            return name.mid(i + 1).toLower();
        if (c == separator || (separator == QLatin1Char('\\') && c == QLatin1Char(':')))
            break;
    }
    return {};
}

QString DecodeBody(const QByteArray& body, const QString& mediaType)
{
    // The markers are plain ASCII, so searching the bytes is searching the
    // text as the 8-bit code page shows it.
    static const char* const markers[] = {
        "charset=utf-8",
        "CHARSET=UTF-8",
        "encoding=\"utf-8",
        "ENCODING=\"UTF-8",
    };
    bool utf8 = mediaType.toLower().contains(QStringLiteral("utf-8"));
    for (const char* marker : markers)
        utf8 = utf8 || body.contains(marker);
    if (!utf8)
        return FromCodePage949(body);
    // A leading byte-order mark stays in the text as U+FEFF.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(body);
}

} // namespace text
