// The install flow: path test, storage check, download and what follows a failed download.
#include <thread>

#include "config/SystemServices.h"
#include "installer/FileDigest.h"
#include "installer/InstallFlow.h"
#include "installer/InstallerWnd.h"
#include "installer/InstallerWndState.h"
#include "log/Log.h"
#include "net/AnalyticsClient.h"
#include "net/HttpDownload.h"
#include "platform/Dialog.h"
#include "platform/System.h"
#include "ui/control/Control.h"

using SkinUI::CControlUI;

// Each check below returns before any thread starts, leaving the user on the first screen with a
// tip or a box. Only after all of them pass does the storage check run and the page switch to
// downloading.
void CInstallerWnd::OnClickInstall()
{
    LOG_INFO("OnClickInstall");
    ShowPathTip(L"");
    // The trailing separator lets ProductFolder and StartProduct append names directly to
    // m_installPath.
    if (m_pathEdit)
        m_installPath = WithTrailingSeparator(m_pathEdit->GetText().GetData());
    LOG_INFO("sel path:%s", WideToNarrow(m_installPath).c_str());

    bool exists = false;
    if (!IsInstallPathUsable(m_installPath, exists)) {
        LOG_INFO("ERR:install path %s is not usable: its parent folder is missing",
                 WideToNarrow(m_installPath).c_str());
        ShowPathTip(GetString(L"STR_PATH_INVALID"));
        return;
    }
    // Found now rather than after the whole download, when the installer would fail on it.
    if (!ProbeFolderWritable(ProductFolder())) {
        LOG_INFO("ERR:product folder %s cannot be created or written", WideToNarrow(ProductFolder()).c_str());
        ShowPathTip(GetString(L"STR_PATH_NOT_WRITABLE"));
        return;
    }
    if (m_downloadUrl.empty()) {
        LOG_INFO("ERR:the configuration gives no download URL");
        ShowBox(GetString(L"STR_NO_DOWNLOAD_URL") + L"\n" + LogFileLine(), plat::kMB_Ok | plat::kMB_IconStop);
        return;
    }
    // Plain-http URLs need a configured SHA-256; RefuseUnverifiedDownload shows its own box when
    // it refuses.
    if (RefuseUnverifiedDownload())
        return;
    LOG_INFO("sel path end");
    // The check fetches the remote size over the network, so it runs on its own thread while the
    // UI moves on to the downloading page.
    std::thread([this] { RunStorageCheck(); }).detach();

    LOG_INFO("send ga begin");
    StartAnalyticsEventThread(CAnalyticsClient::kEvent_StartInstall);
    LOG_INFO("send ga end");

    LOG_INFO("change page downloading begin");
    UpdateWindowSate(kWindow_Downloading);
    LOG_INFO("change page downloading end");
}

// Runs on its own thread and reports each failure to the UI thread with SendMessage. That call
// blocks until the matching box is closed. It starts the download only when both volumes have
// room.
void CInstallerWnd::RunStorageCheck()
{
    LOG_INFO("get file size begin");
    const int size = GetRemoteFileSize(m_downloadUrl);
    LOG_INFO("get file size end");
    const int sizeMB = InstallerSizeMB(size);

    // No drive letters here: the volume is the one holding the nearest existing folder of the path.
    // The download lands in the working folder, which may lie on another volume than the product.
    LOG_INFO("get disk size begin");
    uint32_t freeMB = 0;
    uint32_t workFreeMB = 0;
    const bool known = GetDiskFreeMB(m_installPath, freeMB);
    // The work folder is queried only when the install path succeeded. A failure is therefore
    // attributed to the first query that failed.
    const bool workKnown = known && GetDiskFreeMB(WorkFolder(), workFreeMB);
    LOG_INFO("get disk size end");
    if (!known || !workKnown) {
        const std::wstring& folder = known ? WorkFolder() : m_installPath;
        LOG_INFO("ERR:[Thread][%u] free space of %s unknown", plat::GetCurrentThreadId(),
                 WideToNarrow(folder).c_str());
        // wParam 1 tells ShowSpaceUnknown that the work folder, not the install path, is the
        // unknown one.
        plat::SendMessage(GetHWND(), kMsg_SpaceUnknown, known ? 1 : 0, 0);
        return;
    }
    if (!HasEnoughSpace(freeMB, size)) {
        LOG_INFO("ERR:[Thread][%u] not enough free space: installer %d MB, free %u MB",
                 plat::GetCurrentThreadId(), sizeMB, freeMB);
        // The installer size in MB travels in wParam so the UI thread can put it in the message.
        plat::SendMessage(GetHWND(), kMsg_NotEnoughSpace, static_cast<plat::WParam>(sizeMB), 0);
        return;
    }
    if (!HasEnoughWorkSpace(workFreeMB, size)) {
        LOG_INFO("ERR:[Thread][%u] not enough free space for the download in %s: installer %d MB, free %u MB",
                 plat::GetCurrentThreadId(), WideToNarrow(WorkFolder()).c_str(), sizeMB, workFreeMB);
        plat::SendMessage(GetHWND(), kMsg_NotEnoughWorkSpace, static_cast<plat::WParam>(sizeMB), 0);
        return;
    }
    if (!StartDownload(m_downloadUrl, InstallerFile()))
        LOG_INFO("ERR:[Thread][%u] the download could not be started", plat::GetCurrentThreadId());
}

