/*
 * Checks how downloaded blocks reach disk. WriteDownloadBlock places each block at its offset in
 * an open file and returns a plat::WriteResult. TemporaryDownloadPath names the ".part" file that
 * plat::ReplaceFile later moves over the finished target. Faults injected through
 * plat::test::SetWriteFault show how a full volume is reported, and that a retry at the same
 * offset recovers.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/DownloadFile.h"
#include "platform/FileWrite.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace {

TEST(DownloadFileTest, BlocksLandAtTheirOffsetsInAnyOrder)
{
    sktest::TempDir dir;
    plat::FilePtr file = plat::OpenFile(dir.WChild("out.bin"), "wb");
    ASSERT_TRUE(file);
    // Writing at offset 6 into an empty file leaves a gap that the later blocks fill, so arrival
    // order does not matter.
    EXPECT_EQ(plat::WriteResult::kOk, WriteDownloadBlock(file.get(), 6, "ghij", 4));
    EXPECT_EQ(plat::WriteResult::kOk, WriteDownloadBlock(file.get(), 0, "abc", 3));
    EXPECT_EQ(plat::WriteResult::kOk, WriteDownloadBlock(file.get(), 3, "def", 3));
    // Flushed after every block: another reader sees it before the file is closed.
    EXPECT_EQ(dir.ReadFile("out.bin"), "abcdefghij");
    // Overwrites one byte in place; the file is neither truncated nor extended.
    EXPECT_EQ(plat::WriteResult::kOk, WriteDownloadBlock(file.get(), 2, "C", 1));
    file.reset();
    EXPECT_EQ(dir.ReadFile("out.bin"), "abCdefghij");
}

TEST(DownloadFileTest, AFileThatCannotBeWrittenReportsTheFailure)
{
    sktest::TempDir dir;
    dir.WriteFile("in.bin", "0123");
    plat::FilePtr file = plat::OpenFile(dir.WChild("in.bin"), "rb");
    ASSERT_TRUE(file);
    // A file opened "rb" rejects the write with kFailed, and its contents stay untouched.
    EXPECT_EQ(WriteDownloadBlock(file.get(), 0, "xy", 2), plat::WriteResult::kFailed);
    file.reset();
    EXPECT_EQ(dir.ReadFile("in.bin"), "0123");
}

TEST(DownloadFileTest, AnInjectedFullVolumeFailsTheWriteOnceItsBudgetIsSpent)
{
    sktest::TempDir dir;
    plat::FilePtr file = plat::OpenFile(dir.WChild("out.bin"), "wb");
    ASSERT_TRUE(file);
    // The budget of 4 bytes lets the first 4-byte block through; the next single byte exceeds it
    // and gets kDiskFull.
    plat::test::SetWriteFault(plat::WriteResult::kDiskFull, 4);
    EXPECT_EQ(WriteDownloadBlock(file.get(), 0, "abcd", 4), plat::WriteResult::kOk);
    EXPECT_EQ(WriteDownloadBlock(file.get(), 4, "e", 1), plat::WriteResult::kDiskFull);
    plat::test::SetWriteFault(plat::WriteResult::kOk);
    // With the fault cleared, rewriting at the same offset 4 completes the file as "abcde".
    EXPECT_EQ(WriteDownloadBlock(file.get(), 4, "e", 1), plat::WriteResult::kOk);
    // CloseWrittenFile takes the file by move and reports a result of its own.
    EXPECT_EQ(plat::CloseWrittenFile(std::move(file)), plat::WriteResult::kOk);
    EXPECT_EQ(dir.ReadFile("out.bin"), "abcde");
}

TEST(DownloadFileTest, TheFinishedFileReplacesAnEarlierOneInItsFolder)
{
    sktest::TempDir dir;
    dir.WriteFile("setup.exe", "old");
    const std::wstring part = TemporaryDownloadPath(dir.WChild("setup.exe"));
    // The temporary name is the target name plus ".part", in the same folder.
    EXPECT_EQ(part, dir.WChild("setup.exe.part"));
    dir.WriteFile("setup.exe.part", "new");
    ASSERT_TRUE(plat::ReplaceFile(part, dir.WChild("setup.exe")));
    EXPECT_EQ(dir.ReadFile("setup.exe"), "new");
    // After the replace, the ".part" file no longer exists.
    EXPECT_EQ(plat::GetFileAttributes(part), plat::kInvalidFileAttributes);
}

} // namespace
