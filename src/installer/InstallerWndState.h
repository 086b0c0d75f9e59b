#pragma once

#include <atomic>

// The installer window's process-wide values, shared by its threads.
namespace installerstate {

// The next banner picture's number; starts at 1.
int BannerCounter();
void SetBannerCounter(int counter);
// The largest byte count shown so far for the current download.
std::atomic<int>& DownloadMark();
// True while the close question is on screen.
std::atomic<bool>& CloseQuestionOpen();

} // namespace installerstate