void CInstallerWnd::ShowNotEnoughSpace(int installerMB)
{
    ShowBox(FormatStorageMessage(GetString(L"STR_STORAGE"), installerMB, GetString(L"STR_MB")), plat::kMB_Ok);
    // After the message the user is back on the first screen to pick another path.
    BackToFirstScreen();
}

void CInstallerWnd::ShowNotEnoughWorkSpace(int installerMB)
{
    const std::wstring text = FillWord(GetString(L"STR_WORK_STORAGE"), L"FOLDER", WorkFolder());
    ShowBox(FormatSpaceMessage(text, installerMB, GetString(L"STR_MB")) + L"\n" + LogFileLine(),
            plat::kMB_Ok | plat::kMB_IconWarning);
    BackToFirstScreen();
}

void CInstallerWnd::ShowSpaceUnknown(bool ofWorkFolder)
{
    const std::wstring text =
        FillWord(GetString(L"STR_SPACE_UNKNOWN"), L"FOLDER", ofWorkFolder ? WorkFolder() : m_installPath);
    ShowBox(text + L"\n" + LogFileLine(), plat::kMB_Ok | plat::kMB_IconStop);
    BackToFirstScreen();
}

// Resets the bar, the shared download mark and the page, so the next Install starts from zero.
void CInstallerWnd::BackToFirstScreen()
{
    SetProgress(0);
    installerstate::DownloadMark() = 0;
    UpdateWindowSate(kWindow_Init);
}

// Returns true as soon as the thread is started, not when the download succeeds. The URL and
// destination are captured by value, so the thread does not depend on the caller's strings.
bool CInstallerWnd::StartDownload(const std::wstring& url, const std::wstring& destination)
{
    if (url.empty() || destination.empty())
        return false;
    std::thread([this, url, destination] {
        DownloadParam param;
        param.nDownloadThread = kDownloadThreads;
        param.pUserData = this;
        param.strDownloadUrl = url;
        param.strSavePath = destination;
        HttpDownload(param, &CInstallerWnd::OnDownloadEvent);
    }).detach();
    return true;
}

// Static callback given to HttpDownload; context is the window passed as pUserData. It may run off
// the UI thread, so UI updates go through PostProgress and the messages handled in
// HandleWorkerMessage.
void CInstallerWnd::OnDownloadEvent(int event, int a, int b, void* context)
{
    auto* window = static_cast<CInstallerWnd*>(context);
    switch (event) {
    case kDownload_Progress: {
        // Progress events with b of zero are dropped before the mark and percent are computed.
        if (b == 0)
            return;
        int mark = installerstate::DownloadMark().load();
        // The mark is read, advanced by AdvanceDownloadMark and written back. The returned value,
        // not the raw count a, drives the bar.
        const int shown = AdvanceDownloadMark(mark, a, b);
        installerstate::DownloadMark() = mark;
        window->PostProgress(DownloadPercent(shown, b, window->m_downloadShare));
        break;
    }
    case kDownload_Finish: {
        DownloadFailure failure = kFailure_Network;
        // A finish code that DownloadFailureOf does not map produces neither success nor a failure
        // box.
        if (a == kDownloadResult_Ok)
            window->DownloadSuccess();
        else if (DownloadFailureOf(a, failure))
            window->DownloadFailed(failure);
        break;
    }
    default:
        break;
    }
}

std::wstring CInstallerWnd::ExpectedDigest() const
{
    // The digest key depends on whether the OS is 64-bit; an empty value means no digest is
    // configured.
    return m_languages.GetUrlValue(IsOs64Bit() ? L"STR_DOWN_SHA256_X64" : L"STR_DOWN_SHA256");
}

// Returns true, after showing the refusal box, when MayDownload rejects the URL and digest pair;
// the caller then stops.
bool CInstallerWnd::RefuseUnverifiedDownload()
{
    if (MayDownload(m_downloadUrl, ExpectedDigest()))
        return false;
    LOG_INFO("ERR:download refused: %s is plain http and the configuration gives no SHA-256 to check it",
             WideToNarrow(m_downloadUrl).c_str());
    ShowBox(GetString(L"STR_UNVERIFIED_DOWNLOAD"), plat::kMB_Ok | plat::kMB_IconStop);
    return true;
}

