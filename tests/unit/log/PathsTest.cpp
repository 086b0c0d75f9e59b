/*
 * Checks the log module's path helpers: NormalizePath on narrow and wide strings,
 * CreateDirectories on paths with mixed separators or a blocked route, and the module short name
 * and exe folder taken from a redirected module path. Expectations are written with "/" and passed
 * through Native or NativeW, so one table serves whichever separator the platform uses. The module
 * tests set plat::test::SetModulePath and reset the cached short name before reading it. At the
 * end they restore both, so later tests see the real program.
 */
#include <gtest/gtest.h>

#include "log/Paths.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace {

// Expectations are written with "/"; this turns them into native paths.
std::string Native(std::string path)
{
    // Only '/' is rewritten; a backslash in an expectation is left as it is.
    for (char& c : path) {
        if (c == '/')
            c = plat::kPathSeparatorA;
    }
    return path;
}

std::wstring NativeW(const std::string& path)
{
    const std::string native = Native(path);
    // Widens byte by byte, which is correct only for the ASCII expectations used here.
    return std::wstring(native.begin(), native.end());
}

struct NormalizeCase
{
    const char* input;
    const char* expected;
};

TEST(NormalizePathTest, TurnsForeignSeparatorsAndHalvesDoubledOnes)
{
    // Separator pairs collapse to one, scanned left to right. "a///b" pairs the first two and
    // keeps the third, giving "a//b"; "a////b" holds two pairs, also "a//b". Any backslash becomes
    // the native separator.
    const NormalizeCase cases[] = {
        {"", ""},          {"a/b", "a/b"},     {"a\\b\\c", "a/b/c"},    {"a//b", "a/b"}, {"a\\/b", "a/b"},
        {"a///b", "a//b"}, {"a////b", "a//b"}, {"C:/a//b/", "C:/a/b/"}, {"\\\\", "/"},
    };
    for (const NormalizeCase& c : cases) {
        std::string narrow = c.input;
        NormalizePath(narrow);
        EXPECT_EQ(narrow, Native(c.expected)) << c.input;
        // Copies the same ASCII input into a wide string, so both overloads face identical cases.
        std::wstring wide(c.input, c.input + std::char_traits<char>::length(c.input));
        NormalizePath(wide);
        EXPECT_EQ(wide, NativeW(c.expected)) << c.input;
    }
}

TEST(CreateDirectoriesTest, CreatesEveryFolderOfAMixedSeparatorPath)
{
    sktest::TempDir dir;
    // The trailing and doubled separators must not produce empty folder names along the way.
    EXPECT_TRUE(CreateDirectories(dir.WPath() + L"/a\\b//c/"));
    EXPECT_EQ(plat::GetFileAttributes(dir.WChild("a")), plat::kFileAttribute_Directory);
    EXPECT_EQ(plat::GetFileAttributes(dir.WChild("a/b")), plat::kFileAttribute_Directory);
    EXPECT_EQ(plat::GetFileAttributes(dir.WChild("a/b/c")), plat::kFileAttribute_Directory);
    // Asking again for a tree that already exists still returns true.
    EXPECT_TRUE(CreateDirectories(dir.WChild("a/b/c")));
}

TEST(CreateDirectoriesTest, FailsForAnEmptyPathOrOneThroughARegularFile)
{
    sktest::TempDir dir;
    dir.WriteFile("file", "x");
    EXPECT_FALSE(CreateDirectories(L""));
    // A path that names an existing regular file is refused rather than treated as an existing
    // folder.
    EXPECT_FALSE(CreateDirectories(dir.WChild("file")));
    EXPECT_FALSE(CreateDirectories(dir.WChild("file/sub")));
}

struct ModuleCase
{
    const wchar_t* modulePath;
    const char* shortName;
    const char* exeDirectory;
};

TEST(ModuleNamesTest, ShortNameEndsAtTheFirstDotOfTheFileName)
{
    // Dots in folder names do not count. For "/opt/dir.d//setup" the short name is "setup", and
    // the directory keeps its dot but loses the doubled separator.
    const ModuleCase cases[] = {
        {L"/opt/x.y.exe", "x", "/opt"},
        {L"/opt/setup.tool.exe", "setup", "/opt"},
        {L"/opt/setup-2", "setup-2", "/opt"},
        {L"/opt/dir.d//setup", "setup", "/opt/dir.d"},
        {L"C:\\dir.d\\tool.exe", "tool", "C:/dir.d"},
    };
    for (const ModuleCase& c : cases) {
        plat::test::SetModulePath(c.modulePath);
        // The short name is cached, so without this reset every case would see the first program's
        // name.
        logtest::ResetModuleShortName();
        EXPECT_EQ(GetModuleShortName(), c.shortName);
        EXPECT_EQ(GetExeDirectory(), NativeW(c.exeDirectory));
    }
    // Restores the real module path and clears the cache for the tests that follow.
    plat::test::SetModulePath(L"");
    logtest::ResetModuleShortName();
}

TEST(ModuleNamesTest, ShortNameIsComputedOnce)
{
    plat::test::SetModulePath(L"/opt/first.exe");
    logtest::ResetModuleShortName();
    EXPECT_EQ(GetModuleShortName(), "first");
    plat::test::SetModulePath(L"/opt/second.exe");
    // No reset happened, so the cached "first" survives the redirect.
    EXPECT_EQ(GetModuleShortName(), "first");
    plat::test::SetModulePath(L"");
    logtest::ResetModuleShortName();
}

} // namespace
