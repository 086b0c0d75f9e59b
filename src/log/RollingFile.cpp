/*
 * Writes log text to a file, and rolls the file once a write brings it to the size limit. On a
 * roll, each numbered backup moves up by one and the live file is reopened empty under the same
 * path. Append writes, flushes and measures the file. RollOver closes the handle before any rename
 * and reopens it after.
 */
#include "log/RollingFile.h"

#include <cstdio>

namespace sklog {

CRollingFile::CRollingFile(std::wstring path, uint64_t maxFileSize, unsigned backups)
    : m_path(std::move(path)), m_maxFileSize(maxFileSize), m_backups(backups),
      m_file(plat::OpenFileForAppend(m_path))
{}

void CRollingFile::Append(const char* data, size_t size)
{
    if (!m_file)
        return;
    std::fwrite(data, 1, size, m_file.get());
    std::fflush(m_file.get());
    // The size of the file itself, so that text another writer appended counts too.
    if (std::fseek(m_file.get(), 0, SEEK_END) != 0)
        return;
    const long fileSize = std::ftell(m_file.get());
    if (fileSize >= 0 && static_cast<uint64_t>(fileSize) >= m_maxFileSize)
        RollOver();
}

std::wstring CRollingFile::BackupPath(unsigned index) const
{
    const size_t width = std::to_wstring(m_backups).size();
    std::wstring number = std::to_wstring(index);
    // Pads to the width of the largest backup number: with 12 backups, index 3 becomes "03", so
    // path "app.log" gives "app.log.03".
    number.insert(0, width - number.size(), L'0');
    return m_path + L"." + number;
}

void CRollingFile::RollOver()
{
    // The handle is closed before the renames. If the reopen below fails, m_file stays empty and
    // Append drops later text at its first check.
    m_file.reset();
    if (m_backups > 0) {
        plat::DeleteFile(BackupPath(m_backups));
        // Walks from the oldest down so each rename lands on a name just vacated: with 3 backups,
        // .2 moves to .3, then .1 to .2, then the live file to .1.
        for (unsigned i = m_backups; i > 1; --i)
            plat::MoveFile(BackupPath(i - 1), BackupPath(i));
        plat::MoveFile(m_path, BackupPath(1));
    }
    m_file = plat::OpenFileForAppend(m_path);
}

} // namespace sklog
