/*
 * Drives the platform layer's WinHTTP-style and WinInet-style request functions against local
 * fault servers, and in one test against nginx, comparing the bytes on the wire and the error
 * numbers left by GetLastHttpError. The fixture maps download.test:80 to a plain server,
 * download.test:443 to a TLS server and plain.test:443 to the plain server, so TLS can be made to
 * fail. Each CPlatformRequest uses one family, chosen by its bool. Timeouts are measured on a
 * manual clock that ClockPump moves forward from another thread. TearDown resets targets, options,
 * the clock and timeouts so nothing a test sets reaches the next.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <thread>

#include "HttpClient.h"
#include "platform/Http.h"
#include "platform/System.h"
#include "support/FaultServer.h"
#include "support/NginxServer.h"
#include "support/TestCertificates.h"

namespace {

using httptest::CPlatformRequest;
using sktest::FaultServer;

constexpr uint32_t kWinHttpRefresh = plat::kWinHttpFlag_Refresh;
constexpr uint32_t kWinHttpSecure = plat::kWinHttpFlag_Secure;
// Passed unchanged as the flag set of WinInet requests to port 443 in these tests.
constexpr uint32_t kWinInetFlags = 0x80CC8200;

// Tests reach their servers directly, whatever proxy the machine names.
class ScopedNoProxy
{
public:
    // Each proxy variable's earlier value is saved, or its absence as nullopt, before it is unset,
    // so the destructor can tell an unset variable from an empty one.
    ScopedNoProxy()
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~ScopedNoProxy()
    {
        // setenv with overwrite 1 also replaces anything a test set meanwhile, such as the
        // https_proxy value set in ConnectedStateNamesAProxyOnlyWhenTheEnvironmentDoes.
        for (auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    static constexpr const char* kNames[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                             "HTTPS_PROXY", "all_proxy",  "ALL_PROXY"};
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Moves the test clock on in steps of one second until stopped, so that a wait on it ends
// whenever it began.
class ClockPump
{
public:
    // The call under test blocks the test thread while it waits, so only another thread can move
    // the manual clock. Without the pump a wait on that clock would never time out. Each pass adds
    // 1000 ms, and the yield lets the waiting thread see the new time.
    ClockPump()
        : m_thread([this] {
              while (!m_stop) {
                  plat::test::AdvanceClock(1000);
                  std::this_thread::yield();
              }
          })
    {}
    // The flag must be set before join, or the loop never ends. Destroying a thread that is still
    // joinable would call std::terminate.
    ~ClockPump()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    // The flag is atomic because the destructor writes it while the pump thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class PlatformHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sktest::GetTestCertificates().ok);
        ASSERT_TRUE(m_plain.StartPlain());
        ASSERT_TRUE(
            m_tls.StartTls(sktest::GetTestCertificates().certFile, sktest::GetTestCertificates().keyFile));
        plat::test::MapHttpTarget("download.test", 80, m_plain.Port());
        plat::test::MapHttpTarget("download.test", 443, m_tls.Port());
        // plain.test:443 reaches a server that speaks no TLS, so a secure request there fails in
        // its handshake.
        plat::test::MapHttpTarget("plain.test", 443, m_plain.Port());
    }
    void TearDown() override
    {
        plat::test::ClearHttpTargets();
        plat::test::ResetHttpOptions();
        plat::test::UseManualClock(false);
        plat::SetHttpTimeouts(plat::HttpTimeouts{});
    }

    // Declared first, so the proxy variables are cleared before the servers start and restored
    // only after everything else is destroyed.
    ScopedNoProxy m_noProxy;
    sktest::TrustTestCa m_trust;
    FaultServer m_plain;
    FaultServer m_tls;
};

TEST_F(PlatformHttp, EachBackEndSendsExactlyTheDocumentedHeaders)
{
    struct Case
    {
        bool winInet;
        const wchar_t* verb;
        uint32_t flags;
        uint16_t port;
        const wchar_t* headers;
        std::string expected;
    };
    const Case cases[] = {
        {false, L"GET", kWinHttpRefresh, 80, L"Range:bytes=0-332",
         "GET /dir/file.exe HTTP/1.1\r\nHost: download.test\r\nAccept: */*\r\nPragma: no-cache\r\n"
         "Cache-Control: no-cache\r\nRange:bytes=0-332\r\n\r\n"},
        {false, L"HEAD", kWinHttpSecure, 443, L"",
         "HEAD /dir/file.exe HTTP/1.1\r\nHost: download.test\r\nAccept: */*\r\n\r\n"},
        {true, L"GET", kWinInetFlags, 443, L"Range:bytes=666-999",
         "GET /dir/file.exe HTTP/1.1\r\nHost: download.test\r\nAccept: */*\r\nPragma: no-cache\r\n"
         "Cache-Control: no-cache\r\nRange:bytes=666-999\r\n\r\n"},
    };
    for (const Case& c : cases) {
        FaultServer& server = c.port == 443 ? m_tls : m_plain;
        size_t before = server.RequestCount();
        CPlatformRequest request(c.winInet);
        ASSERT_TRUE(request.Open(L"download.test", c.port, c.verb, L"dir/file.exe", c.flags));
        // An empty header string means AddHeaders is not called at all.
        if (*c.headers) {
            ASSERT_TRUE(request.AddHeaders(c.headers));
        }
        ASSERT_TRUE(request.Send()) << plat::GetLastHttpError();
        ASSERT_EQ(server.RequestCount(), before + 1);
        EXPECT_EQ(server.Requests().back().raw, c.expected);
    }
}

