/*
 * Exercises the plat file-system layer against a real temporary folder. It covers attributes,
 * folder creation, opening and deleting, listing, open-file sizes, whole-file reads and writes,
 * and the module path override. Each fixture test gets its own sktest::TempDir, so files written
 * by one test never reach another. The module-path test restores the real path by setting an empty
 * override.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/System.h"
#include "support/TempDir.h"

namespace {

class FilesAndFolders : public ::testing::Test
{
protected:
    sktest::TempDir m_dir;
};

TEST_F(FilesAndFolders, AttributesTellFoldersFromFiles)
{
    m_dir.WriteFile("file", "x");
    EXPECT_EQ(plat::GetFileAttributes(m_dir.WPath()), plat::kFileAttribute_Directory);
    EXPECT_EQ(plat::GetFileAttributes(m_dir.WChild("file")), plat::kFileAttribute_Normal);
    // A path that runs through a regular file reports invalid attributes, like a missing one.
    for (const char* missing : {"missing", "file/below-a-file"})
        EXPECT_EQ(plat::GetFileAttributes(m_dir.WChild(missing)), plat::kInvalidFileAttributes) << missing;
    EXPECT_EQ(plat::GetFileAttributes(L""), plat::kInvalidFileAttributes);
}

TEST_F(FilesAndFolders, DirectoryTreeReportsCreatedExistingAndBlocked)
{
    m_dir.WriteFile("file", "x");
    EXPECT_EQ(plat::CreateDirectoryTree(m_dir.WChild("a/b/c")), plat::kError_Success);
    EXPECT_EQ(plat::GetFileAttributes(m_dir.WChild("a/b/c")), plat::kFileAttribute_Directory);
    // A second call on an existing tree returns kError_AlreadyExists, unlike CreateDirectories,
    // which returns true in that case.
    EXPECT_EQ(plat::CreateDirectoryTree(m_dir.WChild("a/b/c")), plat::kError_AlreadyExists);
    // Blocked or empty paths are only required to fail; the exact error code is not fixed.
    EXPECT_NE(plat::CreateDirectoryTree(m_dir.WChild("file/sub")), plat::kError_Success);
    EXPECT_NE(plat::CreateDirectoryTree(m_dir.WChild("file")), plat::kError_Success);
    EXPECT_NE(plat::CreateDirectoryTree(L""), plat::kError_Success);
}

TEST_F(FilesAndFolders, SingleFolderNeedsItsParent)
{
    // CreateDirectory makes a single level, so it fails without the parent and also fails when the
    // folder already exists.
    EXPECT_FALSE(plat::CreateDirectory(m_dir.WChild("x/y")));
    EXPECT_TRUE(plat::CreateDirectory(m_dir.WChild("x")));
    EXPECT_FALSE(plat::CreateDirectory(m_dir.WChild("x")));
}

TEST_F(FilesAndFolders, FoldersAreNeitherOpenedNorDeletedAsFiles)
{
    m_dir.WriteFile("sub/file", "x");
    // Opening a folder as a file yields a null FilePtr.
    EXPECT_EQ(plat::OpenFile(m_dir.WChild("sub"), "rb"), nullptr);
    EXPECT_FALSE(plat::DeleteFile(m_dir.WChild("sub")));
    EXPECT_NE(plat::OpenFile(m_dir.WChild("sub/file"), "rb"), nullptr);
    EXPECT_TRUE(plat::DeleteFile(m_dir.WChild("sub/file")));
    EXPECT_FALSE(plat::DeleteFile(m_dir.WChild("sub/file")));
}

TEST_F(FilesAndFolders, FolderListsGiveEveryEntryButTheDotNames)
{
    m_dir.WriteFile("list/b.txt", "b");
    m_dir.WriteFile("list/Sub/inner", "i");
    // The name is written as UTF-8 bytes and must come back as the matching wide name.
    m_dir.WriteFile("list/\xC3\xA9t\xC3\xA9.png", "e");
    // Pre-filled with "stale" to show that ListFolder replaces the contents; the listing order is
    // not fixed, hence the sort.
    std::vector<std::wstring> names{L"stale"};
    ASSERT_TRUE(plat::ListFolder(m_dir.WChild("list"), names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Sub", L"b.txt", L"\u00E9t\u00E9.png"}));
    EXPECT_FALSE(plat::ListFolder(m_dir.WChild("missing"), names));
    // A failed listing also leaves the vector empty.
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(plat::ListFolder(m_dir.WChild("list/b.txt"), names));
}

TEST_F(FilesAndFolders, OpenFileSizesAreKnownForRegularFilesOnly)
{
    m_dir.WriteFile("five", "12345");
    plat::FilePtr file = plat::OpenFile(m_dir.WChild("five"), "rb");
    uint64_t size = 0;
    ASSERT_TRUE(plat::GetOpenFileSize(file.get(), size));
    EXPECT_EQ(size, 5u);
    // A null file gives false instead of a size.
    EXPECT_FALSE(plat::GetOpenFileSize(nullptr, size));
}

TEST_F(FilesAndFolders, WritesAndReadsWholeFiles)
{
    // Holds an embedded zero and a 0xFF byte, to show that every byte passes through unchanged.
    const std::string bytes("a\0b\xFF", 4);
    ASSERT_TRUE(plat::WriteFileBytes(m_dir.WChild("data"), bytes.data(), bytes.size()));
    std::string read;
    ASSERT_TRUE(plat::ReadFileBytes(m_dir.WChild("data"), read));
    EXPECT_EQ(read, bytes);
    EXPECT_FALSE(plat::WriteFileBytes(m_dir.WChild("data/through-a-file"), "x", 1));
    EXPECT_FALSE(plat::ReadFileBytes(m_dir.WChild("missing"), read));
}

TEST(ModulePath, NamesTheRunningProgramUnlessATestRedirectsIt)
{
    const std::wstring real = plat::GetModulePath();
    EXPECT_FALSE(real.empty());
    EXPECT_EQ(plat::GetFileAttributes(real), plat::kFileAttribute_Normal);
    // The override replaces the real path, and an empty string brings the real path back.
    plat::test::SetModulePath(L"/somewhere/setup-2.exe");
    EXPECT_EQ(plat::GetModulePath(), L"/somewhere/setup-2.exe");
    plat::test::SetModulePath(L"");
    EXPECT_EQ(plat::GetModulePath(), real);
}

} // namespace
