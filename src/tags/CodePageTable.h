#pragma once
#include <QString>

#include <array>
#include <cstdint>

namespace tags {

// A code-page choice for 8-bit tag text. CodePageNumber is a Windows code page
// identifier (0: the system's 8-bit code page); GroupIndex is the choice's
// place in its language group (0 Windows, 1 DOS, 2 ISO page).
struct TCodePage {
    QString Description;
    std::int32_t CodePageNumber = 0;
    std::int32_t GroupIndex = 0;

    bool operator==(const TCodePage&) const = default;
};

struct CodePageRow {
    const char* Description;
    std::int32_t CodePageNumber;
    std::int32_t GroupIndex;

    TCodePage ToCodePage() const { return {QString::fromLatin1(Description), CodePageNumber, GroupIndex}; }
};

// Row 0 is the default choice of every new tag and frame.
inline constexpr std::array<CodePageRow, 17> CodePageTable{{
    {"System default", 0, 0},
    {"MS Windows Greek", 1253, 0},
    {"IBM PC Greek", 737, 1},
    {"MS Windows Cyrillic", 1251, 0},
    {"IBM PC Cyrillic", 855, 1},
    {"ISO 8859-5 Latin/Cyrillic", 28595, 2},
    {"MS Windows Hebrew", 1255, 0},
    {"Hebrew (DOS)", 862, 1},
    {"ISO 8859-8 Latin/Hebrew", 28598, 2},
    {"MS Windows Arabisch", 1256, 0},
    {"Arabisch (DOS)", 720, 1},
    {"ISO 8859-6 Latin/Arabisch", 28596, 2},
    {"MS Windows Thai", 874, 0},
    {"Traditional Chinese (Big5)", 950, 0},
    {"Simplified Chinese GBK", 936, 1},
    {"MS Korean", 949, 0},
    {"Japanese Shift-JIS", 932, 0},
}};

inline TCodePage DefaultCodePage() { return CodePageTable[0].ToCodePage(); }

} // namespace tags
