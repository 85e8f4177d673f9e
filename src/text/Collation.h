#pragma once
#include <QCollator>

// The order in which names are listed to the user: Korean alphabetical
// (가나다, then Latin letters), case-sensitive, punctuation before digits
// and letters.
namespace text {

QCollator KoreanCollator();

} // namespace text
