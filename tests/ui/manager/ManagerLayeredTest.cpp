/*
 * Tests the window manager's per-pixel layered mode against the platform's simulated display,
 * reading pixels back from the frame the platform presents. SetUp writes a two-pixel shape PNG
 * into a temporary folder and makes that folder the resource folder. Each test creates a host,
 * applies window attributes such as layeredimage, installs a probe root, and calls Tick. Tick
 * advances the simulated clock by the layered repaint interval and pumps, because layered repaints
 * follow that clock rather than each invalidation. TearDown puts the process-wide resource folder
 * and layered availability back for the fixtures that run next.
 */
#include "ManagerFixture.h"

#include "support/TempDir.h"

namespace mgrtest {
namespace {

using namespace SkinUI;

// Per-pixel layered windows, with the platform's stand-in for a display that shows them.
class ManagerLayeredTest : public ManagerTest
{
protected:
    // The shape is saved into m_folder and that folder becomes the resource folder, so the
    // relative name shape.png in a layeredimage attribute resolves to it.
    void SetUp() override
    {
        ManagerTest::SetUp();
        plat::test::SetLayeredWindowsAvailable(true);
        // Two pixels stretched over the window: the left half cut out, the right half kept.
        auto shape = plat::CBitmap::CreateDib(2, -1);
        // Pixel 0 has zero alpha and pixel 1 full alpha; stretched over a 200-wide window, x=20
        // falls in the cut-out half and x=180 in the kept half.
        shape->Row(0)[0] = 0x00000000;
        shape->Row(0)[1] = 0xFFFFFFFF;
        shape->MarkDirty();
        ASSERT_TRUE(shape->SaveToPng(m_folder.Child("shape.png")));
        CWindowManagerUI::SetResourceFolder(m_folder.WPath().c_str());
    }
    void TearDown() override
    {
        // The resource folder and layered availability are global settings, so they are reset
        // after the base teardown rather than left to leak into other tests.
        ManagerTest::TearDown();
        CWindowManagerUI::SetResourceFolder(L"");
        plat::test::SetLayeredWindowsAvailable(false);
    }
    // One repaint interval of simulated time plus a pump is what lets pending layered
    // invalidations reach the controls.
    void Tick()
    {
        plat::test::AdvanceClock(kLayeredRepaintMs);
        Pump();
    }
    // Keeps the low 24 colour bits of the last presented frame, dropping alpha; with no frame it
    // returns 0xDEADBEEF, which no masked pixel can equal, so any colour comparison fails.
    uint32_t PixelAt(int x, int y)
    {
        auto frame = plat::test::CapturePresentedFrame(Window());
        return frame ? frame->Pixel(x, y) & 0xFFFFFF : 0xDEADBEEF;
    }

