/*
 * Holds the parts of a request that do not depend on the back end: choosing a back end, parsing
 * URLs and ports, choosing TLS or plain HTTP, reading and setting process-wide connection options,
 * reading headers and closing handles. SendUrlRequest splits the URL and calls ConnectAndSend once
 * or twice. ConnectAndSend stores the host and path in the object, then drives the back end's
 * OpenSession, ConnectSession, OpenRequest and SendRequest in that order, stopping at the first
 * failure.
 */
#include "net/BaseRequest.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <new>

#include "log/Log.h"
#include "net/InternetRequest.h"
#include "net/WinHttpRequest.h"

CBaseRequest* CBaseRequest::CreateInstance(int type)
{
    switch (type) {
    case kType_WinHttp:
        return new CWinHttpRequest();
    case kType_Internet:
        return new CInternetRequest();
    default:
        // Asserts and then returns null, so callers must check the result.
        AssertCheckFormat(false, "false", "CBaseRequest::CreateInstance", 15, "ERR:un support type %d", type);
        return nullptr;
    }
}

bool CBaseRequest::SplitUrl(const std::wstring& url, std::wstring& host, std::wstring& path,
                            bool* secureScheme)
{
    std::wstring rest;
    bool secure = false;
    if (url.rfind(L"http://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind(L"https://", 0) == 0) {
        rest = url.substr(8);
        secure = true;
    } else {
        return false;
    }
    size_t slash = rest.find(L'/');
    if (slash == std::wstring::npos)
        return false;
    host = rest.substr(0, slash);
    path = rest.substr(slash + 1);
    if (secureScheme)
        *secureScheme = secure;
    return true;
}

bool CBaseRequest::SendUrlRequest(const std::wstring& url)
{
    std::wstring host;
    std::wstring path;
    bool httpsUrl = false;
    if (!SplitUrl(url, host, path, &httpsUrl))
        return false;
    // A downgrade would let anyone on the path choose what an https URL delivers.
    if (httpsUrl)
        return ConnectAndSend(true, host, path);
    std::wstring name;
    uint16_t port = 0;
    // A written port names one service: a TLS hello sent to a plain one only wastes the attempt.
    if (SplitHostPort(host, name, port) && port != 0)
        return ConnectAndSend(false, host, path);
    // Once a shared attempt has recorded an outcome, later requests use that transport directly,
    // without a second try.
    const int known = m_transport ? m_transport->load() : kTransport_Unknown;
    if (known != kTransport_Unknown)
        return ConnectAndSend(known == kTransport_Tls, host, path);
    // The outcome is stored before the plain fallback runs, so a TLS failure marks the transport
    // plain even if the plain attempt then fails too.
    const bool tls = ConnectAndSend(true, host, path);
    if (m_transport)
        m_transport->store(tls ? kTransport_Tls : kTransport_Plain);
    return tls || ConnectAndSend(false, host, path);
}

bool CBaseRequest::ConnectAndSend(bool secure, const std::wstring& host, const std::wstring& path)
{
    // The back end's steps read m_host and m_path, so both are set before OpenSession.
    m_path = path;
    m_host = host;
    if (!OpenSession())
        return false;
    // Both per-server limits get the same count, and the results of setting them are not checked.
    if (m_maxConnectionsPerServer != 0) {
        InternetSetOpt(plat::kInternetOption_MaxConnsPerServer, m_maxConnectionsPerServer);
        InternetSetOpt(plat::kInternetOption_MaxConnsPer10Server, m_maxConnectionsPerServer);
    }
    return ConnectSession(secure) && OpenRequest(secure) && SendRequest();
}

bool CBaseRequest::IsUseProxyConnect()
{
    uint32_t flags = 0;
    if (!plat::InternetGetConnectedState(&flags)) {
        LOG_INFO("ERR:InternetGetConnectedState fail 0x%x", plat::GetLastHttpError());
        return false;
    }
    return (flags & plat::kInternetConnection_Proxy) != 0;
}

bool CBaseRequest::QueryInternetOpt(uint32_t option, std::string& value)
{
    uint32_t length = 0;
    // The first call only asks for the length. If it succeeds with no buffer, no length was
    // reported, so the query counts as failed.
    if (plat::InternetQueryOption(nullptr, option, nullptr, &length))
        return false;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[length]);
    if (!buffer) {
        LOG_INFO("ERR: new %d bytes fail!", static_cast<int>(length));
        return false;
    }
    if (!plat::InternetQueryOption(nullptr, option, buffer.get(), &length)) {
        LOG_INFO("ERR: InternetQueryOption fail! 0x%x", plat::GetLastHttpError());
        return false;
    }
    // Stores the raw option bytes, using the length as updated by the second call.
    value.assign(buffer.get(), length);
    return true;
}

