/*
 * Drives the manager with injected mouse, wheel and keyboard input on a real host window. Results
 * are checked through the journal and the manager's accessors. Each helper injects input and then
 * pumps, so every step is fully handled before the next; KeyWith holds the modifier across a whole
 * press and release. The tests cover hover crossings, capture, context menus, double clicks, input
 * before a root exists, wheel direction, cursor requests, key routing, Tab order, shortcuts,
 * initial focus, destroying a live control, tooltips and noactivate.
 */
#include "ManagerFixture.h"

namespace mgrtest {
namespace {

using namespace SkinUI;

class ManagerInputTest : public ManagerTest
{
protected:
    void Move(int x, int y)
    {
        plat::test::InjectMouseMove(Window(), x, y);
        Pump();
    }
    void Button(unsigned button, bool down, int x, int y)
    {
        plat::test::InjectMouseButton(Window(), button, down, x, y);
        Pump();
    }
    void Key(unsigned key)
    {
        plat::test::InjectKey(key, true);
        plat::test::InjectKey(key, false);
        Pump();
    }
    void KeyWith(unsigned modifier, unsigned key)
    {
        plat::test::InjectKey(modifier, true);
        // Key pumps while the modifier is still down, so the key is handled with the modifier
        // held.
        Key(key);
        plat::test::InjectKey(modifier, false);
        Pump();
    }
};

TEST_F(ManagerInputTest, MovingFromAToBLeavesABeforeEnteringBAndTellsTheWatchersToo)
{
    CreateHost(200, 100);
    CProbeBox* root = NewRoot();
    auto* a = root->Add(new CProbeControl(m_journal, L"a"), {0, 0, 100, 100});
    auto* b = root->Add(new CProbeControl(m_journal, L"b"), {100, 0, 200, 100});
    // A zero-size watcher can never be hovered, so it hears leaves only through
    // AddMouseLeaveWatcher.
    auto* watcher = root->Add(new CProbeControl(m_journal, L"watcher"), {0, 0, 0, 0});
    Install(root);
    Pump();
    Manager().AddMouseLeaveWatcher(watcher);
    Move(50, 50);
    // Drops the entry into a, so only the crossing from a to b is checked.
    m_journal.events.clear();
    Move(150, 50);

    std::vector<std::pair<CControlUI*, int>> crossing;
    for (const auto& event : m_journal.events)
        if (event.kind == EventMouseLeave || event.kind == EventMouseEnter)
            crossing.emplace_back(event.target, event.kind);
    // The watcher hears the leave first, then a is left, and only then does b get its enter.
    const std::vector<std::pair<CControlUI*, int>> expected = {
        {watcher, EventMouseLeave}, {a, EventMouseLeave}, {b, EventMouseEnter}};
    EXPECT_EQ(crossing, expected);
    // The first leave, the watcher's, names a as sender.
    EXPECT_EQ(m_journal.Of(EventMouseLeave)[0].sender, a);
    EXPECT_EQ(Manager().HoverControl(), b);
    // The move that caused the crossing reaches b after its enter.
    EXPECT_EQ(m_journal.KindsFor(b).back(), EventMouseMove);
}

TEST_F(ManagerInputTest, LeavingTheWindowEndsHoveringWithAMoveToMinusOne)
{
    CreateHost(200, 100);
    CProbeBox* root = NewRoot();
    auto* a = root->Add(new CProbeControl(m_journal, L"a"), {0, 0, 100, 100});
    Install(root);
    Pump();
    Move(50, 50);
    ASSERT_EQ(Manager().HoverControl(), a);
    plat::test::InjectMouseExit(Window());
    Pump();
    EXPECT_EQ(Manager().HoverControl(), nullptr);
    EXPECT_EQ(m_journal.KindsFor(a).back(), EventMouseLeave);
    // Once the pointer has left the window, the stored mouse position is -1,-1.
    EXPECT_EQ(Manager().GetMousePos(), (PointUI{-1, -1}));
}

TEST_F(ManagerInputTest, TheButtonUpGoesToThePressedControlWhereverTheMouseIs)
{
    CreateHost(200, 100);
    CProbeBox* root = NewRoot();
    auto* a = root->Add(new CProbeControl(m_journal, L"a"), {0, 0, 100, 100});
    auto* b = root->Add(new CProbeControl(m_journal, L"b"), {100, 0, 200, 100});
    Install(root);
    Pump();
    Move(50, 50);
    Button(plat::kVK_LButton, true, 50, 50);
    EXPECT_EQ(Manager().PressedControl(), a);
    // The press captures the mouse, so the release can still be delivered after the pointer leaves
    // a.
    EXPECT_TRUE(Manager().IsMouseCaptured());
    Move(150, 50);
    Button(plat::kVK_LButton, false, 150, 50);

    const auto ups = m_journal.Of(EventButtonUp);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].target, a);
    // The up carries the release point 150,50, which lies inside b rather than a.
    EXPECT_EQ(ups[0].point, (PointUI{150, 50}));
    EXPECT_EQ(Manager().PressedControl(), nullptr);
    EXPECT_FALSE(Manager().IsMouseCaptured());
    // While the button was held, the mouse moved over b without entering it.
    EXPECT_TRUE(m_journal.KindsFor(b, {EventMouseMove}).empty() ||
                m_journal.KindsFor(b, {EventMouseMove}).front() == EventMouseEnter);
    // Leaving out moves, crossings and focus changes, a saw exactly one down and one up.
    EXPECT_EQ(m_journal.KindsFor(
                  a, {EventMouseMove, EventMouseLeave, EventMouseEnter, EventSetFocus, EventKillFocus}),
              (std::vector<int>{EventButtonDown, EventButtonUp}));
}

