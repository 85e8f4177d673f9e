/*
 * Composes Hangul as it is typed letter by letter, using the Unicode syllable layout in which a
 * syllable's code is 0xAC00 + (initial × 21 + vowel) × 28 + final. TypeHangulLetter looks only at
 * the last character of the text and either rewrites it into one or two syllables or appends the
 * letter; IsHangulLetter tells which letters it handles.
 */
#include "config/HangulInput.h"

#include <array>
#include <utility>

namespace config {
namespace {

constexpr char16_t SyllableBase = 0xAC00;
constexpr char16_t SyllableLast = 0xD7A3;
constexpr int VowelCount = 21;
constexpr int FinalCount = 28; // with "none" first
constexpr char16_t FirstVowel = 0x314F; // ㅏ; the vowels follow in syllable order

// Initial consonants in syllable order.
constexpr std::u16string_view Initials = u"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";
// Final consonants in syllable order, after "none".
constexpr std::u16string_view Finals = u"ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ";

struct Pair {
    char16_t first, second, joined;
};
constexpr std::array<Pair, 7> VowelPairs { { { u'ㅗ', u'ㅏ', u'ㅘ' }, { u'ㅗ', u'ㅐ', u'ㅙ' }, { u'ㅗ', u'ㅣ', u'ㅚ' },
                                             { u'ㅜ', u'ㅓ', u'ㅝ' }, { u'ㅜ', u'ㅔ', u'ㅞ' }, { u'ㅜ', u'ㅣ', u'ㅟ' },
                                             { u'ㅡ', u'ㅣ', u'ㅢ' } } };
constexpr std::array<Pair, 11> FinalPairs { { { u'ㄱ', u'ㅅ', u'ㄳ' }, { u'ㄴ', u'ㅈ', u'ㄵ' }, { u'ㄴ', u'ㅎ', u'ㄶ' },
                                              { u'ㄹ', u'ㄱ', u'ㄺ' }, { u'ㄹ', u'ㅁ', u'ㄻ' }, { u'ㄹ', u'ㅂ', u'ㄼ' },
                                              { u'ㄹ', u'ㅅ', u'ㄽ' }, { u'ㄹ', u'ㅌ', u'ㄾ' }, { u'ㄹ', u'ㅍ', u'ㄿ' },
                                              { u'ㄹ', u'ㅎ', u'ㅀ' }, { u'ㅂ', u'ㅅ', u'ㅄ' } } };

bool IsVowel(char16_t c) { return c >= FirstVowel && c < FirstVowel + VowelCount; }
int InitialIndex(char16_t c) { const auto i = Initials.find(c); return i == std::u16string_view::npos ? -1 : int(i); }
// A result of 0 means "no final", matching slot 0 of the 28 finals; letters that are found come
// out 1-based.
int FinalIndex(char16_t c) { const auto i = Finals.find(c); return i == std::u16string_view::npos ? 0 : int(i) + 1; }

// Returns the combined letter from a pair list, or 0 when the two letters do not combine.
char16_t Join(const auto& pairs, char16_t first, char16_t second)
{
    for (const Pair& p : pairs)
        if (p.first == first && p.second == second)
            return p.joined;
    return 0;
}

// A double final splits into its two letters; a single final gives {0, letter}, so nothing stays
// behind in the old syllable.
std::pair<char16_t, char16_t> Split(char16_t joined)
{
    for (const Pair& p : FinalPairs)
        if (p.joined == joined)
            return { p.first, p.second };
    return { 0, joined };
}

QChar Syllable(int initial, int vowel, int final)
{
    // E.g. ㄱ, ㅏ and final ㄱ, as (0, 0, 1), give 0xAC01, 각.
    return QChar(char16_t(SyllableBase + (initial * VowelCount + vowel) * FinalCount + final));
}

} // namespace

bool IsHangulLetter(QChar c) { return InitialIndex(c.unicode()) >= 0 || FinalIndex(c.unicode()) > 0 || IsVowel(c.unicode()); }

QString TypeHangulLetter(const QString& text, QChar letter)
{
    const char16_t typed = letter.unicode();
    if (text.isEmpty())
        return QString(letter);
    const char16_t last = text.back().unicode();
    const QString head = text.left(text.size() - 1);

    // The last character is a full syllable: its code splits back into the initial, vowel and
    // final indices.
    if (last >= SyllableBase && last <= SyllableLast) {
        const int index = last - SyllableBase;
        const int initial = index / (VowelCount * FinalCount);
        const int vowel = index / FinalCount % VowelCount;
        const int final = index % FinalCount;
        const char16_t vowelLetter = char16_t(FirstVowel + vowel);
        if (IsVowel(typed)) {
            if (final == 0) {
                // A vowel after an open syllable can join its vowel, so 고 + ㅏ becomes 과; otherwise
                // it starts a new character.
                if (const char16_t joined = Join(VowelPairs, vowelLetter, typed))
                    return head + Syllable(initial, joined - FirstVowel, 0);
                return text + letter;
            }
            // The closing consonant (or a pair's second) opens the new syllable.
            const auto [keep, moves] = Split(Finals[std::size_t(final - 1)]);
            const int next = InitialIndex(moves);
            if (next < 0)
                return text + letter;
            // E.g. 각 + ㅏ gives 가가, and 닭 + ㅏ keeps ㄹ and gives 달가.
            return head + Syllable(initial, vowel, keep ? FinalIndex(keep) : 0) + Syllable(next, typed - FirstVowel, 0);
        }
        if (final == 0) {
            // ㄸ, ㅃ and ㅉ have no final slot and are appended instead; 가 + ㄱ gives 각.
            const int closing = FinalIndex(typed);
            return closing > 0 ? head + Syllable(initial, vowel, closing) : text + letter;
        }
        // A second consonant may form a double final: 갈 + ㄱ becomes 갉.
        if (const char16_t joined = Join(FinalPairs, Finals[std::size_t(final - 1)], typed))
            return head + Syllable(initial, vowel, FinalIndex(joined));
        return text + letter;
    }
    // The last character is a lone letter: a vowel after an initial consonant forms a syllable (ㄱ
    // + ㅏ gives 가), and after a vowel it may form a compound vowel (ㅗ + ㅏ gives ㅘ).
    if (IsVowel(typed)) {
        if (const int initial = InitialIndex(last); initial >= 0)
            return head + Syllable(initial, typed - FirstVowel, 0);
        if (IsVowel(last))
            if (const char16_t joined = Join(VowelPairs, last, typed))
                return head + QChar(joined);
    }
    return text + letter;
}

} // namespace config
