#pragma once
#include <QChar>
#include <QString>

// Two-set Hangul typing: letters (compatibility jamo, ㄱ..ㅣ) typed one by
// one join into syllables as on a Korean keyboard.
namespace config {

bool IsHangulLetter(QChar c);

// The text after typing `letter` at its end, where the text's last
// character is the syllable being typed: a vowel after a consonant starts a
// syllable, a consonant after it closes it, a vowel after a closing
// consonant takes that consonant over into a new syllable, and the double
// vowels and closing pairs are formed (ㅗ+ㅏ = ㅘ, ㄹ+ㄱ = ㄺ).
QString TypeHangulLetter(const QString& text, QChar letter);

} // namespace config
