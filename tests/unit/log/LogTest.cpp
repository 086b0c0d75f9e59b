/*
 * Tests the logging and assertion helpers, using a module path and a message box faked through
 * plat::test hooks. The LogTest fixture points the module at a temporary bin/x.y.exe and resets
 * the log before and after each test, so every test starts unconfigured and finds the default file
 * at bin/Log/x.log. Records parses a log file into its messages: records are separated by a line
 * break plus one space, each starts with a millisecond time stamp, and the file ends in a lone
 * space. Other tests cover rolling at 10 MiB, UTF-8 output for wide text, the fault guard around
 * formatting, threads, the function-name macros, the assert dialog and DebugTrace.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "log/Log.h"
#include "platform/Dialog.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace {

// The program pretends to be <temp>/bin/x.y.exe, so its default log is <temp>/bin/Log/x.log.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ResetLog runs after the path is set, so the next record configures the log afresh under
        // this path.
        plat::test::SetModulePath(m_dir.WChild("bin/x.y.exe"));
        logtest::ResetLog();
    }
    void TearDown() override
    {
        logtest::ResetLog();
        plat::test::SetModulePath(L"");
    }

    std::string DefaultLog() const { return "bin/Log/x.log"; }
    bool Exists(const std::string& name) const
    {
        // A path exists when its attributes can be read, whether it is a file or a folder.
        return plat::GetFileAttributes(m_dir.WChild(name)) != plat::kInvalidFileAttributes;
    }
    // The records of a log file, each without its time stamp.
    std::vector<std::string> Records(const std::string& name) const
    {
        const std::string content = m_dir.ReadFile(name);
        static const std::regex kStamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} )");
        std::vector<std::string> records;
        std::istringstream lines(content);
        std::string line;
        // Each line after the first must begin with the separating space, which is stripped before
        // the stamp is matched; a line of just one space ends the file.
        for (bool first = true; std::getline(lines, line); first = false) {
            if (!first) {
                if (line == " ")
                    break; // the trailing blank after the last line break
                EXPECT_EQ(line.substr(0, 1), " ") << line;
                line.erase(0, 1);
            }
            std::smatch match;
            EXPECT_TRUE(std::regex_search(line, match, kStamp)) << line;
            // If the stamp does not match, the expectation fails and the suffix is empty.
            records.push_back(match.suffix());
        }
        return records;
    }

    sktest::TempDir m_dir;
};

TEST_F(LogTest, RecordBeforeInitLogGoesToTheDefaultFileAndALaterInitLogChangesNothing)
{
    LOG_INFO("first %d", 1);
    // A record was already written, so the log is configured and this InitLog changes nothing; the
    // named file is never created.
    InitLog(L"valtrix_down.log", m_dir.WChild("work/Log").c_str());
    LOG_INFO("second");
    EXPECT_FALSE(Exists("work/Log/valtrix_down.log"));
    EXPECT_EQ(Records(DefaultLog()), (std::vector<std::string>{"first 1", "second"}));
}

TEST_F(LogTest, InitLogWritesToTheGivenFolderAndFile)
{
    InitLog(L"valtrix_down.log", m_dir.WChild("work/Log").c_str());
    LOG_INFO("Language Code:%s", "1033");
    EXPECT_FALSE(Exists(DefaultLog()));
    EXPECT_EQ(Records("work/Log/valtrix_down.log"), (std::vector<std::string>{"Language Code:1033"}));
}

TEST_F(LogTest, FolderAndFileNamesMayLeaveAscii)
{
    // The folder and file names include non-ASCII characters and a space, and the file must hold
    // exactly one record.
    const std::wstring folder =
        m_dir.WPath() + plat::kPathSeparator + L"\u65e5\u5fd7 \u0436\u0443\u0440\u043d\u0430\u043b";
    const std::wstring name = L"\u00e9v\u00e9nements.log";
    InitLog(name.c_str(), folder.c_str());
    LOG_INFO("wide path");
    std::string content;
    ASSERT_TRUE(plat::ReadFileBytes(folder + plat::kPathSeparator + name, content));
    const std::regex kOneRecord(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} wide path\n $)");
    EXPECT_TRUE(std::regex_match(content, kOneRecord)) << content;
}

TEST_F(LogTest, TwoRecordsAreTwoLinesTheSecondStartingWithOneSpace)
{
    LOG_INFO("one");
    LOG_INFO("two");
    const std::string content = m_dir.ReadFile(DefaultLog());
    const std::regex kTwoLines(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} one\n \d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} two\n $)");
    EXPECT_TRUE(std::regex_match(content, kTwoLines)) << content;
}

TEST_F(LogTest, AnExistingLogIsContinued)
{
    // The prepared content follows the log's own format, so the next record appends after the
    // trailing space instead of replacing the file.
    m_dir.WriteFile(DefaultLog(), "2020-01-02 03:04:05,678 earlier run\n ");
    LOG_INFO("this run");
    EXPECT_EQ(Records(DefaultLog()), (std::vector<std::string>{"earlier run", "this run"}));
}

TEST_F(LogTest, FileRollsIntoOneBackupRightAfterTheRecordThatBringsItToTenMebibytes)
{
    constexpr size_t kLimit = 10 * 1024 * 1024;
    const std::string padding(1000, 'r');
    int written = 0;
    auto write = [&](size_t count) {
        for (size_t i = 0; i < count; ++i)
            LOG_INFO("%06d %s", written++, padding.c_str());
    };
    auto numberOf = [](const std::string& record) { return std::stoi(record.substr(0, 6)); };

    // 10485760 / 1000 gives 10485 records of over 1000 bytes each, enough to pass the limit; 100
    // more ensure records follow the roll.
    write(kLimit / padding.size() + 100);
    const std::string backup = m_dir.ReadFile(DefaultLog() + ".1");
    const std::vector<std::string> rolled = Records(DefaultLog() + ".1");
    const std::vector<std::string> current = Records(DefaultLog());
    ASSERT_FALSE(rolled.empty());
    ASSERT_FALSE(current.empty());
    // Six-digit numbering gives every record the same size, so the backup divides evenly. It holds
    // at least 10 MiB, and without its last record it falls under the limit, so the roll came
    // right after the crossing record.
    const size_t recordSize = backup.size() / rolled.size();
    EXPECT_EQ(backup.size() % rolled.size(), 0u);
    EXPECT_GE(backup.size(), kLimit);
    EXPECT_LT(backup.size() - recordSize, kLimit);
    EXPECT_EQ(numberOf(rolled.front()), 0);
    // Numbering carries on from the backup into the new file with no record lost.
    EXPECT_EQ(numberOf(rolled.back()) + 1, numberOf(current.front()));
    EXPECT_EQ(numberOf(current.back()), written - 1);

    // A second roll replaces the one backup kept.
    const int firstOfCurrent = numberOf(current.front());
    // As many records again as the backup holds push the current file past the limit, forcing a
    // second roll.
    write(rolled.size());
    EXPECT_EQ(numberOf(Records(DefaultLog() + ".1").front()), firstOfCurrent);
    EXPECT_FALSE(Exists(DefaultLog() + ".2"));
    EXPECT_EQ(numberOf(Records(DefaultLog()).back()), written - 1);
}

TEST_F(LogTest, EmptyFormattedTextConfiguresTheLogButWritesNothing)
{
    // Text that formats to empty still creates the log file but adds no bytes to it.
    LogWrite("F", "f.cpp", 1, kLog_Info, "%s", "");
    LogWriteW(L"F", L"f.cpp", 1, kLog_Info, L"%ls", L"");
    EXPECT_TRUE(Exists(DefaultLog()));
    EXPECT_TRUE(m_dir.ReadFile(DefaultLog()).empty());
}

TEST_F(LogTest, EmptyFormatWritesNothingAndCreatesNoFile)
{
    // A null or empty format returns before the log is set up, so not even the folder appears.
    LogWrite("F", "f.cpp", 1, kLog_Info, nullptr);
    LogWriteW(L"F", L"f.cpp", 1, kLog_Info, nullptr);
    LogWriteW(L"F", L"f.cpp", 1, kLog_Info, L"");
    EXPECT_FALSE(Exists("bin/Log"));
}

TEST_F(LogTest, EveryKnownLevelIsWrittenAndAnUnknownOneIsNot)
{
    // Levels 0 to 3 are written, while 4 and -1 are dropped.
    for (int level : {int{kLog_Debug}, int{kLog_Info}, int{kLog_Warn}, int{kLog_Error}, 4, -1})
        LogWrite("F", "f.cpp", 1, level, "level %d", level);
    EXPECT_EQ(Records(DefaultLog()), (std::vector<std::string>{"level 0", "level 1", "level 2", "level 3"}));
}

TEST_F(LogTest, WideRecordsAreWrittenAsUtf8WhateverTheirLength)
{
    // Each é becomes two UTF-8 bytes, so the long record must hold all 10000 bytes plus the bar,
    // untruncated.
    LOG_INFOW(L"Domain:%ls", L"\u65e5\u672c \u0627\u0644\u0639\u0631\u0628\u064a\u0629");
    const std::wstring longText(5000, L'\u00e9');
    LOG_INFOW(L"%ls|", longText.c_str());
    std::string longUtf8;
    for (int i = 0; i < 5000; ++i)
        longUtf8 += "\xc3\xa9";
    EXPECT_EQ(Records(DefaultLog()),
              (std::vector<std::string>{
                  "Domain:\xe6\x97\xa5\xe6\x9c\xac \xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\xd8\xa9",
                  longUtf8 + "|"}));
}

TEST_F(LogTest, InvalidStringArgumentGivesTheFatalCheckRecordAndTheCallerGoesOn)
{
#ifdef SK_SANITIZED
    GTEST_SKIP() << "the sanitizer takes the fault before the guard does";
#else
    // A pointer that cannot be read as a string: each call writes a record naming the file's base
    // name, the line and the function, whichever separator the path uses, and logging goes on
    // afterwards.
    const char* bad = reinterpret_cast<const char*>(uintptr_t{0x10});
    const wchar_t* badWide = reinterpret_cast<const wchar_t*>(uintptr_t{0x10});
    LogWrite("CHttpDownload::CheckParam", "/src/net/HttpDownload.cpp", 42, kLog_Info, "url %s", bad);
    LogWriteW(L"CHttpDownload::CheckParam", L"C:\\src\\net\\HttpDownload.cpp", 43, kLog_Info, L"url %ls",
              badWide);
    LOG_INFO("still %s", "running");
    EXPECT_EQ(Records(DefaultLog()),
              (std::vector<std::string>{
                  "[HttpDownload.cpp:42][CHttpDownload::CheckParam] ***Fatal Error Check,Please Fix it!***",
                  "[HttpDownload.cpp:43][CHttpDownload::CheckParam] ***Fatal Error Check,Please Fix it!***",
                  "still running"}));
#endif
}

TEST_F(LogTest, FaultGuardLeavesFaultsOutsideFormattingToTheirOwnHandler)
{
#ifdef SK_SANITIZED
    GTEST_SKIP() << "the sanitizer takes the fault before the guard does";
#else
    // The first record installs the guard; a later fault outside formatting must still end the
    // process, as EXPECT_DEATH requires.
    LOG_INFO("arm the guard once");
    EXPECT_DEATH(
        {
            // Through a volatile address, so the compiler cannot see (and warn about) the bad write.
            volatile uintptr_t address = 0x10;
            *reinterpret_cast<volatile int*>(address) = 1;
        },
        "");
#endif
}

TEST_F(LogTest, UnwritableLogFolderLosesTheRecordsSilently)
{
    // A regular file where the Log folder goes leaves no place to write. Records are dropped
    // without error, and the file is left untouched.
    m_dir.WriteFile("bin/Log", "a regular file where the folder should be");
    LOG_INFO("lost");
    LOG_INFOW(L"lost %ls", L"too");
    EXPECT_EQ(m_dir.ReadFile("bin/Log"), "a regular file where the folder should be");
}

TEST_F(LogTest, RecordsFromSeveralThreadsNeverInterleaveWithinALine)
{
    constexpr int kThreads = 4;
    constexpr int kRecords = 200;
    const std::string padding(300, 'p');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Four threads each write 200 long records; every line must match the whole pattern, so
        // none was split or merged with another.
        threads.emplace_back([t, &padding] {
            for (int i = 0; i < kRecords; ++i)
                LOG_INFO("[Thread][%d] record %d %s end", t, i, padding.c_str());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> records = Records(DefaultLog());
    ASSERT_EQ(records.size(), size_t{kThreads * kRecords});
    const std::regex kRecord("\\[Thread\\]\\[\\d\\] record \\d+ " + padding + " end");
    for (const std::string& record : records)
        EXPECT_TRUE(std::regex_match(record, kRecord)) << record;
}

struct CNamedCaller
{
    static const char* Name() { return SK_FUNCTION; }
    const wchar_t* WideName() const { return SK_FUNCTIONW; }
};

const char* FreeFunctionInAnAnonymousNamespace()
{
    return SK_FUNCTION;
}

TEST(FunctionNameTest, MacrosNameTheClassAndMethod)
{
    EXPECT_STREQ(FreeFunctionInAnAnonymousNamespace(), "FreeFunctionInAnAnonymousNamespace");
    EXPECT_STREQ(CNamedCaller::Name(), "CNamedCaller::Name");
    EXPECT_STREQ(CNamedCaller().WideName(), L"CNamedCaller::WideName");
    // Inside a lambda the macro names the enclosing function, here the TestBody method that gtest
    // generates for the test.
    auto inLambda = [] { return SK_FUNCTION; };
    EXPECT_STREQ(inLambda(), "FunctionNameTest_MacrosNameTheClassAndMethod_Test::TestBody");
}

class AssertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Replaces the dialog with a recorder that keeps each request and answers with m_answer.
        plat::test::SetMessageBoxResponder([this](const plat::MessageBoxRequest& request) {
            m_requests.push_back(request);
            return m_answer;
        });
    }
    void TearDown() override { plat::test::SetMessageBoxResponder({}); }

    std::vector<plat::MessageBoxRequest> m_requests;
    int m_answer = plat::kID_No;
};

TEST_F(AssertTest, TrueConditionShowsNothing)
{
    AssertCheck(true, "x", "F", 1);
    AssertCheckFormat(true, "x", "F", 1, "%d", 1);
    EXPECT_TRUE(m_requests.empty());
}

TEST_F(AssertTest, FalseConditionAsksWithExpressionFunctionLineAndMessage)
{
    AssertCheck(false, "p != nullptr", "CFoo::Bar", 12);
    AssertCheckFormat(false, "n > 0", "CFoo::Baz", 34, "n=%d", -1);
    m_answer = plat::kID_Yes; // without a debugger attached, Yes simply continues
    SK_ASSERT(1 == 2);
    ASSERT_EQ(m_requests.size(), 3u);
    // The text is "Assert(expr);", the function and line, "is Debug?", then the formatted message
    // (empty for AssertCheck) and a final line break.
    EXPECT_EQ(m_requests[0].text,
              L"Assert(p != nullptr);\n (in function CFoo::Bar,at line 12)\n is Debug?\n\n");
    EXPECT_EQ(m_requests[1].text, L"Assert(n > 0);\n (in function CFoo::Baz,at line 34)\n is Debug?\nn=-1\n");
    EXPECT_EQ(m_requests[2].text.substr(0, 14), L"Assert(1 == 2)");
    for (const plat::MessageBoxRequest& request : m_requests) {
        EXPECT_EQ(request.owner, nullptr);
        EXPECT_EQ(request.caption, L"AssertError!");
        EXPECT_EQ(request.flags, plat::kMB_YesNo);
    }
}

TEST(DebugTraceTest, WritesTheFormattedTextToStandardOutputAsIs)
{
    ::testing::internal::CaptureStdout();
    // A null format and an empty format print nothing, and the text is written without adding a
    // line break.
    DebugTrace("a=%d ", 1);
    DebugTrace(nullptr);
    const char* empty = "";
    DebugTrace(empty, 0);
    DebugTrace("b\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a=1 b\n");
}

} // namespace