TEST_F(ManagerInputTest, RightButtonFocusesAndTheContextMenuGoesToThePressedControl)
{
    CreateHost(200, 100);
    CProbeBox* root = NewRoot();
    auto* a = root->Add(new CProbeControl(m_journal, L"a"), {0, 0, 100, 100});
    Install(root);
    Pump();
    Move(50, 50);
    // A right press focuses a even though it lacks FlagTabStop.
    Button(plat::kVK_RButton, true, 50, 50);
    EXPECT_EQ(Manager().FocusedControl(), a);
    Button(plat::kVK_RButton, false, 50, 50);
    // After the release, exactly one context-menu event reached a, and the press and capture are
    // cleared.
    const auto menus = m_journal.Of(EventContextMenu);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].target, a);
    EXPECT_EQ(Manager().PressedControl(), nullptr);
    EXPECT_FALSE(Manager().IsMouseCaptured());
}

TEST_F(ManagerInputTest, ADoubleClickPressesTheControlUntilTheButtonComesUp)
{
    CreateHost(200, 100);
    CProbeBox* root = NewRoot();
    auto* a = root->Add(new CProbeControl(m_journal, L"a"), {0, 0, 100, 100});
    Install(root);
    Pump();
    Move(50, 50);
    Button(plat::kVK_LButton, true, 50, 50);
    Button(plat::kVK_LButton, false, 50, 50);
    // The host class sets kCS_DblClks, so the second press is expected to arrive as one
    // double-click event that also presses and captures a.
    Button(plat::kVK_LButton, true, 50, 50);
    ASSERT_EQ(m_journal.Of(EventDoubleClick).size(), 1u);
    EXPECT_EQ(m_journal.Of(EventDoubleClick)[0].target, a);
    EXPECT_EQ(Manager().PressedControl(), a);
    EXPECT_TRUE(Manager().IsMouseCaptured());
    Button(plat::kVK_LButton, false, 50, 50);
    EXPECT_EQ(Manager().PressedControl(), nullptr);
    // Each release gives a button up; the second ends the press begun by the double click.
    EXPECT_EQ(m_journal.Of(EventButtonUp).size(), 2u);
}

TEST_F(ManagerInputTest, MouseInputBeforeARootExistsIsIgnored)
{
    CreateHost(200, 100);
    Move(50, 50);
    Button(plat::kVK_LButton, true, 50, 50);
    Button(plat::kVK_LButton, false, 50, 50);
    plat::test::InjectMouseWheel(Window(), 120, 50, 50);
    Pump();
    // With no root, nothing can be hovered or pressed, and capture is never taken.
    EXPECT_EQ(Manager().PressedControl(), nullptr);
    EXPECT_EQ(Manager().HoverControl(), nullptr);
    EXPECT_FALSE(Manager().IsMouseCaptured());
}

