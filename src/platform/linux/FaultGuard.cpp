/*
 * Runs a callback so that a segmentation or bus fault inside it makes RunFaultGuarded return false
 * instead of ending the process. The first call installs one handler for both signals and keeps
 * the prior actions. A thread-local jump buffer marks the thread that is inside a guarded call. A
 * fault on that thread jumps back to the sigsetjmp point; any other fault goes to the prior
 * handler or to the default action.
 */
#include "platform/FaultGuard.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace plat {

namespace {

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS};

struct sigaction g_previous[2];
std::once_flag g_installed;

thread_local sigjmp_buf* t_jump = nullptr;

void ChainToPrevious(int signal, siginfo_t* info, void* context)
{
    // Slot 0 holds the SIGSEGV action and slot 1 the SIGBUS one, in the same order as
    // kGuardedSignals.
    const struct sigaction& previous = g_previous[signal == SIGSEGV ? 0 : 1];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // Default action: restore it and let the faulting instruction run again into it.
    std::signal(signal, SIG_DFL);
}

void OnFault(int signal, siginfo_t* info, void* context)
{
    if (sigjmp_buf* jump = t_jump) {
        // The buffer is cleared before the jump, so a later fault on this thread cannot be sent
        // back to a frame that has already returned.
        t_jump = nullptr;
        siglongjmp(*jump, 1);
    }
    ChainToPrevious(signal, info, context);
}

void InstallHandlers()
{
    std::call_once(g_installed, [] {
        for (int i = 0; i < 2; ++i) {
            struct sigaction action
            {
            };
            action.sa_sigaction = OnFault;
            action.sa_flags = SA_SIGINFO | SA_NODEFER;
            sigemptyset(&action.sa_mask);
            sigaction(kGuardedSignals[i], &action, &g_previous[i]);
        }
    });
}

} // namespace

bool RunFaultGuarded(void (*run)(void* context), void* context)
{
    InstallHandlers();
    sigjmp_buf jump;
    // The second argument 1 saves the signal mask, so siglongjmp restores it. A nonzero return
    // means a fault jumped back here.
    if (sigsetjmp(jump, 1) != 0)
        return false;
    t_jump = &jump;
    run(context);
    t_jump = nullptr;
    return true;
}

} // namespace plat
