#include "net/AnalyticsClient.h"

#include <cstdio>
#include <cwctype>
#include <string_view>
#include <thread>

#include "platform/Http.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

constexpr const wchar_t* kMakerKey = L"SOFTWARE\\WOW6432Node\\Valtrix";
constexpr const wchar_t* kClientKey = L"SOFTWARE\\WOW6432Node\\Valtrix\\ValtrixDown";
constexpr const wchar_t* kClientValue = L"GUID";
constexpr size_t kClientValueBytes = 2048;
constexpr const wchar_t* kTrackingId = L"UA-31809472-27";

// The handles of one hit, closed in reverse order of opening.
class CHitHandles
{
public:
    // Handles still null after an early return in SendHit are skipped, so each failure point
    // releases only what was opened.
    ~CHitHandles()
    {
        for (plat::HttpHandle handle : {request, connection, session}) {
            if (handle)
                plat::WinHttpCloseHandle(handle);
        }
    }
    plat::HttpHandle session = nullptr;
    plat::HttpHandle connection = nullptr;
    plat::HttpHandle request = nullptr;
};

std::wstring FormatGuid(const plat::Guid& g)
{
    // 64 characters hold the 36-character formatted id and its terminator.
    char text[64] = {};
    std::snprintf(text, sizeof text, "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", g.data1, g.data2,
                  g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
                  g.data4[7]);
    return plat::Utf8ToWide(text);
}

constexpr std::wstring_view kPlainScheme = L"http://";
constexpr std::wstring_view kSecureScheme = L"https://";

