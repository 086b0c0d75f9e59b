/*
 * Turns the setup program's command-line words into a SetupArguments record, maps a download
 * failure to the exit code an unattended run ends with, and builds the --help text.
 * ParseSetupArguments walks the words once and stops at the first refusal, then checks how the
 * options combine; TakeValue handles the three named options that carry a value.
 */
#include "installer/SetupArguments.h"

#include "installer/InstallFlow.h"
#include "platform/System.h"

namespace {

// "--name=value" or "--name value": the value, and whether the option matched at all.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value,
               std::string& error)
{
    const std::string& arg = args[i];
    // Accepts "--dir=/opt" (the value after the equals sign) or "--dir" followed by a separate
    // word; "--directory" matches neither form and falls through to false.
    if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
    } else if (arg == name) {
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            // Returns true even with an error, because the option was recognised: the caller's
            // chain of TakeValue calls stops, and the loop then ends on the error.
            return true;
        }
        // Moves i past the value so the caller's loop does not read it again as an argument.
        value = args[++i];
    } else {
        return false;
    }
    if (value.empty())
        error = name + " needs a value";
    return true;
}

} // namespace

int SetupExitCodeOf(DownloadFailure failure)
{
    switch (failure) {
    case kFailure_DiskFull:
    case kFailure_CannotWrite:
        return kSetupExit_LocalWrite;
    case kFailure_DigestMismatch:
        return kSetupExit_DigestMismatch;
    case kFailure_InstallerNotStarted:
        return kSetupExit_InstallerFailed;
    // Any failure not named above is reported as a network error, exit code 13.
    default:
        return kSetupExit_Network;
    }
}

SetupArguments ParseSetupArguments(const std::vector<std::string>& args)
{
    SetupArguments parsed;
    // The loop condition ends parsing at the first error, so later words are never examined and
    // the first problem is the one reported.
    for (size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h" || arg == "/?") {
            parsed.help = true;
        } else if (arg == "--silent" || arg == "/S") {
            parsed.silent = true;
        } else if (arg.rfind("/D=", 0) == 0) {
            // Deployment tools pass the folder unquoted as the last item.
            parsed.installDir = arg.substr(3);
            // Takes every remaining word, joined by single blanks: "/D=/opt/my" followed by "app"
            // gives "/opt/my app".
            for (++i; i < args.size(); ++i)
                parsed.installDir += " " + args[i];
            if (parsed.installDir.empty())
                parsed.error = "/D= needs a folder";
        } else if (TakeValue(args, i, "--dir", parsed.installDir, parsed.error) ||
                   TakeValue(args, i, "--log", parsed.logFile, parsed.error) ||
                   TakeValue(args, i, "--lang", parsed.language, parsed.error)) {
        } else {
            parsed.error = "unknown argument: " + arg;
        }
    }
    // Help is answered as is, without the combination checks below.
    if (!parsed.error.empty() || parsed.help)
        return parsed;
    // A language the platform maps to id 0 counts as unknown; the --dir/--log check runs only when
    // the language is accepted, so at most one error is set.
    if (!parsed.language.empty() && plat::LanguageIdFromLocale(parsed.language) == 0)
        parsed.error = "unknown language: " + parsed.language;
    else if (!parsed.silent && (!parsed.installDir.empty() || !parsed.logFile.empty()))
        parsed.error = "--dir and --log apply to --silent only";
    return parsed;
}

std::string SetupUsageText(const std::string& programName)
{
    return "Usage: " + programName + R"( [--silent [--dir PATH] [--log FILE]] [--lang CODE]

Without arguments the setup window opens.

  --silent, /S     install without a window and without any question; one line per step is
                   printed, and the exit code tells the outcome
  --dir PATH       install below PATH (default: the program-files folder)
  /D=PATH          the same; must come last, blanks in PATH need no quotes
  --log FILE       write the log to FILE (default: Log/valtrix_down.log in the working folder)
  --lang CODE      use this language (a locale name such as de, fr, pt_BR, zh_TW)
  --help, -h, /?   print this text

A running copy of the product is ended before the installer runs. Unattended runs must be
started as root.

Exit codes:
   0  installed
   3  not started as root
  10  bad arguments
  11  install folder not usable (its parent is missing, or it cannot be written)
  12  not enough free disk space (or the free space could not be learned)
  13  network error during the download
  14  the download could not be written (disk full, no access)
  15  the downloaded file does not match its digest
  16  the installer could not be started or failed (its exit code is printed and logged)
  17  the configuration gives no usable download address
 255  another copy of this setup program is running
)";
}
