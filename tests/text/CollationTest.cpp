/*
 * Checks that text::KoreanSortKey gives keys whose plain < comparison puts file names in a fixed
 * order, and that only identical names share a key.
 */
#include "QtPrinters.h"
#include "text/Collation.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(CollationTest, KoreanOrderOfNames)
{
    // Each name sorts before the next.
    const QStringList ordered = QString::fromUtf8(
        "[ Live ] Song|_x|1 b|10|2|가|가나|가방|각|나무|다람쥐|하늘|a|A|ab|aB|Ab|b|B.mp3|cafe|café|Cafe|zebra|α|日本")
                                    .split(QLatin1Char('|'));
    // Compares each neighbouring pair, so the listed names must form a strict chain with no equal
    // keys.
    for (qsizetype i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_LT(text::KoreanSortKey(ordered[i]), text::KoreanSortKey(ordered[i + 1]))
            << ordered[i].toStdString() << " before " << ordered[i + 1].toStdString();
    }

    // Reversing the list and then rotating it by 7 scrambles it; sorting by key must restore the
    // listed order exactly.
    QStringList shuffled = ordered;
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    std::sort(shuffled.begin(), shuffled.end(),
              [](const QString& a, const QString& b) { return text::KoreanSortKey(a) < text::KoreanSortKey(b); });
    EXPECT_EQ(shuffled, ordered);
}

// Names differing only by case, an accent, a trailing space, a neighbouring symbol or the script
// of a digit still get different keys, so the order between them never depends on the sort.
TEST(CollationTest, OnlyIdenticalNamesShareAKey)
{
    const char* pairs[][2] = { { "a", "A" }, { "cafe", "café" }, { "x", "x " }, { "가", "가 " }, { "𝄞", "𝄟" }, { "1", "١" } };
    for (const auto& p : pairs)
        EXPECT_NE(text::KoreanSortKey(QString::fromUtf8(p[0])), text::KoreanSortKey(QString::fromUtf8(p[1]))) << p[0];
    EXPECT_EQ(text::KoreanSortKey(QString::fromUtf8("노래.mp3")), text::KoreanSortKey(QString::fromUtf8("노래.mp3")));
}

} // namespace
