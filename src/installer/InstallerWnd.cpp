/*
 * Implements the setup window's skin answers, start-up, page switching, progress display, banner
 * rotation, text lookup and control search. SkinFile prepares the environment so that the language
 * can pick the left-to-right or right-to-left skin. OnSkinReady then runs InitData, which looks up
 * the controls, fills their texts and enters the first state. UpdateWindowSate is the one place
 * that switches pages and starts a state's work, and it ignores a request for the state already
 * current. The banner counter lives in process-wide state shared with other code.
 */
#include "installer/InstallerWnd.h"

#include <map>

#include "config/SystemServices.h"
#include "installer/InstallFlow.h"
#include "installer/InstallerWndState.h"
#include "log/Log.h"
#include "net/AnalyticsClient.h"
#include "platform/Dialog.h"
#include "platform/System.h"
#include "ui/control/Control.h"
#include "ui/control/Option.h"
#include "ui/control/Progress.h"
#include "ui/control/TabLayout.h"

using SkinUI::CControlUI;
using SkinUI::CStringUI;

namespace {

constexpr uint16_t kIconResource = 101;
constexpr uint16_t kSkinResource = 104;

CStringUI ToUI(const std::wstring& text)
{
    return CStringUI(std::wstring_view(text));
}

// Carries the wanted name through the void pointer that the control search hands to MatchName.
struct NameSearch
{
    const wchar_t* name;
};

CControlUI* MatchName(CControlUI* control, void* data)
{
    const auto* search = static_cast<const NameSearch*>(data);
    // Returns the control on a name match and nullptr otherwise; data must point to a NameSearch.
    return control->GetName() == CStringUI(search->name) ? control : nullptr;
}

} // namespace

// m_environment keeps a reference to m_languages. The member order in the class builds m_languages
// first, so that reference is valid here.
CInstallerWnd::CInstallerWnd() : m_environment(m_languages) {}

CInstallerWnd::~CInstallerWnd() = default;

// ---- Skin answers --------------------------------------------------------------------------------

const wchar_t* CInstallerWnd::ClassName() const
{
    return L"InstallerMainFrame";
}

CStringUI CInstallerWnd::SkinFolder()
{
    return CStringUI();
}

CStringUI CInstallerWnd::SkinFile()
{
    // The environment is set up before the language is asked about right-to-left, because that
    // answer picks the skin file.
    m_environment.InitEnvironment();
    return CStringUI(m_languages.IsRightToLeft() ? L"main_rtl.xml" : L"main.xml");
}

SkinUI::SkinSource CInstallerWnd::SkinSourceKind() const
{
    return SkinUI::SkinFromArchiveResource;
}

CStringUI CInstallerWnd::SkinArchiveFile() const
{
    return CStringUI(L"skin.zip");
}

plat::ResourceId CInstallerWnd::SkinResourceId() const
{
    return plat::ResourceId(kSkinResource);
}

plat::LResult CInstallerWnd::OnDestroyMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                              bool& handled)
{
    // The quit is posted with kQuitCode before the base handles the destroy.
    plat::PostQuitMessage(kQuitCode);
    return CSkinWindowBase::OnDestroyMessage(message, wParam, lParam, handled);
}

// ---- Initialisation --------------------------------------------------------------------------------

void CInstallerWnd::OnSkinReady()
{
    SetIconResource(kIconResource);
    InitData();
    // InitData has just reset m_taskbar, so a new taskbar object is attached every time the skin
    // becomes ready.
    if (!m_taskbar) {
        m_taskbar = std::make_unique<TaskbarProgress>();
        m_taskbar->Attach(GetHWND());
        m_taskbar->SetState(TaskbarProgress::kState_Normal);
    }
    ComposeAnalyticsTarget(m_languages.GetGaTitle(), m_languages.GetGaHost());
}

