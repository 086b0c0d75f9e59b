/*
 * Runs the installation without a window. Run sets up the log and the configuration, then runs
 * three checks, the download with its digest test, and the installer, printing each step to the
 * out stream and each failure to the err stream through Step and Fail. The checks fill
 * m_installPath and m_downloadUrl, which the later steps read, so their order matters. Once the
 * checks have passed, both a failed download and a finished installer run end by removing the
 * downloaded installer and the progress file; the returned value is a SetupExitCode value.
 */
#include "installer/SilentSetup.h"

#include <filesystem>
#include <system_error>

#include "config/SystemServices.h"
#include "installer/FileDigest.h"
#include "installer/InstallerWnd.h"
#include "log/Log.h"
#include "net/AnalyticsClient.h"
#include "net/HttpDownload.h"
#include "platform/System.h"

namespace {

std::wstring Wide(const std::string& text)
{
    return NarrowToWide(text);
}

std::string Narrow(const std::wstring& text)
{
    return WideToNarrow(text);
}

std::string AbsoluteFolder(const std::string& folder)
{
    std::error_code error;
    // Makes a relative path absolute against the working folder and removes "." and ".." parts:
    // "../logs" in /home/u/a gives /home/u/logs. If that fails, the text is returned unchanged.
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    return error ? folder : absolute.lexically_normal().string();
}

} // namespace

// m_languages is declared before m_environment, so it is built first and can be handed to the
// environment here.
CSilentSetup::CSilentSetup(const SetupArguments& arguments, std::FILE* out, std::FILE* err)
    : m_arguments(arguments), m_out(out), m_err(err), m_environment(m_languages)
{}

int CSilentSetup::Run()
{
    if (!m_arguments.logFile.empty()) {
        const std::filesystem::path log(AbsoluteFolder(m_arguments.logFile));
        // Must come before any logging: once a logger exists under the module's name, InitLog no
        // longer changes it, and the first LOG_INFO would otherwise open the default log.
        InitLog(Wide(log.filename().string()).c_str(), Wide(log.parent_path().string()).c_str());
    }
    m_environment.InitEnvironment();
    m_environment.LoadDomainFile();
    ComposeAnalyticsTarget(m_languages.GetGaTitle(), m_languages.GetGaHost());
    Step("unattended setup of " + Narrow(m_languages.GetProductName()) + " (" +
         Narrow(m_languages.GetLanguageFolder()) + ")");

    // Stops at the first check that does not return success. The order is fixed because
    // CheckFreeSpace uses the folder and URL that the two earlier checks store.
    for (int (CSilentSetup::*check)() :
         {&CSilentSetup::CheckInstallPath, &CSilentSetup::CheckDownloadUrl, &CSilentSetup::CheckFreeSpace}) {
        if (const int code = (this->*check)(); code != kSetupExit_Success)
            return code;
    }
    StartAnalyticsEventThread(CAnalyticsClient::kEvent_StartInstall);
    // A failed download is cleaned up here; a failed check returns before anything was downloaded.
    if (const int code = Download(); code != kSetupExit_Success) {
        CleanupInstallFiles();
        return code;
    }
    StartAnalyticsEventThread(CAnalyticsClient::kEvent_DownloaderInstalled);
    const int code = RunInstaller();
    CleanupInstallFiles();
    return code;
}

int CSilentSetup::CheckInstallPath()
{
    // With --dir the folder is made absolute, otherwise the program-files folder is used; either
    // way a separator is then appended so ProductFolder can add the subfolder directly.
    const std::string dir = m_arguments.installDir.empty() ? Narrow(GetProgramFilesFolder())
                                                           : AbsoluteFolder(m_arguments.installDir);
    m_installPath = WithTrailingSeparator(Wide(dir));
    Step("install folder: " + Narrow(m_installPath));
    bool exists = false;
    if (!IsInstallPathUsable(m_installPath, exists))
        return Fail(kSetupExit_PathNotUsable, "install folder " + Narrow(m_installPath) +
                                                  " is not usable: its parent folder is missing");
    // Tests the product folder itself (the install folder plus the configuration's subfolder) for
    // creation and writing.
    if (!ProbeFolderWritable(ProductFolder()))
        return Fail(kSetupExit_PathNotUsable,
                    "product folder " + Narrow(ProductFolder()) + " cannot be created or written");
    return kSetupExit_Success;
}

