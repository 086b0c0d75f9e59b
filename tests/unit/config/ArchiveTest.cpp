/*
 * Checks ExtractArchiveToFolder and IsContainedEntryName against archives built in memory.
 * CZipBuilder makes ordinary archives, raw minizip calls write an entry whose recorded size or CRC
 * the test chooses, and a byte-level rewrite repeats central directory records. Each fixture test
 * points the module path into a temporary folder so the log lands in bin/Log/setup.log, unpacks
 * into out/language, then checks the files on disk and the "ERR:" records read back from the log.
 * SetUp and TearDown both reset the log, so each test sees only its own records, and every
 * extraction call is expected to return true even when entries are skipped or the input is no
 * archive.
 */
#include <gtest/gtest.h>

#include <minizip/zip.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "config/Archive.h"
#include "log/Log.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace {

// One member for Zip to put in a test archive, kept in the order given so tests can place a file
// before or after its folder entry.
struct Entry
{
    // Stored unchanged as the entry name, so tests can pass hostile names such as "../up.txt" or
    // backslash-separated paths.
    std::string name;
    std::string bytes; // empty for a folder entry
};

// Routes empty content to AddFolder and the rest to AddFile, so an empty file cannot be made here.
// Failures are nonfatal EXPECTs naming the entry, and the test goes on with whatever string Finish
// left.
std::string Zip(const std::vector<Entry>& entries)
{
    CZipBuilder builder;
    for (const Entry& e : entries)
        EXPECT_TRUE(e.bytes.empty() ? builder.AddFolder(e.name) : builder.AddFile(e.name, e.bytes)) << e.name;
    std::string archive;
    EXPECT_TRUE(builder.Finish(archive));
    return archive;
}

// An archive whose only entry is stored raw with the given recorded size and CRC, as a hostile
// or damaged archive would carry them.
std::string ZipWithRecordedSize(const sktest::TempDir& dir, const std::string& name,
                                const std::string& stored, uLong recordedSize, uLong crc)
{
    // zipOpen64 works on a path, so the archive is written to raw.zip and read back.
    // APPEND_STATUS_CREATE starts a new archive, so a later call in the same test replaces the
    // earlier one.
    const std::string path = dir.Child("raw.zip");
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    // Zeroed info leaves the entry's date and attributes at zero.
    zip_fileinfo info{};
    // The trailing arguments are no comment, method 0, level 0 and raw 1: the bytes are stored
    // uncompressed and minizip computes neither size nor CRC itself.
    EXPECT_EQ(zipOpenNewFileInZip2(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1),
              ZIP_OK);
    EXPECT_EQ(zipWriteInFileInZip(zip, stored.data(), static_cast<unsigned>(stored.size())), ZIP_OK);
    // The raw close writes recordedSize and crc into the headers exactly as given, which lets a
    // record disagree with the stored bytes.
    EXPECT_EQ(zipCloseFileInZipRaw(zip, recordedSize, crc), ZIP_OK);
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return dir.ReadFile("raw.zip");
}