TEST_F(PlatformHttp, PathsArePercentEncodedAsUtf8)
{
    CPlatformRequest request(false);
    // The leading slash is added, ü is sent as its two UTF-8 bytes, and spaces become %20 in the
    // path and the query. The %41 that is already encoded passes through untouched rather than
    // becoming %2541.
    ASSERT_TRUE(request.Open(L"download.test", 80, L"HEAD", L"dir/\u00FC x.exe?a=b c&d=%41", 0));
    ASSERT_TRUE(request.Send());
    EXPECT_EQ(m_plain.Requests().back().RequestLine(), "HEAD /dir/%C3%BC%20x.exe?a=b%20c&d=%41 HTTP/1.1");
}

TEST_F(PlatformHttp, SmallPullsReassembleTheBodyAndEndWithZero)
{
    // The 200000-byte body is never a whole multiple of the pull size. A 7-byte pull needs 28572
    // reads (28571 full reads and one of 3 bytes), and even 102400 needs two.
    std::string body = FaultServer::PatternBytes(200000);
    m_plain.SetBody(body);
    for (bool winInet : {false, true}) {
        for (uint32_t pull : {7u, 4096u, 102400u}) {
            CPlatformRequest request(winInet);
            // The WinInet rounds use port 443 and the TLS server, so that server is given the body
            // as well.
            FaultServer& server = winInet ? m_tls : m_plain;
            server.SetBody(body);
            ASSERT_TRUE(request.Open(L"download.test", winInet ? 443 : 80, L"GET", L"f",
                                     winInet ? kWinInetFlags : 0));
            ASSERT_TRUE(request.Send());
            std::string got;
            ASSERT_TRUE(request.ReadAll(got, pull));
            EXPECT_EQ(got.size(), body.size());
            EXPECT_TRUE(got == body);
            char more[16];
            // After the end, a further Read returns 0 again rather than failing.
            EXPECT_EQ(request.Read(more, sizeof more), 0) << "the end stays the end";
        }
    }
}

