// The setup program's entry point: one copy per session, run as root, one installer window.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "installer/Elevation.h"
#include "installer/InstallFlow.h"
#include "installer/InstallerWnd.h"
#include "installer/SetupArguments.h"
#include "installer/SilentSetup.h"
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

std::string ProgramName(const char* argv0)
{
    const std::string path = argv0 ? argv0 : "setup";
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Answers --help and bad arguments, and runs an unattended install; returns only for the window.
void RunFromCommandLine(int argc, char** argv, const std::wstring& programPath)
{
    const SetupArguments arguments = ParseSetupArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (arguments.help) {
        std::fputs(SetupUsageText(ProgramName(argv[0])).c_str(), stdout);
        EndProcess(kSetupExit_Success);
    }
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "setup: error: %s\nsetup: see %s --help\n", arguments.error.c_str(),
                     ProgramName(argv[0]).c_str());
        EndProcess(kSetupExit_BadArguments);
    }
    // The locale names the language the configuration's tables are chosen by.
    if (!arguments.language.empty())
        setenv("LANGUAGE", arguments.language.c_str(), 1);
    if (!arguments.silent)
        return;
    // No password prompt either: an unattended run is started as root by the deployment tool.
    if (NeedsElevation()) {
        std::fputs("setup: error: unattended installs must be started as root\n", stderr);
        EndProcess(kSetupExit_NotElevated);
    }
    if (plat::AcquireSessionLock(InstanceLockName(programPath)) != plat::LockResult::kAcquired) {
        std::fputs("setup: error: another copy of this setup program is running\n", stderr);
        EndProcess(kExit_InstanceRunning);
    }
    CSilentSetup setup(arguments, stdout, stderr);
    EndProcess(setup.Run());
}

} // namespace

int main(int argc, char** argv)
{
    const std::wstring programPath = plat::GetModulePath();
    RunFromCommandLine(argc, argv, programPath);
    if (NeedsElevation())
        EndProcess(RunElevated(programPath));

    if (plat::AcquireSessionLock(InstanceLockName(programPath)) != plat::LockResult::kAcquired)
        EndProcess(kExit_InstanceRunning);

    // Without a display the window would live where nobody sees it, holding the lock meanwhile.
    if (!plat::HasUsableDisplay()) {
        LOG_INFO("ERR:the installer window could not be created: no display");
        std::fputs("setup: no display to show the setup window on (see --help for unattended installs)\n",
                   stderr);
        EndProcess(kExit_NoWindow);
    }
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
