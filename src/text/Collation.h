#pragma once
#include <QCollator>
#include <QString>

#include <vector>

// The order in which names are listed to the user: Korean alphabetical
// (가나다, then Latin letters), case-sensitive, punctuation before digits
// and letters.
namespace text {

QCollator KoreanCollator();

// Sorts names in that order; names it takes for equal keep a fixed order.
void SortKorean(std::vector<QString>& names);

} // namespace text
