/*
 * Checks which scheme the analytics client uses for the collector host given to
 * ComposeAnalyticsTarget, and that a collector taken as TLS never gets a hit in clear when TLS
 * fails. Route points collect.test's ports 443 and 80 at chosen fault servers. Each case then
 * reads the servers' request and TLS-hello counts to see where the three events went.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "CollectorFixture.h"
#include "net/AnalyticsClient.h"
#include "platform/Http.h"
#include "platform/System.h"
#include "support/FaultServer.h"

namespace {

using sktest::FaultServer;

// Which scheme a collector is spoken to in, and that a TLS collector never gets a hit in clear.
class CollectorSchemeTest : public sktest::CollectorFixture
{
protected:
    // Sends the three events; how many were delivered.
    int SendAll()
    {
        // Each Send call yields a bool, and the int sum runs from 0 to 3, so 3 means every event
        // was delivered.
        return int(m_client->SendStartInstall()) + int(m_client->SendDownloaderInstalled()) +
               int(m_client->SendInstalledSucceed());
    }
};

TEST_F(CollectorSchemeTest, ATlsCollectorThatCannotBeReachedOverTlsGetsNothingInClear)
{
    // The TLS port answers in plain HTTP, as a captive portal or a downgrading proxy would.
    Route(m_plain.Port(), m_plain.Port());
    // A bare host, an https URL and an upper-case scheme with a trailing slash must all be taken
    // as TLS collectors.
    for (const wchar_t* host : {L"collect.test", L"https://collect.test", L"HTTPS://collect.test/"}) {
        SCOPED_TRACE(std::string(host, host + std::wcslen(host)));
        ComposeAnalyticsTarget(L"Valtrix Norvane", host);
        // The servers keep their counters across loop iterations, so each case compares against a
        // value taken just before it.
        const int hellosBefore = m_plain.TlsHellos();
        EXPECT_EQ(SendAll(), 0);
        EXPECT_EQ(m_plain.TlsHellos() - hellosBefore, 3) << "each hit tries TLS once";
        EXPECT_EQ(m_plain.RequestCount(), 0u) << "no hit, and so no client id, went out in clear";
    }
}

TEST_F(CollectorSchemeTest, EachSchemeReachesItsOwnPortOnly)
{
    // TLS traffic goes to the TLS server and plain traffic to the plain one, so a hit sent with
    // the wrong scheme shows up on the wrong counter or as a TLS hello at the plain server.
    Route(m_tls.Port(), m_plain.Port());
    struct Case
    {
        const wchar_t* host;
        bool tls;
    } cases[] = {
        {L"collect.test", true},
        {L"https://collect.test/", true},
        {L"http://collect.test", false},
        {L"Http://collect.test/collect", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host, c.host + std::wcslen(c.host)));
        const size_t tlsBefore = m_tls.RequestCount();
        const size_t plainBefore = m_plain.RequestCount();
        const int hellosBefore = m_plain.TlsHellos();
        ComposeAnalyticsTarget(L"Valtrix Norvane", c.host);
        // IsPlainCollector is settled by parsing the host alone, before any send; IsUsingTls is
        // only checked after sending.
        EXPECT_EQ(m_client->IsPlainCollector(), !c.tls);
        EXPECT_EQ(SendAll(), 3);
        EXPECT_EQ(m_client->IsUsingTls(), c.tls);
        EXPECT_EQ(m_tls.RequestCount() - tlsBefore, c.tls ? 3u : 0u);
        EXPECT_EQ(m_plain.RequestCount() - plainBefore, c.tls ? 0u : 3u);
        EXPECT_EQ(m_plain.TlsHellos(), hellosBefore);
        if (!c.tls) {
            // Only the last request is inspected; it belongs to SendInstalledSucceed, the third
            // event, hence the Installed_Succeed action.
            const std::string line = m_plain.Requests().back().RequestLine();
            EXPECT_EQ(line.rfind("HEAD /collect?v=1&t=event", 0), 0u) << line;
            EXPECT_NE(line.find("&ea=Installed_Succeed"), std::string::npos) << line;
        }
    }
}

TEST_F(CollectorSchemeTest, APortAfterASchemedHostIsUsed)
{
    // An explicit port after a schemed host bypasses Route, which this test never calls; the Host
    // header must then carry that same port.
    ComposeAnalyticsTarget(L"Valtrix Norvane", L"http://127.0.0.1:" + std::to_wstring(m_plain.Port()) + L"/");
    EXPECT_TRUE(m_client->SendStartInstall());
    EXPECT_EQ(m_plain.RequestCount(), 1u);
    EXPECT_EQ(m_plain.Requests()[0].Header("Host"), "127.0.0.1:" + std::to_string(m_plain.Port()));
}

} // namespace
