/*
 * Unpacks and builds ZIP archives entirely in memory by giving minizip a file-function table whose
 * callbacks read from, or grow, a MemoryStream instead of a disk file. ExtractArchiveToFolder
 * opens the bytes through that table and hands each entry to ExtractEntry. ExtractEntry checks the
 * entry's name, size, path length and the running byte total before InflateCurrent pulls the data
 * out and the platform layer writes it. CZipBuilder keeps a growable string, its stream and the
 * open zip handle together in Impl, with a sticky ok flag. Entries go in in the order added, and
 * Finish must come last to hand out the bytes.
 */
#include "config/Archive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "log/Log.h"
#include "log/Paths.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

// Size of the entry-name buffer less its terminator; the buffer is zero-filled, so the name read
// into it always ends in a zero.
constexpr size_t kMaxEntryName = 65535;

// A seekable stream over bytes in memory, for minizip's file-function tables.
struct MemoryStream
{
    const char* data = nullptr;
    std::string* growable = nullptr; // set when writing
    // When reading, the byte count given; when writing, set to the growable string's size after
    // each write.
    uint64_t size = 0;
    // Shared read and write offset; it may sit past size, and a read there returns nothing.
    uint64_t position = 0;
};

// The opaque pointer is the MemoryStream set in MemoryFunctions, so returning it makes that stream
// the handle every other callback receives; the file name is ignored.
voidpf ZCALLBACK MemoryOpen(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* s = static_cast<MemoryStream*>(stream);
    // Clamped to the bytes left, so a position at or past the end gives a zero-length read.
    const uint64_t available = s->position < s->size ? s->size - s->position : 0;
    const uLong n = static_cast<uLong>(std::min<uint64_t>(size, available));
    if (n)
        std::memcpy(buffer, s->data + s->position, n);
    s->position += n;
    return n;
}

uLong ZCALLBACK MemoryWrite(voidpf, voidpf stream, const void* buffer, uLong size)
{
    auto* s = static_cast<MemoryStream*>(stream);
    // A read-only stream accepts nothing, and returning 0 reports the write as short.
    if (!s->growable)
        return 0;
    // After a seek back, a write overwrites bytes in the middle of the string; only a write past
    // the end grows it, and any gap left by a seek beyond the end is zero-filled.
    if (s->growable->size() < s->position + size)
        s->growable->resize(s->position + size);
    std::memcpy(s->growable->data() + s->position, buffer, size);
    s->position += size;
    s->size = s->growable->size();
    return size;
}

ZPOS64_T ZCALLBACK MemoryTell(voidpf, voidpf stream)
{
    return static_cast<MemoryStream*>(stream)->position;
}

long ZCALLBACK MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* s = static_cast<MemoryStream*>(stream);
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = s->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = s->size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // On a read-only stream, a target past the end fails: with size 100, position 90 and a
    // SEEK_CUR offset of 20, 20 > 10 gives -1. A writing stream may seek anywhere, because a later
    // write grows the string.
    if (offset > s->size - std::min(base, s->size) && !s->growable)
        return -1;
    s->position = base + offset;
    return 0;
}

// Both are no-ops: the stream belongs to the caller, and these callbacks never record an error.
int ZCALLBACK MemoryClose(voidpf, voidpf)
{
    return 0;
}
int ZCALLBACK MemoryError(voidpf, voidpf)
{
    return 0;
}

// The table keeps the stream's address, so the stream must outlive any zip handle opened with it.
zlib_filefunc64_def MemoryFunctions(MemoryStream& stream)
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = MemoryOpen;
    functions.zread_file = MemoryRead;
    functions.zwrite_file = MemoryWrite;
    functions.ztell64_file = MemoryTell;
    functions.zseek64_file = MemorySeek;
    functions.zclose_file = MemoryClose;
    functions.zerror_file = MemoryError;
    functions.opaque = &stream;
    return functions;
}

struct UnzipCloser
{
    void operator()(void* zip) const { unzClose(zip); }
};
using UnzipPtr = std::unique_ptr<void, UnzipCloser>;

bool IsDirectory(const std::wstring& path)
{
    return plat::GetFileAttributes(path) == plat::kFileAttribute_Directory;
}