void CInstallerWnd::InitData()
{
    // Control pointers are cleared before the lookups below, so none can outlive a reloaded skin.
    m_pathEdit = nullptr;
    m_tipLabel = nullptr;
    m_foldCheck = nullptr;
    m_percentLabel = nullptr;
    m_progressBar = nullptr;
    m_taskbar.reset();
    // -1 matches no state, so the kWindow_Init request below is never skipped as a repeat.
    m_currentState = -1;

    m_installPath = GetProgramFilesFolder();
    m_environment.InitEnvironment();
    m_environment.LoadDomainFile();
    // The first state is entered before the texts are filled in.
    UpdateWindowSate(kWindow_Init);
    InitControlTexts();

    FocusMainButton(L"btn_install");
    m_percentLabel = FindControl(L"label_progress");
    m_tipLabel = FindControl(L"label_tip");
    if (CControlUI* bar = FindControl(L"progress_download"))
        m_progressBar = static_cast<SkinUI::CProgressUI*>(bar->FindInterface(L"Progress"));

    LOG_INFO("Windows Version:%s", WideToNarrow(GetOsProductName()).c_str());
    LOG_INFO("Windows Bit:%s", IsOs64Bit() ? "x64" : "x86");
    LOG_INFO("downloader version:%s", WideToNarrow(GetFileVersionString(plat::GetModulePath())).c_str());

    plat::SetWindowText(GetHWND(), GetString(L"STR_MESSAGEBOX_TITLE"));
    m_progressFile = WorkFolder() + L"temp.progress";
    m_downloadShare = m_languages.GetDownloadShare();
    m_progressPollPeriod = m_languages.GetProgressPollPeriod();
    LOG_INFO("DownloadRatio:%d  ==== ReadFileTimeout:%d", m_downloadShare, m_progressPollPeriod);
}

void CInstallerWnd::InitControlTexts()
{
    const struct
    {
        const wchar_t* control;
        const wchar_t* key;
    } texts[] = {
        {L"btn_install", L"STR_INSTALL"},     {L"btn_hide", L"STR_HIDE"},
        {L"text_install", L"STR_INSTALLING"}, {L"btn_start", L"STR_START"},
        {L"label_path", L"STR_INSTALL_PATH"}, {L"btn_cancel", L"STR_CANCEL"},
    };
    // Controls missing from the skin are skipped, not treated as errors.
    for (const auto& entry : texts) {
        if (CControlUI* control = FindControl(entry.control))
            control->SetText(ToUI(GetString(entry.key)));
    }

    if (CControlUI* tip = FindControl(L"control_tip")) {
        const std::wstring picture = WorkFolder() + L"language" + plat::kPathSeparator +
                                     m_languages.GetLanguageFolder() + plat::kPathSeparator +
                                     L"install_tips.png";
        // The skin's own picture stays when the language folder has no tips picture.
        if (FileExists(picture))
            tip->SetBkImage(ToUI(picture));
    }

    m_pathEdit = FindControl(L"edit_path");
    if (m_pathEdit) {
        m_pathEdit->SetText(ToUI(m_installPath));
        // The path is changed through the browse flow, not by typing into the field.
        m_pathEdit->SetAttribute(L"readonly", L"true");
    }

    if (CControlUI* browse = FindControl(L"btn_browse"))
        browse->SetText(ToUI(GetString(L"STR_BROWSE")));
    if (CControlUI* licence = FindControl(L"btn_lisence"))
        licence->SetText(ToUI(GetString(L"STR_LISENCE")));
    if (CControlUI* installing = FindControl(L"label_install"))
        installing->SetText(ToUI(GetString(L"STR_INSTALLING")));

    // The agreement box starts ticked and the custom-install panel starts folded.
    if (SkinUI::COptionUI* agree = FindOption(L"chk_agree"))
        agree->SetSelected(true, true);
    m_foldCheck = FindOption(L"chk_fold");
    if (m_foldCheck) {
        m_foldCheck->SetText(ToUI(GetString(L"STR_CUSTOMIZE_INSTALL")));
        m_foldCheck->SetSelected(false, true);
    }

    m_downloadUrl = m_languages.GetDownloadUrl();
}

