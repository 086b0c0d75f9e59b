/*
 * Builds the skin's main.xml through CLayoutBuilder into a window manager with no window, lays the
 * root out at 650 x 360 by hand and compares the rectangles of named controls with what the skin's
 * layout rules yield. SetUp points the resource folder, a class-wide setting on CWindowManagerUI,
 * at the skin under the source tree, and TearDown puts the previous folder back so later tests see
 * the folder they expect. RectOf looks a control up by name, records a failure when the name is
 * missing and then yields an empty rectangle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LayoutProbe.h"
#include "ui/control/TabLayout.h"
#include "ui/core/LayoutBuilder.h"
#include "ui/core/WindowManager.h"

namespace layouttest {
namespace {

// The installer's own skin, built from the source tree and laid out at the window's 650 x 360.
class SkinLayoutTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before it is changed, so TearDown can restore it.
        m_previousFolder = CWindowManagerUI::ResourceFolder();
        const std::filesystem::path skin = std::filesystem::path(SK_SOURCE_DIR) / "assets" / "skin";
        CWindowManagerUI::SetResourceFolder(skin.wstring().c_str());
        CLayoutBuilder builder;
        // Passing the manager lets ControlByName find the named controls afterwards.
        CControlUI* root = builder.Build(plat::ResourceId(L"main.xml"), nullptr, nullptr, &m_manager);
        ASSERT_NE(root, nullptr);
        m_manager.SetRootControl(root);
        // Layout is driven by SetRect directly, since no window exists to size the root.
        root->SetRect({0, 0, 650, 360}, false);
    }
    void TearDown() override { CWindowManagerUI::SetResourceFolder(m_previousFolder.GetData()); }

    RectUI RectOf(const wchar_t* name)
    {
        CControlUI* control = m_manager.ControlByName(name);
        // The name goes into the failure message as UTF-8, so a missing control is identified.
        EXPECT_NE(control, nullptr) << CStringUI(name).ToUtf8();
        // An empty rectangle makes the caller's comparison fail instead of dereferencing null.
        return control != nullptr ? control->GetRect() : RectUI{};
    }

    CWindowManagerUI m_manager;
    CStringUI m_previousFolder;
};

TEST_F(SkinLayoutTest, HomeScreenControlsLandWhereTheSkinPutsThem)
{
    const struct
    {
        const wchar_t* name;
        RectUI rect;
    } expected[] = {
        // The page switch fills the window inside its one-pixel inset: the bars around it are hidden.
        {L"switch", {1, 1, 649, 359}},
        {L"minbtn", {589, 12, 609, 32}},
        {L"closebtn", {619, 12, 639, 32}},
        // Two stretches share what the two 168-wide buttons leave: 156 each.
        {L"btn_install", {157, 185, 325, 231}},
        {L"btn_start", {325, 185, 493, 231}},
        {L"lineLayout", {1, 312, 649, 313}},
        {L"customLayout", {1, 313, 649, 359}},
        {L"chk_agree", {21, 321, 41, 351}},
        {L"btn_lisence", {41, 321, 429, 351}},
        {L"chk_fold", {429, 321, 629, 351}},
    };
    // Each check is traced with the control's name, so a failing row is easy to spot.
    for (const auto& e : expected) {
        SCOPED_TRACE(CStringUI(e.name).ToUtf8());
        EXPECT_EQ(RectOf(e.name), e.rect);
    }
    // The static_cast assumes the control named "switch" is a tab layout; the first page is
    // selected and the second hidden.
    auto* pages = static_cast<CTabLayoutUI*>(m_manager.ControlByName(L"switch"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetSelectedIndex(), 0);
    EXPECT_FALSE(pages->ChildAt(1)->IsVisible());
    EXPECT_FALSE(m_manager.ControlByName(L"bottomLayout")->IsVisible());
}

TEST_F(SkinLayoutTest, LogoRowCentresTheLogoWithTheOddPixelOnTheRight)
{
    CControlUI* install = m_manager.ControlByName(L"btn_install");
    ASSERT_NE(install, nullptr);
    // The logo row is the row above the buttons' row in the same column.
    CControlUI* buttonRow = install->GetParent();
    // FindInterface yields null when the grandparent is no container, which the next assertion
    // catches.
    auto* column = static_cast<CContainerUI*>(buttonRow->GetParent()->FindInterface(L"Container"));
    ASSERT_NE(column, nullptr);
    auto* logoRow = static_cast<CContainerUI*>(
        column->ChildAt(column->IndexOf(buttonRow) - 1)->FindInterface(L"Container"));
    ASSERT_NE(logoRow, nullptr);
    ASSERT_EQ(logoRow->ChildCount(), 3);
    // Inside the 648 between the one-pixel insets, the 311-wide logo leaves 337: 168 to the left
    // stretch and 169 to the right, so the logo starts at 1 + 168 = 169 and ends at 480.
    EXPECT_EQ(logoRow->ChildAt(0)->GetRect().GetWidth(), 168);
    EXPECT_EQ(logoRow->ChildAt(1)->GetRect(), (RectUI{169, 103, 480, 155}));
    EXPECT_EQ(logoRow->ChildAt(2)->GetRect().GetWidth(), 169);
}

TEST_F(SkinLayoutTest, OpeningThePathPanelShrinksThePageSwitch)
{
    CControlUI* panel = m_manager.ControlByName(L"bottomLayout");
    ASSERT_NE(panel, nullptr);
    panel->SetVisible(true);
    // Showing the panel changes nothing until the root is laid out again.
    m_manager.GetRoot()->SetRect({0, 0, 650, 360}, false);
    EXPECT_EQ(RectOf(L"switch"), (RectUI{1, 1, 649, 284}));
    EXPECT_EQ(RectOf(L"bottomLayout"), (RectUI{1, 284, 649, 359}));
    // The path row: label stretching, edit 300 and Browse 90 with gaps of 15, inside inset 40,21,40,0.
    EXPECT_EQ(RectOf(L"edit_path"), (RectUI{204, 306, 504, 338}));
    EXPECT_EQ(RectOf(L"btn_browse"), (RectUI{519, 306, 609, 338}));
    EXPECT_EQ(RectOf(L"label_path"), (RectUI{41, 306, 189, 338}));
}

} // namespace
} // namespace layouttest
