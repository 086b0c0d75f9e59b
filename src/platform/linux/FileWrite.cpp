/*
 * Writes and closes files and reports a full disk separately from other failures. A test hook can
 * also make writes fail once a byte budget runs out. SetWriteFault stores the fault kind and the
 * budget under a mutex. Each WriteFileAt first asks InjectedFault, which lets the write through
 * while its whole size fits in the remaining budget; otherwise it returns the fault without
 * touching the file.
 */
#include "platform/FileWrite.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/Text.h"

namespace plat {

namespace {

std::mutex g_faultLock;
WriteResult g_fault = WriteResult::kOk;
uint64_t g_faultBudget = 0;

WriteResult FromErrno()
{
    return errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? WriteResult::kDiskFull
                                                                : WriteResult::kFailed;
}

// The injected fault once its byte budget is spent; kOk otherwise (and the budget shrinks).
WriteResult InjectedFault(size_t size)
{
    std::lock_guard<std::mutex> lock(g_faultLock);
    if (g_fault == WriteResult::kOk)
        return WriteResult::kOk;
    // The budget only shrinks and is never refunded. With a budget of 100, a 60-byte write passes
    // and leaves 40, and the next 60-byte write fails.
    if (g_faultBudget >= size) {
        g_faultBudget -= size;
        return WriteResult::kOk;
    }
    return g_fault;
}

} // namespace

WriteResult WriteFileAt(std::FILE* file, long offset, const void* data, size_t size)
{
    if (!file)
        return WriteResult::kFailed;
    if (const WriteResult fault = InjectedFault(size); fault != WriteResult::kOk)
        return fault;
    // errno is cleared so that FromErrno reflects only the failure from this call.
    errno = 0;
    if (std::fseek(file, offset, SEEK_SET) != 0 || std::fflush(file) != 0)
        return FromErrno();
    // A zero-size write skips fwrite but still seeks and flushes.
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        return FromErrno();
    if (std::fflush(file) != 0)
        return FromErrno();
    return WriteResult::kOk;
}

WriteResult CloseWrittenFile(FilePtr file)
{
    if (!file)
        return WriteResult::kFailed;
    errno = 0;
    // release hands the stream to fclose, so the FilePtr deleter does not close it a second time.
    return std::fclose(file.release()) == 0 ? WriteResult::kOk : FromErrno();
}

bool ReplaceFile(const std::wstring& source, const std::wstring& target)
{
    return !source.empty() && !target.empty() &&
           std::rename(WideToUtf8(source).c_str(), WideToUtf8(target).c_str()) == 0;
}

namespace test {

void SetWriteFault(WriteResult fault, uint64_t afterBytes)
{
    std::lock_guard<std::mutex> lock(g_faultLock);
    g_fault = fault;
    g_faultBudget = afterBytes;
}

} // namespace test

} // namespace plat