TEST_F(PlatformHttp, ContentLengthReadsAsNumberAndText)
{
    // The request is a HEAD, so no body arrives, yet Content-Length still reports the 12345 bytes
    // that a GET would get.
    m_plain.SetBody(std::string(12345, 'x'));
    CPlatformRequest request(false);
    ASSERT_TRUE(request.Open(L"download.test", 80, L"HEAD", L"f", 0));
    ASSERT_TRUE(request.Send());
    uint32_t number = 0;
    // The same header is read two ways: QueryNumber parses it into a uint32, and QueryText returns
    // its digits as sent.
    ASSERT_TRUE(request.QueryNumber(plat::kHttpQuery_ContentLength, number));
    EXPECT_EQ(number, 12345u);
    std::wstring text;
    ASSERT_TRUE(request.QueryText(plat::kHttpQuery_ContentLength, text));
    EXPECT_EQ(text, L"12345");
    uint32_t status = 0;
    ASSERT_TRUE(request.QueryNumber(plat::kHttpQuery_StatusCode, status));
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(plat::HttpGetStatusCode(request.Handle()), 200);
}

TEST_F(PlatformHttp, ContentLengthQueriesFailWithTheirErrorNumbers)
{
    struct Case
    {
        bool noLength;
        std::string lengthText;
        uint32_t numberError; // 0: the number query succeeds
        bool textOk;
    };
    // 99999999999 exceeds the uint32 maximum of 4294967295, so the number query fails with
    // InvalidHeader while the text query still returns the digits. With no header at all, both
    // queries fail.
    const Case cases[] = {
        {true, "", plat::kHttpError_HeaderNotFound, false},
        {false, "99999999999", plat::kHttpError_InvalidHeader, true},
    };
    for (const Case& c : cases) {
        // Both settings are applied on every pass, so the second case turns the header back on.
        m_plain.SetNoContentLength(c.noLength);
        m_plain.SetContentLengthText(c.lengthText);
        CPlatformRequest request(false);
        ASSERT_TRUE(request.Open(L"download.test", 80, L"HEAD", L"f", 0));
        ASSERT_TRUE(request.Send());
        uint32_t number = 0;
        EXPECT_FALSE(request.QueryNumber(plat::kHttpQuery_ContentLength, number));
        EXPECT_EQ(plat::GetLastHttpError(), c.numberError);
        std::wstring text;
        EXPECT_EQ(request.QueryText(plat::kHttpQuery_ContentLength, text), c.textOk);
    }
}

TEST_F(PlatformHttp, BrokenAnswersFailTheSendWithInvalidResponse)
{
    // An unparseable status line and a negative Content-Length must each fail the Send itself, not
    // a later read.
    const std::string answers[] = {
        "garbage that is no HTTP at all\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n",
    };
    for (const std::string& answer : answers) {
        m_plain.SetRawAnswer(answer);
        for (bool winInet : {false, true}) {
            CPlatformRequest request(winInet);
            ASSERT_TRUE(request.Open(L"download.test", 80, L"GET", L"f", 0));
            EXPECT_FALSE(request.Send());
            EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_InvalidServerResponse) << answer;
        }
    }
}

TEST_F(PlatformHttp, AResetDuringTheBodyFailsTheReadWithTheFamilysNumber)
{
    // The connection is reset after 30000 of the 100000 bytes. The two families report the same
    // event with different numbers: ConnectionAborted for WinHTTP and ConnectionReset for WinInet.
    m_plain.SetBody(FaultServer::PatternBytes(100000));
    m_plain.SetResetAfter(30000);
    for (auto [winInet, error] : {std::pair{false, plat::kHttpError_ConnectionAborted},
                                  std::pair{true, plat::kHttpError_ConnectionReset}}) {
        CPlatformRequest request(winInet);
        ASSERT_TRUE(request.Open(L"download.test", 80, L"GET", L"f", 0));
        ASSERT_TRUE(request.Send());
        std::string got;
        EXPECT_FALSE(request.ReadAll(got, 4096));
        EXPECT_EQ(plat::GetLastHttpError(), error);
        // Nothing beyond what the server sent before the reset may appear.
        EXPECT_LE(got.size(), 30000u);
        char more[16];
        // Once a read has failed, later reads keep returning -1 instead of 0.
        EXPECT_EQ(request.Read(more, sizeof more), -1) << "a failed transfer stays failed";
    }
}

