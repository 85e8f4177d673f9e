#pragma once
#include "audio/engine/AuFileIn.h"
#include "audio/engine/AuTags.h"

namespace audio {

// A file input whose source carries metadata (title, artist, album...). It
// owns four tag containers for the lifetime of the input; the inputs that
// read metadata fill the ID3v2 and the common ones.
class TAuTaggedFileIn : public TAuFileIn {
public:
    TAuTaggedFileIn() = default;

protected:
    TId3v1Tags FId3v1Tags;
    TId3v2Tags FId3v2Tags;
    TAPEv2Tags FAPEv2Tags;
    TCommonTags FCommonTags;
};

} // namespace audio
