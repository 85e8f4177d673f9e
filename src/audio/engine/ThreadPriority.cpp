/*
 * Raises the calling thread's priority by lowering its nice value, falling back to what the soft
 * RLIMIT_NICE allows.
 */
#include "audio/engine/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace audio {

void RaiseCurrentThreadPriority()
{
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    const int wanted = -10;
    if (::setpriority(PRIO_PROCESS, tid, wanted) == 0)
        return;
    rlimit limit {};
    if (::getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        // A limit of 25 gives best -5, tried after -10 failed.
        const int best = 20 - static_cast<int>(limit.rlim_cur);
        if (best < 0 && best > wanted)
            ::setpriority(PRIO_PROCESS, tid, best);
    }
}

} // namespace audio
