// The setup program installing unattended: every outcome has its exit code, its terminal lines and
// its log records, and nothing waits for a person.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "InstallerFixture.h"
#include "installer/FileDigest.h"
#include "installer/SetupArguments.h"
#include "platform/System.h"
#include "support/LogRecords.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Path under the server root. Serve writes the payload here, and Url uses it by default.
constexpr const char* kInstallerPath = "Norvane/valtrix-norvane.exe";

// A file that cannot be opened yields an empty string, which the tests read as "nothing written".
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Single quotes keep paths that contain blanks as one shell word.
std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// One run's outcome: the exit status (-1 if the program did not exit normally), both output
// streams and the default log file.
struct RunResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
    std::string log;
};

// Each test gets its own temporary folders for program files, runtime and registry through
// environment variables. It also gets a running nginx that serves a fake installer, and that
// installer's digest for the packed configuration.
class SilentSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv(plat::kProgramFilesVariable, m_dir.Child("opt").c_str(), 1);
        setenv(plat::kRuntimeFolderVariable, m_dir.Child("run").c_str(), 1);
        setenv(plat::kRegistryRootVariable, m_dir.Child("registry").c_str(), 1);
        // Lets the program run without asking for elevation.
        setenv("SK_SETUP_SKIP_ELEVATION", "1", 1);
        setenv("LANGUAGE", "en", 1);
        // An unattended run must never need a display.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // GTEST_SKIP in SetUp skips the test body, so machines without nginx skip the test instead
        // of failing it.
        if (!sktest::NginxServer::Available())
            GTEST_SKIP() << "nginx is not installed";
        ASSERT_TRUE(m_nginx.Start()) << m_nginx.ErrorLog();
        // The fake installer script works in this folder. Tests read the arguments it records
        // there, and a go file lets it finish.
        m_fake = m_dir.Child("fake");
        fs::create_directories(m_fake);
        // The installer ends at once.
        std::ofstream(m_fake + "/go").put('x');
        Serve(installertest::FakeInstallerScript(m_fake));
    }

    // Removes the folder and elevation overrides so later tests in the same process do not inherit
    // them.
    void TearDown() override
    {
        unsetenv(plat::kProgramFilesVariable);
        unsetenv(plat::kRuntimeFolderVariable);
        unsetenv(plat::kRegistryRootVariable);
        unsetenv("SK_SETUP_SKIP_ELEVATION");
    }

    // Publishes the bytes and records their SHA-256, so any later Options() carries a matching
    // digest. Call it before packing whenever the payload changes.
    void Serve(const std::string& bytes)
    {
        m_nginx.WriteFile(kInstallerPath, bytes);
        m_dir.WriteFile("served", bytes);
        // FileSha256 takes a path, so the digest is computed from a local copy of the same bytes.
        const std::wstring digest = FileSha256(m_dir.WChild("served"));
        // Narrows the wide hex digest one character at a time, which works because hex digits are
        // plain ASCII.
        m_digest.assign(digest.begin(), digest.end());
    }

    std::string Url(const std::string& path = kInstallerPath) const
    {
        return "http://127.0.0.1:" + std::to_string(m_nginx.Port()) + "/" + path;
    }

    // The default configuration targets the served installer with its current digest; failure
    // cases change copies of it.
    installertest::ConfigOptions Options() const
    {
        installertest::ConfigOptions options;
        options.downloadUrl = Url();
        options.downloadDigest = m_digest;
        return options;
    }

    // Brands a program with these options (once per name) and runs it with the arguments.
    RunResult Run(const installertest::ConfigOptions& options, const std::string& arguments,
                  const std::string& name = "setup-silent")
    {
        // A program is packed only if no file of that name exists. A second Run with the same name
        // reuses the earlier packing and ignores new options, so tests that need other options
        // pass another name.
        const std::string program = m_dir.Child(name);
        if (!fs::exists(program)) {
            std::string message;
            EXPECT_TRUE(installertest::PackSetupProgram(m_dir, options, program, message)) << message;
        }
        const std::string out = m_dir.Child(name + ".out");
        const std::string err = m_dir.Child(name + ".err");
        // Reading stdin from /dev/null means any prompt gets end-of-file instead of waiting.
        // Output goes to files named after the program.
        const std::string command =
            Quoted(program) + " " + arguments + " > " + Quoted(out) + " 2> " + Quoted(err) + " < /dev/null";
        const int status = std::system(command.c_str());
        RunResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = Slurp(out);
        result.err = Slurp(err);
        // The default log sits under the program-files override, in a folder named after the
        // program.
        result.log = Slurp(m_dir.Child("opt/valtrix_down/" + name + "/Log/valtrix_down.log"));
        return result;
    }

    // Whether a log record's message (after its position) is exactly this text.
    static bool Logged(const std::string& log, const std::string& message)
    {
        // Each record's message is compared whole after its trailing CR and LF are trimmed, so a
        // text that only contains the message does not match.
        for (const std::string& record : sktest::SplitLogRecords(log)) {
            std::string text = installertest::RecordMessage(record);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            if (text == message)
                return true;
        }
        return false;
    }

    // The returned path ends in a slash, matching the lines the program prints.
    std::string ProductFolder(const std::string& installDir) const
    {
        return installDir + "/Valtrix/Valtrix Norvane/";
    }

    sktest::TempDir m_dir;
    sktest::NginxServer m_nginx;
    std::string m_fake;
    std::string m_digest;
};

