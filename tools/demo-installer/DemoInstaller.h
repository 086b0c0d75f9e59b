#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The demo product's full installer: what the setup program downloads and runs silently. It takes
// exactly the setup program's command line, hands the work to a second process whose program file
// is named "valtrix-download.tmp", writes its progress in percent to the progress file and installs
// the product program (carried inside its own file as a resource) into the product folder.
namespace demo {

// Where the product goes below the install path, and its program file.
inline constexpr wchar_t kProductSubFolder[] = L"Valtrix/Valtrix Norvane/";
inline constexpr wchar_t kProductProgram[] = L"Norvane.exe";
// The name of the second process's program file.
inline constexpr wchar_t kWorkerImageName[] = L"valtrix-download.tmp";
// The resource (RCDATA) holding the product program.
inline constexpr wchar_t kProductResource[] = L"PRODUCT";
// Milliseconds between two progress steps; VALTRIX_DEMO_STEP_MS overrides it.
inline constexpr uint32_t kDefaultStepMs = 150;

struct InstallerArguments
{
    std::wstring installPath; // ends with a separator
    std::wstring progressFile;
};

// The arguments after the program name, as the process received them. Accepts exactly
// "/verysilent /valtrix_down /wait_run /path=<folder> /progress=<file>" with absolute paths; the
// folder gets a trailing separator when it lacks one. False (with the reason) for anything else.
bool ParseInstallerArguments(const std::vector<std::wstring>& args, InstallerArguments& out,
                             std::wstring& why);

// The milliseconds between progress steps, from the environment.
uint32_t StepMilliseconds();

// The second process's work: progress 0 to 100 in steps of 5, the product program written into
// the product folder halfway. sleepMs waits between steps. Returns the process exit code.
int RunInstallWork(const InstallerArguments& args, const std::string& productProgram,
                   const std::function<void(uint32_t)>& sleepMs, std::wstring& why);

// The installer process: copies its own program file to a new temporary folder as
// "valtrix-download.tmp", runs it in worker mode and waits for it. Returns the exit code.
int RunInstaller(const InstallerArguments& args, std::wstring& why);

// The worker's command line for the given arguments (leading blank, paths quoted).
std::wstring WorkerCommandLine(const InstallerArguments& args);

} // namespace demo
