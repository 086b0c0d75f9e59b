/*
 * Tests the demo installer in three layers: the argument parser against exact setup command lines,
 * the install work with its per-step callback, and the packed program started as a real process.
 * Each DemoInstallerRun test first packs the installer into valtrix-download.exe in its own temp
 * folder, then starts it and checks its exit code, progress file and installed product. ParentOf
 * links a worker found in a process snapshot to this test's installer, so installers started by
 * other tests are ignored.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DemoInstaller.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "support/TempDir.h"

namespace {

using demo::InstallerArguments;

std::wstring W(const std::string& text)
{
    return plat::Utf8ToWide(text);
}

// The parent process id of a process, from /proc; 0 when it is gone.
uint32_t ParentOf(uint32_t pid)
{
    std::string stat;
    // An unreadable stat file, as when the process has already ended, yields 0, the same as a
    // malformed line.
    if (!plat::ReadFileBytes(W("/proc/" + std::to_string(pid) + "/stat"), stat))
        return 0;
    // "pid (name) state ppid ...": the name may hold blanks, so read after its closing parenthesis.
    const size_t close = stat.rfind(')');
    char stateChar = 0;
    unsigned parent = 0;
    // The state letter is read only to step over it; unless both fields convert, 0 is returned.
    if (close == std::string::npos ||
        std::sscanf(stat.c_str() + close + 1, " %c %u", &stateChar, &parent) != 2)
        return 0;
    return parent;
}

TEST(DemoInstallerArguments, AcceptsOnlyTheSetupProgramsCommandLine)
{
    struct Case
    {
        std::wstring line;
        bool accepted;
        std::wstring path;
    };
    // The cases show that only the exact switch sequence is accepted: a missing or reordered
    // switch, a trailing extra, progress before path, a relative or empty path, or an empty line
    // is refused. A path without a trailing slash comes back with one, so "/opt" gives "/opt/".
    const Case cases[] = {
        {L" /verysilent /valtrix_down /wait_run /path=\"/opt/My Apps/\" /progress=\"/w/temp.progress\"", true,
         L"/opt/My Apps/"},
        {L" /verysilent /valtrix_down /wait_run /path=\"/opt\" /progress=\"/w/temp.progress\"", true,
         L"/opt/"},
        {L" /verysilent /valtrix_down /wait_run /path=\"opt/\" /progress=\"/w/temp.progress\"", false, L""},
        {L" /verysilent /valtrix_down /path=\"/opt/\" /progress=\"/w/temp.progress\"", false, L""},
        {L" /valtrix_down /verysilent /wait_run /path=\"/opt/\" /progress=\"/w/temp.progress\"", false, L""},
        {L" /verysilent /valtrix_down /wait_run /path=\"/opt/\" /progress=\"/w/p\" /extra", false, L""},
        {L" /verysilent /valtrix_down /wait_run /progress=\"/w/p\" /path=\"/opt/\"", false, L""},
        {L" /verysilent /valtrix_down /wait_run /path= /progress=\"/w/p\"", false, L""},
        {L"", false, L""},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> args = plat::SplitCommandLine(c.line);
        // The guard keeps erase off an empty vector when the line splits into no items.
        if (!args.empty())
            args.erase(args.begin()); // the program name
        InstallerArguments parsed;
        std::wstring why;
        EXPECT_EQ(demo::ParseInstallerArguments(args, parsed, why), c.accepted) << plat::WideToUtf8(c.line);
        if (c.accepted) {
            EXPECT_EQ(parsed.installPath, c.path);
            // Every accepted case names the same progress file, so one literal serves them all.
            EXPECT_EQ(parsed.progressFile, L"/w/temp.progress");
        } else {
            // A refusal must always come with a reason.
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(DemoInstallerWork, WritesRisingProgressAndTheProductHalfway)
{
    sktest::TempDir dir;
    // The install root ends with a slash, as the parser returns it; the product is expected under
    // Valtrix/Valtrix Norvane below it.
    InstallerArguments args{dir.WPath() + L"/", dir.WChild("temp.progress")};
    const std::string program = dir.Child("Valtrix/Valtrix Norvane/Norvane.exe");
    std::vector<std::string> seen;
    std::vector<bool> installed;
    std::wstring why;
    // At each step the callback records the progress file's text and whether the product exists.
    // Call i sees i*5, from "0" to "95", and the product exists from call 10 on, when the file
    // reads "50"; only after the work returns does the file read "100".
    const int code = demo::RunInstallWork(
        args, "product bytes",
        [&](uint32_t) {
            seen.push_back(dir.ReadFile("temp.progress"));
            installed.push_back(plat::GetFileAttributes(W(program)) != plat::kInvalidFileAttributes);
        },
        why);
    ASSERT_EQ(code, 0) << plat::WideToUtf8(why);
    ASSERT_EQ(seen.size(), 20u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], std::to_string(i * 5));
        EXPECT_EQ(installed[i], i >= 10) << i;
    }
    EXPECT_EQ(dir.ReadFile("temp.progress"), "100");
    EXPECT_EQ(dir.ReadFile("Valtrix/Valtrix Norvane/Norvane.exe"), "product bytes");
}

TEST(DemoInstallerWork, KeepsWhatThePreviousStepLeftInTheProductFolder)
{
    sktest::TempDir dir;
    // A file left in the product folder beforehand must come through the install unchanged.
    dir.WriteFile("Valtrix/Valtrix Norvane/domain", "xx_yy");
    InstallerArguments args{dir.WPath() + L"/", dir.WChild("temp.progress")};
    std::wstring why;
    ASSERT_EQ(demo::RunInstallWork(
                  args, "p", [](uint32_t) {}, why),
              0);
    EXPECT_EQ(dir.ReadFile("Valtrix/Valtrix Norvane/domain"), "xx_yy");
}

TEST(DemoInstallerWork, FailsWithoutAProductOrAWritableFolder)
{
    sktest::TempDir dir;
    dir.WriteFile("file", "x");
    std::wstring why;
    InstallerArguments good{dir.WPath() + L"/", dir.WChild("temp.progress")};
    // Empty product bytes are refused with a reason; the second call puts the install root under a
    // regular file, so its folders cannot be made and only a nonzero code is checked.
    EXPECT_NE(demo::RunInstallWork(
                  good, "", [](uint32_t) {}, why),
              0);
    EXPECT_FALSE(why.empty());
    InstallerArguments blocked{dir.WChild("file") + L"/", dir.WChild("temp.progress")};
    EXPECT_NE(demo::RunInstallWork(
                  blocked, "p", [](uint32_t) {}, why),
              0);
}

// The packed installer as the setup program starts it: the exact command line, a second process
// named valtrix-download.tmp that can be ended by name, and the product in place afterwards.
class DemoInstallerRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pack tool gets the installer path twice and the output path; the adjacent literals
        // need DEMO_INSTALLER_PATH to be a string literal. Test 753 expects the installed product
        // to equal the installer's own bytes.
        const std::string pack = std::string(DEMO_INSTALLER_PACK_PATH) + " " DEMO_INSTALLER_PATH " " +
                                 DEMO_INSTALLER_PATH + " " + m_dir.Child("valtrix-download.exe");
        ASSERT_EQ(std::system(pack.c_str()), 0);
        // The single quotes keep a temp path with blanks as one shell argument.
        ASSERT_EQ(std::system(("chmod +x '" + m_dir.Child("valtrix-download.exe") + "'").c_str()), 0);
    }

    std::wstring CommandLine() const
    {
        // The same shape as the first accepted parser case; "My Apps" keeps a blank in the path.
        return L" /verysilent /valtrix_down /wait_run /path=\"" + m_dir.WChild("My Apps") +
               L"/\" /progress=\"" + m_dir.WChild("temp.progress") + L"\"";
    }

    bool Start(const char* stepMs, plat::Process& process)
    {
        // The child takes the step delay from the environment it inherits, so the variable is set
        // only around the creation and removed right after; Start returns true only when both
        // creation and Resume succeed.
        setenv("VALTRIX_DEMO_STEP_MS", stepMs, 1);
        const bool started =
            plat::CreateProcess(m_dir.WChild("valtrix-download.exe"), CommandLine(), true, process);
        unsetenv("VALTRIX_DEMO_STEP_MS");
        return started && process.Resume();
    }

    sktest::TempDir m_dir;
};

TEST_F(DemoInstallerRun, InstallsTheProductFromTheSetupProgramsCommandLine)
{
    plat::Process process;
    ASSERT_TRUE(Start("0", process));
    uint32_t exitCode = 99;
    ASSERT_EQ(process.Wait(plat::kInfinite, &exitCode), plat::WaitResult::kExited);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(m_dir.ReadFile("temp.progress"), "100");
    std::string product;
    ASSERT_TRUE(plat::ReadFileBytes(m_dir.WChild("My Apps/Valtrix/Valtrix Norvane/Norvane.exe"), product));
    std::string self;
    ASSERT_TRUE(plat::ReadFileBytes(W(DEMO_INSTALLER_PATH), self));
    EXPECT_EQ(product, self);
}

TEST_F(DemoInstallerRun, SecondProcessCanBeEndedByItsImageName)
{
    plat::Process process;
    // A 60000 ms step keeps the installer running long enough for its worker to be found and
    // ended.
    ASSERT_TRUE(Start("60000", process));
    uint32_t worker = 0;
    // The worker appears once the installer has copied and started it.
    for (int attempt = 0; attempt < 2000 && worker == 0; ++attempt) {
        // Only this run's worker: other tests may run installers at the same time.
        for (const plat::ProcessEntry& entry : plat::SnapshotProcesses()) {
            if (entry.imageName == demo::kWorkerImageName && ParentOf(entry.pid) == process.Id())
                worker = entry.pid;
        }
        if (worker == 0)
            plat::Sleep(5);
    }
    ASSERT_NE(worker, 0u);
    EXPECT_TRUE(plat::TerminateProcess(worker));
    uint32_t exitCode = 0;
    ASSERT_EQ(process.Wait(plat::kInfinite, &exitCode), plat::WaitResult::kExited);
    // Ending the worker by its pid must make the installer itself fail.
    EXPECT_NE(exitCode, 0u);
}

TEST_F(DemoInstallerRun, RefusesAnyOtherCommandLine)
{
    plat::Process process;
    // Unlike Start, this passes false and never calls Resume; 2 is the code for a refused command
    // line.
    ASSERT_TRUE(plat::CreateProcess(m_dir.WChild("valtrix-download.exe"), L" /verysilent", false, process));
    uint32_t exitCode = 0;
    ASSERT_EQ(process.Wait(plat::kInfinite, &exitCode), plat::WaitResult::kExited);
    EXPECT_EQ(exitCode, 2u);
}

} // namespace
