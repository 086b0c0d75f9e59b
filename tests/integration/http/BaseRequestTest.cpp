/*
 * Drives the two request back ends made by CBaseRequest::CreateInstance, where type 0 logs as
 * CWinHttpRequest and type 1 as CInternetRequest. They run against local fault servers mapped
 * behind plain.test and tls.test, and in the last test against nginx. SetUp clears proxy
 * variables, trusts the test CA, starts both servers, maps host ports to them and opens net.log in
 * a temp folder; TearDown resets the log, the mappings, the HTTP options and the manual clock. The
 * tests check scheme and port choice, shared transport discovery, status and Content-Length
 * handling, reads to the end and after a reset, verbatim headers, connection limits, stall
 * timeouts and the exact API error records.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log/Log.h"
#include "net/ApiError.h"
#include "net/BaseRequest.h"
#include "net/InternetRequest.h"
#include "net/WinHttpRequest.h"
#include "platform/Http.h"
#include "platform/System.h"
#include "support/FaultServer.h"
#include "support/LogRecords.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace {

using sktest::FaultServer;

// Servers behind fixed names: plain.test answers plain HTTP on 443 and 80 (a TLS ClientHello is
// turned away at once), tls.test answers TLS on 443 and nothing on 80.
class BaseRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Proxy variables are removed so that no proxy setting from the environment sits between
        // the requests and the mapped servers.
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        ASSERT_TRUE(sktest::GetTestCertificates().ok);
        ASSERT_TRUE(m_plain.StartPlain());
        ASSERT_TRUE(
            m_tls.StartTls(sktest::GetTestCertificates().certFile, sktest::GetTestCertificates().keyFile));
        // Ports 80 and 443 on plain.test both reach the plain server, while tls.test:80 goes to a
        // free port where nothing listens.
        plat::test::MapHttpTarget("plain.test", 443, m_plain.Port());
        plat::test::MapHttpTarget("plain.test", 80, m_plain.Port());
        plat::test::MapHttpTarget("tls.test", 443, m_tls.Port());
        plat::test::MapHttpTarget("tls.test", 80, sktest::FreeLoopbackPort());
        // The log is reset before InitLog so each test's records start in its own fresh file.
        logtest::ResetLog();
        InitLog(L"net.log", m_dir.WChild("Log").c_str());
    }
    void TearDown() override
    {
        logtest::ResetLog();
        plat::test::ClearHttpTargets();
        plat::test::ResetHttpOptions();
        plat::test::UseManualClock(false);
    }

    // The raw pointer from CreateInstance is wrapped so the request is deleted at scope end.
    static std::unique_ptr<CBaseRequest> Make(int type)
    {
        return std::unique_ptr<CBaseRequest>(CBaseRequest::CreateInstance(type));
    }

    std::vector<std::string> Records() const
    {
        return sktest::SplitLogRecords(m_dir.ReadFile("Log/net.log"));
    }

    // The prefix uses the calling thread's id, so a record compared this way must have been
    // written on the test's own thread.
    static std::string Thread() { return "[Thread][" + std::to_string(plat::GetCurrentThreadId()) + "] "; }
    static std::string Text(uint32_t code)
    {
        return plat::FormatHttpMessage(plat::GetHttpMessageModule(), code);
    }
    // An expected record is the thread prefix, the bracketed context, the API name, the numeric
    // code, and the message text for that code, ending in a newline.
    static std::string ApiRecord(const std::string& context, const std::string& api, uint32_t code)
    {
        return Thread() + "[" + context + "]call " + api + " fail " + std::to_string(code) + ", " +
               Text(code) + "\n";
    }

    sktest::TrustTestCa m_trust;
    sktest::TempDir m_dir;
    FaultServer m_plain;
    FaultServer m_tls;
};

// Both back ends follow the scheme: an http URL without a port tries TLS on 443, then plain
// HTTP on 80.
TEST_F(BaseRequestTest, APlainOnlyServerIsReachedByEitherBackEndOnItsSecondAttempt)
{
    // Each back end logs its own API and error for the refused TLS attempt before it succeeds over
    // plain HTTP.
    const struct
    {
        int type;
        std::string record;
    } cases[] = {
        {0, ApiRecord("CWinHttpRequest::SendRequest", "WinHttpSendRequest", plat::kHttpError_SecureFailure)},
        {1, ApiRecord("CInternetRequest::SendRequest", "HttpSendRequest",
                      plat::kHttpError_SecurityChannelError)},
    };
    for (const auto& c : cases) {
        const size_t requests = m_plain.RequestCount();
        const int hellos = m_plain.TlsHellos();
        auto request = Make(c.type);
        EXPECT_TRUE(request->SendUrlRequest(L"http://plain.test/dir/file.exe")) << c.type;
        EXPECT_EQ(request->GetStatusCode(), 200);
        EXPECT_EQ(m_plain.RequestCount() - requests, 1u);
        EXPECT_EQ(m_plain.TlsHellos() - hellos, 1);
        // The failed first attempt leaves a record even though the send as a whole succeeds.
        EXPECT_EQ(Records().back(), c.record);
    }
}

// Requests that share what the first TLS attempt found make it once between them.
TEST_F(BaseRequestTest, ASharedTransportMakesTheTlsFirstAttemptOnce)
{
    // The shared value starts Unknown, the first request stores what it found, and later requests
    // go straight to that transport.
    std::atomic<int> transport{CBaseRequest::kTransport_Unknown};
    for (int type : {0, 1, 0, 1}) {
        auto request = Make(type);
        request->m_transport = &transport;
        EXPECT_TRUE(request->SendUrlRequest(L"http://plain.test/dir/file.exe"));
    }
    EXPECT_EQ(transport.load(), CBaseRequest::kTransport_Plain);
    // Four requests of both types made one TLS hello between them, and all four reached the server
    // over plain HTTP.
    EXPECT_EQ(m_plain.TlsHellos(), 1);
    EXPECT_EQ(m_plain.RequestCount(), 4u);

    std::atomic<int> tls{CBaseRequest::kTransport_Unknown};
    for (int type : {0, 1}) {
        auto request = Make(type);
        request->m_transport = &tls;
        EXPECT_TRUE(request->SendUrlRequest(L"http://tls.test/dir/file.exe"));
    }
    EXPECT_EQ(tls.load(), CBaseRequest::kTransport_Tls);
    EXPECT_EQ(m_tls.RequestCount(), 2u);
}

TEST_F(BaseRequestTest, AnHttpsUrlIsNeverRetriedOverPlainHttp)
{
    for (int type : {0, 1}) {
        auto request = Make(type);
        EXPECT_FALSE(request->SendUrlRequest(L"https://plain.test/dir/file.exe"));
    }
    // Each back end tried TLS once, sent nothing in clear and wrote one record.
    EXPECT_EQ(m_plain.TlsHellos(), 2);
    EXPECT_EQ(m_plain.RequestCount(), 0u);
    EXPECT_EQ(Records().size(), 2u);
}

// http with a port: plain HTTP to that port only; https with a port: TLS to it.
TEST_F(BaseRequestTest, APortWrittenInTheUrlIsTheOnlyOneTriedOverTheUrlsScheme)
{
    std::wstring port = std::to_wstring(m_plain.Port());
    for (int type : {0, 1}) {
        auto request = Make(type);
        EXPECT_TRUE(request->SendUrlRequest(L"http://127.0.0.1:" + port + L"/f.exe")) << type;
    }
    // An explicit port on an http URL means no TLS attempt and no error record, and the Host
    // header keeps the port.
    EXPECT_EQ(m_plain.TlsHellos(), 0);
    ASSERT_EQ(m_plain.RequestCount(), 2u);
    EXPECT_EQ(m_plain.Requests()[0].Header("Host"), "127.0.0.1:" + std::to_string(m_plain.Port()));
    EXPECT_TRUE(Records().empty());

    for (int type : {0, 1}) {
        auto request = Make(type);
        EXPECT_TRUE(
            request->SendUrlRequest(L"https://localhost:" + std::to_wstring(m_tls.Port()) + L"/f.exe"));
    }
    EXPECT_EQ(m_tls.RequestCount(), 2u);

    auto bad = Make(0);
    // A port that is not a number fails at connect with an invalid-URL record.
    EXPECT_FALSE(bad->SendUrlRequest(L"http://plain.test:http/f.exe"));
    EXPECT_EQ(Records().back(),
              ApiRecord("CWinHttpRequest::ConnectSession", "WinHttpConnect", plat::kHttpError_InvalidUrl));
}

TEST_F(BaseRequestTest, AnErrorStatusWithContentLengthIsASuccessfulSendWithThatLength)
{
    // Both servers answer 404 so the result does not depend on which one the request reaches.
    for (FaultServer* server : {&m_plain, &m_tls})
        server->SetStatus(404, "no such file");
    for (int type : {0, 1}) {
        auto request = Make(type);
        request->m_verb = type == 0 ? L"HEAD" : L"GET";
        ASSERT_TRUE(request->SendUrlRequest(L"http://tls.test/missing.exe"));
        int size = 0;
        EXPECT_TRUE(request->GetUrlFileSize(size));
        // The size is 12, the length of the text given to SetStatus, and an error status is still
        // a successful send.
        EXPECT_EQ(size, 12);
        EXPECT_EQ(request->GetStatusCode(), 404);
    }
    EXPECT_TRUE(Records().empty());
}

TEST_F(BaseRequestTest, HttpReadGivesZeroAtTheEndAndMinusOneAfterAReset)
{
    // 250000 bytes read in chunks of at most 102400 take several reads to arrive.
    std::string body = FaultServer::PatternBytes(250000);
    for (FaultServer* server : {&m_plain, &m_tls})
        server->SetBody(body);
    for (int type : {0, 1}) {
        auto request = Make(type);
        ASSERT_TRUE(request->SendUrlRequest(L"https://tls.test/file.exe"));
        std::string got;
        std::vector<char> buffer(102400);
        int n;
        while ((n = request->HttpRead(buffer.data(), static_cast<int>(buffer.size()))) > 0)
            got.append(buffer.data(), static_cast<size_t>(n));
        EXPECT_EQ(n, 0);
        EXPECT_TRUE(got == body);
        // A further read after the end still gives 0 rather than an error.
        EXPECT_EQ(request->HttpRead(buffer.data(), static_cast<int>(buffer.size())), 0);
    }
    EXPECT_TRUE(Records().empty());

    // The TLS server now resets the connection after 100000 bytes.
    m_tls.SetResetAfter(100000);
    const char* contexts[] = {"CWinHttpRequest::HttpRead", "CInternetRequest::HttpRead"};
    const char* apis[] = {"WinHttpReadData", "InternetReadFile"};
    // The two back ends report the same reset with different codes, aborted for type 0 and reset
    // for type 1.
    uint32_t errors[] = {plat::kHttpError_ConnectionAborted, plat::kHttpError_ConnectionReset};
    for (int type : {0, 1}) {
        auto request = Make(type);
        ASSERT_TRUE(request->SendUrlRequest(L"https://tls.test/file.exe"));
        std::vector<char> buffer(102400);
        int n;
        int total = 0;
        while ((n = request->HttpRead(buffer.data(), static_cast<int>(buffer.size()))) > 0)
            total += n;
        EXPECT_EQ(n, -1);
        // Data sent before the reset may arrive, but never more than 100000 bytes.
        EXPECT_LE(total, 100000);
        EXPECT_EQ(Records().back(), ApiRecord(contexts[type], apis[type], errors[type]));
    }
}

TEST_F(BaseRequestTest, TheRangeHeaderArrivesByteForByte)
{
    for (int type : {0, 1}) {
        auto request = Make(type);
        // The header has no space after the colon and must reach the server exactly like that.
        request->m_headers = L"Range:bytes=333-665";
        request->m_maxConnectionsPerServer = 50;
        ASSERT_TRUE(request->SendUrlRequest(L"http://tls.test/dir/valtrix setup.exe"));
        EXPECT_EQ(request->GetStatusCode(), 206);
        // The space in the path is sent as %20, and the header follows the fixed no-cache headers.
        EXPECT_EQ(
            m_tls.Requests().back().raw,
            "GET /dir/valtrix%20setup.exe HTTP/1.1\r\nHost: tls.test\r\nAccept: */*\r\nPragma: no-cache\r\n"
            "Cache-Control: no-cache\r\nRange:bytes=333-665\r\n\r\n");
        std::string got;
        char buffer[4096];
        int n;
        while ((n = request->HttpRead(buffer, sizeof buffer)) > 0)
            got.append(buffer, static_cast<size_t>(n));
        // The range 333-665 is inclusive, so the body is 333 bytes starting at offset 333.
        EXPECT_TRUE(got == m_tls.Body().substr(333, 333));
    }
}

