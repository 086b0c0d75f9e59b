// The window's notifications, close handling and timers.
#include "config/SystemServices.h"
#include "installer/InstallFlow.h"
#include "installer/InstallerWnd.h"
#include "installer/InstallerWndState.h"
#include "log/Log.h"
#include "platform/Dialog.h"
#include "platform/FolderBrowser.h"
#include "platform/System.h"
#include "ui/control/Control.h"
#include "ui/control/Option.h"
#include "ui/control/TabLayout.h"

using SkinUI::CControlUI;
using SkinUI::CStringUI;
using SkinUI::NotifyMessage;

namespace {

// Amount in pixels by which OnFoldChanged grows the client area when the path panel opens, and
// shrinks it when the panel closes.
constexpr int kPathPanelHeight = 75;

// A message with no sender never matches, so callers can test names without a null check; the name
// must match exactly.
bool SenderIs(const NotifyMessage& msg, const wchar_t* name)
{
    return msg.sender && msg.sender->GetName() == CStringUI(name);
}

} // namespace

// clang-format off
SKINUI_BEGIN_MESSAGE_MAP(CInstallerWnd, SkinUI::CSkinWindowBase)
    SKINUI_ON_MSGTYPE(L"click", HandleClick)
    SKINUI_ON_MSGTYPE(L"selectchanged", OnSelectChanged)
    SKINUI_ON_MSGTYPE(L"textchanged", OnTextChanged)
SKINUI_END_MESSAGE_MAP()
// clang-format on

void CInstallerWnd::Notify(const NotifyMessage& msg)
{
    // The path is read-only and chosen in the folder browser, unless no browser can be shown.
    if (!m_browserUnavailable && SenderIs(msg, L"edit_path") && msg.type == CStringUI(L"setfocus")) {
        // When the browser turns out to be unavailable during this call, focus stays in the now
        // writable edit so the path can be typed. Otherwise focus moves to btn_browse so the
        // read-only edit does not keep it.
        BrowseInstallFolder();
        if (!m_browserUnavailable) {
            if (CControlUI* browse = FindControl(L"btn_browse"))
                browse->SetFocus();
        }
    }
    // Every notification still reaches the base window, including the setfocus handled above.
    CSkinWindowBase::Notify(msg);
}

void CInstallerWnd::HandleClick(const NotifyMessage& msg)
{
    // Dispatch is by control name; "btn_lisence" is the name the skin must use.
    if (SenderIs(msg, L"btn_install"))
        OnClickInstall();
    else if (SenderIs(msg, L"btn_browse"))
        BrowseInstallFolder();
    else if (SenderIs(msg, L"btn_hide"))
        SendMsg(plat::kWM_SysCommand, plat::kSC_Minimize, 0);
    else if (SenderIs(msg, L"btn_start"))
        StartProduct();
    else if (SenderIs(msg, L"btn_lisence"))
        OpenLicencePage();
    else if (SenderIs(msg, L"btn_cancel")) {
        LOG_INFO("cancel clicked");
        // The close goes through OnCloseMessage, which asks the close question unless wParam
        // equals kSelfClose or the start button is showing.
        PostMsg(plat::kWM_Close, 1, 0);
    }
    // The base class sees every click, whether or not a branch above handled it.
    CSkinWindowBase::HandleClick(msg);
}

void CInstallerWnd::OnSelectChanged(const NotifyMessage& msg)
{
    // Both options drive the "switch" tab layout: examine shows tab 0 and trojan shows tab 1.
    if (SenderIs(msg, L"examine") || SenderIs(msg, L"trojan")) {
        if (auto* tabs = static_cast<SkinUI::CTabLayoutUI*>(FindInterfaceOf(L"switch", L"TabLayout")))
            tabs->SelectTab(SenderIs(msg, L"examine") ? 0 : 1);
    } else if (SenderIs(msg, L"chk_fold")) {
        OnFoldChanged();
    } else if (SenderIs(msg, L"chk_agree")) {
        OnAgreeChanged();
    }
}

void CInstallerWnd::OnTextChanged(const NotifyMessage& msg)
{
    // Any edit of the path clears a tip left by an earlier failed check.
    if (SenderIs(msg, L"edit_path"))
        ShowPathTip(L"");
}

