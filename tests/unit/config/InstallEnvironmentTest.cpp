/*
 * Runs CInstallEnvironment end to end against a program file built by each test, with resources
 * attached and placed at a module path inside a temporary folder whose program-files folder is
 * also redirected. RcData resource 105 carries the configuration archive and 106 the domain code.
 * InitEnvironment unpacks the archive into language/ below a working folder named after the
 * program file, then loads it into the given LanguageManager. Because InitEnvironment acts once
 * per process, the fixture and tests call envtest::ResetInitEnvironment before each further run,
 * and LANGUAGE is set to en_US per test and restored afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>

#include "config/Archive.h"
#include "config/InstallEnvironment.h"
#include "config/LanguageManager.h"
#include "log/Log.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace {

// Encodes text as UTF-16LE with a byte-order mark. Each wchar_t becomes exactly two bytes, so
// callers pass only text within the Basic Multilingual Plane.
std::string Utf16(const std::wstring& text)
{
    std::string out = "\xff\xfe";
    for (wchar_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return out;
}

// language.ini is plain bytes mapping 1033 and 1041 to folders, and the profiles are UTF-16. Each
// folder entry comes before its files, since files without their folder entry are not unpacked.
std::string ConfigArchive()
{
    CZipBuilder zip;
    zip.AddFile("language.ini", "[Language]\r\n1033=English\r\n1041=Japanese\r\n");
    zip.AddFile("productInfo.ini",
                Utf16(L"[PRODUCT]\r\nSTR_PRODUCT_NAME=Valtrix Norvane\r\nSTR_BRAND_NAME=Valtrix\r\n"));
    zip.AddFolder("English");
    zip.AddFile("English/text.ini", Utf16(L"[LANSTR]\r\nSTR_INSTALL=Install PRODUCT\r\n"));
    zip.AddFile("English/UrlInfo.ini",
                Utf16(L"[URL]\r\nSTR_LICENCE_URL=http://127.0.0.1/producturl?key=license_agreement\r\n"));
    zip.AddFolder("Japanese");
    zip.AddFile("Japanese/text.ini",
                Utf16(L"[LANSTR]\r\nSTR_INSTALL=\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb\r\n"));
    std::string bytes;
    EXPECT_TRUE(zip.Finish(bytes));
    return bytes;
}

// A setup program named Valtrix-Setup.exe whose program-files folder is below a temporary folder.
class InstallEnvironmentTest : public ::testing::Test
{
protected:
    // Paths are set before the log reset so any log opened lands in the temporary folder. LANGUAGE
    // is saved together with whether it existed, so TearDown can restore an unset variable as
    // unset.
    void SetUp() override
    {
        plat::test::SetProgramFilesFolder(m_dir.WChild("opt"));
        plat::test::SetModulePath(m_dir.WChild("bin/Valtrix-Setup.exe"));
        logtest::ResetLog();
        envtest::ResetInitEnvironment();
        const char* language = std::getenv("LANGUAGE");
        m_savedLanguage = language ? language : "";
        m_hadLanguage = language != nullptr;
        // en_US selects row 1033, which most tests expect.
        setenv("LANGUAGE", "en_US", 1);
    }
    void TearDown() override
    {
        if (m_hadLanguage)
            setenv("LANGUAGE", m_savedLanguage.c_str(), 1);
        else
            unsetenv("LANGUAGE");
        envtest::ResetInitEnvironment();
        logtest::ResetLog();
        plat::test::SetModulePath(L"");
        plat::test::SetProgramFilesFolder(L"");
    }

    // The stub bytes only carry the attached resources, and they are written at the module path so
    // the environment reads them as its own program. A failed ASSERT here returns from this helper
    // only.
    void WriteProgram(const std::vector<plat::Resource>& resources)
    {
        std::string program = "stub program bytes";
        ASSERT_TRUE(plat::AttachResources(program, resources));
        m_dir.WriteFile("bin/Valtrix-Setup.exe", program);
    }
    // Numeric RCDATA id: 105 holds the configuration archive and 106 the domain code in these
    // tests.
    static plat::Resource RcData(uint16_t id, const std::string& bytes)
    {
        return {plat::ResourceId(plat::kResourceType_RcData), plat::ResourceId(id), bytes};
    }
    // Relative to the temporary folder. An empty name gives the working folder with its trailing
    // slash, the form WorkFolder is compared with.
    std::string WorkChild(const std::string& name) const { return "opt/valtrix_down/Valtrix-Setup/" + name; }
    bool Exists(const std::string& name) const
    {
        return plat::GetFileAttributes(m_dir.WChild(name)) != plat::kInvalidFileAttributes;
    }
    // The log lives in the working folder's Log subfolder. A missing file gives empty text.
    std::string Log() const
    {
        return Exists(WorkChild("Log/valtrix_down.log")) ? m_dir.ReadFile(WorkChild("Log/valtrix_down.log"))
                                                         : "";
    }

    sktest::TempDir m_dir;
    std::string m_savedLanguage;
    bool m_hadLanguage = false;
};

TEST_F(InstallEnvironmentTest, UnpacksTheArchiveIntoTheWorkingFolderAndLoadsTheLanguage)
{
    WriteProgram({RcData(105, ConfigArchive())});
    LanguageManager languages;
    CInstallEnvironment environment(languages);
    environment.InitEnvironment();
    EXPECT_EQ(environment.WorkFolder(), m_dir.WChild(WorkChild("")));
    EXPECT_TRUE(Exists(WorkChild("language/English/text.ini")));
    EXPECT_TRUE(Exists(WorkChild("language/Japanese/text.ini")));
    // "Install PRODUCT" from text.ini comes back with the placeholder replaced by the product name
    // from productInfo.ini.
    EXPECT_EQ(languages.GetString(L"STR_INSTALL"), L"Install Valtrix Norvane");
    EXPECT_EQ(languages.GetLanguageFolder(), L"English");
    const std::string log = Log();
    EXPECT_NE(log.find("LoadResZipFile"), std::string::npos) << log;
    EXPECT_NE(log.find("Language Code:1033"), std::string::npos) << log;
}

TEST_F(InstallEnvironmentTest, UnpacksOnlyWhenTheConfigurationDiffersFromTheUnpackedOne)
{
    WriteProgram({RcData(105, ConfigArchive())});
    LanguageManager first;
    CInstallEnvironment(first).InitEnvironment();
    // One test, three runs: an unchanged archive is not unpacked again, a new one replaces all old
    // content, and a removed folder is unpacked again.
    const std::string text = WorkChild("language/English/text.ini");
    // A mark in an unpacked file survives a start with the same configuration...
    m_dir.WriteFile(text, "marked");
    // This folder belongs to no archive, so its removal later shows a new configuration clears the
    // whole language folder.
    m_dir.WriteFile(WorkChild("language/Stale/text.ini"), "left by an older program");
    // Without this reset the second InitEnvironment would do nothing and prove nothing about the
    // stamp check.
    envtest::ResetInitEnvironment();
    LanguageManager second;
    CInstallEnvironment(second).InitEnvironment();
    EXPECT_EQ(m_dir.ReadFile(text), "marked");
    EXPECT_NE(Log().find("configuration unchanged, not unpacked again"), std::string::npos);

    // ...and a new configuration replaces everything, files of the old one included.
    CZipBuilder zip;
    zip.AddFile("language.ini", "[Language]\r\n1033=English\r\n");
    zip.AddFolder("English");
    zip.AddFile("English/text.ini", Utf16(L"[LANSTR]\r\nSTR_INSTALL=Install now\r\n"));
    std::string bytes;
    ASSERT_TRUE(zip.Finish(bytes));
    WriteProgram({RcData(105, bytes)});
    envtest::ResetInitEnvironment();
    LanguageManager third;
    CInstallEnvironment(third).InitEnvironment();
    EXPECT_EQ(third.GetString(L"STR_INSTALL"), L"Install now");
    // Japanese was in the first archive only, so the replace removed it as well.
    EXPECT_FALSE(Exists(WorkChild("language/Stale")));
    EXPECT_FALSE(Exists(WorkChild("language/Japanese")));

    // An unpacked folder that lost its files is unpacked again even with the same stamp.
    std::filesystem::remove_all(m_dir.Child(WorkChild("language")));
    envtest::ResetInitEnvironment();
    LanguageManager fourth;
    CInstallEnvironment(fourth).InitEnvironment();
    EXPECT_EQ(fourth.GetString(L"STR_INSTALL"), L"Install now");
}

TEST_F(InstallEnvironmentTest, UsesTheLanguageOfTheUser)
{
    setenv("LANGUAGE", "ja_JP", 1);
    WriteProgram({RcData(105, ConfigArchive())});
    LanguageManager languages;
    CInstallEnvironment environment(languages);
    environment.InitEnvironment();
    EXPECT_EQ(languages.GetLanguageFolder(), L"Japanese");
    EXPECT_EQ(languages.GetString(L"STR_INSTALL"), L"\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb");
    EXPECT_NE(Log().find("Language Code:1041"), std::string::npos);
}

TEST_F(InstallEnvironmentTest, RunsOncePerProcess)
{
    WriteProgram({RcData(105, ConfigArchive())});
    LanguageManager first;
    CInstallEnvironment(first).InitEnvironment();
    // Edited between two runs with no reset. The text staying "changed" and the second manager
    // having no strings show the second call neither unpacks nor loads.
    m_dir.WriteFile("opt/valtrix_down/Valtrix-Setup/language/language.ini", "changed");
    LanguageManager second;
    CInstallEnvironment again(second);
    again.InitEnvironment();
    EXPECT_EQ(m_dir.ReadFile(WorkChild("language/language.ini")), "changed");
    EXPECT_EQ(second.GetString(L"STR_INSTALL"), L"");
}

TEST_F(InstallEnvironmentTest, ProgramWithoutArchiveStartsWithTheEnglishDefaults)
{
    // Only a domain resource is attached, so the manager falls back to English and its built-in
    // strings.
    WriteProgram({RcData(106, "xx_yy\r\n")});
    LanguageManager languages;
    CInstallEnvironment environment(languages);
    environment.InitEnvironment();
    EXPECT_EQ(languages.GetLanguageFolder(), L"English");
    EXPECT_EQ(languages.GetString(L"STR_INSTALL"), L"Install");
    EXPECT_NE(Log().find("ERR:the program carries no configuration archive"), std::string::npos);
}

TEST_F(InstallEnvironmentTest, DamagedArchiveStartsWithTheEnglishDefaults)
{
    const std::string archive = ConfigArchive();
    // Half the archive cannot be read. Defaults apply and some ERR record is logged.
    WriteProgram({RcData(105, archive.substr(0, archive.size() / 2))});
    LanguageManager languages;
    CInstallEnvironment environment(languages);
    environment.InitEnvironment();
    EXPECT_EQ(languages.GetString(L"STR_INSTALL"), L"Install");
    EXPECT_NE(Log().find("ERR:"), std::string::npos);
}

TEST_F(InstallEnvironmentTest, DomainCodeLosesItsCrLfPairsOnly)
{
    // Bytes are read up to the first NUL and cut to 254. Only CR LF pairs are removed: a lone LF
    // or CR stays, and "a\r\r\nb\r\n" keeps its first CR while dropping the two pairs, giving
    // "a\rb".
    const std::pair<std::string, std::wstring> cases[] = {
        {"xx_yy\r\n", L"xx_yy"},           {"xx_yy\n", L"xx_yy\n"},
        {"xx_yy\r", L"xx_yy\r"},           {"a\r\r\nb\r\n", L"a\rb"},
        {std::string("ab\0cd", 5), L"ab"}, {std::string(300, 'd'), std::wstring(254, L'd')},
    };
    for (const auto& [resource, expected] : cases) {
        WriteProgram({RcData(106, resource)});
        LanguageManager languages;
        CInstallEnvironment environment(languages);
        environment.InitEnvironment();
        // LoadDomainFile is a separate call after InitEnvironment and stores the code in the
        // manager.
        environment.LoadDomainFile();
        EXPECT_EQ(languages.GetDomainCode(), expected) << resource;
        // Lets the next case's InitEnvironment run. The log is not reset, so the checks below see
        // records from all cases.
        envtest::ResetInitEnvironment();
    }
    const std::string log = Log();
    EXPECT_NE(log.find("LoadDomainFile"), std::string::npos);
    // The code is logged as read, before its CR LF pair is removed.
    EXPECT_NE(log.find("Domain:xx_yy\r\n"), std::string::npos);
    EXPECT_NE(log.find("ERR:domain code of 300 bytes cut to 254"), std::string::npos);
}

TEST_F(InstallEnvironmentTest, ProgramWithoutDomainResourceHasAnEmptyDomainCode)
{
    WriteProgram({RcData(105, ConfigArchive())});
    LanguageManager languages;
    CInstallEnvironment environment(languages);
    environment.InitEnvironment();
    environment.LoadDomainFile();
    // With no resource 106 the code stays empty, yet the Domain record is still logged.
    EXPECT_EQ(languages.GetDomainCode(), L"");
    EXPECT_NE(Log().find("Domain:"), std::string::npos);
}

} // namespace
