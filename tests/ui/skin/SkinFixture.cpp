/*
 * Implements the shipped-skin fixture. SetUp switches the platform to a manual clock, clears input
 * and any shared resources left from an earlier test, and points the window manager at the staged
 * assets folder. It also installs hooks that count message boxes and skin failures instead of
 * letting them stop the process. Open builds the window from a skin file, asserts that the root
 * was built with no failure or box, hides the start button, then shows and sizes the window.
 * Resize and Repaint pump the message queue so layout and painting finish before any check.
 * TearDown destroys the window, removes the hooks and releases shared resources again.
 */
#include "SkinFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Dialog.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "support/PinnedFonts.h"
#include "ui/core/ResourceImage.h"
#include "ui/core/WindowManager.h"

// fontconfig keeps its parsed configuration for the life of the process on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads this list, one pattern per line, and does not report leaks whose stacks
    // match these libraries.
    return "leak:libfontconfig.so\nleak:libSDL2\n";
}

namespace skintest {

namespace {

using SkinUI::CStringUI;
using SkinUI::CWindowManagerUI;

// One instance for the whole test program, built before any test runs and kept until the process
// ends.
const sktest::CPinnedFonts g_pinnedFonts;

void PumpMessages()
{
    plat::Msg msg;
    // The guard caps one pump at 10000 messages, so a window that keeps posting cannot hang the
    // test; messages that PreTranslate handles are not dispatched.
    for (int guard = 0; guard < 10000 && plat::PeekMessage(msg, nullptr, 0, 0, plat::kPM_Remove); ++guard) {
        if (CWindowManagerUI::PreTranslate(msg))
            continue;
        plat::TranslateMessage(msg);
        plat::DispatchMessage(msg);
    }
}

std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again: "A" replaced by "AA" in "A" gives "AA".
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::wstring Widen(const std::string& text)
{
    return CStringUI::FromUtf8(text.c_str()).ToStdWString();
}

void ReleaseSharedResources()
{
    // This runs in both SetUp and TearDown, so no test sees images, fonts or default attributes
    // cached by another test.
    CWindowManagerUI::SetSkinArchive(L"", true);
    CWindowManagerUI::SetResourceFolder(L"");
    CWindowManagerUI manager;
    manager.ReleaseImages(true);
    manager.ReleaseFonts(true);
    manager.ReleaseDefaultAttributes(true);
}

} // namespace

void ShippedSkinTest::SetUp()
{
    plat::test::UseManualClock(true);
    plat::test::ResetInput();
    ReleaseSharedResources();
    // The trailing slash matters because resource paths are appended directly to this folder.
    CWindowManagerUI::SetResourceFolder(Widen(SK_STAGED_ASSETS_DIR "/").c_str());
    // Every message box is answered OK and counted; Open expects the count to stay at 0.
    plat::test::SetMessageBoxResponder([this](const plat::MessageBoxRequest&) {
        ++m_messageBoxes;
        return plat::kID_Ok;
    });
    // A skin failure only bumps a counter here, so a broken skin fails an expectation instead of
    // ending the test run.
    SkinUI::test::SetSkinFailureExit([this](int) { ++m_skinFailures; });
}

void ShippedSkinTest::TearDown()
{
    // The native window is destroyed only if creation produced one.
    if (m_window && m_window->GetHWND() != nullptr)
        plat::DestroyWindow(m_window->GetHWND());
    m_window.reset();
    SkinUI::test::SetSkinFailureExit({});
    plat::test::SetMessageBoxResponder({});
    plat::test::ResetInput();
    ReleaseSharedResources();
    plat::test::UseManualClock(false);
}

void ShippedSkinTest::Open(const Direction& direction, int width, int height)
{
    m_direction = direction;
    m_window = std::make_unique<CShippedSkinWnd>(direction.skinFile);
    // Creating the native popup window is what builds the skin, so the root check below follows
    // directly.
    ASSERT_NE(m_window->CreateNative(nullptr, L"", plat::kWS_Popup, 0, 0, 0, width, height, 0), nullptr);
    ASSERT_NE(m_window->Manager().GetRoot(), nullptr) << "the shipped skin did not build";
    EXPECT_EQ(m_skinFailures, 0);
    EXPECT_EQ(m_messageBoxes, 0);
    // The installer's first state: the home page with only the install button.
    if (SkinUI::CControlUI* start = Find(L"btn_start"))
        start->SetVisible(false);
    m_window->ShowNative(true, true);
    // Resizing after showing makes the window lay out and paint at exactly the requested client
    // size.
    Resize(width, height);
}

void ShippedSkinTest::Resize(int width, int height)
{
    m_window->ResizeClientArea(width, height);
    Repaint();
    plat::Rect client;
    ASSERT_TRUE(plat::GetClientRect(m_window->GetHWND(), client));
    ASSERT_EQ(client.Width(), width);
    ASSERT_EQ(client.Height(), height);
}

void ShippedSkinTest::Repaint()
{
    PumpMessages();
    // The first pump clears the queue, then the whole window is invalidated and the second pump
    // delivers the resulting paint.
    plat::InvalidateRect(m_window->GetHWND(), nullptr, false);
    PumpMessages();
}

SkinUI::CControlUI* ShippedSkinTest::Find(const wchar_t* name)
{
    return m_window->Manager().ControlByName(name);
}

std::string ShippedSkinTest::LanguageFolder() const
{
    return std::string(SK_STAGED_ASSETS_DIR "/config/") + m_direction.language;
}

std::wstring ShippedSkinTest::Text(const wchar_t* key) const
{
    const std::wstring config = Widen(SK_STAGED_ASSETS_DIR "/config/");
    const std::wstring product = config + L"productInfo.ini";
    // A missing key yields the empty default, which SetText in the golden test reports as a
    // failure.
    std::wstring text =
        plat::GetProfileString(Widen(LanguageFolder() + "/text.ini"), L"LANSTR", key, L"", 4096);
    // The placeholders are replaced in the order PRODUCT, COLOR, BRAND; for example "Install
    // PRODUCT" becomes "Install " followed by STR_PRODUCT_NAME from productInfo.ini.
    text = ReplaceAll(text, L"PRODUCT",
                      plat::GetProfileString(product, L"PRODUCT", L"STR_PRODUCT_NAME", L"", 4096));
    text = ReplaceAll(text, L"COLOR",
                      plat::GetProfileString(product, L"PRODUCT", L"STR_LISENCE_COLOR", L"", 4096));
    return ReplaceAll(text, L"BRAND",
                      plat::GetProfileString(product, L"PRODUCT", L"STR_BRAND_NAME", L"", 4096));
}

std::pair<int, int> SizeOf(const SkinUI::CControlUI& control)
{
    const SkinUI::RectUI& rect = control.GetRect();
    // For example, a rect from 1 to 649 across and 1 to 38 down gives 648 by 37; a hidden panel
    // gives a height of 0.
    return {rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace skintest
