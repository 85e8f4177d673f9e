#pragma once
#include "audio/engine/AuFileIn.h"

namespace audio {

// A file input whose source carries metadata (title, artist, album...). The
// tag containers live with the tag classes of the inputs that fill them.
class TAuTaggedFileIn : public TAuFileIn {
public:
    TAuTaggedFileIn() = default;
};

} // namespace audio
