#pragma once

#include <cstdint>
#include <string>

// What the download tool prints: a progress line (live on a terminal, plain otherwise), the verdict
// and the exit code of a download's result.

// Exit codes of the download tool.
enum : int
{
    kExit_Whole = 0,       // result 0: the whole file is written
    kExit_Network = 1,     // -3 no usable size, -4 a range failed after its retries
    kExit_Usage = 2,       // wrong arguments
    kExit_BadParam = 3,    // -1 bad parameters (a thread count below 1, no folder in the output)
    kExit_DiskFull = 4,    // -5 the output's volume is full
    kExit_CannotWrite = 5, // -6 the output folder or file cannot be written
    kExit_Unknown = 6,     // any other result
};

int ExitCodeFor(int result);

// "0 B", "1023 B", "1.5 KiB", "12.3 MiB", "1.20 GiB".
std::string FormatBytes(int64_t bytes);

// "1:05" for 65 seconds, "1:01:05" past an hour.
std::string FormatDuration(uint64_t seconds);

// Where a download stands: bytes written of total (0: not known yet) after elapsedMs.
struct DownloadSnapshot
{
    int64_t bytes = 0;
    int64_t total = 0;
    uint64_t elapsedMs = 0;
};

// Bytes per second so far; 0 before any time has passed.
double AverageSpeed(const DownloadSnapshot& at);

// The terminal's line: "12.3 MiB of 40.0 MiB  30 %  5.1 MiB/s  0:06 left".
std::string LiveProgressLine(const DownloadSnapshot& at);

// The log-friendly line: "progress: 30 % 12902400 of 41943040 bytes, 5.1 MiB/s, 6 s left".
std::string PlainProgressLine(const DownloadSnapshot& at);

// Whether a plain line is due: each tenth of the file once (the percent has reached a new step).
bool PlainLineDue(int lastStep, const DownloadSnapshot& at, int& step);

// One line saying how the download ended, with the result code for failures.
std::string Verdict(int result, const DownloadSnapshot& at);

// The text of --help.
std::string HelpText(int defaultThreads);
