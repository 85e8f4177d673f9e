#include "text/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, KoreanRoundTripsThroughCp949)
{
    const QString seoul = QString::fromUtf8("서울");
    const QByteArray bytes = text::ToCodePage949(seoul);
    EXPECT_EQ(bytes, QByteArray("\xBC\xAD\xBF\xEF"));
    EXPECT_EQ(text::FromCodePage949(bytes), seoul);
    const QString mixed = QString::fromUtf8("나리온 Kivora 1.0");
    EXPECT_EQ(text::FromCodePage949(text::ToCodePage949(mixed)), mixed);
}

TEST(CodePage, UnexpressibleAndInvalidInputDegradeWithoutLoss)
{
    // An emoji (a surrogate pair) and a Thai letter have no CP949 code.
    EXPECT_EQ(text::ToCodePage949(QString::fromUtf8("a😀b\u0E01c")), QByteArray("a?b?c"));
    // A lone lead byte at the end and an invalid pair keep the text around them.
    EXPECT_EQ(text::FromCodePage949(QByteArray("ab\xBC")), QString::fromUtf8("ab\uFFFD"));
    EXPECT_EQ(text::FromCodePage949(QByteArray("\xFF" "x")), QString::fromUtf8("\uFFFDx"));
    EXPECT_TRUE(text::FromCodePage949(QByteArray()).isEmpty());
    // An unassigned pair that the system's converter rejects only after
    // swallowing it: one replacement, nothing after it lost, nothing overrun.
    EXPECT_EQ(text::FromCodePage949(QByteArray("\xA2\xE8")), QString::fromUtf8("\uFFFD"));
    EXPECT_EQ(text::FromCodePage949(QByteArray("a\xA2\xE8" "b\xA2\xE8\xFF" "c")), QString::fromUtf8("a\uFFFDb\uFFFD\uFFFDc"));
}

} // namespace
