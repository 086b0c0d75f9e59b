#include "net/DownloadSize.h"

#include <climits>

#include "net/BaseRequest.h"

namespace {

// A decimal length of at least the limit (digits only, so no sign or blank slips through).
bool AnnouncesTooLarge(const std::wstring& text, long long& announced)
{
    if (text.empty() || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    // More digits than a long long holds is too large all the same.
    if (text.size() > 18) {
        announced = LLONG_MAX;
        return true;
    }
    long long value = 0;
    for (wchar_t c : text)
        value = value * 10 + (c - L'0');
    announced = value;
    return value >= kDownloadSizeLimit;
}

bool IsIdentity(const std::wstring& encoding)
{
    return encoding.empty() || encoding == L"identity" || encoding == L"Identity";
}

DownloadSizeAnswer NoSize(DownloadSizeInfo& info, const char* why)
{
    info.why = why;
    return DownloadSizeAnswer::kNone;
}

} // namespace

DownloadSizeAnswer QueryDownloadSize(CBaseRequest& request, const std::wstring& url, DownloadSizeInfo& info)
{
    info.status = 0;
    request.m_headers = kIdentityEncodingHeader;
    if (!request.SendUrlRequest(url))
        return NoSize(info, "no answer");
    info.status = request.GetStatusCode();
    // An error page's length is not the file's.
    if (info.status < 200 || info.status > 299)
        return NoSize(info, "not a success status");
    std::wstring encoding;
    if (request.GetHeader(L"Content-Encoding", encoding) && !IsIdentity(encoding))
        return NoSize(info, "a coded answer, whose length is not the file's");
    std::wstring lengthText;
    request.GetHeader(L"Content-Length", lengthText);
    if (AnnouncesTooLarge(lengthText, info.announced))
        return DownloadSizeAnswer::kTooLarge;
    int length = 0;
    if (!request.GetUrlFileSize(length) || length < 0)
        return NoSize(info, "no usable Content-Length");
    // An empty installer is no installer; a proxy's placeholder answer looks like this.
    if (length == 0)
        return NoSize(info, "a Content-Length of 0");
    info.size = length;
    info.etag.clear();
    info.lastModified.clear();
    request.GetHeader(L"ETag", info.etag);
    request.GetHeader(L"Last-Modified", info.lastModified);
    return DownloadSizeAnswer::kSize;
}

std::wstring IfRangeValidator(const std::wstring& etag, const std::wstring& lastModified)
{
    // A weak tag may stay the same over different bytes, so it cannot vouch for a range.
    if (!etag.empty() && etag.rfind(L"W/", 0) != 0)
        return etag;
    return lastModified;
}
