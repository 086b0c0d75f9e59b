/*
 * Tests the analytics client, which sends install-progress events as HEAD hits to a collector,
 * using the collector fixture's TLS and plain fault servers. Route maps the collector's HTTPS and
 * HTTP ports to those servers, ComposeAnalyticsTarget sets the host and hit path for a product
 * name, and each Send call issues one hit that carries the client id. The tests check the exact
 * request text and that no hit falls back from TLS to plain. They also cover targets missing a
 * host or path, how the client id is made, stored in the registry and reused, and the sender
 * thread routine both called directly and started detached.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "CollectorFixture.h"
#include "net/AnalyticsClient.h"
#include "platform/Http.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "support/FaultServer.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace {

using sktest::FaultServer;

// This is the registry key under the local machine root whose GUID value holds the client id.
constexpr const wchar_t* kClientKey = L"SOFTWARE\\WOW6432Node\\Valtrix\\ValtrixDown";

class AnalyticsTest : public sktest::CollectorFixture
{
protected:
    // Builds the expected request line. The id appears as both cid and el, and spaces in the
    // category are sent as %20.
    static std::string HitLine(const std::string& id, const std::string& action)
    {
        return "HEAD /collect?v=1&t=event&tid=UA-31809472-27&cid=" + id +
               "&ec=Valtrix%20Norvane%20(Windows%20version)&el=" + id + "&ea=" + action + " HTTP/1.1";
    }
};

TEST_F(AnalyticsTest, TheThreeEventsSendTheirExactHitsOverTls)
{
    // The first port receives the collector's 443 connections and the second its port-80 ones, as
    // the blocked-TLS test shows.
    Route(m_tls.Port(), m_plain.Port());
    ComposeAnalyticsTarget(L"Valtrix Norvane", L"collect.test");
    const std::string id = plat::WideToUtf8(m_client->GetClientId());
    // 36 characters is the length of a hyphenated GUID in text form.
    ASSERT_EQ(id.size(), 36u);

    EXPECT_TRUE(m_client->SendStartInstall());
    EXPECT_TRUE(m_client->SendDownloaderInstalled());
    EXPECT_TRUE(m_client->SendInstalledSucceed());
    auto requests = m_tls.Requests();
    ASSERT_EQ(requests.size(), 3u);
    const char* actions[] = {"Downloader_Start_Install", "Downloader_Installed", "Installed_Succeed"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(requests[i].raw, HitLine(id, actions[i]) + "\r\nHost: collect.test\r\nAccept: */*\r\n\r\n");
    EXPECT_EQ(m_plain.RequestCount(), 0u);
}

TEST_F(AnalyticsTest, WhenTlsIsBlockedNoHitFallsBackToPlain)
{
    Route(m_plain.Port(), m_plain.Port()); // the ClientHello on 443 is turned away
    ComposeAnalyticsTarget(L"Valtrix Norvane", L"collect.test");

    EXPECT_FALSE(m_client->SendStartInstall());
    EXPECT_FALSE(m_client->SendDownloaderInstalled());
    EXPECT_FALSE(m_client->SendInstalledSucceed());
    // Each of the three sends made exactly one TLS attempt and none was retried in clear.
    EXPECT_EQ(m_plain.TlsHellos(), 3);
    EXPECT_EQ(m_plain.RequestCount(), 0u) << "the client id never goes out in clear";

    // Only a collector written http:// is spoken to in clear, and then without a TLS attempt.
    ComposeAnalyticsTarget(L"Valtrix Norvane", L"http://collect.test");
    const std::string id = plat::WideToUtf8(m_client->GetClientId());
    EXPECT_TRUE(m_client->SendStartInstall());
    EXPECT_TRUE(m_client->SendInstalledSucceed());
    EXPECT_EQ(m_plain.TlsHellos(), 3);
    auto requests = m_plain.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].raw, HitLine(id, "Downloader_Start_Install") +
                                   "\r\nHost: collect.test\r\nAccept: */*\r\nPragma: no-cache\r\n"
                                   "Cache-Control: no-cache\r\n\r\n");
    EXPECT_EQ(requests[1].RequestLine(), HitLine(id, "Installed_Succeed"));
}

TEST_F(AnalyticsTest, WithBothPortsBlockedEveryHitFailsQuietly)
{
    // Nothing listens on a free port, so every connection attempt is refused.
    uint16_t closed = sktest::FreeLoopbackPort();
    Route(closed, closed);
    ComposeAnalyticsTarget(L"Valtrix Norvane", L"collect.test");
    EXPECT_FALSE(m_client->SendStartInstall());
    EXPECT_FALSE(m_client->SendDownloaderInstalled());
    EXPECT_FALSE(m_client->SendInstalledSucceed());
}

TEST_F(AnalyticsTest, WithoutAHostOrHitPathNoRequestIsMade)
{
    Route(m_tls.Port(), m_plain.Port());
    // An empty collector leaves the host empty while the hit path is still built, and without a
    // host nothing is sent.
    ComposeAnalyticsTarget(L"Valtrix Norvane", L"");
    EXPECT_TRUE(m_client->Host().empty());
    EXPECT_FALSE(m_client->HitPath().empty());
    EXPECT_FALSE(m_client->SendStartInstall());
    EXPECT_FALSE(m_client->SendInstalledSucceed());
    // A host without a hit path also sends nothing.
    m_client->SetHitTarget(L"collect.test", L"");
    EXPECT_FALSE(m_client->SendStartInstall());
    EXPECT_EQ(m_tls.RequestCount() + m_plain.RequestCount(), 0u);
    // Not even a TLS hello is made when the target is incomplete.
    EXPECT_EQ(m_plain.TlsHellos(), 0);
}

