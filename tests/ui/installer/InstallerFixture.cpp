/*
 * Test support for installer window tests. The free functions build a branded setup program: they
 * stage a configuration folder, run setup-pack through the shell and, when needed, rewrite the
 * configuration archive inside the packed program's resources. InstallerWindowTest redirects
 * folders, the clock and the dialog, shell and folder-browser responders in SetUp and restores
 * them in TearDown. OpenWindow must run before any query or click. Answers and records shared with
 * worker threads are guarded by m_lock. Each window goes into a process-wide graveyard rather than
 * being destroyed with its test.
 */
#include "InstallerFixture.h"

#include <stdlib.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "config/Archive.h"
#include "config/InstallEnvironment.h"
#include "log/Log.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "support/LogRecords.h"
#include "ui/control/Control.h"
#include "ui/control/Option.h"
#include "ui/control/Progress.h"
#include "ui/core/WindowManager.h"

namespace fs = std::filesystem;

// fontconfig keeps its parsed configuration for the life of the process, and the TLS stack keeps
// the certificate store that the detached download and usage threads loaded.
extern "C" const char* __lsan_default_suppressions()
{
    // Each newline-ended line is one LeakSanitizer pattern, "leak:" followed by a module name
    // matched against the leaking stack.
    return "leak:libfontconfig.so\nleak:libSDL2\nleak:libcrypto.so\nleak:libssl.so\nleak:libcurl.so\n";
}

