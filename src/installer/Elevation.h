#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The setup program always runs as root: started by anyone else, it runs itself again through
// pkexec, with the desktop session handed across (pkexec clears the environment).

// Exit code of a setup program that could not be elevated.
inline constexpr int kExit_NotElevated = 3;

// The arguments of the elevated run: pkexec, env with each session variable, then the program.
std::vector<std::wstring>
BuildElevatedArguments(const std::wstring& program,
                       const std::vector<std::pair<std::string, std::string>>& session);

// One command line that the Windows splitting rules read back as exactly these arguments.
std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments);

// The text shown when pkexec is missing: English, then the UI language's own when it differs.
std::wstring ElevationMissingMessage(uint16_t languageId);

// Whether the entry point should run itself through pkexec: not root, and not switched off with
// SK_SETUP_SKIP_ELEVATION=1 (for test runs as a normal user).
bool NeedsElevation();

// Runs the program through pkexec with root allowed on the user's X display for the run, waits
// for it and returns its exit code; shows the message and returns kExit_NotElevated when pkexec
// cannot be started.
int RunElevated(const std::wstring& program);
