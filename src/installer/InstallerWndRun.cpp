// The silent installer run: product folder, installer thread, progress polling, finish and Start Now.
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "config/SystemServices.h"
#include "installer/InstallFlow.h"
#include "installer/InstallerWnd.h"
#include "log/Log.h"
#include "net/AnalyticsClient.h"
#include "platform/Dialog.h"
#include "platform/System.h"
#include "ui/control/Control.h"

using SkinUI::CControlUI;

namespace {

// Default name of the helper process that KillSilentInstallProcess ends; tests can replace it
// through SetSecondProcessName.
constexpr const wchar_t* kSecondProcessName = L"valtrix-download.tmp";

// Guards the override, which a test may set while cleanup reads it from another thread.
std::mutex g_secondProcessLock;
std::wstring g_secondProcessOverride;

std::wstring SecondProcessName()
{
    std::lock_guard<std::mutex> lock(g_secondProcessLock);
    // An empty override means the default name is used.
    return g_secondProcessOverride.empty() ? std::wstring(kSecondProcessName) : g_secondProcessOverride;
}
// Pause in FinishInstallerRun before the task bar is cleared and the landing page opens.
constexpr uint32_t kFinishPauseMs = 1000;

void MakeExecutable(const std::wstring& file)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Execute bits are added for owner, group and others while existing bits are kept. A failure
    // is only logged; CreateProcess decides afterwards whether the file runs.
    fs::permissions(fs::path(WideToNarrow(file)),
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, error);
    if (error)
        LOG_INFO("ERR:cannot make %s executable: %s", WideToNarrow(file).c_str(), error.message().c_str());
}

} // namespace

std::wstring CInstallerWnd::ProductFolder() const
{
    // Relies on m_installPath ending in a separator, as OnClickInstall ensures.
    return m_installPath + m_languages.GetInstallSubFolder();
}

// Returns true when the product is not running or the user agreed to end it. Returns false after a
// Cancel, having posted a self-close. A process that cannot be ended is logged and the install
// goes on.
bool CInstallerWnd::AskAboutRunningProduct()
{
    uint32_t processId = 0;
    if (!FindProcessByName(m_languages.GetExeName(), processId))
        return true;
    LOG_INFO("find running product %s, pid %u", WideToNarrow(m_languages.GetExeName()).c_str(), processId);
    if (m_taskbar)
        m_taskbar->SetState(TaskbarProgress::kState_Paused);
    const int answer = ShowBox(GetString(L"STR_SOFT_RUN"), plat::kMB_OkCancel | plat::kMB_IconWarning);
    LOG_INFO("running product question answer:%d", answer);
    if (answer != plat::kID_Ok) {
        PostMsg(plat::kWM_Close, kSelfClose, 0);
        return false;
    }
    if (!KillProcessById(processId))
        LOG_INFO("ERR:[Thread][%u] running product (pid %u) could not be ended", plat::GetCurrentThreadId(),
                 processId);
    if (m_taskbar)
        m_taskbar->SetState(TaskbarProgress::kState_Normal);
    return true;
}

void CInstallerWnd::StartInstallExe()
{
    if (!AskAboutRunningProduct())
        return;
    const std::wstring folder = ProductFolder();
    plat::CreateDirectoryTree(folder);
    // CreateDirectory is tried only when the tree call did not leave the folder as a directory.
    if (plat::GetFileAttributes(folder) != plat::kFileAttribute_Directory && !plat::CreateDirectory(folder))
        LOG_INFO("ERR:[Thread][%u] product folder %s could not be created", plat::GetCurrentThreadId(),
                 WideToNarrow(folder).c_str());
    // The domain file is written before the installer thread starts.
    WriteDomainFile();
    std::thread([this] { RunInstaller(); }).detach();
    // Polling begins as soon as the installer thread is launched; the timer runs on the window's
    // thread.
    StartProgressPolling();
}

void CInstallerWnd::WriteDomainFile()
{
    const std::string code = WideToNarrow(m_languages.GetDomainCode());
    // No domain code means no file is written.
    if (code.empty())
        return;
    if (!plat::WriteFileBytes(ProductFolder() + L"domain", code.data(), code.size()))
        LOG_INFO("ERR:[Thread][%u] domain file in %s could not be written", plat::GetCurrentThreadId(),
                 WideToNarrow(ProductFolder()).c_str());
}

// Runs on its own thread; each of the three outcomes is reported to the UI thread with
// SendMessage.
void CInstallerWnd::RunInstaller()
{
    uint32_t exitCode = 0;
    if (!RunInstallerAndWait(InstallerFile(), m_installPath, m_progressFile, &exitCode)) {
        plat::SendMessage(GetHWND(), kMsg_InstallerFailed, 0, 0);
        return;
    }
    if (exitCode != 0) {
        // A failed installation is never reported as installed: no finish screen, hit or landing page.
        LOG_INFO("ERR:[Thread][%u] installer failed with exit code %u", plat::GetCurrentThreadId(), exitCode);
        plat::SendMessage(GetHWND(), kMsg_InstallerExitFailed, static_cast<plat::WParam>(exitCode), 0);
        return;
    }
    // Sent beside the finish screen, never before it: a slow collector must not hold the user, and
    // a hit still under way when the window closes is given up with the process.
    StartAnalyticsEventThread(CAnalyticsClient::kEvent_InstalledSucceed);
    LOG_INFO("[Thread][%u] silent installation finished", plat::GetCurrentThreadId());
    // The finishing steps run only if the UI thread really reached the finish state. They run on
    // this thread, so their pause does not block the window.
    if (SendEnterState(kWindow_Finish))
        FinishInstallerRun();
}

