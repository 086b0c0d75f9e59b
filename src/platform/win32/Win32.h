#pragma once

// <windows.h> for the Win32 half of the platform layer. The header turns many function names
// into macros (MessageBox becomes MessageBoxW); those that the platform layer declares itself are
// undone here, so the Win32 functions are always called by their explicit W or A names.
#include <windows.h>

#undef CreateDirectory
#undef CreateProcess
#undef DeleteFile
#undef GetFileAttributes
#undef MessageBox
#undef MoveFile
#undef OutputDebugString
#undef RegCreateKey
#undef RegOpenKey
