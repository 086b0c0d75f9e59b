/*
 * Linux file-system helpers that take wide-string paths. Each converts the path to UTF-8, calls
 * POSIX or C stdio, and maps the result to the platform's attribute flags and error codes. A test
 * override, guarded by a mutex, can replace the executable path that GetModulePath reports.
 * GetFileAttributes tells only directories apart from everything else, and DeleteFile and
 * CreateDirectoryTree build on it.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>

#include "platform/System.h"
#include "platform/Text.h"

namespace plat {

namespace {
std::mutex g_moduleLock;
std::wstring g_modulePathOverride;

std::string Narrow(const std::wstring& path) { return WideToUtf8(path); }
} // namespace

std::wstring GetModulePath()
{
    {
        std::lock_guard<std::mutex> lock(g_moduleLock);
        // An empty override means none is set, so the real executable link is read.
        if (!g_modulePathOverride.empty())
            return g_modulePathOverride;
    }
    char buffer[PATH_MAX];
    // readlink writes no terminator, so n alone bounds the text. A failure or an empty result
    // gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return Utf8ToWide(std::string_view(buffer, static_cast<size_t>(n)));
}

uint32_t GetFileAttributes(const std::wstring& path)
{
    if (path.empty())
        return kInvalidFileAttributes;
    struct stat st {};
    if (stat(Narrow(path).c_str(), &st) != 0)
        return kInvalidFileAttributes;
    // Anything that is not a directory, including devices and sockets, is reported as a normal
    // file.
    return S_ISDIR(st.st_mode) ? kFileAttribute_Directory : kFileAttribute_Normal;
}

bool CreateDirectory(const std::wstring& path)
{
    return !path.empty() && mkdir(Narrow(path).c_str(), 0755) == 0;
}

int CreateDirectoryTree(const std::wstring& path)
{
    if (path.empty())
        return kError_PathNotFound;
    if (GetFileAttributes(path) == kFileAttribute_Directory)
        return kError_AlreadyExists;
    std::string narrow = Narrow(path);
    // Every separator and the string end mark a prefix to check. For "/a/b" the prefixes are "/a"
    // and then "/a/b"; starting at index 1 skips the empty prefix before a leading separator.
    for (size_t i = 1; i <= narrow.size(); ++i) {
        if (i < narrow.size() && narrow[i] != kPathSeparatorA)
            continue;
        const std::string part = narrow.substr(0, i);
        struct stat st {};
        if (stat(part.c_str(), &st) == 0) {
            // A prefix that exists as a file makes the rest of the tree impossible to create.
            if (!S_ISDIR(st.st_mode))
                return kError_PathNotFound;
            continue;
        }
        // EEXIST is tolerated, for example when the directory appears between the stat and the
        // mkdir.
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return errno == EACCES ? kError_AccessDenied : kError_PathNotFound;
    }
    // The final check confirms that the whole path really is a directory now.
    return GetFileAttributes(path) == kFileAttribute_Directory ? kError_Success : kError_PathNotFound;
}

bool DeleteFile(const std::wstring& path)
{
    // Only existing non-directories are unlinked; missing paths and folders return false.
    if (GetFileAttributes(path) != kFileAttribute_Normal)
        return false;
    return unlink(Narrow(path).c_str()) == 0;
}

FilePtr OpenFile(const std::wstring& path, const char* mode)
{
    if (path.empty() || !mode)
        return nullptr;
    const std::string narrow = Narrow(path);
    // fopen happily opens a folder for reading; callers always mean a file.
    struct stat st {};
    if (stat(narrow.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return nullptr;
    return FilePtr(std::fopen(narrow.c_str(), mode));
}

bool ListFolder(const std::wstring& folder, std::vector<std::wstring>& names)
{
    names.clear();
    // An empty folder name lists the current directory.
    DIR* dir = opendir(folder.empty() ? "." : Narrow(folder).c_str());
    if (dir == nullptr)
        return false;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        // The dot entries are skipped. The names come in readdir order, unsorted.
        if (name != "." && name != "..")
            names.push_back(Utf8ToWide(name));
    }
    closedir(dir);
    return true;
}

bool GetOpenFileSize(std::FILE* file, uint64_t& size)
{
    struct stat st {};
    // Only regular files report a size. For pipes, devices or failures the output is left
    // untouched.
    if (file == nullptr || fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

FilePtr OpenFileForAppend(const std::wstring& path)
{
    if (path.empty())
        return nullptr;
    // O_APPEND makes every write land at the end of the file. New files get mode 0644, reduced by
    // the umask.
    const int fd = open(Narrow(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    FilePtr file(fdopen(fd, "ab"));
    // If fdopen fails no stream owns the descriptor, so it is closed here.
    if (!file)
        close(fd);
    return file;
}

bool MoveFile(const std::wstring& from, const std::wstring& to)
{
    return !from.empty() && !to.empty() && std::rename(Narrow(from).c_str(), Narrow(to).c_str()) == 0;
}

namespace test {
void SetModulePath(const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(g_moduleLock);
    g_modulePathOverride = path;
}
} // namespace test

} // namespace plat
