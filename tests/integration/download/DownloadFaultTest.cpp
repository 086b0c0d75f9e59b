/*
 * Checks how a multi-range download from a TLS fault server handles faults: reset or stalled
 * connections, servers that ignore Range, error statuses, bad or oversized Content-Length values
 * and a zero thread count. Each test serves a body, arms a fault on `m_server`, runs `Run` with a
 * thread count and then checks the saved bytes, log records, progress events and result code. When
 * a fault must clear before a retry, a `ClockPump` advances the manual clock while workers pause,
 * often clearing the fault first. `RetriesByRange` and `RangeHeaders` read the log records and the
 * recorded requests back into comparable values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DownloadFixture.h"
#include "net/HttpDownload.h"
#include "platform/System.h"
#include "support/FaultServer.h"

namespace {

using dltest::ClockPump;
using sktest::FaultServer;

// Fixture with the manual clock switched on, so the pauses between attempts end only when a
// `ClockPump` or a test moves the clock.
class DownloadFaultTest : public dltest::FaultDownloadTest
{
protected:
    void SetUp() override
    {
        FaultDownloadTest::SetUp();
        // Must follow the base `SetUp`. `TearDown` switches the manual clock off again.
        plat::test::UseManualClock(true);
    }
    void ServeBody(size_t size)
    {
        m_body = FaultServer::PatternBytes(size);
        // Keeps its own copy in `m_body`, so tests can compare the saved file against it.
        m_server.SetBody(m_body);
    }
    // Retry numbers of the "Request fail,  retry" records, per range index.
    std::map<int, std::vector<int>> RetriesByRange() const
    {
        std::map<int, std::vector<int>> retries;
        for (const std::string& record : Records()) {
            const size_t at = record.find("] Request fail,  retry ");
            if (at == std::string::npos)
                continue;
            // "[Thread][tid][index][Type] Request fail,  retry n...(WinHttp fail:w, Internet fail:i)"
            const size_t indexOpen = record.find('[', record.find(']', 8) + 1);
            // `indexOpen` is the third '[': searching from offset 8 skips "[Thread]", the next ']'
            // closes the tid, and the '[' after it opens the range index. `stoi` stops at the
            // following ']'.
            const int index = std::stoi(record.substr(indexOpen + 1));
            // 23 is the length of "] Request fail,  retry ", so `stoi` reads the retry number and
            // stops at "...".
            retries[index].push_back(std::stoi(record.substr(at + 23)));
        }
        return retries;
    }
    std::vector<std::string> RangeHeaders() const
    {
        std::vector<std::string> headers;
        for (const sktest::RecordedRequest& request : m_server.Requests()) {
            // This is a prefix test, so only GET requests count and the HEAD size query is left
            // out.
            if (request.RequestLine().rfind("GET ", 0) == 0)
                headers.push_back(request.Header("Range"));
        }
        return headers;
    }

    std::string m_body;
};

TEST_F(DownloadFaultTest, TheRangeHeadersCarryExactlyEachRangesFirstAndLastByte)
{
    ServeBody(1000);
    // 1000 bytes in 3 ranges: 1000/3 = 333, giving 0-332 and 333-665, and the last range takes the
    // remainder, 666-999.
    ASSERT_EQ(Run(Url(), SavePath(), 3), 0);
    EXPECT_EQ(Saved(), m_body);
    const std::vector<std::string> headers = RangeHeaders();
    EXPECT_EQ(std::set<std::string>(headers.begin(), headers.end()),
              (std::set<std::string>{"bytes=0-332", "bytes=333-665", "bytes=666-999"}));
    // The set comparison ignores order. This size check also rules out a range being requested
    // twice.
    EXPECT_EQ(headers.size(), 3u);
    EXPECT_EQ(m_server.Requests().front().RequestLine(), "HEAD /dir/file.exe HTTP/1.1");
}

TEST_F(DownloadFaultTest, EmptyRangesAreNotRequested)
{
    ServeBody(3);
    // 3 bytes over 5 threads: only one range holds bytes, so only one GET is sent.
    ASSERT_EQ(Run(Url(), SavePath(), 5), 0);
    EXPECT_EQ(Saved(), m_body);
    EXPECT_EQ(RangeHeaders(), (std::vector<std::string>{"bytes=0-2"}));
    // Range 0 is empty, so its last byte is logged as its first minus one.
    EXPECT_EQ(CountRecords("][0][Range:bytes=0--1] beging..."), 1u);
    // Five SUCCCESS records for five threads, although only one range was requested.
    EXPECT_EQ(CountRecords("] SUCCCESS!"), 5u);
}

TEST_F(DownloadFaultTest, ResetsMidRangeAreRetriedUntilTheFileIsWhole)
{
    // 600011 bytes in 3 ranges: 200003, 200003 and the remainder 200005. A reset after 150000
    // bytes cuts each range short.
    ServeBody(600 * 1000 + 11);
    m_server.SetResetAfter(150 * 1000);
    {
        // Every range fails once before the resets stop.
        ClockPump pump([this] { m_server.SetResetAfter(-1); }, nullptr, 3);
        ASSERT_EQ(Run(Url(), SavePath(), 3), 0);
    }
    EXPECT_EQ(Saved(), m_body);
    const auto retries = RetriesByRange();
    EXPECT_EQ(retries.size(), 3u);
    for (const auto& [index, numbers] : retries)
        EXPECT_EQ(numbers, std::vector<int>{0}) << "range " << index;
    // The two ranges of 200003 bytes each logged one short download.
    EXPECT_EQ(CountRecords("ERR:[WinHttp] download Fail ,dstSize: 200003 !=  downloadingSize: "), 2u);
    EXPECT_EQ(CountRecords("ERR:[WinHttp] download Fail ,dstSize: 200005 !=  downloadingSize: "), 1u);
    EXPECT_EQ(CountRecords("] SUCCCESS!"), 3u);
    // The bytes of the failed attempts were taken back: progress moves back once, then ends at
    // the file size.
    const auto events = m_events.Snapshot();
    // The last event is not progress. The one before it carries the final byte count.
    EXPECT_EQ(events[events.size() - 2].a, static_cast<int>(m_body.size()));
    int highest = 0;
    bool movedBack = false;
    for (const auto& event : events) {
        if (event.event != kDownload_Progress)
            continue;
        // A value below an earlier maximum means bytes already reported were subtracted.
        movedBack = movedBack || event.a < highest;
        highest = std::max(highest, event.a);
    }
    EXPECT_TRUE(movedBack);
}

TEST_F(DownloadFaultTest, AfterWinHttpFailedMoreOftenTheRetriesUseWinInet)
{
    ServeBody(1000);
    // The reset after 10 bytes makes the single range's first attempt fail.
    m_server.SetResetAfter(10);
    {
        ClockPump pump([this] { m_server.SetResetAfter(-1); });
        ASSERT_EQ(Run(Url(), SavePath(), 1), 0);
    }
    EXPECT_EQ(Saved(), m_body);
    EXPECT_EQ(CountRecords("[WinHttp] Request fail,  retry 0...(WinHttp fail:1, Internet fail:0)"), 1u);
    // Exactly one failure in total, so the retry started after the pump cleared the reset
    // succeeded.
    EXPECT_EQ(CountRecords("Request fail"), 1u);
}

TEST_F(DownloadFaultTest, AServerIgnoringRangeWorksWithOneThread)
{
    ServeBody(250 * 1000);
    m_server.SetIgnoreRange(true);
    ASSERT_EQ(Run(Url(), SavePath(), 1), 0);
    EXPECT_EQ(Saved(), m_body);
}

// The first range answer with the whole file switches to one stream for the whole file: one
// record says why, progress still reaches the size, and nothing of the refused answers is kept.
TEST_F(DownloadFaultTest, AServerIgnoringRangeIsFetchedInOneStreamWithSeveralThreads)
{
    ServeBody(300 * 1000 + 7);
    m_server.SetIgnoreRange(true);
    {
        ClockPump pump;
        ASSERT_EQ(Run(Url(), SavePath(), 3), 0);
    }
    EXPECT_EQ(Saved(), m_body);
    // The fallback is logged once, not once per range.
    EXPECT_EQ(CountRecords("the server answers a range with the whole file; fetching it in one stream"), 1u);
    EXPECT_EQ(CountRecords("Request fail"), 0u);
    EXPECT_EQ(CountRecords("DownLoadContent fail"), 0u);
    const auto events = m_events.Snapshot();
    // The second-to-last event is progress at the full size.
    EXPECT_EQ(events[events.size() - 2].event, kDownload_Progress);
    EXPECT_EQ(events[events.size() - 2].a, static_cast<int>(m_body.size()));
}

// A server that claims 206 for the right range but sends the whole file would otherwise write
// over the neighbours; a failed download leaves no file.
TEST_F(DownloadFaultTest, BytesPastTheRangeEndTheAttemptWithoutWritingThem)
{
    ServeBody(1000);
    // Takes effect only after the size query, so HEAD still reports 1000. With 2 threads range 0
    // is 0-499, yet the raw answer carries all 1000 bytes.
    m_events.onFileSize = [this] {
        m_server.SetRawAnswer("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-499/1000\r\n"
                              "Connection: close\r\n\r\n" +
                              m_body);
    };
    {
        ClockPump pump;
        EXPECT_EQ(Run(Url(), SavePath(), 2), -4);
    }
    EXPECT_FALSE(SavedExists());
    // Neither the output name nor the part name is left behind.
    EXPECT_FALSE(PartExists());
    EXPECT_GE(CountRecords("download Fail ,dstSize: 500 !=  downloadingSize: 1000)"), 1u);
}

class DownloadStatusTest : public DownloadFaultTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(DownloadStatusTest, AnErrorAnswerToTheSizeQueryGivesMinusThree)
{
    ServeBody(1000);
    // The error answers the HEAD size query itself, so no range is ever requested.
    m_server.SetStatus(GetParam(), "<html>error page</html>");
    EXPECT_EQ(Run(Url(), SavePath(), 3), -3);
    EXPECT_TRUE(HasRecord("ERR:GetDownloadFileSize fail!"));
    // `GetRemoteFileSize` also reports 0 for the error answer.
    EXPECT_EQ(GetRemoteFileSize(Url()), 0);
}

TEST_P(DownloadStatusTest, AnErrorAnswerToTheRangesIsNeverWrittenAndGivesMinusFour)
{
    ServeBody(1000);
    // The size query succeeds. Only the range requests meet the error status.
    m_events.onFileSize = [this] { m_server.SetStatus(GetParam(), "<html>error page</html>"); };
    {
        ClockPump pump;
        EXPECT_EQ(Run(Url(), SavePath(), 2), -4);
    }
    EXPECT_EQ(Saved(), "");
    // The retry count is fixed, so the exact number of error records is checked.
    EXPECT_EQ(CountRecords("answered with status " + std::to_string(GetParam())), 22u);
}

TEST_P(DownloadStatusTest, AnErrorAnswerThatClearsUpIsFollowedByTheWholeFile)
{
    ServeBody(5000);
    m_events.onFileSize = [this] { m_server.SetStatus(GetParam(), "<html>error page</html>"); };
    {
        // Clears the error at the first pause, so the retries get normal answers.
        ClockPump pump([this] { m_server.SetStatus(0, ""); });
        ASSERT_EQ(Run(Url(), SavePath(), 2), 0);
    }
    EXPECT_EQ(Saved(), m_body);
}

INSTANTIATE_TEST_SUITE_P(Statuses, DownloadStatusTest, ::testing::Values(404, 500));

TEST_F(DownloadFaultTest, NoContentLengthGivesMinusThree)
{
    ServeBody(1000);
    m_server.SetNoContentLength(true);
    EXPECT_EQ(Run(Url(), SavePath(), 3), -3);
    EXPECT_TRUE(HasRecord("ERR:GetDownloadFileSize fail!"));
    // The last event carries the result code in `a`.
    EXPECT_EQ(m_events.Snapshot().back().a, -3);
    EXPECT_EQ(GetRemoteFileSize(Url()), 0);
}

TEST_F(DownloadFaultTest, ALengthOfTwoGibibytesOrMoreGivesMinusThreeWithTheReason)
{
    ServeBody(1000);
    const struct
    {
        const char* text;
        const char* record;
    } cases[] = {
        {"2147483648", "ERR:file size 2147483648 is 2 GiB or more, larger than a download can hold"},
        {"4294967296", "ERR:file size 4294967296 is 2 GiB or more, larger than a download can hold"},
        {"99999999999999999999999",
         "ERR:file size 9223372036854775807 is 2 GiB or more, larger than a download can hold"},
    };
    for (const auto& c : cases) {
        m_server.SetContentLengthText(c.text);
        EXPECT_EQ(Run(Url(), SavePath(), 3), -3) << c.text;
        EXPECT_TRUE(HasRecord(c.record)) << c.text;
        EXPECT_EQ(GetRemoteFileSize(Url()), 0) << c.text;
    }
    // One below 2^31 is still accepted as a size.
    m_server.SetContentLengthText("2147483647");
    EXPECT_EQ(GetRemoteFileSize(Url()), 2147483647);
}

TEST_F(DownloadFaultTest, AContentLengthThatIsNoNumberGivesMinusThree)
{
    ServeBody(1000);
    // A sign, trailing text or a hex prefix each make the length invalid rather than too large.
    for (const char* text : {"-5", "12abc", "0x10"}) {
        m_server.SetContentLengthText(text);
        EXPECT_EQ(Run(Url(), SavePath(), 3), -3) << text;
        EXPECT_EQ(GetRemoteFileSize(Url()), 0) << text;
    }
    // Invalid text fails without the size-limit record, which only numbers of 2 GiB or more
    // produce.
    EXPECT_EQ(CountRecords("ERR:file size"), 0u);
    EXPECT_EQ(CountRecords("ERR:GetDownloadFileSize fail!"), 3u);
}

TEST_F(DownloadFaultTest, AStallPastTheTimeOutIsFollowedByTheWholeFile)
{
    ServeBody(300 * 1000);
    // The connection stops sending after 20000 bytes.
    m_server.SetStall(FaultServer::Stall::kAfterBytes, 20 * 1000);
    {
        // While the server holds the stalled connection, the pump advances the clock 1000 ms per
        // poll until the time-out fires. At the pause it releases the stall.
        ClockPump pump([this] { m_server.ReleaseStall(); }, &m_server);
        ASSERT_EQ(Run(Url(), SavePath(), 1), 0);
    }
    EXPECT_EQ(Saved(), m_body);
    EXPECT_EQ(RetriesByRange()[0], std::vector<int>{0});
}

TEST_F(DownloadFaultTest, ZeroThreadsAreRejectedBeforeAnyRequest)
{
    ServeBody(1000);
    EXPECT_EQ(Run(Url(), SavePath(), 0), -1);
    EXPECT_TRUE(HasRecord("ERR:invalid param (nDownloadThread = 0)"));
    EXPECT_TRUE(HasRecord("ERR:CheckParam fail!"));
    // The parameter check fails before the size query, so the server sees nothing.
    EXPECT_EQ(m_server.RequestCount(), 0u);
}

} // namespace
