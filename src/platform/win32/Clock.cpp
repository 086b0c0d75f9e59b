#include "platform/common/ClockSource.h"
#include "platform/win32/Win32.h"

namespace plat::detail {

// Milliseconds since system start, from the 64-bit tick counter, so the value does not wrap.
uint64_t MonotonicMs()
{
    return ::GetTickCount64();
}

void RealSleep(uint32_t ms)
{
    ::Sleep(ms);
}
} // namespace plat::detail
