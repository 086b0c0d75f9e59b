/*
 * Runs the demo product's installer in two stages. ParseInstallerArguments checks the setup
 * program's fixed command line. RunInstaller then copies this program file into a fresh temporary
 * folder, starts that copy with the command line from WorkerCommandLine and waits for it. The
 * copy, started in worker mode, calls RunInstallWork, which creates the product folder, writes the
 * percent to the progress file in steps and writes the product program halfway. The installer's
 * exit code is the worker's, or 6 when the worker could not be run.
 */
#include "DemoInstaller.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

// Takes the text after key when arg starts with it, e.g. "/path=/opt/app" with "/path=" gives
// "/opt/app". An arg shorter than the key compares unequal, so the result is false and value is
// untouched.
bool TakeValue(const std::wstring& arg, const wchar_t* key, std::wstring& value)
{
    const std::wstring prefix = key;
    if (arg.compare(0, prefix.size(), prefix) != 0)
        return false;
    value = arg.substr(prefix.size());
    return true;
}

// Only a leading slash counts as absolute; an empty path is not absolute.
bool IsAbsolute(const std::wstring& path)
{
    return !path.empty() && path[0] == L'/';
}

// Writes the percent as bare decimal text with no line end, e.g. 45 as "45".
bool WriteProgress(const std::wstring& file, int percent)
{
    const std::string text = std::to_string(percent);
    return plat::WriteFileBytes(file, text.data(), text.size());
}