namespace installertest {
namespace {

constexpr uint32_t kWindowStyle = 0x96C80000;

// Binary mode returns the bytes unchanged, with no newline translation.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates, so the file holds exactly this text afterwards.
void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The same download URL fills both the plain and the X64 key, so the program fetches one address
// whatever its architecture.
std::string UrlInfo(const ConfigOptions& options)
{
    return "[URL]\nSTR_DOWN_URL=" + options.downloadUrl + "\nSTR_DOWN_URL_X64=" + options.downloadUrl +
           "\nSTR_LICENCE_URL=" + options.licenceUrl + "\nSTR_INSTALL_URL=" + options.installUrl + "\n";
}

// Keeps every staged line except those starting with the two replaced keys, then appends fresh
// ones. For example, "A=1\nSTR_EXE_NAME=x\n" with host "h" and "n.exe" gives
// "A=1\nSTR_GA_HOST=h\nSTR_EXE_NAME=n.exe\n".
std::string ProductInfo(const std::string& staged, const std::string& host, const std::string& exeName)
{
    std::istringstream lines(staged);
    std::string line;
    std::string out;
    while (std::getline(lines, line)) {
        // rfind with position 0 is a starts-with test, so a line like STR_EXE_NAME_X is dropped
        // too.
        if (line.rfind("STR_GA_HOST", 0) == 0 || line.rfind("STR_EXE_NAME", 0) == 0)
            continue;
        out += line + "\n";
    }
    return out + "STR_GA_HOST=" + host + "\nSTR_EXE_NAME=" + exeName + "\n";
}

// Windows outlive their test: detached workers of a finished flow may still hold them.
std::vector<std::unique_ptr<CInstallerWnd>>& Graveyard()
{
    // Allocated with new and never deleted, so no window is destroyed even during static
    // destruction at process exit.
    static auto* windows = new std::vector<std::unique_ptr<CInstallerWnd>>();
    return *windows;
}

std::wstring Wide(const std::string& text)
{
    // Each char becomes one wchar_t, so only ASCII text keeps its meaning.
    return std::wstring(text.begin(), text.end());
}

// Prepends a byte-order mark and follows each ASCII char with a zero byte, giving two-byte
// little-endian units.
std::string Utf16LeWithBom(const std::string& ascii)
{
    std::string out = "\xff\xfe";
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// Copies a branded program with its configuration's UrlInfo.ini files replaced by these bytes.
bool ReplaceUrlInfo(const std::string& from, const std::string& to, const std::string& urlInfo,
                    std::string& message)
{
    // All resources are copied into owned strings first, so they can be rewritten and attached to
    // a stripped copy of the file later.
    plat::ModuleHandle module = plat::LoadResourceModule(Wide(from));
    std::vector<plat::Resource> resources;
    for (const plat::ResourceInfo& info : plat::ListResources(module)) {
        plat::ResourceHandle found = plat::FindResource(module, info.name, info.type);
        resources.push_back(
            {info.type, info.name,
             std::string(static_cast<const char*>(plat::LockResource(plat::LoadResource(module, found))),
                         plat::SizeofResource(module, found))});
    }
    // Only the one raw-data resource with this id is repacked. Every other resource goes back
    // unchanged, and with no match the program is rewritten with its resources as they were.
    for (plat::Resource& resource : resources) {
        if (!(resource.type == plat::ResourceId(plat::kResourceType_RcData) &&
              resource.name == plat::ResourceId(uint16_t{105})))
            continue;
        const fs::path unpacked = fs::path(to).concat(".unpacked");
        if (!ExtractArchiveToFolder(resource.bytes.data(), resource.bytes.size(), Wide(unpacked.string()))) {
            message = "cannot unpack the configuration";
            return false;
        }
        std::vector<fs::path> paths;
        // Gathers folders and files at every depth so the rebuilt archive keeps the whole tree.
        for (const auto& entry : fs::recursive_directory_iterator(unpacked))
            paths.push_back(entry.path());
        // Sorting makes the archive order repeatable, and path comparison goes element by element,
        // so a folder comes before its contents ("a" before "a/b").
        std::sort(paths.begin(), paths.end());
        CZipBuilder builder;
        for (const fs::path& path : paths) {
            const std::string name = path.lexically_relative(unpacked).generic_string();
            if (fs::is_directory(path))
                builder.AddFolder(name);
            else
                builder.AddFile(name, path.filename() == "UrlInfo.ini" ? urlInfo : ReadText(path));
        }
        // Finish writes the new archive over this resource's bytes, which are attached below.
        if (!builder.Finish(resource.bytes)) {
            message = "cannot pack the configuration again";
            return false;
        }
    }
    std::string program = plat::StripResources(ReadText(from));
    if (!plat::AttachResources(program, resources)) {
        message = "cannot attach the resources again";
        return false;
    }
    WriteText(to, program);
    // Replaces the permission bits with owner read, write and execute, so the output can be run.
    fs::permissions(to, fs::perms::owner_all);
    return true;
}

} // namespace

bool PackSetupProgram(const sktest::TempDir& dir, const ConfigOptions& options, const std::string& output,
                      std::string& message)
{
    const fs::path staged(SK_CONFIG_DIR);
    const fs::path config = fs::path(output).concat(".config");
    std::error_code error;
    // Clears an earlier configuration of the same output. The error code lets a missing folder
    // pass without throwing.
    fs::remove_all(config, error);
    fs::create_directories(config);
    fs::copy_file(staged / "language.ini", config / "language.ini");
    const std::string exeName = options.exeName.empty() ? TestExeName(dir) : options.exeName;
    WriteText(config / "productInfo.ini",
              ProductInfo(ReadText(staged / "productInfo.ini"), options.analyticsHost, exeName));
    // Each language folder is copied whole, then its UrlInfo.ini is overwritten with the options'
    // URLs.
    for (const char* language : {"English", "Arabic"}) {
        fs::copy(staged / language, config / language, fs::copy_options::recursive);
        WriteText(config / language / "UrlInfo.ini", UrlInfo(options));
    }
    // Every path is single-quoted for the shell. Output and errors go to "<output>.pack.log",
    // which becomes the message when the command fails.
    const std::string command =
        std::string("'") + SK_SETUP_PACK_PATH + "' --stub '" + SK_SETUP_PATH + "' --skin '" + SK_SKIN_DIR +
        "' --config '" + config.string() + "' --domain '" + options.domain + "' --icon '" + SK_SKIN_DIR +
        "/img/logo.png' --version 1.2.3.4 " +
        (options.downloadDigest.empty() ? std::string("--no-digest")
                                        : "--download-sha256-hex " + options.downloadDigest) +
        " --output '" + output + "' > '" + output + ".pack.log' 2>&1";
    if (std::system(command.c_str()) != 0) {
        message = ReadText(output + ".pack.log");
        return false;
    }
    return true;
}

bool PackSetupProgramWithoutDigest(const sktest::TempDir& dir, const ConfigOptions& options,
                                   const std::string& output, std::string& message)
{
    ConfigOptions recorded = options;
    // A digest is filled in so setup-pack takes the --download-sha256-hex branch instead of
    // --no-digest. The packed copy is then given UrlInfo.ini files built from the caller's
    // options.
    recorded.downloadDigest = std::string(64, '0');
    const std::string packed = output + ".packed";
    return PackSetupProgram(dir, recorded, packed, message) &&
           ReplaceUrlInfo(packed, output, Utf16LeWithBom(UrlInfo(options)), message);
}

std::string TestExeName(const sktest::TempDir& dir)
{
    // For a temporary folder "/tmp/abc123" this gives "Norvane-abc123.exe", so each test's product
    // name differs.
    return "Norvane-" + fs::path(dir.Path()).filename().string() + ".exe";
}

std::wstring InstallerWindowTest::SecondProcessName() const
{
    // Built from the same folder name as TestExeName, e.g. "valtrix-abc123.tmp".
    return Wide("valtrix-" + fs::path(m_dir.Path()).filename().string() + ".tmp");
}

std::string FakeInstallerScript(const std::string& folder, int exitCode)
{
    // It also ends when the test's folder is gone, so that no copy outlives its test.
    const std::string quoted = "'" + folder + "'";
    // Arguments are written to args.tmp and then moved to args, so a reader polling for args never
    // sees a partial file. The loop checks every 0.02 seconds.
    return "#!/bin/sh\n"
           "printf '%s\\n' \"$@\" > " +
           quoted + "/args.tmp && mv " + quoted + "/args.tmp " + quoted +
           "/args\n"
           "while [ ! -e " +
           quoted + "/go ] && [ -d " + quoted +
           " ]; do sleep 0.02; done\n"
           "exit " +
           std::to_string(exitCode) + "\n";
}

std::string RecordMessage(const std::string& record)
{
    // Records written with their position start "[file:line][function] ".
    const size_t between = record.find("][");
    // The first "] " ends the prefix. For "[a.cpp:12][Run] started", between is 9, end is 14 and
    // the colon is at 6, so the result is "started".
    const size_t end = record.find("] ");
    // Anything not shaped as a prefix, including a record with no colon before "][", is returned
    // whole.
    if (record.empty() || record[0] != '[' || between == std::string::npos || end == std::string::npos ||
        end < between || record.find(':') > between)
        return record;
    return record.substr(end + 2);
}

ScopedVolume::ScopedVolume(const std::string& folder, const std::string& size, bool readOnly)
    : m_folder(folder)
{
    std::error_code ignored;
    // Errors are ignored here. A missing or unusable folder shows up as the mount failure below.
    std::filesystem::create_directories(folder, ignored);
    const std::string options = "size=" + size;
    m_mounted = mount("tmpfs", folder.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0;
    if (!m_mounted)
        m_error = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
}

ScopedVolume::~ScopedVolume()
{
    if (m_mounted)
        umount2(m_folder.c_str(), MNT_DETACH);
}

void InstallerWindowTest::SetUp()
{
    plat::test::SetProgramFilesFolder(m_dir.WChild("opt"));
    plat::test::SetRuntimeFolder(m_dir.WChild("run"));
    plat::test::SetRegistryRoot(m_dir.WChild("registry"));
    plat::test::UseManualClock(true);
    installertest::SetSecondProcessName(SecondProcessName());
    // Runs on whichever thread shows a box, hence the lock. Every box is recorded, and queued
    // answers are used first in, first out.
    plat::test::SetMessageBoxResponder([this](const plat::MessageBoxRequest& request) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_boxes.push_back({request.text, request.caption, request.flags});
        if (!m_answers.empty()) {
            const int answer = m_answers.front();
            m_answers.erase(m_answers.begin());
            return answer;
        }
        // The low four bits of the flags select the box type, which picks the default answer.
        switch (request.flags & 0xF) {
        case plat::kMB_YesNo:
            return static_cast<int>(plat::kID_No);
        case plat::kMB_AbortRetryIgnore:
            return static_cast<int>(plat::kID_Abort);
        case plat::kMB_Ok:
            return static_cast<int>(plat::kID_Ok);
        default:
            return static_cast<int>(plat::kID_Cancel);
        }
    });
    plat::test::SetShellResponder([this](const plat::ShellRequest& request) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_shell.push_back(request);
        return true;
    });
    plat::test::SetFolderBrowserResponder(
        [this](const plat::FolderBrowserRequest& request, std::wstring& path) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_browserStart = request.startFolder;
            // The path is filled only for a chosen folder. Otherwise the caller's path is left as
            // it was.
            if (m_folderResult == plat::kFolderBrowser_Chosen)
                path = m_folderChoice;
            return m_folderResult;
        });
}