namespace {

bool OptionEquals(uint32_t option, int value)
{
    std::string current;
    // The option's leading bytes are read as an int, so an option shorter than an int never
    // compares equal.
    if (!CBaseRequest::QueryInternetOpt(option, current) || current.size() < sizeof(int))
        return false;
    int number = 0;
    std::memcpy(&number, current.data(), sizeof number);
    return number == value;
}

} // namespace

bool CBaseRequest::InternetSetOpt(uint32_t option, int value)
{
    // Skips the set when the value is already in place, and afterwards reads the option back to
    // confirm the set took effect.
    if (OptionEquals(option, value))
        return true;
    if (!plat::InternetSetOption(nullptr, option, &value, sizeof value)) {
        LOG_INFO("ERR: InternetSetOption fail! 0x%x", plat::GetLastHttpError());
        return false;
    }
    return OptionEquals(option, value);
}

bool CBaseRequest::SplitHostPort(const std::wstring& host, std::wstring& name, uint16_t& port)
{
    name = host;
    port = 0;
    // The last colon decides: "name:8080" gives 8080, and a host with no colon is valid with port
    // 0.
    size_t colon = host.rfind(L':');
    if (colon == std::wstring::npos)
        return true;
    std::wstring digits = host.substr(colon + 1);
    // Unlike the analytics split, a bad port here is an error rather than part of the name:
    // "name:" and "name:abc" both return false.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    unsigned long number = std::stoul(digits);
    if (number == 0 || number > 65535)
        return false;
    name = host.substr(0, colon);
    port = static_cast<uint16_t>(number);
    return true;
}

bool CBaseRequest::HostAndPort(const std::wstring& host, bool secure, std::wstring& name, uint16_t& port)
{
    if (!SplitHostPort(host, name, port))
        return false;
    if (port == 0)
        port = secure ? 443 : 80;
    return true;
}

bool CBaseRequest::GetHeader(const wchar_t* name, std::wstring& value)
{
    if (!m_request)
        return false;
    wchar_t buffer[512] = {};
    // The same buffer carries the header name in and the value out; copying at most 511 characters
    // keeps the last slot zero.
    std::wcsncpy(buffer, name, 511);
    uint32_t bytes = sizeof buffer;
    // The back end is told apart by its type name.
    const bool winHttp = std::strcmp(GetTypeName(), "WinHttp") == 0;
    const bool found = winHttp ? plat::WinHttpQueryHeaders(m_request, plat::kHttpQuery_Custom, buffer, &bytes)
                               : plat::HttpQueryInfo(m_request, plat::kHttpQuery_Custom, buffer, &bytes);
    if (!found)
        return false;
    value = buffer;
    return true;
}

void CBaseRequest::CloseHandle(plat::HttpHandle& handle, CloseFunction close)
{
    if (handle)
        close(handle);
    // Nulling the handle makes a second CloseHandles call skip it.
    handle = nullptr;
}

void CBaseRequest::CloseHandles(CloseFunction close)
{
    CloseHandle(m_request, close);
    CloseHandle(m_connection, close);
    CloseHandle(m_session, close);
}
