#include "log/RollingFileSink.h"

#include <cstdio>

namespace sklog {

CRollingFileSink::CRollingFileSink(std::wstring path, uint64_t maxFileSize, unsigned backups)
    : m_path(std::move(path)), m_maxFileSize(maxFileSize), m_backups(backups),
      m_file(plat::OpenFileForAppend(m_path))
{
}

void CRollingFileSink::sink_it_(const spdlog::details::log_msg& msg)
{
    if (!m_file)
        return;
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    std::fwrite(formatted.data(), 1, formatted.size(), m_file.get());
    std::fflush(m_file.get());
    // The size of the file itself, so that text another writer appended counts too.
    if (std::fseek(m_file.get(), 0, SEEK_END) != 0)
        return;
    const long size = std::ftell(m_file.get());
    if (size >= 0 && static_cast<uint64_t>(size) >= m_maxFileSize)
        RollOver();
}

void CRollingFileSink::flush_()
{
    if (m_file)
        std::fflush(m_file.get());
}

std::wstring CRollingFileSink::BackupPath(unsigned index) const
{
    // Backup numbers are as wide as the largest one, padded with zeros ("log.01" of 10 kept).
    const size_t width = std::to_wstring(m_backups).size();
    std::wstring number = std::to_wstring(index);
    number.insert(0, width - number.size(), L'0');
    return m_path + L"." + number;
}

void CRollingFileSink::RollOver()
{
    m_file.reset();
    if (m_backups > 0) {
        plat::DeleteFile(BackupPath(m_backups));
        for (unsigned i = m_backups; i > 1; --i)
            plat::MoveFile(BackupPath(i - 1), BackupPath(i));
        plat::MoveFile(m_path, BackupPath(1));
    }
    m_file = plat::OpenFileForAppend(m_path);
}

} // namespace sklog
