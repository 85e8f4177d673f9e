#pragma once
#include <QStringView>

#include <string>

// The order in which names are listed to the user, as a Korean user's
// system lists them: punctuation and symbols first, then digits, then Hangul
// in 가나다 order, then Latin letters alphabetically, then other scripts.
// Letter case and accents count only between names that are otherwise
// equal, lower case first.
namespace text {

// A key whose plain byte comparison gives that order. Building one is a
// single pass over the name, so that a folder of many thousand names is
// ordered in a few milliseconds.
std::string KoreanSortKey(QStringView name);
// The same key appended to out, so that many keys can share one buffer.
void AppendKoreanSortKey(QStringView name, std::string& out);

} // namespace text
