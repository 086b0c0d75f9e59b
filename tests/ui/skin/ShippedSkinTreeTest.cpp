/*
 * Checks the control tree and the pixel layout that the shipped skin archive builds, once for each
 * reading direction. Each test opens the window through the fixture and then compares Find
 * results, GetRect and SizeOf with exact coordinates. At 650 by 360, a one-pixel border inset
 * keeps the content inside 1..649 by 1..359. Fold shows or hides the path panel and resizes the
 * window the way the installer does, so one test can check both the folded and the unfolded
 * layout. kNamedControls lists each name the skin must define, together with the class it must
 * get.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "SkinFixture.h"
#include "ui/control/Container.h"
#include "ui/control/Control.h"
#include "ui/control/TabLayout.h"

namespace skintest {
namespace {

using SkinUI::CControlUI;
using SkinUI::RectUI;

// Height that the path panel adds: the unfolded client is 360 + 75 = 435 tall, so its last row of
// content is 434.
constexpr int kPathPanelHeight = 75;

class ShippedSkinTreeTest : public ShippedSkinTest, public ::testing::WithParamInterface<Direction>
{
protected:
    // The child at index of the control's parent container.
    static CControlUI* Sibling(const CControlUI& control, int index)
    {
        // dynamic_cast yields null both when there is no parent and when the parent is not a
        // container, so both cases answer null.
        auto* parent = dynamic_cast<SkinUI::CContainerUI*>(control.GetParent());
        return parent ? parent->ChildAt(index) : nullptr;
    }

    // The installer's fold: the path panel shows and the window grows by its height, or the reverse.
    void Fold(bool open)
    {
        CControlUI* panel = Find(L"bottomLayout");
        ASSERT_NE(panel, nullptr);
        // Visibility goes through the string attribute, the same path that the skin's markup uses.
        panel->SetAttribute(L"visible", open ? L"true" : L"false");
        // Resize asserts that the client area really took the new size, so the callers wrap Fold
        // in ASSERT_NO_FATAL_FAILURE.
        Resize(650, open ? 360 + kPathPanelHeight : 360);
    }
};

// A control name paired with the class name that GetClassName must report for it.
struct NamedControl
{
    const wchar_t* name;
    const wchar_t* className;
};

// Every named control of the installer's window and the class the skin gives it.
constexpr NamedControl kNamedControls[] = {
    {L"examine", L"Option"},
    {L"trojan", L"Option"},
    {L"LayoutSpace", L"Control"},
    {L"switch", L"TabLayout"},
    {L"minbtn", L"Button"},
    {L"closebtn", L"Button"},
    {L"btn_install", L"Button"},
    {L"btn_start", L"Button"},
    {L"control_tip", L"Control"},
    {L"lineLayout", L"VerticalLayout"},
    {L"customLayout", L"VerticalLayout"},
    {L"chk_agree", L"CheckBox"},
    {L"btn_lisence", L"Button"},
    {L"chk_fold", L"CheckBox"},
    {L"banner", L"Control"},
    {L"progress_download", L"Progress"},
    {L"label_install", L"Text"},
    {L"label_progress", L"Text"},
    {L"btn_hide", L"Button"},
    {L"bottomLayout", L"VerticalLayout"},
    {L"label_path", L"Label"},
    {L"edit_path", L"Edit"},
    {L"btn_browse", L"Button"},
    {L"label_tip", L"Label"},
};

TEST_P(ShippedSkinTreeTest, ArchiveBuildsEveryNamedControlWithItsClass)
{
    ASSERT_NO_FATAL_FAILURE(Open(GetParam()));
    // Each name is asserted to exist before its class is compared, so a missing control stops the
    // test and reports its name.
    for (const NamedControl& expected : kNamedControls) {
        CControlUI* control = Find(expected.name);
        ASSERT_NE(control, nullptr) << SkinUI::CStringUI(expected.name).ToUtf8();
        EXPECT_EQ(control->GetClassName().ToStdWString(), expected.className)
            << SkinUI::CStringUI(expected.name).ToUtf8();
    }
    auto* tabs = dynamic_cast<SkinUI::CTabLayoutUI*>(Find(L"switch"));
    ASSERT_NE(tabs, nullptr);
    // Exactly two pages, the home page and the banner page, and the home page is selected when the
    // window opens.
    EXPECT_EQ(tabs->ChildCount(), 2);
    EXPECT_EQ(tabs->GetSelectedIndex(), 0);
    EXPECT_TRUE(Find(L"btn_install")->IsVisible());
    EXPECT_FALSE(Find(L"control_tip")->IsVisible());
    EXPECT_FALSE(Find(L"label_tip")->IsVisible());
    // The parent of "examine" is the page bar, which stays hidden in both directions.
    EXPECT_FALSE(Find(L"examine")->GetParent()->IsVisible()) << "the page bar is never shown";
}

TEST_P(ShippedSkinTreeTest, HomePageLaysOutItsRowsAt650By360)
{
    ASSERT_NO_FATAL_FAILURE(Open(GetParam()));
    CControlUI* install = Find(L"btn_install");
    CControlUI* start = Find(L"btn_start");
    CControlUI* close = Find(L"closebtn");
    CControlUI* minimize = Find(L"minbtn");
    ASSERT_NE(install, nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(minimize, nullptr);

    EXPECT_EQ(SizeOf(*install), std::make_pair(168, 46));
    EXPECT_EQ(SizeOf(*close), std::make_pair(20, 20));
    EXPECT_EQ(SizeOf(*minimize), std::make_pair(20, 20));

    // The window's one-pixel border inset holds every row inside 1..649 x 1..359.
    CControlUI* switchPage = Find(L"switch");
    // The tab layout fills the whole inset client area: 650 - 1 = 649 and 360 - 1 = 359.
    EXPECT_EQ(switchPage->GetRect(), (RectUI{1, 1, 649, 359}));

    // The close button's grandparent is the title row, which is 37 tall and so spans 1..38.
    CControlUI* titleRow = close->GetParent()->GetParent();
    ASSERT_NE(titleRow, nullptr);
    EXPECT_EQ(titleRow->GetRect(), (RectUI{1, 1, 649, 1 + 37}));

    // Row by row under the title: 35 of space, then the logo, the buttons and the tip 30 apart.
    CControlUI* logoRow = Sibling(*install->GetParent(), 1);
    ASSERT_NE(logoRow, nullptr);
    CControlUI* logo = dynamic_cast<SkinUI::CContainerUI*>(logoRow)->ChildAt(1);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(SizeOf(*logo), std::make_pair(311, 52));
    // Title bottom 38, plus 35 of space, plus 30, puts the logo's top at 103.
    EXPECT_EQ(logo->GetRect().top, 38 + 35 + 30);
    const int logoMargin = logo->GetRect().left - 1;
    // The margin from 1 to the left edge must equal the margin from the right edge to 649 within
    // one pixel, which allows for an odd leftover.
    EXPECT_NEAR(logoMargin, 649 - logo->GetRect().right, 1) << "the logo is centred";
    EXPECT_EQ(install->GetRect().top, logo->GetRect().bottom + 30);

    // Only one of the two buttons is shown at a time, and the one shown is centred.
    EXPECT_FALSE(start->IsVisible());
    EXPECT_NEAR(install->GetRect().left - 1, 649 - install->GetRect().right, 1);
    // This swaps in the later state where the start button replaces the install button; Repaint is
    // needed so the layout runs again before the rectangles are read.
    install->SetVisible(false);
    start->SetVisible(true);
    Repaint();
    EXPECT_EQ(SizeOf(*start), std::make_pair(168, 46));
    EXPECT_NEAR(start->GetRect().left - 1, 649 - start->GetRect().right, 1);
    EXPECT_EQ(start->GetRect().top, logo->GetRect().bottom + 30);

    CControlUI* line = Find(L"lineLayout");
    CControlUI* licenceRow = Find(L"customLayout");
    // The licence row takes the last 46 pixels, 313..359, and the one-pixel line sits directly
    // above it at 312..313.
    EXPECT_EQ(licenceRow->GetRect(), (RectUI{1, 359 - 46, 649, 359}));
    EXPECT_EQ(line->GetRect(), (RectUI{1, 359 - 46 - 1, 649, 359 - 46}));
    EXPECT_EQ(SizeOf(*Find(L"chk_agree")).second, 30);
    EXPECT_EQ(SizeOf(*Find(L"chk_fold")).second, 30);
}

TEST_P(ShippedSkinTreeTest, TitleRowPlacesTheWindowButtonsAtTheEndOfTheReadingDirection)
{
    ASSERT_NO_FATAL_FAILURE(Open(GetParam()));
    const RectUI close = Find(L"closebtn")->GetRect();
    const RectUI minimize = Find(L"minbtn")->GetRect();
    // 1 (inset) + 5 + 6 = 12 for the top of the close button in both directions.
    EXPECT_EQ(close.top, 1 + 5 + 6);
    // Right to left, close comes before minimize and within the first 100 pixels; left to right,
    // it comes after minimize and ends past 550.
    if (GetParam().rtl) {
        EXPECT_LT(close.right, minimize.left) << "close comes first from the left";
        EXPECT_LT(close.left, 100);
    } else {
        EXPECT_LT(minimize.right, close.left);
        EXPECT_GT(close.right, 550);
    }
}

TEST_P(ShippedSkinTreeTest, BannerPageLaysOutTheBannerAndTheProgressRow)
{
    ASSERT_NO_FATAL_FAILURE(Open(GetParam()));
    auto* tabs = dynamic_cast<SkinUI::CTabLayoutUI*>(Find(L"switch"));
    ASSERT_NE(tabs, nullptr);
    // The test switches to the banner page. The home page's install button must then report itself
    // hidden.
    ASSERT_TRUE(tabs->SelectTab(1, false));
    Repaint();
    EXPECT_FALSE(Find(L"btn_install")->IsVisible());
    // The banner is 290 tall from the inset, 1..291; the progress bar starts 20 lower at 311 and
    // is 6 tall.
    EXPECT_EQ(Find(L"banner")->GetRect(), (RectUI{1, 1, 649, 1 + 290}));
    EXPECT_EQ(SizeOf(*Find(L"progress_download")).second, 6);
    EXPECT_EQ(SizeOf(*Find(L"btn_hide")), std::make_pair(90, 32));
    EXPECT_EQ(Find(L"progress_download")->GetRect().top, 1 + 290 + 20);
}

TEST_P(ShippedSkinTreeTest, PathPanelIsHiddenAt650By360AndShownWhenTheWindowUnfolds)
{
    ASSERT_NO_FATAL_FAILURE(Open(GetParam()));
    CControlUI* panel = Find(L"bottomLayout");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsVisible());
    // A hidden panel gets a zero height, so it pushes nothing out of the 360-pixel window.
    EXPECT_EQ(SizeOf(*panel).second, 0) << "a hidden panel takes no room";

    ASSERT_NO_FATAL_FAILURE(Fold(true));
    EXPECT_TRUE(panel->IsVisible());
    // At 650 by 435, the panel spans 434 - 75 = 359 to 434, and the tab layout and the licence row
    // end where the panel begins.
    EXPECT_EQ(panel->GetRect(), (RectUI{1, 434 - kPathPanelHeight, 649, 434}));
    EXPECT_EQ(Find(L"switch")->GetRect(), (RectUI{1, 1, 649, 434 - kPathPanelHeight}));
    EXPECT_EQ(Find(L"customLayout")->GetRect().bottom, 434 - kPathPanelHeight);

    // The field row sits 21 below the panel's one-pixel rule, 40 in from either side.
    const RectUI edit = Find(L"edit_path")->GetRect();
    const RectUI browse = Find(L"btn_browse")->GetRect();
    const RectUI label = Find(L"label_path")->GetRect();
    // The edit field is wider in the right-to-left skin: 370 against 300.
    const int editWidth = GetParam().rtl ? 370 : 300;
    EXPECT_EQ(SizeOf(*Find(L"edit_path")), std::make_pair(editWidth, 32));
    EXPECT_EQ(SizeOf(*Find(L"btn_browse")), std::make_pair(90, 32));
    // The panel's top, then its one-pixel rule, then 21 of space.
    EXPECT_EQ(edit.top, panel->GetRect().top + 1 + 21);
    EXPECT_EQ(browse.top, edit.top);
    EXPECT_EQ(label.top, edit.top);
    EXPECT_EQ(SizeOf(*Find(L"label_path")).second, 32);
    // The row runs from 41 to 609, a span of 568.
    const int rowLeft = 1 + 40, rowRight = 649 - 40;
    EXPECT_EQ(std::min({label.left, edit.left, browse.left}), rowLeft);
    EXPECT_EQ(std::max({label.right, edit.right, browse.right}), rowRight);
    // The label takes what the edit, the browse button and two gaps of 15 leave: left to right,
    // 568 - 300 - 90 - 30 = 148; right to left, 568 - 370 - 90 - 30 = 78.
    EXPECT_EQ(SizeOf(*Find(L"label_path")).first, rowRight - rowLeft - editWidth - 90 - 2 * 15);

    ASSERT_NO_FATAL_FAILURE(Fold(false));
    EXPECT_FALSE(panel->IsVisible());
    // Folded back to 360, the licence row again ends at the last inset row, 359.
    EXPECT_EQ(Find(L"customLayout")->GetRect().bottom, 359);
}

// Same per-direction instantiation and name suffixes as the golden test.
INSTANTIATE_TEST_SUITE_P(Directions, ShippedSkinTreeTest, ::testing::Values(kLeftToRight, kRightToLeft),
                         [](const ::testing::TestParamInfo<Direction>& info) {
                             return info.param.rtl ? "RightToLeft" : "LeftToRight";
                         });

} // namespace
} // namespace skintest
