/*
 * Turns a SAMI subtitle into timed cues of one language class and writes them out as SubRip text.
 * ParseSami takes the class from the style block (the first one IsKorean accepts, else the first
 * defined), removes comments and cuts the body into SYNC blocks. From each block it keeps that
 * class's paragraphs as plain text, and each kept line runs until the next kept line starts.
 * SubRipText numbers the cues and formats their times as hours:minutes:seconds,milliseconds.
 */
#include "video/SamiCues.h"

#include <QRegularExpression>
#include <QStringList>

namespace video {
namespace {

using Re = QRegularExpression;
constexpr auto kNoCase = QRegularExpression::CaseInsensitiveOption;

// A class from the style block, with the value of its lang property (empty when the rule has
// none).
struct TClassRule {
    QString Name;
    QString Language;
};

// Only the first style block is read; each .name { ... } rule in it gives one entry, in the order
// written, so a name defined twice appears twice.
std::vector<TClassRule> DefinedClasses(const QString& text)
{
    static const Re style(QStringLiteral("<style[^>]*>(.*?)</style"), kNoCase | Re::DotMatchesEverythingOption);
    static const Re rule(QStringLiteral("\\.([\\w-]+)\\s*\\{([^}]*)\\}"), kNoCase);
    static const Re lang(QStringLiteral("lang\\s*:\\s*([\\w-]+)"), kNoCase);
    std::vector<TClassRule> classes;
    const auto block = style.match(text);
    if (!block.hasMatch())
        return classes;
    for (auto it = rule.globalMatch(block.captured(1)); it.hasNext();) {
        const auto m = it.next();
        classes.push_back({ m.captured(1), lang.match(m.captured(2)).captured(1) });
    }
    return classes;
}

bool IsKorean(const TClassRule& c)
{
    // A class counts as Korean when its lang begins with ko, or when its lower-cased name is one
    // of these.
    static const QStringList names { "krcc", "kr", "ko", "kor", "kocc", "kr-cc" };
    return c.Language.startsWith(QLatin1String("ko"), Qt::CaseInsensitive) || names.contains(c.Name.toLower());
}

// Gives the code point an entity names, or -1: '#65' and '#x41' both give 65, and 'nbsp' gives a
// plain space.
int DecodeEntity(const QString& name)
{
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const int code = name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X') ? name.mid(2).toInt(&ok, 16)
                                                                                        : name.mid(1).toInt(&ok, 10);
        // A number that fails to parse, zero, or anything above 0x10FFFF gives -1, and the entity
        // then stays as written.
        return ok && code > 0 && code <= 0x10FFFF ? code : -1;
    }
    static const struct { const char* Name; int Code; } kNamed[] = {
        { "nbsp", ' ' }, { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' },
    };
    for (const auto& e : kNamed)
        if (name.compare(QLatin1String(e.Name), Qt::CaseInsensitive) == 0)
            return e.Code;
    return -1;
}

// A paragraph's markup as lines of plain text: <br> breaks a line, other
// tags go, entities are decoded, runs of blanks become one.
QString PlainText(const QString& markup)
{
    static const Re br(QStringLiteral("<br\\s*/?>"), kNoCase);
    static const Re tag(QStringLiteral("<[^>]*>"));
    static const Re entity(QStringLiteral("&(#?[0-9a-zA-Z]+);"));
    QString t = markup;
    // Breaks become newlines before the tags are removed; otherwise they would go with the other
    // tags.
    t.replace(br, QStringLiteral("\n"));
    t.replace(tag, QString());
    QString decoded;
    qsizetype at = 0;
    for (auto it = entity.globalMatch(t); it.hasNext();) {
        const auto m = it.next();
        const int code = DecodeEntity(m.captured(1));
        decoded += t.mid(at, m.capturedStart() - at);
        // An entity that cannot be decoded is copied as written, so &foo; stays &foo;.
        decoded += code < 0 ? m.captured() : QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        at = m.capturedEnd();
    }
    decoded += t.mid(at);
    QStringList lines;
    // Each line is trimmed and its inner blanks collapsed, and lines left empty are dropped:
    // 'a<br><br> b ' gives 'a\nb'.
    for (const QString& line : decoded.split(QLatin1Char('\n'))) {
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines.join(QLatin1Char('\n'));
}

QString Clock(int ms)
{
    // Negative times become zero; 3723004 ms gives 01:02:03,004.
    ms = std::max(ms, 0);
    return QStringLiteral("%1:%2:%3,%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

TSamiCues ParseSami(const QString& text, std::size_t maxCues)
{
    TSamiCues result;
    const std::vector<TClassRule> classes = DefinedClasses(text);
    for (const TClassRule& c : classes)
        if (IsKorean(c)) {
            result.LanguageClass = c.Name;
            break;
        }
    // Without a style block the class stays empty, and then every paragraph is kept.
    if (result.LanguageClass.isEmpty() && !classes.empty())
        result.LanguageClass = classes.front().Name;

    // Comments hold what the author took out, SYNCs included; the style
    // block was read above, inside its own comment.
    static const Re comment(QStringLiteral("<!--.*?-->"), Re::DotMatchesEverythingOption);
    QString body = text;
    body.remove(comment);

    // A SYNC's start may be quoted or bare, and may be negative.
    static const Re sync(QStringLiteral("<sync\\b[^>]*?start\\s*=\\s*[\"']?(-?\\d+)[^>]*>"), kNoCase);
    static const Re paragraph(QStringLiteral("<p\\b([^>]*)>"), kNoCase);
    static const Re classAttribute(QStringLiteral("class\\s*=\\s*[\"']?([\\w-]+)"), kNoCase);
    static const Re bodyEnd(QStringLiteral("</body|</sami"), kNoCase);

    struct TSync {
        int StartMs;
        qsizetype Begin, End; // the markup up to the next SYNC
    };
    std::vector<TSync> syncs;
    for (auto it = sync.globalMatch(body); it.hasNext();) {
        const auto m = it.next();
        // Each SYNC's block runs from the end of its tag to the start of the next SYNC tag.
        if (!syncs.empty())
            syncs.back().End = m.capturedStart();
        syncs.push_back({ m.captured(1).toInt(), m.capturedEnd(), body.size() });
    }
    // The last block stops at </body or </sami when one follows it; otherwise it runs to the end
    // of the text.
    if (!syncs.empty()) {
        const auto end = bodyEnd.match(body, syncs.back().Begin);
        if (end.hasMatch())
            syncs.back().End = end.capturedStart();
    }

    // What each SYNC says in the chosen class; a SYNC with nothing of that
    // class (the other language's line) neither starts nor ends a cue.
    struct TLine {
        int StartMs;
        QString Text;
    };
    std::vector<TLine> lines;
    for (const TSync& s : syncs) {
        const QString block = body.mid(s.Begin, s.End - s.Begin);
        bool ofClass = false;
        QStringList texts;
        auto it = paragraph.globalMatch(block);
        if (!it.hasNext()) {
            // No paragraph at all: the text belongs to whatever is shown.
            ofClass = true;
            texts << PlainText(block);
        }
        while (it.hasNext()) {
            const auto p = it.next();
            // A paragraph runs from its <p> tag to the next one, or to the end of the block.
            const auto next = paragraph.match(block, p.capturedEnd());
            const qsizetype stop = next.hasMatch() ? next.capturedStart() : block.size();
            const QString cls = classAttribute.match(p.captured(1)).captured(1);
            // A paragraph with no class attribute counts as the chosen language.
            if (!cls.isEmpty() && !result.LanguageClass.isEmpty()
                && cls.compare(result.LanguageClass, Qt::CaseInsensitive) != 0)
                continue;
            ofClass = true;
            texts << PlainText(block.mid(p.capturedEnd(), stop - p.capturedEnd()));
        }
        if (!ofClass)
            continue;
        // Empty paragraphs are dropped. A block of the class whose text ends up empty (only
        // &nbsp;, say) still ends the cue before it.
        texts.removeAll(QString());
        lines.push_back({ s.StartMs, texts.join(QLatin1Char('\n')) });
    }

    // At most maxCues cues are made; lines past that point are not looked at.
    for (std::size_t i = 0; i < lines.size() && result.Cues.size() < maxCues; ++i) {
        if (lines[i].Text.isEmpty())
            continue;
        // A cue ends where the next kept line starts, and the last one lasts LastSamiCueMs: lines
        // at 1000 and 4000 ms make the first cue run from 1000 to 4000.
        const int end = i + 1 < lines.size() ? lines[i + 1].StartMs : lines[i].StartMs + LastSamiCueMs;
        // A repeated or out-of-order start would give an empty or backward cue, so that line is
        // skipped.
        if (end <= lines[i].StartMs)
            continue;
        result.Cues.push_back({ lines[i].StartMs, end, lines[i].Text });
    }
    return result;
}

QByteArray SubRipText(const std::vector<TSamiCue>& cues)
{
    QString out;
    int number = 0;
    for (const TSamiCue& c : cues)
        out += QStringLiteral("%1\n%2 --> %3\n%4\n\n").arg(++number).arg(Clock(c.StartMs), Clock(c.EndMs), c.Text);
    return out.toUtf8();
}

} // namespace video
