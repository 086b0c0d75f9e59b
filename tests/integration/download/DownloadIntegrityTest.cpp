#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "DownloadFixture.h"
#include "net/HttpDownload.h"
#include "platform/FileWrite.h"
#include "platform/Http.h"
#include "platform/System.h"
#include "support/FaultServer.h"
#include "support/NginxServer.h"

namespace {

using dltest::ClockPump;
using sktest::FaultServer;

constexpr const char* kEarlierFile = "the installer of an earlier run";

// Keeps the test clock running at `speed` times real speed, for waits that no pause or stall marks.
class RunningClock
{
public:
    explicit RunningClock(uint64_t speed = 10)
    {
        m_thread = std::thread([this, speed] {
            while (!m_stop) {
                plat::test::AdvanceClock(speed);
                // Pace only: the figures checked are read from the test clock.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~RunningClock()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class DownloadIntegrityTest : public dltest::FaultDownloadTest
{
protected:
    void SetUp() override
    {
        FaultDownloadTest::SetUp();
        plat::test::UseManualClock(true);
        m_dir.WriteFile("out/file.bin", kEarlierFile);
    }
    // The whole file as the server has it, or a failure that left the earlier file untouched
    // and no half file: never anything else.
    void ExpectWholeOrUntouched(int result, const std::string& body)
    {
        if (result == kDownloadResult_Ok)
            EXPECT_TRUE(Saved() == body) << "a wrong file reported whole (" << Saved().size() << " bytes)";
        else
            EXPECT_EQ(Saved(), kEarlierFile);
        EXPECT_FALSE(PartExists());
        EXPECT_EQ(m_events.Snapshot().back().a, result);
    }
};

struct FaultCase
{
    const char* name;
    int result;
    const char* record; // a record the case must have logged ("" for none)
    // Before the download, right after the size query, and when the first worker pauses.
    std::function<void(FaultServer&)> before;
    std::function<void(FaultServer&)> afterSize;
    std::function<void(FaultServer&)> onPause;
    // The version the download must end with, when it is not the first one.
    std::string changedBody = {};
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kBody = FaultServer::PatternBytes(64 * 1024 + 37);
const std::string kNewBody = FaultServer::PatternBytes(70 * 1000 + 3).substr(5);
const std::string kNewBodySameSize = std::string(kBody.rbegin(), kBody.rend());

void Nothing(FaultServer&) {}

std::vector<FaultCase> FaultCases()
{
    using RF = FaultServer::RangeFault;
    return {
        {"ContentRangeOffset", 0, "asked bytes", Nothing,
         [](FaultServer& s) { s.SetRangeFault(RF::kOffset); },
         [](FaultServer& s) { s.SetRangeFault(RF::kNone); }},
        {"ContentRangeTotal", 0, "asked bytes", Nothing, [](FaultServer& s) { s.SetRangeFault(RF::kTotal); },
         [](FaultServer& s) { s.SetRangeFault(RF::kNone); }},
        {"ContentRangeOffsetForEver", -4, "asked bytes", Nothing,
         [](FaultServer& s) { s.SetRangeFault(RF::kOffset); }, Nothing},
        {"ZeroLength", -3, "ERR:[WinHttp] HEAD answered with status 200: a Content-Length of 0",
         [](FaultServer& s) { s.SetContentLengthText("0"); }, Nothing, Nothing},
        {"ConflictingLengths", -3, "ERR:GetDownloadFileSize fail!",
         [](FaultServer& s) { s.SetExtraHeaders({"Content-Length: 7"}); }, Nothing, Nothing},
        {"ShortBodyThenClose", 0, "download Fail", Nothing, [](FaultServer& s) { s.SetCloseAfter(100); },
         [](FaultServer& s) { s.SetCloseAfter(-1); }},
        {"ResetMidBody", 0, "Request fail", Nothing, [](FaultServer& s) { s.SetResetAfter(100); },
         [](FaultServer& s) { s.SetResetAfter(-1); }},
        {"RangeIgnored", 0, "fetching it in one stream", [](FaultServer& s) { s.SetIgnoreRange(true); },
         Nothing, Nothing},
        {"ChangedHonouringIfRange", 0, "the file changed on the server during the download; starting again",
         [](FaultServer& s) { s.ChangeBodyAtRequest(2, kNewBody); }, Nothing, Nothing, kNewBody},
        {"ChangedIgnoringIfRange", 0, "the file changed on the server during the download; starting again",
         [](FaultServer& s) {
             s.SetHonourIfRange(false);
             s.ChangeBodyAtRequest(2, kNewBodySameSize);
         },
         Nothing, Nothing, kNewBodySameSize},
        {"ChangedWithoutValidators", -4, "asked bytes",
         [](FaultServer& s) {
             s.SetSendValidators(false);
             s.ChangeBodyAtRequest(2, kNewBody);
         },
         Nothing, Nothing},
        {"GzipRanges", 0, "Content-Encoding \"gzip\"", Nothing,
         [](FaultServer& s) { s.SetExtraHeaders({"Content-Encoding: gzip"}); },
         [](FaultServer& s) { s.SetExtraHeaders({}); }},
        {"GzipEverything", -3, "a coded answer",
         [](FaultServer& s) { s.SetExtraHeaders({"Content-Encoding: gzip"}); }, Nothing, Nothing},
        {"HeadRefused", 0, "ERR:[WinHttp] HEAD answered with status 405",
         [](FaultServer& s) { s.SetHeadStatus(405); }, Nothing, Nothing},
        {"BusyWithRetryAfter", 0, "answered with status 503, retry after 3000 ms", Nothing,
         [](FaultServer& s) {
             s.SetStatus(503, "busy");
             s.SetExtraHeaders({"Retry-After: 3"});
         },
         [](FaultServer& s) {
             s.SetStatus(0, "");
             s.SetExtraHeaders({});
         }},
        {"Trickle", 0, "Request fail", Nothing, [](FaultServer& s) { s.SetTrickle(true); },
         [](FaultServer& s) { s.SetTrickle(false); }},
        {"SilentAfterTheRequest", 0, "Request fail", Nothing,
         [](FaultServer& s) { s.SetStall(FaultServer::Stall::kBeforeAnswer); },
         [](FaultServer& s) { s.ReleaseStall(); }},
    };
}

class DownloadFaultCaseTest : public DownloadIntegrityTest,
                              public ::testing::WithParamInterface<std::tuple<FaultCase, int>>
{
};

TEST_P(DownloadFaultCaseTest, EndsByteIdenticalOrFailedWithTheEarlierFileKept)
{
    const auto& [c, threads] = GetParam();
    m_server.SetBody(kBody);
    c.before(m_server);
    m_events.onFileSize = [this, &c] { c.afterSize(m_server); };
    int result = 0;
    {
        ClockPump pump([this, &c] { c.onPause(m_server); }, &m_server);
        result = Run(Url(), SavePath(), threads);
    }
    EXPECT_EQ(result, c.result);
    ExpectWholeOrUntouched(result, c.changedBody.empty() ? kBody : c.changedBody);
    if (*c.record)
        EXPECT_GE(CountRecords(c.record), 1u) << c.record;
}

INSTANTIATE_TEST_SUITE_P(Faults, DownloadFaultCaseTest,
                         ::testing::Combine(::testing::ValuesIn(FaultCases()), ::testing::Values(5, 64)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "In" +
                                    std::to_string(std::get<1>(info.param)) + "Connections";
                         });

// A version change is followed once; a file that keeps changing fails rather than mixing.
TEST_F(DownloadIntegrityTest, AFileThatChangesAgainAfterTheRestartFails)
{
    m_server.SetBody(kBody);
    m_server.ChangeBodyEvery(2, kNewBody);
    int result = 0;
    {
        ClockPump pump;
        result = Run(Url(), SavePath(), 5);
    }
    EXPECT_EQ(result, -4);
    ExpectWholeOrUntouched(result, "");
    EXPECT_EQ(CountRecords("the file changed on the server during the download; starting again"), 1u);
}

TEST_F(DownloadIntegrityTest, RangeRequestsAskForTheStoredBytesOfTheVersionTheSizeQuerySaw)
{
    m_server.SetBody(kBody);
    ASSERT_EQ(Run(Url(), SavePath(), 3), 0);
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& request : requests)
        EXPECT_EQ(request.Header("Accept-Encoding"), "identity") << request.RequestLine();
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].Header("If-Range"), "\"v2\"");
}

// Retry-After replaces the fixed pause, up to the cap; a date keeps the fixed pause.
TEST_F(DownloadIntegrityTest, RetryAfterIsWaitedUpToItsCap)
{
    const struct
    {
        int status;
        const char* retryAfter;
        int seconds;
    } cases[] = {
        {503, "7", 7},
        {429, "4", 4},
        {503, "100000", static_cast<int>(CHttpDownload::kRetryAfterCapMs / 1000)},
        {503, "Sun, 06 Nov 2044 08:49:37 GMT", 2},
    };
    m_server.SetBody(kBody);
    for (const auto& c : cases) {
        m_events.onFileSize = [this, &c] {
            m_server.SetStatus(c.status, "busy");
            m_server.SetExtraHeaders({std::string("Retry-After: ") + c.retryAfter});
        };
        std::atomic<bool> done{false};
        std::thread pump([this, &done] {
            while (!done) {
                if (plat::test::SleepingThreads() > 0) {
                    m_server.SetStatus(0, "");
                    m_server.SetExtraHeaders({});
                    plat::test::AdvanceClock(1000);
                    // Lets a woken worker leave its pause before the clock moves again.
                    for (int i = 0; i < 100 && plat::test::SleepingThreads() > 0; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const int result = Run(Url(), SavePath(), 1);
        done = true;
        pump.join();
        ASSERT_EQ(result, 0) << c.retryAfter;
        const int elapsed = m_events.Snapshot().back().b;
        EXPECT_GE(elapsed, c.seconds) << c.retryAfter;
        EXPECT_LE(elapsed, c.seconds + 2) << c.retryAfter;
        EXPECT_EQ(Saved(), kBody);
    }
}

// A full volume or a failing write ends every range at once, without a retry against the network.
TEST_F(DownloadIntegrityTest, ALocalWriteFaultEndsTheDownloadAtOnceWithItsOwnResult)
{
    const struct
    {
        plat::WriteResult fault;
        int result;
        const char* record;
    } cases[] = {
        {plat::WriteResult::kDiskFull, kDownloadResult_DiskFull, "fail (not enough disk space)! ("},
        {plat::WriteResult::kFailed, kDownloadResult_CannotWrite, "fail (cannot write)! ("},
    };
    m_server.SetBody(kBody);
    for (const auto& c : cases) {
        const size_t before = m_server.RequestCount();
        plat::test::SetWriteFault(c.fault, 20000);
        int result = 0;
        {
            ClockPump pump;
            result = Run(Url(), SavePath(), 5);
        }
        plat::test::SetWriteFault(plat::WriteResult::kOk);
        EXPECT_EQ(result, c.result);
        ExpectWholeOrUntouched(result, "");
        EXPECT_EQ(CountRecords(c.record), 1u);
        EXPECT_EQ(CountRecords("Request fail"), 0u);
        EXPECT_LE(m_server.RequestCount() - before, 6u) << "the size query and one request per range at most";
    }
}

// A folder the user may not write to: the local result, the earlier file kept. (Root writes
// anywhere, so there the write hook above stands in for it.)
TEST_F(DownloadIntegrityTest, AnUnwritableFolderIsALocalFault)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes to any folder";
    m_server.SetBody(kBody);
    ASSERT_EQ(chmod(m_dir.Child("out").c_str(), 0555), 0);
    const int result = Run(Url(), SavePath(), 5);
    chmod(m_dir.Child("out").c_str(), 0755);
    EXPECT_EQ(result, kDownloadResult_CannotWrite);
    ExpectWholeOrUntouched(result, "");
}

// A 404 or any failure before the first byte destroys nothing.
TEST_F(DownloadIntegrityTest, AFailedDownloadKeepsTheEarlierFile)
{
    m_server.SetStatus(404, "gone");
    EXPECT_EQ(Run(Url(), SavePath(), 5), -3);
    ExpectWholeOrUntouched(-3, "");
}

// Plain servers mapped behind a name, for the scheme and port rules.
class DownloadSchemeTest : public dltest::DownloadTest
{
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        ASSERT_TRUE(m_plain.StartPlain());
        m_plain.SetBody(kBody);
        plat::test::MapHttpTarget("plain.test", 443, m_plain.Port());
        plat::test::MapHttpTarget("plain.test", 80, m_plain.Port());
    }

    sktest::FaultServer m_plain;
};

// The TLS-first attempt of an http URL without a port is made once for the whole download,
// whatever the number of ranges and back ends.
TEST_F(DownloadSchemeTest, TheTlsFirstAttemptIsMadeOncePerDownload)
{
    for (int threads : {1, 5, 64}) {
        const int hellos = m_plain.TlsHellos();
        ASSERT_EQ(Run(L"http://plain.test/dir/file.exe", SavePath(), threads), 0) << threads;
        EXPECT_EQ(Saved(), kBody);
        EXPECT_EQ(m_plain.TlsHellos() - hellos, 1) << threads;
    }
}

// A written port is a plain server's: no TLS hello is sent to it, by either back end.
TEST_F(DownloadSchemeTest, AnHttpUrlWithAPortIsFetchedOverPlainHttpOnly)
{
    const std::wstring url = L"http://localhost:" + std::to_wstring(m_plain.Port()) + L"/dir/file.exe";
    m_plain.SetHeadStatus(405);
    ASSERT_EQ(Run(url, SavePath(), 5), 0);
    EXPECT_EQ(Saved(), kBody);
    EXPECT_EQ(m_plain.TlsHellos(), 0);
    EXPECT_EQ(CountRecords("call "), 0u) << "no failed platform call";
}

// Nothing there, or a host that never answers: the download ends in bounded time with -3.
TEST_F(DownloadSchemeTest, AClosedOrBlackHoledHostEndsInBoundedTime)
{
    sktest::BlackHole hole;
    ASSERT_TRUE(hole.Ok());
    const uint16_t closed = sktest::FreeLoopbackPort();
    plat::test::UseManualClock(true);
    const struct
    {
        std::wstring url;
        int maxSeconds;
    } cases[] = {
        {L"http://localhost:" + std::to_wstring(closed) + L"/file.exe", 1},
        {L"https://localhost:" + std::to_wstring(closed) + L"/file.exe", 1},
        // Two connect time-outs: the HEAD of WinHTTP and the GET of WinINet.
        {L"http://localhost:" + std::to_wstring(hole.Port()) + L"/file.exe", 21},
        {L"https://localhost:" + std::to_wstring(hole.Port()) + L"/file.exe", 21},
    };
    for (const auto& c : cases) {
        RunningClock clock;
        EXPECT_EQ(Run(c.url, SavePath(), 5), -3);
        const int elapsed = m_events.Snapshot().back().b;
        EXPECT_LE(elapsed, c.maxSeconds);
        EXPECT_FALSE(SavedExists());
    }
}

// A host lost after the size query, by silence or by a black hole: every range ends after its
// attempts, and the whole download within attempts x (time-out) + 10 pauses of 2 s.
TEST_F(DownloadSchemeTest, AHostLostAfterTheSizeQueryEndsTheDownloadInBoundedTime)
{
    sktest::BlackHole hole;
    ASSERT_TRUE(hole.Ok());
    plat::test::MapHttpTarget("plain.test", 443, sktest::FreeLoopbackPort());
    plat::test::UseManualClock(true);
    const plat::HttpTimeouts timeouts;
    const int pauses = (CHttpDownload::kAttempts - 1) * static_cast<int>(CHttpDownload::kRetryPauseMs) / 1000;
    const struct
    {
        const char* name;
        std::function<void()> lose;
        int seconds; // the time-out of one attempt
    } cases[] = {
        {"black hole", [&] { plat::test::MapHttpTarget("plain.test", 80, hole.Port()); },
         static_cast<int>(timeouts.connectMs / 1000)},
        {"silence", [this] { m_plain.SetStall(FaultServer::Stall::kBeforeAnswer); },
         static_cast<int>(timeouts.lowSpeedWindowMs / 1000)},
    };
    for (const auto& c : cases) {
        m_events.onFileSize = c.lose;
        {
            RunningClock clock(50);
            EXPECT_EQ(Run(L"http://plain.test/dir/file.exe", SavePath(), 5), -4) << c.name;
        }
        const int bound = CHttpDownload::kAttempts * c.seconds + pauses;
        const int elapsed = m_events.Snapshot().back().b;
        // The clock moves in coarse steps here, so an attempt may overshoot its limit a little.
        EXPECT_GE(elapsed, bound) << c.name;
        EXPECT_LE(elapsed, bound + CHttpDownload::kAttempts * 4) << c.name;
        EXPECT_FALSE(SavedExists());
        std::printf("%s after the size query: the download ended after %d s (test clock)\n", c.name, elapsed);
        m_plain.ReleaseStall();
        plat::test::MapHttpTarget("plain.test", 80, m_plain.Port());
    }
}

} // namespace
