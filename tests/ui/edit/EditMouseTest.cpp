/*
 * Drives the edit control with injected mouse input through the shared EditTest fixture and checks
 * where the caret and selection end up in the opened editor window. Click, Type and Pump come from
 * the fixture. The drag and right-click tests inject button and move events directly on the host
 * window, pumping after each so the control sees them in order. Expected positions add a
 * Positions() offset, used here as the x of each caret index, to the field's rectangle and text
 * padding.
 */
#include "EditFixture.h"

using namespace edittest;

namespace {

using EditMouseTest = EditTest;

TEST_F(EditMouseTest, AClickOpensTheEditorAndPlacesTheCaretWhereItLands)
{
    const std::wstring text = L"abcdef";
    m_edit->SetText(CStringUI(std::wstring_view(text)));
    const std::vector<int> positions = Positions(text);
    // Host x of caret index 0: the item rectangle's left plus the left text padding; every
    // expected x below adds a Positions() offset to it.
    const int textLeft = m_edit->GetRect().left + m_edit->GetTextPadding().left;
    struct Case
    {
        int x;
        int caret;
    };
    // A click exactly on a boundary gives that index, and one pixel past boundary 4 still gives 4.
    // A click left of the text clamps to 0, and one 40 pixels past the end clamps to 6, the length
    // of the text.
    const Case cases[] = {
        {textLeft + positions[2], 2},
        {textLeft + positions[4] + 1, 4},
        {textLeft - 3, 0},
        {textLeft + positions[6] + 40, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        // The first click opens the editor; the later ones land in the open editor and must still
        // move the caret and collapse the selection.
        Click(c.x, 20);
        ASSERT_NE(m_edit->GetEditWindow(), nullptr);
        EXPECT_EQ(m_edit->GetEditWindow()->GetCaretIndex(), c.caret);
        EXPECT_EQ(m_edit->GetEditWindow()->GetSelStart(), c.caret);
        EXPECT_EQ(m_edit->GetEditWindow()->GetSelEnd(), c.caret);
        plat::Point caret;
        ASSERT_TRUE(plat::GetCaretPos(caret));
        // The system caret is in host coordinates, so it must sit exactly on the boundary the
        // index stands for.
        EXPECT_EQ(caret.x, textLeft + positions[static_cast<size_t>(c.caret)]);
    }
    // The last case left the caret at the end, so the typed character is appended.
    Type(L"X");
    EXPECT_EQ(m_edit->GetText(), L"abcdefX");
}

TEST_F(EditMouseTest, WithSelectAllOnFocusAClickSelectsEverythingAndKeepsIt)
{
    m_edit->SetAttribute(L"autoselall", L"true");
    m_edit->SetText(L"abcdef");
    Click(20, 20);
    CEditWnd* editor = m_edit->GetEditWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetSelStart(), 0);
    EXPECT_EQ(editor->GetSelEnd(), 6);
    // A second click inside the open editor must not collapse the selection that select-all made.
    Click(30, 20);
    EXPECT_EQ(editor->GetSelStart(), 0);
    EXPECT_EQ(editor->GetSelEnd(), 6);
    Type(L"z");
    EXPECT_EQ(m_edit->GetText(), L"z");
}

TEST_F(EditMouseTest, DraggingSelectsAndShiftClickExtends)
{
    const std::wstring text = L"abcdefgh";
    m_edit->SetText(CStringUI(std::wstring_view(text)));
    // Opens the editor first so the drag below lands in an editor that is already open.
    Click(100, 20);
    const std::vector<int> positions = Positions(text);
    const int textLeft = m_edit->GetRect().left + m_edit->GetTextPadding().left;
    const plat::WindowHandle host = m_host->GetHWND();

    // Press at index 1, move to index 5, release: the press sets the anchor, the move extends, and
    // the caret follows the moving end.
    plat::test::InjectMouseButton(host, plat::kVK_LButton, true, textLeft + positions[1], 20);
    Pump();
    plat::test::InjectMouseMove(host, textLeft + positions[5], 22);
    Pump();
    plat::test::InjectMouseButton(host, plat::kVK_LButton, false, textLeft + positions[5], 22);
    Pump();
    CEditWnd* editor = m_edit->GetEditWindow();
    EXPECT_EQ(editor->GetSelStart(), 1);
    EXPECT_EQ(editor->GetSelEnd(), 5);
    EXPECT_EQ(editor->GetCaretIndex(), 5);
    // The release must give up mouse capture, otherwise later moves would keep extending the
    // selection.
    EXPECT_EQ(plat::GetCapture(), nullptr);

    plat::test::InjectKey(plat::kVK_Shift, true);
    // Shift-click extends from the caret the drag left (5), not from the drag's start (1), so the
    // selection becomes 5..7.
    Click(textLeft + positions[7], 20);
    plat::test::InjectKey(plat::kVK_Shift, false);
    EXPECT_EQ(editor->GetSelStart(), 5);
    EXPECT_EQ(editor->GetSelEnd(), 7);

    // Moving after the release selects nothing more.
    plat::test::InjectMouseMove(host, textLeft + positions[2], 20);
    Pump();
    EXPECT_EQ(editor->GetSelEnd(), 7);
}

TEST_F(EditMouseTest, ARightClickPlacesTheCaretWithoutHoldingTheMouse)
{
    const std::wstring text = L"abcdef";
    m_edit->SetText(CStringUI(std::wstring_view(text)));
    Focus(m_edit);
    const int x = m_edit->GetRect().left + m_edit->GetTextPadding().left + Positions(text)[3];
    // The move comes before the press so the pointer is already at x; Positions(text)[3] makes the
    // expected caret 3.
    plat::test::InjectMouseMove(m_host->GetHWND(), x, 20);
    plat::test::InjectMouseButton(m_host->GetHWND(), plat::kVK_RButton, true, x, 20);
    Pump();
    plat::test::InjectMouseButton(m_host->GetHWND(), plat::kVK_RButton, false, x, 20);
    Pump();
    ASSERT_NE(m_edit->GetEditWindow(), nullptr);
    EXPECT_EQ(m_edit->GetEditWindow()->GetCaretIndex(), 3);
    EXPECT_EQ(plat::GetCapture(), nullptr);
}

TEST_F(EditMouseTest, HoverSetsTheHotStateAndTheCursorIsTheTextBeam)
{
    plat::test::InjectMouseMove(m_host->GetHWND(), 50, 20);
    Pump();
    EXPECT_TRUE(m_edit->GetButtonState() & StateHot);
    EXPECT_EQ(plat::GetCursor(), plat::kIDC_IBeam);
    // y 120 lies below the field, so leaving it must clear the hot bit.
    plat::test::InjectMouseMove(m_host->GetHWND(), 50, 120);
    Pump();
    EXPECT_FALSE(m_edit->GetButtonState() & StateHot);
}

TEST_F(EditMouseTest, TheWheelOverAnOpenEditorIsIgnored)
{
    Focus(m_edit);
    // One notch (-120) over the open editor must not close it; a non-null native handle shows it
    // is still open.
    plat::test::InjectMouseWheel(m_host->GetHWND(), -120, 50, 20);
    Pump();
    EXPECT_NE(m_edit->GetNativeHandle(), nullptr);
}

class EditDoubleClickTest : public EditTest
{
protected:
    // With this hook returning true, the two Clicks below at one spot act as a double click.
    bool HostAsksForDoubleClicks() const override { return true; }
};

TEST_F(EditDoubleClickTest, ADoubleClickSelectsTheWordUnderIt)
{
    const std::wstring text = L"one two three";
    m_edit->SetText(CStringUI(std::wstring_view(text)));
    // Offset 5 lies inside "two", which spans indices 4 to 7 of the text.
    const int x = m_edit->GetRect().left + m_edit->GetTextPadding().left + Positions(text)[5];
    Click(x, 20);
    Click(x, 20);
    CEditWnd* editor = m_edit->GetEditWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetSelStart(), 4);
    EXPECT_EQ(editor->GetSelEnd(), 7);
    Type(L"2");
    EXPECT_EQ(m_edit->GetText(), L"one 2 three");
}

} // namespace
