/*
 * Three process-wide atomics sit behind accessor functions so the installer window's threads can
 * share them. installertest::ResetProcessState puts all three back to their starting values
 * between tests.
 */
#include "installer/InstallerWndState.h"

#include "installer/InstallerWnd.h"

namespace {

std::atomic<int> g_bannerCounter{1};
std::atomic<int> g_downloadMark{0};
std::atomic<bool> g_closeQuestionOpen{false};

} // namespace

namespace installerstate {

int BannerCounter()
{
    return g_bannerCounter.load();
}

void SetBannerCounter(int counter)
{
    g_bannerCounter = counter;
}

// Returns a reference so callers can use the atomic's own operations on the shared value.
std::atomic<int>& DownloadMark()
{
    return g_downloadMark;
}

std::atomic<bool>& CloseQuestionOpen()
{
    return g_closeQuestionOpen;
}

} // namespace installerstate

namespace installertest {

void ResetProcessState()
{
    g_bannerCounter = 1;
    g_downloadMark = 0;
    g_closeQuestionOpen = false;
}

int DownloadMark()
{
    return g_downloadMark.load();
}

} // namespace installertest
