/*
 * Prepares the installer's working folder: it starts logging, unpacks the configuration ZIP
 * carried as a program resource into a language folder, and points the language manager at that
 * folder. Unpacking is skipped when a digest file beside the folder matches the embedded bytes and
 * language.ini exists; otherwise the old folder is deleted and rebuilt. A process-wide flag lets
 * InitEnvironment do its work only once, and a test hook clears that flag.
 */
#include "config/InstallEnvironment.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "config/Archive.h"
#include "config/LanguageManager.h"
#include "config/SystemServices.h"
#include "log/Log.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Types.h"

namespace {

constexpr uint16_t kConfigArchiveId = 105;
constexpr uint16_t kDomainCodeId = 106;

std::atomic<bool> g_initialized{false};

struct ResourceBytes
{
    const char* data = nullptr;
    uint32_t size = 0;
};

ResourceBytes FindRcData(uint16_t id)
{
    plat::ResourceHandle found =
        plat::FindResource(nullptr, plat::ResourceId(id), plat::ResourceId(plat::kResourceType_RcData));
    // A missing resource gives a null data pointer, which callers test before using the bytes.
    if (!found)
        return {};
    return {static_cast<const char*>(plat::LockResource(plat::LoadResource(nullptr, found))),
            plat::SizeofResource(nullptr, found)};
}

// A digest of the archive's bytes, kept beside the unpacked folder: it only has to tell one
// configuration from another (FNV-1a, 64 bits, with the size).
std::string ArchiveStamp(const char* data, uint32_t size)
{
    // The standard 64-bit FNV-1a offset basis and prime; an empty archive, for example, gives
    // "0:cbf29ce484222325".
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : std::string_view(data, size)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    // At most 10 digits, a colon, 16 hex digits and the terminator, well under 48.
    char text[48];
    std::snprintf(text, sizeof text, "%u:%016llx", size, static_cast<unsigned long long>(hash));
    return text;
}

} // namespace

CInstallEnvironment::CInstallEnvironment(LanguageManager& languages) : m_languages(languages) {}

void CInstallEnvironment::InitEnvironment()
{
    // exchange returns the old value, so only the first caller goes on; later and concurrent
    // callers return at once, even before the first has finished.
    if (g_initialized.exchange(true))
        return;
    // The work folder must be known before the log and archive paths are built from it, and the
    // archive is unpacked before the language manager reads the folder.
    m_workFolder = GetWorkFolder();
    InitLog(L"valtrix_down.log", (m_workFolder + L"Log").c_str());
    LoadResZipFile();
    m_languages.Initialize(m_workFolder + L"language" + plat::kPathSeparator);
}

void CInstallEnvironment::LoadResZipFile()
{
    LOG_INFO("LoadResZipFile");
    const ResourceBytes archive = FindRcData(kConfigArchiveId);
    if (!archive.data) {
        LOG_INFO("ERR:the program carries no configuration archive");
        return;
    }
    const std::wstring folder = m_workFolder + L"language" + plat::kPathSeparator;
    const std::wstring stampFile = m_workFolder + L"language.digest";
    const std::string stamp = ArchiveStamp(archive.data, archive.size);
    std::string unpacked;
    if (plat::ReadFileBytes(stampFile, unpacked) && unpacked == stamp &&
        FileExists(folder + L"language.ini")) {
        LOG_INFO("configuration unchanged, not unpacked again");
        return;
    }
    // Files of an earlier configuration must not outlive it.
    std::error_code ignored;
    // The stamp is deleted first and written only after unpacking, so an interrupted run leaves no
    // matching stamp beside a partial folder.
    plat::DeleteFile(stampFile);
    // Removal errors are ignored, and extraction then writes over whatever remains.
    std::filesystem::remove_all(std::filesystem::path(WideToNarrow(folder)), ignored);
    ExtractArchiveToFolder(archive.data, archive.size, folder);
    if (!plat::WriteFileBytes(stampFile, stamp.data(), stamp.size()))
        LOG_INFO("ERR:cannot write %s", WideToNarrow(stampFile).c_str());
}

void CInstallEnvironment::LoadDomainFile()
{
    LOG_INFO("LoadDomainFile");
    const ResourceBytes resource = FindRcData(kDomainCodeId);
    // One byte longer than the copy limit and zero-filled, so the text always ends in a zero;
    // narrow stops at the first zero byte.
    char buffer[kMaxDomainCodeBytes + 1] = {};
    if (resource.data)
        std::memcpy(buffer, resource.data, std::min<size_t>(resource.size, kMaxDomainCodeBytes));
    if (resource.size > kMaxDomainCodeBytes)
        LOG_INFO("ERR:domain code of %u bytes cut to %zu", resource.size, kMaxDomainCodeBytes);
    const std::string narrow(buffer);
    // CRLF pairs are removed, so "ab\r\n" becomes "ab".
    m_languages.SetDomainCode(ReplaceAll(NarrowToWide(narrow), L"\r\n", L""));
    LOG_INFO("Domain:%s", narrow.c_str());
}

namespace envtest {
// Lets tests run InitEnvironment again in the same process.
void ResetInitEnvironment()
{
    g_initialized = false;
}
} // namespace envtest
