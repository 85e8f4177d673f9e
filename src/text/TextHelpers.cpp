#include "text/TextHelpers.h"

#include "text/CodePage.h"

#include <QStringDecoder>

#include <cctype>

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

namespace {

// The encoding named by an XML declaration at the start of the body, in any
// letter case and with either quote; empty without one.
QByteArray DeclaredEncoding(const QByteArray& body)
{
    qsizetype at = 0;
    if (body.startsWith("\xEF\xBB\xBF"))
        at = 3;
    while (at < body.size() && std::isspace(static_cast<unsigned char>(body.at(at))))
        ++at;
    if (body.mid(at, 5).toLower() != "<?xml")
        return {};
    const qsizetype end = body.indexOf("?>", at);
    if (end < 0 || end - at > 512)
        return {};
    const QByteArray declaration = body.mid(at, end - at).toLower();
    qsizetype p = declaration.indexOf("encoding");
    if (p < 0)
        return {};
    p += 8;
    while (p < declaration.size() && std::isspace(static_cast<unsigned char>(declaration.at(p))))
        ++p;
    if (p >= declaration.size() || declaration.at(p) != '=')
        return {};
    ++p;
    while (p < declaration.size() && std::isspace(static_cast<unsigned char>(declaration.at(p))))
        ++p;
    if (p >= declaration.size() || (declaration.at(p) != '"' && declaration.at(p) != '\''))
        return {};
    const char quote = declaration.at(p);
    const qsizetype close = declaration.indexOf(quote, p + 1);
    if (close < 0)
        return {};
    return declaration.mid(p + 1, close - p - 1);
}

// The charset of a byte-order mark; empty without one.
QByteArray BomCharset(const QByteArray& body)
{
    if (body.startsWith("\xEF\xBB\xBF"))
        return "utf-8";
    if (body.startsWith("\xFF\xFE"))
        return "utf-16le";
    if (body.startsWith("\xFE\xFF"))
        return "utf-16be";
    return {};
}

QString DecodeAs(const QByteArray& charset, const QByteArray& body)
{
    const QByteArray name = charset.trimmed().toLower();
    if (name == "utf-8" || name == "utf8") {
        // A leading byte-order mark stays in the text as U+FEFF.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(body);
    }
    // The mark itself is no text.
    const qsizetype mark = (name == "utf-16le" && body.startsWith("\xFF\xFE"))
            || (name == "utf-16be" && body.startsWith("\xFE\xFF"))
        ? 2
        : 0;
    return FromCharset(name, body.mid(mark)).value_or(QString());
}

bool Known(const QByteArray& charset)
{
    return !charset.isEmpty() && FromCharset(charset, QByteArray()).has_value();
}

} // namespace

bool IsUtf8(const QByteArray& body)
{
    // Stateless: a sequence cut off at the end is an error, not one that
    // waits for more bytes. The decoder only converts once its result is taken.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString decoded = decoder.decode(body);
    return !decoder.hasError();
}

QString DecodeBody(const QByteArray& body, const QString& mediaType, const QString& charset)
{
    // The server's word first, then the document's own, then its bytes.
    for (const QByteArray& declared : { charset.toLatin1(), DeclaredEncoding(body) }) {
        // A UTF-16 document names "utf-16" without saying which end comes
        // first; its byte-order mark says that.
        if (declared.trimmed().toLower().startsWith("utf-16") && !BomCharset(body).isEmpty())
            return DecodeAs(BomCharset(body), body);
        if (Known(declared))
            return DecodeAs(declared, body);
    }
    if (mediaType.toLower().contains(QStringLiteral("utf-8")))
        return DecodeAs("utf-8", body);
    if (const QByteArray bom = BomCharset(body); !bom.isEmpty())
        return DecodeAs(bom, body);
    if (IsUtf8(body))
        return DecodeAs("utf-8", body);
    // Korean text reads as code page 949; bytes that are not Korean are
    // most often a Western page that forgot to say so.
    const QString korean = FromCodePage949(body);
    if (korean.contains(QChar(0xFFFD))) {
        if (const std::optional<QString> western = FromCharset("windows-1252", body);
            western && !western->contains(QChar(0xFFFD)))
            return *western;
    }
    return korean;
}

} // namespace text
