/*
 * Renders skin XML files to PNG images with no display. RunSkinPreview parses the command line
 * into Options and opens the skin as a folder or ZIP archive through SkinSourceInfo. It picks the
 * files to draw and creates the output folder. It then sets the toolkit's global resource folder
 * and archive once, before any build, because both CheckBuilds and each CPreviewWnd read skin
 * files through that shared state. For each file, CRenderer builds it once for diagnostics, opens
 * a popup window on it, and writes one PNG per TabLayout page, or a single PNG when there are
 * none.
 */
#include "SkinPreview.h"

#include <cwchar>
#include <memory>
#include <optional>

#include "platform/Graphics.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "ui/control/Control.h"
#include "ui/control/TabLayout.h"
#include "ui/core/LayoutBuilder.h"
#include "ui/core/ResourceArchive.h"
#include "ui/core/ResourceFiles.h"
#include "ui/core/SkinWindowBase.h"
#include "ui/core/UIString.h"
#include "ui/core/WindowManager.h"

namespace {

using SkinUI::CControlUI;
using SkinUI::CStringUI;
using SkinUI::CWindowManagerUI;

constexpr const char* kUsage =
    "Usage: skin-preview [--size WxH] [--out DIR] [--file NAME]... SKIN\n"
    "\n"
    "Renders a skin without a display: one PNG file per page of every TabLayout, for\n"
    "main.xml and, when the skin has it, main_rtl.xml.\n"
    "\n"
    "  SKIN          a skin folder, or a skin archive (ZIP file)\n"
    "  --size WxH    client size of the window (default: the skin's own size)\n"
    "  --out DIR     folder for the PNG files, created when missing (default: .)\n"
    "  --file NAME   render this skin file instead of main.xml and main_rtl.xml;\n"
    "                may be given more than once\n"
    "  --help        show this text\n"
    "\n"
    "Files are named after the skin file and the page: main-switch-0.png, ..., or\n"
    "main.png for a skin without tab layouts.\n";

// Upper bound for each --size edge; ParseSize also allows at most five digits, so std::stoi cannot
// overflow before this check.
constexpr int kMaxEdge = 8192;
// Read cap of 4 MiB (0x400000 bytes) used when HasFile probes a skin file.
constexpr uint64_t kMaxSkinFileBytes = 0x400000;
// Timers re-arm themselves; a bounded pump keeps a skin with a zero-delay timer from spinning forever.
constexpr int kMaxPumpedMessages = 1000;

struct Options
{
    std::string skin;
    std::string outDir = ".";
    std::vector<std::string> files;
    // Left unset, the window keeps the size the skin gives it.
    std::optional<std::pair<int, int>> size;
};

std::wstring Wide(const std::string& text)
{
    return CStringUI::FromUtf8(text).ToStdWString();
}

std::string Narrow(const wchar_t* text)
{
    return CStringUI(text ? text : L"").ToUtf8();
}

// Splits at the first 'x' or 'X': "800x600" gives 800 and 600. "x600" and "800x" fail on the
// position checks. "8x8x8" fails because "8x8" is not all digits, and "9000x10" fails because 9000
// exceeds kMaxEdge.
bool ParseSize(const std::string& text, std::pair<int, int>& size)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size())
        return false;
    auto number = [](const std::string& part, int& value) {
        if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::stoi(part);
        return value > 0 && value <= kMaxEdge;
    };
    return number(text.substr(0, x), size.first) && number(text.substr(x + 1), size.second);
}

