#pragma once

#include "platform/Types.h"
#include "platform/win32/Win32.h"

namespace plat {

// On Windows a WindowHandle is the native window handle itself.
inline HWND ToHwnd(WindowHandle window)
{
    return reinterpret_cast<HWND>(window);
}

} // namespace plat
