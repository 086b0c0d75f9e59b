/*
 * Turns a DownloadSnapshot into the download tool's text. Percent, AverageSpeed and SecondsLeft
 * derive the numbers, which LiveProgressLine and PlainProgressLine format for a terminal or a log.
 * PlainLineDue limits plain lines to one per tenth of the file, and Verdict and ExitCodeFor
 * describe the final result. No state is kept here; the caller holds the last plain step.
 */
#include "DownloadReport.h"

#include <cinttypes>
#include <cstdio>

#include "net/DownloadParam.h"

namespace {

// Output is cut to the 63 characters that fit the buffer. format must take a double and then a
// string.
std::string Printf(const char* format, double value, const char* unit)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value, unit);
    return text;
}

int Percent(const DownloadSnapshot& at)
{
    // Truncates: 12902400 of 41943040 bytes (30.76 %) gives 30. Gives 0 while the total is
    // unknown.
    return at.total > 0 ? static_cast<int>(at.bytes * 100 / at.total) : 0;
}

// Seconds still to go at the speed so far; false when it cannot be told yet.
bool SecondsLeft(const DownloadSnapshot& at, uint64_t& seconds)
{
    const double speed = AverageSpeed(at);
    // An unknown total, no speed yet, or more bytes than the total all leave the time unknown.
    if (at.total <= 0 || speed <= 0 || at.bytes > at.total)
        return false;
    // Rounded to the nearest second: 29040640 bytes left at 5376000 B/s is 5.40 s, reported as 5.
    seconds = static_cast<uint64_t>(static_cast<double>(at.total - at.bytes) / speed + 0.5);
    return true;
}

} // namespace

int ExitCodeFor(int result)
{
    // Both network failures share exit code 1; any result not listed gives 6.
    switch (result) {
    case kDownloadResult_Ok:
        return kExit_Whole;
    case kDownloadResult_NoFileSize:
    case kDownloadResult_ContentFailed:
        return kExit_Network;
    case kDownloadResult_BadParam:
        return kExit_BadParam;
    case kDownloadResult_DiskFull:
        return kExit_DiskFull;
    case kDownloadResult_CannotWrite:
        return kExit_CannotWrite;
    default:
        return kExit_Unknown;
    }
}

std::string FormatBytes(int64_t bytes)
{
    // Below 1 KiB the bytes are shown exactly, e.g. "1023 B".
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    // Divides by 1024 until the value is under 1024 or the unit is TiB: 1536 gives "1.5 KiB" and
    // 1288490189 gives "1.20 GiB". Sizes past 1024 TiB stay in TiB.
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    // Units 2 and 3 are GiB and TiB, which get two decimals.
    return Printf(unit >= 2 ? "%.2f %s" : "%.1f %s", value, kUnits[unit]);
}

std::string FormatDuration(uint64_t seconds)
{
    char text[32];
    // 3725 s gives "1:02:05"; below an hour, 65 s gives "1:05".
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%" PRIu64 ":%02u:%02u", seconds / 3600,
                      static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60),
                      static_cast<unsigned>(seconds % 60));
    return text;
}

double AverageSpeed(const DownloadSnapshot& at)
{
    if (at.elapsedMs == 0 || at.bytes <= 0)
        return 0;
    // Bytes times 1000 over milliseconds: 12902400 bytes in 2400 ms gives 5376000 B/s.
    return static_cast<double>(at.bytes) * 1000.0 / static_cast<double>(at.elapsedMs);
}

std::string LiveProgressLine(const DownloadSnapshot& at)
{
    std::string line = FormatBytes(at.bytes);
    if (at.total > 0)
        line += " of " + FormatBytes(at.total) + "  " + std::to_string(Percent(at)) + " %";
    line += "  " + FormatBytes(static_cast<int64_t>(AverageSpeed(at))) + "/s";
    uint64_t seconds = 0;
    // "--:-- left" keeps the field in place when no estimate exists.
    line += SecondsLeft(at, seconds) ? "  " + FormatDuration(seconds) + " left" : std::string("  --:-- left");
    return line;
}

std::string PlainProgressLine(const DownloadSnapshot& at)
{
    std::string line = "progress: " + std::to_string(Percent(at)) + " % " + std::to_string(at.bytes) +
                       " of " + std::to_string(at.total) + " bytes, " +
                       FormatBytes(static_cast<int64_t>(AverageSpeed(at))) + "/s";
    uint64_t seconds = 0;
    // The plain line leaves out the time left rather than showing a placeholder.
    if (SecondsLeft(at, seconds))
        line += ", " + std::to_string(seconds) + " s left";
    return line;
}

bool PlainLineDue(int lastStep, const DownloadSnapshot& at, int& step)
{
    // step is set even when no line is due. With lastStep 2 at 37 %, step is 3 and a line is due;
    // the caller then stores 3, so the next line waits for 40 %.
    step = Percent(at) / 10;
    return at.total > 0 && step > lastStep;
}

std::string Verdict(int result, const DownloadSnapshot& at)
{
    // Printf needs a string argument, so an empty one follows the seconds; 2400 ms gives "2.4 s".
    const std::string took = Printf("%.1f s%s", static_cast<double>(at.elapsedMs) / 1000.0, "");
    switch (result) {
    case kDownloadResult_Ok:
        // Uses the known total when there is one, otherwise the bytes written.
        return "done: " + FormatBytes(at.total > 0 ? at.total : at.bytes) + " in " + took + " (" +
               FormatBytes(static_cast<int64_t>(AverageSpeed(at))) + "/s), whole file";
    case kDownloadResult_BadParam:
        return "failed (result -1): bad parameters: threads below 1 or an output without a folder";
    case kDownloadResult_NoFileSize:
        return "failed (result -3): the server gave no usable size, after " + took;
    case kDownloadResult_ContentFailed:
        return "failed (result -4): a range failed after its retries, " + FormatBytes(at.bytes) +
               " written in " + took;
    case kDownloadResult_DiskFull:
        return "failed (result -5): no space left on the output's volume";
    case kDownloadResult_CannotWrite:
        return "failed (result -6): the output folder or file cannot be written";
    default:
        return "failed (result " + std::to_string(result) + ")";
    }
}

std::string HelpText(int defaultThreads)
{
    // The exit codes listed here follow ExitCodeFor and the kExit values.
    return "usage: download URL OUTPUT [THREADS]\n"
           "Fetches URL into OUTPUT in THREADS parallel ranges (default " +
           std::to_string(defaultThreads) +
           ", at most 64).\n"
           "On a terminal a live line shows bytes, percent, speed and time left; otherwise a plain\n"
           "line is printed at each tenth of the file. The last line is the verdict.\n"
           "A relative OUTPUT is taken from the current folder. The log is Log/download.log\n"
           "beside this program.\n"
           "\n"
           "Exit codes:\n"
           "  0  the whole file is written (result 0)\n"
           "  1  network: the server gave no usable size (-3), or a range failed after its\n"
           "     retries (-4)\n"
           "  2  wrong arguments\n"
           "  3  bad parameters: THREADS below 1 or an OUTPUT without a folder (-1)\n"
           "  4  no space left on the output's volume (-5)\n"
           "  5  the output folder or file cannot be written (-6)\n"
           "  6  any other result\n";
}
