#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/System.h"

// Writing a file that is fetched in pieces: positioned writes that tell a full volume apart from
// other failures, and putting the finished file in place of an earlier one in one step.
namespace plat {

enum class WriteResult
{
    kOk,
    kDiskFull, // no space left on the volume (or the user's quota is used up)
    kFailed,   // any other failure: permission, a folder gone, an input/output error
};

// Positions the file at offset, flushes, writes the block and flushes again.
WriteResult WriteFileAt(std::FILE* file, long offset, const void* data, size_t size);

// Closes a written file; what stdio still held is flushed and can find the volume full.
WriteResult CloseWrittenFile(FilePtr file);

// Puts source in place of target (same folder), replacing an existing target in one step.
bool ReplaceFile(const std::wstring& source, const std::wstring& target);

namespace test {

// Every WriteFileAt once afterBytes more bytes have been written fails with this result, as a
// full or broken volume would; kOk switches the fault off.
void SetWriteFault(WriteResult fault, uint64_t afterBytes = 0);

} // namespace test

} // namespace plat