// Answers 0 to go on, another value to end with that exit code.
int ParseArgs(const std::vector<std::string>& args, Options& options, std::ostream& out, std::ostream& err)
{
    auto fail = [&err](const std::string& message) {
        err << "skin-preview: " << message << "\nTry 'skin-preview --help'.\n";
        return 2;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return -1;
        }
        const bool takesValue = arg == "--size" || arg == "--out" || arg == "--file";
        if (takesValue && i + 1 >= args.size())
            return fail(arg + " needs a value");
        if (arg == "--size") {
            std::pair<int, int> size;
            if (!ParseSize(args[++i], size))
                return fail("--size wants WIDTHxHEIGHT, each 1 to 8192: " + args[i]);
            options.size = size;
        } else if (arg == "--out") {
            options.outDir = args[++i];
        } else if (arg == "--file") {
            options.files.push_back(args[++i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option " + arg);
        } else if (!options.skin.empty()) {
            return fail("only one skin at a time: " + arg);
        } else {
            options.skin = arg;
        }
    }
    if (options.skin.empty())
        return fail("no skin folder or archive given");
    return 0;
}

// Where the skin's files are read from, as the toolkit is told it.
struct SkinSourceInfo
{
    std::wstring resourceFolder;
    // Empty for a skin folder.
    std::wstring archiveName;
    std::unique_ptr<SkinUI::CSkinArchiveUI> archive;

    // Probes by reading the whole entry up to kMaxSkinFileBytes and discarding it. Any result
    // other than a successful read counts as absent.
    bool HasFile(const std::string& name) const
    {
        std::string bytes;
        if (archive)
            return archive->ReadEntry(Wide(name).c_str(), kMaxSkinFileBytes, bytes) == SkinUI::kEntry_Read;
        return SkinUI::ReadSkinFile(resourceFolder + Wide(name), kMaxSkinFileBytes, bytes) ==
               SkinUI::kSkinFile_Read;
    }
};

// A folder becomes resourceFolder with a trailing separator. Anything else must open as a ZIP
// archive, which is split into its containing folder and bare name. With '/' as separator,
// "skins/blue.zip" gives "skins/" and "blue.zip", and plain "blue.zip" gives "./" and "blue.zip".
bool OpenSkinSource(const std::string& skin, SkinSourceInfo& source, std::ostream& err)
{
    const std::wstring path = Wide(skin);
    const uint32_t attributes = plat::GetFileAttributes(path);
    if (attributes == plat::kInvalidFileAttributes) {
        err << "skin-preview: " << skin << ": no such folder or file\n";
        return false;
    }
    if (attributes & plat::kFileAttribute_Directory) {
        source.resourceFolder = path;
        if (source.resourceFolder.back() != plat::kPathSeparator)
            source.resourceFolder += plat::kPathSeparator;
        return true;
    }
    source.archive = SkinUI::CSkinArchiveUI::OpenFile(path);
    if (!source.archive) {
        err << "skin-preview: " << skin << ": neither a folder nor a ZIP archive\n";
        return false;
    }
    const size_t slash = path.find_last_of(plat::kPathSeparator);
    source.resourceFolder =
        slash == std::wstring::npos ? std::wstring(L".") + plat::kPathSeparator : path.substr(0, slash + 1);
    source.archiveName = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return true;
}

// The preview's window: the skin file from the folder or the archive, nothing else.
class CPreviewWnd : public SkinUI::CSkinWindowBase
{
public:
    // SkinFolder is empty, so the file is looked up only through the global resource folder or
    // archive set in RunSkinPreview. A non-empty archiveName switches the source kind to the
    // archive.
    CPreviewWnd(std::wstring file, std::wstring archiveName)
        : m_file(std::move(file)), m_archiveName(std::move(archiveName))
    {}

    const wchar_t* ClassName() const override { return L"SkinPreviewWnd"; }
    CStringUI SkinFolder() override { return CStringUI(); }
    CStringUI SkinFile() override { return CStringUI(std::wstring_view(m_file)); }
    SkinUI::SkinSource SkinSourceKind() const override
    {
        return m_archiveName.empty() ? SkinUI::SkinFromFolder : SkinUI::SkinFromArchiveFile;
    }
    CStringUI SkinArchiveFile() const override { return CStringUI(std::wstring_view(m_archiveName)); }

private:
    std::wstring m_file;
    std::wstring m_archiveName;
};

// The toolkit's PreTranslate gets each message first, and only messages it does not take are
// dispatched. The loop stops at a quit message, when the queue is empty, or after
// kMaxPumpedMessages messages.
void PumpMessages()
{
    plat::Msg msg;
    for (int i = 0; i < kMaxPumpedMessages && plat::PeekMessage(msg, nullptr, 0, 0, plat::kPM_Remove); ++i) {
        if (msg.message == plat::kWM_Quit)
            return;
        if (CWindowManagerUI::PreTranslate(msg))
            continue;
        plat::TranslateMessage(msg);
        plat::DispatchMessage(msg);
    }
}

// Tells why the skin file builds no control, from a build of its own that the window would repeat.
bool CheckBuilds(const std::string& file, std::ostream& err)
{
    CWindowManagerUI manager;
    SkinUI::CLayoutBuilder builder;
    // A separate build with a throwaway manager, used only to explain failures. On success the
    // root is destroyed at once, because the window builds its own. On failure it tells an XML
    // load error, with its location when one is given, apart from a document that loaded but
    // yielded no control.
    CControlUI* root = builder.Build(Wide(file).c_str(), nullptr, nullptr, &manager, nullptr);
    if (root != nullptr) {
        root->DestroySelf();
        return true;
    }
    err << "skin-preview: " << file << ": ";
    const SkinUI::CXmlDocument& document = builder.Document();
    if (!document.IsLoaded()) {
        err << Narrow(document.LastError());
        if (document.LastErrorLocation()[0] != L'\0')
            err << " at \"" << Narrow(document.LastErrorLocation()) << "\"";
        err << "\n";
    } else {
        err << "builds no control (an empty skin, or only elements this toolkit does not build)\n";
    }
    return false;
}

std::vector<SkinUI::CTabLayoutUI*> FindTabLayouts(CControlUI* root)
{
    std::vector<SkinUI::CTabLayoutUI*> tabs;
    // The callback returns nullptr for every control, so the search never stops early and collects
    // each TabLayout it visits.
    root->FindControl(
        [](CControlUI* control, void* data) -> CControlUI* {
            if (auto* tab = dynamic_cast<SkinUI::CTabLayoutUI*>(control))
                static_cast<std::vector<SkinUI::CTabLayoutUI*>*>(data)->push_back(tab);
            return nullptr;
        },
        &tabs, 0);
    return tabs;
}

// "dialogs/login.xml" becomes "dialogs_login", so subfolders turn into flat file names. ".xml"
// alone stays as it is, because the suffix is cut only from longer names.
std::string BaseName(const std::string& file)
{
    std::string base = file;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".xml") == 0)
        base.resize(base.size() - 4);
    for (char& c : base) {
        if (c == '/' || c == '\\')
            c = '_';
    }
    return base;
}

