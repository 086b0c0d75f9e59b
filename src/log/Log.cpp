#include "log/Log.h"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "log/FaultGuard.h"
#include "log/Paths.h"
#include "log/RollingFileSink.h"
#include "platform/Debug.h"
#include "platform/Dialog.h"
#include "platform/Text.h"

namespace {

constexpr uint64_t kMaxFileSize = 10 * 1024 * 1024;
constexpr unsigned kBackupFiles = 1;
// Date, milliseconds after a comma, the message, then a line break followed by one space.
constexpr const char* kPattern = "%Y-%m-%d %H:%M:%S,%e %v";
constexpr const char* kLineEnd = "\n ";

// Guards the check-and-configure step so exactly one file logger is ever made.
std::mutex& InitLock()
{
    static std::mutex lock;
    return lock;
}

// The configured logger, named by the module short name; null until the log is configured.
std::shared_ptr<spdlog::logger>& Logger()
{
    static std::shared_ptr<spdlog::logger> logger;
    return logger;
}

bool IsConfigured(const std::string& shortName)
{
    return Logger() && Logger()->name() == shortName;
}

void ConfigureLocked(const wchar_t* fileName, const wchar_t* directory)
{
    const std::string shortName = GetModuleShortName();
    if (IsConfigured(shortName))
        return;
    std::wstring folder =
        directory && *directory ? std::wstring(directory) : GetExeDirectory() + plat::kPathSeparator + L"Log";
    CreateDirectories(folder);
    const std::wstring name =
        fileName && *fileName ? std::wstring(fileName) : plat::Utf8ToWide(shortName) + L".log";
    const std::wstring fullPath = folder + plat::kPathSeparator + name;

    auto sink = std::make_shared<sklog::CRollingFileSink>(fullPath, kMaxFileSize, kBackupFiles);
    sink->set_formatter(
        std::make_unique<spdlog::pattern_formatter>(kPattern, spdlog::pattern_time_type::local, kLineEnd));
    auto logger = std::make_shared<spdlog::logger>(shortName, std::move(sink));
    logger->set_level(spdlog::level::debug);
    // The log never reports its own failures.
    logger->set_error_handler([](const std::string&) {});
    Logger() = std::move(logger);
}

bool LevelOf(int level, spdlog::level::level_enum& spdLevel)
{
    switch (level) {
    case kLog_Debug:
        spdLevel = spdlog::level::debug;
        return true;
    case kLog_Info:
        spdLevel = spdlog::level::info;
        return true;
    case kLog_Warn:
        spdLevel = spdlog::level::warn;
        return true;
    case kLog_Error:
        spdLevel = spdlog::level::err;
        return true;
    default:
        return false;
    }
}

void Sink(int level, const std::string& text)
{
    std::shared_ptr<spdlog::logger> logger;
    {
        std::lock_guard<std::mutex> lock(InitLock());
        ConfigureLocked(nullptr, nullptr);
        logger = Logger();
    }
    spdlog::level::level_enum spdLevel;
    if (text.empty() || !LevelOf(level, spdLevel))
        return;
    logger->log(spdLevel, spdlog::string_view_t(text));
}

template <typename Char> std::basic_string<Char> BaseName(const Char* file)
{
    std::basic_string<Char> path = file ? file : std::basic_string<Char>();
    const size_t slash = path.find_last_of(std::basic_string<Char>{Char('/'), Char('\\')});
    return slash == std::basic_string<Char>::npos ? path : path.substr(slash + 1);
}

void WriteLine(bool withPosition, const char* function, const char* file, int line, int level,
               const std::string& message)
{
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
    if (!format || !*format)
        return;
    std::string message;
    va_list args;
    va_start(args, format);
    const bool formatted = sklog::FormatGuarded(message, format, args);
    va_end(args);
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
        sklog::FormatGuarded(message, format, args);
        va_end(args);
    }
    ShowAssertDialog(expression, function, line, message);
}

namespace logtest {
void ResetLog()
{
    std::lock_guard<std::mutex> lock(InitLock());
    Logger().reset();
    ResetModuleShortName();
}
} // namespace logtest
