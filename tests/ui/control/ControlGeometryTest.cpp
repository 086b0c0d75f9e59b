/*
 * Tests CControlUI geometry without a window manager. They cover how an inverted rectangle is
 * stored, where a floating child lands inside its parent and what it remembers, how an overlay
 * follows its control's offset and visibility, and the order and filters FindControl applies when
 * it visits a control and its overlay. The FindControl cases share a fixture: a 100 x 100 control
 * with a 10 x 10 overlay at (10, 10).
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/control/Control.h"

namespace {

using namespace SkinUI;

TEST(ControlGeometry, AnInvertedRectangleCollapsesAtItsLeftAndTop)
{
    struct Case
    {
        RectUI given;
        RectUI stored;
    };
    // A right edge before the left is moved to the left edge, and a bottom edge above the top is
    // moved to the top; {50,10,20,40} becomes {50,10,50,40}.
    const Case cases[] = {
        {{50, 10, 20, 40}, {50, 10, 50, 40}},
        {{5, 30, 25, 10}, {5, 30, 25, 30}},
        {{9, 9, 1, 1}, {9, 9, 9, 9}},
        {{1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        CControlUI control;
        control.SetRect(c.given, true);
        EXPECT_EQ(control.GetRect(), c.stored);
        EXPECT_EQ(control.GetWidth(), c.stored.GetWidth());
        EXPECT_EQ(control.GetLeft(), c.stored.left);
        EXPECT_EQ(control.GetTop(), c.stored.top);
    }
}

TEST(ControlGeometry, AFloatingControlIsPlacedInsideItsParentAndRemembersWhere)
{
    CControlUI parent;
    // The parent is 201 x 100.
    parent.SetRect({100, 50, 301, 150}, false);
    CControlUI child;
    child.AttachManager(nullptr, &parent, false);
    child.SetFloat(true);
    // Fractions of the parent's 201 x 100 pixels, truncated: 50, 50 and 100, 25.
    child.SetFloatPercent({0.25, 0.5, 0.5, 0.25});

    child.SetRect({10, 5, 60, 25}, false);
    // The relative rectangle is shifted by the parent's origin (100, 50).
    EXPECT_EQ(child.GetRect(), (RectUI{110, 55, 160, 75}));
    EXPECT_EQ(child.GetRelativeRect(), (RectUI{10, 5, 60, 25}));
    // The offset is the relative left and top minus the fraction corner (50, 50): -40 and -45.
    EXPECT_EQ(child.GetFloatOffset(), (SizeUI{10 - 50, 5 - 50}));
    // The right edge's distance from the fraction edge 100, minus the left offset: -40 - (-40) =
    // 0; the height works out the same way to 0 + 45 = 45.
    EXPECT_EQ(child.GetFixedWidth(), 60 - 100 - (10 - 50));
    EXPECT_EQ(child.GetFixedHeight(), 25 - 25 - (5 - 50));
}

TEST(ControlGeometry, AFloatingControlWithoutParentKeepsItsRectangle)
{
    CControlUI control;
    control.SetRect({1, 2, 3, 4}, false);
    control.SetFloat(true);
    control.SetRect({10, 20, 30, 40}, false);
    // With no parent to measure against, a floating control ignores SetRect and its relative
    // rectangle stays empty.
    EXPECT_EQ(control.GetRect(), (RectUI{1, 2, 3, 4}));
    EXPECT_EQ(control.GetRelativeRect(), RectUI{});
}

TEST(ControlGeometry, OffsetMovesTheControlAndItsVisibleOverlay)
{
    CControlUI control;
    control.SetRect({10, 10, 20, 20}, false);
    auto* overlay = new CControlUI;
    control.SetOverlay(overlay);
    // SetOverlay makes the control the overlay's parent.
    EXPECT_EQ(overlay->GetParent(), &control);
    overlay->SetRect({12, 12, 18, 18}, false);

    control.Offset(5, -3, true);
    EXPECT_EQ(control.GetRect(), (RectUI{15, 7, 25, 17}));
    EXPECT_EQ(overlay->GetRect(), (RectUI{17, 9, 23, 15}));

    overlay->SetVisible(false);
    control.Offset(1, 1, true);
    // A hidden overlay is not moved by the offset.
    EXPECT_EQ(overlay->GetRect(), (RectUI{17, 9, 23, 15}));
}

TEST(ControlGeometry, AnOverlayFollowsItsControlsVisibility)
{
    CControlUI control;
    control.SetVisible(false);
    auto* overlay = new CControlUI;
    control.SetOverlay(overlay);
    EXPECT_FALSE(overlay->IsVisible());
    control.SetVisible(true);
    EXPECT_TRUE(overlay->IsVisible());
    control.SetParentVisible(false);
    EXPECT_FALSE(overlay->IsVisible());
}

// ---- FindControl ------------------------------------------------------------------------------------

struct Visits
{
    // Each control handed to the callback, in visiting order.
    std::vector<CControlUI*> seen;
    // The one control for which Record answers, which ends the search; when it is null, no control
    // answers.
    CControlUI* answer = nullptr;
};

// Records each visited control and returns it only when it is the chosen answer, so the search
// goes on until then.
CControlUI* Record(CControlUI* control, void* data)
{
    auto* visits = static_cast<Visits*>(data);
    visits->seen.push_back(control);
    return control == visits->answer ? control : nullptr;
}

// Returns whatever it is given, so the first control that gets through the flags is the result.
CControlUI* Itself(CControlUI* control, void*)
{
    return control;
}

class ControlFind : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_control.SetRect({0, 0, 100, 100}, false);
        m_overlay = new CControlUI;
        m_control.SetOverlay(m_overlay);
        m_overlay->SetRect({10, 10, 20, 20}, false);
    }

    CControlUI m_control;
    CControlUI* m_overlay = nullptr;
};

TEST_F(ControlFind, MeFirstVisitsTheControlBeforeItsOverlay)
{
    Visits meFirst;
    EXPECT_EQ(m_control.FindControl(Record, &meFirst, FindMeFirst), nullptr);
    EXPECT_EQ(meFirst.seen, (std::vector<CControlUI*>{&m_control, m_overlay}));

    Visits overlayFirst;
    EXPECT_EQ(m_control.FindControl(Record, &overlayFirst, 0), nullptr);
    // Without FindMeFirst the overlay is visited first.
    EXPECT_EQ(overlayFirst.seen, (std::vector<CControlUI*>{m_overlay, &m_control}));
}

TEST_F(ControlFind, HitTestsFindTheTopmostControlUnderThePoint)
{
    PointUI onOverlay{15, 15};
    // Here the data is a point; with FindTopFirst, the overlay wins where it covers the control.
    EXPECT_EQ(m_control.FindControl(Itself, &onOverlay, FindVisible | FindHitTest | FindTopFirst), m_overlay);
    PointUI beside{50, 50};
    EXPECT_EQ(m_control.FindControl(Itself, &beside, FindVisible | FindHitTest), &m_control);
    PointUI outside{150, 50};
    EXPECT_EQ(m_control.FindControl(Itself, &outside, FindHitTest), nullptr);
    // A hit test with no point finds nothing.
    EXPECT_EQ(m_control.FindControl(Itself, nullptr, FindHitTest), nullptr);

    // A control that takes no mouse input lets the hit test pass to nothing, but not its overlay.
    m_control.SetMouseEnabled(false);
    // Without mouse input the control is skipped by the hit test and nothing else covers (50, 50).
    EXPECT_EQ(m_control.FindControl(Itself, &beside, FindHitTest), nullptr);
    EXPECT_EQ(m_control.FindControl(Itself, &onOverlay, FindHitTest | FindMeFirst), m_overlay);
    // Without FindHitTest, mouse input does not matter.
    EXPECT_EQ(m_control.FindControl(Itself, &beside, FindMeFirst), &m_control);
}

TEST_F(ControlFind, InvisibleAndDisabledControlsAreSkippedOnlyWhenAsked)
{
    m_control.SetEnabled(false);
    // FindEnabled skips a disabled control, and without that flag it is still found.
    EXPECT_EQ(m_control.FindControl(Itself, nullptr, FindEnabled | FindMeFirst), nullptr);
    EXPECT_EQ(m_control.FindControl(Itself, nullptr, FindMeFirst), &m_control);
    m_control.SetEnabled(true);
    m_control.SetVisible(false);
    EXPECT_EQ(m_control.FindControl(Itself, nullptr, FindVisible | FindMeFirst), nullptr);
    EXPECT_EQ(m_control.FindControl(Itself, nullptr, FindMeFirst), &m_control);
}

TEST_F(ControlFind, AnUpdateTestAnsweredForTheControlEndsTheSearchThere)
{
    Visits visits;
    visits.answer = &m_control;
    EXPECT_EQ(m_control.FindControl(Record, &visits, FindUpdateTest | FindMeFirst), nullptr);
    // When the callback answers for the control under FindUpdateTest, the search returns null and
    // never visits the overlay.
    EXPECT_EQ(visits.seen, (std::vector<CControlUI*>{&m_control}));
}

} // namespace
