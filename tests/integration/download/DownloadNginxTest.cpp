/*
 * Runs the download routine end to end against a local nginx server over TLS and checks the saved
 * bytes, the event sequence given to the callback, and the log records the range threads write.
 * DownloadNginxTest builds on the shared download fixture and needs nginx to be present. Serve
 * writes a patterned body, starts the server with an optional rate limit and returns an https URL
 * for it, so each test calls Serve before Run. A parameterised suite covers small and large sizes,
 * including files with fewer bytes than threads.
 */
#include <gtest/gtest.h>

#include <string>

#include "DownloadFixture.h"
#include "net/DownloadRange.h"
#include "net/HttpDownload.h"
#include "support/FaultServer.h"
#include "support/NginxServer.h"

namespace {

using dltest::EventLog;

class DownloadNginxTest : public dltest::DownloadTest
{
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        // ASSERT here stops every test in the suite when no nginx is present, so none of them runs
        // against a server that never started.
        ASSERT_TRUE(sktest::NginxServer::Available());
    }
    // Serves a file of this size over TLS and gives its URL.
    std::wstring Serve(size_t size, const std::string& limitRate = "")
    {
        // m_body keeps the exact served bytes so each test can compare the saved file against
        // them.
        m_body = sktest::FaultServer::PatternBytes(size);
        m_nginx.WriteFile("dir/file.exe", m_body);
        // EXPECT is used because ASSERT cannot be used in a function that returns a value; on
        // failure the error log is printed and the test carries on.
        EXPECT_TRUE(m_nginx.Start({true, limitRate})) << m_nginx.ErrorLog();
        return L"https://localhost:" + std::to_wstring(m_nginx.Port()) + L"/dir/file.exe";
    }

    sktest::NginxServer m_nginx;
    std::string m_body;
};

// One parameter set: the file size in bytes and the requested thread count.
struct WholeFileCase
{
    size_t size;
    int threads;
};

class DownloadNginxWholeFileTest : public DownloadNginxTest,
                                   public ::testing::WithParamInterface<WholeFileCase>
{
};

