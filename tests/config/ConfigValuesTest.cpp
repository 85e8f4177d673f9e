/*
 * Checks the settings screen's small value helpers, each against a table of inputs, with
 * SCOPED_TRACE naming the input that fails.
 */
#include "config/ConfigValues.h"

#include <gtest/gtest.h>

namespace {

using namespace config;

TEST(ConfigValues, ComboItemForStoredValue)
{
    struct Case {
        int stored, count, fallback, item;
    };
    // The cases expect one-based stored values: 1 to count gives stored minus one, so 4 of 4 gives
    // item 3; values outside that, such as 0, -1 or 1 << 30, give fallback minus one, so fallback
    // 2 gives item 1.
    for (const Case& c : { Case { 1, 2, 1, 0 }, { 2, 2, 1, 1 }, { 0, 2, 1, 0 }, { 3, 2, 1, 0 }, { -1, 3, 2, 1 },
                           { 4, 4, 1, 3 }, { 5, 4, 1, 0 }, { 1 << 30, 3, 2, 1 } }) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ItemFor(c.stored, c.count, c.fallback), c.item);
    }
}

TEST(ConfigValues, FontSizeTakesOnlyPlainDecimalsInRange)
{
    struct Case {
        const char* text;
        std::optional<int> size;
    };
    // Only ASCII digits, with optional blanks around them, are read, and only 6 to 200 are kept;
    // "0030" is 30, while signs, hex, full-width digits, fractions, inner blanks and a value past
    // int give nothing.
    const Case cases[] = {
        { "30", 30 },     { " 25 ", 25 },    { "\t9\r\n", 9 },  { "6", 6 },          { "200", 200 },
        { "5", {} },      { "201", {} },     { "0", {} },       { "-5", {} },        { "+12", {} },
        { "abc", {} },    { "", {} },        { "   ", {} },     { "12.5", {} },      { "1 2", {} },
        { "0x1F", {} },   { "$1F", {} },     { "１２", {} },     { "99999999999", {} }, { "0030", 30 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFontSize(QString::fromUtf8(c.text)), c.size);
    }
}

TEST(ConfigValues, StoredFontSizeShowsAsItselfOrTheDefault)
{
    // Sizes outside 6..200, such as 5, -3 or 5000, show as the default 30.
    for (const auto& [stored, shown] : { std::pair { 30, "30" }, { 6, "6" }, { 200, "200" }, { 25, "25" },
                                         { 5, "30" }, { 0, "30" }, { -3, "30" }, { 5000, "30" } }) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(FontSizeText(stored), QString::fromLatin1(shown));
    }
}

TEST(ConfigValues, TrimRemovesBlanksAndControlCharactersAtBothEnds)
{
    struct Case {
        QString in, out;
    };
    // Control characters, NUL included, are trimmed like spaces, but the non-breaking space U+00A0
    // is kept.
    for (const Case& c : { Case { " a b ", "a b" }, { QStringLiteral("\t\r\n/music\x01"), "/music" },
                           { QString(QChar(0)) + "x" + QChar(0), "x" }, { "   ", "" }, { "", "" },
                           { QString(QChar(0xA0)) + "x", QString(QChar(0xA0)) + "x" },
                           { QString::fromUtf8(" 나눔고딕 "), QString::fromUtf8("나눔고딕") } }) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(TrimBlanks(c.in), c.out);
    }
}

TEST(ConfigValues, FontSizesAreNineThenEvenNumbersToNinetyEight)
{
    const QStringList sizes = FontSizeItems();
    ASSERT_EQ(sizes.size(), 46);
    EXPECT_EQ(sizes.first(), "9");
    for (int i = 1; i < sizes.size(); ++i)
        EXPECT_EQ(sizes.at(i), QString::number(8 + 2 * i));
    EXPECT_EQ(sizes.last(), "98");
}

TEST(ConfigValues, FamiliesSortByNameCaseAsideAndRowsMatchExactly)
{
    const QStringList sorted = SortedFamilies({ "b", "Noto Sans", "a", "A", QString::fromUtf8("나눔고딕"), "C", "b" });
    // The duplicate "b" appears once, and "A" and "a" both stay, capital first.
    EXPECT_EQ(sorted.join('|'), QString::fromUtf8("A|a|b|C|Noto Sans|나눔고딕"));
    EXPECT_EQ(RowOf(sorted, "a", 0), 1);
    // RowOf wants an exact match, so "noto sans" gets the given fallback, just as the empty name
    // gets 7 even though 7 is past the list's end.
    EXPECT_EQ(RowOf(sorted, "noto sans", 0), 0);
    EXPECT_EQ(RowOf(sorted, "", 7), 7);
}

} // namespace