void InstallerWindowTest::TearDown()
{
    if (m_window && plat::IsWindow(m_window->GetHWND())) {
        // Closing is posted and then pumped until the window is gone, so its close handling runs
        // before the responders are replaced.
        m_window->PostMsg(plat::kWM_Close, CInstallerWnd::kSelfClose, 0);
        PumpUntil([this] { return !plat::IsWindow(m_window->GetHWND()); });
    }
    Drain();
    // Workers of the finished flow may still run: they keep meeting answers that touch nothing, and a
    // sleeper on the test clock is let go so that it never blocks the process's end.
    plat::test::SetMessageBoxResponder(
        [](const plat::MessageBoxRequest&) { return static_cast<int>(plat::kID_Cancel); });
    plat::test::SetShellResponder([](const plat::ShellRequest&) { return true; });
    plat::test::SetFolderBrowserResponder(
        [](const plat::FolderBrowserRequest&, std::wstring&) { return plat::kFolderBrowser_Cancelled; });
    plat::test::UseManualClock(false);
    plat::test::SetModulePath(L"");
    plat::test::SetProgramFilesFolder(L"");
    plat::test::SetRuntimeFolder(L"");
    plat::test::SetRegistryRoot(L"");
}

void InstallerWindowTest::OpenWindow(const ConfigOptions& options, const char* language)
{
    // Each call packs a new file, setup-1, setup-2 and so on. LogMessages uses the last number to
    // find the current log.
    const std::string program = m_dir.Child("setup-" + std::to_string(++m_programCount));
    std::string message;
    if (options.unrecordedDigest)
        ASSERT_TRUE(PackSetupProgramWithoutDigest(m_dir, options, program, message)) << message;
    else
        ASSERT_TRUE(PackSetupProgram(m_dir, options, program, message)) << message;

    // The language and module path are set before the environment, log and process state are
    // reset, so the reset reads them.
    setenv("LANGUAGE", language, 1);
    plat::test::SetModulePath(Wide(program));
    envtest::ResetInitEnvironment();
    logtest::ResetLog();
    installertest::ResetProcessState();
    SkinUI::CWindowManagerUI::SetProgramInstance(plat::GetModuleResources());
    SkinUI::CWindowManagerUI::SetResourceFolder(SkinUI::CWindowManagerUI::ProgramFolder().GetData());

    // The window is owned by the graveyard before creation, so it stays alive even if CreateNative
    // fails or the test ends early.
    Graveyard().push_back(std::make_unique<CInstallerWnd>());
    m_window = Graveyard().back().get();
    ASSERT_TRUE(m_window->CreateNative(nullptr, L"", kWindowStyle, 0, plat::kCW_UseDefault,
                                       plat::kCW_UseDefault, plat::kCW_UseDefault, plat::kCW_UseDefault, 0));
    m_window->CenterOnOwner();
    Drain();
}

