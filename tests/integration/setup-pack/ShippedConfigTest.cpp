/*
 * Packs a stub into a branded setup program with the setup-pack tool, using the shipped
 * configuration folder and a one-file skin, then reads that configuration back through the
 * program's own start-up once for each language in the table. For each language it sets LANGUAGE,
 * resets the shared log and start-up state, and builds a fresh LanguageManager and
 * CInstallEnvironment. It then checks the chosen folder, text direction, product name, domain
 * code, every text against the language's text.ini, the placeholder rules, the button names in the
 * hints, the licence markup and URL, and one unpacked image. The module-path and program-files
 * overrides point at the temporary folder during the run and are reset at the end.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "config/InstallEnvironment.h"
#include "config/LanguageManager.h"
#include "log/Log.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "support/TempDir.h"

// The configuration the build stages (17 languages with banners), branded onto a stub program by
// setup-pack, unpacked again through the program's own start-up.
namespace {

// Links a locale value for LANGUAGE to the folder the manager must choose and to the button labels
// that its hints must name.
struct ShippedLanguage
{
    const char* locale;
    // Used three ways: as the expected GetLanguageFolder result, as the subfolder whose text.ini
    // is compared, and as the unpacked folder that must hold pr_5.png.
    const char* folder;
    // Abort, Retry, Ignore and Cancel as the message boxes of that language label them.
    const wchar_t* buttons[4];
};

// Each entry is checked on its own, because every iteration resets state and builds new objects.
const ShippedLanguage kLanguages[] = {
    {"en_US", "English", {L"Abort", L"Retry", L"Ignore", L"Cancel"}},
    {"zh_CN", "Chinese", {L"中止", L"重试", L"忽略", L"取消"}},
    {"zh_TW", "ChineseTW", {L"中止", L"重試", L"略過", L"取消"}},
    {"nl_NL", "Dutch", {L"Afbreken", L"Opnieuw", L"Negeren", L"Annuleren"}},
    {"fr_FR", "French", {L"Abandonner", L"Réessayer", L"Ignorer", L"Annuler"}},
    {"de_DE", "German", {L"Abbrechen", L"Wiederholen", L"Ignorieren", L"Abbrechen"}},
    {"it_IT", "Italian", {L"Interrompi", L"Riprova", L"Ignora", L"Annulla"}},
    {"ja_JP", "Japanese", {L"中止", L"再試行", L"無視", L"キャンセル"}},
    {"es_ES", "Spanish", {L"Anular", L"Reintentar", L"Omitir", L"Cancelar"}},
    {"pt_PT", "Portuguese", {L"Abortar", L"Repetir", L"Ignorar", L"Cancelar"}},
    {"ko_KR", "Korean", {L"중단", L"다시 시도", L"무시", L"취소"}},
    {"ar_SA", "Arabic", {L"إيقاف", L"إعادة المحاولة", L"تجاهل", L"إلغاء الأمر"}},
    {"th_TH", "Thai", {L"ยุติ", L"ลองใหม่", L"ละเว้น", L"ยกเลิก"}},
    {"pl_PL", "Polish", {L"Przerwij", L"Ponów próbę", L"Ignoruj", L"Anuluj"}},
    {"sv_SE", "Swedish", {L"Avbryt", L"Försök igen", L"Ignorera", L"Avbryt"}},
    {"ms_MY", "Malaysian", {L"Henti Paksa", L"Cuba Semula", L"Abaikan", L"Batal"}},
    {"id_ID", "Indonesian", {L"Batalkan", L"Coba Lagi", L"Abaikan", L"Batal"}},
};

// Texts of the setup window that came after the built-in table; every language has its own.
const wchar_t* const kLaterKeys[] = {
    L"STR_DISK_FULL",           L"STR_CANNOT_WRITE",    L"STR_DIGEST_MISMATCH",
    L"STR_UNVERIFIED_DOWNLOAD", L"STR_SEE_LOG",         L"STR_INSTALLER_NOT_STARTED",
    L"STR_INSTALL_FAILED",      L"STR_RETRY_CLOSE_TIP", L"STR_START_FAILED",
    L"STR_PATH_NOT_WRITABLE",   L"STR_NO_DOWNLOAD_URL", L"STR_WORK_STORAGE",
    L"STR_SPACE_UNKNOWN",       L"STR_CANCEL"};

// The placeholder word each text must carry exactly once.
const std::pair<const wchar_t*, const wchar_t*> kPlaceholders[] = {
    {L"STR_CANNOT_WRITE", L"FOLDER"}, {L"STR_SEE_LOG", L"LOGFILE"},      {L"STR_INSTALL_FAILED", L"CODE"},
    {L"STR_WORK_STORAGE", L"FOLDER"}, {L"STR_SPACE_UNKNOWN", L"FOLDER"},
};

// Saves a variable at construction and restores it on destruction, or unsets it if it was absent,
// so the loop's changes to LANGUAGE do not reach later tests.
class ScopedEnv
{
public:
    explicit ScopedEnv(const char* name) : m_name(name)
    {
        // A variable that is set but empty still counts as present and is restored as empty.
        if (const char* value = std::getenv(name))
            m_saved = value, m_had = true;
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_saved.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; a string literal does.
    const char* m_name;
    std::string m_saved;
    bool m_had = false;
};

// Returns the command's exit status, or -1 when it did not exit normally, so a signal never reads
// as success.
int RunShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ShippedConfiguration, EveryLanguageReadsBackThroughTheBrandedProgram)
{
    sktest::TempDir dir;
    // setup-pack needs a skin folder, and a single window file is enough for it.
    dir.WriteFile("skin/main.xml", "<Window size=\"650,420\"/>");
    const std::string program = dir.Child("Valtrix-Setup.exe");
    // The digest only has to be 64 hex characters here, because this test never checks it against
    // a file. Output is discarded, and a non-zero exit stops the test before any language runs.
    ASSERT_EQ(RunShell(std::string(SETUP_PACK_PATH) + " --stub " + SETUP_PACK_STUB_PATH + " --skin " +
                       dir.Child("skin") + " --config " + SHIPPED_CONFIG_DIR + " --domain xx_yy --icon " +
                       SHIPPED_CONFIG_DIR + "/English/pr_1.png --version 1.0.0.1 --download-sha256-hex " +
                       std::string(64, 'a') + " --output " + program + " >/dev/null"),
              0);

    // Declared before the loop so LANGUAGE is restored once after all languages, even when an
    // assertion ends the test early.
    ScopedEnv language("LANGUAGE");
    // Start-up then treats the branded file as its own module, so its unpack path runs on the
    // packed configuration.
    plat::test::SetModulePath(plat::Utf8ToWide(program));
    // Unpacked files land under opt in the temporary folder, which is where the image check below
    // looks.
    plat::test::SetProgramFilesFolder(dir.WChild("opt"));
    for (const ShippedLanguage& shipped : kLanguages) {
        SCOPED_TRACE(shipped.folder);
        setenv("LANGUAGE", shipped.locale, 1);
        logtest::ResetLog();
        // Both resets run on every pass, so each language starts from a fresh start-up rather than
        // from what the last pass left.
        envtest::ResetInitEnvironment();
        LanguageManager languages;
        CInstallEnvironment environment(languages);
        environment.InitEnvironment();
        environment.LoadDomainFile();

        EXPECT_EQ(plat::WideToUtf8(languages.GetLanguageFolder()), shipped.folder);
        // Arabic is the only shipped language expected to read right to left.
        EXPECT_EQ(languages.IsRightToLeft(), std::string(shipped.folder) == "Arabic");
        EXPECT_EQ(languages.GetProductName(), L"Valtrix Norvane");
        EXPECT_EQ(languages.GetDomainCode(), L"xx_yy");
        // Every text comes from the language's own file, placeholders replaced.
        const std::wstring source =
            plat::Utf8ToWide(std::string(SHIPPED_CONFIG_DIR) + "/" + shipped.folder + "/text.ini");
        // A raw value with no PRODUCT, BRAND or COLOR has nothing to substitute, so the loaded
        // text must equal it exactly. An empty raw value skips only that equality check.
        for (const auto& [key, english] : DefaultStringTable()) {
            const std::wstring text = languages.GetString(key);
            EXPECT_FALSE(text.empty()) << plat::WideToUtf8(key);
            EXPECT_EQ(text.find(L"PRODUCT"), std::wstring::npos) << plat::WideToUtf8(key);
            EXPECT_EQ(text.find(L"BRAND"), std::wstring::npos) << plat::WideToUtf8(key);
            // Reads the section LANSTR directly from the language's source file, with an empty
            // default.
            const std::wstring raw = plat::GetProfileString(source, L"LANSTR", key, L"", 4096);
            if (!raw.empty() && raw.find(L"PRODUCT") == std::wstring::npos &&
                raw.find(L"BRAND") == std::wstring::npos && raw.find(L"COLOR") == std::wstring::npos) {
                EXPECT_EQ(text, raw) << plat::WideToUtf8(key);
            }
        }
        for (const wchar_t* key : kLaterKeys) {
            const std::wstring text = languages.GetString(key);
            EXPECT_FALSE(text.empty()) << plat::WideToUtf8(key);
            // Only the folder's placeholder is filled in by the window; no other placeholder may appear.
            EXPECT_EQ(text.find(L"PRODUCT"), std::wstring::npos) << plat::WideToUtf8(key);
            EXPECT_EQ(text.find(L"BRAND"), std::wstring::npos) << plat::WideToUtf8(key);
        }
        // Finding the word and then searching again from one past it proves a single occurrence.
        // For example, FOLDER at 10 with no match from 11 on passes. If the word is absent, at + 1
        // wraps to 0 and the second search also fails to find it, so only the first expectation
        // reports the fault.
        for (const auto& [key, word] : kPlaceholders) {
            const std::wstring text = languages.GetString(key);
            const size_t at = text.find(word);
            EXPECT_NE(at, std::wstring::npos) << plat::WideToUtf8(key);
            EXPECT_EQ(text.find(word, at + 1), std::wstring::npos) << plat::WideToUtf8(key);
        }
        EXPECT_NE(languages.GetString(L"STR_START_FAILED").find(L"Valtrix Norvane"), std::wstring::npos);
        // The hints under the failures name the buttons their boxes really show.
        const std::wstring tip = languages.GetString(L"STR_OPERATE_TIP");
        // The operate hint must name the Abort, Retry and Ignore labels of this language; the
        // retry hint must name Retry and Cancel.
        for (const wchar_t* button : {shipped.buttons[0], shipped.buttons[1], shipped.buttons[2]})
            EXPECT_NE(tip.find(button), std::wstring::npos) << plat::WideToUtf8(button);
        const std::wstring retryTip = languages.GetString(L"STR_RETRY_CLOSE_TIP");
        for (const wchar_t* button : {shipped.buttons[1], shipped.buttons[3]})
            EXPECT_NE(retryTip.find(button), std::wstring::npos) << plat::WideToUtf8(button);
        EXPECT_NE(languages.GetString(L"STR_LISENCE").find(L"{c #337BDD}"), std::wstring::npos);
        // The licence URL must carry the packed domain code as its custom parameter.
        EXPECT_NE(languages.GetLicenceUrl().find(L"&custom=xx_yy"), std::wstring::npos);
        // The unpack folder is named after the branded program without its extension.
        const std::string unpacked =
            dir.Child("opt/valtrix_down/Valtrix-Setup/language/") + shipped.folder + "/pr_5.png";
        EXPECT_TRUE(std::filesystem::is_regular_file(unpacked));
    }
    // Undoes the shared log, start-up and platform overrides this test set, so later tests start
    // from their usual state.
    logtest::ResetLog();
    envtest::ResetInitEnvironment();
    plat::test::SetProgramFilesFolder(L"");
    plat::test::SetModulePath(L"");
}

} // namespace
