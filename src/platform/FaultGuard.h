#pragma once

// Runs C code so that a memory fault it raises (an invalid pointer handed to a formatter) comes
// back to the caller as a result instead of ending the process.
namespace plat {

// Calls run(context) on this thread. A memory access fault raised inside the call abandons it and
// gives false; the abandoned frames are not unwound, so only code that owns nothing needing
// clean-up (C calls) may run inside. Faults raised outside any guarded call, or on other
// threads, go to the handler that was there before.
bool RunFaultGuarded(void (*run)(void* context), void* context);

} // namespace plat
