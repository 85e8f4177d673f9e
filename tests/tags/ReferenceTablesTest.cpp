/*
 * Checks the fixed tag lookup tables (frame types, picture types, genres, languages and code
 * pages) by their sizes, end entries and well-formedness. It also checks that a tag's FrameID
 * reads the column matching the tag's version, and that the language and genre lookups return the
 * first match regardless of case.
 */
#include "tags/CodePageTable.h"
#include "tags/FrameTypeTable.h"
#include "tags/GenreNames.h"
#include "tags/ID3v2Frames.h"
#include "tags/ID3v2Tag.h"
#include "tags/LanguageTables.h"

#include <gtest/gtest.h>

namespace {

using namespace tags;

// Pins each table's length and its end entries, so an added, lost or shifted row fails here.
// GenreNames gives an empty name for an index just outside either end (-1 and 148) rather than
// failing.
TEST(ReferenceTables, SizesAndEnds)
{
    EXPECT_EQ(FrameTypeTable.size(), 91u);
    EXPECT_EQ(PictureTypeNames.size(), 21u);
    EXPECT_STREQ(PictureTypeNames[3], "Cover (front)");
    EXPECT_STREQ(PictureTypeNames[20], "Publisher/Studio logotype");
    // ASSERT rather than EXPECT, so the end reads below only run against a table of exactly 148
    // names.
    ASSERT_EQ(GenreNames.Count(), 148);
    EXPECT_EQ(GenreNames[0], QLatin1String("Blues"));
    EXPECT_EQ(GenreNames[147], QLatin1String("Synthpop"));
    EXPECT_TRUE(GenreNames[148].isEmpty());
    EXPECT_TRUE(GenreNames[-1].isEmpty());
    EXPECT_EQ(LanguageCodes.Count(), 427);
    EXPECT_EQ(LanguageNames.Count(), 427);
    EXPECT_EQ(LanguageCodes[426], QLatin1String("zun"));
    EXPECT_EQ(LanguageNames[426], QLatin1String("Zuni"));
    // Stops the test before CodePageTable[15] and [11] are read if the table has fewer rows than
    // expected.
    ASSERT_EQ(CodePageTable.size(), 17u);
    EXPECT_EQ(DefaultCodePage(), (TCodePage{QStringLiteral("System default"), 0, 0}));
    EXPECT_EQ(CodePageTable[15].CodePageNumber, 949);
    EXPECT_EQ(CodePageTable[11].GroupIndex, 2);
}

TEST(ReferenceTables, FrameTypeIdsAreWellFormed)
{
    // Each column holds a valid id of its version or the "not in this
    // version" dashes; a typo in the table would hide a frame type.
    for (std::size_t row = 0; row < FrameTypeTable.size(); ++row) {
        const TFrameType& type = FrameTypeTable[row];
        // Pairs each id column with its own version, so V22 ids are checked against version 2
        // rules, V23 against 3 and V24 against 4.
        const std::pair<const char*, std::uint8_t> columns[] = {{type.V22, 2}, {type.V23, 3}, {type.V24, 4}};
        for (const auto& [id, version] : columns) {
            // Version 2 ids are three characters and later ones are four, so the marker for a
            // frame missing from a version is "---" or "----".
            const QByteArray dashes(version == 2 ? 3 : 4, '-');
            EXPECT_TRUE(TID3v2Frame::IsValidId(id, version) || dashes == id) << "row " << row << " " << id;
        }
        // Every row also needs a non-empty description.
        EXPECT_NE(type.Description[0], '\0') << "row " << row;
    }
}

// FrameID takes the id from the column of tag.Version; for example, type 5 gives TYE, TYER and
// TDRC for versions 2, 3 and 4. A dash marker is returned as it stands (type 37 below version 4).
// A type outside 0..90 (-1, 91) or a version outside 2..4 gives an empty id.
TEST(ReferenceTables, FrameIdFollowsTheTagVersion)
{
    struct Case {
        int frameType;
        const char* v22;
        const char* v23;
        const char* v24;
    };
    const Case cases[] = {
        {56, "PIC", "APIC", "APIC"}, {5, "TYE", "TYER", "TDRC"}, {37, "---", "----", "TDRC"},
        {19, "TOR", "TORY", "TDOR"}, {90, "TSI", "TSIZ", "----"}, {0, "XXX", "XXXX", "XXXX"},
        {-1, "", "", ""},            {91, "", "", ""},
    };
    // One tag is reused for every case, and only Version changes between lookups.
    TID3v2Tag tag;
    for (const Case& c : cases) {
        tag.Version = 2;
        EXPECT_EQ(tag.FrameID(c.frameType), QByteArray(c.v22)) << c.frameType;
        tag.Version = 3;
        EXPECT_EQ(tag.FrameID(c.frameType), QByteArray(c.v23)) << c.frameType;
        tag.Version = 4;
        EXPECT_EQ(tag.FrameID(c.frameType), QByteArray(c.v24)) << c.frameType;
    }
    tag.Version = 5;
    EXPECT_TRUE(tag.FrameID(56).isEmpty());
}

TEST(ReferenceTables, LanguageLookupsFindTheFirstMatchIgnoringCase)
{
    struct Case {
        const char* code;
        const char* name;
    };
    // Lookup by code gives the first entry of a doubled code; names are
    // stored with their old oddities.
    const Case byCode[] = {
        {"ssw", "Siswant"},  {"SSW", "Siswant"},          {"ine", "Indo-European (Other)"},
        {"mak", "Macedonian"}, {"iro", "Iroquoian uages"}, {"pra", "Prakrit uages"},
        {"vol", "Volap?"},   {"bul", "Bulgarian\t"},      {"tog", "Tonga (Nyasa)\t"},
        {"kor", "Korean"},   {"gdh", "Gaelic (Scots)"},   {"alg", "Algonquian Languages"},
    };
    // The two language tables are parallel: the row found in LanguageCodes is read back from
    // LanguageNames at the same index.
    for (const Case& c : byCode) {
        const int index = LanguageCodes.IndexOf(QString::fromLatin1(c.code));
        ASSERT_GE(index, 0) << c.code;
        EXPECT_EQ(LanguageNames[index], QLatin1String(c.name)) << c.code;
    }
    // The same works from names to codes. "Dutch" and "Dutch\t" are separate rows, and "french"
    // still finds a row despite its case.
    const Case byName[] = {{"nla", "Dutch"}, {"dut", "Dutch\t"}, {"fra", "french"}, {"ssw", "Swazi"}};
    for (const Case& c : byName) {
        const int index = LanguageNames.IndexOf(QString::fromLatin1(c.name));
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(LanguageCodes[index], QLatin1String(c.code)) << c.name;
    }
    EXPECT_EQ(LanguageCodes.IndexOf(QStringLiteral("xyz")), -1);
    // GenreNames.IndexOf also ignores case: "synthpop" finds "Synthpop" at 147.
    EXPECT_EQ(GenreNames.IndexOf(QStringLiteral("synthpop")), 147);
}

// Every code is exactly three letters a..z and every row has a name, which the parallel lookups
// above rely on.
TEST(ReferenceTables, LanguageCodesAreThreeLowerCaseLetters)
{
    for (int i = 0; i < LanguageCodes.Count(); ++i) {
        const QLatin1StringView code = LanguageCodes[i];
        EXPECT_TRUE(code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            << i;
        EXPECT_FALSE(LanguageNames[i].isEmpty()) << i;
    }
}

} // namespace
