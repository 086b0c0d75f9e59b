/*
 * Tests the manager's paint path on a plain window. The first paint lays the root out to the
 * client area and raises windowinit, later paints cover only invalid areas, and relayout requests
 * made during a pass are handled within it. Pixels are checked through the platform's presented
 * frame. Direct calls to HandleWindowMessage check kWM_EraseBkgnd and kWM_PrintClient, and
 * RenderToBitmap is checked for a cropped render, a stop control and a colour filter.
 */
#include "ManagerFixture.h"

namespace mgrtest {
namespace {

// Returns the 24-bit colour at x,y in the window's last presented frame, or 0xDEADBEEF, which no
// masked value can equal, when nothing was presented.
uint32_t PixelAt(plat::WindowHandle window, int x, int y)
{
    auto frame = plat::test::CapturePresentedFrame(window);
    return frame ? frame->Pixel(x, y) & 0xFFFFFF : 0xDEADBEEF;
}

class ManagerPaintTest : public ManagerTest
{
};

// windowinit is recorded with zero paints so far, so it comes before the root's first paint. A
// later full repaint adds no second windowinit.
TEST_F(ManagerPaintTest, FirstPaintLaysOutToTheClientAndRaisesWindowInitOnceBeforePainting)
{
    CreateHost(200, 100);
    CProbeBox* root = NewRoot();
    Install(root);
    Pump();
    ASSERT_EQ(m_journal.NoteTypes(), std::vector<CStringUI>{L"windowinit"});
    EXPECT_EQ(m_journal.notes[0].sender, root);
    EXPECT_EQ(m_journal.notes[0].paintsSoFar, 0);
    EXPECT_EQ(root->GetRect(), (RectUI{0, 0, 200, 100}));
    EXPECT_GT(root->paints, 0);

    plat::InvalidateRect(Window(), nullptr, false);
    Pump();
    EXPECT_EQ(m_journal.notes.size(), 1u);
}

// The centre starts as the default probe root paints it, white here; with the root removed, a full
// invalidation paints that point black.
TEST_F(ManagerPaintTest, WithoutARootTheInvalidAreaIsPaintedBlack)
{
    CreateHost(120, 80);
    CProbeBox* root = NewRoot();
    Install(root);
    Pump();
    ASSERT_EQ(PixelAt(Window(), 60, 40), 0xFFFFFFu);

    Manager().SetRootControl(nullptr);
    plat::InvalidateRect(Window(), nullptr, false);
    Pump();
    EXPECT_EQ(PixelAt(Window(), 60, 40), 0x000000u);
}

// Sending kWM_Paint directly with no invalid area leaves the shared paint count unchanged.
TEST_F(ManagerPaintTest, APaintWithNothingInvalidPaintsNothing)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    Install(root);
    Pump();
    const int paints = m_journal.paints;
    plat::SendMessage(Window(), plat::kWM_Paint, 0, 0);
    EXPECT_EQ(m_journal.paints, paints);
}

// The child asks for one relayout during its first paint, which gives exactly one extra pass and a
// paint count of 2. A further pump adds nothing, so the request does not repeat.
TEST_F(ManagerPaintTest, ARelayoutAskedForWhilePaintingGivesExactlyOneMorePass)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* child = root->Add(new CProbeControl(m_journal, L"child"), {10, 10, 50, 50});
    child->relayoutsWhilePainting = 1;
    Install(root);
    Pump();
    EXPECT_EQ(child->paints, 2);
    Pump();
    EXPECT_EQ(child->paints, 2);
}

// Only left's layout count rises after its RequestLayout; root and right keep theirs, so the
// relayout is not run from the top of the tree.
TEST_F(ManagerPaintTest, ARelayoutVisitsOnlyTheControlsThatAskedForOne)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* left = root->Add(new CProbeBox(m_journal, L"left"), {0, 0, 100, 100});
    auto* right = root->Add(new CProbeBox(m_journal, L"right"), {100, 0, 200, 100});
    Install(root);
    Pump();
    const int rootLayouts = root->layouts;
    const int rightLayouts = right->layouts;
    const int leftLayouts = left->layouts;

    left->RequestLayout();
    Pump();
    EXPECT_EQ(left->layouts, leftLayouts + 1);
    EXPECT_EQ(root->layouts, rootLayouts);
    EXPECT_EQ(right->layouts, rightLayouts);
}

