#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// ZIP archives held in memory: unpacking the configuration archive, and building archives for
// setup-pack.

// Unpacks a ZIP archive held in memory into the folder, creating the folder and its parents.
// Entries are processed in archive order: one of uncompressed size 0 is a folder, any other a file
// written over whatever is there (its folder must exist: archives list folders first). Entries
// that would land outside the folder, exceed kMaxArchiveEntrySize, make a path longer than
// kMaxArchivePath characters, or fail to inflate are skipped with an "ERR:" log record. Unpacking
// stops, with an "ERR:" record, at the first file that cannot be written, at the entry that would
// take the archive past kMaxArchiveTotalSize bytes written, and after kMaxArchiveEntries entries.
// Failures are not reported to the caller: the result is always true.
bool ExtractArchiveToFolder(const void* bytes, size_t size, const std::wstring& folder);

inline constexpr uint64_t kMaxArchiveEntrySize = 64ull * 1024 * 1024;
// All files of one archive together; a few MiB of text tables and banners is what one holds.
inline constexpr uint64_t kMaxArchiveTotalSize = 256ull * 1024 * 1024;
inline constexpr int kMaxArchiveEntries = 4096;

// The caps ExtractArchiveToFolder applies; tests pass smaller ones.
struct ArchiveLimits
{
    uint64_t entryBytes = kMaxArchiveEntrySize;
    uint64_t totalBytes = kMaxArchiveTotalSize;
    int entries = kMaxArchiveEntries;
};
bool ExtractArchiveToFolder(const void* bytes, size_t size, const std::wstring& folder,
                            const ArchiveLimits& limits);
// The longest target path, in characters, an entry may give.
inline constexpr size_t kMaxArchivePath = 259;

// True when an entry name stays inside the folder it is unpacked into: not absolute, no ".."
// component ("/" and "\" both separate).
bool IsContainedEntryName(const std::string& name);

// Builds a deflated ZIP archive in memory, entries in the order added.
class CZipBuilder
{
public:
    CZipBuilder();
    ~CZipBuilder();
    CZipBuilder(const CZipBuilder&) = delete;
    CZipBuilder& operator=(const CZipBuilder&) = delete;

    // A folder entry; the name gets a trailing "/" when it has none.
    bool AddFolder(const std::string& name);
    bool AddFile(const std::string& name, const std::string& bytes);
    // Closes the archive and hands out its bytes; false when any step failed.
    bool Finish(std::string& archive);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
