#pragma once
#include <chrono>

namespace audio::radio {

// How a channel that went silent is connected again: attempts after waits
// that double from the first up to the longest, until the channel has been
// silent for GiveUpAfter.
struct ReconnectPlan {
    std::chrono::milliseconds FirstWait {1000};
    std::chrono::milliseconds LongestWait {30000};
    std::chrono::milliseconds GiveUpAfter {std::chrono::minutes(5)};
};

// The wait before attempt `attempt` (0 for the first).
std::chrono::milliseconds WaitBeforeAttempt(const ReconnectPlan& plan, int attempt);

} // namespace audio::radio
