#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "net/AnalyticsClient.h"
#include "platform/Http.h"
#include "platform/System.h"
#include "support/FaultServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace sktest {

// A usage-hit client with a plain and a TLS server beside it. collect.test stands for the
// collection host; Route maps its ports 443 and 80 to the servers a test wants.
class CollectorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        ASSERT_TRUE(GetTestCertificates().ok);
        ASSERT_TRUE(m_plain.StartPlain());
        ASSERT_TRUE(m_tls.StartTls(GetTestCertificates().certFile, GetTestCertificates().keyFile));
        plat::test::SetRegistryRoot(m_dir.WChild("registry"));
        m_client = CAnalyticsClient::GetInstance();
    }
    void TearDown() override
    {
        plat::test::ClearHttpTargets();
        plat::test::SetRegistryRoot(L"");
        m_client->SetHitTarget(L"", L"");
    }

    void Route(uint16_t tlsPort, uint16_t plainPort)
    {
        plat::test::MapHttpTarget("collect.test", 443, tlsPort);
        plat::test::MapHttpTarget("collect.test", 80, plainPort);
    }

    TrustTestCa m_trust;
    TempDir m_dir;
    FaultServer m_plain;
    FaultServer m_tls;
    CAnalyticsClient* m_client = nullptr;
};

} // namespace sktest