TEST_F(BaseRequestTest, ConnectionOptionsAreLeftAloneWhenTheLimitIsZero)
{
    // Reads an option as a 4-byte int and gives -1 when the query fails or returns another size.
    auto option = [](uint32_t number) {
        std::string value;
        int result = -1;
        if (CBaseRequest::QueryInternetOpt(number, value) && value.size() == sizeof result)
            std::memcpy(&result, value.data(), sizeof result);
        return result;
    };
    int per11 = option(plat::kInternetOption_MaxConnsPerServer);
    int per10 = option(plat::kInternetOption_MaxConnsPer10Server);
    // The defaults must be nonzero so the checks below can show that nothing changed them.
    ASSERT_GT(per11, 0);
    ASSERT_GT(per10, 0);
    for (int type : {0, 1}) {
        auto request = Make(type);
        ASSERT_TRUE(request->SendUrlRequest(L"https://tls.test/f"));
        EXPECT_EQ(option(plat::kInternetOption_MaxConnsPerServer), per11);
        EXPECT_EQ(option(plat::kInternetOption_MaxConnsPer10Server), per10);
    }
    auto limited = Make(0); // applied whatever the back end
    limited->m_maxConnectionsPerServer = 50;
    ASSERT_TRUE(limited->SendUrlRequest(L"https://tls.test/f"));
    // One limit sets both the HTTP/1.1 and the HTTP/1.0 per-server options.
    EXPECT_EQ(option(plat::kInternetOption_MaxConnsPerServer), 50);
    EXPECT_EQ(option(plat::kInternetOption_MaxConnsPer10Server), 50);
    EXPECT_TRUE(CBaseRequest::InternetSetOpt(plat::kInternetOption_MaxConnsPerServer, 50));
    // A negative limit is refused and leaves the record checked below.
    EXPECT_FALSE(CBaseRequest::InternetSetOpt(plat::kInternetOption_MaxConnsPerServer, -3));
    EXPECT_EQ(Records().back(), "ERR: InternetSetOption fail! 0x57");
    std::string unused;
    // An unknown option number makes the query return false.
    EXPECT_FALSE(CBaseRequest::QueryInternetOpt(12345, unused));
}

