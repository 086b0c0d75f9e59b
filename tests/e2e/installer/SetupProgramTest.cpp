// The built setup program as a process: its single-instance lock and its exit codes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "InstallerFixture.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Widens each byte into one wchar_t, so the result matches the text only when it is ASCII.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Waits (on real time: the other side is a separate process) until the file exists.
bool WaitForFile(const std::string& path)
{
    // Polls every 20 ms for at most 30 seconds, roughly 1500 checks, and reports false if the file
    // never appears.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class SetupProgramTest : public ::testing::Test
{
protected:
    // The dummy SDL video driver lets the window be built without a display, and LANGUAGE pins the
    // interface to English.
    void SetUp() override
    {
        // Every folder the programs write to lies below the test's own folder.
        setenv(plat::kProgramFilesVariable, m_dir.Child("opt").c_str(), 1);
        setenv(plat::kRuntimeFolderVariable, m_dir.Child("run").c_str(), 1);
        setenv(plat::kRegistryRootVariable, m_dir.Child("registry").c_str(), 1);
        setenv("SK_SETUP_SKIP_ELEVATION", "1", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("LANGUAGE", "en", 1);
    }

    void TearDown() override
    {
        // Each started program is ended and waited for, so none keeps running past the test.
        for (plat::Process& process : m_running) {
            plat::TerminateProcess(process.Id());
            process.Wait(plat::kInfinite);
        }
        unsetenv(plat::kProgramFilesVariable);
        unsetenv(plat::kRuntimeFolderVariable);
        unsetenv(plat::kRegistryRootVariable);
        unsetenv("SK_SETUP_SKIP_ELEVATION");
    }

    // Packs a setup program into the test folder under the given name; a failed pack is reported
    // with its message, yet the path is still returned.
    std::string Pack(const std::string& name)
    {
        installertest::ConfigOptions options;
        options.downloadUrl = "http://127.0.0.1:9/setup.exe";
        options.downloadDigest = std::string(64, '0');
        std::string message;
        const std::string program = m_dir.Child(name);
        EXPECT_TRUE(installertest::PackSetupProgram(m_dir, options, program, message)) << message;
        return program;
    }

    // Starts the program and waits until its window has been built (its log exists).
    void StartAndWaitForWindow(const std::string& program, const std::string& stem)
    {
        plat::Process process;
        ASSERT_TRUE(plat::CreateProcess(Wide(program), L"", false, process));
        // Stored before the wait is checked, so TearDown ends the process even when the window
        // never appears.
        m_running.push_back(std::move(process));
        // The log lies below the opt folder that SetUp points the program files variable at, in a
        // folder named after the program's stem.
        ASSERT_TRUE(WaitForFile(m_dir.Child("opt/valtrix_down/" + stem + "/Log/valtrix_down.log")));
    }

    uint32_t RunToEnd(const std::string& program)
    {
        plat::Process process;
        EXPECT_TRUE(plat::CreateProcess(Wide(program), L"", false, process));
        // Left at 0 if the wait does not fill it in.
        uint32_t exitCode = 0;
        EXPECT_EQ(process.Wait(plat::kInfinite, &exitCode), plat::WaitResult::kExited);
        return exitCode;
    }

    sktest::TempDir m_dir;
    std::vector<plat::Process> m_running;
};

TEST_F(SetupProgramTest, SecondCopyExitsWithMinusOneAndLeavesTheFirstRunning)
{
    const std::string program = Pack("Valtrix-Setup.exe");
    StartAndWaitForWindow(program, "Valtrix-Setup");
    // An exit code of -1 reaches the parent as 255, since only the low eight bits of a process's
    // exit status survive.
    EXPECT_EQ(RunToEnd(program), 255u);
    // The same file name in another folder is the same program.
    fs::create_directories(m_dir.Child("copy"));
    fs::copy_file(program, m_dir.Child("copy/Valtrix-Setup.exe"));
    EXPECT_EQ(RunToEnd(m_dir.Child("copy/Valtrix-Setup.exe")), 255u);
    // A timeout on a zero wait means the first copy is still running.
    EXPECT_EQ(m_running[0].Wait(0), plat::WaitResult::kTimeout);
}

TEST_F(SetupProgramTest, ProgramsWithDifferentNamesDoNotBlockEachOther)
{
    const std::string first = Pack("setup-a.exe");
    const std::string second = Pack("setup-b.exe");
    StartAndWaitForWindow(first, "setup-a");
    StartAndWaitForWindow(second, "setup-b");
    // Both still run, so neither blocked the other.
    EXPECT_EQ(m_running[0].Wait(0), plat::WaitResult::kTimeout);
    EXPECT_EQ(m_running[1].Wait(0), plat::WaitResult::kTimeout);
}

TEST_F(SetupProgramTest, WindowThatCannotBeCreatedEndsWithAFailureCodeAndALogRecord)
{
    const std::string program = Pack("setup-nodisplay");
    // An unknown SDL driver makes window creation fail; the dummy driver is set back right after
    // so later steps in the process keep it.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    const uint32_t exitCode = RunToEnd(program);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_NE(exitCode, 0u);
    // Neither success nor the 255 of a refused second copy.
    EXPECT_NE(exitCode, 255u);
    std::ifstream log(m_dir.Child("Log/setup-nodisplay.log"));
    std::ostringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("ERR:the installer window could not be created"), std::string::npos)
        << text.str();
}

TEST_F(SetupProgramTest, WithoutADisplayItEndsAtOnceAndLeavesTheLockFree)
{
    const std::string program = Pack("setup-headless");
    const char* display = std::getenv("DISPLAY");
    // Copied at once, since unsetenv below may invalidate the pointer getenv returned.
    const std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    // Twice: a copy that lingered, or left its lock behind, would make the second one say -1.
    const uint32_t first = RunToEnd(program);
    const uint32_t second = RunToEnd(program);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (display)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(second, 2u);
    // No window log means the program ended before building its window.
    EXPECT_FALSE(fs::exists(m_dir.Child("opt/valtrix_down/setup-headless/Log/valtrix_down.log")));
}

} // namespace
