/*
 * Tests the download tool's reporting functions directly, then the built program run as a child
 * process against a local fault server. The first group fixes the exit code and verdict for each
 * result, the byte and duration formats, both progress line styles and the once-per-tenth cadence
 * of plain lines. The second runs the program through popen with stderr dropped, splits its
 * standard output into lines and checks them against those same formats.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "DownloadReport.h"
#include "net/DownloadParam.h"
#include "support/FaultServer.h"
#include "support/TempDir.h"

namespace {

TEST(DownloadReportTest, EveryResultHasItsOwnExitCodeAndVerdict)
{
    struct Case
    {
        int result;
        int exitCode;
        const char* verdictStart;
    } cases[] = {
        {kDownloadResult_Ok, 0, "done: "},
        {kDownloadResult_NoFileSize, 1, "failed (result -3): "},
        {kDownloadResult_ContentFailed, 1, "failed (result -4): "},
        {kDownloadResult_BadParam, 3, "failed (result -1): "},
        {kDownloadResult_DiskFull, 4, "failed (result -5): no space left"},
        {kDownloadResult_CannotWrite, 5, "failed (result -6): the output folder or file cannot be written"},
        {-2, 6, "failed (result -2)"},
    };
    // One MiB done of one MiB in 2000 ms, so the Ok verdict reads 1.0 MiB in 2.0 s at 512.0 KiB/s.
    const DownloadSnapshot at{1 << 20, 1 << 20, 2000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(ExitCodeFor(c.result), c.exitCode);
        const std::string verdict = Verdict(c.result, at);
        // rfind at position 0 is a prefix test; -2 has no named constant here and must still map
        // to 6.
        EXPECT_EQ(verdict.rfind(c.verdictStart, 0), 0u) << verdict;
        EXPECT_EQ(verdict.find('\n'), std::string::npos);
        // --help documents every code.
        EXPECT_NE(HelpText(5).find("  " + std::to_string(c.exitCode) + "  "), std::string::npos);
    }
    EXPECT_EQ(Verdict(kDownloadResult_Ok, at), "done: 1.0 MiB in 2.0 s (512.0 KiB/s), whole file");
}

TEST(DownloadReportTest, SizesAndDurationsReadAsPeopleWriteThem)
{
    // Below 1024 bytes are whole; KiB and MiB carry one decimal, GiB two; 1048575 stays at 1024.0
    // KiB instead of rolling over to MiB.
    const std::pair<int64_t, const char*> sizes[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {(1 << 20) - 1, "1024.0 KiB"},
        {40 << 20, "40.0 MiB"},
        {int64_t(3) << 30, "3.00 GiB"},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(FormatBytes(bytes), text) << bytes;
    EXPECT_EQ(FormatDuration(0), "0:00");
    EXPECT_EQ(FormatDuration(65), "1:05");
    // Hours show only from 3600 s on: 3665 reads 1:01:05.
    EXPECT_EQ(FormatDuration(3665), "1:01:05");
}

TEST(DownloadReportTest, ProgressLinesShowBytesPercentSpeedAndTimeLeft)
{
    // A quarter of 40 MiB in 5 s: 2 MiB/s, 15 s to go.
    const DownloadSnapshot quarter{10 << 20, 40 << 20, 5000};
    EXPECT_EQ(LiveProgressLine(quarter), "10.0 MiB of 40.0 MiB  25 %  2.0 MiB/s  0:15 left");
    EXPECT_EQ(PlainProgressLine(quarter), "progress: 25 % 10485760 of 41943040 bytes, 2.0 MiB/s, 15 s left");
    // Nothing can be told yet: no time passed, no size known.
    EXPECT_EQ(LiveProgressLine({0, 40 << 20, 0}), "0 B of 40.0 MiB  0 %  0 B/s  --:-- left");
    EXPECT_EQ(LiveProgressLine({4096, 0, 1000}), "4.0 KiB  4.0 KiB/s  --:-- left");
}

TEST(DownloadReportTest, PlainLinesComeOncePerTenthOfTheFile)
{
    int last = 0;
    std::vector<int> printed;
    // Traced: 0, 5 and 9 stay below the first tenth; 10 crosses it; 11 and 19 are in the same
    // tenth; 35 reaches the third, 99 the ninth, 100 the tenth; a repeated 100 is not printed
    // again.
    for (int64_t bytes : {0, 5, 9, 10, 11, 19, 35, 99, 100, 100}) {
        int step = 0;
        if (PlainLineDue(last, {bytes, 100, 1000}, step)) {
            last = step;
            printed.push_back(static_cast<int>(bytes));
        }
    }
    EXPECT_EQ(printed, (std::vector<int>{10, 35, 99, 100}));
    int step = 0;
    // With no total, no line is ever due.
    EXPECT_FALSE(PlainLineDue(0, {50, 0, 1000}, step)) << "no size, no percent";
}

// ---- The program -------------------------------------------------------------------------------------

struct ToolRun
{
    int exitCode = -1;
    std::vector<std::string> lines; // standard output
};

ToolRun RunTool(const std::vector<std::string>& args)
{
    // Each argument is wrapped in single quotes for the shell; stderr goes to /dev/null so lines
    // hold only standard output.
    std::string command = DOWNLOAD_TOOL_PATH;
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " 2>/dev/null";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::string output;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    const int status = pclose(pipe);
    // A child ended by a signal counts as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    size_t pos = 0;
    // A trailing newline adds no empty line; text after the last newline becomes a line of its
    // own.
    while (pos < output.size()) {
        const size_t end = output.find('\n', pos);
        run.lines.push_back(output.substr(pos, end - pos));
        pos = end == std::string::npos ? output.size() : end + 1;
    }
    return run;
}

TEST(DownloadToolTest, WithoutATerminalItPrintsPlainLinesAndAVerdictAndExitsByResult)
{
    sktest::FaultServer server;
    ASSERT_TRUE(server.StartPlain());
    server.SetBody(sktest::FaultServer::PatternBytes(3 << 20));
    sktest::TempDir dir;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/file.bin";

    // The third argument is the thread count, per the usage line checked below.
    const ToolRun whole = RunTool({url, dir.Child("file.bin"), "3"});
    EXPECT_EQ(whole.exitCode, 0);
    ASSERT_FALSE(whole.lines.empty());
    EXPECT_EQ(whole.lines.front(), "size: 3145728 bytes");
    EXPECT_EQ(whole.lines.back().rfind("done: 3.0 MiB in ", 0), 0u) << whole.lines.back();
    bool full = false;
    for (const std::string& line : whole.lines) {
        EXPECT_EQ(line.find('\r'), std::string::npos) << "no terminal control in a log";
        EXPECT_EQ(line.find('\x1b'), std::string::npos);
        full = full || line.rfind("progress: 100 % 3145728 of 3145728 bytes", 0) == 0;
    }
    EXPECT_TRUE(full);
    EXPECT_EQ(dir.ReadFile("file.bin"), server.Body());

    // A 404 gives result -3 and exit 1, matching the report table above.
    server.SetStatus(404, "missing");
    const ToolRun missing = RunTool({url, dir.Child("other.bin")});
    EXPECT_EQ(missing.exitCode, 1);
    ASSERT_FALSE(missing.lines.empty());
    EXPECT_EQ(missing.lines.back().rfind("failed (result -3): ", 0), 0u) << missing.lines.back();
    server.Stop();
}

TEST(DownloadToolTest, ArgumentsAndHelp)
{
    const ToolRun help = RunTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    ASSERT_FALSE(help.lines.empty());
    EXPECT_EQ(help.lines.front().rfind("usage: download URL OUTPUT [THREADS]", 0), 0u);
    EXPECT_EQ(RunTool({}).exitCode, 2);
    // A non-numeric thread count is a usage error with exit 2, while 0 parses but is refused as a
    // bad parameter with exit 3.
    EXPECT_EQ(RunTool({"http://127.0.0.1:9/x", "out", "many"}).exitCode, 2);
    const ToolRun noThreads = RunTool({"http://127.0.0.1:9/x", "out", "0"});
    EXPECT_EQ(noThreads.exitCode, 3);
    ASSERT_FALSE(noThreads.lines.empty());
    EXPECT_EQ(noThreads.lines.back().rfind("failed (result -1): ", 0), 0u);
}

} // namespace
