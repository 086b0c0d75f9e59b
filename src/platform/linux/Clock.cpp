/*
 * Linux clock source: milliseconds from CLOCK_MONOTONIC, and a sleep that yields for zero and
 * resumes with the remaining time after a signal.
 */
#include <sched.h>
#include <time.h>

#include <cerrno>

#include "platform/common/ClockSource.h"

namespace plat::detail {

uint64_t MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void RealSleep(uint32_t ms)
{
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
} // namespace plat::detail