// A new private folder below the system's temporary folder.
bool MakeTempFolder(fs::path& folder)
{
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    // Falls back to /tmp when the system cannot name its temporary folder.
    if (error)
        base = "/tmp";
    std::random_device random;
    // Up to 16 random names are tried. create_directory gives false both when the name already
    // exists and on an error, so either case moves on to the next name; after the 16th try the
    // function fails.
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path candidate = base / ("valtrix-demo-" + std::to_string(random()));
        if (fs::create_directory(candidate, error)) {
            folder = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

bool ParseInstallerArguments(const std::vector<std::wstring>& args, InstallerArguments& out,
                             std::wstring& why)
{
    static const wchar_t* const kSwitches[] = {L"/verysilent", L"/valtrix_down", L"/wait_run"};
    // Exactly five arguments are accepted, with the three switches first, in this order and
    // compared case-sensitively.
    if (args.size() != 5) {
        why = L"expected 5 arguments, got " + std::to_wstring(args.size());
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (args[i] != kSwitches[i]) {
            why = L"argument " + std::to_wstring(i + 1) + L" must be " + kSwitches[i] + L", not \"" +
                  args[i] + L"\"";
            return false;
        }
    }
    // Filled in a local and copied to out only at the end, so out keeps its old value on any
    // failure.
    InstallerArguments parsed;
    // "/path=" with nothing after it gives an empty value, which IsAbsolute rejects.
    if (!TakeValue(args[3], L"/path=", parsed.installPath) || !IsAbsolute(parsed.installPath)) {
        why = L"argument 4 must be /path=<absolute folder>, not \"" + args[3] + L"\"";
        return false;
    }
    if (!TakeValue(args[4], L"/progress=", parsed.progressFile) || !IsAbsolute(parsed.progressFile)) {
        why = L"argument 5 must be /progress=<absolute file>, not \"" + args[4] + L"\"";
        return false;
    }
    // back() is safe because IsAbsolute proved the path non-empty. "/opt/app" becomes "/opt/app/",
    // so kProductSubFolder can be appended directly.
    if (parsed.installPath.back() != L'/')
        parsed.installPath += L'/';
    out = parsed;
    return true;
}

uint32_t StepMilliseconds()
{
    // When the variable is unset or empty, the default of 150 ms is used.
    const char* text = std::getenv("VALTRIX_DEMO_STEP_MS");
    if (!text || !*text)
        return kDefaultStepMs;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    // Trailing non-digits (e.g. "150ms") or values over 60000 fall back to the default. "0" is
    // accepted and means no wait.
    if (*end != '\0' || value > 60000)
        return kDefaultStepMs;
    return static_cast<uint32_t>(value);
}

int RunInstallWork(const InstallerArguments& args, const std::string& productProgram,
                   const std::function<void(uint32_t)>& sleepMs, std::wstring& why)
{
    // Exit codes: 3 means no product program, 4 means no product folder, 5 means the program could
    // not be written or made executable, and 0 means success.
    if (productProgram.empty()) {
        why = L"this installer carries no product program";
        return 3;
    }
    const std::wstring productFolder = args.installPath + kProductSubFolder;
    const int made = plat::CreateDirectoryTree(productFolder);
    // A product folder left by an earlier run is accepted.
    if (made != plat::kError_Success && made != plat::kError_AlreadyExists) {
        why = L"cannot create the product folder " + productFolder;
        return 4;
    }
    const uint32_t step = StepMilliseconds();
    // Writes 21 values (0, 5, ..., 100) with 20 waits between them, about 3 s at the default 150
    // ms.
    for (int percent = 0; percent <= 100; percent += 5) {
        // The program is written before 50 is reported, so a reader that sees 50 or more finds it
        // in place.
        if (percent == 50) {
            const std::wstring program = productFolder + kProductProgram;
            if (!plat::WriteFileBytes(program, productProgram.data(), productProgram.size())) {
                why = L"cannot write " + program;
                return 5;
            }
            std::error_code error;
            // Sets rwxr-xr-x, so accounts other than the owner can run the product too.
            fs::permissions(fs::path(plat::WideToUtf8(program)),
                            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec,
                            error);
            if (error) {
                why = L"cannot make " + program + L" executable";
                return 5;
            }
        }
        // A progress file that cannot be written only costs the setup program its bar updates.
        WriteProgress(args.progressFile, percent);
        // There is no wait after 100, so the worker ends as soon as the last value is written.
        if (percent < 100)
            sleepMs(step);
    }
    return 0;
}

std::wstring WorkerCommandLine(const InstallerArguments& args)
{
    // Gives e.g. ' --worker "/opt/app/" "/tmp/p"'. main recognises worker mode by exactly three
    // arguments, the first being --worker.
    return L" --worker \"" + args.installPath + L"\" \"" + args.progressFile + L"\"";
}

int RunInstaller(const InstallerArguments& args, std::wstring& why)
{
    std::string self;
    // The worker is a copy of this very file, so the PRODUCT resource it carries comes along.
    if (!plat::ReadFileBytes(plat::GetModulePath(), self)) {
        why = L"cannot read this installer's own program file";
        return 6;
    }
    fs::path folder;
    if (!MakeTempFolder(folder)) {
        why = L"cannot create a temporary folder";
        return 6;
    }
    const fs::path worker = folder / plat::WideToUtf8(kWorkerImageName);
    const std::wstring workerPath = plat::Utf8ToWide(worker.string());
    // Stays 6 unless the worker ran and exited.
    int code = 6;
    std::error_code error;
    if (!plat::WriteFileBytes(workerPath, self.data(), self.size())) {
        why = L"cannot write " + workerPath;
    } else {
        // Owner-only rwx is enough for this process to start the copy.
        fs::permissions(worker, fs::perms::owner_all, error);
        plat::Process process;
        if (error || !plat::CreateProcess(workerPath, WorkerCommandLine(args), false, process)) {
            why = L"cannot start " + workerPath;
        } else {
            uint32_t exitCode = 0;
            if (process.Wait(plat::kInfinite, &exitCode) != plat::WaitResult::kExited)
                why = L"lost the installer's second process";
            else
                code = static_cast<int>(exitCode);
            // A worker that exited non-zero has already printed its own reason; this message only
            // names the code.
            if (code != 0 && why.empty())
                why = L"the second process ended with code " + std::to_wstring(code);
        }
    }
    // Runs on every path once the folder exists, failures included. A removal error is ignored and
    // leaves the code unchanged.
    fs::remove_all(folder, error);
    return code;
}

} // namespace demo
