/*
 * Checks the pure range logic behind threaded downloads. SplitDownloadRanges cuts a size into
 * count ranges, MakeRangeHeader formats each one as a Range header, and ClampDownloadThreads
 * bounds the thread count. JudgeRangeAnswer decides what to do with a server's response to one
 * range, and ParseContentRange reads a Content-Range value. No network is involved: each response
 * is given as a RangeAnswer of status, Content-Range, Content-Length and Content-Encoding.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/DownloadRange.h"

namespace {

struct SplitCase
{
    int fileSize;
    int count;
    std::vector<std::wstring> headers;
};

TEST(DownloadRangeTest, RangesCoverTheFileWithTheRemainderLast)
{
    // Each range gets size / count bytes, and the last range also takes the remainder. For 1000 /
    // 3 that gives 333, 333 and 334 bytes, ending at 999. For 3 / 5 each share is 0, so four empty
    // ranges sit at begin 0 and the last covers 0-2. For 2147483647 / 2 the last range ends at
    // 2147483646.
    const SplitCase cases[] = {
        {1000, 3, {L"Range:bytes=0-332", L"Range:bytes=333-665", L"Range:bytes=666-999"}},
        {1000, 1, {L"Range:bytes=0-999"}},
        {10,
         5,
         {L"Range:bytes=0-1", L"Range:bytes=2-3", L"Range:bytes=4-5", L"Range:bytes=6-7",
          L"Range:bytes=8-9"}},
        // Fewer bytes than ranges: the empty ones read from their begin to begin - 1.
        {3,
         5,
         {L"Range:bytes=0--1", L"Range:bytes=0--1", L"Range:bytes=0--1", L"Range:bytes=0--1",
          L"Range:bytes=0-2"}},
        {0, 2, {L"Range:bytes=0--1", L"Range:bytes=0--1"}},
        {2147483647, 2, {L"Range:bytes=0-1073741822", L"Range:bytes=1073741823-2147483646"}},
    };
    for (const SplitCase& c : cases) {
        const std::vector<DownloadRange> ranges = SplitDownloadRanges(c.fileSize, c.count);
        ASSERT_EQ(ranges.size(), c.headers.size()) << c.fileSize << "/" << c.count;
        // The total is summed in long long so the largest-int case cannot overflow.
        long long covered = 0;
        for (size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_EQ(MakeRangeHeader(ranges[i]), c.headers[i]) << c.fileSize << "/" << c.count << " #" << i;
            // Empty ranges skip the offset check, because their begin need not equal the running
            // total.
            if (ranges[i].nLength > 0) {
                EXPECT_EQ(ranges[i].nBegin, covered);
            }
            covered += ranges[i].nLength;
        }
        EXPECT_EQ(covered, c.fileSize);
    }
}

TEST(DownloadRangeTest, ThreadCountsAreRaisedToOneAndCutToSixtyFour)
{
    // Values below 1 are raised to 1, and values above 64 are cut to 64.
    const int cases[][2] = {{-5, 1}, {0, 1}, {1, 1}, {5, 5}, {64, 64}, {65, 64}, {100, 64}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampDownloadThreads(c[0]), c[1]) << c[0];
}

TEST(DownloadRangeTest, OnlyTheRangeAskedForOrAWholeFileAnswerFillsARange)
{
    // Judged against a 1000-byte file: part is bytes 333-665, first is bytes 0-332.
    const DownloadRange whole{0, 1000};
    const DownloadRange part{333, 333};
    const DownloadRange first{0, 333};
    using V = RangeVerdict;
    const struct
    {
        const char* name;
        RangeAnswer answer;
        DownloadRange range;
        V verdict;
    } cases[] = {
        {"exact part", {206, L"bytes 333-665/1000", L"333", L""}, part, V::kWrite},
        {"exact part, no length", {206, L"bytes 333-665/1000", L"", L""}, part, V::kWrite},
        {"exact whole", {206, L"bytes 0-999/1000", L"1000", L""}, whole, V::kWrite},
        {"identity coding", {206, L"bytes 333-665/1000", L"333", L"Identity"}, part, V::kWrite},
        {"whole file for the whole range", {200, L"", L"1000", L""}, whole, V::kWrite},
        {"whole file for a part", {200, L"", L"1000", L""}, part, V::kWholeFileInstead},
        {"whole file for the first part", {200, L"", L"", L""}, first, V::kWholeFileInstead},
        {"200 of another length", {200, L"", L"999", L""}, whole, V::kRefused},
        {"200 of another length for a part", {200, L"", L"5", L""}, part, V::kRefused},
        {"another offset", {206, L"bytes 334-666/1000", L"333", L""}, part, V::kRefused},
        {"another last byte", {206, L"bytes 333-664/1000", L"332", L""}, part, V::kRefused},
        {"another total", {206, L"bytes 333-665/1001", L"333", L""}, part, V::kRefused},
        {"unknown total", {206, L"bytes 333-665/*", L"333", L""}, part, V::kRefused},
        {"no Content-Range", {206, L"", L"333", L""}, part, V::kRefused},
        {"Content-Range garbage", {206, L"bytes=333-665/1000", L"333", L""}, part, V::kRefused},
        {"length beside the range", {206, L"bytes 333-665/1000", L"1000", L""}, part, V::kRefused},
        {"gzip", {206, L"bytes 333-665/1000", L"333", L"gzip"}, part, V::kRefused},
        {"gzip whole", {200, L"", L"1000", L"gzip"}, whole, V::kRefused},
        {"not found", {404, L"", L"1000", L""}, whole, V::kRefused},
        {"server error", {500, L"", L"333", L""}, part, V::kRefused},
        {"not satisfiable", {416, L"bytes */1000", L"0", L""}, part, V::kRefused},
        {"no content", {204, L"", L"", L""}, whole, V::kRefused},
        {"no answer", {0, L"", L"", L""}, whole, V::kRefused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JudgeRangeAnswer(c.answer, c.range, 1000), c.verdict) << c.name;
}

TEST(DownloadRangeTest, ContentRangeIsReadOnlyInItsOneForm)
{
    long long first = 0;
    long long last = 0;
    long long complete = 0;
    // The largest int-sized file parses, with its values held in long long.
    ASSERT_TRUE(ParseContentRange(L"bytes 0-2147483646/2147483647", first, last, complete));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2147483646);
    EXPECT_EQ(complete, 2147483647);
    // Refused forms include: last before first, last at or past the total, a negative first byte,
    // stray spaces, another unit, a missing total and an extra part.
    for (const wchar_t* text : {L"", L"bytes 5-4/10", L"bytes 0-10/10", L"bytes -1-4/10", L"bytes 0-4/ 10",
                                L"bytes 0 -4/10", L"items 0-4/10", L"bytes 0-4", L"bytes 0-4/10/11"})
        EXPECT_FALSE(ParseContentRange(text, first, last, complete)) << text;
}

} // namespace
