#pragma once

#include <string>
#include <vector>

// The setup program's command line. Without arguments it shows its window; with --silent (or /S)
// it installs unattended and ends with one of the exit codes below.

// Exit codes of an unattended run, one per outcome.
enum SetupExitCode : int
{
    kSetupExit_Success = 0,
    kSetupExit_NotElevated = 3,
    kSetupExit_BadArguments = 10,
    kSetupExit_PathNotUsable = 11,
    kSetupExit_NotEnoughSpace = 12,
    kSetupExit_Network = 13,
    kSetupExit_LocalWrite = 14,
    kSetupExit_DigestMismatch = 15,
    kSetupExit_InstallerFailed = 16,
    kSetupExit_BadConfiguration = 17,
    kSetupExit_AlreadyRunning = 255,
};

enum DownloadFailure : int;

// The exit code of a download that ended with this failure.
int SetupExitCodeOf(DownloadFailure failure);

struct SetupArguments
{
    bool silent = false;
    bool help = false;
    // Empty: the default folder.
    std::string installDir;
    // Empty: the log in the working folder.
    std::string logFile;
    // A locale name ("de", "pt_BR"); empty: the user's own language.
    std::string language;
    // Why the arguments were refused; empty when they were not.
    std::string error;
};

// Reads the arguments after the program name. The customary /S and /D=PATH are taken as --silent
// and --dir PATH; /D= must come last and takes the rest of the line, blanks included.
SetupArguments ParseSetupArguments(const std::vector<std::string>& args);

// The text --help prints.
std::string SetupUsageText(const std::string& programName);
