/*
 * Implements the download fixtures. `EventLog::Callback` records each event under a mutex, flags
 * overlapping progress calls and fires the `onFileSize` hook. `ClockPump` drives the manual test
 * clock from a polling thread. `DownloadTest` clears proxy variables, resets back-end failure
 * counts and the log before each test, and restores process-wide platform settings afterwards.
 * `Run` fills `m_param` and runs one `CHttpDownload` to completion.
 */
#include "DownloadFixture.h"

#include <chrono>
#include <cstdlib>

#include "log/Log.h"
#include "net/DownloadBackEnd.h"
#include "net/HttpDownload.h"
#include "platform/FileWrite.h"
#include "platform/Http.h"
#include "platform/System.h"
#include "support/LogRecords.h"

namespace dltest {

void EventLog::Callback(int event, int a, int b, void* userData)
{
    auto* self = static_cast<EventLog*>(userData);
    // `fetch_add` returns the previous count, so a nonzero value means another progress call is
    // still inside the callback.
    if (event == kDownload_Progress && self->inProgressCall.fetch_add(1) != 0)
        self->overlapped = true;
    {
        std::lock_guard<std::mutex> guard(self->lock);
        self->events.push_back({event, a, b});
    }
    if (event == kDownload_Progress)
        self->inProgressCall.fetch_sub(1);
    // The hook runs after the lock is released, on the download's calling thread.
    if (event == kDownload_FileSize && self->onFileSize)
        self->onFileSize();
}

std::vector<EventLog::Event> EventLog::Snapshot()
{
    std::lock_guard<std::mutex> guard(lock);
    return events;
}

ClockPump::ClockPump(std::function<void()> onPause, sktest::FaultServer* stalls, int sleepers,
                     uint64_t pauseStepMs)
{
    m_thread = std::thread([this, onPause, stalls, sleepers, pauseStepMs] {
        while (!m_stop) {
            // Once at least `sleepers` workers are pausing, `onPause` runs before the clock moves,
            // so a fault it clears is gone when the workers wake. The default step is 2000 ms.
            if (plat::test::SleepingThreads() >= sleepers) {
                if (onPause)
                    onPause();
                plat::test::AdvanceClock(pauseStepMs);
            } else if (stalls && stalls->StalledConnections() > 0) {
                plat::test::AdvanceClock(1000);
            }
            // Polling interval only; no outcome depends on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

ClockPump::~ClockPump()
{
    // Set before the join, or the polling loop never ends. Tests scope the pump around `Run` so it
    // stops once the download returns.
    m_stop = true;
    m_thread.join();
}

void DownloadTest::SetUp()
{
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    ASSERT_TRUE(sktest::GetTestCertificates().ok);
    // Back-end failure counts persist across downloads, so they are reset to make each test start
    // equal.
    downloadtest::ResetBackEndFailures();
    logtest::ResetLog();
    InitLog(L"download.log", m_dir.WChild("Log").c_str());
}

void DownloadTest::TearDown()
{
    logtest::ResetLog();
    plat::test::SetWriteFault(plat::WriteResult::kOk);
    // Restores default time-outs and the other platform settings that a test may have changed.
    plat::SetHttpTimeouts(plat::HttpTimeouts{});
    plat::test::ClearHttpTargets();
    plat::test::ResetHttpOptions();
    plat::test::UseManualClock(false);
}

bool DownloadTest::SavedExists() const
{
    return plat::GetFileAttributes(m_dir.WChild("out/file.bin")) != plat::kInvalidFileAttributes;
}

bool DownloadTest::PartExists() const
{
    return plat::GetFileAttributes(m_dir.WChild("out/file.bin.part")) != plat::kInvalidFileAttributes;
}

std::vector<std::string> DownloadTest::Records() const
{
    return sktest::SplitLogRecords(m_dir.ReadFile("Log/download.log"));
}

size_t DownloadTest::CountRecords(const std::string& text) const
{
    size_t count = 0;
    for (const std::string& record : Records())
        count += record.find(text) != std::string::npos;
    return count;
}

bool DownloadTest::HasRecord(const std::string& text) const
{
    for (const std::string& record : Records()) {
        // Requires the whole record to be equal, not just to contain the text.
        if (record == text)
            return true;
    }
    return false;
}

int DownloadTest::Run(const std::wstring& url, const std::wstring& savePath, int threads)
{
    m_param.nDownloadThread = threads;
    m_param.pUserData = &m_events;
    m_param.strDownloadUrl = url;
    m_param.strSavePath = savePath;
    // `Download` runs to completion on this thread, and its return value is the test's result
    // code.
    CHttpDownload download(m_param, &EventLog::Callback);
    return download.Download();
}

void FaultDownloadTest::SetUp()
{
    DownloadTest::SetUp();
    const sktest::TestCertificates& certificates = sktest::GetTestCertificates();
    ASSERT_TRUE(m_server.StartTls(certificates.certFile, certificates.keyFile));
}

std::wstring FaultDownloadTest::Url() const
{
    return L"https://localhost:" + std::to_wstring(m_server.Port()) + L"/dir/file.exe";
}

} // namespace dltest
