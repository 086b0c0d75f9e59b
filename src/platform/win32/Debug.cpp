/*
 * Debug output and breaks over the Win32 debugging calls; a null text is ignored, and a break
 * happens only while a debugger is attached, so a process run without one is not stopped by it.
 */
#include "platform/Debug.h"

#include "platform/win32/Win32.h"

namespace plat {

void OutputDebugString(const char* text)
{
    if (text)
        OutputDebugStringA(text);
}

bool IsDebuggerPresent()
{
    return ::IsDebuggerPresent() != FALSE;
}

void DebugBreak()
{
    if (::IsDebuggerPresent())
        ::DebugBreak();
}

} // namespace plat
