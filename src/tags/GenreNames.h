#pragma once
#include "tags/ReferenceList.h"

namespace tags {

// The ID3v1 genre names, indexed by genre number (148 entries).
extern const ReferenceList GenreNames;

} // namespace tags