// Start, size, progress up to the whole file, finish with 0, and the file byte for byte.
TEST_P(DownloadNginxWholeFileTest, FetchesAByteIdenticalFileAndReportsEveryEvent)
{
    const WholeFileCase c = GetParam();
    const std::wstring url = Serve(c.size);
    ASSERT_EQ(Run(url, SavePath(), c.threads), 0);
    EXPECT_EQ(Saved(), m_body);

    const auto events = m_events.Snapshot();
    // Start, FileSize and Finish are the minimum, and the indexing of events[1] and back() below
    // depends on there being at least three.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().event, kDownload_Start);
    EXPECT_EQ(events[1].event, kDownload_FileSize);
    // The total length travels in the first field and is compared as int.
    EXPECT_EQ(events[1].a, static_cast<int>(c.size));
    EXPECT_EQ(events.back().event, kDownload_Finish);
    EXPECT_EQ(events.back().a, 0);
    // The check of the last progress event is applied only to nonzero sizes.
    if (c.size > 0) {
        // The event just before Finish must be the final Progress, with both fields equal to the
        // size, e.g. 1000 and 1000 in the first case.
        const auto& lastProgress = events[events.size() - 2];
        EXPECT_EQ(lastProgress.event, kDownload_Progress);
        EXPECT_EQ(lastProgress.a, static_cast<int>(c.size));
        EXPECT_EQ(lastProgress.b, static_cast<int>(c.size));
    }
    EXPECT_FALSE(m_events.overlapped) << "progress calls ran at the same time";
    // There is one success record per clamped thread, so the 1-byte, 64-thread case expects 64
    // records although 63 of its ranges are empty.
    EXPECT_EQ(CountRecords("] SUCCCESS!"), static_cast<size_t>(ClampDownloadThreads(c.threads)));
    EXPECT_EQ(CountRecords("Request fail"), 0u);
    // Exactly one overall result line with its timing is written per download.
    EXPECT_EQ(CountRecords("HttpDownload,ret = 0 (time = "), 1u);
    EXPECT_EQ(CountRecords(" 秒)"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DownloadNginxWholeFileTest,
                         ::testing::Values(WholeFileCase{1000, 3}, WholeFileCase{1000, 1},
                                           // Fewer bytes than threads: all ranges but the last are empty.
                                           WholeFileCase{3, 5}, WholeFileCase{1, 64},
                                           // Many blocks per range, remainder in the last.
                                           WholeFileCase{3 * 1024 * 1024 + 7, 5},
                                           WholeFileCase{1024 * 1024 + 63, 64}),
                         [](const ::testing::TestParamInfo<WholeFileCase>& info) {
                             // The lambda builds readable test names such as
                             // "1000BytesIn3Threads".
                             return std::to_string(info.param.size) + "BytesIn" +
                                    std::to_string(info.param.threads) + "Threads";
                         });

TEST_F(DownloadNginxTest, WithoutACallbackTheDownloadRunsAndHttpDownloadIsTrue)
{
    const std::wstring url = Serve(70 * 1000);
    DownloadParam param;
    param.nDownloadThread = 5;
    param.strDownloadUrl = url;
    param.strSavePath = SavePath();
    // Without a callback no events are reported, but the file is still written and HttpDownload
    // returns true.
    EXPECT_TRUE(HttpDownload(param, nullptr));
    EXPECT_EQ(Saved(), m_body);
}

TEST_F(DownloadNginxTest, AHundredThreadsRunSixtyFour)
{
    const std::wstring url = Serve(64 * 1000 + 5);
    ASSERT_EQ(Run(url, SavePath(), 100), 0);
    EXPECT_EQ(Saved(), m_body);
    // A request for 100 threads is clamped to 64, the log shows both the used and the requested
    // count, and each of the 64 threads logs its start and its success.
    EXPECT_TRUE(HasRecord("DownLoadContent: ThreadNum = 64 (request thread num = 100)"));
    EXPECT_EQ(CountRecords("] beging..."), 64u);
    EXPECT_EQ(CountRecords("] SUCCCESS!"), 64u);
}

TEST_F(DownloadNginxTest, EachRangeAsksForItsOwnBytesWithTheRemainderLast)
{
    // 1000 bytes over 3 threads gives 1000/3 = 333 bytes per range, so the ranges are 0-332 and
    // 333-665, and the last one takes the remainder, 666-999 (334 bytes).
    const std::wstring url = Serve(1000);
    ASSERT_EQ(Run(url, SavePath(), 3), 0);
    EXPECT_TRUE(HasRecord("DownLoadContent: ThreadNum = 3"));
    EXPECT_EQ(CountRecords("][0][Range:bytes=0-332] beging..."), 1u);
    EXPECT_EQ(CountRecords("][1][Range:bytes=333-665] beging..."), 1u);
    EXPECT_EQ(CountRecords("][2][Range:bytes=666-999] beging..."), 1u);
}

// Backslashes are the foreign separator here: they become folders, created before the download.
TEST_F(DownloadNginxTest, BackslashesInTheSavePathAreNormalisedAndTheirFoldersMade)
{
    const std::wstring url = Serve(5000);
    // The field is cleared so that the value checked afterwards is the normalised path that Run
    // writes back.
    m_param.strSavePath.clear();
    // The doubled backslash collapses into one separator, as the expected path shows.
    ASSERT_EQ(Run(url, m_dir.WPath() + L"\\made\\deeper\\\\file.bin", 2), 0);
    EXPECT_EQ(m_param.strSavePath, m_dir.WPath() + L"/made/deeper/file.bin");
    EXPECT_EQ(m_dir.ReadFile("made/deeper/file.bin"), m_body);
}

TEST_F(DownloadNginxTest, AnOutputPathThatIsAFolderCannotBeWrittenAndIsLeftAsItWas)
{
    const std::wstring url = Serve(1000);
    // A folder already occupies the final name, so the rename fails, the folder and its content
    // are kept, and the .part file is removed.
    m_dir.WriteFile("out/file.bin/inside", "x");
    EXPECT_EQ(Run(url, SavePath(), 3), kDownloadResult_CannotWrite);
    EXPECT_TRUE(HasRecord("ERR:rename (" + m_dir.Child("out/file.bin") + ") fail!"));
    EXPECT_TRUE(HasRecord("ERR:DownLoadContent fail!"));
    // The Finish event carries the same error code that Run returns.
    EXPECT_EQ(m_events.Snapshot().back().a, kDownloadResult_CannotWrite);
    EXPECT_EQ(m_dir.ReadFile("out/file.bin/inside"), "x");
    EXPECT_FALSE(PartExists());
}

// The temporary name taken by a folder: the file cannot even be opened.
TEST_F(DownloadNginxTest, AnOutputThatCannotBeOpenedIsALocalFaultWithItsRecord)
{
    const std::wstring url = Serve(1000);
    m_dir.WriteFile("out/file.bin.part/inside", "x");
    EXPECT_EQ(Run(url, SavePath(), 3), kDownloadResult_CannotWrite);
    EXPECT_TRUE(HasRecord("ERR:Open file fail! (" + m_dir.Child("out/file.bin.part") + ")"));
    EXPECT_FALSE(SavedExists());
}

TEST_F(DownloadNginxTest, AnExistingFileIsReplacedWhole)
{
    const std::wstring url = Serve(1000);
    // The old 5000-byte file is longer than the download, and the result must still be exactly the
    // 1000 served bytes with no leftover tail.
    m_dir.WriteFile("out/file.bin", std::string(5000, 'z'));
    ASSERT_EQ(Run(url, SavePath(), 4), 0);
    EXPECT_EQ(Saved(), m_body);
}

TEST_F(DownloadNginxTest, ThrottledConnectionsStillDeliverTheWholeFile)
{
    // nginx limits each connection to 64k per second while 256 KiB are split over 8 connections.
    const std::wstring url = Serve(256 * 1024, "64k");
    ASSERT_EQ(Run(url, SavePath(), 8), 0);
    EXPECT_EQ(Saved(), m_body);
}

TEST_F(DownloadNginxTest, GetRemoteFileSizeGivesTheLengthOrZero)
{
    const std::wstring url = Serve(12345);
    EXPECT_EQ(GetRemoteFileSize(url), 12345);
    // A missing path gives 0 rather than an error value.
    EXPECT_EQ(GetRemoteFileSize(L"https://localhost:" + std::to_wstring(m_nginx.Port()) + L"/missing.exe"),
              0);
}

} // namespace
