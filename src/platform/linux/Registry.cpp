/*
 * Keeps registry-style string values in the file system. Each key is a folder under a root chosen
 * for the machine or for the desktop session's user, and each value is a file ending in ".value"
 * holding the text as UTF-8. Names pass through EncodeName, so one key path maps to one folder
 * path whatever the case of its ASCII letters. RegCreateKey makes missing folders segment by
 * segment, RegOpenKey only checks that the folder exists, and RegSetString writes through a
 * temporary file and a rename. The root comes from a test override, then an environment variable,
 * then a fixed folder.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/System.h"
#include "platform/Text.h"

namespace plat {

namespace {
std::mutex g_registryLock;
std::wstring g_registryRootOverride;

// Joined with the process id in temporary names, so concurrent writers in threads or processes
// never pick the same file.
std::atomic<unsigned> g_tempCounter{0};

constexpr const char* kValueSuffix = ".value";

// The lock is held only to read the override; the environment variable is used only when it holds
// an absolute path.
std::string RegistryRoot()
{
    {
        std::lock_guard<std::mutex> lock(g_registryLock);
        if (!g_registryRootOverride.empty())
            return WideToUtf8(g_registryRootOverride);
    }
    const std::wstring redirected = FolderFromEnvironment(kRegistryRootVariable);
    return redirected.empty() ? std::string("/var/lib/valtrix-registry") : WideToUtf8(redirected);
}

std::string RootFolder(RegRoot root)
{
    std::string folder = RegistryRoot();
    if (root == RegRoot::kLocalMachine)
        return folder + "/HKLM";
    // Per-user values live in a folder named by the session user's numeric id.
    return folder + "/HKCU/" + std::to_string(GetDesktopSession().uid);
}

// One key or value name as a file name: case folded (names ignore case), and every byte that
// could leave the folder or clash with a value file ("/", ".", "%", "@") written as %XX.
std::string EncodeName(const std::wstring& name)
{
    // Only ASCII letters are folded, and the bytes of multi-byte UTF-8 characters pass unchanged.
    // Example: "Foo.Bar" becomes "foo%2Ebar".
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : WideToUtf8(name)) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c == '/' || c == '.' || c == '%' || c == '@' || c < 0x20) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::vector<std::string> KeySegments(const std::wstring& subKey)
{
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= subKey.size()) {
        size_t end = subKey.find(L'\\', start);
        if (end == std::wstring::npos)
            end = subKey.size();
        if (end > start)
            segments.push_back(EncodeName(subKey.substr(start, end - start)));
        start = end + 1;
    }
    return segments;
}

bool IsFolder(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The unnamed default value uses "@", which no encoded name can equal because EncodeName escapes
// '@'.
std::string ValueFile(const RegKey& key, const std::wstring& valueName)
{
    return key.Folder() + "/" + (valueName.empty() ? std::string("@") : EncodeName(valueName)) + kValueSuffix;
}

// Counts UTF-16 code units: a code point above 0xFFFF takes a surrogate pair and counts 2.
size_t Utf16Units(const std::wstring& text)
{
    size_t units = 0;
    for (wchar_t c : text)
        units += static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1;
    return units;
}
} // namespace

long RegCreateKey(RegRoot root, const std::wstring& subKey, RegKey& key, uint32_t* disposition)
{
    // Reset first, so any failure returns a closed key.
    key = RegKey();
    std::string folder = RootFolder(root);
    // A failure to create the root is ignored when the folder exists anyway.
    if (CreateDirectoryTree(Utf8ToWide(folder)) > kError_Success && !IsFolder(folder))
        return kReg_AccessDenied;
    bool created = false;
    for (const std::string& segment : KeySegments(subKey)) {
        folder += "/" + segment;
        // created turns true when any segment is new, so an empty subKey reports an existing key.
        if (mkdir(folder.c_str(), 0755) == 0) {
            created = true;
            continue;
        }
        const int error = errno;
        // An EEXIST on something that is not a folder, or an ENOTDIR, means a file blocks the path
        // and is reported as access denied; other errors are reported as not found.
        if (error != EEXIST || !IsFolder(folder))
            return error == EEXIST || error == ENOTDIR ? kReg_AccessDenied : kReg_FileNotFound;
    }
    key.m_folder = folder;
    if (disposition)
        *disposition = created ? kReg_CreatedNewKey : kReg_OpenedExistingKey;
    return kReg_Success;
}

long RegOpenKey(RegRoot root, const std::wstring& subKey, RegKey& key)
{
    key = RegKey();
    std::string folder = RootFolder(root);
    for (const std::string& segment : KeySegments(subKey))
        folder += "/" + segment;
    if (!IsFolder(folder))
        return kReg_FileNotFound;
    key.m_folder = folder;
    return kReg_Success;
}

// Reports kReg_MoreData unless maxBytes can take the text as UTF-16 plus a terminator; "abc" needs
// (3 + 1) × 2 = 8 bytes. value stays empty on every failure.
long RegQueryString(const RegKey& key, const std::wstring& valueName, std::wstring& value, size_t maxBytes)
{
    value.clear();
    if (!key.IsOpen())
        return kReg_FileNotFound;
    std::string bytes;
    if (!ReadFileBytes(Utf8ToWide(ValueFile(key, valueName)), bytes))
        return kReg_FileNotFound;
    std::wstring text = Utf8ToWide(bytes);
    if ((Utf16Units(text) + 1) * sizeof(char16_t) > maxBytes)
        return kReg_MoreData;
    value = std::move(text);
    return kReg_Success;
}

long RegSetString(const RegKey& key, const std::wstring& valueName, const std::wstring& value)
{
    // The folder is checked again since it may have been removed after the key was opened.
    if (!key.IsOpen() || !IsFolder(key.Folder()))
        return kReg_FileNotFound;
    const std::string file = ValueFile(key, valueName);
    // Written beside and renamed over, so a reader never sees half a value.
    const std::string temp = file + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(++g_tempCounter);
    const std::string bytes = WideToUtf8(value);
    if (!WriteFileBytes(Utf8ToWide(temp), bytes.data(), bytes.size())) {
        unlink(temp.c_str());
        return kReg_AccessDenied;
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        unlink(temp.c_str());
        return kReg_AccessDenied;
    }
    return kReg_Success;
}

namespace test {
void SetRegistryRoot(const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(g_registryLock);
    g_registryRootOverride = path;
}
} // namespace test

} // namespace plat
