/*
 * Converts between the stored settings values and what the settings screen's controls show,
 * without any widget: combo items from 1-based values, the font size field's text in both
 * directions, blank trimming, and the font window's size and family lists.
 */
#include "config/ConfigValues.h"

#include <algorithm>

namespace config {

int ItemFor(int storedValue, int itemCount, int defaultValue)
{
    // defaultValue is used unchecked, so it must itself lie in 1..itemCount; e.g. stored 0 with 3
    // items and default 2 gives item 1.
    const int value = storedValue >= 1 && storedValue <= itemCount ? storedValue : defaultValue;
    return value - 1;
}

std::optional<int> ParseFontSize(const QString& text)
{
    const QString digits = TrimBlanks(text);
    // toInt() alone would also take "+12" and " 12"; only plain decimals count.
    const bool plain = !digits.isEmpty()
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // At most 4 digits, so toInt cannot overflow; " 012 " becomes 12, "+12" is refused.
    if (!plain || digits.size() > 4)
        return std::nullopt;
    const int size = digits.toInt();
    if (size < MinFontSize || size > MaxFontSize)
        return std::nullopt;
    return size;
}

QString FontSizeText(int storedSize)
{
    const bool sane = storedSize >= MinFontSize && storedSize <= MaxFontSize;
    return QString::number(sane ? storedSize : DefaultFontSize);
}

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

QStringList FontSizeItems()
{
    // "9" then the 45 even sizes from 10 to 98, 46 items in all.
    QStringList sizes { QStringLiteral("9") };
    for (int size = 10; size <= 98; size += 2)
        sizes << QString::number(size);
    return sizes;
}

QStringList SortedFamilies(QStringList families)
{
    std::sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        // For names equal under case folding, plain UTF-16 order decides, which puts capitals
        // first; removeDuplicates then drops only exact repeats.
        return folded != 0 ? folded < 0 : a < b;
    });
    families.removeDuplicates();
    return families;
}

int RowOf(const QStringList& items, const QString& wanted, int fallback)
{
    const qsizetype row = items.indexOf(wanted);
    return row >= 0 ? static_cast<int>(row) : fallback;
}

} // namespace config
