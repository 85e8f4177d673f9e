/*
 * Converts feed text. It looks up HTML entity names, decodes character references, strips HTML
 * down to plain text, and rewrites the references in an XML document so that an XML parser accepts
 * it. ReadReference is the shared scanner: from an '&' it measures a numeric or named reference up
 * to its ';', within 12 characters, and yields the code point. DecodeReferences replaces each
 * reference whose code is an allowed XML character and copies everything else as written;
 * HtmlToText removes comments and tags before calling it. RepairReferences keeps XML's five
 * predefined references and valid numeric ones, replaces other known names with their character,
 * drops numeric references to disallowed characters and escapes every other '&' as &amp;, while
 * copying CDATA sections, comments and the DOCTYPE unchanged.
 */
#include "feeds/FeedText.h"

#include <QRegularExpression>

#include <algorithm>

namespace feeds {
namespace {

// One entity name, without '&' and ';', and the code point it stands for.
struct TEntity {
    const char16_t* Name;
    char32_t Code;
};

// HTML's Latin-1 names and the punctuation, arrows and letters feeds use.
const TEntity Entities[] = {
    { u"AElig", 0x00C6 },
    { u"Aacute", 0x00C1 },
    { u"Acirc", 0x00C2 },
    { u"Agrave", 0x00C0 },
    { u"Alpha", 0x0391 },
    { u"Aring", 0x00C5 },
    { u"Atilde", 0x00C3 },
    { u"Auml", 0x00C4 },
    { u"Beta", 0x0392 },
    { u"Ccedil", 0x00C7 },
    { u"Dagger", 0x2021 },
    { u"Delta", 0x0394 },
    { u"ETH", 0x00D0 },
    { u"Eacute", 0x00C9 },
    { u"Ecirc", 0x00CA },
    { u"Egrave", 0x00C8 },
    { u"Euml", 0x00CB },
    { u"Gamma", 0x0393 },
    { u"Iacute", 0x00CD },
    { u"Icirc", 0x00CE },
    { u"Igrave", 0x00CC },
    { u"Iuml", 0x00CF },
    { u"Ntilde", 0x00D1 },
    { u"OElig", 0x0152 },
    { u"Oacute", 0x00D3 },
    { u"Ocirc", 0x00D4 },
    { u"Ograve", 0x00D2 },
    { u"Omega", 0x03A9 },
    { u"Oslash", 0x00D8 },
    { u"Otilde", 0x00D5 },
    { u"Ouml", 0x00D6 },
    { u"Prime", 0x2033 },
    { u"Scaron", 0x0160 },
    { u"THORN", 0x00DE },
    { u"Uacute", 0x00DA },
    { u"Ucirc", 0x00DB },
    { u"Ugrave", 0x00D9 },
    { u"Uuml", 0x00DC },
    { u"Yacute", 0x00DD },
    { u"Yuml", 0x0178 },
    { u"aacute", 0x00E1 },
    { u"acirc", 0x00E2 },
    { u"acute", 0x00B4 },
    { u"aelig", 0x00E6 },
    { u"agrave", 0x00E0 },
    { u"alpha", 0x03B1 },
    { u"amp", 0x0026 },
    { u"apos", 0x0027 },
    { u"aring", 0x00E5 },
    { u"atilde", 0x00E3 },
    { u"auml", 0x00E4 },
    { u"bdquo", 0x201E },
    { u"beta", 0x03B2 },
    { u"brvbar", 0x00A6 },
    { u"bull", 0x2022 },
    { u"ccedil", 0x00E7 },
    { u"cedil", 0x00B8 },
    { u"cent", 0x00A2 },
    { u"circ", 0x02C6 },
    { u"copy", 0x00A9 },
    { u"curren", 0x00A4 },
    { u"dagger", 0x2020 },
    { u"darr", 0x2193 },
    { u"deg", 0x00B0 },
    { u"delta", 0x03B4 },
    { u"divide", 0x00F7 },
    { u"eacute", 0x00E9 },
    { u"ecirc", 0x00EA },
    { u"egrave", 0x00E8 },
    { u"emsp", 0x2003 },
    { u"ensp", 0x2002 },
    { u"eth", 0x00F0 },
    { u"euml", 0x00EB },
    { u"euro", 0x20AC },
    { u"fnof", 0x0192 },
    { u"frac12", 0x00BD },
    { u"frac14", 0x00BC },
    { u"frac34", 0x00BE },
    { u"gamma", 0x03B3 },
    { u"ge", 0x2265 },
    { u"gt", 0x003E },
    { u"harr", 0x2194 },
    { u"hearts", 0x2665 },
    { u"hellip", 0x2026 },
    { u"iacute", 0x00ED },
    { u"icirc", 0x00EE },
    { u"iexcl", 0x00A1 },
    { u"igrave", 0x00EC },
    { u"infin", 0x221E },
    { u"iquest", 0x00BF },
    { u"iuml", 0x00EF },
    { u"lambda", 0x03BB },
    { u"laquo", 0x00AB },
    { u"larr", 0x2190 },
    { u"ldquo", 0x201C },
    { u"le", 0x2264 },
    { u"lrm", 0x200E },
    { u"lsaquo", 0x2039 },
    { u"lsquo", 0x2018 },
    { u"lt", 0x003C },
    { u"macr", 0x00AF },
    { u"mdash", 0x2014 },
    { u"micro", 0x00B5 },
    { u"middot", 0x00B7 },
    { u"minus", 0x2212 },
    { u"mu", 0x03BC },
    { u"nbsp", 0x00A0 },
    { u"ndash", 0x2013 },
    { u"ne", 0x2260 },
    { u"not", 0x00AC },
    { u"ntilde", 0x00F1 },
    { u"oacute", 0x00F3 },
    { u"ocirc", 0x00F4 },
    { u"oelig", 0x0153 },
    { u"ograve", 0x00F2 },
    { u"omega", 0x03C9 },
    { u"ordf", 0x00AA },
    { u"ordm", 0x00BA },
    { u"oslash", 0x00F8 },
    { u"otilde", 0x00F5 },
    { u"ouml", 0x00F6 },
    { u"para", 0x00B6 },
    { u"permil", 0x2030 },
    { u"pi", 0x03C0 },
    { u"plusmn", 0x00B1 },
    { u"pound", 0x00A3 },
    { u"prime", 0x2032 },
    { u"quot", 0x0022 },
    { u"raquo", 0x00BB },
    { u"rarr", 0x2192 },
    { u"rdquo", 0x201D },
    { u"reg", 0x00AE },
    { u"rlm", 0x200F },
    { u"rsaquo", 0x203A },
    { u"rsquo", 0x2019 },
    { u"sbquo", 0x201A },
    { u"scaron", 0x0161 },
    { u"sect", 0x00A7 },
    { u"shy", 0x00AD },
    { u"sigma", 0x03C3 },
    { u"sup1", 0x00B9 },
    { u"sup2", 0x00B2 },
    { u"sup3", 0x00B3 },
    { u"szlig", 0x00DF },
    { u"thinsp", 0x2009 },
    { u"thorn", 0x00FE },
    { u"tilde", 0x02DC },
    { u"times", 0x00D7 },
    { u"trade", 0x2122 },
    { u"uacute", 0x00FA },
    { u"uarr", 0x2191 },
    { u"ucirc", 0x00FB },
    { u"ugrave", 0x00F9 },
    { u"uml", 0x00A8 },
    { u"uuml", 0x00FC },
    { u"yacute", 0x00FD },
    { u"yen", 0x00A5 },
    { u"yuml", 0x00FF },
    { u"zwj", 0x200D },
    { u"zwnj", 0x200C }
};

// Only ASCII letters and digits can appear in a name, so a reference such as "&é;" is not
// recognised.
bool IsNameChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Returns -1 for any character that is not a digit in the base; for example 'b' in base 10 gives
// 11, which is not below 10, so -1, while 'B' in base 16 gives 11.
int DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

// The Char production of XML 1.0; it excludes most control characters, the surrogate range, and
// U+FFFE and U+FFFF.
bool IsXmlChar(char32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// A reference starting at text[at] == '&': its length up to and including
// the ';' and the character it stands for; length 0 when it is none.
struct TReference {
    qsizetype Length = 0;
    char32_t Code = 0;
    bool Numeric = false;
};

TReference ReadReference(const QString& text, qsizetype at)
{
    // Counted from the '&', so a name may hold at most 11 characters and "&#x" at most 9 digits
    // before the ';' must appear.
    constexpr qsizetype MaxLength = 12;
    qsizetype i = at + 1;
    const qsizetype size = text.size();
    if (i < size && text.at(i) == QLatin1Char('#')) {
        ++i;
        const bool hex = i < size && (text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'));
        if (hex)
            ++i;
        // Marks where the digits begin, so "&#;" and "&#x;" have no digits and are rejected.
        const qsizetype digits = i;
        char32_t code = 0;
        // A reference that is too long stops here; the ';' check below then fails, so
        // "&#123456789012;" is not a reference.
        while (i < size && i - at < MaxLength) {
            const int digit = DigitValue(text.at(i), hex ? 16 : 10);
            if (digit < 0)
                break;
            // Past the last character the value only has to stay invalid.
            code = std::min<char32_t>(code * (hex ? 16 : 10) + static_cast<char32_t>(digit), 0x110000);
            ++i;
        }
        if (i == digits || i >= size || text.at(i) != QLatin1Char(';'))
            return {};
        // For "&#65;" at position 0 the loop ends at i = 4, giving length 5 and code 65.
        return { i + 1 - at, code, true };
    }
    const qsizetype name = i;
    while (i < size && i - at < MaxLength && IsNameChar(text.at(i)))
        ++i;
    if (i == name || i >= size || text.at(i) != QLatin1Char(';'))
        return {};
    // The name is matched case-sensitively, so "&Amp;" is not a reference.
    const QString character = HtmlEntity(QStringView(text).mid(name, i - name));
    if (character.isEmpty())
        return {};
    // Only the first code point of the lookup result is kept.
    return { i + 1 - at, character.toUcs4().value(0), false };
}

QString FromCode(char32_t code)
{
    // A code above U+FFFF becomes a surrogate pair in the returned string.
    return QString::fromUcs4(&code, 1);
}

} // namespace

// A linear search by exact name that returns an empty string for an unknown name; if a name
// appeared twice, only its first entry would be found.
QString HtmlEntity(QStringView name)
{
    for (const TEntity& entity : Entities) {
        if (name == QStringView(entity.Name))
            return FromCode(entity.Code);
    }
    return {};
}

QString DecodeReferences(const QString& text)
{
    // Text without any '&' is returned unchanged.
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i) == QLatin1Char('&')) {
            const TReference ref = ReadReference(text, i);
            // An unknown name, a malformed reference or a reference to a disallowed character such
            // as "&#0;" is copied as written, one character at a time.
            if (ref.Length > 0 && IsXmlChar(ref.Code)) {
                out += FromCode(ref.Code);
                i += ref.Length;
                continue;
            }
        }
        out += text.at(i++);
    }
    return out;
}

