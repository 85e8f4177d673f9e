#pragma once

namespace audio {

// Gives the calling thread the highest of the classic desktop priorities the
// process may take: a nice value well above normal, or the best its limit
// allows. Not real time: a runaway audio thread must not freeze the machine.
void RaiseCurrentThreadPriority();

} // namespace audio
