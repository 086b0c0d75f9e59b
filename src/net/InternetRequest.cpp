/*
 * Sends one HTTP request through the platform's WinINet calls. OpenSession, ConnectSession and
 * OpenRequest each close their own earlier handle and build the next handle from the one before
 * it, so they must run in that order. SendRequest adds m_headers and sends. GetUrlFileSize and
 * HttpRead then read the answer from m_request. Each failure goes to ShowApiError, with the call's
 * name and the method as context, and the method returns false or -1.
 */
#include "net/InternetRequest.h"

#include <climits>
#include <cwchar>

#include "net/ApiError.h"

namespace {

// RELOAD, SECURE, KEEP_CONNECTION, NO_COOKIES, NO_AUTH, IGNORE_REDIRECT_TO_HTTP and NO_UI.
constexpr uint32_t kRequestFlags = 0x80CC8200;

void ReportFailure(const char* apiName, const char* context)
{
    // Reads the HTTP layer's last error, so it belongs right after the call that failed.
    ShowApiError(apiName, plat::GetLastHttpError(), plat::GetHttpMessageModule(), context);
}

// A decimal number within the int range, and nothing else.
bool ParseLength(const wchar_t* text, int& value)
{
    if (!*text)
        return false;
    long long number = 0;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p < L'0' || *p > L'9')
            return false;
        number = number * 10 + (*p - L'0');
        // Checked after each digit, so a long digit string stops before the long long could
        // overflow. For example, "2147483648" fails at its last digit.
        if (number > INT_MAX)
            return false;
    }
    value = static_cast<int>(number);
    return true;
}

} // namespace

CInternetRequest::~CInternetRequest()
{
    CloseHandles(plat::InternetCloseHandle);
}

bool CInternetRequest::OpenSession()
{
    // Calling it again replaces the earlier session rather than keeping two.
    CloseHandle(m_session, plat::InternetCloseHandle);
    uint32_t access = IsUseProxyConnect() ? plat::kInternetOpenType_Preconfig
                                          : plat::kInternetOpenType_PreconfigWithNoAutoproxy;
    m_session = plat::InternetOpen(L"", access, nullptr, nullptr, 0);
    if (!m_session) {
        ReportFailure("InternetOpen", "CInternetRequest::OpenSession");
        return false;
    }
    return true;
}

bool CInternetRequest::ConnectSession(bool secure)
{
    CloseHandle(m_connection, plat::InternetCloseHandle);
    std::wstring name;
    uint16_t port = 0;
    // A host that cannot be split into a name and a port is reported as an invalid URL, since no
    // last error exists to read.
    if (!HostAndPort(m_host, secure, name, port)) {
        ShowApiError("InternetConnect", plat::kHttpError_InvalidUrl, plat::GetHttpMessageModule(),
                     "CInternetRequest::ConnectSession");
        return false;
    }
    m_connection =
        plat::InternetConnect(m_session, name, port, nullptr, nullptr, plat::kInternetService_Http, 0);
    if (!m_connection) {
        ReportFailure("InternetConnect", "CInternetRequest::ConnectSession");
        return false;
    }
    return true;
}

bool CInternetRequest::OpenRequest(bool secure)
{
    CloseHandle(m_request, plat::InternetCloseHandle);
    // Both schemes use the same flags; for plain HTTP the secure bit is removed.
    const uint32_t flags = secure ? kRequestFlags : kRequestFlags & ~uint32_t{plat::kInternetFlag_Secure};
    m_request = plat::HttpOpenRequest(m_connection, m_verb, m_path, L"HTTP/1.1", nullptr,
                                      plat::kHttpAcceptAll, flags);
    if (!m_request) {
        ReportFailure("HttpOpenRequest", "CInternetRequest::OpenRequest");
        return false;
    }
    return true;
}

bool CInternetRequest::SendRequest()
{
    const char* context = "CInternetRequest::SendRequest";
    // m_headers may hold several lines joined by \r\n, as FetchRange builds them. All are added in
    // one call, with the length given in characters.
    if (!m_headers.empty() &&
        !plat::HttpAddRequestHeaders(m_request, m_headers.c_str(), static_cast<uint32_t>(m_headers.size()),
                                     plat::kHttpAddReq_FlagAdd)) {
        ReportFailure("\"HttpAddRequestHeaders\"", context);
        return false;
    }
    if (!plat::HttpSendRequest(m_request)) {
        ReportFailure("HttpSendRequest", context);
        return false;
    }
    return true;
}

bool CInternetRequest::GetUrlFileSize(int& size)
{
    if (!m_request)
        return false;
    const char* context = "CInternetRequest::GetUrlFileSize";
    wchar_t text[260] = {};
    uint32_t bytes = sizeof text;
    if (!plat::HttpQueryInfo(m_request, plat::kHttpQuery_ContentLength, text, &bytes)) {
        ReportFailure("HttpQueryInfo", context);
        return false;
    }
    // A header that is present but is not a plain decimal within int range is reported as invalid,
    // so QueryDownloadSize sees no usable length.
    if (!ParseLength(text, size)) {
        ShowApiError("HttpQueryInfo", plat::kHttpError_InvalidHeader, plat::GetHttpMessageModule(), context);
        return false;
    }
    return true;
}

int CInternetRequest::HttpRead(void* buffer, int capacity)
{
    uint32_t read = 0;
    // A negative capacity is passed as 0 instead of turning into a huge unsigned size.
    if (!plat::InternetReadFile(m_request, buffer, capacity > 0 ? static_cast<uint32_t>(capacity) : 0u,
                                &read)) {
        ReportFailure("InternetReadFile", "CInternetRequest::HttpRead");
        return -1;
    }
    // 0 means the end of the body and -1 a failure; the read loop in ReadUrlContent stops on both.
    return static_cast<int>(read);
}