TEST_F(BaseRequestTest, AMissingOrUnusableContentLengthFailsWithOneRecord)
{
    struct Case
    {
        bool noLength;
        const char* lengthText;
        uint32_t error;
    };
    const Case cases[] = {
        {true, "", plat::kHttpError_HeaderNotFound},
        {false, "3000000000", plat::kHttpError_InvalidHeader},
        {false, "99999999999", plat::kHttpError_InvalidHeader},
    };
    const char* contexts[] = {"CWinHttpRequest::GetUrlFileSize", "CInternetRequest::GetUrlFileSize"};
    const char* apis[] = {"WinHttpQueryHeaders", "HttpQueryInfo"};
    for (const Case& c : cases) {
        m_tls.SetNoContentLength(c.noLength);
        m_tls.SetContentLengthText(c.lengthText);
        for (int type : {0, 1}) {
            auto request = Make(type);
            request->m_verb = L"HEAD";
            ASSERT_TRUE(request->SendUrlRequest(L"https://tls.test/f"));
            size_t before = Records().size();
            // The size is preset to -7 to show that a failure leaves it untouched.
            int size = -7;
            EXPECT_FALSE(request->GetUrlFileSize(size));
            EXPECT_EQ(size, -7);
            std::vector<std::string> records = Records();
            ASSERT_EQ(records.size(), before + 1) << c.lengthText;
            EXPECT_EQ(records.back(), ApiRecord(contexts[type], apis[type], c.error));
        }
    }
}