// The whole uncompressed entry, or false when it does not inflate to its recorded size and CRC.
bool InflateCurrent(unzFile zip, uint64_t size, std::string& bytes)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    bytes.assign(static_cast<size_t>(size), '\0');
    uint64_t done = 0;
    bool ok = true;
    while (done < size) {
        // unzReadCurrentFile takes an unsigned count, so reading goes in chunks of at most 1 MiB;
        // for example, a 2.5 MiB entry takes three calls.
        const unsigned chunk = static_cast<unsigned>(std::min<uint64_t>(size - done, 1u << 20));
        const int n = unzReadCurrentFile(zip, bytes.data() + done, chunk);
        // Zero means the data ended before the recorded size; a negative value means an inflate
        // error.
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<uint64_t>(n);
    }
    char extra;
    if (ok && unzReadCurrentFile(zip, &extra, 1) != 0)
        ok = false; // more data than the header promised
    // Closing after a full read is where minizip reports a CRC mismatch, so its status decides the
    // result together with ok.
    return unzCloseCurrentFile(zip) == UNZ_OK && ok;
}

// What unpacking one entry allows next.
enum class EntryOutcome
{
    kGoOn,
    kStop,
};

// Checks run cheapest first and before any allocation: name containment, entry size, path length,
// then the running total. A skipped entry returns kGoOn, so one bad entry does not end unpacking.
// written grows by each inflated file's size whether or not the write then succeeds.
EntryOutcome ExtractEntry(unzFile zip, const std::wstring& folder, const ArchiveLimits& limits,
                          uint64_t& written)
{
    unz_file_info64 info{};
    std::vector<char> nameBuffer(kMaxEntryName + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, nameBuffer.data(), kMaxEntryName, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        LOG_INFO("ERR:cannot read an archive entry");
        return EntryOutcome::kGoOn;
    }
    const std::string name(nameBuffer.data());
    if (!IsContainedEntryName(name)) {
        LOG_INFO("ERR:skipped archive entry outside the target folder:%s", name.c_str());
        return EntryOutcome::kGoOn;
    }
    if (info.uncompressed_size > limits.entryBytes) {
        LOG_INFO("ERR:skipped oversized archive entry:%s (%llu bytes)", name.c_str(),
                 static_cast<unsigned long long>(info.uncompressed_size));
        return EntryOutcome::kGoOn;
    }
    std::wstring relative = plat::Utf8ToWide(name);
    std::replace(relative.begin(), relative.end(), plat::kForeignSeparator, plat::kPathSeparator);
    std::wstring path = folder;
    if (path.empty() || path.back() != plat::kPathSeparator)
        path.push_back(plat::kPathSeparator);
    path += relative;
    if (path.size() > kMaxArchivePath) {
        LOG_INFO("ERR:skipped archive entry with an over-long path:%s", name.c_str());
        return EntryOutcome::kGoOn;
    }
    // Every zero-length entry is treated as a folder, including one whose name looks like a
    // file's.
    if (info.uncompressed_size == 0) {
        if (!IsDirectory(path))
            plat::CreateDirectory(path);
        return EntryOutcome::kGoOn;
    }
    // written never exceeds totalBytes, because each addition passed this test, so the subtraction
    // cannot wrap. With totalBytes 10 and written 8, a 3-byte entry gives 3 > 2 and stops.
    if (info.uncompressed_size > limits.totalBytes - written) {
        LOG_INFO("ERR:archive unpacking stopped at %s: more than %llu bytes in all", name.c_str(),
                 static_cast<unsigned long long>(limits.totalBytes));
        return EntryOutcome::kStop;
    }
    std::string bytes;
    if (!InflateCurrent(zip, info.uncompressed_size, bytes)) {
        LOG_INFO("ERR:damaged archive entry:%s", name.c_str());
        return EntryOutcome::kGoOn;
    }
    written += bytes.size();
    if (plat::WriteFileBytes(path, bytes.data(), bytes.size()))
        return EntryOutcome::kGoOn;
    // A file whose folder entry is missing fails alone; a write into an existing folder that fails
    // (a full disk, most often) would fail for every entry after it as well.
    const size_t cut = path.find_last_of(plat::kPathSeparator);
    if (cut != std::wstring::npos && !IsDirectory(path.substr(0, cut))) {
        LOG_INFO("ERR:cannot write archive entry:%s", name.c_str());
        return EntryOutcome::kGoOn;
    }
    LOG_INFO("ERR:cannot write archive entry:%s; unpacking stopped", name.c_str());
    return EntryOutcome::kStop;
}

} // namespace