TEST_F(ManagerInputTest, TheWheelTellsTheControlUnderTheMouseWhichWayItTurned)
{
    CreateHost(200, 100);
    CProbeBox* root = NewRoot();
    auto* a = root->Add(new CProbeControl(m_journal, L"a"), {0, 0, 100, 100});
    Install(root);
    Pump();
    Move(30, 30);
    // The negative delta comes first; the test expects wParam 1 for it and 0 for the positive turn
    // after it.
    plat::test::InjectMouseWheel(Window(), -120, 30, 30);
    plat::test::InjectMouseWheel(Window(), 120, 30, 30);
    Pump();
    const auto wheels = m_journal.Of(EventScrollWheel);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].target, a);
    EXPECT_EQ(wheels[0].wParam, 1u);
    EXPECT_EQ(wheels[1].wParam, 0u);
    EXPECT_EQ(Manager().HoverControl(), a);
}

TEST_F(ManagerInputTest, OnlyControlsThatAskForTheCursorAreAskedToSetIt)
{
    CreateHost(200, 100);
    CProbeBox* root = NewRoot();
    auto* plain = root->Add(new CProbeControl(m_journal, L"plain"), {0, 0, 100, 100});
    auto* pointer = root->Add(new CProbeControl(m_journal, L"pointer", FlagSetCursor), {100, 0, 200, 100});
    Install(root);
    Pump();
    Move(50, 50);
    Move(150, 50);
    const auto cursors = m_journal.Of(EventSetCursor);
    ASSERT_FALSE(cursors.empty());
    // Cursor requests made while over either control all went to pointer; plain, lacking
    // FlagSetCursor, was never asked.
    for (const auto& event : cursors)
        EXPECT_EQ(event.target, pointer);
    (void)plain;
}

TEST_F(ManagerInputTest, KeysGoToTheFocusedControlAndTheKeyUpToTheOneThatHadTheKeyDown)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* a = root->Add(new CProbeControl(m_journal, L"a", FlagTabStop), {0, 0, 100, 100});
    auto* b = root->Add(new CProbeControl(m_journal, L"b", FlagTabStop), {100, 0, 200, 100});
    Install(root);
    Pump();
    ASSERT_EQ(Manager().FocusedControl(), a);
    plat::test::InjectKey(plat::kVK_A, true);
    Pump();
    plat::test::InjectText(L"a");
    Pump();
    // Focus moves to b before the release, yet the key up must still go to a, which had the key
    // down.
    b->SetFocus();
    plat::test::InjectKey(plat::kVK_A, false);
    Pump();
    ASSERT_EQ(m_journal.Of(EventKeyDown).size(), 1u);
    EXPECT_EQ(m_journal.Of(EventKeyDown)[0].target, a);
    ASSERT_EQ(m_journal.Of(EventChar).size(), 1u);
    EXPECT_EQ(m_journal.Of(EventChar)[0].target, a);
    ASSERT_EQ(m_journal.Of(EventKeyUp).size(), 1u);
    EXPECT_EQ(m_journal.Of(EventKeyUp)[0].target, a);
}

TEST_F(ManagerInputTest, TabAndShiftTabWalkTheTabStopsInTreeOrderAndWrap)
{
    CreateHost(300, 100);
    CProbeBox* root = NewRoot();
    auto* first = root->Add(new CProbeControl(m_journal, L"first", FlagTabStop), {0, 0, 50, 50});
    // skipped lacks FlagTabStop and hidden is made invisible, so Tab passes over both.
    root->Add(new CProbeControl(m_journal, L"skipped"), {50, 0, 100, 50});
    auto* second = root->Add(new CProbeControl(m_journal, L"second", FlagTabStop), {100, 0, 150, 50});
    auto* hidden = root->Add(new CProbeControl(m_journal, L"hidden", FlagTabStop), {150, 0, 200, 50});
    auto* third = root->Add(new CProbeControl(m_journal, L"third", FlagTabStop), {200, 0, 250, 50});
    hidden->SetVisible(false);
    Install(root);
    Pump();
    ASSERT_EQ(Manager().FocusedControl(), first);

    struct Step
    {
        bool shift;
        CControlUI* expected;
    };
    // Tab walks first, second, third and wraps to first; Shift+Tab walks back through third,
    // second, first.
    const Step steps[] = {{false, second}, {false, third}, {false, first},
                          {true, third},   {true, second}, {true, first}};
    for (const Step& step : steps) {
        if (step.shift)
            KeyWith(plat::kVK_Shift, plat::kVK_Tab);
        else
            Key(plat::kVK_Tab);
        EXPECT_EQ(Manager().FocusedControl(), step.expected)
            << "after " << (step.shift ? "Shift+Tab" : "Tab") << " to " << step.expected->GetName().ToUtf8();
    }
    // Tab is used for navigation and never reaches a control as a key down.
    for (const auto& event : m_journal.Of(EventKeyDown))
        EXPECT_NE(event.wParam, plat::kVK_Tab);

    // With nothing focused, Shift+Tab is expected to land on first, not on the last tab stop.
    Manager().SetFocusedControl(nullptr);
    KeyWith(plat::kVK_Shift, plat::kVK_Tab);
    EXPECT_EQ(Manager().FocusedControl(), first);
}

