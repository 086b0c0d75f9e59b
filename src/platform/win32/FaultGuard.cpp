#include "platform/FaultGuard.h"

#include <mutex>

#include "platform/win32/Win32.h"

namespace plat {

namespace {

// The buffer of __builtin_setjmp: frame pointer, resume address, stack pointer (and spare words).
using ResumePoint = void* [5];

thread_local ResumePoint* t_resume = nullptr;
std::once_flag g_installed;

bool IsMemoryFault(DWORD code)
{
    return code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_IN_PAGE_ERROR ||
           code == EXCEPTION_DATATYPE_MISALIGNMENT;
}

// Resumes a faulting guarded call at its resume point, as __builtin_longjmp would, but through the
// system's own continuation, so the exception dispatch is finished properly first.
LONG CALLBACK OnException(EXCEPTION_POINTERS* info)
{
    ResumePoint* resume = t_resume;
    if (!resume || !IsMemoryFault(info->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    t_resume = nullptr;
    CONTEXT* context = info->ContextRecord;
#if defined(__i386__)
    context->Ebp = reinterpret_cast<DWORD>((*resume)[0]);
    context->Eip = reinterpret_cast<DWORD>((*resume)[1]);
    context->Esp = reinterpret_cast<DWORD>((*resume)[2]);
#elif defined(__x86_64__)
    context->Rbp = reinterpret_cast<DWORD64>((*resume)[0]);
    context->Rip = reinterpret_cast<DWORD64>((*resume)[1]);
    context->Rsp = reinterpret_cast<DWORD64>((*resume)[2]);
#else
#error "no resume point layout for this processor"
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

__attribute__((noinline)) bool RunFaultGuarded(void (*run)(void* context), void* context)
{
    std::call_once(g_installed, [] { AddVectoredExceptionHandler(1, OnException); });
    ResumePoint resume = {};
    if (__builtin_setjmp(resume) != 0)
        return false;
    t_resume = &resume;
    run(context);
    t_resume = nullptr;
    return true;
}

} // namespace plat
