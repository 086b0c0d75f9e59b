/*
 * Tests the manager with native child windows placed inside its window. They check that
 * registering a child invalidates the child's area, and that Tab typed into a child goes through
 * PreTranslate. They also check that focus follows the system focus into a hosted child, and that
 * destroying the hosting control drops the window from the list. MakeChild creates a visible child
 * of the host whose class uses the default window procedure.
 */
#include "ManagerFixture.h"

namespace mgrtest {
namespace {

using namespace SkinUI;

// Native child windows inside the managed window, as an edit control opens one.
class ManagerHostedTest : public ManagerTest
{
protected:
    plat::WindowHandle MakeChild()
    {
        plat::WindowClass childClass;
        childClass.name = L"ManagerHostedChild";
        childClass.proc = plat::DefWindowProc;
        plat::RegisterClass(childClass);
        return plat::CreateWindowEx(0, L"ManagerHostedChild", L"", plat::kWS_Child | plat::kWS_Visible, 0, 0,
                                    50, 20, Window(), 0, nullptr);
    }
};

// Returns 0 for every message; while it is installed, the Tab test expects PreTranslate to report
// the message handled.
class CClaimAll : public ITranslateAccelerator
{
public:
    plat::LResult TranslateAccelerator(const plat::Msg&) override { return 0; }
};

TEST_F(ManagerHostedTest, AHostedChildAwayFromTheOriginInvalidatesItsOwnClientArea)
{
    // The host sits at 40,30 on the screen; the child at 10,5 in its client area.
    CreateHost(300, 100);
    CProbeBox* root = NewRoot();
    auto* holder = root->Add(new CProbeControl(m_journal, L"holder"), {0, 0, 100, 50});
    Install(root);
    Pump();
    const plat::WindowHandle child = MakeChild();
    ASSERT_NE(child, nullptr);
    plat::SetWindowPos(child, nullptr, 10, 5, 50, 20, plat::kSWP_NoZOrder);
    // Clears pending paint, so the only update region left is the one AddHostedWindow makes.
    plat::ValidateRect(Window(), nullptr);

    EXPECT_TRUE(Manager().AddHostedWindow(holder, child));
    plat::Rect update;
    ASSERT_TRUE(plat::GetUpdateRect(Window(), update));
    // The child's origin 10,5 plus its 50x20 size gives 10,5,60,25, in the host's client
    // coordinates rather than screen ones.
    EXPECT_EQ((RectUI{update.left, update.top, update.right, update.bottom}), (RectUI{10, 5, 60, 25}));
    Manager().RemoveHostedWindow(child);
    plat::DestroyWindow(child);
}

TEST_F(ManagerHostedTest, TabInAChildWindowMovesTheFocusAndStillReachesTheChild)
{
    CreateHost(300, 100);
    CProbeBox* root = NewRoot();
    auto* first = root->Add(new CProbeControl(m_journal, L"first", FlagTabStop), {0, 0, 50, 50});
    auto* second = root->Add(new CProbeControl(m_journal, L"second", FlagTabStop), {50, 0, 100, 50});
    Install(root);
    Pump();
    const plat::WindowHandle child = MakeChild();
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(Manager().FocusedControl(), first);

    plat::Msg tab;
    tab.window = child;
    tab.message = plat::kWM_KeyDown;
    tab.wParam = plat::kVK_Tab;
    // Focus moves from first to second, but false is returned, so the caller still dispatches the
    // Tab to the child.
    EXPECT_FALSE(CWindowManagerUI::PreTranslate(tab));
    EXPECT_EQ(Manager().FocusedControl(), second);

    CClaimAll claimAll;
    Manager().AddAcceleratorTranslator(&claimAll);
    // With the claiming translator installed, the same Tab is reported handled and focus is
    // expected to stay on second.
    EXPECT_TRUE(CWindowManagerUI::PreTranslate(tab));
    EXPECT_EQ(Manager().FocusedControl(), second);
    Manager().RemoveAcceleratorTranslator(&claimAll);

    plat::Msg thread = tab;
    // A message with no window is expected to be left alone, with focus unchanged.
    thread.window = nullptr;
    EXPECT_FALSE(CWindowManagerUI::PreTranslate(thread));
    EXPECT_EQ(Manager().FocusedControl(), second);
}

TEST_F(ManagerHostedTest, FocusFollowsTheSystemFocusIntoAHostedWindow)
{
    CreateHost(300, 100);
    CProbeBox* root = NewRoot();
    auto* first = root->Add(new CProbeControl(m_journal, L"first", FlagTabStop), {0, 0, 50, 50});
    auto* editor = root->Add(new CProbeControl(m_journal, L"editor", FlagTabStop), {50, 0, 100, 50});
    Install(root);
    Pump();
    const plat::WindowHandle child = MakeChild();
    ASSERT_TRUE(Manager().AddHostedWindow(editor, child));
    // Registering the same window a second time is refused.
    EXPECT_FALSE(Manager().AddHostedWindow(editor, child));
    plat::SetFocus(Window());
    ASSERT_EQ(Manager().FocusedControl(), first);

    // Focusing the child natively is expected to move the manager's focus to its hosting control,
    // while the system focus stays on the child.
    plat::SetFocus(child);
    EXPECT_EQ(Manager().FocusedControl(), editor);
    EXPECT_EQ(plat::GetFocus(), child) << "the hosted window keeps the system focus";

    EXPECT_TRUE(Manager().RemoveHostedWindow(child));
    EXPECT_EQ(Manager().HostedWindowCount(), 0);
}

TEST_F(ManagerHostedTest, AHostedControlThatGoesAwayTakesItsWindowOffTheList)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* editor = root->Add(new CProbeControl(m_journal, L"editor"), {0, 0, 50, 50});
    Install(root);
    Pump();
    ASSERT_TRUE(Manager().AddHostedWindow(editor, MakeChild()));
    // Forget comes first, so the root's destructor will not destroy the control a second time.
    root->Forget(editor);
    editor->DestroySelf();
    EXPECT_EQ(Manager().HostedWindowCount(), 0);
}

} // namespace
} // namespace mgrtest