TEST_F(PlatformHttp, ABodyCutShortByTheServerFailsTheRead)
{
    m_plain.SetContentLengthText("5000"); // 1000 bytes follow, then the server closes
    CPlatformRequest request(false);
    ASSERT_TRUE(request.Open(L"download.test", 80, L"GET", L"f", 0));
    ASSERT_TRUE(request.Send());
    std::string got;
    EXPECT_FALSE(request.ReadAll(got, 4096));
    EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_ConnectionAborted);
}

// The server reads the request and never answers. The raw WinHttpSendRequest is called alone, so
// the wait falls in WinHttpReceiveResponse, which runs while the pump moves the clock. It must
// fail with Timeout only after at least 30000 ms on that clock.
TEST_F(PlatformHttp, AServerThatNeverAnswersTimesOutAfterTheLowSpeedWindow)
{
    plat::test::UseManualClock(true);
    m_plain.SetStall(FaultServer::Stall::kBeforeAnswer);
    CPlatformRequest request(false);
    ASSERT_TRUE(request.Open(L"download.test", 80, L"GET", L"f", 0));
    ASSERT_TRUE(plat::WinHttpSendRequest(request.Handle()));
    uint64_t start = plat::GetTickCount64();
    {
        ClockPump pump;
        EXPECT_FALSE(plat::WinHttpReceiveResponse(request.Handle()));
    }
    EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_Timeout);
    EXPECT_GE(plat::GetTickCount64() - start, 30000u);
    // The stall is released so the server thread can finish before the fixture stops it.
    m_plain.ReleaseStall();
}

// The server sends 20000 of the 50000 bytes and then stalls. The clock is moved 120000 ms before
// any read: if the idle time counted from the last arrival rather than from the start of a waiting
// read, the very first Read would already fail.
TEST_F(PlatformHttp, AStalledBodyTimesOutOnlyWhileAReadWaits)
{
    plat::test::UseManualClock(true);
    m_plain.SetBody(FaultServer::PatternBytes(50000));
    m_plain.SetStall(FaultServer::Stall::kAfterBytes, 20000);
    CPlatformRequest request(false);
    ASSERT_TRUE(request.Open(L"download.test", 80, L"GET", L"f", 0));
    ASSERT_TRUE(request.Send());
    ASSERT_TRUE(m_plain.WaitStalled(1));
    // The caller holding the transfer for minutes is no stall.
    plat::test::AdvanceClock(120000);
    std::string got;
    char buffer[1000];
    // Read may return fewer than 1000 bytes, so the loop runs on bytes received rather than a
    // fixed number of reads. Every read here must be served from data already buffered.
    while (got.size() < 20000) {
        long n = request.Read(buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        got.append(buffer, static_cast<size_t>(n));
    }
    uint64_t start = plat::GetTickCount64();
    {
        ClockPump pump;
        // This read needs data past the stall, so it waits, and it must fail with Timeout after at
        // least 30000 ms on the pumped clock.
        EXPECT_EQ(request.Read(buffer, sizeof buffer), -1);
    }
    EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_Timeout);
    EXPECT_GE(plat::GetTickCount64() - start, 30000u);
    m_plain.ReleaseStall();
}

TEST_F(PlatformHttp, AHandshakeThatNeverCompletesTimesOutAfterTheConnectLimit)
{
    // A listening socket nobody accepts from: the kernel completes TCP, TLS never starts.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address has port 0, so bind lets the kernel choose a free port, and getsockname
    // reads the chosen port back for the mapping.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Connections complete in the kernel's backlog of 4 without accept, so the client's TCP
    // connect succeeds and its TLS handshake waits for an answer that never comes.
    ASSERT_EQ(listen(fd, 4), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    plat::test::MapHttpTarget("tls.test", 443, ntohs(address.sin_port));

    plat::test::UseManualClock(true);
    CPlatformRequest request(false);
    ASSERT_TRUE(request.Open(L"tls.test", 443, L"GET", L"f", kWinHttpSecure));
    uint64_t start = plat::GetTickCount64();
    {
        ClockPump pump;
        EXPECT_FALSE(plat::WinHttpSendRequest(request.Handle()));
    }
    EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_Timeout);
    // The elapsed time must reach at least the default connectMs, because the fixture's TearDown
    // restores the default timeouts.
    EXPECT_GE(plat::GetTickCount64() - start, plat::HttpTimeouts{}.connectMs);
    close(fd);
}