    sktest::TempDir m_folder;
};

// The root paints solid green everywhere, yet the frame is black at x=20 and green at x=180, so
// the shape's alpha and not the controls decides what shows.
TEST_F(ManagerLayeredTest, TheLayeredImageCutsOutTheWindowWhateverTheControlsPainted)
{
    CreateHost(200, 100);
    Manager().ApplyWindowAttribute(L"layeredimage", L"file='shape.png'");
    ASSERT_TRUE(Manager().IsLayered());
    EXPECT_TRUE(plat::GetWindowExStyle(Window()) & plat::kWS_Ex_Layered);
    CProbeBox* root = NewRoot();
    root->color = 0xFF00FF00;
    Install(root);
    Tick();
    ASSERT_GT(root->paints, 0);
    EXPECT_EQ(PixelAt(20, 50), 0x000000u);
    EXPECT_EQ(PixelAt(180, 50), 0x00FF00u);
}

// Two invalidations raised before a plain Pump cause no paint; the next Tick paints once over
// their union, {110,10,120,20} and {150,50,160,60} giving {110,10,160,60}, and showdirty draws no
// outline.
TEST_F(ManagerLayeredTest, InvalidationsAreRepaintedTogetherAtTheNextTickAndNotWhileMinimized)
{
    CreateHost(200, 100);
    Manager().ApplyWindowAttribute(L"showdirty", L"true");
    Manager().ApplyWindowAttribute(L"layeredimage", L"file='shape.png'");
    CProbeBox* root = NewRoot();
    root->color = 0xFF0000FF;
    Install(root);
    Tick();
    const int paints = root->paints;

    Manager().InvalidateArea({110, 10, 120, 20});
    Manager().InvalidateArea({150, 50, 160, 60});
    Pump();
    EXPECT_EQ(root->paints, paints);
    Tick();
    EXPECT_EQ(root->paints, paints + 1);
    EXPECT_EQ(root->GetPaintRect(), (RectUI{110, 10, 160, 60}));
    EXPECT_EQ(PixelAt(110, 10), 0x0000FFu) << "no outline in layered mode";

    // While minimized a tick brings no repaint; after restoring, the pending invalidation is
    // painted once at the following tick.
    plat::ShowWindow(Window(), plat::kSW_Minimize);
    Pump();
    const int minimizedPaints = root->paints;
    Manager().InvalidateArea({120, 20, 130, 30});
    Tick();
    EXPECT_EQ(root->paints, minimizedPaints);
    plat::ShowWindow(Window(), plat::kSW_Restore);
    Tick();
    EXPECT_EQ(root->paints, minimizedPaints + 1);
}

// Layered opacity 128 over an opaque white pixel presents 0x808080: each channel 255 scaled by
// 128/255 gives 128, which is 0x80.
TEST_F(ManagerLayeredTest, LayeredOpacityScalesTheWholeWindow)
{
    CreateHost(200, 100);
    Manager().ApplyWindowAttribute(L"layeredimage", L"file='shape.png'");
    Manager().ApplyWindowAttribute(L"layeredopacity", L"128");
    CProbeBox* root = NewRoot();
    root->color = 0xFFFFFFFF;
    Install(root);
    Tick();
    Tick();
    EXPECT_EQ(PixelAt(180, 50), 0x808080u);
}

// Each case gives the expected answer before and after layered mode; results start at -5 so an
// untouched result shows. kWM_NcActivate answers 1 for wParam 0 and 0 for wParam 1, and once
// minimized it is left unhandled.
TEST_F(ManagerLayeredTest, ALayeredWindowAnswersTheNonClientMessagesItself)
{
    CreateHost();
    struct Case
    {
        plat::Uint message;
        plat::WParam wParam;
        bool plainHandled;
        bool layeredHandled;
        plat::LResult layeredResult;
    };
    const Case cases[] = {
        {plat::kWM_NcCalcSize, 0, false, true, 0},
        {plat::kWM_NcPaint, 1, false, true, 0},
        {plat::kWM_NcActivate, 0, false, true, 1},
        {plat::kWM_NcActivate, 1, false, true, 0},
    };
    for (const Case& c : cases) {
        plat::LResult result = -5;
        EXPECT_EQ(Manager().HandleWindowMessage(c.message, c.wParam, 0, result), c.plainHandled) << c.message;
    }
    Manager().SetLayeredMode(true);
    for (const Case& c : cases) {
        plat::LResult result = -5;
        EXPECT_EQ(Manager().HandleWindowMessage(c.message, c.wParam, 0, result), c.layeredHandled)
            << c.message;
        EXPECT_EQ(result, c.layeredResult) << c.message;
    }
    plat::ShowWindow(Window(), plat::kSW_Minimize);
    plat::LResult result = -5;
    EXPECT_FALSE(Manager().HandleWindowMessage(plat::kWM_NcActivate, 0, 0, result));
}

// With layered mode off again the layered extended style is gone, and a plain Pump, with no Tick,
// presents the full green root.
TEST_F(ManagerLayeredTest, TurningLayeredModeOffGivesAPlainWindowAgain)
{
    CreateHost(200, 100);
    Manager().SetLayeredMode(true);
    ASSERT_TRUE(Manager().IsLayered());
    Manager().SetLayeredMode(false);
    EXPECT_FALSE(Manager().IsLayered());
    EXPECT_FALSE(plat::GetWindowExStyle(Window()) & plat::kWS_Ex_Layered);
    CProbeBox* root = NewRoot();
    root->color = 0xFF00FF00;
    Install(root);
    Pump();
    EXPECT_EQ(PixelAt(20, 50), 0x00FF00u);
}

} // namespace
} // namespace mgrtest
