#pragma once

#include <cstdint>

// What each system gives the platform's clock: the real monotonic time and a real pause. The
// manual clock that tests drive sits above both, in common/Clock.cpp.
namespace plat::detail {

uint64_t MonotonicMs();
void RealSleep(uint32_t ms);

} // namespace plat::detail
