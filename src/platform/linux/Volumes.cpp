/*
 * Finds free disk space and the folders for installed programs and for runtime lock files. Each
 * folder comes from a test override, then an environment variable holding an absolute path, then a
 * fixed default, and the test setters and the lookups share one lock for the overrides.
 */
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdlib>
#include <mutex>

#include "platform/System.h"
#include "platform/Text.h"

namespace plat {

namespace {
std::mutex g_foldersLock;
std::wstring g_programFilesOverride;
std::wstring g_runtimeOverride;

bool IsFolder(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The path itself when it is a folder, else the nearest folder above it that exists.
std::string NearestExistingFolder(std::string path)
{
    // Example: for "/data/new/file" when only "/data" exists, the loop trims to "/data/new", then
    // to "/data", and returns it. A cut at position 0 keeps "/", and a relative path with no
    // separator left ends at ".".
    while (!path.empty()) {
        if (IsFolder(path))
            return path;
        const size_t cut = path.find_last_of(kPathSeparatorA);
        if (cut == std::string::npos)
            break;
        path.resize(cut == 0 ? 1 : cut);
        if (path.size() == 1 && path[0] == kPathSeparatorA)
            return path;
    }
    return ".";
}
} // namespace

// Relative values are ignored, and trailing separators are dropped while a lone root is kept:
// "/srv/x//" gives "/srv/x".
std::wstring FolderFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != kPathSeparatorA)
        return {};
    std::wstring folder = Utf8ToWide(value);
    while (folder.size() > 1 && folder.back() == kPathSeparator)
        folder.pop_back();
    return folder;
}

bool GetDiskFreeBytes(const std::wstring& path, uint64_t& freeBytes)
{
    freeBytes = 0;
    if (path.empty())
        return false;
    // A path that does not exist yet is measured on its nearest existing folder.
    const std::string folder = NearestExistingFolder(WideToUtf8(path));
    struct statvfs vfs
    {
    };
    if (statvfs(folder.c_str(), &vfs) != 0)
        return false;
    // f_bfree counts all free blocks, including those kept for the superuser, in units of
    // f_frsize.
    freeBytes = static_cast<uint64_t>(vfs.f_bfree) * static_cast<uint64_t>(vfs.f_frsize);
    return true;
}

std::wstring GetProgramFilesFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_foldersLock);
        if (!g_programFilesOverride.empty())
            return g_programFilesOverride;
    }
    const std::wstring redirected = FolderFromEnvironment(kProgramFilesVariable);
    return redirected.empty() ? std::wstring(L"/opt") : redirected;
}

std::wstring GetRuntimeFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_foldersLock);
        if (!g_runtimeOverride.empty())
            return g_runtimeOverride;
    }
    const std::wstring redirected = FolderFromEnvironment(kRuntimeFolderVariable);
    if (!redirected.empty())
        return redirected;
    // /run/lock is world-writable with the sticky bit on Debian, so root and the user meet there.
    if (IsFolder("/run/lock"))
        return L"/run/lock";
    // This fallback folder is not created here.
    return L"/tmp/valtrix-locks";
}

namespace test {
void SetProgramFilesFolder(const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(g_foldersLock);
    g_programFilesOverride = path;
}

void SetRuntimeFolder(const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(g_foldersLock);
    g_runtimeOverride = path;
}
} // namespace test

} // namespace plat
