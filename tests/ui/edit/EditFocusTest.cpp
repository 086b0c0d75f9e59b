/*
 * Tests the native editor window (class "EditWnd") that a CEditUI opens when it takes the focus.
 * It covers where the editor is placed over the text area, how it is registered with the manager
 * as a hosted window, and that it closes however the focus leaves. Those routes include focusing
 * another control, activating another window, hiding, disabling or removing the control, and
 * notification handlers or message filters that move the focus while the editor opens. After a
 * close the tests check that no handle, hosted window, text-input window or caret is left, and
 * several check that the next focus opens an editor normally.
 */
#include "EditFixture.h"

#include "platform/FolderBrowser.h"
#include "platform/TextInput.h"

using namespace edittest;

namespace {

using EditFocusTest = EditTest;

TEST_F(EditFocusTest, FocusOpensTheEditorOverTheTextAreaCentredOnTheFontHeight)
{
    Focus(m_edit);
    const plat::WindowHandle window = m_edit->GetNativeHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(plat::GetFocus(), window);
    EXPECT_TRUE(plat::IsWindowVisible(window));
    EXPECT_EQ(plat::GetParent(window), m_host->GetHWND());
    EXPECT_EQ(plat::GetClassName(window), L"EditWnd");

    // 26 is the height 32 of (10,10)-(210,42) less the top and bottom padding of 3.
    const int fontHeight = m_manager->FontById(-1)->Metrics().height;
    ASSERT_LT(fontHeight, 26); // the text area of (10,10)-(210,42) less padding 4,3,4,3
    const plat::Rect rect = EditorRect(m_edit);
    // 14 is 10 plus the left padding of 4; 206 is 210 less the right padding of 4.
    EXPECT_EQ(rect.left, 14);
    EXPECT_EQ(rect.right, 206);
    // The editor is centred vertically: a 16-pixel font gives a top of 13+(26-16)/2=18.
    EXPECT_EQ(rect.top, 13 + (26 - fontHeight) / 2);
    EXPECT_EQ(rect.Height(), fontHeight);

    // Hosted, so that the window manager knows which control it belongs to.
    ASSERT_EQ(m_manager->HostedWindowCount(), 1);
    EXPECT_EQ(m_manager->HostedWindowAt(0), window);
    EXPECT_EQ(m_manager->HostedControlAt(0), m_edit);
    EXPECT_TRUE(m_edit->IsFocused());
    EXPECT_EQ(m_edit->GetEditWindow()->GetCaretIndex(), 0);
}

TEST_F(EditFocusTest, MovingTheFocusClosesTheEditorAndForgetsIt)
{
    m_edit->SetText(L"abc");
    Focus(m_edit);
    const plat::WindowHandle window = m_edit->GetNativeHandle();
    ASSERT_NE(window, nullptr);
    // The platform's text input now goes to the editor window.
    EXPECT_EQ(plat::TextInputWindow(), window);
    // The caret opens after the existing text: 3 for "abc".
    EXPECT_EQ(m_edit->GetEditWindow()->GetCaretIndex(), 3);

    Focus(m_button);
    EXPECT_EQ(m_edit->GetNativeHandle(), nullptr);
    EXPECT_EQ(m_edit->GetEditWindow(), nullptr);
    // The window is destroyed, not only hidden.
    EXPECT_FALSE(plat::IsWindow(window));
    EXPECT_EQ(m_manager->HostedWindowCount(), 0);
    EXPECT_EQ(plat::TextInputWindow(), nullptr);
    plat::Point caret;
    EXPECT_FALSE(plat::GetCaretPos(caret));
    EXPECT_EQ(m_manager->FocusedControl(), m_button);
    EXPECT_FALSE(m_edit->IsFocused());
    EXPECT_EQ(m_edit->GetText(), L"abc");
}

TEST_F(EditFocusTest, AnotherWindowTakingTheKeyboardClosesTheEditorAndTheManagerLetsGo)
{
    Focus(m_edit);
    const plat::WindowHandle window = m_edit->GetNativeHandle();
    CHostWindow other;
    ASSERT_NE(other.CreateNative(nullptr, L"other", plat::kWS_Popup, 0, 400, 20, 50, 50, 0), nullptr);
    // Native focus moves to another top-level window without the test changing the manager's
    // focused control.
    plat::SetFocus(other.GetHWND());
    Pump();
    EXPECT_FALSE(plat::IsWindow(window));
    EXPECT_EQ(m_edit->GetEditWindow(), nullptr);
    plat::DestroyWindow(other.GetHWND());
}

TEST_F(EditFocusTest, HidingTheContainerOfAFocusedEditTakesItsFocusAndClosesTheEditor)
{
    Focus(m_panelEdit);
    const plat::WindowHandle window = m_panelEdit->GetNativeHandle();
    ASSERT_NE(window, nullptr);
    // Hiding the panel is enough to drop the control focus to nullptr rather than move it on.
    m_panel->SetVisible(false);
    Pump();
    EXPECT_EQ(m_manager->FocusedControl(), nullptr);
    EXPECT_EQ(m_panelEdit->GetNativeHandle(), nullptr);
    EXPECT_FALSE(plat::IsWindow(window));
}

TEST_F(EditFocusTest, HidingOrDisablingTheFocusedEditItselfClosesTheEditor)
{
    struct Case
    {
        const char* name;
        std::function<void(CEditUI*)> change;
    };
    const Case cases[] = {
        {"hidden", [](CEditUI* edit) { edit->SetVisible(false); }},
        {"disabled", [](CEditUI* edit) { edit->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the edit hidden or disabled, so each case restores both first.
        m_edit->SetVisible(true);
        m_edit->SetEnabled(true);
        Pump();
        Focus(m_edit);
        ASSERT_NE(m_edit->GetNativeHandle(), nullptr);
        c.change(m_edit);
        Pump();
        EXPECT_EQ(m_edit->GetNativeHandle(), nullptr);
        // The focus must leave the edit; where it goes is not checked.
        EXPECT_NE(m_manager->FocusedControl(), m_edit);
    }
}

TEST_F(EditFocusTest, HidingAnOpenEditTheManagerNoLongerFocusesStillClosesItsEditor)
{
    Focus(m_edit);
    // Passing false moves the manager's focus without taking the keyboard from the editor, so the
    // editor stays open through the pump.
    m_manager->SetFocusedControl(m_button, false); // the keyboard stays with the editor
    plat::test::InjectMouseMove(m_host->GetHWND(), 50, 20);
    Pump();
    ASSERT_NE(m_edit->GetNativeHandle(), nullptr);
    m_edit->SetVisible(false);
    Pump();
    EXPECT_EQ(m_edit->GetNativeHandle(), nullptr);
    // After the close, the native keyboard focus returns to the host window.
    EXPECT_EQ(plat::GetFocus(), m_host->GetHWND());
}

TEST_F(EditFocusTest, ADisabledEditTakesNoFocusAndOpensNothing)
{
    m_edit->SetEnabled(false);
    // A disabled edit has no flags; enabling it restores tab stop and set-cursor.
    EXPECT_EQ(m_edit->GetFlags(), 0u);
    Focus(m_edit);
    EXPECT_EQ(m_edit->GetNativeHandle(), nullptr);
    m_edit->SetEnabled(true);
    EXPECT_EQ(m_edit->GetFlags(), unsigned{FlagTabStop | FlagSetCursor});
}

TEST_F(EditFocusTest, AnEditClippedAwayByItsAncestorsOpensAnEditorOfZeroSize)
{
    // Float it below the panel's bottom: it no longer meets the panel's client area.
    m_panelEdit->SetAttribute(L"pos", L"4,200,84,232");
    // Setting the panel's own rectangle again lays it out, so the child's new pos takes effect.
    m_panel->SetRect(m_panel->GetRect(), true);
    Pump();
    Focus(m_panelEdit);
    const plat::WindowHandle window = m_panelEdit->GetNativeHandle();
    ASSERT_NE(window, nullptr);
    const plat::Rect rect = EditorRect(m_panelEdit);
    // The editor window exists, but its rectangle is empty.
    EXPECT_TRUE(rect.IsEmpty());
    // It still takes the keyboard: the text goes on arriving.
    Type(L"hidden");
    EXPECT_EQ(m_panelEdit->GetText(), L"hidden");
}

TEST_F(EditFocusTest, AnEditorFollowsItsControlAndHidesWhenItsPlaceIsClippedAway)
{
    Focus(m_panelEdit);
    const plat::WindowHandle window = m_panelEdit->GetNativeHandle();
    // The editor follows the control 20 pixels down, keeping the left padding of 4; its top is at
    // least the padding of 3 because vertical centring can add more.
    m_panelEdit->Offset(0, 20, true);
    const plat::Rect rect = EditorRect(m_panelEdit);
    EXPECT_EQ(rect.left, m_panelEdit->GetRect().left + 4);
    EXPECT_GE(rect.top, m_panelEdit->GetRect().top + 3);
    EXPECT_TRUE(plat::IsWindowVisible(window));

    // 400 pixels down puts the edit outside the panel, so its editor is hidden rather than closed.
    m_panelEdit->Offset(0, 400, true);
    EXPECT_FALSE(plat::IsWindowVisible(window));
    EXPECT_EQ(m_panelEdit->GetNativeHandle(), window); // still open, only out of sight
}

TEST_F(EditFocusTest, ASetFocusHandlerMovingTheFocusOnClosesTheFreshEditor)
{
    // The handler runs during the "setfocus" notification, before Focus returns.
    m_log.handler = [this](const NotifyMessage& msg) {
        if (msg.sender == m_edit && msg.type == L"setfocus")
            m_manager->SetFocusedControl(m_button);
    };
    Focus(m_edit);
    EXPECT_EQ(m_manager->FocusedControl(), m_button);
    EXPECT_EQ(m_edit->GetNativeHandle(), nullptr);
    EXPECT_FALSE(m_edit->IsFocused());
    EXPECT_EQ(plat::TextInputWindow(), nullptr);
    EXPECT_EQ(m_manager->HostedWindowCount(), 0);
    // Closing the fresh editor raises no "textchanged".
    EXPECT_EQ(m_log.Count(L"textchanged"), 0);
}

// The installer's path field: its "setfocus" runs the modal folder browser, puts the chosen folder
// in and moves the focus to the browse button.
TEST_F(EditFocusTest, ASetFocusHandlerRunningAModalBrowserCanFillTheFieldAndMoveOn)
{
    // The responder answers the folder browser at once with a chosen path.
    plat::test::SetFolderBrowserResponder([](const plat::FolderBrowserRequest&, std::wstring& path) {
        path = L"/opt/chosen";
        return plat::kFolderBrowser_Chosen;
    });
    m_edit->SetReadOnly(true);
    m_log.handler = [this](const NotifyMessage& msg) {
        if (msg.sender != m_edit || msg.type != L"setfocus")
            return;
        plat::FolderBrowserRequest request;
        request.owner = m_host->GetHWND();
        std::wstring path;
        if (plat::BrowseForFolder(request, path) == plat::kFolderBrowser_Chosen)
            m_edit->SetText(CStringUI(std::wstring_view(path)));
        m_manager->SetFocusedControl(m_button);
    };
    // (50,20) lies inside the edit at (10,10)-(210,42), so the click focuses it and raises
    // "setfocus".
    Click(50, 20);
    EXPECT_EQ(m_edit->GetText(), L"/opt/chosen");
    EXPECT_EQ(m_manager->FocusedControl(), m_button);
    EXPECT_EQ(m_edit->GetNativeHandle(), nullptr);
    // Clicking again repeats it: nothing of the first editor is left over.
    m_log.Clear();
    Click(50, 20);
    // The log was cleared, so both "setfocus" entries come from this second click.
    EXPECT_EQ(m_log.Count(L"setfocus"), 2);
    EXPECT_EQ(m_edit->GetNativeHandle(), nullptr);
    // The responder is reset so later tests do not get it.
    plat::test::SetFolderBrowserResponder(nullptr);
}

// A filter that answers the skinned window's loss of the keyboard, which comes while the editor takes
// it during opening, by moving the control focus elsewhere.
class CFocusThief : public IMessageFilterUI
{
public:
    // The filter keeps raw pointers to the manager and the target, so it has to be removed before
    // either is gone.
    CFocusThief(CWindowManagerUI* manager, CControlUI* target) : m_manager(manager), m_target(target) {}
    plat::LResult MessageHandler(plat::Uint message, plat::WParam, plat::LParam, bool& handled) override
    {
        // handled stays false, so the kill-focus still goes on to the manager's usual handling.
        handled = false;
        // armed makes it fire only once; later kill-focus messages pass through untouched.
        if (message == plat::kWM_KillFocus && armed) {
            armed = false;
            m_manager->SetFocusedControl(m_target);
        }
        return 0;
    }
    bool armed = true;

private:
    CWindowManagerUI* m_manager;
    CControlUI* m_target;
};

TEST_F(EditFocusTest, TheFocusMovingOnWhileTheEditorStillOpensLeavesItClosedAndTheControlUnfocused)
{
    CFocusThief thief(m_manager, m_button);
    m_manager->AddMessageFilter(&thief);
    Focus(m_edit);
    // Removed at once, since the filter lives on the stack of this test.
    m_manager->RemoveMessageFilter(&thief);
    // armed being false shows that the kill-focus arrived during Focus.
    EXPECT_FALSE(thief.armed);
    EXPECT_EQ(m_manager->FocusedControl(), m_button);
    EXPECT_EQ(m_edit->GetNativeHandle(), nullptr);
    EXPECT_FALSE(m_edit->IsFocused());
    EXPECT_EQ(m_manager->HostedWindowCount(), 0);
    EXPECT_EQ(plat::TextInputWindow(), nullptr);

    // And it opens normally the next time.
    Focus(m_edit);
    EXPECT_NE(m_edit->GetNativeHandle(), nullptr);
    Type(L"ok");
    EXPECT_EQ(m_edit->GetText(), L"ok");
}

TEST_F(EditFocusTest, DestroyingTheControlOrTheWindowWhileOpenClosesTheEditorCleanly)
{
    Focus(m_panelEdit);
    const plat::WindowHandle window = m_panelEdit->GetNativeHandle();
    m_panel->RemoveChild(m_panelEdit);
    // m_panelEdit is not used again after removal.
    m_panelEdit = nullptr;
    Pump();
    EXPECT_FALSE(plat::IsWindow(window));
    EXPECT_EQ(m_manager->HostedWindowCount(), 0);

    Focus(m_edit);
    ASSERT_NE(m_edit->GetNativeHandle(), nullptr);
    // Destroying the host while the editor is open must also release text input.
    plat::DestroyWindow(m_host->GetHWND());
    EXPECT_EQ(plat::TextInputWindow(), nullptr);
}

TEST_F(EditFocusTest, ResizingTheWindowKeepsTheFocusedFieldEditable)
{
    m_edit->SetText(L"ab");
    Focus(m_edit);
    // The window grows from 320 x 160 to 360 x 200; the forced repaint that follows must keep both
    // the control focus and the editor.
    plat::MoveWindow(m_host->GetHWND(), 20, 20, 360, 200, true);
    Pump();
    plat::InvalidateRect(m_host->GetHWND(), nullptr, false);
    Pump();
    EXPECT_EQ(m_manager->FocusedControl(), m_edit);
    ASSERT_NE(m_edit->GetNativeHandle(), nullptr);
    EXPECT_EQ(plat::GetFocus(), m_edit->GetNativeHandle());
    Type(L"c");
    EXPECT_EQ(m_edit->GetText(), L"abc");
}

TEST_F(EditFocusTest, TabMovesOnFromAnOpenEditor)
{
    Focus(m_edit);
    // Tab pressed inside the open editor moves the focus on and closes the editor.
    Press(plat::kVK_Tab);
    EXPECT_NE(m_manager->FocusedControl(), m_edit);
    EXPECT_EQ(m_edit->GetNativeHandle(), nullptr);
}

} // namespace
