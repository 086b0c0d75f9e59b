/*
 * Holds the installer window's decisions that need no window: the lock name, path checks, the
 * silent installer's command line, progress arithmetic, free-space and write checks, failure keys
 * and message texts, and the rule on when a download may start. Each function works only on its
 * arguments and the platform calls it makes, so any one can be called alone. The progress path
 * runs from ReadInstallProgressFile through ParseInstallProgress into OverallInstallProgress.
 * During the download, AdvanceDownloadMark feeds DownloadPercent. IsPlainHttpUrl and
 * IsSha256Digest together make up MayDownload.
 */
#include "installer/InstallFlow.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "net/DownloadParam.h"
#include "platform/Dialog.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/Types.h"

namespace {

constexpr wchar_t kSeparator = plat::kPathSeparator;

bool IsFolder(const std::wstring& path)
{
    // Asks for the attributes of the "." entry inside the path rather than of the path itself, so
    // the answer concerns a folder that can be entered.
    return plat::GetFileAttributes(path + kSeparator + L".") != plat::kInvalidFileAttributes;
}

std::wstring WithoutTrailingSeparator(const std::wstring& path)
{
    if (!path.empty() && path.back() == kSeparator)
        return path.substr(0, path.size() - 1);
    return path;
}

} // namespace

std::wstring InstanceLockName(const std::wstring& programPath)
{
    // The name begins after the last separator and ends at the last dot only if that dot lies in
    // the file name. With a folder x.y holding setup, the dot is before begin, so the name is
    // "setup" rather than a cut-off folder name.
    const size_t slash = programPath.rfind(kSeparator);
    const size_t begin = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = programPath.rfind(L'.');
    const size_t end = (dot == std::wstring::npos || dot < begin) ? programPath.size() : dot;
    return programPath.substr(begin, end - begin);
}

bool IsInstallPathUsable(const std::wstring& path, bool& exists)
{
    // Cleared first, so every false return leaves exists false.
    exists = false;
    const std::wstring folder = WithoutTrailingSeparator(path);
    if (IsFolder(folder)) {
        exists = true;
        return true;
    }
    // A missing folder and a missing parent look alike here; the parent tells them apart.
    const size_t slash = folder.rfind(kSeparator);
    // A bare name with no separator lives in the current folder, so that folder decides.
    if (slash == std::wstring::npos)
        return IsFolder(L".");
    const std::wstring parent = folder.substr(0, slash);
    // An empty parent means the path is a separator plus one name, so it sits at the root and
    // counts as usable.
    return parent.empty() || IsFolder(parent);
}

std::wstring WithTrailingSeparator(const std::wstring& path)
{
    if (!path.empty() && path.back() == kSeparator)
        return path;
    return path + kSeparator;
}

std::wstring BuildInstallerCommandLine(const std::wstring& installPath, const std::wstring& progressFile)
{
    return L" /verysilent /valtrix_down /wait_run /path=\"" + installPath + L"\" /progress=\"" +
           progressFile + L"\"";
}

int ParseInstallProgress(const std::string& bytes)
{
    // One extra zero byte, so strtol always meets a terminator even when all ten bytes are digits.
    char buffer[kProgressFileBytes + 1] = {};
    std::copy_n(bytes.data(), std::min(bytes.size(), kProgressFileBytes), buffer);
    return static_cast<int>(std::strtol(buffer, nullptr, 10));
}

bool ReadInstallProgressFile(const std::wstring& path, int& percent)
{
    // The file is opened in binary mode, so the bytes reach the parser unchanged.
    plat::FilePtr file = plat::OpenFile(path, "rb");
    if (!file)
        return false;
    char buffer[kProgressFileBytes] = {};
    // Up to kProgressFileBytes bytes are read; a short or empty file gives fewer, and an empty one
    // parses as 0.
    const size_t got = std::fread(buffer, 1, kProgressFileBytes, file.get());
    percent = ParseInstallProgress(std::string(buffer, got));
    return true;
}