// A byte now and then keeps no exchange alive: under the least rate over a whole window ends it,
// with the figures a caller set.
TEST_F(PlatformHttp, ATrickleUnderTheLeastRateTimesOut)
{
    // At a least rate of 100 bytes per second over a 5000 ms window, fewer than 500 bytes in that
    // window ends the exchange. The size check below asserts exactly that bound.
    plat::HttpTimeouts timeouts;
    timeouts.lowSpeedBytesPerSecond = 100;
    timeouts.lowSpeedWindowMs = 5000;
    plat::SetHttpTimeouts(timeouts);
    plat::test::UseManualClock(true);
    m_plain.SetBody(FaultServer::PatternBytes(5000));
    m_plain.SetTrickle(true);
    for (bool winInet : {false, true}) {
        CPlatformRequest request(winInet);
        ASSERT_TRUE(request.Open(L"download.test", 80, L"GET", L"f", 0));
        ASSERT_TRUE(request.Send());
        std::string got;
        const uint64_t start = plat::GetTickCount64();
        {
            ClockPump pump;
            EXPECT_FALSE(request.ReadAll(got, 4096));
        }
        EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_Timeout);
        EXPECT_GE(plat::GetTickCount64() - start, 5000u);
        EXPECT_LT(got.size(), 500u);
    }
    // The trickle is switched off here because the fixture does not reset it. TearDown does
    // restore the timeouts.
    m_plain.SetTrickle(false);
}

TEST_F(PlatformHttp, TwoContentLengthsThatDisagreeAreAnInvalidResponse)
{
    // The server's own Content-Length is 1000, so an extra header of 7 disagrees with it. Both
    // families must refuse the answer at Send.
    m_plain.SetExtraHeaders({"Content-Length: 7"});
    for (bool winInet : {false, true}) {
        CPlatformRequest request(winInet);
        ASSERT_TRUE(request.Open(L"download.test", 80, L"GET", L"f", 0));
        EXPECT_FALSE(request.Send());
        EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_InvalidServerResponse);
    }
    // The same length twice says one thing.
    m_plain.SetExtraHeaders({"Content-Length: 1000"});
    CPlatformRequest request(false);
    ASSERT_TRUE(request.Open(L"download.test", 80, L"GET", L"f", 0));
    EXPECT_TRUE(request.Send());
}

TEST_F(PlatformHttp, AnyHeaderOfTheAnswerCanBeQueriedByName)
{
    // Two headers share a name in different cases, and a value carries spaces around it. A query
    // by name must ignore case, return the first value and trim the whitespace. ETag comes from
    // the server's own headers.
    m_plain.SetExtraHeaders({"X-Thing: one", "x-thing: two", "Retry-After:  7 "});
    for (bool winInet : {false, true}) {
        CPlatformRequest request(winInet);
        ASSERT_TRUE(request.Open(L"download.test", 80, L"HEAD", L"f", 0));
        ASSERT_TRUE(request.Send());
        const struct
        {
            const wchar_t* name;
            const wchar_t* value; // null: absent
        } cases[] = {
            {L"x-THING", L"one"}, {L"Retry-After", L"7"}, {L"ETag", L"\"v1\""}, {L"Missing", nullptr}};
        for (const auto& c : cases) {
            // The buffer carries the header name in and the value out. length is in bytes, so
            // sizeof gives 64 wide characters' worth.
            wchar_t buffer[64] = {};
            std::wcscpy(buffer, c.name);
            uint32_t length = sizeof buffer;
            const bool found =
                winInet
                    ? plat::HttpQueryInfo(request.Handle(), plat::kHttpQuery_Custom, buffer, &length)
                    : plat::WinHttpQueryHeaders(request.Handle(), plat::kHttpQuery_Custom, buffer, &length);
            ASSERT_EQ(found, c.value != nullptr) << c.name;
            if (c.value)
                EXPECT_STREQ(buffer, c.value);
            else
                EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_HeaderNotFound);
        }
    }
}

