#include "harness/device_thread.h"

#include <pthread.h>
#include <sched.h>

namespace devsim {

bool RunAsDeviceThread() {
    // The lowest real-time priority: above every ordinary process, below the system's own
    // real-time threads. A simulator thread sleeps in poll() nearly all the time, and the
    // kernel's real-time throttling keeps a runaway one from taking a whole core.
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    return pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0;
}

} // namespace devsim
