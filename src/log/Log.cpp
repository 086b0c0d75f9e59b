/*
 * Provides the logging entry points. Messages are formatted under a fault guard, prefixed with
 * file, line and function when formatting failed, converted to UTF-8 and handed to the log sink.
 * The file logger is created lazily on the first record, or earlier by InitLog with a chosen name
 * and folder; a shared lock makes the check and the creation one step. The assertion helpers show
 * a yes/no dialog and break into an attached debugger on yes.
 */
#include "log/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "log/FaultGuard.h"
#include "log/LogSink.h"
#include "log/Paths.h"
#include "platform/Debug.h"
#include "platform/Dialog.h"
#include "platform/Text.h"

namespace {

// Guards the check-and-configure step so exactly one file logger is ever made.
std::mutex& InitLock()
{
    static std::mutex lock;
    return lock;
}

void ConfigureLocked(const wchar_t* fileName, const wchar_t* directory)
{
    const std::string shortName = GetModuleShortName();
    // Once a logger under this module's name exists, nothing changes, so whichever comes first,
    // InitLog or the first record, fixes the file.
    if (sklog::IsLogConfigured(shortName))
        return;
    // A null or empty directory means a Log folder beside the executable; a null or empty name
    // means the module's short name plus ".log".
    std::wstring folder =
        directory && *directory ? std::wstring(directory) : GetExeDirectory() + plat::kPathSeparator + L"Log";
    CreateDirectories(folder);
    const std::wstring name =
        fileName && *fileName ? std::wstring(fileName) : plat::Utf8ToWide(shortName) + L".log";
    sklog::ConfigureLogFile(shortName, folder + plat::kPathSeparator + name);
}

void Sink(int level, const std::string& text)
{
    {
        // Every record takes the lock and checks the configuration, so a record written before
        // InitLog creates the default file.
        std::lock_guard<std::mutex> lock(InitLock());
        ConfigureLocked(nullptr, nullptr);
    }
    sklog::WriteLogRecord(level, text);
}

template <typename Char> std::basic_string<Char> BaseName(const Char* file)
{
    std::basic_string<Char> path = file ? file : std::basic_string<Char>();
    // Cuts at the last slash or backslash: "src/log/Log.cpp" gives "Log.cpp", and a null file
    // gives an empty name.
    const size_t slash = path.find_last_of(std::basic_string<Char>{Char('/'), Char('\\')});
    return slash == std::basic_string<Char>::npos ? path : path.substr(slash + 1);
}

void WriteLine(bool withPosition, const char* function, const char* file, int line, int level,
               const std::string& message)
{
    // Callers set withPosition only when formatting failed, so ordinary records carry just the
    // message.
    if (!withPosition) {
        Sink(level, message);
        return;
    }
    std::string text = "[" + BaseName(file) + ":" + std::to_string(line) + "][" + (function ? function : "") +
                       "] " + message;
    Sink(level, text);
}

void WriteLineW(bool withPosition, const wchar_t* function, const wchar_t* file, int line, int level,
                const std::wstring& message)
{
    if (!withPosition) {
        Sink(level, plat::WideToUtf8(message));
        return;
    }
    std::wstring text = L"[" + BaseName(file) + L":" + std::to_wstring(line) + L"][" +
                        (function ? function : L"") + L"] " + message;
    Sink(level, plat::WideToUtf8(text));
}

void ShowAssertDialog(const char* expression, const char* function, int line, const std::string& message)
{
    char header[64];
    std::snprintf(header, sizeof header, "%d", line);
    const std::string text = std::string("Assert(") + (expression ? expression : "") + ");\n (in function " +
                             (function ? function : "") + ",at line " + header + ")\n is Debug?\n" + message +
                             "\n";
    const int answer = plat::MessageBox(nullptr, plat::Utf8ToWide(text), L"AssertError!", plat::kMB_YesNo);
    // Yes breaks into the debugger only when one is attached; otherwise, and on No, execution goes
    // on.
    if (answer == plat::kID_Yes && plat::IsDebuggerPresent())
        plat::DebugBreak();
}

} // namespace

void InitLog(const wchar_t* fileName, const wchar_t* directory)
{
    std::lock_guard<std::mutex> lock(InitLock());
    ConfigureLocked(fileName, directory);
}

void LogWrite(const char* function, const char* file, int line, int level, const char* format, ...)
{
    // A null or empty format writes nothing.
    if (!format || !*format)
        return;
    std::string message;
    va_list args;
    va_start(args, format);
    const bool formatted = sklog::FormatGuarded(message, format, args);
    va_end(args);
    // A format that faulted is not retried; a fixed text with the caller's position is logged in
    // its place.
    if (formatted)
        WriteLine(false, function, file, line, level, message);
    else
        WriteLine(true, function, file, line, level, std::string(kFatalCheckText));
}

void LogWriteW(const wchar_t* function, const wchar_t* file, int line, int level, const wchar_t* format, ...)
{
    if (!format || !*format)
        return;
    std::wstring message;
    va_list args;
    va_start(args, format);
    const bool formatted = sklog::FormatGuarded(message, format, args);
    va_end(args);
    // The fixed text is converted so the wide path logs the same record as the narrow one.
    if (formatted)
        WriteLineW(false, function, file, line, level, message);
    else
        WriteLineW(true, function, file, line, level, plat::Utf8ToWide(kFatalCheckText));
}

void DebugTrace(const char* format, ...)
{
    if (!format || !*format)
        return;
    std::string text;
    va_list args;
    va_start(args, format);
    const bool formatted = sklog::FormatGuarded(text, format, args);
    va_end(args);
    if (!formatted)
        return;
    // Goes to standard output and the debugger output, never to the log file, and only when
    // formatting succeeded.
    std::printf("%s", text.c_str());
    std::fflush(stdout);
    plat::OutputDebugString(text.c_str());
}

void AssertCheck(bool condition, const char* expression, const char* function, int line)
{
    if (!condition)
        ShowAssertDialog(expression, function, line, std::string());
}

void AssertCheckFormat(bool condition, const char* expression, const char* function, int line,
                       const char* format, ...)
{
    if (condition)
        return;
    std::string message;
    if (format && *format) {
        va_list args;
        va_start(args, format);
        // The result is not checked, so the dialog appears whether or not the message could be
        // formatted.
        sklog::FormatGuarded(message, format, args);
        va_end(args);
    }
    ShowAssertDialog(expression, function, line, message);
}

namespace logtest {
void ResetLog()
{
    // Under the init lock, drops the logger and the cached module name so the next record
    // configures a fresh file.
    std::lock_guard<std::mutex> lock(InitLock());
    sklog::ForgetLogFile();
    ResetModuleShortName();
}
} // namespace logtest
