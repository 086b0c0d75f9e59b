/*
 * Holds the one process-wide spdlog logger, which writes records to a size-limited rolling file.
 * ConfigureLogFile builds a logger around CRollingFileSink and installs it under g_loggerLock.
 * WriteLogRecord maps the program's levels to spdlog's and writes through a copy of the current
 * logger, and ForgetLogFile drops that logger.
 */
#include "log/LogSink.h"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>

#include "log/Log.h"
#include "log/RollingFile.h"

namespace sklog {

namespace {

// Passed to CRollingFile: roll over at 10 MiB and keep one backup file.
constexpr uint64_t kMaxFileSize = 10 * 1024 * 1024;
constexpr unsigned kBackupFiles = 1;
// Date, milliseconds after a comma, the message, then a line break followed by one space.
constexpr const char* kPattern = "%Y-%m-%d %H:%M:%S,%e %v";
constexpr const char* kLineEnd = "\n ";

// The sink's own lock serialises appends, so records of different threads never interleave.
class CRollingFileSink final : public spdlog::sinks::base_sink<std::mutex>
{
public:
    explicit CRollingFileSink(const std::wstring& path) : m_file(path, kMaxFileSize, kBackupFiles) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        spdlog::memory_buf_t formatted;
        // The formatter set in ConfigureLogFile applies kPattern and kLineEnd before the bytes
        // reach the file.
        formatter_->format(msg, formatted);
        m_file.Append(formatted.data(), formatted.size());
    }
    void flush_() override {}

private:
    CRollingFile m_file;
};

std::mutex g_loggerLock;
std::shared_ptr<spdlog::logger> g_logger;

std::shared_ptr<spdlog::logger> CurrentLogger()
{
    std::lock_guard<std::mutex> lock(g_loggerLock);
    // Returns a copy, so a record being written keeps its logger alive even if another thread
    // replaces or forgets it meanwhile.
    return g_logger;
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
        // WriteLogRecord drops a record with any other level.
        return false;
    }
}

} // namespace

bool IsLogConfigured(const std::string& name)
{
    const std::shared_ptr<spdlog::logger> logger = CurrentLogger();
    // A logger under another name counts as unconfigured, and the caller then replaces it.
    return logger && logger->name() == name;
}

void ConfigureLogFile(const std::string& name, const std::wstring& path)
{
    auto sink = std::make_shared<CRollingFileSink>(path);
    sink->set_formatter(
        std::make_unique<spdlog::pattern_formatter>(kPattern, spdlog::pattern_time_type::local, kLineEnd));
    auto logger = std::make_shared<spdlog::logger>(name, std::move(sink));
    // Debug is the lowest level LevelOf produces, so no mapped record is filtered out.
    logger->set_level(spdlog::level::debug);
    // The log never reports its own failures.
    logger->set_error_handler([](const std::string&) {});
    // The new logger is fully built before the lock is taken; only the swap happens under it.
    std::lock_guard<std::mutex> lock(g_loggerLock);
    g_logger = std::move(logger);
}

void WriteLogRecord(int level, const std::string& text)
{
    spdlog::level::level_enum spdLevel;
    // Empty text is skipped as well as an unknown level; with no logger configured, the record is
    // lost.
    if (text.empty() || !LevelOf(level, spdLevel))
        return;
    if (const std::shared_ptr<spdlog::logger> logger = CurrentLogger())
        logger->log(spdLevel, spdlog::string_view_t(text));
}

void ForgetLogFile()
{
    std::lock_guard<std::mutex> lock(g_loggerLock);
    g_logger.reset();
}

} // namespace sklog
