/*
 * Returns the calling thread's Win32 id, the same number other Win32 calls report for it.
 */
#include "platform/System.h"
#include "platform/win32/Win32.h"

namespace plat {

uint32_t GetCurrentThreadId()
{
    return ::GetCurrentThreadId();
}

} // namespace plat
