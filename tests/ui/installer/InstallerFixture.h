#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "installer/InstallerWnd.h"
#include "platform/Dialog.h"
#include "platform/FolderBrowser.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace installertest {

// What a branded test program carries in its configuration.
struct ConfigOptions
{
    std::string downloadUrl;
    std::string installUrl = "http://127.0.0.1:9/landing";
    std::string licenceUrl = "http://127.0.0.1:9/licence";
    // STR_GA_HOST; empty sends no hits.
    std::string analyticsHost;
    // The installer's SHA-256 that setup-pack records; empty packs with --no-digest, which it
    // refuses for a plain-http download URL.
    std::string downloadDigest;
    std::string domain = "xx_yy";
    // STR_EXE_NAME; empty gives a name of the test's own, so that parallel runs never meet.
    std::string exeName;
    // A program whose configuration carries no digest whatever its URL: one made by hand or by an
    // older setup-pack, which the program must guard against on its own.
    bool unrecordedDigest = false;
};

// The product program name a test's configuration uses unless it names one.
std::string TestExeName(const sktest::TempDir& dir);

// Brands the built setup program with the staged skin and a configuration of English and Arabic
// made from the staged one; false (with a message) when setup-pack failed.
bool PackSetupProgram(const sktest::TempDir& dir, const ConfigOptions& options, const std::string& output,
                      std::string& message);

// A shell script standing in for the product installer: it writes its arguments, one a line, to
// <folder>/args, waits until <folder>/go exists (or the folder is gone) and exits with exitCode.
std::string FakeInstallerScript(const std::string& folder, int exitCode = 0);

// A small tmpfs volume mounted on a folder for the length of a test (detached again when it ends):
// the only way to get a full or read-only volume that holds even for root.
class ScopedVolume
{
public:
    ScopedVolume(const std::string& folder, const std::string& size, bool readOnly = false);
    ~ScopedVolume();
    ScopedVolume(const ScopedVolume&) = delete;
    ScopedVolume& operator=(const ScopedVolume&) = delete;
    // False (with the reason) when the system does not let this process mount.
    bool Mounted() const { return m_mounted; }
    const std::string& Error() const { return m_error; }

private:
    std::string m_folder;
    std::string m_error;
    bool m_mounted = false;
};

// The message part of a log record, without a "[file:line][function] " prefix.
std::string RecordMessage(const std::string& record);

struct BoxSeen
{
    std::wstring text;
    std::wstring caption;
    uint32_t flags = 0;
};

// One installer window of a branded program, with every outside effect redirected into a
// temporary folder and the dialogs answered by the test.
class InstallerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Packs the program with these options and opens its window in the given UI language.
    void OpenWindow(const ConfigOptions& options, const char* language = "en");

    // Dispatches messages until the condition holds; false after about 30 seconds of real time
    // (the other side is a real server, thread or process).
    bool PumpUntil(const std::function<bool()>& condition);
    // Dispatches everything queued now.
    void Drain();
    // Moves the test clock on and handles the timers that fell due.
    void Advance(uint64_t ms);

    SkinUI::CControlUI* Find(const wchar_t* name) const;
    bool Visible(const wchar_t* name) const;
    bool Selected(const wchar_t* name) const;
    int BarValue() const;
    std::wstring Text(const wchar_t* name) const;
    // A real click (move, press, release) on the control's centre, once it has been laid out.
    void Click(const wchar_t* name);
    int ClientHeight() const;

    // The answers the message box responder gives, in order; when none is left it answers Cancel
    // (or No for a Yes/No box). Every box seen is recorded.
    void AnswerBoxes(std::vector<int> answers);
    std::vector<BoxSeen> Boxes() const;
    size_t BoxCount() const;
    std::vector<plat::ShellRequest> ShellRequests() const;
    void SetFolderChoice(plat::FolderBrowserResult result, const std::wstring& folder);
    // The folder the last chooser was asked to start in.
    std::wstring LastBrowserStart() const;

    std::vector<std::string> LogMessages() const;
    // True when the expected messages appear in the log in this order (others may come between).
    bool LogHasInOrder(const std::vector<std::string>& expected) const;

    std::wstring ProgramFiles() const { return m_dir.WChild("opt") + L"/"; }
    // The installer's second process as this test names it.
    std::wstring SecondProcessName() const;

    sktest::TempDir m_dir;
    CInstallerWnd* m_window = nullptr;

private:
    mutable std::mutex m_lock;
    std::vector<int> m_answers;
    std::vector<BoxSeen> m_boxes;
    std::vector<plat::ShellRequest> m_shell;
    plat::FolderBrowserResult m_folderResult = plat::kFolderBrowser_Cancelled;
    std::wstring m_folderChoice;
    std::wstring m_browserStart;
    int m_programCount = 0;
};

} // namespace installertest