QString HtmlToText(const QString& html)
{
    // Text without any '<' has no tags, so only its references are decoded.
    if (!html.contains(QLatin1Char('<')))
        return DecodeReferences(html);
    // Non-greedy, with the dot also matching newlines, so each comment is removed up to its own
    // end even when it spans several lines.
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Tags that break a line part words; the others sit inside them ("ft<sup>2</sup>").
    static const QRegularExpression breaking(
        QStringLiteral("</?(br|p|div|li|ul|ol|h[1-6]|tr|td|th|table|blockquote|hr)\\b[^<>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    // Requires a letter, '/', '!' or '?' right after '<', so a plain "a < b" survives.
    static const QRegularExpression tag(QStringLiteral("</?[A-Za-z!?][^<>]*>"));
    QString text = html;
    // Comments go first so that any tags inside them disappear with them. Line-breaking tags then
    // become spaces, "a<br>b" giving "a b", while other tags vanish, "ft<sup>2</sup>" giving
    // "ft2".
    text.remove(comment);
    text.replace(breaking, QStringLiteral(" "));
    text.remove(tag);
    // Decoding comes last, so a "&lt;" in the text turns into '<' only after the tags are gone and
    // is not stripped as markup.
    return DecodeReferences(text);
}

QString CollapseBlanks(const QString& text)
{
    // Trims the ends and turns every run of whitespace into one space.
    return text.simplified();
}

QString RepairReferences(const QString& document)
{
    QString out;
    // The extra room is for the "&amp;" escapes this may add.
    out.reserve(document.size() + 64);
    const qsizetype size = document.size();
    qsizetype i = 0;
    // Copies from i through the end marker, or through the rest of the document when the marker
    // never appears, and moves i past what was copied.
    const auto copyThrough = [&](const QString& end) {
        const qsizetype close = document.indexOf(end, i);
        const qsizetype stop = close < 0 ? size : close + end.size();
        out += QStringView(document).mid(i, stop - i);
        i = stop;
    };
    while (i < size) {
        const QChar c = document.at(i);
        if (c == QLatin1Char('<')) {
            // Nine characters is the length of "<![CDATA[", the longest opening checked.
            const QStringView rest = QStringView(document).mid(i, 9);
            if (rest.startsWith(u"<![CDATA[")) {
                copyThrough(QStringLiteral("]]>"));
                continue;
            }
            if (rest.startsWith(u"<!--")) {
                copyThrough(QStringLiteral("-->"));
                continue;
            }
            if (rest.startsWith(u"<!DOCTYPE")) {
                // An internal subset may hold its own declarations; the
                // document type ends at the first '>' after it.
                const qsizetype open = document.indexOf(QLatin1Char('['), i);
                const qsizetype gt = document.indexOf(QLatin1Char('>'), i);
                if (open >= 0 && gt >= 0 && open < gt)
                    copyThrough(QStringLiteral("]>"));
                else
                    copyThrough(QStringLiteral(">"));
                continue;
            }
        }
        if (c != QLatin1Char('&')) {
            out += c;
            ++i;
            continue;
        }
        const TReference ref = ReadReference(document, i);
        // Empty when ReadReference found no reference.
        const QStringView written = QStringView(document).mid(i, ref.Length);
        const bool xmlOwn = written == u"&amp;" || written == u"&lt;" || written == u"&gt;" || written == u"&quot;"
            || written == u"&apos;";
        if (ref.Length > 0 && (xmlOwn || (ref.Numeric && IsXmlChar(ref.Code)))) {
            out += written;
        } else if (ref.Length > 0 && !ref.Numeric) {
            out += FromCode(ref.Code);
        } else if (ref.Length > 0) {
            // A reference to a character XML does not allow stands for nothing.
        } else {
            // A bare '&' is escaped and only that one character is consumed, so "AT&T" becomes
            // "AT&amp;T".
            out += QStringLiteral("&amp;");
            ++i;
            continue;
        }
        // Every reference that was recognised, whether kept, replaced or dropped, is skipped as a
        // whole.
        i += ref.Length;
    }
    return out;
}

} // namespace feeds
