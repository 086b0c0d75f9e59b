#pragma once

#include <cstdint>
#include <string>

// The installer window's decisions that need no window: names, paths, command lines, numbers and
// message texts. The window calls these; tests check them without one.

// The per-session lock name of a program file: its file name without the folder and without the
// last extension (a dot inside a folder name does not count).
std::wstring InstanceLockName(const std::wstring& programPath);

// Whether the installer may be pointed at this folder: true when it exists, and also when only
// its last part is missing; false when a parent is missing or a file stands in the way.
// exists tells whether the folder itself is there.
bool IsInstallPathUsable(const std::wstring& path, bool& exists);

// The path with the native separator appended when it does not end with one.
std::wstring WithTrailingSeparator(const std::wstring& path);

// The silent installer's command line, beginning with one blank.
std::wstring BuildInstallerCommandLine(const std::wstring& installPath, const std::wstring& progressFile);

// How many bytes of the progress file are looked at.
inline constexpr size_t kProgressFileBytes = 10;

// The leading decimal integer of the progress file's first bytes (blanks and a sign allowed);
// 0 without digits.
int ParseInstallProgress(const std::string& bytes);

// Reads the progress file; false when it cannot be opened.
bool ReadInstallProgressFile(const std::wstring& path, int& percent);

// The bar's value for the installer's own percent: the download share plus the rest scaled,
// truncated towards zero, kept within 0 to 100 whatever the installer writes.
int OverallInstallProgress(int downloadShare, int installerPercent);

// A percentage kept within 0 to 100.
int ClampPercent(int percent);

// Keeps the bar from moving back when the downloader takes back the bytes of a failed range:
// a count below the mark becomes mark + 10, then at most the file size. Returns the count shown.
int AdvanceDownloadMark(int& mark, int written, int fileSize);

// The download's part of the bar for the count shown; fileSize must not be 0.
int DownloadPercent(int shown, int fileSize, int downloadShare);

// Free space the download needs: three times the installer's size.
inline int64_t RequiredFreeMB(int64_t installerMB)
{
    return installerMB * 3;
}
// Whether the free space allows the download.
bool HasEnoughSpace(uint32_t freeMB, int installerBytes);
// Whether the working folder's volume can hold the download itself.
bool HasEnoughWorkSpace(uint32_t freeMB, int installerBytes);

// Whether files can be made in the folder: it is created with its missing parents, a probe file
// is written there and removed, and the folders made for the probe are removed again.
bool ProbeFolderWritable(const std::wstring& folder);
// The installer's size in whole megabytes.
inline int InstallerSizeMB(int installerBytes)
{
    return installerBytes >> 20;
}

// "<storage text> <3 x size> <unit>"; the unit is "MB" when the localized one is empty.
std::wstring FormatStorageMessage(const std::wstring& storageText, int installerMB, const std::wstring& unit);

// "<text> <required MB> <unit>"; the unit is "MB" when the localized one is empty.
std::wstring FormatSpaceMessage(const std::wstring& text, int64_t requiredMB, const std::wstring& unit);

// The network failure box's text: the error, a blank line, the hint on the three buttons.
std::wstring FormatDownloadFailedMessage(const std::wstring& networkError, const std::wstring& operateTip);

// Why a download gave no installer that may be run; each cause has its own message.
enum DownloadFailure : int
{
    kFailure_Network = 0,
    kFailure_DiskFull = 1,
    kFailure_CannotWrite = 2,
    kFailure_DigestMismatch = 3,
    kFailure_InstallerNotStarted = 4,
};

// The failure a download's end result stands for; false for success and for bad parameters,
// which ask the user nothing.
bool DownloadFailureOf(int result, DownloadFailure& failure);

// The text key of a failure's message (the folder of STR_CANNOT_WRITE is filled in by the caller).
const wchar_t* FailureTextKey(DownloadFailure failure);

// The text with every whole occurrence of an upper-case placeholder word (FOLDER, LOGFILE, CODE)
// replaced by the value.
std::wstring FillWord(const std::wstring& text, const std::wstring& word, const std::wstring& value);

// A failure box's text: the cause, the line naming the log file, a blank line, the hint on the
// buttons.
std::wstring FormatFailureMessage(const std::wstring& cause, const std::wstring& logLine,
                                  const std::wstring& buttonsTip);

// Whether the URL names plain http (the scheme's case does not count).
bool IsPlainHttpUrl(const std::wstring& url);

// Whether the text is a SHA-256 digest: 64 hexadecimal digits, blanks around them allowed.
bool IsSha256Digest(const std::wstring& text);

// Whether a download may start: over plain http anyone on the path can swap the file, so only a
// digest to check it against makes it safe to run.
bool MayDownload(const std::wstring& url, const std::wstring& digest);

// Message box flags with the right-to-left reading, alignment and foreground bits added when asked.
uint32_t MessageBoxFlags(uint32_t flags, bool rightToLeft);

// "50 %" for 50.
std::wstring FormatPercentLabel(int percent);

// The value the bar holds for a shown percent: mirrored for right-to-left languages, whose bar
// fills from the right.
inline int BarValue(int percent, bool rightToLeft)
{
    return rightToLeft ? 100 - percent : percent;
}

// The banner picture of a language folder: "<work>language/<folder>/pr_<n>.png".
std::wstring BannerPath(const std::wstring& workFolder, const std::wstring& languageFolder, int n);

// The next banner counter after a tick that did (or did not) find its picture.
inline int NextBannerCounter(int counter, bool shown)
{
    return shown ? counter + 1 : 1;
}
