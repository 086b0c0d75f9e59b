/*
 * Two thin helpers: a positioned write into the output file, and the temporary name "<save
 * path>.part".
 */
#include "net/DownloadFile.h"

plat::WriteResult WriteDownloadBlock(std::FILE* file, long offset, const char* data, size_t size)
{
    return plat::WriteFileAt(file, offset, data, size);
}

std::wstring TemporaryDownloadPath(const std::wstring& savePath)
{
    return savePath + L".part";
}