void InstallerWindowTest::Drain()
{
    plat::Msg msg;
    while (plat::PeekMessage(msg, nullptr, 0, 0, plat::kPM_Remove)) {
        // A quit message is discarded so draining never stops the loop, and later messages are
        // still handled.
        if (msg.message == plat::kWM_Quit)
            continue;
        plat::TranslateMessage(msg);
        plat::DispatchMessage(msg);
    }
}

bool InstallerWindowTest::PumpUntil(const std::function<bool()>& condition)
{
    // Real time, not the test clock, because the awaited side runs outside the message loop.
    // Messages are drained before each check.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        Drain();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void InstallerWindowTest::Advance(uint64_t ms)
{
    plat::test::AdvanceClock(ms);
    Drain();
}

SkinUI::CControlUI* InstallerWindowTest::Find(const wchar_t* name) const
{
    SkinUI::CControlUI* root = m_window ? m_window->Manager().GetRoot() : nullptr;
    if (!root)
        return nullptr;
    struct Search
    {
        const wchar_t* name;
    } search{name};
    return root->FindControl(
        [](SkinUI::CControlUI* control, void* data) -> SkinUI::CControlUI* {
            // The name reaches the capture-less callback through the data pointer. Only an exact
            // match of the whole name counts.
            return control->GetName() == SkinUI::CStringUI(static_cast<Search*>(data)->name) ? control
                                                                                             : nullptr;
        },
        &search, SkinUI::FindMeFirst);
}

bool InstallerWindowTest::Visible(const wchar_t* name) const
{
    SkinUI::CControlUI* control = Find(name);
    return control && control->IsVisible();
}

bool InstallerWindowTest::Selected(const wchar_t* name) const
{
    SkinUI::CControlUI* control = Find(name);
    // FindInterface gives null for a control that is not an option, which reads as not selected.
    auto* option = control ? static_cast<SkinUI::COptionUI*>(control->FindInterface(L"Option")) : nullptr;
    return option && option->IsSelected();
}

int InstallerWindowTest::BarValue() const
{
    SkinUI::CControlUI* control = Find(L"progress_download");
    auto* bar = control ? static_cast<SkinUI::CProgressUI*>(control->FindInterface(L"Progress")) : nullptr;
    // -1 tells a missing bar apart from a bar at 0.
    return bar ? bar->GetValue() : -1;
}

std::wstring InstallerWindowTest::Text(const wchar_t* name) const
{
    SkinUI::CControlUI* control = Find(name);
    return control ? std::wstring(control->GetText().GetData()) : std::wstring();
}

void InstallerWindowTest::Click(const wchar_t* name)
{
    SkinUI::CControlUI* control = Find(name);
    ASSERT_NE(control, nullptr) << "no control";
    // Layout can come later than creation, and an empty rectangle has no point to click.
    ASSERT_TRUE(PumpUntil([control] { return !control->GetRect().IsEmpty(); })) << "never laid out";
    const SkinUI::RectUI rect = control->GetRect();
    // Integer centre: a control spanning 10 to 31 is clicked at 20.
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    plat::test::InjectMouseMove(m_window->GetHWND(), x, y);
    // Each step is drained so hover state is set before the press and the press is handled before
    // the release.
    Drain();
    plat::test::InjectMouseButton(m_window->GetHWND(), plat::kVK_LButton, true, x, y);
    Drain();
    plat::test::InjectMouseButton(m_window->GetHWND(), plat::kVK_LButton, false, x, y);
    Drain();
}

int InstallerWindowTest::ClientHeight() const
{
    plat::Rect client;
    plat::GetClientRect(m_window->GetHWND(), client);
    return client.bottom - client.top;
}

void InstallerWindowTest::AnswerBoxes(std::vector<int> answers)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Replaces any answers still queued; it does not append.
    m_answers = std::move(answers);
}

