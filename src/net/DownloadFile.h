#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/FileWrite.h"

// Positions the shared output file at offset, flushes, writes the block and flushes again, so
// that what one range wrote is on its way to disk before another range moves the position.
// The caller holds the download's lock.
plat::WriteResult WriteDownloadBlock(std::FILE* file, long offset, const char* data, size_t size);

// The name a download is written under until it is whole: beside the final file, in its folder,
// so that putting it in place is one rename on the same volume.
std::wstring TemporaryDownloadPath(const std::wstring& savePath);
