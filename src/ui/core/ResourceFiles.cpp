/*
 * Turns a skin path into one that exists on disk and reads that file into memory. Foreign-style
 * separators are converted to native ones first. If the path still does not exist, it is rebuilt
 * one component at a time, and each missing component is replaced by a folder entry with the same
 * name in a different case. ReadSkinFile runs the path through that resolution, reports each
 * failure as a result code and leaves the buffer empty on failure.
 */
#include "ui/core/ResourceFiles.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/System.h"
#include "platform/Types.h"
#include "ui/core/UIString.h"

namespace SkinUI {

namespace {

bool Exists(const std::wstring& path)
{
    return plat::GetFileAttributes(path) != plat::kInvalidFileAttributes;
}

// The entry of the folder whose name equals component ignoring case; the smallest such name when
// several do, so the choice does not depend on the folder's order. Empty when none does.
std::wstring FindIgnoringCase(const std::wstring& folder, const std::wstring& component)
{
    std::vector<std::wstring> names;
    if (!plat::ListFolder(folder, names))
        return {};
    std::wstring best;
    for (const std::wstring& name : names) {
        // Tie-break example: with both "Skin" and "skin" present and the component "SKIN", "Skin"
        // wins because it sorts first.
        if (CStringUI(name).CompareNoCase(component.c_str()) != 0)
            continue;
        if (best.empty() || name < best)
            best = name;
    }
    return best;
}

std::vector<std::wstring> SplitComponents(const std::wstring& path)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    // Empty pieces are dropped, so doubled, leading or trailing separators leave no empty
    // component: a, two separators, b and a final separator give just a and b.
    while (start <= path.size()) {
        size_t end = path.find(plat::kPathSeparator, start);
        if (end == std::wstring::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

std::wstring ResolveSkinPath(const std::wstring& path)
{
    std::wstring native = path;
    std::replace(native.begin(), native.end(), plat::kForeignSeparator, plat::kPathSeparator);
    if (native.empty() || Exists(native))
        return native;

    // An absolute path keeps its leading separator here, because SplitComponents drops the empty
    // piece before it.
    const bool absolute = native.front() == plat::kPathSeparator;
    std::wstring resolved = absolute ? std::wstring(1, plat::kPathSeparator) : std::wstring();
    for (const std::wstring& component : SplitComponents(native)) {
        std::wstring next = resolved;
        if (!next.empty() && next.back() != plat::kPathSeparator)
            next += plat::kPathSeparator;
        std::wstring candidate = next + component;
        // '.' and '..' are kept as they are. A component with no match in any case stops the
        // search, and the separator-converted path is returned unchanged. Example: components Skin
        // and Main.xml, with folders holding skin and main.xml, resolve to skin and then skin, a
        // separator and main.xml.
        if (component != L"." && component != L".." && !Exists(candidate)) {
            const std::wstring match = FindIgnoringCase(resolved, component);
            if (match.empty())
                return native;
            candidate = next + match;
        }
        resolved = std::move(candidate);
    }
    return resolved;
}

SkinFileResult ReadSkinFile(const std::wstring& path, uint64_t maxBytes, std::string& bytes)
{
    bytes.clear();
    const std::wstring resolved = ResolveSkinPath(path);
    // Only an entry whose attributes equal the normal-file value exactly is opened, so folders and
    // entries with any other attribute bit fail as OpenFailed.
    if (resolved.empty() || plat::GetFileAttributes(resolved) != plat::kFileAttribute_Normal)
        return kSkinFile_OpenFailed;
    plat::FilePtr file = plat::OpenFile(resolved, "rb");
    if (!file)
        return kSkinFile_OpenFailed;
    uint64_t size = 0;
    if (!plat::GetOpenFileSize(file.get(), size))
        return kSkinFile_OpenFailed;
    // An empty file is reported before the size limit is checked, and the limit is checked before
    // any memory is taken.
    if (size == 0)
        return kSkinFile_Empty;
    if (size > maxBytes)
        return kSkinFile_TooLarge;
    bytes.resize(static_cast<size_t>(size));
    // A short read empties the buffer; the clear at entry does the same for every earlier failure.
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        bytes.clear();
        return kSkinFile_ReadFailed;
    }
    return kSkinFile_Read;
}

} // namespace SkinUI
