#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "config/InstallEnvironment.h"
#include "config/LanguageManager.h"
#include "config/TaskbarProgress.h"
#include "installer/InstallFlow.h"
#include "ui/core/SkinWindowBase.h"

namespace SkinUI {
class CControlUI;
class CProgressUI;
class COptionUI;
} // namespace SkinUI

enum WindowState : int
{
    kWindow_Init = 0,
    kWindow_Downloading = 1,
    kWindow_Installing = 2,
    kWindow_Finish = 3,
};

// The setup window: home page (Install or Start Now, licence and customisation row), progress page
// (banner, bar, Hide) and the fold-out install-path panel, with the whole install flow behind it.
// Worker threads never touch controls: they post or send the private messages below to the UI
// thread, which does the screen work.
class CInstallerWnd : public SkinUI::CSkinWindowBase
{
public:
    // Timers of the window.
    static constexpr uintptr_t kTimer_Banner = 11;
    static constexpr uintptr_t kTimer_Progress = 12;
    static constexpr uint32_t kBannerPeriodMs = 5000;
    // A close the window asks for itself: never questioned.
    static constexpr plat::WParam kSelfClose = 1000;
    static constexpr int kQuitCode = 18;
    static constexpr int kDownloadThreads = 5;

    CInstallerWnd();
    ~CInstallerWnd() override;

    // ---- Skin answers ---------------------------------------------------------------------------
    const wchar_t* ClassName() const override;
    SkinUI::CStringUI SkinFolder() override;
    SkinUI::CStringUI SkinFile() override;
    SkinUI::SkinSource SkinSourceKind() const override;
    SkinUI::CStringUI SkinArchiveFile() const override;
    plat::ResourceId SkinResourceId() const override;
    plat::LResult OnDestroyMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                   bool& handled) override;

    // ---- Window states and screen --------------------------------------------------------------
    void OnSkinReady() override;
    void InitData();
    void InitControlTexts();
    void UpdateWindowSate(WindowState state);
    void SetProgress(int percent);
    void ShowPathTip(const std::wstring& text);
    void FocusMainButton(const wchar_t* name);
    bool ShowBanner(int n);
    void StartBannerTimer();
    void OnBannerTimer();

    // ---- Install flow ---------------------------------------------------------------------------
    void OnClickInstall();
    bool StartDownload(const std::wstring& url, const std::wstring& destination);
    static void OnDownloadEvent(int event, int a, int b, void* context);
    void DownloadSuccess();
    void DownloadFailed(DownloadFailure failure = kFailure_Network);

    // ---- Silent installer run --------------------------------------------------------------------
    void StartInstallExe();
    void WriteDomainFile();
    // Runs the installer and waits for it; false (logged) when it could not be started. The
    // installer's exit code goes to exitCode when one is given.
    static bool RunInstallerAndWait(const std::wstring& installerFile, const std::wstring& installPath,
                                    const std::wstring& progressFile, uint32_t* exitCode = nullptr);
    void StartProgressPolling();
    void ReadInstallProgress();
    void InstallExeFinish();
    static void KillSilentInstallProcess();
    void CleanupInstallFiles();
    void StartProduct();

    // ---- Events and dialogs ----------------------------------------------------------------------
    // The focus rule for the path field, then the base's routing.
    void Notify(const SkinUI::NotifyMessage& msg) override;
    void HandleClick(const SkinUI::NotifyMessage& msg) override;
    void OnSelectChanged(const SkinUI::NotifyMessage& msg);
    void OnTextChanged(const SkinUI::NotifyMessage& msg);
    void BrowseInstallFolder();
    void OnFoldChanged();
    void OnAgreeChanged();
    void OpenLicencePage();
    plat::LResult OnCloseMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                 bool& handled) override;
    plat::LResult OnOtherMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                 bool& handled) override;

    SKINUI_DECLARE_MESSAGE_MAP()

    // ---- Read-only views (tests and the entry point) ------------------------------------------
    int CurrentState() const { return m_currentState.load(); }
    const std::wstring& InstallPath() const { return m_installPath; }
    const std::wstring& DownloadUrl() const { return m_downloadUrl; }
    const std::wstring& WorkFolder() const { return m_environment.WorkFolder(); }
    const std::wstring& ProgressFile() const { return m_progressFile; }
    const LanguageManager& Languages() const { return m_languages; }
    TaskbarProgress* Taskbar() const { return m_taskbar.get(); }
    int DownloadShare() const { return m_downloadShare; }
    std::wstring InstallerFile() const;
    // The log file the failure messages name.
    std::wstring LogFile() const;

