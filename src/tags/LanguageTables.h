#pragma once
#include "tags/ReferenceList.h"

namespace tags {

// Three-letter language codes and their English names, parallel lists of
// 427 entries: LanguageNames[i] names LanguageCodes[i].
extern const ReferenceList LanguageCodes;
extern const ReferenceList LanguageNames;

} // namespace tags
