/*
 * Checks how a tab layout keeps its selected index and page visibility through selection,
 * insertion and removal, and when it raises the tabselect notification. CNotifyLog is added as a
 * notify sink of a window manager that has no window, and records every notification so a test can
 * filter them by type. The fixture adds the log first, then makes the tab layout the root and adds
 * three empty container pages, so the first page is selected by the adding alone. Shown reports
 * each page's visibility in child order, the shape most expectations use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutProbe.h"
#include "ui/control/TabLayout.h"
#include "ui/core/UIInterfaces.h"
#include "ui/core/WindowManager.h"

namespace layouttest {
namespace {

struct Notification
{
    std::wstring type;
    CControlUI* sender = nullptr;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Keeps every notification in the order the manager delivers it.
class CNotifyLog : public INotifyUI
{
public:
    void Notify(const NotifyMessage& msg) override
    {
        // The type is stored as std::wstring so Of can compare it with a wide literal.
        entries.push_back({msg.type.ToStdWString(), msg.sender, msg.wParam, msg.lParam});
    }
    // Returns copies of the matching entries, in arrival order; empty when none match.
    std::vector<Notification> Of(const wchar_t* type) const
    {
        std::vector<Notification> found;
        for (const Notification& entry : entries)
            if (entry.type == type)
                found.push_back(entry);
        return found;
    }

    std::vector<Notification> entries;
};

// A tab layout of three pages as the root of a window manager without a window.
class TabLayoutTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The sink is added before the pages, so any notification raised while adding them would
        // be logged.
        m_manager.AddNotifySink(&m_log);
        m_manager.SetRootControl(m_tab);
        for (CControlUI*& page : m_pages) {
            page = new CContainerUI;
            m_tab->AddChild(page);
        }
    }
    void TearDown() override { m_manager.RemoveNotifySink(&m_log); }

    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (int i = 0; i < m_tab->ChildCount(); ++i)
            shown.push_back(m_tab->ChildAt(i)->IsVisible());
        return shown;
    }

    // Declared before m_manager, so it is destroyed after it.
    CNotifyLog m_log;
    CWindowManagerUI m_manager;
    CTabLayoutUI* m_tab = new CTabLayoutUI;
    // Filled in SetUp with the pages in child order.
    CControlUI* m_pages[3] = {};
};

TEST_F(TabLayoutTest, FirstVisiblePageAddedIsSelectedAndTheOthersHidden)
{
    EXPECT_EQ(m_tab->GetSelectedIndex(), 0);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    // Selecting the first page on adding raises no tabselect.
    EXPECT_TRUE(m_log.Of(L"tabselect").empty());
}

TEST(TabLayoutAddTest, HiddenPageAddedFirstIsNotSelected)
{
    CTabLayoutUI tab;
    auto* hidden = new CControlUI;
    hidden->SetVisible(false);
    auto* shown = new CControlUI;
    tab.AddChild(hidden);
    // A hidden page is not selected on adding, so the index stays -1 until a visible page arrives
    // at index 1.
    EXPECT_EQ(tab.GetSelectedIndex(), -1);
    tab.AddChild(shown);
    EXPECT_EQ(tab.GetSelectedIndex(), 1);
    EXPECT_TRUE(shown->IsVisible());
}

TEST_F(TabLayoutTest, SelectTabShowsThePageAndRaisesTabselect)
{
    EXPECT_TRUE(m_tab->SelectTab(2));
    EXPECT_EQ(m_tab->GetSelectedIndex(), 2);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    const auto raised = m_log.Of(L"tabselect");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].sender, m_tab);
    // The new index travels in wParam; lParam is 0 here.
    EXPECT_EQ(raised[0].wParam, 2u);
    EXPECT_EQ(raised[0].lParam, 0);
    // The page has the focus until the pending layout lets the focus move on to a tab stop.
    EXPECT_EQ(m_manager.FocusedControl(), m_pages[2]);
}

TEST_F(TabLayoutTest, SelectTabWithoutNotifyRaisesNothing)
{
    EXPECT_TRUE(m_tab->SelectTab(1, false));
    EXPECT_EQ(m_tab->GetSelectedIndex(), 1);
    EXPECT_TRUE(m_log.Of(L"tabselect").empty());
}

TEST_F(TabLayoutTest, SelectTabOfTheCurrentPageDoesNothing)
{
    m_tab->SelectTab(1);
    m_log.entries.clear();
    // Selecting the page that is already selected still succeeds but raises nothing and changes no
    // visibility.
    EXPECT_TRUE(m_tab->SelectTab(1));
    EXPECT_TRUE(m_log.entries.empty());
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
}

TEST_F(TabLayoutTest, SelectTabOutOfRangeFailsAndChangesNothing)
{
    // -1 and 3 lie just outside the three pages, 100 far outside; each fails without touching the
    // selection or notifying.
    for (int index : {-1, 3, 100}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(m_tab->SelectTab(index));
        EXPECT_EQ(m_tab->GetSelectedIndex(), 0);
        EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    }
    EXPECT_TRUE(m_log.entries.empty());
}

TEST_F(TabLayoutTest, SelectedIdAttributeSelectsWithNotification)
{
    // The attribute selects through the notifying path, so one tabselect is raised.
    m_tab->SetAttribute(L"selectedid", L"1");
    EXPECT_EQ(m_tab->GetSelectedIndex(), 1);
    ASSERT_EQ(m_log.Of(L"tabselect").size(), 1u);
    EXPECT_EQ(m_log.Of(L"tabselect")[0].lParam, 0);
}

TEST_F(TabLayoutTest, RemovingTheSelectedPageShowsPageZero)
{
    m_tab->SelectTab(2);
    // Removing the selected page at 2 selects page 0, not its neighbour at 1.
    EXPECT_TRUE(m_tab->RemoveChild(m_pages[2]));
    EXPECT_EQ(m_tab->GetSelectedIndex(), 0);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false}));
}

TEST_F(TabLayoutTest, RemovingAPageBeforeTheSelectedOneKeepsTheSelection)
{
    m_tab->SelectTab(2);
    // Removing a page before the selected one lowers the index from 2 to 1 so it still names the
    // same page.
    EXPECT_TRUE(m_tab->RemoveChildAt(0));
    EXPECT_EQ(m_tab->GetSelectedIndex(), 1);
    EXPECT_EQ(m_tab->ChildAt(1), m_pages[2]);
    EXPECT_TRUE(m_pages[2]->IsVisible());
}

TEST_F(TabLayoutTest, RemovingThePagesOneByOneEndsWithNoSelection)
{
    while (m_tab->ChildCount() > 0)
        m_tab->RemoveChildAt(0);
    EXPECT_EQ(m_tab->GetSelectedIndex(), -1);
}

TEST_F(TabLayoutTest, RemoveAllChildrenClearsTheSelection)
{
    m_tab->RemoveAllChildren();
    EXPECT_EQ(m_tab->GetSelectedIndex(), -1);
    EXPECT_EQ(m_tab->ChildCount(), 0);
    auto* page = new CControlUI;
    m_tab->AddChild(page);
    // With the selection cleared, the next page added is selected again at 0.
    EXPECT_EQ(m_tab->GetSelectedIndex(), 0);
}

TEST_F(TabLayoutTest, InsertedPagesStayHiddenAndMoveTheSelectionAlong)
{
    m_tab->SelectTab(1);
    const struct
    {
        int index;
        int selected;
    } inserts[] = {
        {3, 1}, // after the selected page
        {1, 2}, // at the selected page's place
        {0, 3}, // before it
    };
    for (const auto& insert : inserts) {
        SCOPED_TRACE(insert.index);
        auto* page = new CControlUI;
        // An inserted page is hidden; inserting at or before the selected index shifts that index
        // up by one.
        EXPECT_TRUE(m_tab->InsertChild(page, insert.index));
        EXPECT_EQ(m_tab->GetSelectedIndex(), insert.selected);
        EXPECT_FALSE(page->IsVisible());
        EXPECT_EQ(m_tab->ChildAt(insert.selected), m_pages[1]);
        EXPECT_TRUE(m_pages[1]->IsVisible());
    }
    CControlUI stray;
    // Index 99 lies past the end, so the insert fails.
    EXPECT_FALSE(m_tab->InsertChild(&stray, 99));
}

TEST(TabLayoutInsertTest, FirstVisiblePageInsertedIsSelected)
{
    CTabLayoutUI tab;
    auto* page = new CControlUI;
    // Inserting into an empty tab selects and shows the page, as adding does.
    EXPECT_TRUE(tab.InsertChild(page, 0));
    EXPECT_EQ(tab.GetSelectedIndex(), 0);
    EXPECT_TRUE(page->IsVisible());
}

TEST(TabLayoutRectTest, SelectedPageFillsTheInsetLessItsPaddingOthersKeepTheirPlace)
{
    CTabLayoutUI tab;
    tab.SetInset({5, 5, 5, 5});
    auto* first = new CControlUI;
    auto* second = new CControlUI;
    tab.AddChild(first);
    tab.AddChild(second);
    first->SetPadding({1, 2, 3, 4});
    tab.SetRect({10, 10, 110, 60}, false);
    // Inset 5 gives 15, 15, 105, 55; padding 1, 2, 3, 4 then gives 16, 17, 102, 51.
    EXPECT_EQ(first->GetRect(), (RectUI{16, 17, 102, 51}));
    EXPECT_TRUE(second->GetRect().IsZero());

    second->SetFixedWidth(40);
    second->SetFixedHeight(500);
    second->SetMaxHeight(30);
    tab.SelectTab(1);
    tab.SetRect({10, 10, 110, 60}, false);
    // The new page keeps its fixed width 40 while its fixed height of 500 is capped by the maximum
    // 30, from 15, 15; the page no longer selected keeps the rectangle it had.
    EXPECT_EQ(second->GetRect(), (RectUI{15, 15, 55, 45}));
    EXPECT_EQ(first->GetRect(), (RectUI{16, 17, 102, 51}));
}

TEST(TabLayoutRectTest, TabLayoutNamesItself)
{
    CTabLayoutUI tab;
    EXPECT_EQ(tab.GetClassName(), L"TabLayout");
    EXPECT_EQ(tab.FindInterface(L"TabLayout"), static_cast<void*>(&tab));
    EXPECT_EQ(tab.FindInterface(L"IContainer"), static_cast<void*>(static_cast<IContainerUI*>(&tab)));
}

} // namespace
} // namespace layouttest