TEST_F(BaseRequestTest, AServerThatNeverAnswersFailsWithinTheStallTimeOut)
{
    // With the manual clock, time moves only when AdvanceClock is called.
    plat::test::UseManualClock(true);
    m_tls.SetStall(FaultServer::Stall::kBeforeAnswer);
    // The clock moves only once the server holds the request, so connecting never counts.
    auto failsAfterStall = [&](CBaseRequest& request, int stalled) {
        std::atomic<bool> done{false};
        std::thread pump([&] {
            // The stall count is cumulative: the WinHttp request is still held when the second
            // back end runs, so that one waits for 2.
            if (!m_tls.WaitStalled(stalled))
                return;
            while (!done) {
                // The clock advances 1000 per step until the send gives up, so the time-out
                // depends on these steps and not on wall time.
                plat::test::AdvanceClock(1000);
                std::this_thread::yield();
            }
        });
        bool sent = request.SendUrlRequest(L"https://tls.test/f");
        done = true;
        pump.join();
        return !sent;
    };
    auto winHttp = Make(0);
    EXPECT_TRUE(failsAfterStall(*winHttp, 1));
    auto internet = Make(1);
    EXPECT_TRUE(failsAfterStall(*internet, 2));
    // The held requests are let go before the records are compared.
    m_tls.ReleaseStall();
    // WinHttp times out while receiving the response, and the other back end times out inside its
    // send.
    EXPECT_EQ(
        Records(),
        (std::vector<std::string>{
            ApiRecord("CWinHttpRequest::SendRequest", "WinHttpReceiveResponse", plat::kHttpError_Timeout),
            ApiRecord("CInternetRequest::SendRequest", "HttpSendRequest", plat::kHttpError_Timeout)}));
}

