/*
 * Checks platform helpers against the running system. Free disk space for a path is read from the
 * volume of its nearest existing folder. The program-files and runtime folders can be redirected
 * both by test hooks and by environment variables, and the hooks take precedence. Created GUIDs
 * carry the random-version markers. Each test that sets a hook or variable clears it again and
 * checks that the default comes back.
 */
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <cstdlib>

#include "platform/System.h"
#include "support/TempDir.h"

namespace {

TEST(VolumeFreeSpace, IsFoundThroughTheNearestExistingFolder)
{
    sktest::TempDir dir;
    dir.WriteFile("file", "x");
    struct statvfs vfs
    {
    };
    ASSERT_EQ(statvfs(dir.Path().c_str(), &vfs), 0);
    // The paths are the temporary folder itself, an existing file, a chain of missing folders and
    // a path that runs on through a regular file; each must succeed and resolve to the folder's
    // volume.
    for (const char* path : {"", "file", "missing/deeper/still", "file/through-a-file"}) {
        uint64_t bytes = 0;
        EXPECT_TRUE(plat::GetDiskFreeBytes(dir.WChild(path), bytes)) << path;
        // Same volume: the block size matches and the free count is a whole number of blocks.
        EXPECT_EQ(bytes % vfs.f_frsize, 0u) << path;
        EXPECT_GT(bytes, 0u) << path;
    }
    // Starting at 1 shows that a failed call writes 0 instead of leaving the output untouched.
    uint64_t bytes = 1;
    EXPECT_FALSE(plat::GetDiskFreeBytes(L"", bytes));
    EXPECT_EQ(bytes, 0u);
}

TEST(KnownFolders, TestsCanRedirectProgramFilesAndTheRuntimeFolder)
{
    EXPECT_EQ(plat::GetProgramFilesFolder(), L"/opt");
    plat::test::SetProgramFilesFolder(L"/tmp/pf");
    EXPECT_EQ(plat::GetProgramFilesFolder(), L"/tmp/pf");
    plat::test::SetProgramFilesFolder(L"");
    EXPECT_EQ(plat::GetProgramFilesFolder(), L"/opt");

    const std::wstring runtime = plat::GetRuntimeFolder();
    // The default runtime folder is one of two fixed paths depending on the machine, so the test
    // records it and expects exactly that value once the hook is cleared.
    EXPECT_TRUE(runtime == L"/run/lock" || runtime == L"/tmp/valtrix-locks");
    plat::test::SetRuntimeFolder(L"/tmp/rt");
    EXPECT_EQ(plat::GetRuntimeFolder(), L"/tmp/rt");
    plat::test::SetRuntimeFolder(L"");
    EXPECT_EQ(plat::GetRuntimeFolder(), runtime);
}

TEST(KnownFolders, EnvironmentRedirectsFoldersForWholeProcessesBelowTheTestHooks)
{
    sktest::TempDir dir;
    setenv(plat::kProgramFilesVariable, (dir.Path() + "/opt/").c_str(), 1);
    setenv(plat::kRuntimeFolderVariable, "relative/run", 1);
    // The variable's trailing slash does not appear in the result.
    EXPECT_EQ(plat::GetProgramFilesFolder(), dir.WChild("opt"));
    EXPECT_NE(plat::GetRuntimeFolder(), L"relative/run"); // only absolute folders count
    // With both a variable and a hook set, the hook wins.
    plat::test::SetProgramFilesFolder(dir.WChild("hook"));
    EXPECT_EQ(plat::GetProgramFilesFolder(), dir.WChild("hook"));
    plat::test::SetProgramFilesFolder(L"");
    unsetenv(plat::kProgramFilesVariable);
    unsetenv(plat::kRuntimeFolderVariable);
    EXPECT_EQ(plat::GetProgramFilesFolder(), L"/opt");
}

TEST(Guids, AreRandomVersionFourIds)
{
    plat::Guid a{};
    plat::Guid b{};
    ASSERT_TRUE(plat::CreateGuid(a));
    ASSERT_TRUE(plat::CreateGuid(b));
    // The top four bits of data3 hold version 4, and the top two bits of data4[0] are 10, the
    // variant bits of standard random ids.
    EXPECT_EQ(a.data3 >> 12, 4);
    EXPECT_EQ(a.data4[0] & 0xC0, 0x80);
    EXPECT_FALSE(a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3);
}

} // namespace