bool CInstallerWnd::DownloadMatchesDigest()
{
    const std::wstring expected = ExpectedDigest();
    // Only an https download may come without a digest: the refusal before the download saw to that.
    if (expected.empty() && !IsPlainHttpUrl(m_downloadUrl))
        return true;
    const std::wstring actual = FileSha256(InstallerFile());
    if (SameDigest(expected, actual))
        return true;
    // A mismatching file is deleted so a retry cannot pick it up again.
    plat::DeleteFile(InstallerFile());
    LOG_INFO("ERR:[Thread][%u] downloaded installer does not match its digest: expected %s, got %s",
             plat::GetCurrentThreadId(), WideToNarrow(expected).c_str(), WideToNarrow(actual).c_str());
    return false;
}

void CInstallerWnd::DownloadSuccess()
{
    LOG_INFO("[Thread][%u] download succeeded: %s", plat::GetCurrentThreadId(),
             WideToNarrow(InstallerFile()).c_str());
    // Runs after the download finishes, possibly on the download thread; a digest mismatch is
    // treated like any other failed download.
    if (!DownloadMatchesDigest()) {
        DownloadFailed(kFailure_DigestMismatch);
        return;
    }
    StartAnalyticsEventThread(CAnalyticsClient::kEvent_DownloaderInstalled);
    // The installing state is entered through the UI thread; the bar is then set to the download's
    // share of the whole run.
    SendEnterState(kWindow_Installing);
    PostProgress(m_downloadShare);
}

void CInstallerWnd::DownloadFailed(DownloadFailure failure)
{
    switch (failure) {
    case kFailure_DiskFull:
        LOG_INFO("ERR:[Thread][%u] download failed: no space left on the volume of %s",
                 plat::GetCurrentThreadId(), WideToNarrow(WorkFolder()).c_str());
        break;
    case kFailure_CannotWrite:
        LOG_INFO("ERR:[Thread][%u] download failed: cannot write to %s", plat::GetCurrentThreadId(),
                 WideToNarrow(WorkFolder()).c_str());
        break;
    case kFailure_DigestMismatch:
        LOG_INFO("ERR:[Thread][%u] download failed: the file was not the installer expected: %s",
                 plat::GetCurrentThreadId(), WideToNarrow(m_downloadUrl).c_str());
        break;
    default:
        LOG_INFO("ERR:[Thread][%u] download failed: %s", plat::GetCurrentThreadId(),
                 WideToNarrow(m_downloadUrl).c_str());
        break;
    }
    // The task-bar error state is set before the question so it shows while the box is open.
    if (m_taskbar)
        m_taskbar->SetState(TaskbarProgress::kState_Error);
    // Off the UI thread the question is sent, so the calling thread waits until the user answers.
    if (OnUiThread())
        AskAfterDownloadFailed(failure);
    else
        plat::SendMessage(GetHWND(), kMsg_DownloadFailed, static_cast<plat::WParam>(failure), 0);
}

std::wstring CInstallerWnd::FailureMessage(DownloadFailure failure) const
{
    // The cause text comes from the key for this failure, with FOLDER replaced by the work folder.
    const std::wstring cause = FillWord(GetString(FailureTextKey(failure)), L"FOLDER", WorkFolder());
    return FormatFailureMessage(cause, LogFileLine(), GetString(L"STR_OPERATE_TIP"));
}

std::wstring CInstallerWnd::LogFile() const
{
    // "Log" is joined directly to WorkFolder() without adding a separator first.
    return WorkFolder() + L"Log" + plat::kPathSeparator + L"valtrix_down.log";
}

std::wstring CInstallerWnd::LogFileLine() const
{
    return FillWord(GetString(L"STR_SEE_LOG"), L"LOGFILE", LogFile());
}

void CInstallerWnd::AskAfterDownloadFailed(DownloadFailure failure)
{
    const int answer = ShowBox(FailureMessage(failure), plat::kMB_AbortRetryIgnore | plat::kMB_IconWarning);
    LOG_INFO("download failed, answer:%d", answer);
    switch (answer) {
    // Retry cleans up and downloads again with the same URL and file, keeping the mark.
    case plat::kID_Retry:
        // The mark stays, so the bar does not move back while the new download catches up.
        CleanupInstallFiles();
        StartDownload(m_downloadUrl, InstallerFile());
        break;
    // Ignore opens the download URL in the shell so it can be fetched by hand, then resets to the
    // first screen as BackToFirstScreen does.
    case plat::kID_Ignore:
        OpenWithShell(GetHWND(), m_downloadUrl);
        CleanupInstallFiles();
        SetProgress(0);
        installerstate::DownloadMark() = 0;
        UpdateWindowSate(kWindow_Init);
        break;
    // Abort, or any other answer, closes with kSelfClose, so no close question follows.
    default:
        PostMsg(plat::kWM_Close, kSelfClose, 0);
        break;
    }
}

