/*
 * Turns outside text into one displayable line in a single pass over its code points. Text holding
 * raw bytes is repaired first. Controls and separators then become spaces, format characters other
 * than the joiners are dropped, and unpaired surrogates become U+FFFD.
 */
#include "text/ShownText.h"

#include "base/FileNames.h"
#include "text/CodePage.h"

namespace text {
namespace {

QString Repaired(const QString& text)
{
    const QByteArray bytes = base::NativeName(text);
    bool valid = false;
    // The code page 949 reading wins only when the decoder reports the whole byte string valid.
    const QString korean = FromCodePage949(bytes.constData(), bytes.size(), &valid);
    if (valid)
        return korean;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        out.append(base::RawByteAt(text, i) >= 0 ? QChar(QChar::ReplacementCharacter) : text[i]);
    return out;
}

bool LeftOut(char32_t code)
{
    if (code == 0x200C || code == 0x200D)
        return false;
    return QChar::category(code) == QChar::Other_Format;
}

bool ShownAsSpace(char32_t code)
{
    const QChar::Category category = QChar::category(code);
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

} // namespace

QString ShownText(const QString& text)
{
    const QString source = base::HoldsRawBytes(text) ? Repaired(text) : text;
    QString out;
    out.reserve(source.size());
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = source[i];
        char32_t code = c.unicode();
        qsizetype units = 1;
        // A pair counts as one code point, for example U+1F600 taken from two units; a high
        // surrogate at the end or a lone low one is replaced.
        if (c.isHighSurrogate() && i + 1 < n && source[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, source[i + 1]);
            units = 2;
        } else if (c.isSurrogate()) {
            out.append(QChar(QChar::ReplacementCharacter));
            continue;
        }
        if (ShownAsSpace(code))
            out.append(QLatin1Char(' '));
        else if (!LeftOut(code))
            out.append(QStringView(source).mid(i, units));
        // Skips the low surrogate when a pair was read.
        i += units - 1;
    }
    return out;
}

} // namespace text