// Segments are split on either separator and compared whole, so "a/../b" and "..\x" are refused
// while "a..b" and "..." pass. The loop runs while start <= size, so the last segment is checked
// even when it is empty: "x/" checks "x", then "". An empty name is accepted.
bool IsContainedEntryName(const std::string& name)
{
    if (name.empty())
        return true;
    // A leading separator or a drive prefix such as "C:" makes the name absolute.
    if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool ExtractArchiveToFolder(const void* bytes, size_t size, const std::wstring& folder)
{
    return ExtractArchiveToFolder(bytes, size, folder, ArchiveLimits{});
}

bool ExtractArchiveToFolder(const void* bytes, size_t size, const std::wstring& folder,
                            const ArchiveLimits& limits)
{
    // Parents are created first; the single CreateDirectory covers a folder that CreateDirectories
    // left missing.
    CreateDirectories(folder);
    if (!IsDirectory(folder))
        plat::CreateDirectory(folder);

    // A null pointer is read as zero bytes, so minizip finds no archive and the call ends in the
    // not-readable branch.
    MemoryStream stream{static_cast<const char*>(bytes), nullptr, bytes ? size : 0, 0};
    zlib_filefunc64_def functions = MemoryFunctions(stream);
    // The name is unused because MemoryOpen ignores it; UnzipPtr closes the handle on every
    // return.
    UnzipPtr zip(unzOpen2_64("", &functions));
    if (!zip) {
        LOG_INFO("ERR:not a readable archive (%zu bytes)", size);
        return true;
    }
    uint64_t written = 0;
    int entries = 0;
    int status = unzGoToFirstFile(zip.get());
    while (status == UNZ_OK) {
        // The count rises before the check, so with entries at 4096 the 4097th entry stops
        // unpacking without being extracted.
        if (++entries > limits.entries) {
            LOG_INFO("ERR:archive unpacking stopped after %d entries", limits.entries);
            return true;
        }
        if (ExtractEntry(zip.get(), folder, limits, written) == EntryOutcome::kStop)
            return true;
        status = unzGoToNextFile(zip.get());
    }
    // Only UNZ_END_OF_LIST_OF_FILE means the walk through the directory finished normally.
    if (status != UNZ_END_OF_LIST_OF_FILE)
        LOG_INFO("ERR:archive directory is damaged");
    return true;
}

// Held on the heap behind m_impl, so stream.growable and functions.opaque keep pointing at bytes
// and stream for as long as zip is open.
struct CZipBuilder::Impl
{
    std::string bytes;
    MemoryStream stream;
    zlib_filefunc64_def functions{};
    zipFile zip = nullptr;
    // Sticky: once false, every later AddFile returns false and Finish fails.
    bool ok = true;
};

CZipBuilder::CZipBuilder() : m_impl(std::make_unique<Impl>())
{
    // growable is set before the table is built and the zip opened, so the very first write
    // already has a string to grow.
    m_impl->stream.growable = &m_impl->bytes;
    m_impl->functions = MemoryFunctions(m_impl->stream);
    m_impl->zip = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &m_impl->functions);
    m_impl->ok = m_impl->zip != nullptr;
}

CZipBuilder::~CZipBuilder()
{
    // When Finish was never called, the archive is closed here and its bytes are dropped along
    // with Impl.
    if (m_impl->zip)
        zipClose(m_impl->zip, nullptr);
}

bool CZipBuilder::AddFolder(const std::string& name)
{
    // "a" becomes "a/", "a/" stays as it is, and an empty name becomes "/".
    const std::string folder = !name.empty() && name.back() == '/' ? name : name + "/";
    return AddFile(folder, std::string());
}

bool CZipBuilder::AddFile(const std::string& name, const std::string& bytes)
{
    if (!m_impl->ok || name.empty())
        return m_impl->ok = false;
    zip_fileinfo info{};
    // Empty entries are stored with method 0 instead of being deflated; all others use the highest
    // deflate level.
    const int method = bytes.empty() ? 0 : Z_DEFLATED;
    // Entries of 4 GiB or more need zip64 fields, so the flag is set for them.
    const bool large = bytes.size() >= 0xFFFFFFFFull;
    m_impl->ok = zipOpenNewFileInZip64(m_impl->zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       method, Z_BEST_COMPRESSION, large ? 1 : 0) == ZIP_OK;
    size_t done = 0;
    while (m_impl->ok && done < bytes.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 1u << 20));
        m_impl->ok = zipWriteInFileInZip(m_impl->zip, bytes.data() + done, chunk) == ZIP_OK;
        done += chunk;
    }
    // The entry is closed even after a failed open or write; a failed close also clears ok.
    if (zipCloseFileInZip(m_impl->zip) != ZIP_OK)
        m_impl->ok = false;
    return m_impl->ok;
}

bool CZipBuilder::Finish(std::string& archive)
{
    if (!m_impl->zip)
        return false;
    const bool closed = zipClose(m_impl->zip, nullptr) == ZIP_OK;
    // The handle is cleared whatever the close returned, so a second Finish returns false and the
    // destructor does not close it again.
    m_impl->zip = nullptr;
    if (!closed || !m_impl->ok)
        return false;
    archive = m_impl->bytes;
    return true;
}