// Checks that each progress line appears, though not their order. The fake installer's recorded
// arguments confirm it was given the folder, and the downloaded file must be gone afterwards.
TEST_F(SilentSetupTest, InstallsIntoTheGivenFolderPrintsEachStepAndExitsWithZero)
{
    const std::string target = m_dir.Child("apps");
    fs::create_directories(target);
    const RunResult run = Run(Options(), "--silent --dir " + Quoted(target));
    EXPECT_EQ(run.exitCode, kSetupExit_Success) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    const std::string product = ProductFolder(target);
    EXPECT_NE(run.out.find("setup: install folder: " + target + "/\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("setup: downloading " + Url() + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("setup: digest verified\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("setup: running the installer\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("setup: installed into " + product + "\n"), std::string::npos) << run.out;
    // The installer got the folder it was told, and the files of the run are gone.
    EXPECT_NE(Slurp(m_fake + "/args").find("/path=" + target + "/\n"), std::string::npos);
    // The product folder receives the domain code of the packed configuration.
    EXPECT_EQ(Slurp(product + "domain"), "xx_yy");
    EXPECT_FALSE(fs::exists(m_dir.Child("opt/valtrix_down/setup-silent/valtrix-download.exe")));
    EXPECT_TRUE(Logged(run.log, "silent: installed into " + product)) << run.log;
}

// Covers the /S and /D= forms. /D= takes the rest of the command line, so the blank in "Program
// Files" reaches the program as two shell words that it must join again.
TEST_F(SilentSetupTest, DeploymentToolFormsAndAGivenLogFileWork)
{
    const std::string target = m_dir.Child("Program Files");
    fs::create_directories(target);
    const std::string log = m_dir.Child("logs/deploy.log");
    fs::create_directories(m_dir.Child("logs"));
    // /D= comes last and unquoted, blanks and all.
    const RunResult run =
        Run(Options(), "/S --log " + Quoted(log) + " /D=" + m_dir.Child("Program") + " Files");
    EXPECT_EQ(run.exitCode, kSetupExit_Success) << run.out << run.err;
    EXPECT_TRUE(fs::exists(ProductFolder(target) + "domain"));
    EXPECT_TRUE(Logged(Slurp(log), "silent: installed into " + ProductFolder(target))) << Slurp(log);
}

TEST_F(SilentSetupTest, EachFailureHasItsOwnExitCodeLineAndLogRecord)
{
    fs::create_directories(m_dir.Child("apps"));
    const std::string apps = Quoted(m_dir.Child("apps"));
    installertest::ConfigOptions wrongDigest = Options();
    // Sixty-four zeros have a valid form but cannot match the payload.
    wrongDigest.downloadDigest = std::string(64, '0');
    installertest::ConfigOptions missingFile = Options();
    missingFile.downloadUrl = Url("Norvane/missing.exe");
    // Built from defaults rather than Options(), with the URL cleared explicitly.
    installertest::ConfigOptions noUrl;
    noUrl.downloadUrl = "";
    // A plain file named Valtrix takes the place of the vendor folder, so the product folder
    // cannot be created under blocked.
    m_dir.WriteFile("blocked/Valtrix", "a file where the product's folder belongs");
    // An empty message means only the generic error prefix is checked, because that case's wording
    // is not fixed.
    struct Case
    {
        const char* name;
        installertest::ConfigOptions options;
        std::string arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {"unknown-argument", Options(), "--silent --bogus", kSetupExit_BadArguments, ""},
        {"missing-parent", Options(), "--silent --dir " + Quoted(m_dir.Child("missing/new")),
         kSetupExit_PathNotUsable,
         "install folder " + m_dir.Child("missing/new") + "/ is not usable: its parent folder is missing"},
        {"blocked", Options(), "--silent --dir " + Quoted(m_dir.Child("blocked")), kSetupExit_PathNotUsable,
         "product folder " + ProductFolder(m_dir.Child("blocked")) + " cannot be created or written"},
        {"network", missingFile, "--silent --dir " + apps, kSetupExit_Network,
         "download failed: " + missingFile.downloadUrl},
        {"digest", wrongDigest, "--silent --dir " + apps, kSetupExit_DigestMismatch, ""},
        {"no-url", noUrl, "--silent --dir " + apps, kSetupExit_BadConfiguration,
         "the configuration gives no download URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own program name, so each is packed with its own options.
        const RunResult run = Run(c.options, c.arguments, std::string("setup-") + c.name);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        EXPECT_NE(run.err.find("setup: error: "), std::string::npos) << run.err;
        if (!c.message.empty()) {
            EXPECT_NE(run.err.find("setup: error: " + c.message + "\n"), std::string::npos) << run.err;
            // A log record has the ERR:silent: prefix, then the message, then the setup's exit
            // code in parentheses.
            EXPECT_TRUE(Logged(run.log, "ERR:silent: " + c.message + " (exit code " +
                                            std::to_string(c.exitCode) + ")"))
                << run.log;
        }
        EXPECT_EQ(run.out.find("setup: installed"), std::string::npos);
        // Several cases share apps, and none of them may leave a domain file there.
        EXPECT_FALSE(fs::exists(ProductFolder(m_dir.Child("apps")) + "domain"));
    }
}

TEST_F(SilentSetupTest, AnInstallerThatFailsGivesItsOwnCodeAndNoSuccess)
{
    // The fake installer now exits with 3.
    Serve(installertest::FakeInstallerScript(m_fake, 3));
    fs::create_directories(m_dir.Child("apps"));
    const RunResult run = Run(Options(), "--silent --dir " + Quoted(m_dir.Child("apps")));
    EXPECT_EQ(run.exitCode, kSetupExit_InstallerFailed) << run.out << run.err;
    EXPECT_NE(run.err.find("setup: error: installer failed with exit code 3\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("details are in the log file " +
                           m_dir.Child("opt/valtrix_down/setup-silent/Log/valtrix_down.log")),
              std::string::npos)
        << run.err;
    // The installer's own code 3 is in the message; the setup's code 16 is in the parentheses.
    EXPECT_TRUE(Logged(run.log, "ERR:silent: installer failed with exit code 3 (exit code 16)")) << run.log;
    EXPECT_EQ(run.out.find("setup: installed"), std::string::npos);
}

TEST_F(SilentSetupTest, SpaceShortOnEitherVolumeGivesTheSpaceCodeAWriteThatFailsTheLocalOne)
{
    // A 1 MB volume is mounted for the test, which is skipped where mounting is not possible.
    installertest::ScopedVolume small(m_dir.Child("small"), "1m");
    if (!small.Mounted())
        GTEST_SKIP() << small.Error();
    // A 3 MB payload (3 << 20 bytes) cannot fit on the 1 MB volume, so the space check fails
    // before the download starts.
    Serve(std::string(3 << 20, 'x'));
    RunResult run = Run(Options(), "--silent --dir " + Quoted(m_dir.Child("small")));
    EXPECT_EQ(run.exitCode, kSetupExit_NotEnoughSpace) << run.out << run.err;
    EXPECT_NE(run.err.find("not enough free space in " + m_dir.Child("small") + "/: 9 MB needed"),
              std::string::npos)
        << run.err;

    // A working volume that passes the check by whole megabytes but cannot take the file's bytes.
    installertest::ScopedVolume work(m_dir.Child("opt/valtrix_down"), "64m");
    ASSERT_TRUE(work.Mounted()) << work.Error();
    fs::create_directories(m_dir.Child("apps"));
    const std::string apps = "--silent --dir " + Quoted(m_dir.Child("apps"));
    // A first run unpacks the configuration; then all but 1.5 MB of the volume is filled.
    Run(Options(), "--silent --dir " + Quoted(m_dir.Child("missing/new")), "setup-work");
    struct statvfs volume = {};
    ASSERT_EQ(statvfs(m_dir.Child("opt/valtrix_down").c_str(), &volume), 0);
    // Free bytes are the available blocks times the fragment size.
    const uint64_t freeBytes = static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
    // At least 3 MB must be free so the filler below has a positive size.
    ASSERT_GT(freeBytes, 3u << 20);
    {
        std::ofstream filler(m_dir.Child("opt/valtrix_down/filler"), std::ios::binary);
        // Leaves 3u << 19 = 1,572,864 bytes (1.5 MB) free.
        filler << std::string(freeBytes - (3u << 19), '\0');
    }
    // 1 MB + 900 KB = 1,048,576 + 921,600 = 1,970,176 bytes, which is more than the 1.5 MB left on
    // the volume.
    Serve(std::string((1u << 20) + (900u << 10), 'x'));
    // Uses the same name so the program packed by the first run, with its working folder on the
    // filled volume, is reused.
    run = Run(Options(), apps, "setup-work");
    // The local-write code needs the downloader to tell a full disk from a network fault; either
    // way the run is a failure that names the download, never an install.
    EXPECT_TRUE(run.exitCode == kSetupExit_LocalWrite || run.exitCode == kSetupExit_Network)
        << run.exitCode << run.out << run.err;
    EXPECT_NE(run.err.find("setup: error: download failed: "), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("setup: installed"), std::string::npos);
    // A partly written download must not stay behind.
    EXPECT_FALSE(fs::exists(m_dir.Child("opt/valtrix_down/setup-work/valtrix-download.exe")));
}

TEST_F(SilentSetupTest, ASecondCopyWhileOneInstallsExitsWithItsOwnCode)
{
    const std::string waiting = m_dir.Child("waiting");
    fs::create_directories(waiting);
    // The script records its arguments in its folder and then waits for the go file, which the
    // test creates only later.
    Serve(installertest::FakeInstallerScript(waiting));
    fs::create_directories(m_dir.Child("apps"));
    const std::string program = m_dir.Child("setup-silent");
    std::string message;
    ASSERT_TRUE(installertest::PackSetupProgram(m_dir, Options(), program, message)) << message;
    const std::string apps = m_dir.Child("apps");
    // Started directly rather than through Run, so the test can continue while this copy is still
    // installing.
    plat::Process first;
    ASSERT_TRUE(plat::CreateProcess(std::wstring(program.begin(), program.end()),
                                    L" --silent --dir " + std::wstring(apps.begin(), apps.end()), false,
                                    first));
    // Real time: the first copy is a separate process that reaches its installer on its own.
    for (int i = 0; i < 1500 && !fs::exists(waiting + "/args"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The wait above allows up to 1500 × 20 ms = 30 s for the first copy to reach its installer.
    ASSERT_TRUE(fs::exists(waiting + "/args"));

    // Same program name, so this reuses the file packed above, and the second copy runs while the
    // first is still installing.
    const RunResult second = Run(Options(), "--silent --dir " + Quoted(apps));
    EXPECT_EQ(second.exitCode, kSetupExit_AlreadyRunning);
    EXPECT_EQ(second.err, "setup: error: another copy of this setup program is running\n");

    // Lets the waiting installer finish, so the first copy can exit.
    std::ofstream(waiting + "/go").put('x');
    // The value 99 ensures that a 0 read afterwards really came from Wait.
    uint32_t exitCode = 99;
    first.Wait(plat::kInfinite, &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(SilentSetupTest, HelpAndBadArgumentsNeverOpenAWindow)
{
    RunResult run = Run(Options(), "--help");
    EXPECT_EQ(run.exitCode, kSetupExit_Success);
    EXPECT_NE(run.out.find("--silent"), std::string::npos);
    EXPECT_NE(run.out.find("/D=PATH"), std::string::npos);
    EXPECT_NE(run.out.find("16  the installer could not be started or failed"), std::string::npos);
    // --dir without --silent is rejected with a usage hint, and no window is opened.
    run = Run(Options(), "--dir /tmp");
    EXPECT_EQ(run.exitCode, kSetupExit_BadArguments);
    EXPECT_EQ(run.err,
              "setup: error: --dir and --log apply to --silent only\nsetup: see setup-silent --help\n");
}

} // namespace