// Plain zlib CRC-32 started from 0; this is the value an intact entry records.
uLong Crc(const std::string& bytes)
{
    return crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

// Logs into the temporary folder so the "ERR:" records can be read back.
class ArchiveTest : public ::testing::Test
{
protected:
    // With the module path at bin/setup.exe inside the temporary folder, the log goes to
    // bin/Log/setup.log, which Log reads.
    void SetUp() override
    {
        plat::test::SetModulePath(m_dir.WChild("bin/setup.exe"));
        logtest::ResetLog();
    }
    // Resets the log before clearing the module path, so nothing opened by this test outlives it,
    // and later tests start from an empty module path.
    void TearDown() override
    {
        logtest::ResetLog();
        plat::test::SetModulePath(L"");
    }

    // Always uses out/language with the default limits, so repeated calls in one test share that
    // folder and see earlier output.
    bool Extract(const std::string& archive)
    {
        return ExtractArchiveToFolder(archive.data(), archive.size(), m_dir.WChild("out/language"));
    }
    // kInvalidFileAttributes means nothing exists at the path, which tests use to prove an entry
    // was not written. An empty name gives the target folder itself.
    uint32_t Attributes(const std::string& name) const
    {
        return plat::GetFileAttributes(m_dir.WChild("out/language/" + name));
    }
    std::string Read(const std::string& name) const { return m_dir.ReadFile("out/language/" + name); }
    // A run that logged nothing has no log file, so this returns empty text rather than failing to
    // read.
    std::string Log() const
    {
        if (plat::GetFileAttributes(m_dir.WChild("bin/Log/setup.log")) == plat::kInvalidFileAttributes)
            return {};
        return m_dir.ReadFile("bin/Log/setup.log");
    }

    sktest::TempDir m_dir;
};

TEST_F(ArchiveTest, UnpacksFoldersAndFilesInArchiveOrderIntoANewFolder)
{
    // The UTF-16 mark with a trailing NUL (length 4 keeps it) and the 100000-byte file show
    // content is copied byte for byte. Folder entries come before their files, which is the order
    // extraction needs.
    const std::string archive = Zip({{"language.ini", "[Language]\r\n1033=English\r\n"},
                                     {"English/", ""},
                                     {"English/text.ini", std::string("\xff\xfe[\0", 4)},
                                     {"English/sub/", ""},
                                     {"English/sub/pr_1.png", std::string(100000, 'p')}});
    EXPECT_TRUE(Extract(archive));
    EXPECT_EQ(Read("language.ini"), "[Language]\r\n1033=English\r\n");
    EXPECT_EQ(Attributes("English"), plat::kFileAttribute_Directory);
    EXPECT_EQ(Read("English/text.ini"), std::string("\xff\xfe[\0", 4));
    EXPECT_EQ(Read("English/sub/pr_1.png"), std::string(100000, 'p'));
    // A well-formed archive leaves no log records at all.
    EXPECT_EQ(Log(), "");
}

TEST_F(ArchiveTest, ReplacesExistingFilesAndKeepsOtherContent)
{
    // The old content is longer than "new", so an equal read proves the file is replaced, not
    // overwritten in place.
    m_dir.WriteFile("out/language/language.ini", "old and longer content");
    m_dir.WriteFile("out/language/keep.txt", "kept");
    EXPECT_TRUE(Extract(Zip({{"language.ini", "new"}})));
    EXPECT_EQ(Read("language.ini"), "new");
    EXPECT_EQ(Read("keep.txt"), "kept");
}

TEST_F(ArchiveTest, FileWithoutItsFolderEntryIsNotWritten)
{
    // No folder entry for Missing comes first and extraction does not create it, so that write
    // fails and is logged while top.ini after it is still unpacked.
    EXPECT_TRUE(Extract(Zip({{"Missing/text.ini", "x"}, {"top.ini", "y"}})));
    EXPECT_EQ(Attributes("Missing"), plat::kInvalidFileAttributes);
    EXPECT_EQ(Read("top.ini"), "y");
    EXPECT_NE(Log().find("ERR:cannot write archive entry:Missing/text.ini"), std::string::npos);
}

TEST_F(ArchiveTest, BackslashesInEntryNamesSeparateFolders)
{
    // Names keep their backslashes in the archive; reading through a forward-slash path shows
    // backslash counts as a separator.
    EXPECT_TRUE(Extract(Zip({{"Dir\\", ""}, {"Dir\\file.txt", "z"}})));
    EXPECT_EQ(Read("Dir/file.txt"), "z");
}

TEST_F(ArchiveTest, EntriesThatWouldLandOutsideTheFolderAreSkippedWithAnErrRecord)
{
    // Covers absolute names with either separator, a drive prefix, and parent steps at the start,
    // in the middle or standing alone.
    const char* const hostile[] = {"/abs.txt",
                                   "\\abs.txt",
                                   "../up.txt",
                                   "a/../../up2.txt",
                                   "..\\up3.txt",
                                   "C:/drive.txt",
                                   "a/b/../../../up4.txt",
                                   ".."};
    // a/ and a/b/ exist so that a/b/../../../up4.txt would resolve step by step to
    // out/language/a/b, then a, then language, then out/up4.txt.
    std::vector<Entry> entries = {{"a/", ""}, {"a/b/", ""}};
    for (const char* name : hostile)
        entries.push_back({name, "hostile"});
    // Two dots inside a file name are not a parent step, so this entry is written.
    entries.push_back({"a/fine..txt", "fine"});
    EXPECT_TRUE(Extract(Zip(entries)));
    EXPECT_EQ(Read("a/fine..txt"), "fine");
    EXPECT_EQ(plat::GetFileAttributes(m_dir.WChild("out/up.txt")), plat::kInvalidFileAttributes);
    EXPECT_EQ(plat::GetFileAttributes(m_dir.WChild("out/up2.txt")), plat::kInvalidFileAttributes);
    EXPECT_EQ(plat::GetFileAttributes(m_dir.WChild("out/up4.txt")), plat::kInvalidFileAttributes);
    // /abs.txt is checked at the filesystem root, where an absolute name would land.
    EXPECT_EQ(plat::GetFileAttributes(L"/abs.txt"), plat::kInvalidFileAttributes);
    const std::string log = Log();
    for (const char* name : hostile)
        EXPECT_NE(log.find(std::string("ERR:skipped archive entry outside the target folder:") + name),
                  std::string::npos)
            << name;
}

TEST_F(ArchiveTest, EntryRecordedAsLargerThanTheCapIsSkippedWithoutInflating)
{
    // The entry holds 4 bytes but records kMaxArchiveEntrySize + 1, so only the recorded size can
    // make it count as oversized.
    const std::string archive = ZipWithRecordedSize(
        m_dir, "huge.bin", "tiny", static_cast<uLong>(kMaxArchiveEntrySize + 1), Crc("tiny"));
    EXPECT_TRUE(Extract(archive));
    EXPECT_EQ(Attributes("huge.bin"), plat::kInvalidFileAttributes);
    EXPECT_NE(Log().find("ERR:skipped oversized archive entry:huge.bin"), std::string::npos);
}

// "stored bytes" is 12 bytes, while the record claims 17, 7, or 12 with one CRC bit flipped. Each
// mismatch must leave no file and a damaged-entry record.
TEST_F(ArchiveTest, EntriesWhoseDataDoesNotMatchTheirRecordAreNotWritten)
{
    const std::string data = "stored bytes";
    struct Case
    {
        const char* name;
        uLong recordedSize;
        uLong crc;
    } cases[] = {
        {"short.bin", static_cast<uLong>(data.size() + 5), Crc(data)},
        {"long.bin", static_cast<uLong>(data.size() - 5), Crc(data)},
        {"crc.bin", static_cast<uLong>(data.size()), Crc(data) ^ 1},
    };
    // All cases reuse raw.zip and the same output folder. Distinct entry names keep each check to
    // its own entry.
    for (const Case& c : cases) {
        EXPECT_TRUE(Extract(ZipWithRecordedSize(m_dir, c.name, data, c.recordedSize, c.crc)));
        EXPECT_EQ(Attributes(c.name), plat::kInvalidFileAttributes) << c.name;
        EXPECT_NE(Log().find(std::string("ERR:damaged archive entry:") + c.name), std::string::npos)
            << c.name;
    }
}

TEST_F(ArchiveTest, EntryOfSizeZeroIsTakenForAFolder)
{
    // The builder is used directly because Zip would turn empty content into a folder entry. The
    // zero-length file entry is expected to come out as a directory.
    CZipBuilder builder;
    ASSERT_TRUE(builder.AddFile("empty.txt", ""));
    std::string archive;
    ASSERT_TRUE(builder.Finish(archive));
    EXPECT_TRUE(Extract(archive));
    EXPECT_EQ(Attributes("empty.txt"), plat::kFileAttribute_Directory);
}

TEST_F(ArchiveTest, EntryGivingAnOverLongPathIsSkipped)
{
    // A name of exactly kMaxArchivePath characters already counts as over-long, and the short
    // entry after it is still written.
    const std::string longName(kMaxArchivePath, 'n');
    EXPECT_TRUE(Extract(Zip({{longName, "x"}, {"short.txt", "y"}})));
    EXPECT_EQ(Read("short.txt"), "y");
    EXPECT_NE(Log().find("ERR:skipped archive entry with an over-long path:" + longName), std::string::npos);
}

TEST_F(ArchiveTest, DamagedOrForeignBytesCreateTheFolderAndWriteNothing)
{
    const std::string good = Zip({{"a.txt", std::string(5000, 'a')}, {"b.txt", "b"}});
    // Empty input, plain text, half an archive, all but its last 10 bytes and 100 zero bytes. Each
    // still creates the target folder and writes no b.txt.
    const std::string inputs[] = {"", "not an archive", good.substr(0, good.size() / 2),
                                  good.substr(0, good.size() - 10), std::string(100, '\0')};
    for (const std::string& input : inputs) {
        EXPECT_TRUE(Extract(input));
        EXPECT_EQ(Attributes(""), plat::kFileAttribute_Directory);
        EXPECT_EQ(Attributes("b.txt"), plat::kInvalidFileAttributes);
    }
    // A null pointer with a nonzero size also returns true. The "not a readable archive" record is
    // searched once, after all inputs.
    EXPECT_TRUE(ExtractArchiveToFolder(nullptr, 10, m_dir.WChild("out/null")));
    EXPECT_NE(Log().find("ERR:not a readable archive"), std::string::npos);
}

TEST_F(ArchiveTest, TargetThatIsARegularFileWritesNothingAndStillReturnsTrue)
{
    // A regular file occupies the target path. The call still returns true and leaves that file's
    // content as it was.
    m_dir.WriteFile("out/language", "a file where the folder should be");
    EXPECT_TRUE(Extract(Zip({{"a.txt", "a"}})));
    EXPECT_EQ(m_dir.ReadFile("out/language"), "a file where the folder should be");
}

// The archive with its central directory record repeated until it lists copies records, all
// pointing at the same entry: a tiny archive that asks for the entry's bytes copies times.
std::string WithRepeatedCentralRecord(const std::string& archive, uint16_t copies)
{
    // rfind takes the last end-of-central-directory signature, so an earlier copy of those four
    // bytes inside data is passed over.
    const size_t end = archive.rfind(std::string("PK\x05\x06", 4));
    EXPECT_NE(end, std::string::npos);
    // Reads a little-endian 32-bit field, the byte order of all ZIP header numbers.
    const auto read32 = [&](size_t at) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<uint8_t>(archive[at + static_cast<size_t>(i)]);
        return value;
    };
    // The directory size sits at offset 12 of the end record and its start at 16. The archive must
    // hold one entry, so that the whole directory is the one record being copied.
    const uint32_t directorySize = read32(end + 12);
    const uint32_t directoryOffset = read32(end + 16);
    const std::string record = archive.substr(directoryOffset, directorySize);
    std::string directory;
    for (uint16_t i = 0; i < copies; ++i)
        directory += record;
    // tail is the end record plus any comment after it. Only its counts and size change, and the
    // start offset at 16 stays right because the directory starts where it did.
    std::string tail = archive.substr(end);
    const auto put = [&tail](size_t at, uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            tail[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    // Offsets 8 and 10 hold the entry counts for this disk and in total; a uint16_t copies value
    // fits their two bytes.
    put(8, copies, 2);
    put(10, copies, 2);
    put(12, directory.size(), 4);
    return archive.substr(0, directoryOffset) + directory + tail;
}

TEST_F(ArchiveTest, ManyRecordsOfOneEntryStopAtTheEntryCap)
{
    // 50 records all name one entry, and the limit of 20 entries stops the unpacking. The file
    // still ends up with its content.
    const std::string archive = WithRepeatedCentralRecord(Zip({{"same.txt", "s"}}), 50);
    // Default per-entry and total caps, with only the entry count lowered.
    const ArchiveLimits limits{kMaxArchiveEntrySize, kMaxArchiveTotalSize, 20};
    EXPECT_TRUE(ExtractArchiveToFolder(archive.data(), archive.size(), m_dir.WChild("out/language"), limits));
    EXPECT_EQ(Read("same.txt"), "s");
    EXPECT_NE(Log().find("ERR:archive unpacking stopped after 20 entries"), std::string::npos);
}

TEST_F(ArchiveTest, UnpackingStopsBeforeTheEntryThatPassesTheTotalCap)
{
    // Total cap of 1000. In the first case a.bin gives 600, and adding b.bin would give 1200, so
    // unpacking stops at b.bin and never reaches c.bin although c.bin would fit. In the second
    // case each record of z.bin adds 300: 300, 600 and 900 pass, and the fourth, at 1200, stops.
    const ArchiveLimits limits{kMaxArchiveEntrySize, 1000, kMaxArchiveEntries};
    struct Case
    {
        const char* what;
        std::string archive;
        const char* firstLeftOut;
    } cases[] = {
        {"distinct entries",
         Zip({{"a.bin", std::string(600, 'a')}, {"b.bin", std::string(600, 'b')}, {"c.bin", "c"}}), "b.bin"},
        {"one entry listed many times", WithRepeatedCentralRecord(Zip({{"z.bin", std::string(300, '\0')}}), 50),
         "z.bin"},
    };
    for (const Case& c : cases) {
        // Each case searches only its own log for the stop record.
        logtest::ResetLog();
        EXPECT_TRUE(ExtractArchiveToFolder(c.archive.data(), c.archive.size(), m_dir.WChild("out/language"),
                                           limits))
            << c.what;
        EXPECT_NE(Log().find(std::string("ERR:archive unpacking stopped at ") + c.firstLeftOut +
                             ": more than 1000 bytes in all"),
                  std::string::npos)
            << c.what << "\n" << Log();
    }
    // Both cases share out/language, so the files of both runs are checked together at the end.
    EXPECT_EQ(Read("a.bin"), std::string(600, 'a'));
    EXPECT_EQ(Attributes("b.bin"), plat::kInvalidFileAttributes);
    EXPECT_EQ(Attributes("c.bin"), plat::kInvalidFileAttributes);
    EXPECT_EQ(Read("z.bin"), std::string(300, '\0'));
}

TEST_F(ArchiveTest, AFailedWriteIntoAnExistingFolderStopsTheUnpacking)
{
    // A file entry over the folder of the same name cannot be written although its parent exists.
    EXPECT_TRUE(Extract(Zip({{"taken/", ""}, {"taken", "x"}, {"after.txt", "never"}})));
    // The folder keeps its type and after.txt is missing: a failed write whose parent exists ends
    // the unpacking instead of skipping one entry.
    EXPECT_EQ(Attributes("taken"), plat::kFileAttribute_Directory);
    EXPECT_EQ(Attributes("after.txt"), plat::kInvalidFileAttributes);
    EXPECT_NE(Log().find("ERR:cannot write archive entry:taken; unpacking stopped"), std::string::npos);
}

TEST(EntryNameTest, OnlyRelativeNamesWithoutParentStepsAreContained)
{
    const std::pair<const char*, bool> cases[] = {
        {"", true},        {"a", true},     {"a/b/c.txt", true}, {"a..b", true},      {"...", true},
        {"a/..b/c", true}, {"/a", false},   {"\\a", false},      {"C:a", false},      {"..", false},
        {"../a", false},   {"a/..", false}, {"a/../b", false},   {"a\\..\\b", false}, {"a/b\\..", false},
    };
    for (const auto& [name, contained] : cases)
        EXPECT_EQ(IsContainedEntryName(name), contained) << name;
}

} // namespace