TEST_F(ManagerInputTest, ARichEditThatWantsTabKeysKeepsTheFocusAndGetsTheKey)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* edit = root->Add(new CProbeControl(m_journal, L"edit", FlagTabStop, L"RichEdit"), {0, 0, 50, 50});
    root->Add(new CProbeControl(m_journal, L"next", FlagTabStop), {50, 0, 100, 50});
    // With the RichEdit class name and wanttab true, the test expects Tab to be delivered to edit
    // instead of moving focus.
    edit->wantsTab = true;
    Install(root);
    Pump();
    ASSERT_EQ(Manager().FocusedControl(), edit);
    Key(plat::kVK_Tab);
    EXPECT_EQ(Manager().FocusedControl(), edit);
    ASSERT_EQ(m_journal.Of(EventKeyDown).size(), 1u);
    EXPECT_EQ(m_journal.Of(EventKeyDown)[0].target, edit);
}

TEST_F(ManagerInputTest, AltAndALetterActivateTheControlAfterTheLabelWithThatShortcut)
{
    CreateHost(300, 100);
    CProbeBox* root = NewRoot();
    root->Add(new CProbeControl(m_journal, L"start", FlagTabStop), {0, 0, 50, 50});
    auto* label = root->Add(new CProbeControl(m_journal, L"label", 0, L"Label"), {50, 0, 100, 50});
    auto* target =
        root->Add(new CProbeControl(m_journal, L"target", FlagTabStop, L"Button"), {100, 0, 150, 50});
    auto* other =
        root->Add(new CProbeControl(m_journal, L"other", FlagTabStop, L"Button"), {150, 0, 200, 50});
    label->SetShortcut(L'n');
    other->SetShortcut(L'X');
    Install(root);
    Pump();
    // kVK_A plus 13, the offset from A to N, gives the N key. The label's shortcut is lowercase n,
    // so the match is expected to ignore case.
    KeyWith(plat::kVK_Menu, plat::kVK_A + (L'N' - L'A'));
    // The label itself is not activated: target, the next control, is activated and focused, and
    // other's X does not fire.
    EXPECT_EQ(Manager().FocusedControl(), target);
    EXPECT_EQ(target->activations, 1);
    EXPECT_EQ(label->activations, 0);
    EXPECT_EQ(other->activations, 0);
}

TEST_F(ManagerInputTest, FocusingADisabledControlLeavesNoControlFocused)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* a = root->Add(new CProbeControl(m_journal, L"a", FlagTabStop), {0, 0, 50, 50});
    auto* disabled = root->Add(new CProbeControl(m_journal, L"disabled", FlagTabStop), {50, 0, 100, 50});
    disabled->SetEnabled(false);
    Install(root);
    Pump();
    ASSERT_EQ(Manager().FocusedControl(), a);
    m_journal.notes.clear();
    // Focusing a disabled control is expected to clear focus: a gets a kill-focus, and killfocus
    // is the only notification.
    Manager().SetFocusedControl(disabled);
    EXPECT_EQ(Manager().FocusedControl(), nullptr);
    EXPECT_EQ(m_journal.KindsFor(a).back(), EventKillFocus);
    EXPECT_EQ(m_journal.NoteTypes(), std::vector<CStringUI>{L"killfocus"});
}

