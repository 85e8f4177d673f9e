#include "text/Collation.h"

#include <algorithm>
#include <utility>

namespace text {

QCollator KoreanCollator()
{
    QCollator collator(QLocale(QLocale::Korean, QLocale::SouthKorea));
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

void SortKorean(std::vector<QString>& names)
{
    // A sort key per name, so that each comparison is a plain byte compare:
    // folders of many thousand files stay quick to order.
    const QCollator collator = KoreanCollator();
    std::vector<std::pair<QCollatorSortKey, std::size_t>> keys;
    keys.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        keys.emplace_back(collator.sortKey(names[i]), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : names[a.second] < names[b.second];
    });
    std::vector<QString> sorted;
    sorted.reserve(names.size());
    for (const auto& k : keys)
        sorted.push_back(std::move(names[k.second]));
    names = std::move(sorted);
}

} // namespace text