// The plain server refuses each ClientHello at once. Each family reports its own error number. The
// server sees exactly two hellos, one per family, and no request.
TEST_F(PlatformHttp, TlsFailuresAreSecureFailuresOfEachFamily)
{
    // The plain server turns a ClientHello away at once.
    for (auto [winInet, error] : {std::pair{false, plat::kHttpError_SecureFailure},
                                  std::pair{true, plat::kHttpError_SecurityChannelError}}) {
        CPlatformRequest request(winInet);
        ASSERT_TRUE(request.Open(L"plain.test", 443, L"GET", L"f", winInet ? kWinInetFlags : kWinHttpSecure));
        EXPECT_FALSE(request.Send());
        EXPECT_EQ(plat::GetLastHttpError(), error);
    }
    EXPECT_EQ(m_plain.TlsHellos(), 2);
    EXPECT_EQ(m_plain.RequestCount(), 0u);
}

TEST_F(PlatformHttp, AnUntrustedCertificateIsRefused)
{
    // This certificate pair is not signed by the CA that TrustTestCa trusts, so the handshake is
    // refused with InvalidCa before any request reaches the server.
    FaultServer untrusted;
    const auto& certs = sktest::GetTestCertificates();
    ASSERT_TRUE(untrusted.StartTls(certs.untrustedCertFile, certs.untrustedKeyFile));
    plat::test::MapHttpTarget("tls.test", 443, untrusted.Port());
    CPlatformRequest request(false);
    ASSERT_TRUE(request.Open(L"tls.test", 443, L"GET", L"f", kWinHttpSecure));
    EXPECT_FALSE(request.Send());
    EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_InvalidCa);
    EXPECT_EQ(untrusted.RequestCount(), 0u);
}

// A 302 from the plain server sends the request to plain.test:80, and the caller's Range header
// travels with it. The 206 seen by the caller is the status of the followed request. From the TLS
// server the same redirect to http must fail with RedirectFailed, and the target must see no
// second request.
TEST_F(PlatformHttp, RedirectsAreFollowedWithTheirHeadersButNeverFromTlsToPlain)
{
    FaultServer target;
    ASSERT_TRUE(target.StartPlain());
    plat::test::MapHttpTarget("plain.test", 80, target.Port());
    m_plain.SetStatus(302, "");
    m_plain.SetExtraHeaders({"Location: http://plain.test/moved.exe"});
    {
        CPlatformRequest request(false);
        ASSERT_TRUE(request.Open(L"download.test", 80, L"GET", L"f", 0));
        ASSERT_TRUE(request.AddHeaders(L"Range:bytes=5-9"));
        ASSERT_TRUE(request.Send());
        EXPECT_EQ(plat::HttpGetStatusCode(request.Handle()), 206);
        ASSERT_EQ(target.RequestCount(), 1u);
        EXPECT_EQ(target.Requests()[0].RequestLine(), "GET /moved.exe HTTP/1.1");
        EXPECT_EQ(target.Requests()[0].Header("Range"), "bytes=5-9");
    }
    m_tls.SetStatus(302, "");
    m_tls.SetExtraHeaders({"Location: http://plain.test/moved.exe"});
    CPlatformRequest request(false);
    ASSERT_TRUE(request.Open(L"download.test", 443, L"GET", L"f", kWinHttpSecure));
    EXPECT_FALSE(request.Send());
    EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_RedirectFailed);
    EXPECT_EQ(target.RequestCount(), 1u);
}

