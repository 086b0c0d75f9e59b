// scripts/demo's headless path end to end: the real branded setup program under Xvfb with openbox,
// clicked through by xdotool against the demo server, on free loopback ports.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/NginxServer.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, so the
// checks below fail with a message instead of throwing.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DemoScript, HeadlessRunInstallsTheProductAndPhotographsEveryScreen)
{
    sktest::TempDir dir;
    const std::string out = dir.Child("demo");
    const uint16_t port = sktest::FreeLoopbackPort();
    // The hit collector needs its own port, so draws repeat until it differs from the server's.
    uint16_t hitsPort = sktest::FreeLoopbackPort();
    while (hitsPort == port)
        hitsPort = sktest::FreeLoopbackPort();
    ASSERT_NE(port, 0);
    // Every path is single-quoted for the shell, and the script's stdout and stderr both go to
    // demo.out so each failed check below can print them.
    const std::string command = "env DEMO_OUT='" + out + "' DEMO_BUILD='" SK_BINARY_DIR "' DEMO_PORT=" +
                                std::to_string(port) + " DEMO_HITS_PORT=" + std::to_string(hitsPort) +
                                " '" SK_SOURCE_DIR "/scripts/demo' --headless > '" + dir.Child("demo.out") +
                                "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = ReadText(dir.Child("demo.out"));
    // system returns a wait status; the run passes only on a normal exit with code 0, so a signal
    // or a nonzero code fails here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    for (const char* screen : {"home", "downloading", "installing", "finish", "product", "arabic-home"}) {
        const fs::path shot = fs::path(out) / "shots" / (std::string(screen) + ".png");
        EXPECT_TRUE(fs::exists(shot)) << shot << "\n" << output;
        // file_size throws for a missing file, so the size, which must exceed 1000 bytes, is
        // checked only for shots that exist.
        if (fs::exists(shot))
            EXPECT_GT(fs::file_size(shot), 1000u) << shot;
    }
    EXPECT_TRUE(fs::exists(fs::path(out) / "root/opt/Valtrix/Valtrix Norvane/Norvane.exe")) << output;
    EXPECT_EQ(ReadText(fs::path(out) / "root/opt/Valtrix/Valtrix Norvane/domain"), "demo_market");

    const std::string log = ReadText(fs::path(out) / "valtrix_down.log");
    // Each search starts where the previous record was found, so the log must hold these records
    // in this order; a missing record leaves the position where it was.
    size_t at = 0;
    for (const char* record : {"UpdateWindowSate:kWindow_Init", "UpdateWindowSate:kWindow_Downloading",
                               "UpdateWindowSate:kWindow_Installing", "UpdateWindowSate:kWindow_Finish",
                               "InstallExeFinish"}) {
        const size_t found = log.find(record, at);
        EXPECT_NE(found, std::string::npos) << record << "\n" << log;
        if (found != std::string::npos)
            at = found;
    }
    // The three usage hits reached the demo's collector.
    const std::string hits = ReadText(fs::path(out) / "hits.log");
    for (const char* moment : {"Downloader_Start_Install", "Downloader_Installed", "Installed_Succeed"})
        EXPECT_NE(hits.find(moment), std::string::npos) << moment << "\n" << hits;
}

} // namespace