// ---- States ------------------------------------------------------------------------------------------

const wchar_t* CInstallerWnd::StateName(int state)
{
    switch (state) {
    case kWindow_Init:
        return L"kWindow_Init";
    case kWindow_Downloading:
        return L"kWindow_Downloading";
    case kWindow_Installing:
        return L"kWindow_Installing";
    case kWindow_Finish:
        return L"kWindow_Finish";
    default:
        return L"kWindow_Unknown";
    }
}

void CInstallerWnd::UpdateWindowSate(WindowState state)
{
    // The new state is stored only at the end, so while a state's work runs, CurrentState still
    // reports the previous one. Without the "switch" tab layout nothing changes and the stored
    // state stays as it was.
    if (state == m_currentState)
        return;
    auto* tabs = static_cast<SkinUI::CTabLayoutUI*>(FindInterfaceOf(L"switch", L"TabLayout"));
    if (!tabs)
        return;
    LOG_INFO("UpdateWindowSate:%s", WideToNarrow(StateName(state)).c_str());

    switch (state) {
    case kWindow_Init:
        tabs->SelectTab(0);
        if (CControlUI* start = FindControl(L"btn_start"))
            start->SetVisible(false);
        FocusMainButton(L"btn_install");
        break;
    case kWindow_Downloading:
        // The path panel is folded before the progress page is shown.
        if (m_foldCheck)
            m_foldCheck->SetSelected(false, true);
        tabs->SelectTab(1);
        // The progress page always opens at 0 with the first banner, and the banner timer is
        // started again.
        SetProgress(0);
        ShowBanner(1);
        StartBannerTimer();
        break;
    case kWindow_Installing:
        StartInstallExe();
        break;
    case kWindow_Finish:
        // Any open close question is ended before the window returns to the home page.
        EndCloseQuestion("install finished");
        tabs->SelectTab(0);
        InstallExeFinish();
        break;
    }
    m_currentState = state;
}

// ---- Screen operations ---------------------------------------------------------------------------

void CInstallerWnd::FocusMainButton(const wchar_t* name)
{
    // Return then does what the screen is for, never what the first tab stop happens to be. The
    // focus is placed after the next layout, which a page switch would otherwise give to the first stop.
    if (CControlUI* button = FindControl(name))
        Manager().RequestInitialFocus(button);
}

void CInstallerWnd::SetProgress(int percent)
{
    // Clamped first, so the bar, label and taskbar all show the same value from 0 to 100. Example:
    // 30 in a right-to-left language gives a bar value of 70 and the label "30 %".
    percent = ClampPercent(percent);
    // A value set here outranks any worker value still waiting in the queue.
    m_pendingProgress = -1;
    if (m_progressBar)
        m_progressBar->SetValue(BarValue(percent, m_languages.IsRightToLeft()));
    if (m_percentLabel)
        m_percentLabel->SetText(ToUI(FormatPercentLabel(percent)));
    if (m_taskbar) {
        m_taskbar->SetState(TaskbarProgress::kState_Normal);
        m_taskbar->SetValue(static_cast<uint64_t>(percent < 0 ? 0 : percent), 100);
    }
}

void CInstallerWnd::ShowPathTip(const std::wstring& text)
{
    if (m_tipLabel) {
        m_tipLabel->SetText(ToUI(text));
        // An empty text hides the tip label.
        m_tipLabel->SetVisible(!text.empty());
    }
    if (!text.empty() && m_foldCheck)
        m_foldCheck->SetSelected(true, true);
}

bool CInstallerWnd::ShowBanner(int n)
{
    CControlUI* banner = FindControl(L"banner");
    if (!banner)
        return false;
    const std::wstring path = BannerPath(WorkFolder(), m_languages.GetLanguageFolder(), n);
    // A missing picture returns false and leaves the current banner in place.
    if (!FileExists(path))
        return false;
    banner->SetBkImage(ToUI(path));
    return true;
}