// Querying with a null buffer fails with InsufficientBuffer and reports the 4 bytes a uint32 value
// needs. The limit is then set to one connection per server.
TEST_F(PlatformHttp, ConnectionOptionsLimitOnlyWinInetRequests)
{
    uint32_t value = 0;
    uint32_t length = 0;
    EXPECT_FALSE(
        plat::InternetQueryOption(nullptr, plat::kInternetOption_MaxConnsPerServer, nullptr, &length));
    EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_InsufficientBuffer);
    EXPECT_EQ(length, 4u);
    uint32_t one = 1;
    ASSERT_TRUE(plat::InternetSetOption(nullptr, plat::kInternetOption_MaxConnsPerServer, &one, sizeof one));
    ASSERT_TRUE(plat::InternetQueryOption(nullptr, plat::kInternetOption_MaxConnsPerServer, &value, &length));
    EXPECT_EQ(value, 1u);

    // Two WinHTTP requests to the same server hold connections at the same time.
    CPlatformRequest a(false);
    // Both WinHTTP requests stay open at the same time although the limit is 1, which shows the
    // option does not apply to that family.
    CPlatformRequest b(false);
    ASSERT_TRUE(a.Open(L"download.test", 80, L"GET", L"f", 0) && a.Send());
    ASSERT_TRUE(b.Open(L"download.test", 80, L"GET", L"f", 0) && b.Send());

    CPlatformRequest first(true);
    ASSERT_TRUE(first.Open(L"download.test", 80, L"GET", L"f", 0) && first.Send());
    size_t before = m_plain.RequestCount();
    bool secondSent = false;
    // The second WinInet request has to wait for the slot that first holds. secondSent is only
    // read after join, which orders the thread's write before that read.
    std::thread second([&] {
        CPlatformRequest request(true);
        secondSent = request.Open(L"download.test", 80, L"GET", L"f", 0) && request.Send();
    });
    // Waiting until the platform counts a request as queued proves the thread is blocked on the
    // limit rather than merely slow to start.
    while (plat::test::HttpRequestsWaitingForSlot() == 0)
        std::this_thread::yield();
    EXPECT_EQ(m_plain.RequestCount(), before);
    // Closing the first request frees its slot, which lets the waiting request send.
    first.Close();
    second.join();
    EXPECT_TRUE(secondSent);
    EXPECT_EQ(m_plain.RequestCount(), before + 1);
}

// The general per-server limit is 5, but the limit for servers that answered with HTTP/1.0 is 1.
// The learn request, closed at the end of its scope, lets the platform see that this server speaks
// HTTP/1.0, so from then on only one request may hold a connection.
TEST_F(PlatformHttp, AServerThatAnsweredHttp10IsLimitedByOption74)
{
    uint32_t one = 1;
    uint32_t five = 5;
    ASSERT_TRUE(
        plat::InternetSetOption(nullptr, plat::kInternetOption_MaxConnsPerServer, &five, sizeof five));
    ASSERT_TRUE(
        plat::InternetSetOption(nullptr, plat::kInternetOption_MaxConnsPer10Server, &one, sizeof one));
    m_plain.SetRawAnswer("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc");
    {
        CPlatformRequest learn(true);
        ASSERT_TRUE(learn.Open(L"download.test", 80, L"GET", L"f", 0) && learn.Send());
    }
    CPlatformRequest first(true);
    ASSERT_TRUE(first.Open(L"download.test", 80, L"GET", L"f", 0) && first.Send());
    bool secondSent = false;
    std::thread second([&] {
        CPlatformRequest request(true);
        secondSent = request.Open(L"download.test", 80, L"GET", L"f", 0) && request.Send();
    });
    while (plat::test::HttpRequestsWaitingForSlot() == 0)
        std::this_thread::yield();
    std::string body;
    // Reading the body to its end releases the connection, which lets the blocked second request
    // go ahead.
    EXPECT_TRUE(first.ReadAll(body, 16)); // the end of the body frees the slot
    EXPECT_EQ(body, "abc");
    second.join();
    EXPECT_TRUE(secondSent);
}