TEST_F(ManagerInputTest, InitialFocusLandsOnTheGivenTabStopAtTheNextPaint)
{
    CreateHost(300, 100);
    CProbeBox* root = NewRoot();
    root->Add(new CProbeControl(m_journal, L"first", FlagTabStop), {0, 0, 50, 50});
    auto* second = root->Add(new CProbeControl(m_journal, L"second", FlagTabStop), {50, 0, 100, 50});
    Install(root);
    Pump();
    // The request is expected to take effect at the following pump, not at once.
    Manager().RequestInitialFocus(second);
    Pump();
    EXPECT_EQ(Manager().FocusedControl(), second);
}

TEST_F(ManagerInputTest, AReleasedControlIsForgottenAsHoverPressedAndFocus)
{
    CreateHost(200, 100);
    CProbeBox* root = NewRoot();
    auto* a = root->Add(new CProbeControl(m_journal, L"a", FlagTabStop), {0, 0, 100, 100});
    Install(root);
    Pump();
    Move(50, 50);
    Button(plat::kVK_LButton, true, 50, 50);
    // a is also listed for post-paint handling, so the paint pumped at the end would reach it if
    // it were still listed.
    Manager().AddPostPaintControl(a);
    ASSERT_EQ(Manager().PressedControl(), a);
    ASSERT_EQ(Manager().FocusedControl(), a);
    root->Forget(a);
    a->DestroySelf();
    EXPECT_EQ(Manager().HoverControl(), nullptr);
    EXPECT_EQ(Manager().PressedControl(), nullptr);
    EXPECT_EQ(Manager().FocusedControl(), nullptr);
    EXPECT_EQ(Manager().ControlByName(L"a"), nullptr);
    // Nothing below may reach the destroyed control.
    Move(60, 60);
    Button(plat::kVK_LButton, false, 60, 60);
    Key(plat::kVK_A);
    plat::InvalidateRect(Window(), nullptr, false);
    Pump();
}

TEST_F(ManagerInputTest, ATooltipShowsTheControlsTextWithLanguageTokensExpanded)
{
    // Registers string 3 through a static call, so the tooltip text %{3} expands to it.
    CWindowManagerUI::SetLanguageString(3, L"Install now");
    CreateHost(200, 100);
    CProbeBox* root = NewRoot();
    auto* a = root->Add(new CProbeControl(m_journal, L"a"), {0, 0, 100, 100});
    root->Add(new CProbeControl(m_journal, L"b"), {100, 0, 200, 100});
    a->SetToolTip(L"%{3}");
    Install(root);
    Pump();
    Move(40, 40);
    // Advances the manual clock so the hover timer is due at the next Pump.
    plat::test::AdvanceClock(1000);
    Pump();
    const plat::WindowHandle tip = Manager().TooltipWindow();
    ASSERT_NE(tip, nullptr);
    std::wstring text;
    plat::SendMessage(tip, plat::kTTM_GetText, 0, reinterpret_cast<plat::LParam>(&text));
    EXPECT_EQ(text, L"Install now");
    EXPECT_TRUE(plat::IsWindowVisible(tip));
    // Showing the tooltip leaves the host as the active window.
    EXPECT_EQ(plat::GetActiveWindow(), Window());
    EXPECT_EQ(m_journal.KindsFor(a).back(), EventMouseHover);

    Move(150, 40);
    // Moving onto b hides the tip at once, with no further clock advance.
    EXPECT_FALSE(plat::IsWindowVisible(tip));
    // The strings were set statically, before the host existed, so they are released here rather
    // than by the fixture.
    CWindowManagerUI::ReleaseLanguageStrings();
}

TEST_F(ManagerInputTest, NoActivateKeepsClicksFromActivatingTheWindow)
{
    CreateHost();
    Manager().ApplyWindowAttribute(L"noactivate", L"TRUE");
    plat::LResult result = 0;
    // Called directly, without pumping; the test expects the message handled with result 3 once
    // noactivate is set.
    EXPECT_TRUE(Manager().HandleWindowMessage(plat::kWM_MouseActivate, 0, 0, result));
    EXPECT_EQ(result, 3);
}

} // namespace
} // namespace mgrtest
