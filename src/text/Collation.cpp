#include "text/Collation.h"

#include <QString>

#include <array>

namespace text {

namespace {

// A weight is 24 bits: the group in the top three, a code point (21 bits) below.
enum Group : char32_t { Punctuation = 1, Digit = 2, Hangul = 3, Latin = 4, Other = 5 };
constexpr int kGroupShift = 21;

bool IsHangul(char32_t c)
{
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

// An accented Latin letter counts as its base letter at first.
char32_t BaseLetter(char32_t c)
{
    if (QChar::decompositionTag(c) != QChar::Canonical)
        return c;
    const QString d = QChar::decomposition(c);
    return d.isEmpty() ? c : d.at(0).unicode();
}

// The group, and the case-folded letter or the digit's value.
char32_t Weight(char32_t c)
{
    if (QChar::isDigit(c))
        return Digit << kGroupShift | char32_t(QChar::digitValue(c));
    if (IsHangul(c))
        return Hangul << kGroupShift | c;
    if (QChar::isLetter(c)) {
        if (QChar::script(c) == QChar::Script_Latin)
            return Latin << kGroupShift | QChar::toLower(c < 0x80 ? c : BaseLetter(c));
        return Other << kGroupShift | QChar::toLower(c);
    }
    return Punctuation << kGroupShift | c;
}

// Names are mostly ASCII and Hangul: those weights come without a lookup.
const std::array<char32_t, 128> kAsciiWeights = [] {
    std::array<char32_t, 128> w {};
    for (char32_t c = 0; c < 128; ++c)
        w[c] = Weight(c);
    return w;
}();

char32_t FastWeight(char32_t c)
{
    if (c < 128)
        return kAsciiWeights[c];
    if (c >= 0xAC00 && c <= 0xD7A3)
        return Hangul << kGroupShift | c;
    return Weight(c);
}

} // namespace

void AppendKoreanSortKey(QStringView name, std::string& key)
{
    const auto units = std::size_t(name.size());
    const std::size_t start = key.size();
    // Three bytes a weight (at most one per unit), three for the end of
    // that level, two a unit after it.
    key.resize(start + units * 5 + 3);
    auto* const begin = reinterpret_cast<unsigned char*>(key.data());
    unsigned char* out = begin + start;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = name[qsizetype(i)].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < units && name[qsizetype(i + 1)].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), name[qsizetype(i + 1)].unicode());
            ++i;
        }
        const char32_t w = FastWeight(c);
        *out++ = static_cast<unsigned char>(w >> 16);
        *out++ = static_cast<unsigned char>(w >> 8);
        *out++ = static_cast<unsigned char>(w);
    }
    // Every weight has a group of at least 1, so these zeros put a name
    // before every longer name it begins.
    for (int i = 0; i < 3; ++i)
        *out++ = 0;
    // Then what the weights left out, unit by unit: accents by their code,
    // ASCII letters with their case swapped so that lower case comes first.
    for (std::size_t i = 0; i < units; ++i) {
        char16_t u = name[qsizetype(i)].unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
            u ^= 0x20;
        *out++ = static_cast<unsigned char>(u >> 8);
        *out++ = static_cast<unsigned char>(u);
    }
    key.resize(std::size_t(out - begin));
}

std::string KoreanSortKey(QStringView name)
{
    std::string key;
    AppendKoreanSortKey(name, key);
    return key;
}

} // namespace text