std::vector<BoxSeen> InstallerWindowTest::Boxes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A copy is returned, so the caller reads it without holding the lock.
    return m_boxes;
}

size_t InstallerWindowTest::BoxCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_boxes.size();
}

std::vector<plat::ShellRequest> InstallerWindowTest::ShellRequests() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_shell;
}

void InstallerWindowTest::SetFolderChoice(plat::FolderBrowserResult result, const std::wstring& folder)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_folderResult = result;
    m_folderChoice = folder;
}

std::wstring InstallerWindowTest::LastBrowserStart() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_browserStart;
}

std::vector<std::string> InstallerWindowTest::LogMessages() const
{
    // Only the most recently opened program's log is read. A missing file gives ReadText no text.
    const std::string work = m_dir.Child("opt/valtrix_down/setup-" + std::to_string(m_programCount));
    std::vector<std::string> messages;
    for (const std::string& record : sktest::SplitLogRecords(ReadText(work + "/Log/valtrix_down.log")))
        messages.push_back(RecordMessage(record));
    return messages;
}

bool InstallerWindowTest::LogHasInOrder(const std::vector<std::string>& expected) const
{
    const std::vector<std::string> messages = LogMessages();
    size_t next = 0;
    // Greedy in-order match. With messages [a, x, b], expected [a, b] passes but [b, a] fails, and
    // an empty list always passes.
    for (const std::string& message : messages) {
        if (next < expected.size() && message == expected[next])
            ++next;
    }
    return next == expected.size();
}

} // namespace installertest
