#pragma once

#include <string>

// The file half of the log: one process-wide logger writing records to a rolling file. Its
// callers serialise configuring and forgetting; writing is safe from any thread.
namespace sklog {

// Whether a file logger of this name is configured.
bool IsLogConfigured(const std::string& name);

// Makes the file logger of this name writing to the file (appending to what is there), in place of
// any earlier one.
void ConfigureLogFile(const std::string& name, const std::wstring& path);

// Appends one record (time stamp, text, line break and one space) at a kLog_* level; an unknown
// level, an empty text or a missing logger writes nothing.
void WriteLogRecord(int level, const std::string& text);

// Drops the file logger, as if none had been configured.
void ForgetLogFile();

} // namespace sklog
