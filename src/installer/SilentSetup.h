#pragma once

#include <cstdio>
#include <string>

#include "config/InstallEnvironment.h"
#include "config/LanguageManager.h"
#include "installer/InstallFlow.h"
#include "installer/SetupArguments.h"

// The install flow without a window, for administrators: the window's checks, download, digest
// and installer run in order, one line per step on the terminal, no question and no dialog; the
// outcome is the exit code.
class CSilentSetup
{
public:
    CSilentSetup(const SetupArguments& arguments, std::FILE* out, std::FILE* err);

    // Runs the whole installation and returns its SetupExitCode.
    int Run();

private:
    int CheckInstallPath();
    int CheckDownloadUrl();
    int CheckFreeSpace();
    int Download();
    int RunInstaller();
    void WriteDomainFile();
    void EndRunningProduct();
    void CleanupInstallFiles();
    static void OnDownloadEvent(int event, int a, int b, void* context);

    // One step on the terminal and in the log.
    void Step(const std::string& text);
    // One failure on the terminal and in the log, then its exit code.
    int Fail(int exitCode, const std::string& text);

    std::wstring LogFile() const;
    std::wstring ProductFolder() const;
    std::wstring InstallerFile() const;
    std::wstring ProgressFile() const;

    SetupArguments m_arguments;
    std::FILE* m_out;
    std::FILE* m_err;
    LanguageManager m_languages;
    CInstallEnvironment m_environment;
    std::wstring m_installPath;
    std::wstring m_downloadUrl;
    int m_downloadResult = 0;
    int m_lastTenth = -1;
};