// The invalidated area {20,30,60,70} gets a red 0xDC0000 outline on its edge pixels, up to the
// last inside pixel (59,69), while the middle keeps the root's green.
TEST_F(ManagerPaintTest, ShowDirtyOutlinesEachPaintedRectangleInRed)
{
    CreateHost(200, 100);
    Manager().ApplyWindowAttribute(L"showdirty", L"true");
    CProbeBox* root = NewRoot();
    root->color = 0xFF00FF00;
    Install(root);
    Pump();
    const plat::Rect area{20, 30, 60, 70};
    plat::InvalidateRect(Window(), &area, false);
    Pump();
    EXPECT_EQ(PixelAt(Window(), 20, 30), 0xDC0000u);
    EXPECT_EQ(PixelAt(Window(), 59, 69), 0xDC0000u);
    EXPECT_EQ(PixelAt(Window(), 40, 50), 0x00FF00u);
}

// The message is reported handled with result 1, and no erasing is done before the paint.
TEST_F(ManagerPaintTest, EraseBackgroundIsAnsweredWithoutErasing)
{
    CreateHost();
    plat::LResult result = 0;
    EXPECT_TRUE(Manager().HandleWindowMessage(plat::kWM_EraseBkgnd, 0, 0, result));
    EXPECT_EQ(result, 1);
}

// The manager paints the tree into the context passed as wParam but returns false, so the message
// still goes to default processing. The blue root shows at (50,30) of the bitmap.
TEST_F(ManagerPaintTest, PrintClientPaintsTheTreeIntoTheGivenContextAndLeavesTheMessageToTheSystem)
{
    CreateHost(100, 60);
    CProbeBox* root = NewRoot();
    root->color = 0xFF0000FF;
    Install(root);
    Pump();
    auto bitmap = plat::CBitmap::CreateDib(100, -60);
    auto dc = plat::CDeviceContext::CreateMemory();
    dc->SelectBitmap(bitmap.get());
    plat::LResult result = 0;
    EXPECT_FALSE(Manager().HandleWindowMessage(plat::kWM_PrintClient,
                                               reinterpret_cast<plat::WParam>(dc.get()), 0x14, result));
    dc->SelectBitmap(nullptr);
    EXPECT_EQ(bitmap->Pixel(50, 30) & 0xFFFFFF, 0x0000FFu);
}

// Rendering {40,10,60,20} gives a 20 by 10 bitmap whose (0,0) is window point (40,10), on the blue
// root, and whose (15,5) is (55,15), inside the red child at x 50 to 100. With child as the stop
// control that point stays blue, so child is not painted. A nonzero filter colour covers the
// result, here green.
TEST_F(ManagerPaintTest, RenderToBitmapPaintsTheRectangleAndLaysTheFilterOverIt)
{
    CreateHost(100, 60);
    CProbeBox* root = NewRoot();
    root->color = 0xFF0000FF;
    auto* child = root->Add(new CProbeControl(m_journal, L"child"), {50, 0, 100, 60});
    child->color = 0xFFFF0000;
    Install(root);
    Pump();
    auto plain = SkinUI::CWindowManagerUI::RenderToBitmap(&Manager(), {40, 10, 60, 20}, nullptr, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Width(), 20);
    EXPECT_EQ(plain->Height(), 10);
    EXPECT_EQ(plain->Pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(plain->Pixel(15, 5) & 0xFFFFFF, 0xFF0000u);

    auto stopped = SkinUI::CWindowManagerUI::RenderToBitmap(&Manager(), {40, 10, 60, 20}, child, 0);
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(stopped->Pixel(15, 5) & 0xFFFFFF, 0x0000FFu);

    auto filtered =
        SkinUI::CWindowManagerUI::RenderToBitmap(&Manager(), {40, 10, 60, 20}, nullptr, 0xFF00FF00);
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(filtered->Pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
}

// A shape that fails to load leaves layered mode off but keeps the attribute's text, and the
// window paints the root normally.
TEST_F(ManagerPaintTest, ALayeredImageThatCannotLoadIsKeptAndTheWindowPaintsPlainly)
{
    CreateHost();
    Manager().ApplyWindowAttribute(L"layeredimage", L"file='nothing.png'");
    EXPECT_FALSE(Manager().IsLayered());
    EXPECT_EQ(Manager().GetLayeredImage().description, L"file='nothing.png'");
    CProbeBox* root = NewRoot();
    root->color = 0xFF00FF00;
    Install(root);
    Pump();
    EXPECT_EQ(PixelAt(Window(), 10, 10), 0x00FF00u);
}

// opacity gives the window the layered extended style but does not turn on layered mode, so
// IsLayered stays false.
TEST_F(ManagerPaintTest, OpacityIsStoredAndGivesTheWindowTheLayeredStyle)
{
    CreateHost();
    Manager().ApplyWindowAttribute(L"opacity", L"128");
    EXPECT_EQ(Manager().GetOpacity(), 128);
    EXPECT_FALSE(Manager().IsLayered());
    EXPECT_TRUE(plat::GetWindowExStyle(Window()) & plat::kWS_Ex_Layered);
}

} // namespace
} // namespace mgrtest