// Opens the folder browser, starting at the folder now in the path edit.
void CInstallerWnd::BrowseInstallFolder()
{
    plat::FolderBrowserRequest request;
    request.owner = GetHWND();
    request.title = GetString(L"STR_SELECT_FOLDER");
    if (m_pathEdit)
        request.startFolder = m_pathEdit->GetText().GetData();
    std::wstring folder;
    const plat::FolderBrowserResult result = plat::BrowseForFolder(request, folder);
    // A chosen folder replaces the edit text and clears a stale path tip.
    if (result == plat::kFolderBrowser_Chosen) {
        if (m_pathEdit)
            m_pathEdit->SetText(CStringUI(std::wstring_view(folder)));
        ShowPathTip(L"");
        return;
    }
    // From now on Notify stops opening the browser, and the edit becomes writable so the path can
    // be typed. Any other result, such as a cancel, changes nothing.
    if (result == plat::kFolderBrowser_Unavailable) {
        LOG_INFO("ERR:no folder browser can be shown; the install path is typed in");
        m_browserUnavailable = true;
        if (m_pathEdit)
            m_pathEdit->SetAttribute(L"readonly", L"false");
    }
}

void CInstallerWnd::OnFoldChanged()
{
    plat::Rect client;
    plat::GetClientRect(GetHWND(), client);
    const bool open = m_foldCheck && m_foldCheck->IsSelected();
    if (CControlUI* panel = FindControl(L"bottomLayout"))
        panel->SetAttribute(L"visible", open ? L"true" : L"false");
    // The width is kept and only the height changes, e.g. 400 becomes 475 on open and 475 becomes
    // 400 on close.
    const int height = client.bottom - client.top;
    ResizeClientArea(client.right - client.left,
                     open ? height + kPathPanelHeight : height - kPathPanelHeight);
}

void CInstallerWnd::OnAgreeChanged()
{
    SkinUI::COptionUI* agree = FindOption(L"chk_agree");
    // Install is enabled only while chk_agree exists and is selected.
    if (CControlUI* install = FindControl(L"btn_install"))
        install->SetEnabled(agree && agree->IsSelected());
}

void CInstallerWnd::OpenLicencePage()
{
    OpenWithShell(GetHWND(), m_languages.GetLicenceUrl());
}

plat::LResult CInstallerWnd::OnCloseMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                            bool& handled)
{
    CControlUI* start = FindControl(L"btn_start");
    LOG_INFO("close requested:%u", static_cast<unsigned>(wParam));
    // The window closes at once when the close was posted with kSelfClose or the run has finished
    // (btn_start visible). Install files are cleaned up first.
    if (wParam == kSelfClose || (start && start->IsVisible())) {
        CleanupInstallFiles();
        return CSkinWindowBase::OnCloseMessage(message, wParam, lParam, handled);
    }
    auto* tabs = static_cast<SkinUI::CTabLayoutUI*>(FindInterfaceOf(L"switch", L"TabLayout"));
    std::atomic<bool>& questionOpen = installerstate::CloseQuestionOpen();
    // The flag stops a second close request from stacking another question over the first; with no
    // tab layout the close is refused outright.
    if (tabs && !questionOpen) {
        questionOpen = true;
        // Tab 1 (trojan) gets its own wording; any other tab uses TIP1.
        const wchar_t* key = tabs->GetSelectedIndex() == 1 ? L"STR_CLOSE_TIP2" : L"STR_CLOSE_TIP1";
        const int answer = ShowBox(GetString(key), plat::kMB_YesNo | plat::kMB_IconQuestion);
        questionOpen = false;
        LOG_INFO("close question answer:%d", answer);
        if (answer == plat::kID_Yes) {
            CleanupInstallFiles();
            return CSkinWindowBase::OnCloseMessage(message, wParam, lParam, handled);
        }
    }
    // Marking the message handled with no base call swallows the close, so the window stays open.
    handled = true;
    return 0;
}

// Dismisses an open close question with No, so the window stays. The log line appears only when a
// box was actually ended.
void CInstallerWnd::EndCloseQuestion(const char* why)
{
    // No (stay) is the answer that keeps the window showing how the run ended.
    if (installerstate::CloseQuestionOpen() && plat::EndMessageBoxes(GetHWND(), plat::kID_No) > 0)
        LOG_INFO("close question ended:%s", why);
}

plat::LResult CInstallerWnd::OnOtherMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                            bool& handled)
{
    plat::LResult result = 0;
    // Messages from the install threads come first; anything they do not claim falls through to
    // timers and then to the base window.
    if (HandleWorkerMessage(message, wParam, result)) {
        handled = true;
        return result;
    }
    if (message == plat::kWM_Timer) {
        // The progress timer polls the installer's progress file; every other timer id is treated
        // as the banner timer.
        if (wParam == kTimer_Progress)
            ReadInstallProgress();
        else
            OnBannerTimer();
        handled = true;
        return 0;
    }
    return CSkinWindowBase::OnOtherMessage(message, wParam, lParam, handled);
}
