/*
 * Checks separator dragging on vertical and horizontal layouts by handing mouse events straight to
 * the dragged layout, with no window or message loop. Build makes a 400 x 400 root holding a fixed
 * 100 child, the dragged layout configured from a DragCase and a stretching child, then lays it
 * out; Send turns a coordinate along the axis into a point whose cross coordinate is 50. The
 * table-driven test rebuilds the tree for every case along both axes. The remaining tests cover
 * the limits in immediate mode, the disabled state and cursor flag, the translucent bar that
 * PaintAfter draws, and a layout destroyed in the middle of a drag.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LayoutProbe.h"
#include "platform/Graphics.h"
#include "ui/control/HorizontalLayout.h"
#include "ui/control/VerticalLayout.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"

namespace layouttest {
namespace {

enum class Axis
{
    Vertical,
    Horizontal,
};

// The dragged layout sits in the middle of a stack of three along the axis: 100 before it, itself
// 100 (from 100 to 200), 100 after it. Points and sizes below are along the axis.
struct DragCase
{
    const char* name;
    // Strip thickness: a positive value puts the strip along the end edge and a negative one along
    // the start edge, so with 4 a press at 198 starts a drag and with -4 a press at 101 does.
    int separator;
    // When true the layout's rectangle follows the mouse during the drag instead of only changing
    // on release.
    bool immediate;
    // Limits on the fixed size along the axis; 9999 leaves the size unlimited for these cases.
    int minimum;
    int maximum;
    int press;
    // Offset along the axis from the press to where the mouse moves and is released.
    int move;
    bool dragging;
    // The layout's item rectangle along the axis while the mouse is at press + move, and after release.
    int duringStart;
    int duringEnd;
    // The fixed size after release: 100 plus the move for an end strip, 100 minus the move for a
    // start strip, so a move of -30 on a leading strip gives 130, kept within the limits.
    int fixedAfter;
    int afterStart;
    int afterEnd;
};

// Worked limits: with maximum 120 a move of 60 would give 160, so the size stops at 120 and the
// end at 220; with minimum 80 a move of -60 would give 40, so it is raised to 80 and the end is
// 180.
const DragCase kDragCases[] = {
    {"trailing strip grows", 4, false, 0, 9999, 198, 30, true, 100, 200, 130, 100, 230},
    {"trailing strip shrinks", 4, false, 0, 9999, 198, -30, true, 100, 200, 70, 100, 170},
    {"leading strip grows backwards", -4, false, 0, 9999, 101, -30, true, 100, 200, 130, 70, 200},
    {"kept within the maximum", 4, false, 0, 120, 198, 60, true, 100, 200, 120, 100, 220},
    {"kept within the minimum", 4, false, 80, 9999, 198, -60, true, 100, 200, 80, 100, 180},
    {"immediate mode moves at once", 4, true, 0, 9999, 198, 30, true, 100, 230, 130, 100, 230},
    {"press beside the strip is no drag", 4, false, 0, 9999, 150, 30, false, 100, 200, 100, 100, 200},
    {"strip at the other edge is no drag", -4, false, 0, 9999, 198, 30, false, 100, 200, 100, 100, 200},
};

class SeparatorDragTest : public testing::Test
{
protected:
    void Build(Axis axis, const DragCase& c)
    {
        m_axis = axis;
        if (axis == Axis::Vertical) {
            auto* dragged = new CVerticalLayoutUI;
            // The thickness is written as text, so a negative case passes "-4" through the
            // attribute.
            dragged->SetAttribute(L"sepheight", std::to_wstring(c.separator).c_str());
            dragged->SetFixedHeight(100);
            dragged->SetMinHeight(c.minimum);
            dragged->SetMaxHeight(c.maximum);
            m_root = std::make_unique<CVerticalLayoutUI>();
            m_dragged = dragged;
        } else {
            auto* dragged = new CHorizontalLayoutUI;
            dragged->SetAttribute(L"sepwidth", std::to_wstring(c.separator).c_str());
            dragged->SetFixedWidth(100);
            dragged->SetMinWidth(c.minimum);
            dragged->SetMaxWidth(c.maximum);
            m_root = std::make_unique<CHorizontalLayoutUI>();
            m_dragged = dragged;
        }
        m_dragged->SetAttribute(L"sepimm", c.immediate ? L"true" : L"false");
        auto* before = new CControlUI;
        if (axis == Axis::Vertical)
            before->SetFixedHeight(100);
        else
            before->SetFixedWidth(100);
        m_root->AddChild(before);
        m_root->AddChild(m_dragged);
        // The last child has no fixed size, so it takes what the other two leave of the 400.
        m_root->AddChild(new CControlUI);
        Layout();
    }

    void Layout() { m_root->SetRect({0, 0, 400, 400}, false); }
    void Send(int kind, int along)
    {
        // The cross coordinate 50 lies inside the 400 the dragged layout spans across the axis.
        ControlEvent event =
            MakeEvent(kind, m_axis == Axis::Vertical ? PointUI{50, along} : PointUI{along, 50});
        m_dragged->HandleEvent(event);
    }
    int Start() const
    {
        return m_axis == Axis::Vertical ? m_dragged->GetRect().top : m_dragged->GetRect().left;
    }
    int End() const
    {
        return m_axis == Axis::Vertical ? m_dragged->GetRect().bottom : m_dragged->GetRect().right;
    }
    int Fixed() const
    {
        return m_axis == Axis::Vertical ? m_dragged->GetFixedHeight() : m_dragged->GetFixedWidth();
    }
    // The static_cast relies on m_dragged's concrete type matching m_axis, which Build sets
    // together.
    bool Dragging() const
    {
        if (m_axis == Axis::Vertical)
            return static_cast<CVerticalLayoutUI*>(m_dragged)->IsDraggingSeparator();
        return static_cast<CHorizontalLayoutUI*>(m_dragged)->IsDraggingSeparator();
    }

    Axis m_axis = Axis::Vertical;
    // Assigning a new root in Build deletes the previous one, so each case starts from a fresh
    // tree.
    std::unique_ptr<CContainerUI> m_root;
    // Points into the tree held by m_root and is reassigned along with it in Build.
    CContainerUI* m_dragged = nullptr;
};

TEST_F(SeparatorDragTest, DragMovesTheStripsEdgeWithinTheLimits)
{
    for (Axis axis : {Axis::Vertical, Axis::Horizontal}) {
        for (const DragCase& c : kDragCases) {
            SCOPED_TRACE(std::string(c.name) + (axis == Axis::Vertical ? " vertical" : " horizontal"));
            Build(axis, c);
            Send(EventButtonDown, c.press);
            EXPECT_EQ(Dragging(), c.dragging);
            Send(EventMouseMove, c.press + c.move);
            EXPECT_EQ(Start(), c.duringStart);
            EXPECT_EQ(End(), c.duringEnd);
            Send(EventButtonUp, c.press + c.move);
            // Button-up ends the drag in every case; in the no-drag cases the layout keeps 100 at
            // 100 to 200.
            EXPECT_FALSE(Dragging());
            EXPECT_EQ(Fixed(), c.fixedAfter);
            EXPECT_EQ(Start(), c.afterStart);
            EXPECT_EQ(End(), c.afterEnd);
            // The next layout pass keeps the new size.
            Layout();
            EXPECT_EQ(Fixed(), c.fixedAfter);
            // After the relayout only the length is compared with the fixed size, not the
            // positions the release left.
            EXPECT_EQ(End() - Start(), c.fixedAfter);
        }
    }
}

// With maximum 120 in immediate mode, a move to 290 would ask for 192 and stops at 120 (end 220);
// moving back to 208 asks for 110, under the limit, so the end goes straight to 210 with no dead
// zone.
TEST_F(SeparatorDragTest, MovingBackPastALimitFollowsTheMouseAgainAtOnce)
{
    DragCase c = kDragCases[3];
    c.immediate = true;
    Build(Axis::Vertical, c);
    Send(EventButtonDown, 198);
    Send(EventMouseMove, 290);
    EXPECT_EQ(End(), 220);
    Send(EventMouseMove, 208);
    EXPECT_EQ(End(), 210);
    Send(EventButtonUp, 208);
}

TEST_F(SeparatorDragTest, DisabledLayoutStartsNoDragAndWantsNoCursor)
{
    Build(Axis::Vertical, kDragCases[0]);
    // An enabled layout with a strip asks for the set-cursor flag; disabling it clears every flag,
    // and a press on the strip then starts nothing.
    EXPECT_EQ(m_dragged->GetFlags(), static_cast<unsigned>(FlagSetCursor));
    m_dragged->SetEnabled(false);
    EXPECT_EQ(m_dragged->GetFlags(), 0u);
    Send(EventButtonDown, 198);
    EXPECT_FALSE(Dragging());
    CVerticalLayoutUI plain;
    // A layout without a strip asks for no flags even when enabled.
    EXPECT_EQ(plain.GetFlags(), 0u);
}

TEST_F(SeparatorDragTest, PaintAfterFillsTheDraggedStripTranslucently)
{
    Build(Axis::Vertical, kDragCases[0]);
    // A white 400 x 400 memory bitmap is the paint target, so any bar shows as a darker pixel.
    auto bitmap = plat::CBitmap::CreateDib(400, -400);
    auto dc = plat::CDeviceContext::CreateMemory();
    dc->SelectBitmap(bitmap.get());
    CDrawEngine::FillColor(dc.get(), {0, 0, 400, 400}, 0xFFFFFFFF);
    Send(EventButtonDown, 198);
    // The mouse row 228 is 198 + 30; the bar is drawn there, while row 225 and the strip's old row
    // 198 stay white.
    Send(EventMouseMove, 228);
    m_dragged->PaintAfter(dc.get(), {0, 0, 400, 400});
    // 0xAA of black over white leaves 0x55.
    EXPECT_NEAR(static_cast<int>(bitmap->Pixel(50, 228) & 0xFF), 0x55, 2);
    EXPECT_EQ(bitmap->Pixel(50, 225) | 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_EQ(bitmap->Pixel(50, 198) | 0xFF000000u, 0xFFFFFFFFu);
    Send(EventButtonUp, 228);
    CDrawEngine::FillColor(dc.get(), {0, 0, 400, 400}, 0xFFFFFFFF);
    // After release, repainting the white target with PaintAfter leaves row 228 untouched: no bar
    // remains.
    m_dragged->PaintAfter(dc.get(), {0, 0, 400, 400});
    EXPECT_EQ(bitmap->Pixel(50, 228) | 0xFF000000u, 0xFFFFFFFFu);
}

TEST(SeparatorDragLifeTest, LayoutDestroyedDuringADragLeavesNoPaintAfterBehind)
{
    CWindowManagerUI manager;
    auto* root = new CVerticalLayoutUI;
    // With deferred destroy off, RemoveChild is the step that destroys the dragged layout in this
    // test.
    root->SetDeferDestroy(false);
    manager.SetRootControl(root);
    auto* dragged = new CVerticalLayoutUI;
    root->AddChild(dragged);
    dragged->SetAttribute(L"sepheight", L"4");
    root->SetRect({0, 0, 100, 100}, false);
    // The dragged layout is the only child and fills the 100-high root, so row 98 falls in its
    // 4-pixel strip along the bottom.
    ControlEvent press = MakeEvent(EventButtonDown, {50, 98});
    dragged->HandleEvent(press);
    ASSERT_TRUE(dragged->IsDraggingSeparator());
    root->RemoveChild(dragged);
    // Only the address is compared: the manager must no longer list it.
    EXPECT_FALSE(manager.RemovePostPaintControl(dragged));
}

} // namespace
} // namespace layouttest