bool StartsWithNoCase(const std::wstring& text, std::wstring_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (static_cast<wchar_t>(std::towlower(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// The host without a scheme written before it or a slash after it.
std::wstring BareHost(const std::wstring& host)
{
    std::wstring bare = host;
    if (StartsWithNoCase(bare, kPlainScheme))
        bare.erase(0, kPlainScheme.size());
    else if (StartsWithNoCase(bare, kSecureScheme))
        bare.erase(0, kSecureScheme.size());
    const size_t slash = bare.find(L'/');
    if (slash != std::wstring::npos)
        bare.erase(slash);
    return bare;
}

// "name:port" gives that port; anything else is a plain host name.
void SplitHost(const std::wstring& host, std::wstring& name, uint16_t& port)
{
    name = host;
    port = 0;
    size_t colon = host.rfind(L':');
    // Rejects a missing colon, a colon at the end, or more than five characters after it, so
    // "name:123456" stays a plain name with port 0.
    if (colon == std::wstring::npos || colon + 1 == host.size() || host.size() - colon > 6)
        return;
    std::wstring digits = host.substr(colon + 1);
    if (digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return;
    // Only one to five digits reach this point, so stoul cannot throw. A value of 0 or above 65535
    // leaves the whole text as the name.
    unsigned long number = std::stoul(digits);
    if (number == 0 || number > 65535)
        return;
    name = host.substr(0, colon);
    port = static_cast<uint16_t>(number);
}

} // namespace

CAnalyticsClient* CAnalyticsClient::GetInstance()
{
    static CAnalyticsClient* instance = new CAnalyticsClient(); // lives until the process ends
    return instance;
}

// An id is read back only when the client key already existed. A new key, or an existing one whose
// value cannot be read, gets a fresh GUID written to it.
std::wstring CAnalyticsClient::GetClientId()
{
    plat::RegKey maker;
    plat::RegKey key;
    uint32_t disposition = 0;
    // The result for the parent key is not checked; only the client key decides whether an id is
    // returned.
    plat::RegCreateKey(plat::RegRoot::kLocalMachine, kMakerKey, maker, nullptr);
    if (plat::RegCreateKey(plat::RegRoot::kLocalMachine, kClientKey, key, &disposition) != plat::kReg_Success)
        return {};

    if (disposition == plat::kReg_OpenedExistingKey) {
        plat::RegKey reader;
        if (plat::RegOpenKey(plat::RegRoot::kLocalMachine, kClientKey, reader) != plat::kReg_Success)
            return {};
        std::wstring id;
        if (plat::RegQueryString(reader, kClientValue, id, kClientValueBytes) == plat::kReg_Success)
            return id;
    }

    plat::Guid guid{};
    if (!plat::CreateGuid(guid))
        return {};
    std::wstring id = FormatGuid(guid);
    // The new id is returned whether or not it could be stored.
    plat::RegSetString(key, kClientValue, id);
    return id;
}

void CAnalyticsClient::SetHitTarget(const std::wstring& host, const std::wstring& hitPath)
{
    std::lock_guard<std::mutex> lock(m_targetLock);
    m_host = host;
    m_hitPath = hitPath;
}

std::wstring CAnalyticsClient::Host() const
{
    std::lock_guard<std::mutex> lock(m_targetLock);
    return m_host;
}

std::wstring CAnalyticsClient::HitPath() const
{
    std::lock_guard<std::mutex> lock(m_targetLock);
    return m_hitPath;
}

bool CAnalyticsClient::IsPlainCollector() const
{
    return StartsWithNoCase(Host(), kPlainScheme);
}

bool CAnalyticsClient::SendStartInstall()
{
    // The client id must never travel in clear to a collector that promised TLS: no second try
    // over plain HTTP. Only a host written as "http://..." is spoken to in clear, and only so.
    const std::wstring path = HitPath() + L"&ea=Downloader_Start_Install";
    // Only this event records the choice in m_useTls; the other two events choose on each call and
    // leave m_useTls as it was.
    m_useTls = !IsPlainCollector();
    return m_useTls ? SendHitHttps(path) : SendHitHttp(path);
}

bool CAnalyticsClient::SendDownloaderInstalled()
{
    const std::wstring path = HitPath() + L"&ea=Downloader_Installed";
    return IsPlainCollector() ? SendHitHttp(path) : SendHitHttps(path);
}

bool CAnalyticsClient::SendInstalledSucceed()
{
    const std::wstring path = HitPath() + L"&ea=Installed_Succeed";
    return IsPlainCollector() ? SendHitHttp(path) : SendHitHttps(path);
}

bool CAnalyticsClient::SendHitHttps(const std::wstring& path)
{
    return SendHit(path, true);
}

bool CAnalyticsClient::SendHitHttp(const std::wstring& path)
{
    return SendHit(path, false);
}

bool CAnalyticsClient::SendHit(const std::wstring& path, bool secure)
{
    const std::wstring host = Host();
    // The hit path is checked on its own because path always has an action appended, so path is
    // never empty here.
    if (host.empty() || path.empty() || HitPath().empty())
        return false;
    std::wstring name;
    uint16_t port = 0;
    SplitHost(BareHost(host), name, port);
    if (port == 0)
        port = secure ? 443 : 80;

    CHitHandles hit;
    hit.session =
        plat::WinHttpOpen(nullptr, secure ? plat::kWinHttpAccess_DefaultProxy : plat::kWinHttpAccess_NoProxy,
                          nullptr, nullptr, 0);
    if (!hit.session)
        return false;
    hit.connection = plat::WinHttpConnect(hit.session, name, port);
    if (!hit.connection)
        return false;
    hit.request = plat::WinHttpOpenRequest(hit.connection, L"HEAD", path, secure ? nullptr : L"HTTP/1.1",
                                           nullptr, plat::kHttpAcceptAll,
                                           secure ? plat::kWinHttpFlag_Secure : plat::kWinHttpFlag_Refresh);
    if (!hit.request)
        return false;
    // Success means only that the response headers arrived; the status code is never read.
    return plat::WinHttpSendRequest(hit.request) && plat::WinHttpReceiveResponse(hit.request);
}

unsigned AnalyticsEventThread(AnalyticsEventJob* job)
{
    if (!job)
        return 0;
    // A job without a client falls back to the single instance.
    CAnalyticsClient* client = job->pClient ? job->pClient : CAnalyticsClient::GetInstance();
    switch (job->nEventKind) {
    case CAnalyticsClient::kEvent_DownloaderInstalled:
        job->bResult = client->SendDownloaderInstalled();
        break;
    case CAnalyticsClient::kEvent_InstalledSucceed:
        job->bResult = client->SendInstalledSucceed();
        break;
    default:
        job->bResult = client->SendStartInstall();
        break;
    }
    // The thread owns the job and frees it after the send.
    delete job;
    return 0;
}

bool StartAnalyticsEventThread(int eventKind)
{
    auto* job = new AnalyticsEventJob{false, CAnalyticsClient::GetInstance(), eventKind};
    try {
        // Constructing std::thread can throw when no thread can be made. Detaching hands the job's
        // lifetime to AnalyticsEventThread.
        std::thread(AnalyticsEventThread, job).detach();
    } catch (...) {
        delete job; // no thread could be started; the hit is lost like any failed one
        return false;
    }
    return true;
}

std::wstring BuildHitPath(const std::wstring& clientId, const std::wstring& gaTitle)
{
    // For id "X" and title "T" this yields "collect?v=1&t=event&tid=<tracking id>&cid=X&ec=T
    // (Windows version)&el=X", with no leading slash. The Send* calls then append "&ea=...".
    return std::wstring(L"collect?v=1&t=event&tid=") + kTrackingId + L"&cid=" + clientId + L"&ec=" + gaTitle +
           L" (Windows version)&el=" + clientId;
}

void ComposeAnalyticsTarget(const std::wstring& gaTitle, const std::wstring& collectionHost)
{
    CAnalyticsClient* client = CAnalyticsClient::GetInstance();
    // The id is read or made before the target is set. An empty id, from an unusable registry,
    // still sets a target whose cid and el are empty.
    const std::wstring clientId = client->GetClientId();
    client->SetHitTarget(collectionHost, BuildHitPath(clientId, gaTitle));
}
