/*
 * Tests the installer's helper functions one at a time: lock names, install-folder checks and the
 * command line given to the installer. It also covers progress parsing and scaling, download
 * marks, free-space checks, message texts, file digests, download trust, failure and exit codes,
 * setup arguments and elevation. Most are pure functions checked against tables of cases, and the
 * path and digest tests work in a TempDir. ElevatedRunTest replaces PATH with its own folder
 * holding scripts named pkexec and xhost, so RunElevated runs those and their arguments can be
 * read back from files.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>

#include <string>
#include <vector>

#include "installer/Elevation.h"
#include "installer/FileDigest.h"
#include "installer/InstallFlow.h"
#include "installer/SetupArguments.h"
#include "net/DownloadParam.h"
#include "platform/Dialog.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace {

TEST(InstanceLockNameTest, TakesTheFileNameUpToItsLastDot)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* name;
    };
    // The name after the last separator is cut at its last dot. A dot in a folder name does not
    // count, and a name that starts with its only dot gives an empty result.
    const Case cases[] = {
        {L"/opt/setups/setup-2.exe", L"setup-2"},
        {L"/opt/setups/setup-2", L"setup-2"},
        {L"/opt/my.setups/setup", L"setup"},
        {L"/opt/setup.tar.gz", L"setup.tar"},
        {L"setup-3.bin", L"setup-3"},
        {L"setup", L"setup"},
        {L"/opt/.hidden", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstanceLockName(c.path), c.name) << c.path;
}

class InstallPathTest : public ::testing::Test
{
protected:
    sktest::TempDir m_dir;
};

TEST_F(InstallPathTest, AnExistingFolderOrAMissingLastPartIsUsableAMissingParentIsNot)
{
    m_dir.WriteFile("existing/keep", "x");
    m_dir.WriteFile("a-file", "x");
    struct Case
    {
        std::string relative;
        bool usable;
        bool exists;
    };
    // A path is usable if it exists as a folder or only its last part is missing; a missing parent
    // or a parent that is a file makes it unusable. exists reports whether the path itself is
    // there.
    const Case cases[] = {
        {"existing/", true, true},      {"existing", true, true},       {"new folder/", true, false},
        {"existing/new/", true, false}, {"missing/new/", false, false}, {"a-file/new/", false, false},
    };
    for (const Case& c : cases) {
        // Starts true so a false result shows the function wrote it.
        bool exists = true;
        EXPECT_EQ(IsInstallPathUsable(m_dir.WChild(c.relative), exists), c.usable) << c.relative;
        EXPECT_EQ(exists, c.exists) << c.relative;
    }
}

TEST(InstallPathTextTest, TrailingSeparatorIsAddedOnlyWhenMissing)
{
    EXPECT_EQ(WithTrailingSeparator(L"/opt/Apps"), L"/opt/Apps/");
    EXPECT_EQ(WithTrailingSeparator(L"/opt/Apps/"), L"/opt/Apps/");
}

TEST(InstallerCommandLineTest, QuotesPathAndProgressFileAfterOneLeadingBlank)
{
    const std::wstring line = BuildInstallerCommandLine(L"/opt/", L"/opt/valtrix_down/setup-2/temp.progress");
    // A blank comes first, then the switches, with the path and progress file in double quotes.
    EXPECT_EQ(line, L" /verysilent /valtrix_down /wait_run /path=\"/opt/\" "
                    L"/progress=\"/opt/valtrix_down/setup-2/temp.progress\"");
}

TEST(InstallerCommandLineTest, SplitsIntoTheSwitchesWithBlanksInsideQuotesKept)
{
    const std::vector<std::wstring> args =
        plat::SplitCommandLine(BuildInstallerCommandLine(L"/opt/My Apps/", L"/tmp/a b/temp.progress"));
    // The leading blank yields an empty first element; quoted values keep their blanks and lose
    // the quotes.
    const std::vector<std::wstring> expected = {
        L"",          L"/verysilent",         L"/valtrix_down",
        L"/wait_run", L"/path=/opt/My Apps/", L"/progress=/tmp/a b/temp.progress"};
    EXPECT_EQ(args, expected);
}

TEST(InstallProgressTest, TakesTheLeadingIntegerOfTheFirstTenBytes)
{
    struct Case
    {
        std::string bytes;
        int value;
    };
    // Blanks before the number and one sign are allowed, and reading stops at the first non-digit.
    // Only ten bytes are read, so "00000000012" is cut to "0000000001", giving 1.
    const Case cases[] = {
        {"40\n", 40}, {"abc", 0},   {"", 0},           {"  7%", 7},        {"-20", -20},
        {"+15x", 15}, {"150", 150}, {"0000000004", 4}, {"00000000012", 1}, {"12 34", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseInstallProgress(c.bytes), c.value) << c.bytes;
}

TEST(InstallProgressTest, OverallValueIsTheShareAndTheScaledRestKeptWithinTheBar)
{
    struct Case
    {
        int percent;
        int overall;
    };
    // The table fits 50 plus percent times the remaining 50 over 100, truncated toward zero, then
    // held within 0..100. So 3 gives 50 + 1 = 51, -3 gives 50 - 1 = 49, 1 gives 50 + 0, and the
    // extreme ints land on 100 and 0.
    const Case cases[] = {{0, 50}, {40, 70}, {100, 100}, {150, 100},        {-20, 40},       {1, 50},
                          {3, 51}, {-3, 49}, {-300, 0},  {2147483647, 100}, {-2147483647, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(OverallInstallProgress(50, c.percent), c.overall) << c.percent;
}

TEST(InstallProgressTest, FileReadGivesFalseWhenMissingAndTheValueOtherwise)
{
    sktest::TempDir dir;
    int percent = -1;
    // A missing file gives false and leaves the out value as it was.
    EXPECT_FALSE(ReadInstallProgressFile(dir.WChild("temp.progress"), percent));
    EXPECT_EQ(percent, -1);
    dir.WriteFile("temp.progress", "40\n");
    ASSERT_TRUE(ReadInstallProgressFile(dir.WChild("temp.progress"), percent));
    EXPECT_EQ(percent, 40);
}

TEST(DownloadMarkTest, CountsBelowTheMarkMoveOnByTenAndNeverPastTheSize)
{
    int mark = 0;
    struct Step
    {
        int written;
        int shown;
        int percent;
    };
    // Mark starts at 0. A count above the mark becomes the mark (1000, 5000, 9999), and a count
    // below it moves the mark on by 10 (1010, 1020). The mark never passes the size, so 9999 + 10
    // and 20000 both give 10000. Percent is shown * 50 / size, truncated, so 9999 gives 49.
    const Step steps[] = {{1000, 1000, 5},  {800, 1010, 5},    {900, 1020, 5},    {5000, 5000, 25},
                          {9999, 9999, 49}, {9995, 10000, 50}, {20000, 10000, 50}};
    for (const Step& s : steps) {
        const int shown = AdvanceDownloadMark(mark, s.written, 10000);
        EXPECT_EQ(shown, s.shown) << s.written;
        // The mark is updated in place to the returned value.
        EXPECT_EQ(mark, s.shown);
        EXPECT_EQ(DownloadPercent(shown, 10000, 50), s.percent) << s.written;
    }
}

TEST(StorageCheckTest, NeedsThreeTimesTheInstallerSizeExactlyEnoughPasses)
{
    const int size400MB = 400 << 20;
    // Free space is in MB and the size in bytes: 400 MB times 3 needs 1200 MB.
    EXPECT_TRUE(HasEnoughSpace(1200, size400MB));
    EXPECT_FALSE(HasEnoughSpace(1199, size400MB));
    EXPECT_TRUE(HasEnoughSpace(0, 0));
    // Less than one whole megabyte counts as none.
    EXPECT_TRUE(HasEnoughSpace(0, (1 << 20) - 1));
}

TEST(StorageCheckTest, TheWorkingVolumeNeedsTheInstallerSizeOnce)
{
    const int size400MB = 400 << 20;
    // The working volume needs the size once: 400 passes and 399 fails.
    EXPECT_TRUE(HasEnoughWorkSpace(400, size400MB));
    EXPECT_FALSE(HasEnoughWorkSpace(399, size400MB));
    EXPECT_TRUE(HasEnoughWorkSpace(0, 0));
}

TEST_F(InstallPathTest, ProbeWritesInAFolderItMakesAndLeavesNothingBehind)
{
    m_dir.WriteFile("existing/keep", "x");
    m_dir.WriteFile("a-file", "x");
    struct Case
    {
        std::string relative;
        bool writable;
    };
    const Case cases[] = {
        {"existing/", true},        {"existing/Valtrix/Valtrix Norvane/", true}, {"new/Valtrix/", true},
        {"a-file/Valtrix/", false}, {"existing/keep/Valtrix/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProbeFolderWritable(m_dir.WChild(c.relative)), c.writable) << c.relative;
        // Only what was there before is left: the probe and the folders made for it are gone.
        size_t entries = 0;
        // Counts everything under the TempDir: the existing folder, its keep file and a-file make
        // 3, so every folder made for the probe must be removed again.
        for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.Path()))
            ++entries;
        EXPECT_EQ(entries, 3u) << c.relative;
    }
    // A folder the system does not let anyone create in.
    EXPECT_FALSE(ProbeFolderWritable(L"/proc/valtrix-probe/Valtrix/"));
}

TEST(StorageCheckTest, MessageShowsTheThreeTimesSizeAndFallsBackToMB)
{
    // The stated size is multiplied by three, and an empty unit falls back to MB.
    EXPECT_EQ(FormatStorageMessage(L"Insuficient storage. Storage required:", 400, L"MB"),
              L"Insuficient storage. Storage required: 1200 MB");
    EXPECT_EQ(FormatStorageMessage(L"Need", 2, L""), L"Need 6 MB");
    EXPECT_EQ(FormatStorageMessage(L"Need", 2, L"Mo"), L"Need 6 Mo");
}

TEST(MessageTextTest, DownloadFailedTextJoinsBothPartsWithABlankLine)
{
    EXPECT_EQ(FormatDownloadFailedMessage(L"Network error.", L"Click Abort."),
              L"Network error.\n\nClick Abort.");
}

TEST(MessageTextTest, RightToLeftAddsReadingAlignmentAndForeground)
{
    // With right-to-left off the flags pass through unchanged; with it on, the same extra bits are
    // added to whatever came in.
    EXPECT_EQ(MessageBoxFlags(0x24, false), 0x24u);
    EXPECT_EQ(MessageBoxFlags(0x24, true), 0x190024u);
    EXPECT_EQ(MessageBoxFlags(0x31, true), 0x190031u);
}

TEST(ScreenValueTest, BarIsMirroredForRightToLeftTheLabelIsNot)
{
    // Right to left, the bar shows 100 minus the value; the label keeps the value.
    EXPECT_EQ(BarValue(70, true), 30);
    EXPECT_EQ(BarValue(70, false), 70);
    EXPECT_EQ(FormatPercentLabel(70), L"70 %");
}

TEST(BannerTest, CounterMovesOnAfterAShownPictureAndRestartsAfterAMissingOne)
{
    // After a shown picture the counter moves on by one; after a missing one it starts again at 1.
    EXPECT_EQ(NextBannerCounter(1, true), 2);
    EXPECT_EQ(NextBannerCounter(6, false), 1);
    // Pictures are read from language/<language>/pr_<counter>.png under the given folder.
    EXPECT_EQ(BannerPath(L"/w/", L"Arabic", 3), L"/w/language/Arabic/pr_3.png");
}

TEST(FileDigestTest, KnownDigestsAndCaseInsensitiveComparison)
{
    sktest::TempDir dir;
    dir.WriteFile("empty", "");
    dir.WriteFile("abc", "abc");
    // Digests come out as lower-case hex.
    EXPECT_EQ(FileSha256(dir.WChild("empty")),
              L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::wstring abc = FileSha256(dir.WChild("abc"));
    EXPECT_EQ(abc, L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The comparison ignores case and the blanks and line ends around the digest.
    EXPECT_TRUE(SameDigest(L" BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\r\n", abc));
    // Two empty strings do not count as the same digest, and neither does a prefix.
    EXPECT_FALSE(SameDigest(L"", L""));
    EXPECT_FALSE(SameDigest(L"ba78", abc));
    // A missing file or a folder gives an empty digest.
    EXPECT_EQ(FileSha256(dir.WChild("missing")), L"");
    EXPECT_EQ(FileSha256(dir.WPath()), L"");
}

TEST(DownloadTrustTest, PlainHttpNeedsAWellFormedDigestHttpsMayGoWithout)
{
    const std::wstring digest(64, L'a');
    struct Case
    {
        const wchar_t* url;
        std::wstring digest;
        bool plainHttp;
        bool allowed;
    } cases[] = {
        {L"http://127.0.0.1:47801/x.exe", L"", true, false},
        {L"HTTP://example.test/x.exe", L"", true, false},
        {L"  http://example.test/x.exe", L"", true, false},
        {L"http://example.test/x.exe", L"   ", true, false},
        {L"http://example.test/x.exe", std::wstring(63, L'a'), true, false},
        {L"http://example.test/x.exe", std::wstring(63, L'a') + L"g", true, false},
        {L"http://example.test/x.exe", digest, true, true},
        {L"http://example.test/x.exe", L" " + std::wstring(64, L'F') + L"\r\n", true, true},
        {L"https://example.test/x.exe", L"", false, true},
        {L"httpx://example.test/x.exe", L"", false, true},
        {L"", L"", false, true},
    };
    // Plain http is matched without regard to case and after leading blanks. It needs a digest of
    // exactly 64 hex digits once surrounding blanks and line ends are trimmed. Any other scheme,
    // or an empty URL, may download without one.
    for (const Case& c : cases) {
        // The URL is narrowed character by character for the trace message; the tested URLs are
        // ASCII.
        SCOPED_TRACE(std::string(c.url, c.url + std::wcslen(c.url)));
        EXPECT_EQ(IsPlainHttpUrl(c.url), c.plainHttp);
        EXPECT_EQ(MayDownload(c.url, c.digest), c.allowed);
    }
}

TEST(DownloadTrustTest, EachFailingResultHasItsOwnCauseAndText)
{
    struct Case
    {
        int result;
        bool asks;
        DownloadFailure failure;
        const wchar_t* key;
    } cases[] = {
        {kDownloadResult_Ok, false, kFailure_Network, nullptr},
        {kDownloadResult_BadParam, false, kFailure_Network, nullptr},
        {kDownloadResult_NoFileSize, true, kFailure_Network, L"STR_NETWORK_ERROR"},
        {kDownloadResult_ContentFailed, true, kFailure_Network, L"STR_NETWORK_ERROR"},
        {kDownloadResult_DiskFull, true, kFailure_DiskFull, L"STR_DISK_FULL"},
        {kDownloadResult_CannotWrite, true, kFailure_CannotWrite, L"STR_CANNOT_WRITE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Starts at a cause none of the listed results map to, so each mapped result must
        // overwrite it.
        DownloadFailure failure = kFailure_DigestMismatch;
        // Ok and BadParam return false, so the user is not asked and no cause is checked.
        ASSERT_EQ(DownloadFailureOf(c.result, failure), c.asks);
        if (!c.asks)
            continue;
        EXPECT_EQ(failure, c.failure);
        EXPECT_STREQ(FailureTextKey(failure), c.key);
    }
    EXPECT_STREQ(FailureTextKey(kFailure_DigestMismatch), L"STR_DIGEST_MISMATCH");
    EXPECT_STREQ(FailureTextKey(kFailure_InstallerNotStarted), L"STR_INSTALLER_NOT_STARTED");
}

TEST(DownloadTrustTest, PlaceholdersAreFilledOnceEvenWhenTheValueHoldsTheWord)
{
    // Every placeholder in the template is replaced, but the inserted value is not searched again,
    // so a FOLDER inside it stays.
    EXPECT_EQ(FillWord(L"Cannot write to FOLDER.", L"FOLDER", L"/opt/a FOLDER b/"),
              L"Cannot write to /opt/a FOLDER b/.");
    EXPECT_EQ(FillWord(L"CODE and CODE", L"CODE", L"3"), L"3 and 3");
    EXPECT_EQ(FillWord(L"no placeholder", L"FOLDER", L"/x/"), L"no placeholder");
    // An empty placeholder leaves the text unchanged.
    EXPECT_EQ(FillWord(L"text", L"", L"x"), L"text");
    // The first two parts go on separate lines, then a blank line comes before the last.
    EXPECT_EQ(FormatFailureMessage(L"Failed.", L"See /w/Log/valtrix_down.log.", L"Click Retry."),
              L"Failed.\nSee /w/Log/valtrix_down.log.\n\nClick Retry.");
}

TEST(SetupArgumentsTest, CommandLinesAreReadOrRefusedWithAReason)
{
    struct Case
    {
        std::vector<std::string> args;
        bool silent;
        bool help;
        std::string dir;
        std::string log;
        std::string language;
        std::string error;
    };
    // Values come as the following argument or after "=", and /S is case sensitive. /D= takes the
    // rest of the arguments joined with blanks, --dir and --log need --silent, and --help and /?
    // set help.
    const Case cases[] = {
        {{}, false, false, "", "", "", ""},
        {{"--silent"}, true, false, "", "", "", ""},
        {{"/S"}, true, false, "", "", "", ""},
        {{"--silent", "--dir", "/srv/apps", "--log", "/var/log/s.log", "--lang", "de"},
         true,
         false,
         "/srv/apps",
         "/var/log/s.log",
         "de",
         ""},
        {{"--silent", "--dir=/srv/apps", "--log=s.log", "--lang=pt_BR"},
         true,
         false,
         "/srv/apps",
         "s.log",
         "pt_BR",
         ""},
        {{"/S", "/D=/srv/my", "apps"}, true, false, "/srv/my apps", "", "", ""},
        {{"--lang", "fr"}, false, false, "", "", "fr", ""},
        {{"--help"}, false, true, "", "", "", ""},
        {{"/?"}, false, true, "", "", "", ""},
        {{"--silent", "--dir"}, true, false, "", "", "", "--dir needs a value"},
        {{"--silent", "--dir="}, true, false, "", "", "", "--dir needs a value"},
        {{"--silent", "/D="}, true, false, "", "", "", "/D= needs a folder"},
        {{"--silent", "--lang", "xx"}, true, false, "", "", "xx", "unknown language: xx"},
        {{"--silent", "--quiet"}, true, false, "", "", "", "unknown argument: --quiet"},
        {{"/s"}, false, false, "", "", "", "unknown argument: /s"},
        {{"--dir", "/srv"}, false, false, "/srv", "", "", "--dir and --log apply to --silent only"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args)
            joined += arg + " ";
        SCOPED_TRACE(joined);
        const SetupArguments parsed = ParseSetupArguments(c.args);
        EXPECT_EQ(parsed.error, c.error);
        // When an error is expected, the other fields are not checked.
        if (!c.error.empty())
            continue;
        EXPECT_EQ(parsed.silent, c.silent);
        EXPECT_EQ(parsed.help, c.help);
        EXPECT_EQ(parsed.installDir, c.dir);
        EXPECT_EQ(parsed.logFile, c.log);
        EXPECT_EQ(parsed.language, c.language);
    }
}

TEST(SetupArgumentsTest, EveryDownloadFailureHasItsOwnExitCode)
{
    EXPECT_EQ(SetupExitCodeOf(kFailure_Network), kSetupExit_Network);
    // Disk full and cannot write share one exit code.
    EXPECT_EQ(SetupExitCodeOf(kFailure_DiskFull), kSetupExit_LocalWrite);
    EXPECT_EQ(SetupExitCodeOf(kFailure_CannotWrite), kSetupExit_LocalWrite);
    EXPECT_EQ(SetupExitCodeOf(kFailure_DigestMismatch), kSetupExit_DigestMismatch);
    EXPECT_EQ(SetupExitCodeOf(kFailure_InstallerNotStarted), kSetupExit_InstallerFailed);
}

TEST(ElevationTest, PkexecRunsEnvWithEverySessionVariableThenTheProgram)
{
    // pkexec runs env, which gets one NAME=value argument per session variable and then the
    // program path as one argument, blanks included.
    const std::vector<std::wstring> args = BuildElevatedArguments(
        L"/home/u/My Setup", {{"DISPLAY", ":0"}, {"XAUTHORITY", "/home/u/.Xauthority"}});
    const std::vector<std::wstring> expected = {L"pkexec", L"env", L"DISPLAY=:0",
                                                L"XAUTHORITY=/home/u/.Xauthority", L"/home/u/My Setup"};
    EXPECT_EQ(args, expected);
}

TEST(ElevationTest, JoinedCommandLineSplitsBackIntoTheSameArguments)
{
    const std::vector<std::wstring> args = {
        L"pkexec", L"env", L"A=has blank", L"B=quote\"in", L"C=back\\\\", L"D=\\\"mixed\\", L"", L"/p/setup"};
    // Blanks, quotes, backslashes and an empty argument must all survive joining and splitting.
    EXPECT_EQ(plat::SplitCommandLine(JoinCommandLine(args)), args);
}

TEST(ElevationTest, MissingPkexecMessageIsEnglishPlusTheUiLanguage)
{
    const std::wstring english = ElevationMissingMessage(1033);
    EXPECT_NE(english.find(L"pkexec"), std::wstring::npos);
    EXPECT_EQ(english.find(L"\n\n"), std::wstring::npos);
    const std::wstring german = ElevationMissingMessage(1031);
    // The message for 1031 starts with the one for 1033 and adds text of its own.
    EXPECT_EQ(german.rfind(english, 0), 0u);
    EXPECT_NE(german.find(L"Administratorrechte"), std::wstring::npos);
    // Swiss German has no row of its own and takes German's.
    EXPECT_EQ(ElevationMissingMessage(2055), german);
}

} // namespace

namespace {

// pkexec and xhost as the test provides them: PATH holds only the test's folder.
class ElevatedRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* path = std::getenv("PATH");
        // Kept so TearDown can put PATH back; an unset PATH is kept as empty.
        m_oldPath = path ? path : "";
        // Only the test folder is searched, so tools not provided here are not found.
        setenv("PATH", m_dir.Path().c_str(), 1);
        m_session.environment = {{"DISPLAY", ":99"}, {"XAUTHORITY", "/home/u/.Xauthority"}};
        plat::test::SetDesktopSession(&m_session);
        // Every message box is recorded and answered with OK, so no dialog waits for input.
        plat::test::SetMessageBoxResponder([this](const plat::MessageBoxRequest& request) {
            m_boxes.push_back(request.text);
            return static_cast<int>(plat::kID_Ok);
        });
    }

    void TearDown() override
    {
        plat::test::SetMessageBoxResponder({});
        plat::test::SetDesktopSession(nullptr);
        setenv("PATH", m_oldPath.c_str(), 1);
    }

    // A tool that writes its arguments, one a line, to <name>.args and exits with the code.
    void Provide(const std::string& name, int exitCode)
    {
        // The script prints each argument on its own line into <name>.args, overwriting the file
        // on every call, and exits with the given code.
        const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_dir.Child(name) +
                                   ".args'\nexit " + std::to_string(exitCode) + "\n";
        m_dir.WriteFile(name, script);
        // Owner read, write and execute, so the script can run.
        std::filesystem::permissions(m_dir.Child(name), std::filesystem::perms::owner_all);
    }

    sktest::TempDir m_dir;
    std::string m_oldPath;
    plat::DesktopSession m_session;
    std::vector<std::wstring> m_boxes;
};

TEST_F(ElevatedRunTest, RunsThroughPkexecWithTheSessionAndGrantsTheDisplayOnlyForTheRun)
{
    Provide("pkexec", 7);
    Provide("xhost", 0);
    // RunElevated passes pkexec's exit code through.
    EXPECT_EQ(RunElevated(L"/opt/My Setup"), 7);
    EXPECT_EQ(m_dir.ReadFile("pkexec.args"),
              "env\nDISPLAY=:99\nXAUTHORITY=/home/u/.Xauthority\n/opt/My Setup\n");
    // The last xhost call takes the grant back.
    EXPECT_EQ(m_dir.ReadFile("xhost.args"), "-si:localuser:root\n");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ElevatedRunTest, WithoutPkexecTheMessageIsShownAndTheExitCodeSaysSo)
{
    // Nothing is provided, so pkexec is not on PATH.
    EXPECT_EQ(RunElevated(L"/opt/setup"), kExit_NotElevated);
    ASSERT_EQ(m_boxes.size(), 1u);
    // One message box is shown, and it names pkexec.
    EXPECT_NE(m_boxes[0].find(L"pkexec"), std::wstring::npos);
}

} // namespace