// ---- Worker to UI ----------------------------------------------------------------------------------

bool CInstallerWnd::OnUiThread() const
{
    return plat::GetWindowThreadId(GetHWND()) == plat::GetCurrentThreadId();
}

// m_pendingProgress holds -1 while no progress message is queued. E.g. values 10 and then 20 sent
// before the UI runs post one message, and the UI shows 20.
void CInstallerWnd::PostProgress(int percent)
{
    // One message in the queue at a time; the value it shows is the latest.
    if (m_pendingProgress.exchange(percent) == -1)
        plat::PostMessage(GetHWND(), kMsg_Progress, 0, 0);
}

// Reports whether the window really reached the state. From another thread the answer is the 1 or
// 0 that HandleWorkerMessage sets for kMsg_EnterState.
bool CInstallerWnd::SendEnterState(WindowState state)
{
    if (OnUiThread()) {
        UpdateWindowSate(state);
        return CurrentState() == state;
    }
    return plat::SendMessage(GetHWND(), kMsg_EnterState, static_cast<plat::WParam>(state), 0) != 0;
}

bool CInstallerWnd::HandleWorkerMessage(plat::Uint message, plat::WParam wParam, plat::LResult& result)
{
    // Returns false for any message not listed so OnOtherMessage can pass it on.
    result = 0;
    switch (message) {
    case kMsg_Progress: {
        // Swapping -1 back in reopens the slot, so the next PostProgress queues a new message.
        const int percent = m_pendingProgress.exchange(-1);
        if (percent != -1)
            SetProgress(percent);
        return true;
    }
    case kMsg_EnterState:
        UpdateWindowSate(static_cast<WindowState>(wParam));
        result = CurrentState() == static_cast<int>(wParam) ? 1 : 0;
        return true;
    case kMsg_NotEnoughSpace:
        ShowNotEnoughSpace(static_cast<int>(wParam));
        return true;
    case kMsg_NotEnoughWorkSpace:
        ShowNotEnoughWorkSpace(static_cast<int>(wParam));
        return true;
    case kMsg_SpaceUnknown:
        ShowSpaceUnknown(wParam != 0);
        return true;
    case kMsg_DownloadFailed:
        AskAfterDownloadFailed(static_cast<DownloadFailure>(wParam));
        return true;
    case kMsg_InstallerFailed:
        // The installer could not be started: the polling stops, the state goes back and the user
        // gets the download-failed question.
        EndCloseQuestion("installer not started");
        plat::KillTimer(GetHWND(), kTimer_Progress);
        ReturnToDownloading();
        if (m_taskbar)
            m_taskbar->SetState(TaskbarProgress::kState_Error);
        AskAfterDownloadFailed(kFailure_InstallerNotStarted);
        return true;
    case kMsg_InstallerExitFailed:
        EndCloseQuestion("installer failed");
        AskAfterInstallerFailed(static_cast<uint32_t>(wParam));
        return true;
    default:
        return false;
    }
}

// Runs on the UI thread. The user chooses between a fresh download and install (Retry) and
// closing, which is any other answer.
void CInstallerWnd::AskAfterInstallerFailed(uint32_t exitCode)
{
    plat::KillTimer(GetHWND(), kTimer_Progress);
    ReturnToDownloading();
    if (m_taskbar)
        m_taskbar->SetState(TaskbarProgress::kState_Error);
    const std::wstring cause = FillWord(GetString(L"STR_INSTALL_FAILED"), L"CODE", std::to_wstring(exitCode));
    const int answer = ShowBox(FormatFailureMessage(cause, LogFileLine(), GetString(L"STR_RETRY_CLOSE_TIP")),
                               plat::kMB_RetryCancel | plat::kMB_IconStop);
    LOG_INFO("installer failed, answer:%d", answer);
    if (answer != plat::kID_Retry) {
        PostMsg(plat::kWM_Close, kSelfClose, 0);
        return;
    }
    // A new run starts from a new download: the installer may have consumed or damaged its file.
    CleanupInstallFiles();
    SetProgress(0);
    installerstate::DownloadMark() = 0;
    StartDownload(m_downloadUrl, InstallerFile());
}

void CInstallerWnd::ReturnToDownloading()
{
    // The progress page stays as it is; only the state goes back, so a later success installs again.
    LOG_INFO("UpdateWindowSate:kWindow_Downloading");
    // The field is set directly, without UpdateWindowSate, so the page is not rebuilt.
    m_currentState = kWindow_Downloading;
}
