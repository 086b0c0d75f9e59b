#pragma once

#include <string>
#include <vector>

// How a file is cut into the ranges of one download.

inline constexpr int kMaxDownloadThreads = 64;

struct DownloadRange
{
    int nBegin = 0;
    int nLength = 0;
};

// The threads asked for, raised to at least 1 and cut to at most kMaxDownloadThreads.
int ClampDownloadThreads(int requested);

// count equal ranges of fileSize / count bytes; the last one also takes the remainder.
std::vector<DownloadRange> SplitDownloadRanges(int fileSize, int count);

// "Range:bytes=first-last"; an empty range reads from its begin to begin - 1.
std::wstring MakeRangeHeader(const DownloadRange& range);

// What a range answer says about itself, read from its status line and headers.
struct RangeAnswer
{
    int status = 0;
    std::wstring contentRange;    // empty when absent
    std::wstring contentLength;   // empty when absent
    std::wstring contentEncoding; // empty when absent
};

enum class RangeVerdict
{
    kWrite,            // the bytes asked for, and nothing else
    kWholeFileInstead, // a 200 with the whole file for a part of it: the server ignores Range
    kRefused,          // anything else; nothing of it may be written
};

// A 206 must name exactly the range asked for and the complete length of the size query; a 200
// fills only a range that is the whole file. A coded body is never the file's bytes.
RangeVerdict JudgeRangeAnswer(const RangeAnswer& answer, const DownloadRange& range, int fileSize);

// "bytes first-last/complete"; false for any other form (a "*" length included).
bool ParseContentRange(const std::wstring& text, long long& first, long long& last, long long& complete);
