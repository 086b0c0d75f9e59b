#pragma once

#include <string>

class CBaseRequest;

// The size query of a download: the Content-Length of a 2xx answer, and what tells one version
// of the file from another.

enum class DownloadSizeAnswer
{
    kSize,     // size holds the length
    kNone,     // no answer, an error status, a coded answer or no usable length (0 included)
    kTooLarge, // 2 GiB or more; announced holds the length the server gave
};

struct DownloadSizeInfo
{
    int size = 0;
    long long announced = 0;
    int status = 0;       // of the answer; 0 when none came
    const char* why = ""; // for the log, when the answer gave no size
    std::wstring etag;    // the answer's validators, empty when it had none
    std::wstring lastModified;
};

DownloadSizeAnswer QueryDownloadSize(CBaseRequest& request, const std::wstring& url, DownloadSizeInfo& info);

// Sizes from 2 GiB on do not fit the downloader's 32-bit offsets.
inline constexpr long long kDownloadSizeLimit = 2147483648LL;

// Asks for the file's bytes as they are stored, never a coded form of them.
inline constexpr const wchar_t* kIdentityEncodingHeader = L"Accept-Encoding: identity";

// The If-Range value that ties a range request to the version the size query saw: a strong
// ETag, else the Last-Modified date; empty when neither can serve.
std::wstring IfRangeValidator(const std::wstring& etag, const std::wstring& lastModified);
