#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/System.h"

namespace sklog {

// A file with a wide path that rolls once an append has brought it to the size limit: the file
// becomes "<path>.1" (up to "<path>.<backups>", oldest last, numbers zero-padded to the width of
// the largest) and a new file starts. Each append reaches the file before the call returns. A file
// that cannot be opened loses what is appended without a word. Not thread-safe.
class CRollingFile
{
public:
    CRollingFile(std::wstring path, uint64_t maxFileSize, unsigned backups);

    void Append(const char* data, size_t size);

private:
    std::wstring BackupPath(unsigned index) const;
    void RollOver();

    std::wstring m_path;
    uint64_t m_maxFileSize;
    unsigned m_backups;
    plat::FilePtr m_file;
};

} // namespace sklog
