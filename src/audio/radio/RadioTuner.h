#pragma once
#include "base/CancelToken.h"

#include <QString>

namespace audio {
class TWMStreamedIn;
}

namespace audio::radio {

// Connects the stream input to a channel: refuses an address the radio does
// not play, follows a station's playlist link to its first stream, then
// opens the stream and tells whether it carries playable audio. All of it,
// playlist included, takes at most the input's MaxWaitMilliseconds; any
// failure (refused address, no answer, no audio, an error) is false.
// Blocks; it makes no use of the calling thread's event loop, so it may run
// on a thread of its own while the screen keeps painting. Raising giveUp from
// another thread ends the connection within moments, as a failure.
bool TuneStreamInput(TWMStreamedIn& input, const QString& channelUrl, const base::CancelToken& giveUp = {});

} // namespace audio::radio