void CInstallerWnd::StartBannerTimer()
{
    // The banner timer fires every kBannerPeriodMs (5000 ms).
    plat::SetTimer(GetHWND(), kTimer_Banner, kBannerPeriodMs);
}

void CInstallerWnd::OnBannerTimer()
{
    if (!FindControl(L"banner"))
        return;
    const int counter = installerstate::BannerCounter();
    // With pr_1 to pr_3 present, counters 1, 2 and 3 show pictures. Counter 4 misses and resets
    // the counter to 1, so for that one tick the third picture stays.
    installerstate::SetBannerCounter(NextBannerCounter(counter, ShowBanner(counter)));
}

// ---- Helpers ----------------------------------------------------------------------------------------

std::wstring CInstallerWnd::GetString(const wchar_t* key) const
{
    // A configuration packed before a text existed still gets its English wording.
    static const std::map<std::wstring, std::wstring> kLaterTexts = {
        {L"STR_DISK_FULL", L"There is not enough disk space to save the download."},
        {L"STR_CANNOT_WRITE", L"Cannot write to FOLDER."},
        {L"STR_DIGEST_MISMATCH", L"The downloaded file is not the expected installer (it may be damaged or "
                                 L"altered). It was deleted."},
        {L"STR_UNVERIFIED_DOWNLOAD", L"The download address is not secure and no checksum was given to "
                                     L"verify the installer, so it was not "
                                     L"downloaded. Please get a new setup program from the vendor."},
        {L"STR_SEE_LOG", L"Details are in the log file: LOGFILE"},
        {L"STR_INSTALLER_NOT_STARTED", L"The installer could not be started."},
        {L"STR_INSTALL_FAILED", L"The installation failed (error code CODE)."},
        {L"STR_RETRY_CLOSE_TIP", L"Click Retry to try again, or Cancel to close the setup."},
        {L"STR_START_FAILED", L"PRODUCT could not be started."},
    };
    // The language's own text wins. A fallback is used only when that text is empty, and only in a
    // fallback is PRODUCT replaced by the product name.
    std::wstring text = m_languages.GetString(key);
    if (text.empty()) {
        const auto later = kLaterTexts.find(key);
        if (later != kLaterTexts.end())
            text = FillWord(later->second, L"PRODUCT", m_languages.GetProductName());
    }
    return text;
}

CControlUI* CInstallerWnd::FindControl(const wchar_t* name) const
{
    CControlUI* root = m_manager.GetRoot();
    // Before the skin has a root, every lookup returns null.
    if (!root)
        return nullptr;
    NameSearch search{name};
    // FindMeFirst lets the root itself match the name.
    return root->FindControl(&MatchName, &search, SkinUI::FindMeFirst);
}

void* CInstallerWnd::FindInterfaceOf(const wchar_t* name, const wchar_t* interfaceName) const
{
    CControlUI* control = FindControl(name);
    return control ? control->FindInterface(interfaceName) : nullptr;
}

SkinUI::COptionUI* CInstallerWnd::FindOption(const wchar_t* name) const
{
    return static_cast<SkinUI::COptionUI*>(FindInterfaceOf(name, L"Option"));
}

int CInstallerWnd::ShowBox(const std::wstring& text, uint32_t flags)
{
    // The box's title comes from the string table, and the flags gain the right-to-left bits when
    // the language asks for them.
    return plat::MessageBox(GetHWND(), text, GetString(L"STR_MESSAGEBOX_TITLE"),
                            MessageBoxFlags(flags, m_languages.IsRightToLeft()));
}

std::wstring CInstallerWnd::InstallerFile() const
{
    // The download is saved in the work folder under a fixed name, so it is the same path for
    // every run.
    return WorkFolder() + L"valtrix-download.exe";
}
