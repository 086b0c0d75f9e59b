/*
 * File-system wrappers over the wide-character Win32 and C runtime calls. Each one refuses an
 * empty path before touching the system, and returns false, null or empty on failure rather than
 * raising. The module path can be overridden through a mutex-guarded string, which GetModulePath
 * returns whenever it is not empty.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <mutex>

#include "platform/System.h"
#include "platform/Text.h"
#include "platform/win32/Win32.h"

namespace plat {

namespace {
std::mutex g_moduleLock;
std::wstring g_modulePathOverride;

bool IsDirectory(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
} // namespace

// A non-empty override always wins over the real executable path.
std::wstring GetModulePath()
{
    {
        std::lock_guard<std::mutex> lock(g_moduleLock);
        if (!g_modulePathOverride.empty())
            return g_modulePathOverride;
    }
    // Long paths need more than MAX_PATH; a full buffer means the name was cut.
    std::wstring buffer(MAX_PATH, L'\0');
    // Starts at 260 characters and doubles until the name fits (260, 520, 1040, ...); gives up
    // with an empty string once the buffer reaches 32768.
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

uint32_t GetFileAttributes(const std::wstring& path)
{
    if (path.empty())
        return kInvalidFileAttributes;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return kInvalidFileAttributes;
    // Reduces every existing path to either a directory or a normal file.
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kFileAttribute_Directory : kFileAttribute_Normal;
}

bool CreateDirectory(const std::wstring& path)
{
    return !path.empty() && CreateDirectoryW(path.c_str(), nullptr) != FALSE;
}

bool DeleteFile(const std::wstring& path)
{
    // Deletes only an existing non-directory; a missing path, an empty path or a directory all
    // give false.
    if (GetFileAttributes(path) != kFileAttribute_Normal)
        return false;
    return DeleteFileW(path.c_str()) != FALSE;
}

FilePtr OpenFile(const std::wstring& path, const char* mode)
{
    // Directories are turned away before opening, and the narrow UTF-8 mode string is widened for
    // _wfopen.
    if (path.empty() || !mode || IsDirectory(path))
        return nullptr;
    return FilePtr(_wfopen(path.c_str(), Utf8ToWide(mode).c_str()));
}

FilePtr OpenFileForAppend(const std::wstring& path)
{
    if (path.empty() || IsDirectory(path))
        return nullptr;
    // Shared for reading and writing, and for renaming and deleting, as the file is on Linux.
    const HANDLE handle =
        CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    // Once this succeeds the descriptor owns the handle, so only the descriptor is closed later;
    // on failure the handle is closed here instead.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FilePtr file(_fdopen(fd, "ab"));
    if (!file)
        _close(fd);
    return file;
}

bool MoveFile(const std::wstring& from, const std::wstring& to)
{
    // An existing target is replaced instead of making the move fail.
    return !from.empty() && !to.empty() &&
           MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

namespace test {
void SetModulePath(const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(g_moduleLock);
    g_modulePathOverride = path;
}
} // namespace test

} // namespace plat
