/*
 * Decides whether the setup program must restart itself as root, and does so through pkexec,
 * passing the desktop session's variables through env. RunElevated builds the arguments and joins
 * them into one quoted command line. When DISPLAY is set, it grants root access to the X display
 * with xhost, then runs the program and waits, and finally revokes that grant. When pkexec cannot
 * be started, a stop box shows the English message, followed by the user's UI language when the
 * table has a row for it.
 */
#include "installer/Elevation.h"

#include <cstdlib>
#include <cstring>

#include "config/SystemServices.h"
#include "platform/Dialog.h"
#include "platform/System.h"

namespace {

struct LocalizedText
{
    uint16_t languageId;
    const wchar_t* text;
};

constexpr const wchar_t* kEnglishMessage =
    L"This setup program needs administrator rights. Install pkexec, or start the program as root.";

// Rows are matched by exact id first; the fallback takes the first row that shares the low ten
// bits, so row order matters.
constexpr LocalizedText kMessages[] = {
    {2052, L"此安装程序需要管理员权限。请安装 pkexec，或以 root 身份运行此程序。"},
    {1028, L"此安裝程式需要系統管理員權限。請安裝 pkexec，或以 root 身分執行此程式。"},
    {1043,
     L"Dit installatieprogramma heeft beheerdersrechten nodig. Installeer pkexec of start het als root."},
    {1036, L"Ce programme d'installation a besoin des droits d'administrateur. Installez pkexec ou lancez-le "
           L"en tant que root."},
    {1031, L"Dieses Setup-Programm benötigt Administratorrechte. Installieren Sie pkexec oder starten Sie es "
           L"als root."},
    {1040, L"Questo programma di installazione richiede i diritti di amministratore. Installare pkexec o "
           L"avviarlo come root."},
    {1041, L"このセットアップ プログラムには管理者権限が必要です。pkexec をインストールするか、root "
           L"として実行してください。"},
    {3082,
     L"Este programa de instalación necesita permisos de administrador. Instale pkexec o ejecútelo como "
     L"root."},
    {2070, L"Este programa de instalação precisa de direitos de administrador. Instale o pkexec ou execute-o "
           L"como root."},
    {1042, L"이 설치 프로그램에는 관리자 권한이 필요합니다. pkexec를 설치하거나 root로 실행하십시오."},
    {1025, L"يحتاج برنامج الإعداد هذا إلى صلاحيات المسؤول. ثبّت pkexec أو شغّل البرنامج بصفة root."},
    {1054, L"โปรแกรมติดตั้งนี้ต้องใช้สิทธิ์ผู้ดูแลระบบ โปรดติดตั้ง pkexec หรือเรียกใช้โปรแกรมในฐานะ root"},
    {1045, L"Ten program instalacyjny wymaga uprawnień administratora. Zainstaluj pkexec lub uruchom go jako "
           L"root."},
    {1053,
     L"Det här installationsprogrammet behöver administratörsrättigheter. Installera pkexec eller starta "
     L"det som root."},
    {1086, L"Program persediaan ini memerlukan hak pentadbir. Pasang pkexec atau jalankannya sebagai root."},
    {1057, L"Program penyiapan ini memerlukan hak administrator. Pasang pkexec atau jalankan sebagai root."},
};

const wchar_t* LocalizedMessage(uint16_t languageId)
{
    for (const LocalizedText& entry : kMessages) {
        if (entry.languageId == languageId)
            return entry.text;
    }
    // A regional variant without its own row takes its language's first row.
    for (const LocalizedText& entry : kMessages) {
        // The low ten bits of a Windows language id are its primary language. For example, 3076
        // (0xC04) has no row of its own, and 3076 & 0x3FF = 4 matches 2052 & 0x3FF = 4 first,
        // before 1028.
        if ((entry.languageId & 0x3FF) == (languageId & 0x3FF))
            return entry.text;
    }
    // Null means the English text is shown alone.
    return nullptr;
}

bool NeedsQuotes(const std::wstring& argument)
{
    // An empty argument needs quotes to survive as an argument at all; spaces, tabs, newlines,
    // vertical tabs and quotes would otherwise split or end it.
    return argument.empty() || argument.find_first_of(L" \t\n\v\"") != std::wstring::npos;
}

// Runs a program found on PATH and waits; false when it could not be started.
bool RunAndWait(const std::vector<std::wstring>& arguments, uint32_t& exitCode)
{
    plat::Process process;
    if (!plat::CreateProcess(L"", JoinCommandLine(arguments), false, process))
        return false;
    // Any wait result other than kExited counts as a failure; exitCode holds the program's code
    // only after it exited.
    return process.Wait(plat::kInfinite, &exitCode) == plat::WaitResult::kExited;
}

bool HasDisplay(const std::vector<std::pair<std::string, std::string>>& session)
{
    // Only a non-empty DISPLAY counts.
    for (const auto& [name, value] : session) {
        if (name == "DISPLAY" && !value.empty())
            return true;
    }
    return false;
}

} // namespace

std::vector<std::wstring>
BuildElevatedArguments(const std::wstring& program,
                       const std::vector<std::pair<std::string, std::string>>& session)
{
    // env sets each NAME=value and then runs the program, so the variables survive pkexec's
    // cleared environment.
    std::vector<std::wstring> arguments = {L"pkexec", L"env"};
    for (const auto& [name, value] : session)
        arguments.push_back(NarrowToWide(name + "=" + value));
    arguments.push_back(program);
    return arguments;
}

std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments)
{
    std::wstring line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            line += L' ';
        const std::wstring& argument = arguments[i];
        // Plain arguments are copied unchanged, backslashes included.
        if (!NeedsQuotes(argument)) {
            line += argument;
            continue;
        }
        line += L'"';
        size_t backslashes = 0;
        for (wchar_t c : argument) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            // Backslashes count only before a quote: doubled there, and the quote escaped.
            line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            line += c;
        }
        // Trailing backslashes are doubled so the closing quote is not escaped: `my dir\` becomes
        // "my dir\\", and `a\"b` becomes "a\\\"b".
        line.append(backslashes * 2, L'\\');
        line += L'"';
    }
    return line;
}

std::wstring ElevationMissingMessage(uint16_t languageId)
{
    std::wstring text = kEnglishMessage;
    // The local text is added only when a row matches; English always comes first.
    if (const wchar_t* local = LocalizedMessage(languageId))
        text += std::wstring(L"\n\n") + local;
    return text;
}

bool NeedsElevation()
{
    if (plat::IsElevated())
        return false;
    const char* skip = std::getenv("SK_SETUP_SKIP_ELEVATION");
    // Only the exact value "1" switches elevation off.
    return !(skip && std::strcmp(skip, "1") == 0);
}

int RunElevated(const std::wstring& program)
{
    const auto& session = plat::GetDesktopSession().environment;
    uint32_t exitCode = 0;
    // Root may not open the user's display on its own; granted for this run only.
    bool granted = false;
    if (HasDisplay(session))
        granted = RunAndWait({L"xhost", L"+si:localuser:root"}, exitCode) && exitCode == 0;

    uint32_t result = 0;
    const bool started = RunAndWait(BuildElevatedArguments(program, session), result);

    if (granted)
        RunAndWait({L"xhost", L"-si:localuser:root"}, exitCode);
    if (started)
        return static_cast<int>(result);
    // Reached only when pkexec could not be started or waited on.
    plat::MessageBox(nullptr, ElevationMissingMessage(plat::GetUserDefaultUILanguage()), L"Setup",
                     plat::kMB_Ok | plat::kMB_IconStop);
    return kExit_NotElevated;
}