TEST_F(AnalyticsTest, AHostWithAPortIsReachedOnThatPort)
{
    ComposeAnalyticsTarget(L"Valtrix Norvane", L"http://127.0.0.1:" + std::to_wstring(m_plain.Port()));
    EXPECT_TRUE(m_client->SendStartInstall());
    ASSERT_EQ(m_plain.RequestCount(), 1u);
    EXPECT_EQ(m_plain.Requests()[0].Header("Host"), "127.0.0.1:" + std::to_string(m_plain.Port()));
}

TEST_F(AnalyticsTest, TheClientIdIsMadeOnceAndReused)
{
    const std::wstring first = m_client->GetClientId();
    // The third group matches only lowercase hex and the others only uppercase.
    static const std::wregex kShape(L"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    EXPECT_TRUE(std::regex_match(first, kShape)) << plat::WideToUtf8(first);
    // A second call returns the stored id instead of making a new one.
    EXPECT_EQ(m_client->GetClientId(), first);

    plat::RegKey key;
    ASSERT_EQ(plat::RegOpenKey(plat::RegRoot::kLocalMachine, kClientKey, key), plat::kReg_Success);
    std::wstring stored;
    ASSERT_EQ(plat::RegQueryString(key, L"GUID", stored, 2048), plat::kReg_Success);
    EXPECT_EQ(stored, first);
}

TEST_F(AnalyticsTest, AnExistingKeyWithoutAnIdGetsANewOneThatIsKept)
{
    plat::RegKey key;
    uint32_t disposition = 0;
    ASSERT_EQ(plat::RegCreateKey(plat::RegRoot::kLocalMachine, kClientKey, key, &disposition),
              plat::kReg_Success);
    // Requiring a new key makes the test start from a key it created itself, which holds no GUID
    // value.
    ASSERT_EQ(disposition, plat::kReg_CreatedNewKey);
    // Another value makes the key exist with content but without an id.
    ASSERT_EQ(plat::RegSetString(key, L"Other", L"x"), plat::kReg_Success);

    const std::wstring id = m_client->GetClientId();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(m_client->GetClientId(), id);
    std::wstring stored;
    ASSERT_EQ(plat::RegQueryString(key, L"GUID", stored, 2048), plat::kReg_Success);
    EXPECT_EQ(stored, id);
}

TEST_F(AnalyticsTest, AnUnusableRegistryGivesAnEmptyIdAndHitsStillGoOut)
{
    m_dir.WriteFile("file", "not a folder");
    // The registry root lies under a regular file, so no key can be opened or created.
    plat::test::SetRegistryRoot(m_dir.WChild("file/registry"));
    Route(m_tls.Port(), m_plain.Port());
    ComposeAnalyticsTarget(L"Valtrix Norvane", L"collect.test");
    EXPECT_TRUE(m_client->GetClientId().empty());
    EXPECT_TRUE(m_client->SendStartInstall());
    ASSERT_EQ(m_tls.RequestCount(), 1u);
    // The hit still goes out, with an empty cid and an empty el.
    EXPECT_EQ(m_tls.Requests()[0].RequestLine(), HitLine("", "Downloader_Start_Install"));
}

TEST_F(AnalyticsTest, TheSenderThreadRoutineSendsTheEventOfItsKind)
{
    Route(m_tls.Port(), m_plain.Port());
    ComposeAnalyticsTarget(L"Valtrix Norvane", L"collect.test");
    const std::string id = plat::WideToUtf8(m_client->GetClientId());
    // Kinds 1 and 2 map to their own events, while 0 and the unknown 7 both send start-install.
    const std::pair<int, const char*> kinds[] = {{1, "Downloader_Installed"},
                                                 {2, "Installed_Succeed"},
                                                 {0, "Downloader_Start_Install"},
                                                 {7, "Downloader_Start_Install"}};
    for (const auto& [kind, action] : kinds) {
        // The routine runs on this thread, so its hit has reached the server by the time it
        // returns 0.
        EXPECT_EQ(AnalyticsEventThread(new AnalyticsEventJob{false, m_client, kind}), 0u);
        EXPECT_EQ(m_tls.Requests().back().RequestLine(), HitLine(id, action));
    }
}

TEST_F(AnalyticsTest, ASenderThreadRunsDetachedAndDeliversItsHit)
{
    Route(m_tls.Port(), m_plain.Port());
    ComposeAnalyticsTarget(L"Valtrix Norvane", L"collect.test");
    const std::string id = plat::WideToUtf8(m_client->GetClientId());
    ASSERT_TRUE(m_client->SendStartInstall());
    // One TLS attempt and no fallback: once its request has arrived the sender no longer needs
    // anything this test tears down.
    ASSERT_TRUE(StartAnalyticsEventThread(CAnalyticsClient::kEvent_DownloaderInstalled));
    // The test waits for two requests because the first one is the start-install hit sent above.
    ASSERT_TRUE(m_tls.WaitForRequests(2));
    EXPECT_EQ(m_tls.Requests()[1].RequestLine(), HitLine(id, "Downloader_Installed"));
}

TEST(AnalyticsHitPath, PiecesComeInTheirOrder)
{
    // The hit path is built unencoded, with spaces kept literally; they appear as %20 only in the
    // request line.
    EXPECT_EQ(BuildHitPath(L"ID", L"Valtrix Norvane"),
              L"collect?v=1&t=event&tid=UA-31809472-27&cid=ID&ec=Valtrix Norvane (Windows version)&el=ID");
}

} // namespace
