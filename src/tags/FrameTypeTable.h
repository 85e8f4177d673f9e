#pragma once
#include <array>

namespace tags {

// One frame type with its id in each tag version ("---"/"----" where the
// version has no such frame) and an English description.
struct TFrameType {
    const char* V22;
    const char* V23;
    const char* V24;
    const char* Description;
};

// Row 0 catches unknown frames; row 1 is the reader's own private frame.
extern const std::array<TFrameType, 91> FrameTypeTable;
inline constexpr int AttachedPictureFrameType = 56;

// Names of the picture-type byte of a picture frame.
extern const std::array<const char*, 21> PictureTypeNames;

} // namespace tags