TEST_F(BaseRequestTest, ShowApiErrorWritesTheRecordWithOrWithoutAContext)
{
    // With a module and a context the record is bracketed and carries the code's text; the quoted
    // API name is written as given.
    ShowApiError("WinHttpConnect", 12029, plat::GetHttpMessageModule(), "CWinHttpRequest::ConnectSession");
    ShowApiError("\"HttpAddRequestHeaders\"", 12150, plat::GetHttpMessageModule(), nullptr);
    // Without a message module the text after the code is empty.
    ShowApiError("InternetOpen", 12029, nullptr, nullptr);
    EXPECT_EQ(Records(), (std::vector<std::string>{
                             Thread() + "[CWinHttpRequest::ConnectSession]call WinHttpConnect fail 12029, " +
                                 Text(12029) + "\n",
                             Thread() + "call \"HttpAddRequestHeaders\" fail 12150, " + Text(12150) + "\n",
                             Thread() + "call InternetOpen fail 12029, \n",
                         }));
}

TEST(BaseRequestNginx, BothBackEndsFetchARangeFromNginx)
{
    ASSERT_TRUE(sktest::NginxServer::Available());
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    sktest::TrustTestCa trust;
    sktest::NginxServer nginx;
    std::string body = FaultServer::PatternBytes(1000);
    nginx.WriteFile("dir/file.exe", body);
    ASSERT_TRUE(nginx.Start({true, ""})) << nginx.ErrorLog();
    for (int type : {0, 1}) {
        std::unique_ptr<CBaseRequest> request(CBaseRequest::CreateInstance(type));
        // The range 666-999 is 334 bytes, which is the Content-Length of the 206 reply rather than
        // the file's 1000.
        request->m_headers = L"Range:bytes=666-999";
        ASSERT_TRUE(request->SendUrlRequest(L"https://localhost:" + std::to_wstring(nginx.Port()) +
                                            L"/dir/file.exe"));
        EXPECT_EQ(request->GetStatusCode(), 206);
        int size = 0;
        ASSERT_TRUE(request->GetUrlFileSize(size));
        EXPECT_EQ(size, 334);
        // The 400-byte buffer is larger than the range, so the reads end with 0 before it fills.
        std::string got(400, '\0');
        int n = 0;
        int total = 0;
        while ((n = request->HttpRead(got.data() + total, 400 - total)) > 0)
            total += n;
        EXPECT_EQ(n, 0);
        EXPECT_EQ(got.substr(0, static_cast<size_t>(total)), body.substr(666));
    }
}

} // namespace