int ClampPercent(int percent)
{
    return std::clamp(percent, 0, 100);
}

int OverallInstallProgress(int downloadShare, int installerPercent)
{
    // Widened: a progress file may hold any number up to ten digits.
    const int64_t overall =
        downloadShare + static_cast<int64_t>(100 - downloadShare) * installerPercent / 100;
    // Example: a share of 90 and an installer at 50 gives 90 + 10 * 50 / 100 = 95. A huge or
    // negative installer value is clamped to 100 or 0 here rather than wrapping.
    return static_cast<int>(std::clamp<int64_t>(overall, 0, 100));
}

int AdvanceDownloadMark(int& mark, int written, int fileSize)
{
    // Example: with mark 500, size 1000 and written 300, the count becomes 510. With mark 995 and
    // written 900, it would be 1005 and is then cut to 1000.
    if (written < mark)
        written = mark + 10;
    written = std::min(written, fileSize);
    mark = written;
    return written;
}

int DownloadPercent(int shown, int fileSize, int downloadShare)
{
    // Worked in double and truncated: 500 of 1000 bytes with a share of 90 gives 45.
    return static_cast<int>(static_cast<double>(shown) / fileSize * downloadShare);
}

bool HasEnoughSpace(uint32_t freeMB, int installerBytes)
{
    // Example: a 104857600-byte installer is 100 MB, so at least 300 MB must be free. freeMB is
    // widened so that the comparison is made in signed 64 bits.
    return static_cast<int64_t>(freeMB) >= RequiredFreeMB(InstallerSizeMB(installerBytes));
}

bool HasEnoughWorkSpace(uint32_t freeMB, int installerBytes)
{
    return static_cast<int64_t>(freeMB) >= InstallerSizeMB(installerBytes);
}

bool ProbeFolderWritable(const std::wstring& folder)
{
    // The folders that do not exist yet, deepest first: made for the probe, removed after it.
    std::vector<std::wstring> made;
    // Anything already there (a folder, or a file in the way) is never among them.
    for (std::wstring path = WithoutTrailingSeparator(folder);
         !path.empty() && plat::GetFileAttributes(path) == plat::kInvalidFileAttributes;) {
        made.push_back(path);
        const size_t slash = path.rfind(kSeparator);
        if (slash == std::wstring::npos)
            break;
        path = path.substr(0, slash);
    }
    const int created = plat::CreateDirectoryTree(WithoutTrailingSeparator(folder));
    // A folder that is already there counts the same as one just made.
    bool writable = created == plat::kError_Success || created == plat::kError_AlreadyExists;
    if (writable) {
        const std::wstring probe = WithTrailingSeparator(folder) + L".valtrix-write-probe";
        writable = plat::WriteFileBytes(probe, "probe", 5);
        // The probe is removed whether or not the write succeeded.
        plat::DeleteFile(probe);
    }
    // Removal runs deepest first, so each folder is emptied of its child before its own turn.
    // Errors are dropped, so a folder that cannot be removed simply stays.
    for (const std::wstring& path : made) {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(plat::WideToUtf8(path)), ignored);
    }
    return writable;
}

std::wstring FormatSpaceMessage(const std::wstring& text, int64_t requiredMB, const std::wstring& unit)
{
    // Example: "Need", 300 and an empty unit give "Need 300 MB".
    return text + L" " + std::to_wstring(requiredMB) + L" " + (unit.empty() ? std::wstring(L"MB") : unit);
}

std::wstring FormatStorageMessage(const std::wstring& storageText, int installerMB, const std::wstring& unit)
{
    return FormatSpaceMessage(storageText, RequiredFreeMB(installerMB), unit);
}

std::wstring FormatDownloadFailedMessage(const std::wstring& networkError, const std::wstring& operateTip)
{
    return networkError + L"\n\n" + operateTip;
}

