// The setup program's entry point: one copy per session, run as root, one installer window.
#include <cstdio>
#include <cstdlib>

#include "installer/Elevation.h"
#include "installer/InstallFlow.h"
#include "installer/InstallerWnd.h"
#include "log/Log.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "ui/core/WindowManager.h"

namespace {

constexpr uint32_t kWindowStyle = 0x96C80000;
constexpr int kExit_InstanceRunning = -1;
constexpr int kExit_NoWindow = 2;

// Detached workers may still be running and use the window: the process ends without running
// any destructor under them.
[[noreturn]] void EndProcess(int exitCode)
{
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace

int main()
{
    const std::wstring programPath = plat::GetModulePath();
    if (NeedsElevation())
        EndProcess(RunElevated(programPath));

    if (plat::AcquireSessionLock(InstanceLockName(programPath)) != plat::LockResult::kAcquired)
        EndProcess(kExit_InstanceRunning);

    SkinUI::CWindowManagerUI::SetProgramInstance(plat::GetModuleResources());
    SkinUI::CWindowManagerUI::SetResourceFolder(SkinUI::CWindowManagerUI::ProgramFolder().GetData());

    CInstallerWnd window;
    if (!window.CreateNative(nullptr, L"", kWindowStyle, 0, plat::kCW_UseDefault, plat::kCW_UseDefault,
                             plat::kCW_UseDefault, plat::kCW_UseDefault, 0)) {
        LOG_INFO("ERR:the installer window could not be created");
        DebugTrace("the installer window could not be created\n");
        EndProcess(kExit_NoWindow);
    }
    window.CenterOnOwner();
    window.RunModal();
    EndProcess(0);
}