int CSilentSetup::CheckDownloadUrl()
{
    m_downloadUrl = m_languages.GetDownloadUrl();
    if (m_downloadUrl.empty())
        return Fail(kSetupExit_BadConfiguration, "the configuration gives no download URL");
    // The digest key depends on the system's word size; Download reads the same key, so both see
    // the same digest.
    const std::wstring digest =
        m_languages.GetUrlValue(IsOs64Bit() ? L"STR_DOWN_SHA256_X64" : L"STR_DOWN_SHA256");
    if (!MayDownload(m_downloadUrl, digest))
        return Fail(kSetupExit_BadConfiguration, "download refused: " + Narrow(m_downloadUrl) +
                                                     " is plain http and the configuration gives no SHA-256 "
                                                     "to check it");
    return kSetupExit_Success;
}

int CSilentSetup::CheckFreeSpace()
{
    Step("checking free space");
    // The remote size feeds both space tests. The install folder and the work folder that receives
    // the download are checked separately, as they can lie on different volumes.
    const int size = GetRemoteFileSize(m_downloadUrl);
    const int sizeMB = InstallerSizeMB(size);
    uint32_t freeMB = 0;
    uint32_t workFreeMB = 0;
    // An unknown free size counts as too little, so the run ends with exit code 12.
    if (!GetDiskFreeMB(m_installPath, freeMB))
        return Fail(kSetupExit_NotEnoughSpace, "free space of " + Narrow(m_installPath) + " unknown");
    if (!GetDiskFreeMB(m_environment.WorkFolder(), workFreeMB))
        return Fail(kSetupExit_NotEnoughSpace,
                    "free space of " + Narrow(m_environment.WorkFolder()) + " unknown");
    if (!HasEnoughSpace(freeMB, size))
        return Fail(kSetupExit_NotEnoughSpace, "not enough free space in " + Narrow(m_installPath) + ": " +
                                                   std::to_string(RequiredFreeMB(sizeMB)) + " MB needed, " +
                                                   std::to_string(freeMB) + " MB free");
    if (!HasEnoughWorkSpace(workFreeMB, size))
        return Fail(kSetupExit_NotEnoughSpace,
                    "not enough free space for the download in " + Narrow(m_environment.WorkFolder()) + ": " +
                        std::to_string(sizeMB) + " MB needed, " + std::to_string(workFreeMB) + " MB free");
    return kSetupExit_Success;
}

int CSilentSetup::Download()
{
    Step("downloading " + Narrow(m_downloadUrl));
    DownloadParam param;
    param.nDownloadThread = CInstallerWnd::kDownloadThreads;
    param.pUserData = this;
    param.strDownloadUrl = m_downloadUrl;
    param.strSavePath = InstallerFile();
    // Preset to a failure so that, if no finish event arrives, the download counts as failed.
    m_downloadResult = kDownloadResult_BadParam;
    // OnDownloadEvent receives this object as its context and stores the finish event's result
    // code, which is read right after this call.
    HttpDownload(param, &CSilentSetup::OnDownloadEvent);

    DownloadFailure failure = kFailure_Network;
    if (m_downloadResult != kDownloadResult_Ok) {
        // failure keeps its preset kFailure_Network unless DownloadFailureOf sets another one.
        // Disk-full and write failures name the work folder; the rest name the URL.
        DownloadFailureOf(m_downloadResult, failure);
        const std::string work = Narrow(m_environment.WorkFolder());
        switch (failure) {
        case kFailure_DiskFull:
            return Fail(SetupExitCodeOf(failure), "download failed: no space left on the volume of " + work);
        case kFailure_CannotWrite:
            return Fail(SetupExitCodeOf(failure), "download failed: cannot write to " + work);
        default:
            return Fail(SetupExitCodeOf(failure), "download failed: " + Narrow(m_downloadUrl));
        }
    }
    Step("download finished: " + Narrow(InstallerFile()));

    const std::wstring expected =
        m_languages.GetUrlValue(IsOs64Bit() ? L"STR_DOWN_SHA256_X64" : L"STR_DOWN_SHA256");
    // Only an https download may come without a digest: the check before the download saw to that.
    if (expected.empty() && !IsPlainHttpUrl(m_downloadUrl))
        return kSetupExit_Success;
    const std::wstring actual = FileSha256(InstallerFile());
    if (!SameDigest(expected, actual))
        return Fail(SetupExitCodeOf(kFailure_DigestMismatch),
                    "downloaded installer does not match its digest: expected " + Narrow(expected) +
                        ", got " + Narrow(actual));
    Step("digest verified");
    return kSetupExit_Success;
}

