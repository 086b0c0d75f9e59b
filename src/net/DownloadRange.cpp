/*
 * Splits a file into byte ranges, builds a Range header for each, and judges whether a server's
 * answer to a range may be written. JudgeRangeAnswer accepts only identity-encoded answers whose
 * status, Content-Range and Content-Length match what was asked.
 */
#include "net/DownloadRange.h"

#include <algorithm>
#include <cwctype>

int ClampDownloadThreads(int requested)
{
    return std::clamp(requested, 1, kMaxDownloadThreads);
}

std::vector<DownloadRange> SplitDownloadRanges(int fileSize, int count)
{
    std::vector<DownloadRange> ranges;
    if (count < 1 || fileSize < 0)
        return ranges;
    // Integer division leaves the remainder to the last range: 10 bytes in 3 ranges gives begins
    // 0, 3 and 6, with lengths 3, 3 and 4.
    const int length = fileSize / count;
    ranges.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        DownloadRange range;
        range.nBegin = i * length;
        range.nLength = i == count - 1 ? fileSize - (count - 1) * length : length;
        ranges.push_back(range);
    }
    return ranges;
}

std::wstring MakeRangeHeader(const DownloadRange& range)
{
    // The end is inclusive: begin 6 with length 4 gives "Range:bytes=6-9".
    return L"Range:bytes=" + std::to_wstring(range.nBegin) + L"-" +
           std::to_wstring(range.nBegin + range.nLength - 1);
}

namespace {

// Decimal digits only, at most 18 of them (no sign, no blank).
bool ParseCount(const std::wstring& text, long long& value)
{
    // 18 digits stay below the long long maximum, so stoll cannot throw.
    if (text.empty() || text.size() > 18 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    value = std::stoll(text);
    return true;
}

bool IsIdentity(const std::wstring& encoding)
{
    if (encoding.empty())
        return true;
    std::wstring lower = encoding;
    // Compared without regard to case, so "Identity" counts; an absent encoding counts as identity
    // too.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    return lower == L"identity";
}

// An absent length leaves the body's own end to tell; a present one must be this count.
bool LengthIs(const std::wstring& text, long long expected)
{
    long long value = 0;
    return text.empty() || (ParseCount(text, value) && value == expected);
}

} // namespace

bool ParseContentRange(const std::wstring& text, long long& first, long long& last, long long& complete)
{
    if (text.rfind(L"bytes ", 0) != 0)
        return false;
    const std::wstring rest = text.substr(6);
    const size_t dash = rest.find(L'-');
    const size_t slash = rest.find(L'/');
    // Expects "bytes first-last/complete". A "*" as the complete size fails the digit check, as
    // does any blank.
    if (dash == std::wstring::npos || slash == std::wstring::npos || slash < dash)
        return false;
    return ParseCount(rest.substr(0, dash), first) &&
           ParseCount(rest.substr(dash + 1, slash - dash - 1), last) &&
           ParseCount(rest.substr(slash + 1), complete) && first <= last && last < complete;
}

RangeVerdict JudgeRangeAnswer(const RangeAnswer& answer, const DownloadRange& range, int fileSize)
{
    if (!IsIdentity(answer.contentEncoding))
        return RangeVerdict::kRefused;
    const bool wholeFile = range.nBegin == 0 && range.nLength == fileSize;
    if (answer.status == 200) {
        if (!LengthIs(answer.contentLength, fileSize))
            return RangeVerdict::kRefused;
        // A 200 carries the whole file. It is written directly only when the whole file was asked
        // for; otherwise the verdict tells the caller it got the whole file.
        return wholeFile ? RangeVerdict::kWrite : RangeVerdict::kWholeFileInstead;
    }
    if (answer.status != 206)
        return RangeVerdict::kRefused;
    long long first = 0;
    long long last = 0;
    long long complete = 0;
    if (!ParseContentRange(answer.contentRange, first, last, complete))
        return RangeVerdict::kRefused;
    // The answer must cover exactly the bytes asked for, of a file of the expected size: for begin
    // 6 and length 4 of a 10-byte file, only "bytes 6-9/10" passes.
    const bool asked = first == range.nBegin &&
                       last == static_cast<long long>(range.nBegin) + range.nLength - 1 &&
                       complete == fileSize;
    return asked && LengthIs(answer.contentLength, range.nLength) ? RangeVerdict::kWrite
                                                                  : RangeVerdict::kRefused;
}
