/*
 * Doubles the first wait once per attempt, capped at the longest: with 1000 and 30000 ms, attempt
 * 3 waits 8000 and attempt 5 waits 30000.
 */
#include "audio/radio/ReconnectPlan.h"

#include <algorithm>

namespace audio::radio {

std::chrono::milliseconds WaitBeforeAttempt(const ReconnectPlan& plan, int attempt)
{
    std::chrono::milliseconds wait = std::max(plan.FirstWait, std::chrono::milliseconds(0));
    for (int i = 0; i < attempt && wait < plan.LongestWait && wait <= std::chrono::milliseconds::max() / 2; ++i)
        wait *= 2;
    return std::min(wait, plan.LongestWait);
}

} // namespace audio::radio
