/*
 * Tests how a control reports the area it needs repainted and when it asks its parent for a new
 * layout. Each test compares the fixture's UpdateRect() with an expected rectangle, calling
 * Validate() first so that only what follows is measured. Later groups cover size listeners that
 * call SetRect again, and the placement of an overlay after the control it belongs to is moved.
 */
#include <gtest/gtest.h>

#include "ControlFixture.h"

namespace {

using namespace SkinUI;
using controltest::ControlWindowTest;

// A parent in the middle of the window with a child that reaches past its right and bottom edges.
class ControlInvalidate : public ControlWindowTest
{
protected:
    // The child spans x 100..180 and y 50..95 against the parent's 150 right and 80 bottom, so
    // every repaint of it is cut by the parent. Validate leaves each test with nothing pending.
    void SetUp() override
    {
        ControlWindowTest::SetUp();
        m_parent = Attach({50, 20, 150, 80});
        m_child = Attach({100, 50, 180, 95}, m_parent);
        Validate();
    }

    CControlUI* m_parent = nullptr;
    CControlUI* m_child = nullptr;
};

TEST_F(ControlInvalidate, InvalidateIsClippedByEveryAncestor)
{
    m_child->Invalidate();
    // The child rectangle is intersected with the parent: left 100, top 50, right min(180, 150) =
    // 150, bottom min(95, 80) = 80.
    EXPECT_EQ(UpdateRect(), (RectUI{100, 50, 150, 80}));
}

TEST_F(ControlInvalidate, NothingIsInvalidatedOutsideAnAncestorOrWhileInvisible)
{
    // x 160..180 starts right of the parent's right edge at 150, so the clipped area is empty.
    m_child->SetRect({160, 50, 180, 95}, false);
    m_child->Invalidate();
    EXPECT_EQ(UpdateRect(), RectUI{});

    m_child->SetRect({100, 50, 180, 95}, false);
    // Only the ancestor flag is cleared here; the child's own visible flag stays set.
    m_child->SetParentVisible(false);
    m_child->Invalidate();
    EXPECT_EQ(UpdateRect(), RectUI{});
}

TEST_F(ControlInvalidate, SetRectInvalidatesTheOldAndTheNewPlace)
{
    m_child->SetRect({60, 30, 70, 40}, false);
    Validate();
    m_child->SetRect({80, 30, 90, 45}, true);
    // The union of the old (60, 30, 70, 40) and the new (80, 30, 90, 45) place lies wholly inside
    // the parent, so nothing is clipped.
    EXPECT_EQ(UpdateRect(), (RectUI{60, 30, 90, 45}));

    Validate();
    // With false as the second argument the move repaints neither place.
    m_child->SetRect({100, 30, 110, 45}, false);
    EXPECT_EQ(UpdateRect(), RectUI{});

    m_child->SetVisible(false);
    Validate();
    // A control hidden by its own flag repaints nothing even when asked to.
    m_child->SetRect({60, 30, 70, 40}, true);
    EXPECT_EQ(UpdateRect(), RectUI{});
}

TEST_F(ControlInvalidate, SetRectUnderAHiddenAncestorInvalidatesNothing)
{
    m_parent->SetVisible(false);
    Validate();
    // The child still counts itself visible, so the empty result comes from the hidden ancestor
    // alone.
    ASSERT_TRUE(m_child->IsVisible());
    m_child->SetRect({60, 30, 70, 40}, true);
    EXPECT_EQ(UpdateRect(), RectUI{});
}

TEST_F(ControlInvalidate, OffsetInvalidatesBothPlacesOnlyWithAManager)
{
    CControlUI detached;
    detached.SetRect({60, 30, 70, 40}, false);
    // A control with no manager still moves, by (10, 5), but has nowhere to report a repaint.
    detached.Offset(10, 5, true);
    EXPECT_EQ(detached.GetRect(), (RectUI{70, 35, 80, 45}));
    EXPECT_EQ(UpdateRect(), RectUI{});

    m_child->SetRect({60, 30, 70, 40}, false);
    Validate();
    m_child->Offset(10, 5, false);
    EXPECT_EQ(UpdateRect(), RectUI{});
    m_child->Offset(10, 5, true);
    // The first offset moved the child quietly to (70, 35, 80, 45); this one moves it to (80, 40,
    // 90, 50), and the union of both is (70, 35, 90, 50).
    EXPECT_EQ(UpdateRect(), (RectUI{70, 35, 90, 50}));
}

// ---- Layout requests ----------------------------------------------------------------------------------

TEST_F(ControlInvalidate, SetRectClearsTheLayoutRequestAndRequestLayoutSetsIt)
{
    EXPECT_FALSE(m_child->IsUpdateNeeded());
    m_child->RequestLayout();
    EXPECT_TRUE(m_child->IsUpdateNeeded());
    EXPECT_TRUE(m_manager->IsRelayoutRequested());
    // RequestLayout also repaints the child's visible part, the same clipped rectangle as in the
    // first test.
    EXPECT_EQ(UpdateRect(), (RectUI{100, 50, 150, 80}));

    m_child->SetRect(m_child->GetRect(), false);
    EXPECT_FALSE(m_child->IsUpdateNeeded());
    m_child->SetVisible(false);
    m_child->SetRect(m_child->GetRect(), false);
    m_child->RequestLayout();
    // A hidden control neither keeps nor gains the request.
    EXPECT_FALSE(m_child->IsUpdateNeeded());
}

// A setter asks for a layout only when the value changes what the parent lays out. Setting
// minwidth 0, maxheight 9999 or float false repeats the current value, and a negative width
// changes nothing.
TEST_F(ControlInvalidate, SizeSettersAskTheParentForALayout)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* value;
        bool relayout;
    };
    // The child starts with minimum 0 and maximum 9999.
    const Case cases[] = {
        {L"width", L"0", true},         {L"height", L"0", true},        {L"minwidth", L"0", false},
        {L"minwidth", L"5", true},      {L"maxheight", L"9999", false}, {L"maxheight", L"50", true},
        {L"padding", L"0,0,0,0", true}, {L"float", L"false", false},    {L"float", L"true", true},
        {L"width", L"-5", false},
    };
    for (const Case& c : cases) {
        // SetRect with an unchanged rectangle clears the parent's request before each case, as the
        // previous test shows.
        m_parent->SetRect(m_parent->GetRect(), false);
        ASSERT_FALSE(m_parent->IsUpdateNeeded());
        m_child->SetAttribute(c.name, c.value);
        EXPECT_EQ(m_parent->IsUpdateNeeded(), c.relayout) << c.name << L"=" << c.value;
    }
}