bool DownloadFailureOf(int result, DownloadFailure& failure)
{
    // Results not listed here return false and leave failure untouched.
    switch (result) {
    case kDownloadResult_NoFileSize:
    case kDownloadResult_ContentFailed:
        failure = kFailure_Network;
        return true;
    case kDownloadResult_DiskFull:
        failure = kFailure_DiskFull;
        return true;
    case kDownloadResult_CannotWrite:
        failure = kFailure_CannotWrite;
        return true;
    default:
        return false;
    }
}

const wchar_t* FailureTextKey(DownloadFailure failure)
{
    switch (failure) {
    case kFailure_DiskFull:
        return L"STR_DISK_FULL";
    case kFailure_CannotWrite:
        return L"STR_CANNOT_WRITE";
    case kFailure_DigestMismatch:
        return L"STR_DIGEST_MISMATCH";
    case kFailure_InstallerNotStarted:
        return L"STR_INSTALLER_NOT_STARTED";
    // kFailure_Network and any value not listed share the network text.
    default:
        return L"STR_NETWORK_ERROR";
    }
}

std::wstring FillWord(const std::wstring& text, const std::wstring& word, const std::wstring& value)
{
    // An empty word would match at every position, so the text is returned unchanged instead.
    if (word.empty())
        return text;
    std::wstring out = text;
    // The search resumes after the inserted value, so a value that contains the word is not
    // replaced again and cannot loop.
    for (size_t at = out.find(word); at != std::wstring::npos; at = out.find(word, at + value.size()))
        out.replace(at, word.size(), value);
    return out;
}

std::wstring FormatFailureMessage(const std::wstring& cause, const std::wstring& logLine,
                                  const std::wstring& buttonsTip)
{
    return cause + L"\n" + logLine + L"\n\n" + buttonsTip;
}

bool IsPlainHttpUrl(const std::wstring& url)
{
    static const std::wstring kScheme = L"http://";
    const size_t begin = url.find_first_not_of(L" \t");
    // Leading blanks and tabs are skipped. Anything shorter than the scheme after them is not
    // plain http.
    if (begin == std::wstring::npos || url.size() - begin < kScheme.size())
        return false;
    for (size_t i = 0; i < kScheme.size(); ++i) {
        if (static_cast<wchar_t>(std::towlower(url[begin + i])) != kScheme[i])
            return false;
    }
    return true;
}

bool IsSha256Digest(const std::wstring& text)
{
    const size_t begin = text.find_first_not_of(L" \t\r\n");
    if (begin == std::wstring::npos)
        return false;
    // This is only reached after begin was found, so find_last_not_of also finds a character and
    // end never wraps.
    const size_t end = text.find_last_not_of(L" \t\r\n") + 1;
    if (end - begin != 64)
        return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(begin),
                       text.begin() + static_cast<std::ptrdiff_t>(end),
                       [](wchar_t c) { return std::iswxdigit(c); });
}

bool MayDownload(const std::wstring& url, const std::wstring& digest)
{
    // Any scheme other than plain http may always start. Plain http may start only with text
    // shaped like a digest; whether it matches is checked elsewhere.
    return !IsPlainHttpUrl(url) || IsSha256Digest(digest);
}

uint32_t MessageBoxFlags(uint32_t flags, bool rightToLeft)
{
    if (!rightToLeft)
        return flags;
    return flags | plat::kMB_RtlReading | plat::kMB_Right | plat::kMB_SetForeground;
}

std::wstring FormatPercentLabel(int percent)
{
    return std::to_wstring(percent) + L" %";
}

std::wstring BannerPath(const std::wstring& workFolder, const std::wstring& languageFolder, int n)
{
    // The work folder is joined without a separator, so it must already end with one.
    return workFolder + L"language" + kSeparator + languageFolder + kSeparator + L"pr_" + std::to_wstring(n) +
           L".png";
}