private:
    // Private messages from the worker threads.
    enum : plat::Uint
    {
        kMsg_Progress = plat::kWM_App + 0x101,        // posted; the latest value waits in m_pendingProgress
        kMsg_EnterState = plat::kWM_App + 0x102,      // sent; wParam the state
        kMsg_NotEnoughSpace = plat::kWM_App + 0x103,  // sent; wParam the installer's size in MB
        kMsg_DownloadFailed = plat::kWM_App + 0x104,  // sent; wParam the DownloadFailure
        kMsg_InstallerFailed = plat::kWM_App + 0x105, // sent: the installer could not be started
        kMsg_InstallerExitFailed = plat::kWM_App + 0x106, // sent; wParam the installer's exit code
        kMsg_NotEnoughWorkSpace = plat::kWM_App + 0x107,  // sent; wParam the installer's size in MB
        kMsg_SpaceUnknown = plat::kWM_App + 0x108,        // sent; wParam 1 for the working folder
    };

    bool HandleWorkerMessage(plat::Uint message, plat::WParam wParam, plat::LResult& result);
    // From any thread: the bar's next value, shown by the UI thread.
    void PostProgress(int percent);
    // From a worker: the state change done by the UI thread, waited for.
    bool SendEnterState(WindowState state);
    void ShowNotEnoughSpace(int installerMB);
    void ShowNotEnoughWorkSpace(int installerMB);
    void ShowSpaceUnknown(bool ofWorkFolder);
    // Bar at 0, download mark reset, first screen.
    void BackToFirstScreen();
    void AskAfterDownloadFailed(DownloadFailure failure);
    std::wstring FailureMessage(DownloadFailure failure) const;
    void AskAfterInstallerFailed(uint32_t exitCode);
    void ShowStartFailed();
    std::wstring LogFileLine() const;
    bool RefuseUnverifiedDownload();
    std::wstring ExpectedDigest() const;
    void ReturnToDownloading();
    void FinishInstallerRun();
    std::wstring ProductFolder() const;
    bool OnUiThread() const;
    void RunStorageCheck();
    void RunInstaller();
    bool AskAboutRunningProduct();
    bool DownloadMatchesDigest();
    int ShowBox(const std::wstring& text, uint32_t flags);
    // Ends an open close question once the run it asks about has ended; `why` goes to the log.
    void EndCloseQuestion(const char* why);
    std::wstring GetString(const wchar_t* key) const;
    SkinUI::CControlUI* FindControl(const wchar_t* name) const;
    void* FindInterfaceOf(const wchar_t* name, const wchar_t* interfaceName) const;
    SkinUI::COptionUI* FindOption(const wchar_t* name) const;
    static const wchar_t* StateName(int state);

    LanguageManager m_languages;
    CInstallEnvironment m_environment;
    std::wstring m_installPath;
    std::wstring m_downloadUrl;
    std::wstring m_progressFile;
    std::atomic<int> m_currentState{-1};
    SkinUI::CControlUI* m_pathEdit = nullptr;
    SkinUI::CControlUI* m_tipLabel = nullptr;
    SkinUI::COptionUI* m_foldCheck = nullptr;
    SkinUI::CControlUI* m_percentLabel = nullptr;
    SkinUI::CProgressUI* m_progressBar = nullptr;
    std::unique_ptr<TaskbarProgress> m_taskbar;
    int m_downloadShare = 90;
    int m_progressPollPeriod = 1500;
    std::atomic<int> m_pendingProgress{-1};
    // No folder chooser could be shown: the path field is typed into instead.
    bool m_browserUnavailable = false;
};

namespace installertest {
// Puts the process-wide banner counter, close-question flag and download mark back to their
// starting values, as in a new process.
void ResetProcessState();
// The download mark as it stands.
int DownloadMark();
// The image name of the installer's second process that a clean-up ends; empty restores
// "valtrix-download.tmp". Tests give their own, so that they never end another run's process.
void SetSecondProcessName(const std::wstring& name);
} // namespace installertest
