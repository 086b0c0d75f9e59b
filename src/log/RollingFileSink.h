#pragma once

#include <spdlog/sinks/base_sink.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/System.h"

namespace sklog {

// Appends records to a file with a wide path and rolls it once a record has brought it to the
// size limit: the file becomes "<path>.1" (up to "<path>.<backups>", oldest last) and a new file
// starts. Each record reaches the file before the call returns. A file that cannot be opened loses
// its records without a word.
class CRollingFileSink final : public spdlog::sinks::base_sink<std::mutex>
{
public:
    CRollingFileSink(std::wstring path, uint64_t maxFileSize, unsigned backups);

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    std::wstring BackupPath(unsigned index) const;
    void RollOver();

    std::wstring m_path;
    uint64_t m_maxFileSize;
    unsigned m_backups;
    plat::FilePtr m_file;
};

} // namespace sklog