// The handle comes from the WinInet family and has been opened but not sent. A WinHTTP read on it
// is the wrong type, while a WinInet read on it is the wrong state. A null handle and a handle
// already closed are both InvalidHandle, and a host containing a space and a slash is InvalidUrl.
TEST_F(PlatformHttp, HandlesOfTheWrongFamilyOrStateAreRefused)
{
    CPlatformRequest winInet(true);
    ASSERT_TRUE(winInet.Open(L"download.test", 80, L"GET", L"f", 0));
    uint32_t read = 0;
    char buffer[4];
    EXPECT_FALSE(plat::WinHttpReadData(winInet.Handle(), buffer, sizeof buffer, &read));
    EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_IncorrectHandleType);
    EXPECT_FALSE(plat::InternetReadFile(winInet.Handle(), buffer, sizeof buffer, &read));
    EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_IncorrectHandleState);
    EXPECT_FALSE(plat::WinHttpCloseHandle(nullptr));
    EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_InvalidHandle);
    plat::HttpHandle session = plat::WinHttpOpen(nullptr, 1, nullptr, nullptr, 0);
    EXPECT_EQ(plat::WinHttpConnect(session, L"bad host/x", 80), nullptr);
    EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_InvalidUrl);
    EXPECT_TRUE(plat::WinHttpCloseHandle(session));
    EXPECT_FALSE(plat::WinHttpCloseHandle(session));
    EXPECT_EQ(plat::GetLastHttpError(), plat::kHttpError_InvalidHandle);
}

// ScopedNoProxy also restores https_proxy afterward, so the value set below does not reach later
// tests. The proxy flag must follow the environment alone.
TEST(PlatformHttpState, ConnectedStateNamesAProxyOnlyWhenTheEnvironmentDoes)
{
    ScopedNoProxy noProxy;
    uint32_t flags = 0;
    ASSERT_TRUE(plat::InternetGetConnectedState(&flags));
    EXPECT_EQ(flags & plat::kInternetConnection_Proxy, 0u);
    setenv("https_proxy", "http://127.0.0.1:9", 1);
    ASSERT_TRUE(plat::InternetGetConnectedState(&flags));
    EXPECT_NE(flags & plat::kInternetConnection_Proxy, 0u);
}

TEST(PlatformHttpState, ErrorNumbersHaveTextsInTheMessageModule)
{
    plat::MessageModule module = plat::GetHttpMessageModule();
    // Every one of these error numbers must have a message text. An unknown number, or a null
    // module, yields an empty string.
    for (uint32_t code : {12002u, 12007u, 12029u, 12030u, 12031u, 12152u, 12157u, 12175u})
        EXPECT_FALSE(plat::FormatHttpMessage(module, code).empty()) << code;
    EXPECT_TRUE(plat::FormatHttpMessage(module, 4242).empty());
    EXPECT_TRUE(plat::FormatHttpMessage(nullptr, 12002).empty());
}

TEST(PlatformHttpNginx, BothFamiliesFetchAFileOverPlainAndTls)
{
    ASSERT_TRUE(sktest::NginxServer::Available());
    ScopedNoProxy noProxy;
    sktest::TrustTestCa trust;
    // The 3 MiB plus 17 bytes body leaves a short last read. The file is served by a real server,
    // over both plain HTTP and TLS, to both families.
    std::string body = FaultServer::PatternBytes(3 * 1024 * 1024 + 17);
    for (bool https : {false, true}) {
        sktest::NginxServer nginx;
        nginx.WriteFile("dir/file.exe", body);
        ASSERT_TRUE(nginx.Start({https, ""})) << nginx.ErrorLog();
        for (bool winInet : {false, true}) {
            CPlatformRequest request(winInet);
            // Plain requests pass no flags. Secure ones pass kWinInetFlags for WinInet and the
            // Secure flag for WinHTTP.
            uint32_t flags = winInet ? (https ? kWinInetFlags : 0) : (https ? kWinHttpSecure : 0);
            ASSERT_TRUE(request.Open(L"localhost", nginx.Port(), L"GET", L"dir/file.exe", flags));
            ASSERT_TRUE(request.Send()) << plat::GetLastHttpError();
            std::string got;
            ASSERT_TRUE(request.ReadAll(got, 102400));
            EXPECT_EQ(got.size(), body.size());
            EXPECT_TRUE(got == body);
        }
    }
}

} // namespace