TEST_F(ControlInvalidate, ShowingOrHidingAsksTheParentForALayout)
{
    m_parent->SetRect(m_parent->GetRect(), false);
    m_child->SetVisible(true);
    // The child is already visible, so showing it again asks for nothing.
    EXPECT_FALSE(m_parent->IsUpdateNeeded());
    m_child->SetVisible(false);
    EXPECT_TRUE(m_parent->IsUpdateNeeded());

    // Already hidden by an ancestor: its own flag changes nothing that is seen.
    m_child->SetVisible(true);
    m_child->SetParentVisible(false);
    m_parent->SetRect(m_parent->GetRect(), false);
    m_child->SetVisible(false);
    EXPECT_FALSE(m_parent->IsUpdateNeeded());
}

TEST_F(ControlInvalidate, AppearanceSettersRepaintOnlyOnChange)
{
    // The first colour change repaints the child's clipped rectangle, (100, 50, 150, 80).
    m_child->SetBkColor(0xFFFF0000);
    EXPECT_EQ(UpdateRect(), (RectUI{100, 50, 150, 80}));
    Validate();
    m_child->SetBkColor(0xFFFF0000);
    m_child->SetText(L"");
    m_child->SetEnabled(true);
    // The same colour, an empty text and enabled true leave nothing to repaint.
    EXPECT_EQ(UpdateRect(), RectUI{});
    m_child->SetText(L"x");
    EXPECT_EQ(UpdateRect(), (RectUI{100, 50, 150, 80}));
}