void CSilentSetup::OnDownloadEvent(int event, int a, int b, void* context)
{
    auto* setup = static_cast<CSilentSetup*>(context);
    if (event == kDownload_Finish) {
        // On a finish event a carries the result code; on progress events a is the amount done and
        // b the total.
        setup->m_downloadResult = a;
        return;
    }
    if (event != kDownload_Progress || b <= 0)
        return;
    // Progress events come from the range threads one at a time; a line per tenth is enough.
    const int tenth = static_cast<int>(static_cast<int64_t>(a) * 10 / b);
    // Prints only when the tenth grows, starting at 0 because m_lastTenth starts at -1. Tenth 10
    // is never printed, so the last progress line is 90 %.
    if (tenth <= setup->m_lastTenth || tenth >= 10)
        return;
    setup->m_lastTenth = tenth;
    std::fprintf(setup->m_out, "setup: downloaded %d %%\n", tenth * 10);
    std::fflush(setup->m_out);
}

int CSilentSetup::RunInstaller()
{
    // Runs before the installer so that no running copy of the product holds files; finding no
    // such process is not an error.
    EndRunningProduct();
    const std::wstring folder = ProductFolder();
    plat::CreateDirectoryTree(folder);
    WriteDomainFile();
    // A progress file left from an earlier run is removed so the installer starts with none.
    if (FileExists(ProgressFile()))
        plat::DeleteFile(ProgressFile());

    Step("running the installer");
    uint32_t exitCode = 0;
    if (!CInstallerWnd::RunInstallerAndWait(InstallerFile(), m_installPath, ProgressFile(), &exitCode))
        return Fail(SetupExitCodeOf(kFailure_InstallerNotStarted),
                    "installer " + Narrow(InstallerFile()) + " could not be started");
    // The installer started but ended with a non-zero code; Fail puts that code into the message
    // and the log.
    if (exitCode != 0)
        return Fail(kSetupExit_InstallerFailed,
                    "installer failed with exit code " + std::to_string(exitCode));
    StartAnalyticsEventThread(CAnalyticsClient::kEvent_InstalledSucceed);
    Step("installed into " + Narrow(folder));
    return kSetupExit_Success;
}

void CSilentSetup::EndRunningProduct()
{
    uint32_t processId = 0;
    if (!FindProcessByName(m_languages.GetExeName(), processId))
        return;
    // No one to ask: the program would hold files the installer must replace.
    Step("ending the running " + Narrow(m_languages.GetExeName()) + " (process " + std::to_string(processId) +
         ")");
    KillProcessById(processId);
}

void CSilentSetup::WriteDomainFile()
{
    const std::string code = WideToNarrow(m_languages.GetDomainCode());
    if (!code.empty())
        plat::WriteFileBytes(ProductFolder() + L"domain", code.data(), code.size());
}

void CSilentSetup::CleanupInstallFiles()
{
    CInstallerWnd::KillSilentInstallProcess();
    plat::DeleteFile(InstallerFile());
    plat::DeleteFile(ProgressFile());
}

void CSilentSetup::Step(const std::string& text)
{
    LOG_INFO("silent: %s", text.c_str());
    std::fprintf(m_out, "setup: %s\n", text.c_str());
    std::fflush(m_out);
}

int CSilentSetup::Fail(int exitCode, const std::string& text)
{
    LOG_INFO("ERR:silent: %s (exit code %d)", text.c_str(), exitCode);
    std::fprintf(m_err, "setup: error: %s\nsetup: details are in the log file %s\n", text.c_str(),
                 Narrow(LogFile()).c_str());
    std::fflush(m_err);
    return exitCode;
}

std::wstring CSilentSetup::LogFile() const
{
    // Uses the same absolute form Run passed to InitLog, so the path in error messages names the
    // file actually written.
    if (!m_arguments.logFile.empty())
        return Wide(AbsoluteFolder(m_arguments.logFile));
    return m_environment.WorkFolder() + L"Log" + plat::kPathSeparator + L"valtrix_down.log";
}

std::wstring CSilentSetup::ProductFolder() const
{
    return m_installPath + m_languages.GetInstallSubFolder();
}

std::wstring CSilentSetup::InstallerFile() const
{
    // The download and the progress file both live in the work folder, which is why CheckFreeSpace
    // also checks that folder's free space.
    return m_environment.WorkFolder() + L"valtrix-download.exe";
}

std::wstring CSilentSetup::ProgressFile() const
{
    return m_environment.WorkFolder() + L"temp.progress";
}