bool CInstallerWnd::RunInstallerAndWait(const std::wstring& installerFile, const std::wstring& installPath,
                                        const std::wstring& progressFile, uint32_t* exitCode)
{
    const std::wstring commandLine = BuildInstallerCommandLine(installPath, progressFile);
    MakeExecutable(installerFile);
    plat::Process process;
    // The process is created with the flag set and then resumed; both steps must succeed.
    if (!plat::CreateProcess(installerFile, commandLine, true, process) || !process.Resume()) {
        LOG_INFO("ERR:[Thread][%u] installer %s could not be started", plat::GetCurrentThreadId(),
                 WideToNarrow(installerFile).c_str());
        return false;
    }
    uint32_t code = 0;
    // The wait has no timeout, so this thread lives as long as the installer.
    process.Wait(plat::kInfinite, &code);
    LOG_INFO("[Thread][%u] installer exit code:%u", plat::GetCurrentThreadId(), code);
    if (exitCode)
        *exitCode = code;
    return true;
}

void CInstallerWnd::StartProgressPolling()
{
    if (FileExists(m_progressFile))
        plat::DeleteFile(m_progressFile);
    plat::SetTimer(GetHWND(), kTimer_Progress, static_cast<uint32_t>(m_progressPollPeriod));
}

void CInstallerWnd::ReadInstallProgress()
{
    int percent = 0;
    // An unreadable or missing file leaves the bar where it is until the next tick.
    if (!ReadInstallProgressFile(m_progressFile, percent))
        return;
    // The installer's own percent is mapped into the part of the bar after the download share.
    SetProgress(OverallInstallProgress(m_downloadShare, percent));
}

void CInstallerWnd::InstallExeFinish()
{
    LOG_INFO("InstallExeFinish");
    // Both timers stop so neither banner nor progress changes the finished page.
    plat::KillTimer(GetHWND(), kTimer_Banner);
    plat::KillTimer(GetHWND(), kTimer_Progress);

    if (CControlUI* start = FindControl(L"btn_start"))
        start->SetVisible(true);
    if (CControlUI* install = FindControl(L"btn_install"))
        install->SetVisible(false);
    if (CControlUI* line = FindControl(L"lineLayout"))
        line->SetAttribute(L"visible", L"false");
    if (CControlUI* custom = FindControl(L"customLayout"))
        custom->SetAttribute(L"visible", L"false");
    if (CControlUI* tip = FindControl(L"control_tip"))
        tip->SetVisible(false);
    FocusMainButton(L"btn_start");

    if (m_taskbar) {
        m_taskbar->SetState(TaskbarProgress::kState_Normal);
        m_taskbar->SetValue(100, 100);
    }
    // A hidden window is shown and brought forward so the finish screen is seen.
    if (!plat::IsWindowVisible(GetHWND())) {
        plat::ShowWindow(GetHWND(), plat::kSW_ShowNormal);
        plat::SetForegroundWindow(GetHWND());
    }
    // A minimised window counts as visible: its task-bar entry tells the user the run is done.
    if (plat::IsIconic(GetHWND()))
        plat::FlashWindow(GetHWND());
}

void CInstallerWnd::FinishInstallerRun()
{
    // Cleanup runs before the pause, so the helper process and installer files are gone even if
    // the window closes during it.
    CleanupInstallFiles();
    plat::Sleep(kFinishPauseMs);
    if (m_taskbar)
        m_taskbar->SetState(TaskbarProgress::kState_NoProgress);
    const std::wstring landing = m_languages.GetInstallUrl();
    if (!landing.empty())
        OpenWithShell(GetHWND(), landing);
}

void CInstallerWnd::KillSilentInstallProcess()
{
    uint32_t processId = 0;
    if (!FindProcessByName(SecondProcessName(), processId))
        return;
    LOG_INFO("KillSilentInstallProcess");
    KillProcessById(processId);
}

void CInstallerWnd::CleanupInstallFiles()
{
    // The helper process is ended first, before its files are deleted.
    KillSilentInstallProcess();
    plat::DeleteFile(InstallerFile());
    plat::DeleteFile(m_progressFile);
}

void CInstallerWnd::ShowStartFailed()
{
    ShowBox(GetString(L"STR_START_FAILED") + L"\n" + LogFileLine(), plat::kMB_Ok | plat::kMB_IconStop);
}

void CInstallerWnd::StartProduct()
{
    const bool elevated = m_languages.IsRunAsAdmin();
    const std::wstring program = m_installPath + m_languages.GetExeRelativePath();
    LOG_INFO("StartProduct:%s", WideToNarrow(program).c_str());
    if (!FileExists(program)) {
        LOG_INFO("ERR:product program %s does not exist", WideToNarrow(program).c_str());
        ShowStartFailed();
        return;
    }
    // With IsRunAsAdmin the program is started through ShellExecuteProgram; otherwise it runs as
    // the desktop user.
    const bool started = elevated ? plat::ShellExecuteProgram(program) : plat::RunAsDesktopUser(program);
    if (!started) {
        LOG_INFO("ERR:product program %s could not be started", WideToNarrow(program).c_str());
        ShowStartFailed();
        return;
    }
    // The window closes only after the product has started; on failure it stays so Start can be
    // tried again.
    PostMsg(plat::kWM_Close, kSelfClose, 0);
}

namespace installertest {
// Test hook that replaces the helper process name for later SecondProcessName calls; an empty name
// restores the default.
void SetSecondProcessName(const std::wstring& name)
{
    std::lock_guard<std::mutex> lock(g_secondProcessLock);
    g_secondProcessOverride = name;
}
} // namespace installertest
