/*
 * Runs the setup-pack tool and the branded programs it writes as child processes, checking their
 * output, their exit codes and the resources they carry. SetUp lays out a skin, a two-language
 * configuration and an icon in a temporary folder. Args builds a complete valid command line,
 * which ArgsWithoutDigest, Plus and With vary. Packed resources are read back through the platform
 * resource functions, archives are unpacked with ExtractArchiveToFolder, and profiles are queried
 * with GetProfileString. Exit code 0 means success, 1 refused input and 2 a usage error; after a
 * failure the output folder must be as it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/Archive.h"
#include "config/InstallEnvironment.h"
#include "config/LanguageManager.h"
#include "log/Log.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "support/TempDir.h"

namespace {

struct RunResult
{
    // Stays -1 when popen fails or when the child did not exit normally, for example because a
    // signal killed it.
    int exitCode = -1;
    std::string output; // standard output and standard error together
};

// Wraps the text in single quotes for the shell and turns each embedded quote into '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args)
{
    std::string command = Quote(program);
    for (const std::string& arg : args)
        command += " " + Quote(arg);
    // Standard error is merged into the pipe, so messages the tool writes there are captured in
    // output too.
    command += " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    size_t n;
    // The pipe is drained to end of file before pclose, so the child never blocks on a full pipe
    // while pclose waits for it.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A 1 x 1 PNG (only its header is looked at).
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29);

// Returns an empty string when the resource is missing. Otherwise it copies SizeofResource bytes
// from the locked resource data.
std::string ResourceBytes(plat::ModuleHandle module, const plat::ResourceId& name,
                          const plat::ResourceId& type)
{
    plat::ResourceHandle found = plat::FindResource(module, name, type);
    if (!found)
        return {};
    return std::string(static_cast<const char*>(plat::LockResource(plat::LoadResource(module, found))),
                       plat::SizeofResource(module, found));
}

// A stub program, a skin and a configuration in a temporary folder.
class SetupPackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir.WriteFile("skin/main.xml", "<Window size=\"650,420\"/>");
        m_dir.WriteFile("skin/img/logo.png", kPng);
        m_dir.WriteFile("config/language.ini", "[Language]\r\n1033=English\r\n1041=Japanese\r\n");
        m_dir.WriteFile("config/productInfo.ini", "[PRODUCT]\r\nSTR_PRODUCT_NAME=Valtrix Norvane\r\n");
        m_dir.WriteFile("config/English/text.ini", "[LANSTR]\r\nSTR_INSTALL=Install\r\n");
        m_dir.WriteFile("config/English/UrlInfo.ini", "[URL]\r\nSTR_DOWN_URL=http://127.0.0.1/x.exe\r\n");
        m_dir.WriteFile("config/English/pr_1.png", kPng);
        // The Japanese file starts with a UTF-8 byte-order mark and holds the same STR_INSTALL
        // text the environment test expects for ja_JP, a character outside the BMP included.
        m_dir.WriteFile("config/Japanese/text.ini",
                        "\xef\xbb\xbf[LANSTR]\r\nSTR_INSTALL=\xe3\x82\xa4\xf0\x9f\x98\x80\r\n");
        m_dir.WriteFile("icon.png", kPng);
        // out is created in advance so OutputFolder can list it even when a run writes nothing.
        std::filesystem::create_directories(m_dir.Child("out"));
    }

    // Every argument, the digest given as hex.
    std::vector<std::string> Args(const std::string& output = "") const
    {
        std::vector<std::string> args = ArgsWithoutDigest(output);
        args.insert(args.end(), {"--download-sha256-hex", kDigest});
        return args;
    }
    std::vector<std::string> ArgsWithoutDigest(const std::string& output = "") const
    {
        // The output path defaults to out/Valtrix-Setup.exe when none is given, which is the path
        // most tests read back.
        return {"--stub",    SETUP_PACK_STUB_PATH,
                "--skin",    m_dir.Child("skin"),
                "--config",  m_dir.Child("config"),
                "--domain",  "xx_yy",
                "--icon",    m_dir.Child("icon.png"),
                "--version", "1.2.3.4",
                "--output",  output.empty() ? m_dir.Child("out/Valtrix-Setup.exe") : output};
    }
    // args is taken by value, so the caller's vector is left unchanged.
    static std::vector<std::string> Plus(std::vector<std::string> args, const std::vector<std::string>& more)
    {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // The [URL] keys of one language as the packed program carries them.
    std::wstring PackedUrlValue(const std::string& program, const std::string& language, const wchar_t* key)
    {
        // Resource 105 of type RcData holds the configuration archive. Each call unpacks into a
        // fresh unpacked-N folder, so files from an earlier unpack cannot answer the query. A
        // failed unpack returns a marker text that no real value equals.
        plat::ModuleHandle module = plat::LoadResourceModule(m_dir.WChild(program));
        const std::string config = ResourceBytes(module, plat::ResourceId(uint16_t{105}),
                                                 plat::ResourceId(plat::kResourceType_RcData));
        const std::string folder = "unpacked-" + std::to_string(++m_unpacked);
        if (!ExtractArchiveToFolder(config.data(), config.size(), m_dir.WChild(folder)))
            return L"(no archive)";
        return plat::GetProfileString(m_dir.WChild(folder + "/" + language + "/UrlInfo.ini"), L"URL", key,
                                      L"", 256);
    }

    // The same digest that DownloadDigestIsWrittenIntoEveryUrlInfoReplacingOldValues expects for
    // the file "abc".
    static constexpr const char* kDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    int m_unpacked = 0;
    // The value after every occurrence of option is replaced. The i + 1 bound keeps an option at
    // the very end from reading past the vector, and an absent option leaves args as they were.
    static std::vector<std::string> With(std::vector<std::string> args, const std::string& option,
                                         const std::string& value)
    {
        for (size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == option)
                args[i + 1] = value;
        }
        return args;
    }
    // Files in the output folder (to see that nothing half-written stays behind).
    std::vector<std::string> OutputFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Child("out")))
            names.push_back(entry.path().filename().string());
        // Sorted, so a test can compare the listing against a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    sktest::TempDir m_dir;
};

TEST_F(SetupPackTest, HelpDocumentsEveryArgument)
{
    const RunResult result = RunProgram(SETUP_PACK_PATH, {"--help"});
    EXPECT_EQ(result.exitCode, 0);
    // The help text must name every option the tool accepts, including the three digest choices.
    for (const char* option : {"--stub", "--skin", "--config", "--domain", "--icon", "--version", "--output",
                               "--download-sha256", "--download-sha256-hex", "--no-digest"})
        EXPECT_NE(result.output.find(option), std::string::npos) << option;
}

TEST_F(SetupPackTest, BrandedProgramRunsAndFindsItsResources)
{
    // A file already in out must survive. Afterward the folder must hold exactly it and the new
    // program, so no temporary file is left behind.
    m_dir.WriteFile("out/keep", "x");
    const RunResult pack = RunProgram(SETUP_PACK_PATH, Args());
    ASSERT_EQ(pack.exitCode, 0) << pack.output;
    const RunResult branded = RunProgram(m_dir.Child("out/Valtrix-Setup.exe"), {});
    EXPECT_EQ(branded.exitCode, 0);
    // The branded program prints a line for each resource it finds. In "10 106 7" the 7 is the
    // size of the domain resource, "xx_yy" plus CRLF.
    for (const char* line : {"ZIPRES 104 ", "10 105 ", "10 106 7\n", "14 101 ", "3 1 ", "16 1 "})
        EXPECT_NE(branded.output.find(line), std::string::npos) << line << " in\n" << branded.output;
    EXPECT_EQ(OutputFolder(), (std::vector<std::string>{"Valtrix-Setup.exe", "keep"}));
    uint32_t ms = 0, ls = 0;
    ASSERT_TRUE(plat::GetFileVersion(m_dir.WChild("out/Valtrix-Setup.exe"), ms, ls));
    EXPECT_EQ(ms, 0x00010002u);
    EXPECT_EQ(ls, 0x00030004u);
}

TEST_F(SetupPackTest, ConfigurationUnpacksWithProfilesInUtf16AndLanguageIniNarrow)
{
    ASSERT_EQ(RunProgram(SETUP_PACK_PATH, Args()).exitCode, 0);
    plat::ModuleHandle module = plat::LoadResourceModule(m_dir.WChild("out/Valtrix-Setup.exe"));
    const std::string config =
        ResourceBytes(module, plat::ResourceId(uint16_t{105}), plat::ResourceId(plat::kResourceType_RcData));
    // Resource 106 holds the --domain value followed by CRLF.
    EXPECT_EQ(
        ResourceBytes(module, plat::ResourceId(uint16_t{106}), plat::ResourceId(plat::kResourceType_RcData)),
        "xx_yy\r\n");
    ASSERT_TRUE(ExtractArchiveToFolder(config.data(), config.size(), m_dir.WChild("unpacked")));
    // language.ini is packed byte for byte. The other profiles start with the UTF-16LE byte-order
    // mark, as the UrlInfo prefix shows, and the PNG is unchanged.
    EXPECT_EQ(m_dir.ReadFile("unpacked/language.ini"), "[Language]\r\n1033=English\r\n1041=Japanese\r\n");
    EXPECT_EQ(m_dir.ReadFile("unpacked/English/UrlInfo.ini").substr(0, 8),
              std::string("\xff\xfe[\0U\0R\0", 8));
    // The byte-order mark of the UTF-8 source is dropped; U+1F600 becomes a surrogate pair.
    EXPECT_EQ(
        m_dir.ReadFile("unpacked/Japanese/text.ini"),
        std::string("\xff\xfe[\0L\0A\0N\0S\0T\0R\0]\0\r\0\n\0S\0T\0R\0_\0I\0N\0S\0T\0A\0L\0L\0=\0\xa4\x30"
                    "\x3d\xd8\x00\xde\r\0\n\0",
                    56));
    EXPECT_EQ(m_dir.ReadFile("unpacked/English/pr_1.png"), kPng);
    EXPECT_EQ(plat::GetProfileString(m_dir.WChild("unpacked/productInfo.ini"), L"PRODUCT",
                                     L"STR_PRODUCT_NAME", L"", 256),
              L"Valtrix Norvane");
}

TEST_F(SetupPackTest, DownloadDigestIsWrittenIntoEveryUrlInfoReplacingOldValues)
{
    // "abc" has a well-known SHA-256.
    const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    m_dir.WriteFile("installer.exe", "abc");
    // The old STR_DOWN_SHA256 value, with spaces around its equals sign, must be replaced rather
    // than kept beside the new one. The Japanese file has no [URL] section at all, yet must gain
    // one.
    m_dir.WriteFile("config/English/UrlInfo.ini",
                    "[URL]\r\nSTR_DOWN_SHA256 = 00\r\nSTR_DOWN_URL=http://127.0.0.1/x.exe\r\n");
    m_dir.WriteFile("config/Japanese/UrlInfo.ini", "[OTHER]\r\nA=1");
    const std::vector<std::string> args =
        Plus(ArgsWithoutDigest(), {"--download-sha256", m_dir.Child("installer.exe")});
    ASSERT_EQ(RunProgram(SETUP_PACK_PATH, args).exitCode, 0);
    plat::ModuleHandle module = plat::LoadResourceModule(m_dir.WChild("out/Valtrix-Setup.exe"));
    const std::string config =
        ResourceBytes(module, plat::ResourceId(uint16_t{105}), plat::ResourceId(plat::kResourceType_RcData));
    ASSERT_TRUE(ExtractArchiveToFolder(config.data(), config.size(), m_dir.WChild("unpacked")));
    for (const char* language : {"English", "Japanese"}) {
        const std::wstring file = m_dir.WChild(std::string("unpacked/") + language + "/UrlInfo.ini");
        // Both the 32-bit and the 64-bit key receive the digest in every language, while other
        // keys and sections stay as written.
        for (const wchar_t* key : {L"STR_DOWN_SHA256", L"STR_DOWN_SHA256_X64"})
            EXPECT_EQ(plat::GetProfileString(file, L"URL", key, L"", 256), plat::Utf8ToWide(digest))
                << language;
    }
    EXPECT_EQ(plat::GetProfileString(m_dir.WChild("unpacked/English/UrlInfo.ini"), L"URL", L"STR_DOWN_URL",
                                     L"", 256),
              L"http://127.0.0.1/x.exe");
    EXPECT_EQ(plat::GetProfileString(m_dir.WChild("unpacked/Japanese/UrlInfo.ini"), L"OTHER", L"A", L"", 256),
              L"1");

    // With --no-digest (an https download) the file is packed as written.
    m_dir.WriteFile("config/English/UrlInfo.ini",
                    "[URL]\r\nSTR_DOWN_SHA256 = 00\r\nSTR_DOWN_URL=https://127.0.0.1/x.exe\r\n");
    // --no-digest is only accepted when every download URL is https, hence the rewritten URL. The
    // old value 00 must then survive unchanged.
    ASSERT_EQ(
        RunProgram(SETUP_PACK_PATH, Plus(ArgsWithoutDigest(m_dir.Child("out/Plain.exe")), {"--no-digest"}))
            .exitCode,
        0);
    module = plat::LoadResourceModule(m_dir.WChild("out/Plain.exe"));
    const std::string plain =
        ResourceBytes(module, plat::ResourceId(uint16_t{105}), plat::ResourceId(plat::kResourceType_RcData));
    ASSERT_TRUE(ExtractArchiveToFolder(plain.data(), plain.size(), m_dir.WChild("plain")));
    EXPECT_EQ(plat::GetProfileString(m_dir.WChild("plain/English/UrlInfo.ini"), L"URL", L"STR_DOWN_SHA256",
                                     L"", 256),
              L"00");
}

TEST_F(SetupPackTest, DownloadDigestOfAMissingFileFailsAndWritesNothing)
{
    // A digest file that cannot be read ends with exit code 1 and a message naming it. The output
    // folder must stay empty.
    const RunResult result = RunProgram(
        SETUP_PACK_PATH, Plus(ArgsWithoutDigest(), {"--download-sha256", m_dir.Child("missing.exe")}));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("missing.exe"), std::string::npos);
    EXPECT_TRUE(OutputFolder().empty());
}

TEST_F(SetupPackTest, AHexDigestIsRecordedInLowerCase)
{
    // The digest is given in upper case and must be stored as the lower-case string.
    std::string upper = kDigest;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(
        RunProgram(SETUP_PACK_PATH, Plus(ArgsWithoutDigest(), {"--download-sha256-hex", upper})).exitCode, 0);
    EXPECT_EQ(PackedUrlValue("out/Valtrix-Setup.exe", "English", L"STR_DOWN_SHA256_X64"),
              plat::Utf8ToWide(kDigest));
}

TEST_F(SetupPackTest, BrandingWithoutADigestIsRefusedUnlessNoDigestAndEveryDownloadIsHttps)
{
    // UTF-16 files are read for their URLs as well.
    const std::string utf16Http = std::string("\xff\xfe[\0U\0R\0L\0]\0\n\0", 14) + [] {
        // Each ASCII character followed by a zero byte is its UTF-16LE form, so this builds a
        // UTF-16 profile whose 64-bit URL uses plain http.
        std::string out;
        for (char c : std::string("STR_DOWN_URL_X64 = HTTP://h/x.exe\n")) {
            out.push_back(c);
            out.push_back('\0');
        }
        return out;
    }();
    // Missing or conflicting digest options are usage errors (exit 2). Hex with one digit removed
    // (63 digits) and a plain http URL under --no-digest are refusals (exit 1), and the message
    // quotes the URL exactly as written. All-https URLs, or http with a digest, succeed.
    struct Case
    {
        const char* name;
        std::string englishUrlInfo;
        std::vector<std::string> digest;
        int exitCode;
        const char* message;
    } cases[] = {
        {"no digest option",
         "[URL]\nSTR_DOWN_URL=https://h/x.exe\n",
         {},
         2,
         "missing the installer's digest"},
        {"two digest options",
         "[URL]\nSTR_DOWN_URL=https://h/x.exe\n",
         {"--no-digest", "--download-sha256-hex", kDigest},
         2,
         "only one of"},
        {"hex that is no digest",
         "[URL]\nSTR_DOWN_URL=https://h/x.exe\n",
         {"--download-sha256-hex", std::string(kDigest).substr(1)},
         1,
         "is not a SHA-256 digest"},
        {"plain http",
         "[URL]\nSTR_DOWN_URL=http://h/x.exe\n",
         {"--no-digest"},
         1,
         "plain http (http://h/x.exe)"},
        {"plain http, 64-bit key, UTF-16", utf16Http, {"--no-digest"}, 1, "plain http (HTTP://h/x.exe)"},
        {"https",
         "[URL]\nSTR_DOWN_URL=https://h/x.exe\nSTR_DOWN_URL_X64=https://h/x.exe\n",
         {"--no-digest"},
         0,
         "wrote"},
        {"plain http with a digest",
         "[URL]\nSTR_DOWN_URL=http://h/x.exe\n",
         {"--download-sha256-hex", kDigest},
         0,
         "wrote"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dir.WriteFile("config/English/UrlInfo.ini", c.englishUrlInfo);
        // The earlier case's output is removed, so the existence check reflects only this run.
        std::filesystem::remove(m_dir.Child("out/Valtrix-Setup.exe"));
        const RunResult result = RunProgram(SETUP_PACK_PATH, Plus(ArgsWithoutDigest(), c.digest));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_EQ(std::filesystem::exists(m_dir.Child("out/Valtrix-Setup.exe")), c.exitCode == 0);
    }
}

// Points the module path at the branded program, so InitEnvironment reads that program's
// resources, and picks each language through LANGUAGE. Log and environment state are reset before
// each round so the previous language does not linger. The language files are unpacked under the
// program files folder in a path named after the program.
TEST_F(SetupPackTest, BrandedProgramSetsUpItsEnvironmentFromItsOwnResources)
{
    ASSERT_EQ(RunProgram(SETUP_PACK_PATH, Args()).exitCode, 0);
    const char* language = std::getenv("LANGUAGE");
    const std::string savedLanguage = language ? language : "";
    plat::test::SetModulePath(m_dir.WChild("out/Valtrix-Setup.exe"));
    plat::test::SetProgramFilesFolder(m_dir.WChild("opt"));
    const std::pair<const char*, std::wstring> cases[] = {
        {"en_US", L"Install"},
        {"ja_JP", L"\u30a4\U0001F600"},
    };
    for (const auto& [locale, install] : cases) {
        setenv("LANGUAGE", locale, 1);
        logtest::ResetLog();
        envtest::ResetInitEnvironment();
        LanguageManager languages;
        CInstallEnvironment environment(languages);
        environment.InitEnvironment();
        environment.LoadDomainFile();
        EXPECT_EQ(languages.GetString(L"STR_INSTALL"), install) << locale;
        EXPECT_EQ(languages.GetProductName(), L"Valtrix Norvane");
        EXPECT_EQ(languages.GetDomainCode(), L"xx_yy");
    }
    EXPECT_EQ(m_dir.ReadFile("opt/valtrix_down/Valtrix-Setup/language/English/pr_1.png"), kPng);
    logtest::ResetLog();
    envtest::ResetInitEnvironment();
    plat::test::SetProgramFilesFolder(L"");
    plat::test::SetModulePath(L"");
    // LANGUAGE is restored to its earlier value, or unset if it had none, so later tests run in
    // the same locale.
    if (language)
        setenv("LANGUAGE", savedLanguage.c_str(), 1);
    else
        unsetenv("LANGUAGE");
}

TEST_F(SetupPackTest, ArchivesListEveryFolderBeforeItsFiles)
{
    ASSERT_EQ(RunProgram(SETUP_PACK_PATH, Args()).exitCode, 0);
    plat::ModuleHandle module = plat::LoadResourceModule(m_dir.WChild("out/Valtrix-Setup.exe"));
    const std::string skin =
        ResourceBytes(module, plat::ResourceId(uint16_t{104}), plat::ResourceId(L"ZIPRES"));
    // Unpacking needs the folder entry first: a file without its folder would not be written.
    ASSERT_TRUE(ExtractArchiveToFolder(skin.data(), skin.size(), m_dir.WChild("skin-unpacked")));
    EXPECT_EQ(m_dir.ReadFile("skin-unpacked/img/logo.png"), kPng);
    EXPECT_EQ(m_dir.ReadFile("skin-unpacked/main.xml"), "<Window size=\"650,420\"/>");
}

TEST_F(SetupPackTest, PackingAnAlreadyBrandedProgramReplacesItsResources)
{
    ASSERT_EQ(RunProgram(SETUP_PACK_PATH, Args()).exitCode, 0);
    // The already branded program serves as the stub, and the domain is empty. The second program
    // must carry the configuration resource 105 again and no domain resource 106, so the old 106
    // is removed rather than left over.
    const std::vector<std::string> again =
        With(With(Args(m_dir.Child("out/second.exe")), "--stub", m_dir.Child("out/Valtrix-Setup.exe")),
             "--domain", "");
    ASSERT_EQ(RunProgram(SETUP_PACK_PATH, again).exitCode, 0);
    const RunResult branded = RunProgram(m_dir.Child("out/second.exe"), {});
    EXPECT_EQ(branded.output.find("10 106"), std::string::npos) << branded.output;
    EXPECT_NE(branded.output.find("10 105"), std::string::npos) << branded.output;
}

TEST_F(SetupPackTest, RefusesBadInputWithAClearMessageAndWritesNothing)
{
    // A previous output file must keep its content through every refused run.
    m_dir.WriteFile("out/Valtrix-Setup.exe", "previous output");
    m_dir.WriteFile("emptyconfig/language.ini", "");
    m_dir.WriteFile("longconfig/" + std::string(240, 'n') + ".png", kPng);
    m_dir.WriteFile("badutf8/productInfo.ini", "[PRODUCT]\r\nX=\xc3\r\n");
    m_dir.WriteFile("notanicon.txt", "text");
    m_dir.WriteFile("file", "x");
    std::filesystem::create_directories(m_dir.Child("afolder"));
    const std::string dir = m_dir.Path();
    // A 253-character domain is already refused. 65536 is one more than a 16-bit part can hold,
    // given how the version is packed. The bad UTF-8 file has a lead byte with no continuation
    // byte. An output path under a regular file cannot be created.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {With(Args(), "--skin", dir + "/missing"), "is not a folder"},
        {With(Args(), "--config", dir + "/missing"), "is not a folder"},
        {With(Args(), "--stub", dir + "/missing"), "does not exist"},
        {With(Args(), "--icon", dir + "/afolder"), "is not a regular file"},
        {With(Args(), "--icon", dir + "/notanicon.txt"), "neither an .ico nor a .png"},
        {With(Args(), "--domain", std::string(253, 'd')), "at most 254"},
        {With(Args(), "--domain", "a\nb"), "control characters"},
        {With(Args(), "--version", "1.2.3"), "is not four numbers"},
        {With(Args(), "--version", "1.2.3.65536"), "is not four numbers"},
        {With(Args(), "--version", "1.2.3.4x"), "is not four numbers"},
        {With(Args(), "--config", dir + "/emptyconfig"), "is empty"},
        {With(Args(), "--config", dir + "/longconfig"), "too long"},
        {With(Args(), "--config", dir + "/badutf8"), "is not UTF-8"},
        {With(Args(), "--output", dir + "/file/setup.exe"), "cannot write"},
    };
    for (const auto& [args, message] : cases) {
        const RunResult result = RunProgram(SETUP_PACK_PATH, args);
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.output.find("setup-pack: error: "), std::string::npos) << result.output;
        EXPECT_NE(result.output.find(message), std::string::npos) << result.output;
    }
    EXPECT_EQ(m_dir.ReadFile("out/Valtrix-Setup.exe"), "previous output");
    EXPECT_EQ(OutputFolder(), std::vector<std::string>{"Valtrix-Setup.exe"});
}

TEST_F(SetupPackTest, UsageErrorsExitWithTwo)
{
    // No arguments, an option with no value, an unknown option and a repeated option each end with
    // exit code 2.
    const std::vector<std::string> cases[] = {
        {},
        {"--stub"},
        {"--bogus", "x"},
        {"--stub", "a", "--stub", "b"},
    };
    for (const std::vector<std::string>& args : cases) {
        const RunResult result = RunProgram(SETUP_PACK_PATH, args);
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_NE(result.output.find("setup-pack: error: "), std::string::npos) << result.output;
    }
}

} // namespace