class CRenderer
{
public:
    CRenderer(const Options& options, std::ostream& out, std::ostream& err)
        : m_options(options), m_out(out), m_err(err)
    {}

    // Pumps pending messages, forces a synchronous repaint, and pumps again so the window is
    // settled before the manager is drawn into a bitmap of the client rectangle. A path is printed
    // to out only after its PNG is saved.
    bool Render(CPreviewWnd& window, const std::string& fileName)
    {
        const plat::WindowHandle handle = window.GetHWND();
        PumpMessages();
        plat::InvalidateRect(handle, nullptr, false);
        plat::UpdateWindow(handle);
        PumpMessages();
        plat::Rect client;
        if (!plat::GetClientRect(handle, client) || client.Width() <= 0 || client.Height() <= 0) {
            m_err << "skin-preview: " << fileName << ": the window has no area to render\n";
            return false;
        }
        auto bitmap = CWindowManagerUI::RenderToBitmap(
            &window.Manager(), SkinUI::RectUI{client.left, client.top, client.right, client.bottom}, nullptr,
            0);
        // Joined with '/' whatever the platform separator.
        const std::string path = m_options.outDir + "/" + fileName;
        if (!bitmap || !bitmap->SaveToPng(path)) {
            m_err << "skin-preview: cannot write " << path << "\n";
            return false;
        }
        m_out << path << "\n";
        return true;
    }