// A size listener that moves its control again from inside SetRect.
struct CResizer
{
    // It calls SetRect again on the control it is told about, with a different rectangle, while
    // the outer SetRect is still running.
    bool OnSize(void* control)
    {
        ++calls;
        static_cast<CControlUI*>(control)->SetRect({1, 2, 3, 4}, false);
        return true;
    }
    int calls = 0;
};

TEST_F(ControlInvalidate, SizeListenersAreNotReenteredFromTheirOwnSetRect)
{
    CResizer resizer;
    m_child->SizeListeners() += MakeDelegate(&resizer, &CResizer::OnSize);
    m_child->SetRect({10, 10, 20, 20}, false);
    // One outer SetRect calls the listener once; the inner SetRect does not call it again, and the
    // inner rectangle is the one that stays.
    EXPECT_EQ(resizer.calls, 1);
    EXPECT_EQ(m_child->GetRect(), (RectUI{1, 2, 3, 4}));
    m_child->SetRect({10, 10, 20, 20}, false);
    EXPECT_EQ(resizer.calls, 2);

    // Without a manager nothing is told.
    CControlUI detached;
    detached.SizeListeners() += MakeDelegate(&resizer, &CResizer::OnSize);
    detached.SetRect({10, 10, 20, 20}, false);
    EXPECT_EQ(resizer.calls, 2);
    // The detached control keeps the rectangle it was given because its listener never ran.
    EXPECT_EQ(detached.GetRect(), (RectUI{10, 10, 20, 20}));
}

// ---- Overlays -----------------------------------------------------------------------------------------

using ControlOverlay = ControlWindowTest;

TEST_F(ControlOverlay, APlainOverlayTakesTheRectangleWithinItsSizeLimits)
{
    CControlUI* control = Attach({0, 0, 10, 10});
    auto* overlay = new CControlUI;
    overlay->SetAttributeList(L"maxwidth=\"30\" minheight=\"50\"");
    control->SetOverlay(overlay);
    control->SetRect({10, 10, 110, 40}, false);
    // The control is 100 by 30. The overlay's width is capped at maxwidth 30, giving right 40, and
    // its height is raised to minheight 50, giving bottom 60, past the control's bottom of 40.
    EXPECT_EQ(overlay->GetRect(), (RectUI{10, 10, 40, 60}));
}

TEST_F(ControlOverlay, AFloatingOverlayIsPlacedByItsFractionsAndOffset)
{
    CControlUI* control = Attach({0, 0, 10, 10});
    auto* overlay = new CControlUI;
    control->SetOverlay(overlay);
    overlay->SetFloat(true);
    overlay->SetFloatPercent({0.5, 0, 0.5, 0});
    overlay->SetFloatOffset({2, 3});
    overlay->SetFixedWidth(10);
    overlay->SetFixedHeight(5);

    control->SetRect({10, 10, 110, 40}, false);
    // 100 x 30 pixels: (50 + 2, 0 + 3) to (50 + 2 + 10, 0 + 3 + 5), from the control's top-left.
    EXPECT_EQ(overlay->GetRect(), (RectUI{62, 13, 72, 18}));
    // Placing the overlay leaves the offset and fixed width as they were set.
    EXPECT_EQ(overlay->GetFloatOffset(), (SizeUI{2, 3}));
    EXPECT_EQ(overlay->GetFixedWidth(), 10);
}

TEST_F(ControlOverlay, AnInvisibleOverlayIsNotPlaced)
{
    CControlUI* control = Attach({0, 0, 10, 10});
    control->SetVisible(false);
    auto* overlay = new CControlUI;
    control->SetOverlay(overlay);
    // The overlay of a hidden control is invisible from the moment it is set, and it keeps an
    // empty rectangle when the control moves.
    EXPECT_FALSE(overlay->IsVisible());
    control->SetRect({10, 10, 110, 40}, false);
    EXPECT_EQ(overlay->GetRect(), RectUI{});
}

} // namespace
