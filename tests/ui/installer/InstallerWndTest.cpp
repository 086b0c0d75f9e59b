/*
 * Tests drive the installer window end to end against a local nginx that serves a fake installer
 * script, which records its arguments in an "args" file and then waits until a "go" file appears.
 * InstallRunTest starts the server, serves the script and records its SHA-256, so Options() yields
 * a configuration whose URL and digest agree. Each test opens the window, clicks controls, pumps
 * messages or moves a test clock, and then checks the state, message boxes, log lines, shell
 * requests and files. Answers to message boxes are queued with AnswerBoxes before the box appears.
 * A few tests use InstallerWindowTest with a FaultServer to stall or cut off the download instead.
 */
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "InstallerFixture.h"
#include "config/SystemServices.h"
#include "installer/FileDigest.h"
#include "installer/InstallFlow.h"
#include "net/DownloadParam.h"
#include "platform/Window.h"
#include "support/FaultServer.h"
#include "support/NginxServer.h"
#include "ui/control/Control.h"
#include "ui/control/Edit.h"

namespace fs = std::filesystem;

namespace installertest {
namespace {

// Used both as the file written under nginx's root and as the URL path in DownloadUrl, so the
// served file and the requested address stay the same string.
constexpr const char* kInstallerPath = "Norvane/valtrix-norvane.exe";

// Reads the whole file as bytes through the stream buffer, with no newline translation; tests use
// it on the fake installer's args file and the product's domain file.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// getline drops each newline, and a final newline yields no empty last element, so an args file
// with one argument per line maps to exactly one element per argument.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Keeps only the low byte of each wide character, so the result matches the wide text only for
// ASCII, which is what the temporary paths and messages compared here contain.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Hashes the bytes through the same FileSha256 the window uses, by first writing them to a scratch
// directory, so expected digests come out in the same text form the product produces.
std::string DigestOf(const std::string& bytes)
{
    sktest::TempDir dir;
    dir.WriteFile("bytes", bytes);
    return Narrow(FileSha256(dir.WChild("bytes")));
}

// A window against an nginx that serves the fake product installer, which waits for a go file.
class InstallRunTest : public InstallerWindowTest
{
protected:
    // The base setup runs first because m_dir and the window helpers are needed below; without
    // nginx the whole fixture skips rather than fails.
    void SetUp() override
    {
        InstallerWindowTest::SetUp();
        if (!sktest::NginxServer::Available())
            GTEST_SKIP() << "nginx is not installed";
        ASSERT_TRUE(m_nginx.Start()) << m_nginx.ErrorLog();
        // The fake installer writes its args file in this folder and waits here for the go file,
        // so every wait on "args" and every LetInstallerEnd refers to this path.
        m_fake = m_dir.Child("fake");
        fs::create_directories(m_fake);
        // Serving here, before any test body runs, means Options() already carries this script's
        // digest; tests that need other bytes call ServeInstaller again.
        ServeInstaller(FakeInstallerScript(m_fake));
    }

    void TearDown() override
    {
        // Lets a fake installer that still waits end.
        std::ofstream(m_fake + "/go").put('x');
        // The go file is written before the base teardown, so a fake installer that is still
        // waiting can end before the fixture is torn down.
        InstallerWindowTest::TearDown();
    }

    // Replaces the served bytes and the recorded digest together, so Options() called afterwards
    // always describes what nginx now serves.
    void ServeInstaller(const std::string& bytes)
    {
        m_nginx.WriteFile(kInstallerPath, bytes);
        m_servedDigest = DigestOf(bytes);
    }

    // The served installer over plain http, with its digest recorded.
    ConfigOptions Options() const
    {
        // Fields not set here keep the ConfigOptions defaults, such as the analytics host that
        // some tests override.
        ConfigOptions options;
        options.downloadUrl = DownloadUrl();
        options.downloadDigest = m_servedDigest;
        return options;
    }

    std::string DownloadUrl() const
    {
        return "http://127.0.0.1:" + std::to_string(m_nginx.Port()) + "/" + kInstallerPath;
    }

    // Tests append "temp.progress" straight onto this, so the window's work folder ends in a
    // separator.
    std::string WorkFolder() const { return Narrow(m_window->WorkFolder()); }

    // The line every failure box carries between its cause and its buttons' hint.
    std::wstring LogLine() const { return L"\nDetails are in the log file: " + m_window->LogFile(); }

    // The product program the finish screen's Start Now starts.
    std::string ProductProgram() const
    {
        // ProgramFiles() ends in a separator, so this joins the default install root, the
        // product's folder and the program name the fixture derives from m_dir.
        return Narrow(ProgramFiles()) + "Valtrix/Valtrix Norvane/" + TestExeName(m_dir);
    }

    // Clicks Install and waits until the fake installer runs.
    void InstallUntilInstallerRuns()
    {
        // The args file shows that the fake installer process has started; only then is the window
        // expected to reach the installing state, so the two waits run in this order.
        Click(L"btn_install");
        ASSERT_TRUE(PumpUntil([this] { return fs::exists(m_fake + "/args"); })) << "the installer never ran";
        ASSERT_TRUE(PumpUntil([this] { return m_window->CurrentState() == kWindow_Installing; }));
    }

    // Any write creates the file the fake installer waits for; a single byte is enough.
    void LetInstallerEnd() { std::ofstream(m_fake + "/go").put('x'); }

