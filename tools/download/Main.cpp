/*
 * Command-line downloader. main checks URL OUTPUT [THREADS], fills a DownloadParam and runs
 * HttpDownload, with OnEvent as the callback and a Report as its user data. OnEvent updates the
 * Report from size, progress and finish events: it draws a live line on a terminal or prints plain
 * lines otherwise, and prints the verdict at finish. If no finish event came, main prints the
 * verdict itself. main then returns the exit code from ExitCodeFor.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "DownloadReport.h"
#include "net/HttpDownload.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

constexpr int kDefaultThreads = 5;
// The live line is redrawn at most this often, so a fast download does not flood the terminal.
constexpr uint64_t kRedrawMs = 200;

bool ParseThreads(const char* text, int& threads)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number, and the ±1000000 bound keeps the cast to int in range.
    // Values below 1 pass here; the help text lists them under the bad-parameter result.
    if (end == text || *end != '\0' || value < -1000000 || value > 1000000)
        return false;
    threads = static_cast<int>(value);
    return true;
}

struct Report
{
    bool live = false;
    uint64_t startMs = 0;
    uint64_t lastDrawMs = 0;
    bool drawn = false;
    int plainStep = 0;
    bool finished = false;
    // Stays BadParam until a finish event, or main's fallback after HttpDownload, sets it.
    int result = kDownloadResult_BadParam;
    DownloadSnapshot at;
};

void Update(Report& report, int bytes, int total)
{
    const uint64_t now = plat::GetTickCount64();
    // The progress event's total replaces the one the size event set.
    report.at = {bytes, total, now - report.startMs};
    if (!report.live) {
        int step = 0;
        if (PlainLineDue(report.plainStep, report.at, step)) {
            report.plainStep = step;
            std::printf("%s\n", PlainProgressLine(report.at).c_str());
        }
        return;
    }
    // Live redraws are limited to one per 200 ms, but the first draw and the one that reaches the
    // total always happen, so the line ends at 100 %.
    if (report.drawn && now - report.lastDrawMs < kRedrawMs && bytes != total)
        return;
    report.lastDrawMs = now;
    report.drawn = true;
    // Back to the line's start, the line, then clear what a longer earlier line left.
    std::printf("\r%s\x1b[K", LiveProgressLine(report.at).c_str());
    std::fflush(stdout);
}

// Runs under the download's lock.
void OnEvent(int event, int a, int b, void* userData)
{
    auto& report = *static_cast<Report*>(userData);
    switch (event) {
    case kDownload_FileSize:
        // Only recorded here; the live line waits for a progress event to draw it.
        report.at.total = a;
        if (!report.live)
            std::printf("size: %d bytes\n", a);
        break;
    case kDownload_Progress:
        Update(report, a, b);
        break;
    case kDownload_Finish:
        report.finished = true;
        report.result = a;
        report.at.elapsedMs = plat::GetTickCount64() - report.startMs;
        // Ends the live line so the verdict goes on a line of its own.
        if (report.live && report.drawn)
            std::printf("\n");
        std::printf("%s\n", Verdict(a, report.at).c_str());
        std::fflush(stdout);
        break;
    default:
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(HelpText(kDefaultThreads).c_str(), stdout);
        return kExit_Whole;
    }
    if (argc < 3 || argc > 4) {
        std::fputs(HelpText(kDefaultThreads).c_str(), stderr);
        return kExit_Usage;
    }
    int threads = kDefaultThreads;
    if (argc == 4 && !ParseThreads(argv[3], threads)) {
        std::fprintf(stderr, "download: THREADS must be a whole number, not \"%s\"\n", argv[3]);
        return kExit_Usage;
    }
    DownloadParam param;
    param.nDownloadThread = threads;
    param.strDownloadUrl = plat::Utf8ToWide(argv[1]);
    // The downloader wants a folder part; a bare file name means the current folder here.
    std::error_code error;
    const std::filesystem::path output = std::filesystem::absolute(argv[2], error);
    param.strSavePath = plat::Utf8ToWide(error ? std::string(argv[2]) : output.string());
    Report report;
    // Live mode applies only when standard output is a terminal; redirected output gets the plain
    // lines.
    report.live = isatty(STDOUT_FILENO) == 1;
    report.startMs = plat::GetTickCount64();
    param.pUserData = &report;
    const bool whole = HttpDownload(param, &OnEvent);
    // Without a finish event, true counts as the whole file and false as bad parameters.
    if (!report.finished) {
        report.result = whole ? kDownloadResult_Ok : kDownloadResult_BadParam;
        std::printf("%s\n", Verdict(report.result, report.at).c_str());
    }
    return ExitCodeFor(report.result);
}
