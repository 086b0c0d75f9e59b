/*
 * Tests a text control that, with "showhtml" on, turns {a target}…{/a} markup into clickable link
 * segments. It records each segment's target and rectangle, and a button-up over a segment sends a
 * "link" notification whose wParam is the segment's index. The fixture places the control at 220 x
 * 60, gives it two links and paints it once, so link rectangles exist before any test sends
 * events. Tests that change attributes or text repaint before they read links again. Hover, cursor
 * choice and the disabled state are each checked against those same rectangles.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "platform/Window.h"
#include "ui/control/Text.h"
#include "ui/render/MarkupText.h"

namespace {

using namespace ctltest;

// Integer midpoint of the rectangle. For example {10,0,40,16} gives (25,8), a point that lies
// inside any non-empty rectangle, so a click there hits the link.
PointUI Centre(const RectUI& rect)
{
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

class TextTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // 220 pixels is wide enough for both links on one line. Tests use (215,55) as a point
        // inside the control that hits no link.
        Place(text, {0, 0, 220, 60});
        text.SetAttribute(L"showhtml", L"true");
        text.SetText(L"{a first}one{/a} and {a second}two{/a}");
        // Paint lays out the markup; link counts and rectangles are read only after a paint.
        Paint(text);
    }

    // Builds the event with the fixture's Event and hands it straight to the control's
    // HandleEvent.
    void Send(int kind, PointUI point)
    {
        ControlEvent event = Event(kind, point);
        text.HandleEvent(event);
    }

    CTextUI text;
};

TEST_F(TextTest, WrapsAtTheTopWithTwoPixelsOfSidePadding)
{
    CTextUI plain;
    EXPECT_EQ(plain.GetTextStyle(), unsigned{plat::kDT_WordBreak});
    EXPECT_EQ(plain.GetTextPadding(), (RectUI{2, 0, 2, 0}));
    EXPECT_EQ(plain.GetClassName(), L"Text");
    EXPECT_EQ(plain.FindInterface(L"Text"), &plain);
    EXPECT_EQ(plain.FindInterface(L"Label"), &plain);
}

TEST_F(TextTest, TwoLinksOnOneLineSendTheirSegmentIndexes)
{
    ASSERT_EQ(text.GetLinkCount(), 2);
    EXPECT_EQ(text.GetLinkTarget(0), L"first");
    EXPECT_EQ(text.GetLinkTarget(1), L"second");
    EXPECT_LT(text.GetLinkRect(0).right, text.GetLinkRect(1).left);
    Send(EventButtonUp, Centre(text.GetLinkRect(0)));
    Send(EventButtonUp, Centre(text.GetLinkRect(1)));
    // A button-up away from every link adds nothing, so the log holds exactly the two link
    // entries.
    Send(EventButtonUp, {215, 55});
    ASSERT_EQ(m_log.Types(), (std::vector<std::wstring>{L"link", L"link"}));
    // The notification carries the segment index, not the target string.
    EXPECT_EQ(m_log.entries[0].wParam, 0u);
    EXPECT_EQ(m_log.entries[1].wParam, 1u);
}

TEST_F(TextTest, InARightToLeftWindowTheFirstLinkStandsAtTheRightAndClicksFindIt)
{
    ASSERT_TRUE(m_manager.AddCustomWindowAttribute(kDirectionAttribute, L"rtl"));
    text.SetAttribute(L"align", L"right");
    Paint(text);
    ASSERT_EQ(text.GetLinkCount(), 2);
    // 218 is the control's right edge 220 less the right padding of 2 from the default {2,0,2,0}.
    EXPECT_EQ(text.GetLinkRect(0).right, 218);
    EXPECT_GT(text.GetLinkRect(0).left, text.GetLinkRect(1).right);
    // The text drawn inside each rectangle is the link's: there is ink in both.
    EXPECT_GT(Inked(text.GetLinkRect(0)), 0);
    EXPECT_GT(Inked(text.GetLinkRect(1)), 0);
    Send(EventButtonUp, Centre(text.GetLinkRect(0)));
    ASSERT_EQ(m_log.Types(), (std::vector<std::wstring>{L"link"}));
    EXPECT_EQ(m_log.entries[0].wParam, 0u);
}

TEST_F(TextTest, DisabledTextSendsNoLinkAndAsksForNoCursor)
{
    // An enabled text control asks only for the set-cursor flag, with no tab stop; disabling it
    // clears that flag.
    EXPECT_EQ(text.GetFlags(), unsigned{FlagSetCursor});
    text.SetEnabled(false);
    EXPECT_EQ(text.GetFlags(), 0u);
    Send(EventButtonUp, Centre(text.GetLinkRect(0)));
    EXPECT_TRUE(m_log.Types().empty());
}

TEST_F(TextTest, HoverFollowsTheMouseAndLeavingOutsideTheLinkEndsIt)
{
    Send(EventMouseMove, Centre(text.GetLinkRect(1)));
    EXPECT_EQ(text.GetHoverLink(), 1);
    // Still over the link: the hover stays.
    Send(EventMouseLeave, Centre(text.GetLinkRect(1)));
    EXPECT_EQ(text.GetHoverLink(), 1);
    Send(EventMouseLeave, {-1, -1});
    EXPECT_EQ(text.GetHoverLink(), -1);
    Send(EventMouseMove, {215, 55});
    EXPECT_EQ(text.GetHoverLink(), -1);
}

TEST_F(TextTest, HandCursorOnlyOverALink)
{
    plat::SetCursor(plat::kIDC_Arrow);
    Send(EventSetCursor, {215, 55});
    EXPECT_EQ(plat::GetCursor(), plat::kIDC_Arrow);
    Send(EventSetCursor, Centre(text.GetLinkRect(0)));
    EXPECT_EQ(plat::GetCursor(), plat::kIDC_Hand);
    plat::SetCursor(plat::kIDC_Arrow);
}

TEST_F(TextTest, EmptyOrPlainTextLeavesNoLinks)
{
    text.SetAttribute(L"showhtml", L"false");
    Paint(text);
    EXPECT_EQ(text.GetLinkCount(), 0);
    text.SetAttribute(L"showhtml", L"true");
    Paint(text);
    EXPECT_EQ(text.GetLinkCount(), 2);
    text.SetText(L"");
    Paint(text);
    EXPECT_EQ(text.GetLinkCount(), 0);
}

TEST_F(TextTest, AtMostEightLinkSegmentsAreCollected)
{
    CStringUI many;
    for (int i = 0; i < 10; ++i)
        many += L"{a t}x{/a} ";
    text.SetText(many);
    Paint(text);
    // The markup holds ten links, but the count stops at kMaxLinks.
    EXPECT_EQ(text.GetLinkCount(), CTextUI::kMaxLinks);
}

} // namespace