    // Owns the local web server that SetUp starts and that serves kInstallerPath.
    sktest::NginxServer m_nginx;
    std::string m_fake;
    // Hex SHA-256 of the bytes most recently passed to ServeInstaller.
    std::string m_servedDigest;
};

// ---- First screen and its controls -----------------------------------------------------------------

TEST_F(InstallRunTest, FirstScreenHasTheLicenceAcceptedAndInstallEnabledUncheckingDisablesIt)
{
    // On the first screen the licence box starts checked, so Install is enabled. Unchecking it
    // disables Install and checking it again enables Install.
    OpenWindow(Options());
    EXPECT_EQ(m_window->CurrentState(), kWindow_Init);
    EXPECT_TRUE(Selected(L"chk_agree"));
    ASSERT_NE(Find(L"btn_install"), nullptr);
    EXPECT_TRUE(Find(L"btn_install")->IsEnabled());
    EXPECT_FALSE(Visible(L"btn_start"));
    EXPECT_FALSE(Visible(L"bottomLayout"));
    EXPECT_EQ(Text(L"btn_install"), L"Install");
    EXPECT_EQ(plat::GetWindowText(m_window->GetHWND()), L"Valtrix Norvane Setup");
    // The default install path and the text in the path field are both the platform's
    // program-files folder.
    EXPECT_EQ(m_window->InstallPath(), ProgramFiles());
    EXPECT_EQ(Text(L"edit_path"), ProgramFiles());

    Click(L"chk_agree");
    EXPECT_FALSE(Selected(L"chk_agree"));
    EXPECT_FALSE(Find(L"btn_install")->IsEnabled());
    Click(L"chk_agree");
    EXPECT_TRUE(Find(L"btn_install")->IsEnabled());
}

TEST_F(InstallRunTest, ReturnOnTheHomeScreenStartsTheInstall)
{
    // Drain lets the window settle so focus lands on Install before any key is sent.
    OpenWindow(Options());
    Drain();
    ASSERT_NE(m_window->Manager().FocusedControl(), nullptr);
    EXPECT_EQ(std::wstring(m_window->Manager().FocusedControl()->GetName().GetData()), L"btn_install");
    // Key down and key up are sent as separate events with a drain after each, as a real key press
    // would arrive; the window must start downloading without minimising itself.
    plat::test::InjectKey(plat::kVK_Return, true);
    Drain();
    plat::test::InjectKey(plat::kVK_Return, false);
    Drain();
    EXPECT_FALSE(plat::IsIconic(m_window->GetHWND()));
    EXPECT_EQ(m_window->CurrentState(), kWindow_Downloading);
    EXPECT_TRUE(LogHasInOrder({"OnClickInstall"}));
}

TEST_F(InstallRunTest, FoldCheckBoxOpensThePathPanelAndGrowsTheWindowBy75ThenShrinksIt)
{
    // Opening the path panel makes the client area exactly 75 taller, and closing it restores the
    // original height.
    OpenWindow(Options());
    const int height = ClientHeight();
    Click(L"chk_fold");
    EXPECT_TRUE(Selected(L"chk_fold"));
    EXPECT_TRUE(Visible(L"bottomLayout"));
    EXPECT_EQ(ClientHeight(), height + 75);
    Click(L"chk_fold");
    EXPECT_FALSE(Visible(L"bottomLayout"));
    EXPECT_EQ(ClientHeight(), height);
}

TEST_F(InstallRunTest, PathWhoseParentIsMissingShowsTheTipOpensThePanelAndStaysOnTheFirstScreen)
{
    // A path whose parent folder does not exist is refused on the first screen. The tip is shown
    // and the path panel is forced open, which adds 75 to the height.
    OpenWindow(Options());
    const int height = ClientHeight();
    Find(L"edit_path")->SetText(SkinUI::CStringUI(std::wstring_view(m_dir.WChild("missing/new"))));
    Click(L"btn_install");
    EXPECT_EQ(m_window->CurrentState(), kWindow_Init);
    EXPECT_TRUE(Visible(L"label_tip"));
    EXPECT_EQ(Text(L"label_tip"), L"The installation path is invalid.");
    EXPECT_TRUE(Selected(L"chk_fold"));
    EXPECT_EQ(ClientHeight(), height + 75);
    // The stored install path gains a trailing "/" even though the path was refused.
    EXPECT_EQ(m_window->InstallPath(), m_dir.WChild("missing/new") + L"/");
}

TEST_F(InstallRunTest, FolderChosenInTheBrowserIsStoredWithATrailingSeparatorOnInstall)
{
    // SetFolderChoice primes the fake folder chooser, so the browse button fills the field with
    // "Apps" without any dialog.
    OpenWindow(Options());
    fs::create_directories(m_dir.Child("Apps"));
    SetFolderChoice(plat::kFolderBrowser_Chosen, m_dir.WChild("Apps"));
    Click(L"chk_fold");
    Click(L"btn_browse");
    EXPECT_EQ(Text(L"edit_path"), m_dir.WChild("Apps"));
    InstallUntilInstallerRuns();
    EXPECT_EQ(m_window->InstallPath(), m_dir.WChild("Apps") + L"/");
    // In the full-run test's argument list the path is the fourth argument (index 3), after the
    // three fixed switches; it carries the chosen folder with a trailing slash.
    const std::vector<std::string> args = Lines(Slurp(m_fake + "/args"));
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(args[3], "/path=" + m_dir.Child("Apps") + "/");
}

TEST_F(InstallRunTest, ClickingIntoThePathFieldOpensTheBrowserAndLeavesTheFocusOnBrowse)
{
    // The path field is read-only while a folder chooser exists, and clicking it opens the chooser
    // instead.
    OpenWindow(Options());
    fs::create_directories(m_dir.Child("Apps"));
    SetFolderChoice(plat::kFolderBrowser_Chosen, m_dir.WChild("Apps"));
    Click(L"chk_fold");
    auto* edit = static_cast<SkinUI::CEditUI*>(Find(L"edit_path")->FindInterface(L"Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->IsReadOnly());
    Click(L"edit_path");
    EXPECT_EQ(Text(L"edit_path"), m_dir.WChild("Apps"));
    // The chooser opened where the path field pointed, not at the chooser's own choice.
    EXPECT_EQ(LastBrowserStart(), ProgramFiles());
    Click(L"btn_browse");
    EXPECT_EQ(LastBrowserStart(), m_dir.WChild("Apps"));
    ASSERT_NE(m_window->Manager().FocusedControl(), nullptr);
    EXPECT_EQ(std::wstring(m_window->Manager().FocusedControl()->GetName().GetData()), L"btn_browse");
}

TEST_F(InstallRunTest, WithoutAFolderBrowserThePathFieldCanBeTypedInto)
{
    // With no chooser available, browse leaves the text unchanged and makes the field typeable.
    OpenWindow(Options());
    SetFolderChoice(plat::kFolderBrowser_Unavailable, L"");
    Click(L"chk_fold");
    Click(L"btn_browse");
    auto* edit = static_cast<SkinUI::CEditUI*>(Find(L"edit_path")->FindInterface(L"Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->IsReadOnly());
    EXPECT_EQ(Text(L"edit_path"), ProgramFiles());
}

TEST_F(InstallRunTest, NotEnoughSpaceShowsThreeTimesTheSizeAndGoesBackToTheFirstScreen)
{
    // 3 << 20 is 3 MiB of filler. The required figure is three times the size, 9 MB, which a 1 MB
    // volume cannot hold.
    ServeInstaller(std::string(3 << 20, 'x'));
    OpenWindow(Options());
    // The small volume is mounted only after the window is open. Any failure to mount skips the
    // test and reports why.
    ScopedVolume small(m_dir.Child("small"), "1m");
    if (!small.Mounted())
        GTEST_SKIP() << small.Error();
    Find(L"edit_path")->SetText(SkinUI::CStringUI(std::wstring_view(m_dir.WChild("small"))));
    Click(L"btn_install");
    // The size check runs asynchronously, so the test pumps until both the box has appeared and
    // the window has returned to the first screen.
    ASSERT_TRUE(PumpUntil([this] { return BoxCount() == 1 && m_window->CurrentState() == kWindow_Init; }));
    EXPECT_EQ(Boxes()[0].text, L"Insuficient storage. Storage required: 9 MB");
    EXPECT_EQ(Boxes()[0].caption, L"Valtrix Norvane Setup");
    // The box's caption is the window title and its flags are zero. Nothing was downloaded, so the
    // bar is still at 0 and no installer file exists.
    EXPECT_EQ(Boxes()[0].flags, 0u);
    EXPECT_EQ(BarValue(), 0);
    EXPECT_FALSE(fs::exists(m_window->InstallerFile()));
}

TEST_F(InstallRunTest, AFolderThatCannotBeWrittenIsRefusedAtInstallAndLeavesNothingBehind)
{
    OpenWindow(Options());
    // The third argument mounts this volume read-only; the mount may fail, and the loop below
    // allows for that.
    ScopedVolume readOnly(m_dir.Child("read-only"), "1m", true);
    // A plain file named "Valtrix" sits where the product's folder would be created, so the folder
    // cannot be made even though the volume itself is writable.
    m_dir.WriteFile("blocked/Valtrix", "a file where the product's folder belongs");
    struct Case
    {
        std::string folder;
        bool needsMount;
    } cases[] = {{"read-only", true}, {"blocked", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Only the mount-based case is dropped when mounting fails; the blocked-folder case still
        // runs.
        if (c.needsMount && !readOnly.Mounted())
            continue;
        Find(L"edit_path")->SetText(SkinUI::CStringUI(std::wstring_view(m_dir.WChild(c.folder))));
        Click(L"btn_install");
        Drain();
        EXPECT_EQ(m_window->CurrentState(), kWindow_Init);
        EXPECT_TRUE(Visible(L"label_tip"));
        EXPECT_EQ(Text(L"label_tip"), L"Files cannot be written to this folder.");
        // This refusal shows the inline tip rather than a message box, and the window stays on the
        // first screen.
        EXPECT_EQ(BoxCount(), 0u);
        EXPECT_TRUE(LogHasInOrder({"ERR:product folder " + m_dir.Child(c.folder) +
                                   "/Valtrix/Valtrix Norvane/ cannot be created or written"}));
    }
    // After both cases, neither the product folder nor an installer file was left behind.
    EXPECT_FALSE(fs::exists(m_dir.Child("blocked/Valtrix/Valtrix Norvane")));
    EXPECT_FALSE(fs::exists(m_window->InstallerFile()));
}

TEST_F(InstallRunTest, ProbingANewFolderLeavesNoTraceWhenTheUserStopsThere)
{
    // This test serves the 3 MiB installer after opening the window; the file's size, not its
    // digest, decides the outcome here.
    OpenWindow(Options());
    ScopedVolume small(m_dir.Child("small"), "1m");
    if (!small.Mounted())
        GTEST_SKIP() << small.Error();
    ServeInstaller(std::string(3 << 20, 'x'));
    // "new" does not exist yet, so the writability probe has to create it under the small volume
    // before the space check refuses the install.
    Find(L"edit_path")->SetText(SkinUI::CStringUI(std::wstring_view(m_dir.WChild("small/new"))));
    Click(L"btn_install");
    ASSERT_TRUE(PumpUntil([this] { return BoxCount() == 1 && m_window->CurrentState() == kWindow_Init; }));
    // The probe made the product folder and its parents and took them away again.
    EXPECT_FALSE(fs::exists(m_dir.Child("small/new")));
}

TEST_F(InstallRunTest, AWorkingVolumeTooSmallForTheDownloadIsFoundBeforeItStarts)
{
    // The working folder lies under opt/valtrix_down, so mounting a 16 MB volume there limits the
    // download folder's free space while the install path keeps the host's.
    ScopedVolume work(m_dir.Child("opt/valtrix_down"), "16m");
    if (!work.Mounted())
        GTEST_SKIP() << work.Error();
    OpenWindow(Options());
    uint32_t freeMB = 0;
    // Free space is read from the mounted volume as it is, so the served size can be set just
    // above it.
    ASSERT_TRUE(GetDiskFreeMB(m_window->WorkFolder(), freeMB));
    // Fits the install path's volume three times over, not the working folder's once.
    ServeInstaller(std::string((static_cast<size_t>(freeMB) + 2) << 20, 'x'));
    Click(L"btn_install");
    ASSERT_TRUE(PumpUntil([this] { return BoxCount() == 1 && m_window->CurrentState() == kWindow_Init; }));
    EXPECT_EQ(Boxes()[0].text, L"Not enough disk space for the download in " + m_window->WorkFolder() +
                                   L". Storage required: " + std::to_wstring(freeMB + 2) + L" MB" +
                                   LogLine());
    EXPECT_EQ(BarValue(), 0);
    EXPECT_FALSE(fs::exists(m_window->InstallerFile()));
    bool logged = false;
    // Checks the log for the work-folder message as a substring, since the log line carries more
    // text around it.
    for (const std::string& message : LogMessages())
        logged = logged || message.find("not enough free space for the download in " +
                                        Narrow(m_window->WorkFolder())) != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(InstallRunTest, AConfigurationWithoutADownloadUrlSaysSoInsteadOfWaitingForever)
{
    // An empty URL is refused at the Install click, with one box and a return to the first screen,
    // instead of an attempt to download from nowhere.
    ConfigOptions options;
    options.downloadUrl = "";
    OpenWindow(options);
    Click(L"btn_install");
    Drain();
    ASSERT_EQ(BoxCount(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              L"The configuration of this setup program gives no download address. Please get a "
              L"new setup program from the vendor." +
                  LogLine());
    EXPECT_EQ(m_window->CurrentState(), kWindow_Init);
    EXPECT_TRUE(LogHasInOrder({"OnClickInstall", "ERR:the configuration gives no download URL"}));
}

// ---- The whole run ----------------------------------------------------------------------------------

TEST_F(InstallRunTest, FullRunFollowsTheProgressFileShowsFinishAndStartNowStartsTheProduct)
{
    OpenWindow(Options());
    // Writes a stale progress value of 99 before the install starts, to show that it is removed
    // rather than read.
    m_dir.WriteFile("opt/valtrix_down/setup-1/temp.progress", "99");
    InstallUntilInstallerRuns();

    // The stale file went before polling started.
    EXPECT_FALSE(fs::exists(WorkFolder() + "temp.progress"));
    const std::vector<std::string> args = Lines(Slurp(m_fake + "/args"));
    // The installer's arguments are the three fixed switches, then the install path, then the
    // progress file inside the work folder.
    const std::vector<std::string> expected = {"/verysilent", "/valtrix_down", "/wait_run",
                                               "/path=" + Narrow(ProgramFiles()),
                                               "/progress=" + WorkFolder() + "temp.progress"};
    EXPECT_EQ(args, expected);
    EXPECT_EQ(Slurp(Narrow(ProgramFiles()) + "Valtrix/Valtrix Norvane/domain"), "xx_yy");
    // The bar starts the install phase at 50 before any progress has been read.
    ASSERT_TRUE(PumpUntil([this] { return BarValue() == 50; }));
    EXPECT_EQ(Text(L"label_progress"), L"50 %");

    // Each 1500 step moves the test clock by one progress-file read interval (the log test shows
    // "ReadFileTimeout:1500"). With no file present, the bar stays at 50.
    Advance(1500);
    EXPECT_EQ(BarValue(), 50);
    // The expected values fit 50 plus half the installer's figure, kept within 0..100. So 40 gives
    // 70, 150 gives 125 shown as 100, -9999 gives 0, and unreadable text counts as 0, giving 50. A
    // trailing newline is accepted.
    m_dir.WriteFile("opt/valtrix_down/setup-1/temp.progress", "40\n");
    Advance(1500);
    EXPECT_EQ(BarValue(), 70);
    EXPECT_EQ(Text(L"label_progress"), L"70 %");
    m_dir.WriteFile("opt/valtrix_down/setup-1/temp.progress", "abc");
    Advance(1500);
    EXPECT_EQ(BarValue(), 50);
    // Whatever the installer writes, the figure stays on the bar.
    m_dir.WriteFile("opt/valtrix_down/setup-1/temp.progress", "150");
    Advance(1500);
    EXPECT_EQ(BarValue(), 100);
    EXPECT_EQ(Text(L"label_progress"), L"100 %");
    m_dir.WriteFile("opt/valtrix_down/setup-1/temp.progress", "-9999");
    Advance(1500);
    EXPECT_EQ(Text(L"label_progress"), L"0 %");

    LetInstallerEnd();
    // The finish screen hides the install button and the path-option layouts, shows Start Now, and
    // gives it focus.
    ASSERT_TRUE(PumpUntil([this] { return m_window->CurrentState() == kWindow_Finish; }));
    EXPECT_TRUE(Visible(L"btn_start"));
    EXPECT_FALSE(Visible(L"btn_install"));
    EXPECT_FALSE(Visible(L"customLayout"));
    EXPECT_FALSE(Visible(L"lineLayout"));
    ASSERT_NE(m_window->Manager().FocusedControl(), nullptr);
    EXPECT_EQ(std::wstring(m_window->Manager().FocusedControl()->GetName().GetData()), L"btn_start");

    // The landing page opens after the one-second pause.
    ASSERT_TRUE(PumpUntil([] { return plat::test::SleepingThreads() >= 1; }));
    EXPECT_TRUE(ShellRequests().empty());
    Advance(1000);
    ASSERT_TRUE(PumpUntil([this] { return !ShellRequests().empty(); }));
    EXPECT_EQ(ShellRequests()[0].kind, plat::ShellRequest::kOpen);
    EXPECT_EQ(ShellRequests()[0].target, L"http://127.0.0.1:9/landing");
    // By the time the landing page opens, the downloaded installer and the progress file have been
    // deleted.
    EXPECT_FALSE(fs::exists(m_window->InstallerFile()));
    EXPECT_FALSE(fs::exists(WorkFolder() + "temp.progress"));

    // What the real installer leaves behind.
    m_dir.WriteFile(ProductProgram().substr(m_dir.Path().size() + 1), "#!/bin/sh\n");
    // Start Now sends an execute request for the product program and closes the window, showing no
    // box.
    Click(L"btn_start");
    ASSERT_TRUE(PumpUntil([this] { return !plat::IsWindow(m_window->GetHWND()); }));
    ASSERT_EQ(ShellRequests().size(), 2u);
    EXPECT_EQ(ShellRequests()[1].kind, plat::ShellRequest::kExecute);
    EXPECT_EQ(Narrow(ShellRequests()[1].target), ProductProgram());
    EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(InstallRunTest, BannersRotateEveryFiveSecondsAndStartOverAfterTheLastOne)
{
    OpenWindow(Options());
    InstallUntilInstallerRuns();
    // Compares only the file name of the banner image, so the skin's folder prefix does not
    // matter.
    auto banner = [this] {
        const std::wstring image = Find(L"banner")->GetBkImage().GetData();
        const size_t slash = image.rfind(L'/');
        return slash == std::wstring::npos ? image : image.substr(slash + 1);
    };
    EXPECT_EQ(banner(), L"pr_1.png");
    // After each 5000 step the expected sequence shows pr_1 still up after the first step. pr_5
    // holds for two steps, and then the rotation wraps to pr_1.
    const std::vector<std::wstring> expected = {L"pr_1.png", L"pr_2.png", L"pr_3.png", L"pr_4.png",
                                                L"pr_5.png", L"pr_5.png", L"pr_1.png"};
    for (const std::wstring& name : expected) {
        Advance(5000);
        EXPECT_EQ(banner(), name);
    }
}

TEST_F(InstallRunTest, LogRecordsTheStepsInOrder)
{
    OpenWindow(Options());
    InstallUntilInstallerRuns();
    LetInstallerEnd();
    ASSERT_TRUE(PumpUntil([this] { return m_window->CurrentState() == kWindow_Finish; }));
    // Checks the main steps in their order, from the initial state through download to the finish.
    EXPECT_TRUE(LogHasInOrder({"UpdateWindowSate:kWindow_Init", "DownloadRatio:50  ==== ReadFileTimeout:1500",
                               "OnClickInstall", "sel path:" + Narrow(ProgramFiles()), "sel path end",
                               "send ga begin", "send ga end", "change page downloading begin",
                               "UpdateWindowSate:kWindow_Downloading", "change page downloading end",
                               "UpdateWindowSate:kWindow_Installing", "UpdateWindowSate:kWindow_Finish",
                               "InstallExeFinish"}));
    // Checks the size, disk and download steps as a separate sequence, so their place among the
    // steps above is not pinned.
    EXPECT_TRUE(LogHasInOrder({"get file size begin", "get file size end", "get disk size begin",
                               "get disk size end", "Download...."}));
    bool exitCodeLogged = false;
    for (const std::string& message : LogMessages())
        exitCodeLogged = exitCodeLogged || message.find("installer exit code:0") != std::string::npos;
    EXPECT_TRUE(exitCodeLogged);
}

TEST_F(InstallRunTest, RunningProductIsEndedAfterOkAndTheWindowClosesAfterCancel)
{
    // A program whose image name is the product's.
    const std::string product = m_dir.Child(TestExeName(m_dir));
    fs::copy_file("/bin/sleep", product);
    // The same scenario runs once with Ok and once with Cancel, each with a fresh process and a
    // freshly opened window.
    for (const int answer : {plat::kID_Ok, plat::kID_Cancel}) {
        SCOPED_TRACE(answer);
        plat::Process running;
        ASSERT_TRUE(
            plat::CreateProcess(std::wstring(product.begin(), product.end()), L"product 60", false, running));
        // The args file from an earlier round is removed, so its reappearance proves the installer
        // ran in this round.
        fs::remove(m_fake + "/args");
        AnswerBoxes({answer});
        // Box counts are taken relative to this figure because boxes accumulate across both
        // rounds.
        const size_t boxesBefore = BoxCount();
        OpenWindow(Options());
        Click(L"btn_install");
        ASSERT_TRUE(PumpUntil([&] { return BoxCount() > boxesBefore; }));
        EXPECT_EQ(Boxes().back().text, L"Valtrix Norvane is running. Continuing installation will forcely "
                                       L"quit the program. Are you sure "
                                       L"to install?");
        EXPECT_EQ(Boxes().back().flags, 0x31u);
        if (answer == plat::kID_Ok) {
            uint32_t code = 0;
            // With Ok, the sleeping process must actually end before the installer runs.
            EXPECT_EQ(running.Wait(plat::kInfinite, &code), plat::WaitResult::kExited);
            ASSERT_TRUE(PumpUntil([this] { return fs::exists(m_fake + "/args"); }));
            EXPECT_TRUE(plat::IsWindow(m_window->GetHWND()));
            // Closes with the kSelfClose parameter. The final count of one new box per round shows
            // that this path asks no close question.
            m_window->PostMsg(plat::kWM_Close, CInstallerWnd::kSelfClose, 0);
        }
        ASSERT_TRUE(PumpUntil([this] { return !plat::IsWindow(m_window->GetHWND()); }));
        // With Cancel, the window closes without running the installer, and the test ends the
        // leftover process itself.
        if (answer == plat::kID_Cancel) {
            EXPECT_FALSE(fs::exists(m_fake + "/args"));
            plat::TerminateProcess(running.Id());
            running.Wait(plat::kInfinite);
        }
        EXPECT_EQ(BoxCount(), boxesBefore + 1);
    }
}

TEST_F(InstallRunTest, InstallerThatCannotStartIsNoSuccessAndOffersTheFailureBox)
{
    // The digest is taken from these bytes, so the download passes its check and only the start of
    // the installer fails.
    ServeInstaller("this is not a program");
    AnswerBoxes({plat::kID_Ignore});
    OpenWindow(Options());
    Click(L"btn_install");
    ASSERT_TRUE(PumpUntil([this] { return BoxCount() == 1 && m_window->CurrentState() == kWindow_Init; }));
    EXPECT_EQ(Boxes()[0].flags, 0x32u);
    EXPECT_EQ(
        Boxes()[0].text.rfind(L"The installer could not be started." + LogLine() + L"\n\nClick Abort", 0),
        0u);
    EXPECT_FALSE(Visible(L"btn_start"));
    // The states run from installing back through downloading to the first screen, and the finish
    // marker never appears.
    EXPECT_TRUE(LogHasInOrder({"UpdateWindowSate:kWindow_Installing", "UpdateWindowSate:kWindow_Downloading",
                               "UpdateWindowSate:kWindow_Init"}));
    for (const std::string& message : LogMessages())
        EXPECT_EQ(message.find("InstallExeFinish"), std::string::npos);
    // Timer 12 is gone: the clock moving on reads no progress file.
    m_dir.WriteFile("opt/valtrix_down/setup-1/temp.progress", "80");
    // 3000 is two read intervals; the bar staying at 0 shows that no read happened.
    Advance(3000);
    EXPECT_EQ(BarValue(), 0);
}

TEST_F(InstallRunTest, AnInstallerThatFailsEndsInTheErrorStateNeverInTheFinishScreen)
{
    sktest::FaultServer collector;
    ASSERT_TRUE(collector.StartPlain());
    // The fake installer here exits with code 3, which the box and the log repeat.
    ServeInstaller(FakeInstallerScript(m_fake, 3));
    ConfigOptions options = Options();
    options.analyticsHost = "http://127.0.0.1:" + std::to_string(collector.Port());
    AnswerBoxes({plat::kID_Retry, plat::kID_Cancel});
    OpenWindow(options);
    InstallUntilInstallerRuns();
    // Removing the args file after the first run lets the wait below detect that Retry started a
    // second run.
    fs::remove(m_fake + "/args");
    LetInstallerEnd();

    // Retry downloads and runs the installer again; it fails again and Cancel closes the window.
    ASSERT_TRUE(PumpUntil([this] { return BoxCount() == 1; }));
    const std::wstring text = L"The installation failed (error code 3)." + LogLine() +
                              L"\n\nClick Retry to try again, or Cancel to close the setup.";
    EXPECT_EQ(Boxes()[0].text, text);
    // The failure box offers Retry and Cancel. The same text appears again after the second
    // failure, and the second answer closes the window.
    EXPECT_EQ(Boxes()[0].flags, 0x15u);
    ASSERT_TRUE(PumpUntil([this] { return fs::exists(m_fake + "/args"); })) << "no second run";
    ASSERT_TRUE(PumpUntil([this] { return !plat::IsWindow(m_window->GetHWND()); }));
    ASSERT_EQ(BoxCount(), 2u);
    EXPECT_EQ(Boxes()[1].text, text);

    EXPECT_TRUE(ShellRequests().empty()) << "no landing page";
    // The log records each answer to the failure box in the order it was given.
    EXPECT_TRUE(LogHasInOrder({"installer failed, answer:4", "installer failed, answer:2"}));
    size_t failures = 0;
    for (const std::string& message : LogMessages()) {
        EXPECT_EQ(message.find("InstallExeFinish"), std::string::npos);
        failures += message.rfind("ERR:", 0) == 0 &&
                    message.find("installer failed with exit code 3") != std::string::npos;
    }
    // Exactly one ERR line per failed run, so two in all, and no line ever claims a finished
    // install.
    EXPECT_EQ(failures, 2u);
    // Hits are sent on their own threads: wait until the two downloads' hits are in.
    ASSERT_TRUE(PumpUntil([&] { return collector.RequestCount() >= 3; }));
    for (const sktest::RecordedRequest& request : collector.Requests())
        EXPECT_EQ(request.RequestLine().find("Installed_Succeed"), std::string::npos);
    collector.Stop();
}

TEST_F(InstallRunTest, StartNowSaysSoWhenTheProductIsMissingOrDoesNotStart)
{
    OpenWindow(Options());
    InstallUntilInstallerRuns();
    LetInstallerEnd();
    ASSERT_TRUE(
        PumpUntil([this] { return m_window->CurrentState() == kWindow_Finish && Visible(L"btn_start"); }));
    // The same text is expected for both causes, a missing program and a program that fails to
    // start, while the log tells them apart.
    const std::wstring text = L"Valtrix Norvane could not be started." + LogLine();

    Click(L"btn_start");
    // The box is expected at once after the click, with no pumping, and the window stays open so
    // the user can try again.
    ASSERT_EQ(BoxCount(), 1u);
    EXPECT_EQ(Boxes()[0].text, text);
    EXPECT_EQ(Boxes()[0].flags, 0x10u);
    EXPECT_TRUE(plat::IsWindow(m_window->GetHWND()));
    EXPECT_TRUE(LogHasInOrder(
        {"StartProduct:" + ProductProgram(), "ERR:product program " + ProductProgram() + " does not exist"}));

    m_dir.WriteFile(ProductProgram().substr(m_dir.Path().size() + 1), "#!/bin/sh\n");
    // The responder reports success only for open requests, so the execute request for the
    // now-present product fails.
    plat::test::SetShellResponder(
        [](const plat::ShellRequest& request) { return request.kind == plat::ShellRequest::kOpen; });
    Click(L"btn_start");
    ASSERT_EQ(BoxCount(), 2u);
    EXPECT_EQ(Boxes()[1].text, text);
    EXPECT_TRUE(plat::IsWindow(m_window->GetHWND()));
    EXPECT_TRUE(LogHasInOrder({"ERR:product program " + ProductProgram() + " could not be started"}));
}

TEST_F(InstallRunTest, DigestMismatchDeletesTheDownloadAndOffersTheFailureBox)
{
    ConfigOptions options = Options();
    // 64 hex digits, the length of a SHA-256 in hex, that cannot match the served script.
    options.downloadDigest = std::string(64, 'a');
    OpenWindow(options);
    Click(L"btn_install");
    // No answer is queued here; the test requires only that one box appears and the window ends up
    // closed.
    ASSERT_TRUE(PumpUntil([this] { return !plat::IsWindow(m_window->GetHWND()); }));
    ASSERT_EQ(BoxCount(), 1u);
    EXPECT_EQ(Boxes()[0].flags, 0x32u);
    // Its own cause, not the network's, with the same three choices.
    EXPECT_EQ(Boxes()[0].text,
              L"The downloaded file is not the expected installer (it may be damaged or altered). "
              L"It was deleted." +
                  LogLine() +
                  L"\n\nClick Abort to cancel installation, Retry to try again, or Ignore to "
                  L"download via browser.");
    // The mismatching file never ran, and it was removed from the work folder.
    EXPECT_FALSE(fs::exists(m_fake + "/args"));
    EXPECT_FALSE(fs::exists(m_window->InstallerFile()));
    bool logged = false;
    for (const std::string& message : LogMessages())
        logged = logged ||
                 (message.rfind("ERR:", 0) == 0 && message.find(std::string(64, 'a')) != std::string::npos);
    EXPECT_TRUE(logged);
}

TEST_F(InstallRunTest, APlainHttpDownloadWithoutADigestIsRefusedBeforeItStarts)
{
    ConfigOptions options = Options();
    // Leaves the configuration without a digest, as the assertion on STR_DOWN_SHA256 confirms
    // before the click.
    options.unrecordedDigest = true;
    OpenWindow(options);
    ASSERT_EQ(m_window->Languages().GetUrlValue(L"STR_DOWN_SHA256"), L"");
    Click(L"btn_install");
    ASSERT_EQ(BoxCount(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              L"The download address is not secure and no checksum was given to verify the "
              L"installer, so it was not downloaded. Please get a new setup program from the "
              L"vendor.");
    // The refusal comes before any network request, size query, usage hit or file write, and the
    // window stays on the first screen.
    EXPECT_EQ(Boxes()[0].flags, 0x10u);
    EXPECT_EQ(m_window->CurrentState(), kWindow_Init);
    // Nothing was asked of the server, no usage hit was started and no file was written.
    EXPECT_TRUE(LogHasInOrder(
        {"OnClickInstall", "ERR:download refused: " + DownloadUrl() +
                               " is plain http and the configuration gives no SHA-256 to check it"}));
    for (const std::string& message : LogMessages()) {
        EXPECT_EQ(message.find("get file size begin"), std::string::npos);
        EXPECT_EQ(message.find("send ga begin"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(m_window->InstallerFile()));

    // The same program over https may go without a digest.
    options.downloadUrl = "https://127.0.0.1:9/setup.exe";
    OpenWindow(options);
    Click(L"btn_install");
    // Nothing listens on port 9, so the download's own failure box may already be up; what counts
    // is that no second refusal came and the download was let go.
    for (size_t i = 1; i < BoxCount(); ++i)
        EXPECT_EQ(Boxes()[i].text.find(L"not secure"), std::wstring::npos);
    EXPECT_TRUE(LogHasInOrder({"OnClickInstall", "sel path end", "change page downloading end"}));
}

TEST_F(InstallRunTest, MatchingDigestInstalls)
{
    ConfigOptions options = Options();
    // The digest is upper-cased before use; the install still proceeding shows that the comparison
    // accepts either case of hex digits.
    options.downloadDigest = DigestOf(FakeInstallerScript(m_fake));
    for (char& c : options.downloadDigest)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    OpenWindow(options);
    InstallUntilInstallerRuns();
}

// ---- Download failures -----------------------------------------------------------------------------

TEST_F(InstallRunTest, DownloadFailureAbortClosesWithoutAsking)
{
    ConfigOptions options = Options();
    // The suffix names a file nginx does not serve, so the download fails as a network error.
    options.downloadUrl = DownloadUrl() + ".missing";
    AnswerBoxes({plat::kID_Abort});
    OpenWindow(options);
    Click(L"btn_install");
    ASSERT_TRUE(PumpUntil([this] { return !plat::IsWindow(m_window->GetHWND()); }));
    ASSERT_EQ(BoxCount(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              L"Network error. Please check your network settings." + LogLine() +
                  L"\n\nClick Abort to cancel installation, Retry to try again, or Ignore to "
                  L"download via browser.");
    // The network failure box offers Abort, Retry and Ignore, and Abort closes the window without
    // a further question.
    EXPECT_EQ(Boxes()[0].flags, 0x32u);
}

TEST_F(InstallRunTest, DownloadFailureIgnoreOpensTheUrlAndReturnsToTheFirstScreen)
{
    ConfigOptions options = Options();
    options.downloadUrl = DownloadUrl() + ".missing";
    AnswerBoxes({plat::kID_Ignore});
    OpenWindow(options);
    Click(L"btn_install");
    // Ignore returns to the first screen and opens the download address in the browser, as the
    // single open request shows.
    ASSERT_TRUE(PumpUntil([this] { return m_window->CurrentState() == kWindow_Init && BoxCount() == 1; }));
    ASSERT_EQ(ShellRequests().size(), 1u);
    EXPECT_EQ(ShellRequests()[0].kind, plat::ShellRequest::kOpen);
    EXPECT_EQ(Narrow(ShellRequests()[0].target), options.downloadUrl);
    EXPECT_EQ(BarValue(), 0);
    EXPECT_EQ(Text(L"label_progress"), L"0 %");
    // The bar, its label and the download mark are all reset to zero for the next attempt.
    EXPECT_EQ(DownloadMark(), 0);
    EXPECT_TRUE(plat::IsWindow(m_window->GetHWND()));
}

TEST_F(InstallRunTest, LocalWriteFailuresShowTheirOwnMessageNotTheNetworkOne)
{
    OpenWindow(Options());
    const std::wstring work = m_window->WorkFolder();
    const std::wstring tip =
        L"\n\nClick Abort to cancel installation, Retry to try again, or Ignore to download via browser.";
    struct Case
    {
        int result;
        std::wstring text;
        std::string logged;
    } cases[] = {
        {kDownloadResult_DiskFull, L"There is not enough disk space to save the download." + LogLine() + tip,
         "download failed: no space left on the volume of " + Narrow(work)},
        {kDownloadResult_CannotWrite, L"Cannot write to " + work + L"." + LogLine() + tip,
         "download failed: cannot write to " + Narrow(work)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        AnswerBoxes({plat::kID_Ignore});
        const size_t before = BoxCount();
        // The end of a download arrives on the download thread.
        std::thread worker([this, result = c.result] {
            CInstallerWnd::OnDownloadEvent(kDownload_Finish, result, 0, m_window);
        });
        // The result is stored before the join and asserted only after it. An ASSERT that returned
        // with the thread still joinable would end the process through std::terminate.
        const bool answered = PumpUntil([&] { return BoxCount() == before + 1; });
        Drain();
        worker.join();
        ASSERT_TRUE(answered);
        EXPECT_EQ(Boxes()[before].text, c.text);
        EXPECT_EQ(Boxes()[before].flags, 0x32u);
        EXPECT_EQ(m_window->CurrentState(), kWindow_Init);
        bool logged = false;
        for (const std::string& message : LogMessages())
            logged = logged || (message.rfind("ERR:", 0) == 0 && message.find(c.logged) != std::string::npos);
        EXPECT_TRUE(logged);
    }
}

// Uses the base fixture because the download comes from a FaultServer rather than nginx.
TEST_F(InstallerWindowTest, DownloadFailureRetryKeepsTheBarFromMovingBack)
{
    sktest::FaultServer server;
    ASSERT_TRUE(server.StartPlain());
    // 1 << 20 bytes of pattern, with the connection reset after 100000 bytes, so every attempt
    // fails partway after some progress has been made.
    server.SetBody(sktest::FaultServer::PatternBytes(1 << 20));
    server.SetResetAfter(100000);
    ConfigOptions options;
    options.downloadUrl = "http://127.0.0.1:" + std::to_string(server.Port()) + "/setup.exe";
    options.downloadDigest = DigestOf(sktest::FaultServer::PatternBytes(1 << 20));
    // The first failure is retried and the second is aborted, which closes the window.
    AnswerBoxes({plat::kID_Retry, plat::kID_Abort});
    OpenWindow(options);
    Click(L"btn_install");

    int highest = 0;
    bool movedBack = false;
    size_t requestsAtFirstBox = 0;
    const bool closed = PumpUntil([&] {
        // Any sleeping thread is woken by moving the clock 2000, so pauses between attempts do not
        // hold the test up.
        if (plat::test::SleepingThreads() > 0)
            plat::test::AdvanceClock(2000);
        if (plat::IsWindow(m_window->GetHWND())) {
            const int value = BarValue();
            // The bar's value is sampled on every pump while the window lives; any drop below the
            // highest value seen so far counts as moving back.
            movedBack = movedBack || value < highest;
            highest = std::max(highest, value);
        }
        // Records the server's request count when the first box appears; a higher final count
        // shows that Retry made a new request.
        if (BoxCount() == 1 && requestsAtFirstBox == 0)
            requestsAtFirstBox = server.RequestCount();
        return !plat::IsWindow(m_window->GetHWND());
    });
    ASSERT_TRUE(closed);
    EXPECT_EQ(BoxCount(), 2u);
    EXPECT_FALSE(movedBack);
    EXPECT_GT(highest, 0);
    EXPECT_GT(server.RequestCount(), requestsAtFirstBox);
    server.Stop();
}

// ---- Close questions ---------------------------------------------------------------------------------

TEST_F(InstallRunTest, CloseOnTheFirstScreenAsksAndNoKeepsTheWindowYesClosesIt)
{
    // The first answer, No, keeps the window open. The second close request comes from the
    // desktop, and Yes then closes the window.
    AnswerBoxes({plat::kID_No, plat::kID_Yes});
    OpenWindow(Options());
    Click(L"closebtn");
    ASSERT_EQ(BoxCount(), 1u);
    EXPECT_EQ(Boxes()[0].text, L"Are you sure you want to quit?");
    EXPECT_EQ(Boxes()[0].flags, 0x24u);
    EXPECT_TRUE(plat::IsWindow(m_window->GetHWND()));
    plat::test::RequestClose(m_window->GetHWND());
    ASSERT_TRUE(PumpUntil([this] { return !plat::IsWindow(m_window->GetHWND()); }));
    EXPECT_EQ(BoxCount(), 2u);
}

TEST_F(InstallRunTest, ACloseThatGoesThroughEndsTheInstallersSecondProcessAndDeletesItsFiles)
{
    // Copies sleep under the installer's second-process name so that closing the window has a
    // process to end.
    const std::wstring name = SecondProcessName();
    const std::string helper = m_dir.Child(Narrow(name));
    fs::copy_file("/bin/sleep", helper);
    plat::Process second;
    ASSERT_TRUE(plat::CreateProcess(std::wstring(helper.begin(), helper.end()), L"helper 60", false, second));
    AnswerBoxes({plat::kID_Yes});
    OpenWindow(Options());
    // A partial download and a progress file stand in for an interrupted run; both must be gone
    // after the close.
    m_dir.WriteFile("opt/valtrix_down/setup-1/valtrix-download.exe", "partial");
    m_dir.WriteFile("opt/valtrix_down/setup-1/temp.progress", "12");
    Click(L"closebtn");
    ASSERT_TRUE(PumpUntil([this] { return !plat::IsWindow(m_window->GetHWND()); }));
    uint32_t code = 0;
    EXPECT_EQ(second.Wait(plat::kInfinite, &code), plat::WaitResult::kExited);
    EXPECT_EQ(code, 128u + 9u);
    EXPECT_FALSE(fs::exists(m_window->InstallerFile()));
    EXPECT_FALSE(fs::exists(WorkFolder() + "temp.progress"));
}

// The server stalls before answering, which holds the window in the downloading state for as long
// as the test needs.
TEST_F(InstallerWindowTest, CancelOnTheProgressPageLeadsToTheCloseQuestion)
{
    sktest::FaultServer server;
    ASSERT_TRUE(server.StartPlain());
    server.SetStall(sktest::FaultServer::Stall::kBeforeAnswer);
    ConfigOptions options;
    options.downloadUrl = "http://127.0.0.1:" + std::to_string(server.Port()) + "/setup.exe";
    // Any 64-digit value will do here, since the download never completes.
    options.downloadDigest = std::string(64, '0');
    AnswerBoxes({plat::kID_No, plat::kID_Yes});
    OpenWindow(options);
    Click(L"btn_install");
    ASSERT_EQ(m_window->CurrentState(), kWindow_Downloading);
    EXPECT_EQ(Text(L"btn_cancel"), L"Cancel");
    // Cancel leads to the in-progress close question. No keeps both the window and the download
    // state, and the second Cancel with Yes closes the window.
    Click(L"btn_cancel");
    ASSERT_TRUE(PumpUntil([this] { return BoxCount() == 1; }));
    EXPECT_EQ(Boxes()[0].text, L"Installation is in progress. Are you sure you want to quit?");
    EXPECT_TRUE(plat::IsWindow(m_window->GetHWND()));
    EXPECT_EQ(m_window->CurrentState(), kWindow_Downloading);
    Click(L"btn_cancel");
    ASSERT_TRUE(PumpUntil([this] { return !plat::IsWindow(m_window->GetHWND()); }));
    // Every action the user took has its record.
    EXPECT_TRUE(LogHasInOrder({"cancel clicked", "close requested:1", "close question answer:7",
                               "cancel clicked", "close requested:1", "close question answer:6"}));
    server.ReleaseStall();
    server.Stop();
}

TEST_F(InstallerWindowTest, CloseWhileDownloadingAsksTheInProgressQuestion)
{
    sktest::FaultServer server;
    ASSERT_TRUE(server.StartPlain());
    server.SetStall(sktest::FaultServer::Stall::kBeforeAnswer);
    ConfigOptions options;
    options.downloadUrl = "http://127.0.0.1:" + std::to_string(server.Port()) + "/setup.exe";
    options.downloadDigest = std::string(64, '0');
    AnswerBoxes({plat::kID_No, plat::kID_Yes});
    OpenWindow(options);
    Click(L"btn_install");
    EXPECT_EQ(m_window->CurrentState(), kWindow_Downloading);
    // The progress page has no close button: the desktop's close request (Alt+F4) it is.
    plat::test::RequestClose(m_window->GetHWND());
    ASSERT_TRUE(PumpUntil([this] { return BoxCount() == 1; }));
    EXPECT_EQ(Boxes()[0].text, L"Installation is in progress. Are you sure you want to quit?");
    EXPECT_TRUE(plat::IsWindow(m_window->GetHWND()));
    plat::test::RequestClose(m_window->GetHWND());
    ASSERT_TRUE(PumpUntil([this] { return !plat::IsWindow(m_window->GetHWND()); }));
    server.ReleaseStall();
    server.Stop();
}

TEST_F(InstallRunTest, CloseWhileInstallingAsksTheInProgressQuestionAndOnTheFinishScreenClosesAtOnce)
{
    // Only No is queued. The final count of one box shows that closing from the finish screen asks
    // nothing.
    AnswerBoxes({plat::kID_No});
    OpenWindow(Options());
    InstallUntilInstallerRuns();
    plat::test::RequestClose(m_window->GetHWND());
    ASSERT_TRUE(PumpUntil([this] { return BoxCount() == 1; }));
    EXPECT_EQ(Boxes()[0].text, L"Installation is in progress. Are you sure you want to quit?");
    EXPECT_TRUE(plat::IsWindow(m_window->GetHWND()));
    LetInstallerEnd();
    ASSERT_TRUE(PumpUntil([this] { return m_window->CurrentState() == kWindow_Finish; }));
    Click(L"closebtn");
    ASSERT_TRUE(PumpUntil([this] { return !plat::IsWindow(m_window->GetHWND()); }));
    EXPECT_EQ(BoxCount(), 1u);
}

TEST_F(InstallRunTest, HideMinimisesTheWindowAndTheFlowGoesOn)
{
    OpenWindow(Options());
    Click(L"btn_install");
    // The hide button appears only once the flow has moved past the first screen, hence the wait.
    ASSERT_TRUE(PumpUntil([this] { return Visible(L"btn_hide"); }));
    Click(L"btn_hide");
    EXPECT_TRUE(plat::IsIconic(m_window->GetHWND()));
    ASSERT_TRUE(PumpUntil([this] { return fs::exists(m_fake + "/args"); }));
    // Minimising with the hide button causes no task bar flash.
    EXPECT_EQ(plat::test::FlashRequests(m_window->GetHWND()), 0);
}

TEST_F(InstallRunTest, FinishingWhileMinimisedFlashesTheTaskBarEntryOnce)
{
    OpenWindow(Options());
    InstallUntilInstallerRuns();
    // The window is minimised through the platform layer, not the hide button, just before the
    // installer ends.
    plat::ShowWindow(m_window->GetHWND(), plat::kSW_Minimize);
    LetInstallerEnd();
    ASSERT_TRUE(PumpUntil([this] { return m_window->CurrentState() == kWindow_Finish; }));
    // Waits for the first flash, then requires that exactly one was made.
    ASSERT_TRUE(PumpUntil([this] { return plat::test::FlashRequests(m_window->GetHWND()) > 0; }));
    EXPECT_EQ(plat::test::FlashRequests(m_window->GetHWND()), 1);
    EXPECT_TRUE(Visible(L"btn_start"));
}

// ---- Usage hits -------------------------------------------------------------------------------------

TEST_F(InstallRunTest, TheThreeUsageHitsReachTheCollectionHost)
{
    sktest::FaultServer collector;
    ASSERT_TRUE(collector.StartPlain());
    ConfigOptions options = Options();
    options.analyticsHost = "http://127.0.0.1:" + std::to_string(collector.Port());
    OpenWindow(options);
    InstallUntilInstallerRuns();
    LetInstallerEnd();
    ASSERT_TRUE(PumpUntil([this] { return m_window->CurrentState() == kWindow_Finish; }));
    ASSERT_TRUE(PumpUntil([&] { return collector.RequestCount() >= 3; }));
    std::vector<std::string> lines;
    for (const sktest::RecordedRequest& request : collector.Requests())
        lines.push_back(request.RequestLine());
    // Each event must appear in a request line that starts with HEAD, whatever order the hits
    // arrived in.
    for (const char* event : {"Downloader_Start_Install", "Downloader_Installed", "Installed_Succeed"}) {
        bool seen = false;
        for (const std::string& line : lines)
            seen = seen || (line.rfind("HEAD ", 0) == 0 && line.find(event) != std::string::npos);
        EXPECT_TRUE(seen) << event;
    }
    collector.Stop();
}

TEST_F(InstallRunTest, ACollectorThatNeverAnswersDoesNotHoldTheFinishScreen)
{
    sktest::FaultServer collector;
    ASSERT_TRUE(collector.StartPlain());
    // The collector accepts connections but never answers, so any wait on a hit would hold the
    // flow.
    collector.SetStall(sktest::FaultServer::Stall::kBeforeAnswer);
    ConfigOptions options = Options();
    options.analyticsHost = "http://127.0.0.1:" + std::to_string(collector.Port());
    OpenWindow(options);
    InstallUntilInstallerRuns();
    LetInstallerEnd();
    EXPECT_TRUE(
        PumpUntil([this] { return m_window->CurrentState() == kWindow_Finish && Visible(L"btn_start"); }));
    // The hit was sent all the same, beside the finish screen.
    EXPECT_TRUE(collector.WaitForRequests(3));
    bool sent = false;
    for (const sktest::RecordedRequest& request : collector.Requests())
        sent = sent || request.RequestLine().find("Installed_Succeed") != std::string::npos;
    EXPECT_TRUE(sent);
    collector.ReleaseStall();
    collector.Stop();
}

// ---- Right to left -------------------------------------------------------------------------------------

TEST_F(InstallRunTest, ArabicUsesTheMirroredSkinAndTheMirroredBarValue)
{
    // Opens with the Arabic language, which selects the mirrored skin; the path field's fixed
    // width of 370 shows that skin is in use.
    OpenWindow(Options(), "ar");
    EXPECT_TRUE(m_window->Languages().IsRightToLeft());
    ASSERT_NE(Find(L"edit_path"), nullptr);
    EXPECT_EQ(Find(L"edit_path")->GetFixedWidth(), 370);
    InstallUntilInstallerRuns();
    m_dir.WriteFile("opt/valtrix_down/setup-1/temp.progress", "40");
    Advance(1500);
    // The label reads 70 as in left-to-right, while the bar holds the mirrored value: 100 minus 70
    // gives 30.
    EXPECT_EQ(BarValue(), 30);
    EXPECT_EQ(Text(L"label_progress"), L"70 %");
    AnswerBoxes({plat::kID_No});
    plat::test::RequestClose(m_window->GetHWND());
    ASSERT_TRUE(PumpUntil([this] { return BoxCount() == 1; }));
    // The close question in this layout carries these flags, which differ from the 0x24 of the
    // left-to-right close question.
    EXPECT_EQ(Boxes()[0].flags, 0x190024u);
}

} // namespace
} // namespace installertest
