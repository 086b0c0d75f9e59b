/*
 * Runs layouts inside a real headless popup window, so focus handling and separator dragging are
 * checked through message dispatch, painting and presented pixels rather than through direct calls
 * alone. CHostWnd hands each message to its CWindowManagerUI before the base window sees it. The
 * fixture creates a 200 x 150 popup, binds the manager to its handle and shows it. A test installs
 * a root with Show, then alternates injected input or direct calls with Repaint, which drains the
 * queue, paints and drains again; At reads one pixel of the last presented frame.
 * SeparatorWindowTest builds a column on top of the same fixture and adds mouse helpers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LayoutProbe.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "ui/control/HorizontalLayout.h"
#include "ui/control/TabLayout.h"
#include "ui/control/VerticalLayout.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

// fontconfig and SDL keep what they load for the life of the process on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libSDL2\n";
}

namespace layouttest {
namespace {

// A headless window whose messages go through a window manager first.
class CHostWnd : public CWindowWnd
{
public:
    const wchar_t* ClassName() const override { return L"LayoutTestHost"; }
    // The manager gets the first look at every message; when it reports the message handled, its
    // result is returned and the base window's handling is skipped.
    plat::LResult OnMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam) override
    {
        plat::LResult result = 0;
        if (manager.HandleWindowMessage(message, wParam, lParam, result))
            return result;
        return CWindowWnd::OnMessage(message, wParam, lParam);
    }

    // Bound to the native handle in SetUp, which can only happen after CreateNative has produced
    // that handle.
    CWindowManagerUI manager;
};

class LayoutWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The manual clock is switched back off in TearDown; clearing input first gives every test
        // the same starting input state.
        plat::test::UseManualClock(true);
        plat::test::ResetInput();
        // A null handle stops the fixture here, so no test body runs against a missing window; the
        // popup is 200 x 150 at the origin, which the expected rectangles below rely on.
        ASSERT_NE(m_host.CreateNative(nullptr, L"layout", plat::kWS_Popup, 0, 0, 0, 200, 150, 0), nullptr);
        m_host.manager.BindWindow(m_host.GetHWND());
        m_host.ShowNative(true, true);
    }
    void TearDown() override
    {
        // Draining after DestroyWindow dispatches what the destruction queued before the clock is
        // switched back.
        plat::DestroyWindow(m_host.GetHWND());
        Drain();
        plat::test::UseManualClock(false);
    }

    void Show(CControlUI* root)
    {
        // Repaint right after setting the root lets the first layout and paint run before the test
        // looks at rectangles.
        m_host.manager.SetRootControl(root);
        Repaint();
    }
    // Dispatches what is queued, then paints what is invalid.
    void Repaint()
    {
        Drain();
        plat::UpdateWindow(m_host.GetHWND());
        Drain();
    }
    // A deferred focus move waits for a paint pass that finds no layout pending, so two passes run.
    void RepaintTwice()
    {
        for (int pass = 0; pass < 2; ++pass) {
            // Invalidating the whole client area makes UpdateWindow paint even when nothing
            // changed since the last pass.
            plat::InvalidateRect(m_host.GetHWND(), nullptr, false);
            Repaint();
        }
    }
    void Drain()
    {
        plat::Msg msg;
        while (plat::PeekMessage(msg, nullptr, 0, 0, plat::kPM_Remove)) {
            // A quit message ends the drain without being dispatched, leaving anything behind it
            // in the queue.
            if (msg.message == plat::kWM_Quit)
                break;
            plat::TranslateMessage(msg);
            plat::DispatchMessage(msg);
        }
    }
    uint32_t At(int x, int y)
    {
        auto frame = plat::test::CapturePresentedFrame(m_host.GetHWND());
        // Alpha is forced to 0xFF so comparisons ignore it; with no presented frame the result is
        // 0, which no forced-opaque pixel can equal.
        return frame ? frame->Pixel(x, y) | 0xFF000000u : 0;
    }

    CHostWnd m_host;
};

TEST_F(LayoutWindowTest, SelectTabMovesTheFocusOnToTheNewPagesFirstTabStop)
{
    // Page 0 holds one tab stop; page 1 has a label that is no tab stop, then a tab stop below it.
    auto* tab = new CTabLayoutUI;
    auto* home = new CVerticalLayoutUI;
    auto* homeButton = new CProbeUI;
    homeButton->tabStop = true;
    homeButton->SetFixedHeight(20);
    auto* progress = new CVerticalLayoutUI;
    auto* label = new CProbeUI;
    label->SetFixedHeight(20);
    auto* progressButton = new CProbeUI;
    progressButton->tabStop = true;
    progressButton->SetFixedHeight(20);
    tab->AddChild(home);
    tab->AddChild(progress);
    home->AddChild(homeButton);
    progress->AddChild(label);
    progress->AddChild(progressButton);
    Show(tab);
    RepaintTwice();
    // After the first two paint passes the focus has gone to page 0's only tab stop.
    EXPECT_EQ(m_host.manager.FocusedControl(), homeButton);

    EXPECT_TRUE(tab->SelectTab(1));
    // Right after the switch the focus sits on the new page itself; the move to its tab stop waits
    // for the paint passes.
    EXPECT_EQ(m_host.manager.FocusedControl(), progress);
    RepaintTwice();
    EXPECT_EQ(m_host.manager.FocusedControl(), progressButton);
    // The label above is 20 high, so the button spans rows 20 to 40 across the full width of 200.
    EXPECT_EQ(progressButton->GetRect(), (RectUI{0, 20, 200, 40}));
    // The old page's button is either never laid out or hidden, so it cannot hold focus or show.
    EXPECT_TRUE(homeButton->GetRect().IsZero() || !homeButton->IsVisible());
}

// A column whose top layout, 50 high, has a separator strip of 4 pixels along its bottom edge, above
// a layout that takes the rest.
class SeparatorWindowTest : public LayoutWindowTest
{
protected:
    // The strip thickness 4 sits along the bottom of the 50-high top layout, covering rows 46 to
    // 50; white above and green below let the pixel checks tell the two layouts and the drag bar
    // apart.
    void SetUp() override
    {
        LayoutWindowTest::SetUp();
        m_top->SetFixedHeight(50);
        m_top->SetAttribute(L"sepheight", L"4");
        m_top->SetBkColor(0xFFFFFFFF);
        m_rest->SetBkColor(0xFF00FF00);
        m_root->AddChild(m_top);
        m_root->AddChild(m_rest);
        auto* content = new CControlUI;
        content->SetFixedHeight(20);
        m_top->AddChild(content);
        Show(m_root);
        // Stops the derived fixture when the top layout is not at its fixed 50, since every
        // coordinate in the tests depends on it.
        ASSERT_EQ(m_top->GetRect(), (RectUI{0, 0, 200, 50}));
    }

    void Press(int x, int y)
    {
        plat::test::InjectMouseButton(m_host.GetHWND(), plat::kVK_LButton, true, x, y);
    }
    void Release(int x, int y)
    {
        plat::test::InjectMouseButton(m_host.GetHWND(), plat::kVK_LButton, false, x, y);
    }
    void MoveTo(int x, int y) { plat::test::InjectMouseMove(m_host.GetHWND(), x, y); }

    // Created with the fixture and attached to the tree in SetUp.
    CVerticalLayoutUI* m_root = new CVerticalLayoutUI;
    CVerticalLayoutUI* m_top = new CVerticalLayoutUI;
    CVerticalLayoutUI* m_rest = new CVerticalLayoutUI;
};

TEST_F(SeparatorWindowTest, DraggingTheStripShowsABarAndResizesOnRelease)
{
    // Row 48 lies in the strip, so hovering there asks for the vertical resize cursor.
    MoveTo(100, 48);
    Repaint();
    EXPECT_EQ(plat::GetCursor(), plat::kIDC_SizeNS);
    Press(100, 48);
    Repaint();
    EXPECT_TRUE(m_top->IsDraggingSeparator());
    // Moving 30 down from 48 while the button is held drags the strip.
    MoveTo(100, 78);
    Repaint();
    // The layouts stay where they were while the translucent bar follows the mouse.
    EXPECT_EQ(m_top->GetRect(), (RectUI{0, 0, 200, 50}));
    // The fixed height already reads 50 + 30 = 80 during the drag, though the rectangle waits for
    // release.
    EXPECT_EQ(m_top->GetFixedHeight(), 80);
    // The bar at the mouse row is darker than both the green and white, so its low byte falls
    // under 0x80; row 90, below the bar, stays green.
    const uint32_t bar = At(100, 78);
    EXPECT_NE(bar, 0xFF00FF00u);
    EXPECT_LT(bar & 0xFF, 0x80u);
    EXPECT_EQ(At(100, 90), 0xFF00FF00u);

    Release(100, 78);
    Repaint();
    EXPECT_FALSE(m_top->IsDraggingSeparator());
    // On release the top layout takes its new height of 80 and the rest takes rows 80 to 150.
    EXPECT_EQ(m_top->GetRect(), (RectUI{0, 0, 200, 80}));
    EXPECT_EQ(m_rest->GetRect(), (RectUI{0, 80, 200, 150}));
    EXPECT_EQ(At(100, 78), 0xFFFFFFFFu);
}

TEST_F(SeparatorWindowTest, PressOutsideTheStripStartsNoDrag)
{
    // Row 30 is inside the top layout but above the strip at rows 46 to 50, so no drag starts and
    // the later move and release change nothing.
    Press(100, 30);
    Repaint();
    EXPECT_FALSE(m_top->IsDraggingSeparator());
    MoveTo(100, 60);
    Release(100, 60);
    Repaint();
    EXPECT_EQ(m_top->GetRect(), (RectUI{0, 0, 200, 50}));
}

} // namespace
} // namespace layouttest