    bool RenderFile(const std::string& file, const SkinSourceInfo& source)
    {
        if (!CheckBuilds(file, m_err))
            return false;
        CPreviewWnd window(Wide(file), source.archiveName);
        // Created at 650x360 as a popup; when --size is given, ResizeClientArea then sets the
        // client area.
        if (window.CreateNative(nullptr, L"", plat::kWS_Popup, 0, 0, 0, 650, 360, 0) == nullptr ||
            window.Manager().GetRoot() == nullptr) {
            m_err << "skin-preview: " << file << ": the window could not be created\n";
            return false;
        }
        if (m_options.size)
            window.ResizeClientArea(m_options.size->first, m_options.size->second);
        plat::ShowWindow(window.GetHWND(), plat::kSW_ShowNoActivate);

        const std::string base = BaseName(file);
        const std::vector<SkinUI::CTabLayoutUI*> tabs = FindTabLayouts(window.Manager().GetRoot());
        if (tabs.empty())
            return Render(window, base + ".png");
        bool rendered = true;
        for (size_t t = 0; t < tabs.size(); ++t) {
            SkinUI::CTabLayoutUI* tab = tabs[t];
            const CStringUI name = tab->GetName();
            // An unnamed tab is named by its index in the found list: pages of the second unnamed
            // tab in main.xml become main-tab1-0.png, main-tab1-1.png, and so on.
            const std::string tabName = name.IsEmpty() ? "tab" + std::to_string(t) : name.ToUtf8();
            const int selected = tab->GetSelectedIndex();
            for (int page = 0; page < tab->ChildCount(); ++page) {
                // Each page is selected and then rendered.
                tab->SelectTab(page, false);
                // Render is called before the && so that one failed page does not skip the rest.
                rendered =
                    Render(window, base + "-" + tabName + "-" + std::to_string(page) + ".png") && rendered;
            }
            // Restores the skin's own selection, so tabs rendered later, such as nested ones, show
            // their parents as the skin selects them.
            if (selected >= 0)
                tab->SelectTab(selected, false);
        }
        return rendered;
    }

private:
    // Held by reference: a CRenderer must not outlive the Options and streams it was given.
    const Options& m_options;
    std::ostream& m_out;
    std::ostream& m_err;
};

} // namespace

int RunSkinPreview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Options options;
    if (const int code = ParseArgs(args, options, out, err))
        return code < 0 ? 0 : code;

    SkinSourceInfo source;
    if (!OpenSkinSource(options.skin, source, err))
        return 1;

    // Without --file, main.xml is required and main_rtl.xml is added only when present.
    std::vector<std::string> files = options.files;
    if (files.empty()) {
        if (!source.HasFile("main.xml")) {
            err << "skin-preview: " << options.skin << ": holds no main.xml\n";
            return 1;
        }
        files.push_back("main.xml");
        if (source.HasFile("main_rtl.xml"))
            files.push_back("main_rtl.xml");
    }

    // A folder that already exists counts as success.
    const int made = plat::CreateDirectoryTree(Wide(options.outDir));
    if (made != plat::kError_Success && made != plat::kError_AlreadyExists) {
        err << "skin-preview: cannot create the folder " << options.outDir << "\n";
        return 1;
    }

    // Must come before any RenderFile, since every build reads through these globals.
    CWindowManagerUI::SetResourceFolder(source.resourceFolder.c_str());
    if (!source.archiveName.empty())
        CWindowManagerUI::SetSkinArchive(source.archiveName.c_str(), true);

    CRenderer renderer(options, out, err);
    bool allRendered = true;
    // Every file is attempted even after a failure, and the exit code is 1 if any of them failed.
    for (const std::string& file : files)
        allRendered = renderer.RenderFile(file, source) && allRendered;
    // Drains messages left behind by the destroyed windows before returning.
    PumpMessages();
    return allRendered ? 0 : 1;
}
