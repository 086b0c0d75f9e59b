/*
 * Reads a whole file into a string in 64 KiB chunks, and writes a buffer then flushes it. Each
 * returns false if opening, reading, writing all bytes or flushing fails.
 */
#include <cstdio>

#include "platform/System.h"

namespace plat {

bool ReadFileBytes(const std::wstring& path, std::string& bytes)
{
    FilePtr file = OpenFile(path, "rb");
    if (!file)
        return false;
    bytes.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, n);
    return !std::ferror(file.get());
}

bool WriteFileBytes(const std::wstring& path, const void* data, size_t size)
{
    FilePtr file = OpenFile(path, "wb");
    if (!file)
        return false;
    if (size && std::fwrite(data, 1, size, file.get()) != size)
        return false;
    return std::fflush(file.get()) == 0;
}

} // namespace plat
