/*
 * Keeps the resources controls look up: images, fonts, default colours, default attribute lists
 * and language strings. Each kind lives in a per-window table (m_resources) and a process-wide one
 * inside the single SharedResourceState that SharedResources returns; lookups try the window's
 * table and fall back to the shared one, while writes pick a table through GoesShared and
 * TablesFor. The shared state also holds the program instance, the resource folder and the skin
 * archive, opened from a file in that folder or from memory bytes. Image loading is capped by a
 * per-window decoded-memory budget, and ExpandLanguageTokens replaces "%{id}" tokens with language
 * strings.
 */
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/Debug.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/Types.h"
#include "ui/core/ResourceFiles.h"
#include "ui/core/ResourceShared.h"
#include "ui/core/UIAttributes.h"
#include "ui/core/WindowManager.h"

namespace SkinUI {

namespace {

CStringUI DecimalKey(int id)
{
    // Numeric ids are kept under their decimal text, 12 as "12", in the string-keyed tables.
    return CStringUI(std::to_wstring(id));
}

bool IsSeparator(wchar_t ch)
{
    // Either separator ends a folder name.
    return ch == plat::kPathSeparator || ch == plat::kForeignSeparator;
}

// The archive the current name stands for: the memory bytes for "membuffer", else a file in the
// resource folder.
std::unique_ptr<CSkinArchiveUI> OpenNamedArchive()
{
    SharedResourceState& state = SharedResources();
    // With no name set there is no archive to open.
    if (state.skinArchiveName.IsEmpty())
        return nullptr;
    if (state.skinArchiveName == kMemoryArchiveName)
        return CSkinArchiveUI::OpenBytes(state.skinArchiveBytes, state.skinArchiveSize);
    // SetResourceFolder ends the folder with a separator, so plain concatenation gives the path.
    const CStringUI path = state.resourceFolder + state.skinArchiveName;
    return CSkinArchiveUI::OpenFile(ResolveSkinPath(path.ToStdWString()));
}

std::unique_ptr<FontRecord> MakeFontRecord(const wchar_t* face, int size, bool bold, bool underline,
                                           bool italic)
{
    std::unique_ptr<plat::CFont> font =
        plat::CFont::Create(MakeFontDesc(face, size, bold, underline, italic));
    if (!font)
        return nullptr;
    auto record = std::make_unique<FontRecord>();
    record->handle = std::move(font);
    // A null face is stored as empty, matching how FindCachedFont compares a null face.
    record->face = face ? face : L"";
    record->size = size;
    record->bold = bold;
    record->underline = underline;
    record->italic = italic;
    return record;
}

} // namespace

SharedResourceState& SharedResources()
{
    // Created on first call and shared by every manager in the process.
    static SharedResourceState state;
    return state;
}

void PrepareSharedDefaults()
{
    SharedResourceState& state = SharedResources();
    // Runs once per process; later calls leave the default font as it is.
    if (state.defaultsReady)
        return;
    state.defaultsReady = true;
    const plat::FontDesc stock = plat::StockGuiFont();
    FontRecord& record = state.defaultFont;
    record.handle = plat::CFont::Create(stock);
    record.face = stock.face;
    record.size = -stock.height;
    // Counted as bold from kFW_Bold weight upward.
    record.bold = stock.weight >= plat::kFW_Bold;
    record.underline = stock.underline;
    record.italic = stock.italic;
}

// ---- Process-wide resource settings -----------------------------------------------------------

void CWindowManagerUI::SetProgramInstance(plat::ModuleHandle instance)
{
    SharedResources().programInstance = instance;
}

plat::ModuleHandle CWindowManagerUI::ProgramInstance()
{
    return SharedResources().programInstance;
}

plat::ModuleHandle CWindowManagerUI::ResourceModule()
{
    return SharedResources().programInstance;
}

CStringUI CWindowManagerUI::ProgramFolder()
{
    // Without a program instance no folder is reported.
    if (ProgramInstance() == nullptr)
        return {};
    const std::wstring path = plat::GetModulePath();
    const size_t cut = path.find_last_of(plat::kPathSeparator);
    if (cut == std::wstring::npos)
        return {};
    // The result keeps its trailing separator: with '/' as separator, "a/b/run" gives "a/b/".
    return CStringUI(path.c_str(), static_cast<int>(cut + 1));
}

void CWindowManagerUI::SetResourceFolder(const wchar_t* path)
{
    CStringUI& folder = SharedResources().resourceFolder;
    folder = path ? path : L"";
    // A separator is appended unless the folder is empty or already ends in one.
    if (!folder.IsEmpty() && !IsSeparator(folder[folder.GetLength() - 1]))
        folder += plat::kPathSeparator;
}

const CStringUI& CWindowManagerUI::ResourceFolder()
{
    return SharedResources().resourceFolder;
}

void CWindowManagerUI::SetSkinArchive(const wchar_t* name, bool keepOpen)
{
    SharedResourceState& state = SharedResources();
    const wchar_t* text = name ? name : L"";
    // Unchanged settings keep the current archive as it is.
    if (state.skinArchiveName == text && state.skinArchiveKeptOpen == keepOpen)
        return;
    // The old archive is closed first; without keepOpen none is held, and SkinArchiveHandle
    // returns null.
    state.skinArchive.reset();
    state.skinArchiveName = text;
    state.skinArchiveKeptOpen = keepOpen;
    if (keepOpen)
        state.skinArchive = OpenNamedArchive();
}

void CWindowManagerUI::SetSkinArchiveBytes(const void* bytes, size_t size)
{
    SharedResourceState& state = SharedResources();
    // Once memory is the current archive, further bytes are ignored until SetSkinArchive names
    // another archive.
    if (state.skinArchiveName == kMemoryArchiveName)
        return;
    state.skinArchive.reset();
    state.skinArchiveName = kMemoryArchiveName;
    state.skinArchiveBytes = bytes;
    state.skinArchiveSize = size;
    // Reopened now only if keep-open was chosen earlier.
    if (state.skinArchiveKeptOpen)
        state.skinArchive = OpenNamedArchive();
}

const CStringUI& CWindowManagerUI::SkinArchiveName()
{
    return SharedResources().skinArchiveName;
}

bool CWindowManagerUI::SkinArchiveKeptOpen()
{
    return SharedResources().skinArchiveKeptOpen;
}

CSkinArchiveUI* CWindowManagerUI::SkinArchiveHandle()
{
    return SharedResources().skinArchive.get();
}

// ---- Tables -----------------------------------------------------------------------------------

ResourceTablesUI& CWindowManagerUI::TablesFor(bool shared)
{
    return shared ? SharedResources().tables : m_resources;
}

// ---- Images -----------------------------------------------------------------------------------

CachedImage* CWindowManagerUI::CacheImage(const wchar_t* name, const wchar_t* type, ColorUI maskColour,
                                          bool keepSource, bool shared)
{
    if (name == nullptr || name[0] == 0)
        return nullptr;
    const bool typed = type != nullptr && type[0] != 0;
    // A colour's hexadecimal text may begin with a digit without being a resource id.
    const bool byId = typed && std::wcscmp(type, kColorImageType) != 0 && name[0] >= L'0' && name[0] <= L'9';
    const uint64_t inUse = ImageMemoryInUse();
    // Budget left for this load: with a budget of 1000 bytes and 800 in use, 200 remain, and a
    // kept-source image may use 100.
    const uint64_t left = inUse < m_imageMemoryBudget ? m_imageMemoryBudget - inUse : 0;
    // The untouched copy doubles what a kept-source image holds.
    const uint64_t pixelBudget = keepSource ? left / 2 : left;
    bool overBudget = false;
    std::unique_ptr<CachedImage> image;
    if (byId) {
        const int32_t id = ParseInt(name);
        // Ids outside 1 to 65535 are passed as 0.
        image = LoadImageData(ImageNameOrIdUI(static_cast<uint16_t>(id > 0 && id <= 0xFFFF ? id : 0)), type,
                              maskColour, pixelBudget, &overBudget);
    } else {
        image = LoadImageData(ImageNameOrIdUI(name), typed ? type : nullptr, maskColour, pixelBudget,
                              &overBudget);
    }
    // Logged whether or not an image came back.
    if (overBudget) {
        const std::string record = "CWindowManagerUI::CacheImage: image \"" + plat::WideToUtf8(name) +
                                   "\" not loaded: the window's decoded images would pass their budget of " +
                                   std::to_string(m_imageMemoryBudget) + " bytes (" + std::to_string(inUse) +
                                   " in use)\n";
        plat::OutputDebugString(record.c_str());
    }
    if (!image)
        return nullptr;
    image->keepsSource = keepSource;
    image->resourceType = typed ? type : L"";
    image->maskColour = maskColour;
    if (keepSource) {
        // The untouched copy of the decoded pixels, width times height 32-bit values.
        const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
        image->sourcePixels = std::make_unique<uint32_t[]>(count);
        std::memcpy(image->sourcePixels.get(), image->pixels, count * sizeof(uint32_t));
    }
    const bool toShared = GoesShared(shared);
    std::shared_ptr<CachedImage> stored = TablesFor(toShared).images.Set(name, std::move(image));
    if (stored && toShared) {
        // Shared images this window loaded are tracked weakly so ImageMemoryInUse can count them;
        // entries whose image is gone are pruned on each add.
        std::erase_if(m_sharedImagesLoaded, [](const std::weak_ptr<CachedImage>& held) { return held.expired(); });
        m_sharedImagesLoaded.push_back(stored);
    }
    return stored.get();
}

uint64_t CWindowManagerUI::ImageMemoryInUse() const
{
    uint64_t total = 0;
    // Counts the window's own images plus the shared ones it loaded that still exist.
    m_resources.images.ForEach([&total](const CachedImage& image) { total += ImageMemoryBytes(image); });
    for (const std::weak_ptr<CachedImage>& loaded : m_sharedImagesLoaded) {
        if (const std::shared_ptr<CachedImage> image = loaded.lock())
            total += ImageMemoryBytes(*image);
    }
    return total;
}

CachedImage* CWindowManagerUI::FindImage(const wchar_t* name)
{
    return FindSharedImage(name).get();
}

std::shared_ptr<CachedImage> CWindowManagerUI::FindSharedImage(const wchar_t* name)
{
    if (name == nullptr)
        return nullptr;
    // The window's table shadows the shared one under the same name.
    if (std::shared_ptr<CachedImage> image = m_resources.images.FindShared(name))
        return image;
    return SharedResources().tables.images.FindShared(name);
}

CachedImage* CWindowManagerUI::FindOrLoadImage(const wchar_t* name, const wchar_t* type, ColorUI maskColour,
                                               bool keepSource)
{
    if (CachedImage* image = FindImage(name))
        return image;
    // Asked for on every paint (markup images), so a name that failed stays failed.
    if (name == nullptr || name[0] == 0 || m_failedImages.Contains(name))
        return nullptr;
    CachedImage* image = CacheImage(name, type, maskColour, keepSource, false);
    if (image == nullptr)
        m_failedImages.Set(name, this);
    return image;
}

std::shared_ptr<CachedImage> CWindowManagerUI::FindOrLoadSharedImage(const wchar_t* name, const wchar_t* type,
                                                                     ColorUI maskColour, bool keepSource)
{
    if (std::shared_ptr<CachedImage> image = FindSharedImage(name))
        return image;
    // After loading, the image is looked up again to get an owning pointer.
    if (CacheImage(name, type, maskColour, keepSource, false) == nullptr)
        return nullptr;
    return FindSharedImage(name);
}

void CWindowManagerUI::ReleaseImages(bool shared)
{
    TablesFor(shared).images.RemoveAll();
    // Forgetting failures lets released names be tried again.
    m_failedImages.RemoveAll();
    std::erase_if(m_sharedImagesLoaded, [](const std::weak_ptr<CachedImage>& image) { return image.expired(); });
}

// ---- Fonts ------------------------------------------------------------------------------------

FontRecord* CWindowManagerUI::WithMetrics(FontRecord* record)
{
    // Metrics are filled against the window's context on every fetch.
    if (record != nullptr)
        FillFontMetrics(*record, m_windowDC);
    return record;
}

FontHandleUI CWindowManagerUI::CacheFont(int id, const wchar_t* face, int size, bool bold, bool underline,
                                         bool italic, bool shared)
{
    std::unique_ptr<FontRecord> record = MakeFontRecord(face, size, bold, underline, italic);
    if (!record)
        return nullptr;
    FillFontMetrics(*record, m_windowDC);
    CResourceTableUI<FontRecord>& table = TablesFor(GoesShared(shared)).fonts;
    const CStringUI key = DecimalKey(id);
    // Any font already under this id is removed before the new one is stored.
    table.Remove(key.GetData());
    FontRecord* stored = table.Set(key.GetData(), std::move(record));
    return stored ? stored->handle.get() : nullptr;
}

FontRecord* CWindowManagerUI::FindFontRecord(int id)
{
    // Negative ids are never looked up and fall back to the default font.
    if (id < 0)
        return nullptr;
    const CStringUI key = DecimalKey(id);
    if (FontRecord* record = m_resources.fonts.Find(key.GetData()))
        return record;
    return SharedResources().tables.fonts.Find(key.GetData());
}

FontHandleUI CWindowManagerUI::FontById(int id)
{
    if (FontRecord* record = FindFontRecord(id))
        return record->handle.get();
    // An unknown id gives the default font, never null.
    return DefaultFontRecord()->handle.get();
}

FontRecord* CWindowManagerUI::FontRecordById(int id)
{
    if (FontRecord* record = FindFontRecord(id))
        return WithMetrics(record);
    return DefaultFontRecord();
}

FontRecord* CWindowManagerUI::FontRecordByHandle(FontHandleUI handle)
{
    if (handle != nullptr) {
        // Matches by handle identity, window table first.
        const auto owns = [handle](const FontRecord& record) { return record.handle.get() == handle; };
        if (FontRecord* record = m_resources.fonts.FindIf(owns))
            return WithMetrics(record);
        if (FontRecord* record = SharedResources().tables.fonts.FindIf(owns))
            return WithMetrics(record);
    }
    return DefaultFontRecord();
}

FontHandleUI CWindowManagerUI::FindCachedFont(const wchar_t* face, int size, bool bold, bool underline,
                                              bool italic)
{
    const wchar_t* wanted = face ? face : L"";
    const auto matches = [&](const FontRecord& record) {
        return record.face == wanted && record.size == size && record.bold == bold &&
               record.underline == underline && record.italic == italic;
    };
    if (FontRecord* record = m_resources.fonts.FindIf(matches))
        return record->handle.get();
    if (FontRecord* record = SharedResources().tables.fonts.FindIf(matches))
        return record->handle.get();
    return nullptr;
}

FontRecord* CWindowManagerUI::DefaultFontRecord()
{
    PrepareSharedDefaults();
    // The window's own default font wins once it has a face; until then the process default is
    // used.
    FontRecord& record = m_defaultFont.face.IsEmpty() ? SharedResources().defaultFont : m_defaultFont;
    return WithMetrics(&record);
}

void CWindowManagerUI::SetDefaultFont(const wchar_t* face, int size, bool bold, bool underline, bool italic,
                                      bool shared)
{
    std::unique_ptr<FontRecord> made = MakeFontRecord(face, size, bold, underline, italic);
    if (!made)
        return;
    // Preparing the defaults first keeps a later PrepareSharedDefaults from overwriting the font
    // set here.
    if (shared)
        PrepareSharedDefaults();
    FontRecord& target = shared ? SharedResources().defaultFont : m_defaultFont;
    target = std::move(*made);
    FillFontMetrics(target, m_windowDC);
}

void CWindowManagerUI::ReleaseFonts(bool shared)
{
    TablesFor(shared).fonts.RemoveAll();
}

// ---- Default colours --------------------------------------------------------------------------

ColorUI CWindowManagerUI::GetDefaultColor(DefaultColorKind kind) const
{
    return m_defaultColors[kind];
}

ColorUI CWindowManagerUI::SharedDefaultColor(DefaultColorKind kind)
{
    return SharedResources().defaultColors[kind];
}

void CWindowManagerUI::SetDefaultColor(DefaultColorKind kind, ColorUI color, bool shared)
{
    if (!shared) {
        m_defaultColors[kind] = color;
        return;
    }
    ColorUI& process = SharedResources().defaultColors[kind];
    // A window colour that still equals the old shared value follows the change; one set for this
    // window alone keeps its value.
    if (m_defaultColors[kind] == process)
        m_defaultColors[kind] = color;
    process = color;
}

// ---- Default attribute lists ------------------------------------------------------------------

void CWindowManagerUI::SetDefaultAttributes(const wchar_t* elementName, const wchar_t* list, bool shared)
{
    if (elementName == nullptr || elementName[0] == 0)
        return;
    // A null list is stored as an empty one.
    TablesFor(GoesShared(shared))
        .attributeLists.Set(elementName, std::make_unique<CStringUI>(list ? list : L""));
}

const wchar_t* CWindowManagerUI::DefaultAttributesFor(const wchar_t* elementName)
{
    if (elementName == nullptr)
        return nullptr;
    CStringUI* list = m_resources.attributeLists.Find(elementName);
    // The window's list shadows the shared one for the same element.
    if (list == nullptr)
        list = SharedResources().tables.attributeLists.Find(elementName);
    return list ? list->GetData() : nullptr;
}

void CWindowManagerUI::ReleaseDefaultAttributes(bool shared)
{
    TablesFor(shared).attributeLists.RemoveAll();
}

// ---- Language strings -------------------------------------------------------------------------

void CWindowManagerUI::SetLanguageString(int id, const wchar_t* text)
{
    const CStringUI key = DecimalKey(id);
    // Language strings are process-wide only.
    SharedResources().languageStrings.Set(key.GetData(), std::make_unique<CStringUI>(text ? text : L""));
}

const wchar_t* CWindowManagerUI::LanguageString(int id)
{
    const CStringUI key = DecimalKey(id);
    const CStringUI* text = SharedResources().languageStrings.Find(key.GetData());
    return text ? text->GetData() : nullptr;
}

void CWindowManagerUI::ReleaseLanguageStrings()
{
    SharedResources().languageStrings.RemoveAll();
}

namespace {

// The language string a token at p names ("%{digits}"), and where the token ends; null when p
// holds no token or its string is not defined.
const wchar_t* TokenAt(const wchar_t* p, const wchar_t*& end)
{
    // A token needs at least one digit after "%{"; "%{12}" sets end just past '}' and names string
    // 12.
    if (p[0] != L'%' || p[1] != L'{' || p[2] < L'0' || p[2] > L'9')
        return nullptr;
    const wchar_t* digits = p + 2;
    end = digits;
    while (*end >= L'0' && *end <= L'9')
        ++end;
    // More than ten digits name no 32-bit id.
    if (*end != L'}' || end - digits > 10)
        return nullptr;
    const CStringUI number(digits, static_cast<int>(end - digits));
    ++end;
    return CWindowManagerUI::LanguageString(ParseInt(number.GetData()));
}

} // namespace

CStringUI CWindowManagerUI::ExpandLanguageTokens(const wchar_t* text)
{
    CStringUI result;
    if (text == nullptr)
        return result;
    // A replaced token's string is scanned in turn (strings may name other strings), from its
    // second character on. Strings that name themselves would grow without end, so expansion stops
    // after kMaxLanguageTokenExpansions tokens or kMaxExpandedTextLength characters; tokens past
    // that point stay as written.
    std::vector<const wchar_t*> pending{text};
    int expansions = 0;
    while (!pending.empty()) {
        // The top entry is the text currently being scanned; a reference, so advancing it moves
        // that entry on.
        const wchar_t*& p = pending.back();
        if (*p == 0) {
            pending.pop_back();
            continue;
        }
        const wchar_t* end = nullptr;
        const wchar_t* replacement = TokenAt(p, end);
        // Limits reached or an undefined string both copy the token's characters through one by
        // one.
        const bool expand = replacement != nullptr && expansions < kMaxLanguageTokenExpansions &&
                            result.GetLength() < kMaxExpandedTextLength;
        if (!expand) {
            result += *p++;
            continue;
        }
        ++expansions;
        // p is advanced before push_back, which may reallocate and leave the reference dangling.
        p = end;
        // Trace with string 1 "x%{2}" and string 2 "y": "a%{1}b" appends 'a', then 'x', scans
        // "%{2}" to append 'y', then 'b', giving "axyb"; an empty string just drops its token.
        if (replacement[0] != 0) {
            result += replacement[0];
            pending.push_back(replacement + 1);
        }
    }
    return result;
}

} // namespace SkinUI
