/*
 * Types and presses keys into the opened edit control through the fixture and checks the text,
 * selection, caret and the notifications written to m_log. Each test opens the editor with
 * Focus(m_edit). Text is then read from the field's GetText or from the editor window, and both
 * must agree. Attributes such as maxchar, numberonly and readonly are set both before opening and
 * while the editor is open, and both ways must reach the editor.
 */
#include "EditFixture.h"

#include "platform/TextInput.h"

using namespace edittest;

namespace {

using EditTypingTest = EditTest;

TEST_F(EditTypingTest, EachTypedChangeSendsOneTextChangedWithTheTextAlreadyCurrent)
{
    m_edit->SetText(L"ab");
    Focus(m_edit);
    ASSERT_NE(m_edit->GetNativeHandle(), nullptr);
    // Putting the text in while opening is no change.
    EXPECT_EQ(m_log.Count(L"textchanged"), 0);

    Type(L"cd");
    Press(plat::kVK_Back);
    Press(plat::kVK_Home);
    Press(plat::kVK_Delete);

    std::vector<std::wstring> seen;
    for (const auto& entry : m_log.entries)
        if (entry.type == L"textchanged") {
            // Each notification comes from the field, and the text it carries is already the new
            // one.
            EXPECT_EQ(entry.sender, m_edit);
            seen.push_back(entry.senderText);
        }
    // Typing c, d, then Backspace, then Home and Delete gives four changes: abc, abcd, abc, bc.
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"abc", L"abcd", L"abc", L"bc"}));
    EXPECT_EQ(m_edit->GetText(), L"bc");
}

TEST_F(EditTypingTest, KeysThatChangeNothingSendNoTextChanged)
{
    m_edit->SetText(L"x");
    Focus(m_edit);
    Press(plat::kVK_Delete); // at the end
    Press(plat::kVK_Home);
    Press(plat::kVK_Back); // at the start
    Press(plat::kVK_Left);
    // Delete at the end, Backspace at the start and Left at the start change nothing, so none of
    // them notifies.
    EXPECT_EQ(m_log.Count(L"textchanged"), 0);
    EXPECT_EQ(m_edit->GetText(), L"x");
}

TEST_F(EditTypingTest, ReturnSendsReturnAndInsertsNothing)
{
    m_edit->SetText(L"path");
    Focus(m_edit);
    Press(plat::kVK_Return);
    EXPECT_EQ(m_log.Count(L"return"), 1);
    // The return notification is the last log entry, and the field sends it.
    EXPECT_EQ(m_log.entries.back().type, L"return");
    EXPECT_EQ(m_log.entries.back().sender, m_edit);
    EXPECT_EQ(m_edit->GetText(), L"path");
    // Neither the field nor the editor gets a line break.
    EXPECT_EQ(m_edit->GetEditWindow()->GetEditText(), L"path");
}

TEST_F(EditTypingTest, MaxCharFiveKeepsTheFirstFiveCharacters)
{
    m_edit->SetAttribute(L"maxchar", L"5");
    Focus(m_edit);
    Type(L"abcdefgh");
    EXPECT_EQ(m_edit->GetText(), L"abcde");
    // Only the five accepted characters notify; the three refused ones send nothing.
    EXPECT_EQ(m_log.Count(L"textchanged"), 5);

    // A full field takes nothing more, but replacing a selection is still allowed.
    plat::SetClipboardText(L"xyz");
    Chord(plat::kVK_Control, 'V');
    // Pasting into a full field with no selection inserts nothing.
    EXPECT_EQ(m_edit->GetText(), L"abcde");
    Press(plat::kVK_Home);
    plat::test::InjectKey(plat::kVK_Shift, true);
    Press(plat::kVK_Right);
    Press(plat::kVK_Right);
    plat::test::InjectKey(plat::kVK_Shift, false);
    Chord(plat::kVK_Control, 'V');
    // With "ab" selected, removing it leaves three characters and room for two, so only "xy" of
    // the clipboard goes in.
    EXPECT_EQ(m_edit->GetText(), L"xycde");
}

TEST_F(EditTypingTest, MaxCharGivenWhileOpenLimitsTheOpenEditor)
{
    Focus(m_edit);
    Type(L"ab");
    // Limit 3 is set while the editor is open; with "ab" already there, only "c" of "cdef" fits.
    m_edit->SetMaxChar(3);
    Type(L"cdef");
    EXPECT_EQ(m_edit->GetText(), L"abc");
}

TEST_F(EditTypingTest, NumberOnlyTakesDigitsAndReadOnlyTakesNothing)
{
    struct Case
    {
        const wchar_t* attribute;
        const wchar_t* typed;
        const wchar_t* afterTyping;
        const wchar_t* afterBackspace;
    };
    // numberonly keeps only the digits of "a1b2 3"; readonly keeps "seed" through typing and
    // Backspace.
    const Case cases[] = {
        {L"numberonly", L"a1b2 3", L"123", L"12"},
        {L"readonly", L"abc", L"seed", L"seed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attribute);
        m_edit->SetText(L"seed");
        // Both flags are cleared before each case so the previous case's attribute does not carry
        // over.
        m_edit->SetAttribute(L"numberonly", L"false");
        m_edit->SetAttribute(L"readonly", L"false");
        m_edit->SetAttribute(c.attribute, L"true");
        Focus(m_edit);
        // Select-all makes the typed text replace "seed"; the read-only case skips it.
        if (!m_edit->IsReadOnly())
            Chord(plat::kVK_Control, 'A');
        Type(c.typed);
        EXPECT_EQ(m_edit->GetText(), c.afterTyping);
        Press(plat::kVK_Back);
        EXPECT_EQ(m_edit->GetText(), c.afterBackspace);
        Focus(m_button);
    }
}

TEST_F(EditTypingTest, ReadOnlyGivenWhileOpenReachesTheEditor)
{
    Focus(m_edit);
    Type(L"ab");
    m_edit->SetAttribute(L"readonly", L"true");
    Type(L"cd");
    Press(plat::kVK_Back);
    EXPECT_EQ(m_edit->GetText(), L"ab");
    m_edit->SetReadOnly(false);
    Type(L"c");
    EXPECT_EQ(m_edit->GetText(), L"abc");
}

TEST_F(EditTypingTest, CaretKeysMoveAndShiftSelects)
{
    struct Step
    {
        unsigned key;
        bool shift;
        bool ctrl;
        int selStart;
        int selEnd;
        int caret;
    };
    // Text "one two three", caret starting at the end (13).
    const Step steps[] = {
        {plat::kVK_Left, false, false, 12, 12, 12},
        {plat::kVK_Left, true, false, 11, 12, 11},
        {plat::kVK_Left, true, true, 8, 12, 8},
        {plat::kVK_Right, false, false, 12, 12, 12},
        {plat::kVK_Home, true, false, 0, 12, 0},
        {plat::kVK_Left, false, false, 0, 0, 0},
        {plat::kVK_Right, false, true, 4, 4, 4},
        {plat::kVK_End, true, false, 4, 13, 13},
        {'A', false, true, 0, 13, 13},
        {plat::kVK_Home, false, false, 0, 0, 0},
    };
    m_edit->SetText(L"one two three");
    Focus(m_edit);
    CEditWnd* editor = m_edit->GetEditWindow();
    ASSERT_NE(editor, nullptr);
    int index = 0;
    // Traced: Left gives 12; Shift+Left anchors at 12 and selects 11..12; Shift+Ctrl+Left reaches
    // 8, the start of "three"; Right collapses to the selection's right edge 12 without moving
    // further. Shift+Home selects 0..12; Left collapses to 0; Ctrl+Right goes to 4, the start of
    // "two"; Shift+End selects 4..13; Ctrl+A selects all with the caret at 13.
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++);
        // Shift stays held across the Chord so Shift and Ctrl combine.
        if (step.shift)
            plat::test::InjectKey(plat::kVK_Shift, true);
        if (step.ctrl)
            Chord(plat::kVK_Control, step.key);
        else
            Press(step.key);
        if (step.shift)
            plat::test::InjectKey(plat::kVK_Shift, false);
        EXPECT_EQ(editor->GetSelStart(), step.selStart);
        EXPECT_EQ(editor->GetSelEnd(), step.selEnd);
        EXPECT_EQ(editor->GetCaretIndex(), step.caret);
    }
}

TEST_F(EditTypingTest, TypingReplacesTheSelectionAndBackspaceDeletesIt)
{
    m_edit->SetText(L"hello world");
    Focus(m_edit);
    Chord(plat::kVK_Control, 'A');
    Type(L"x");
    EXPECT_EQ(m_edit->GetText(), L"x");
    Type(L" y");
    // Ctrl+Backspace removes the word "y" before the caret and keeps the blank.
    Chord(plat::kVK_Control, plat::kVK_Back);
    EXPECT_EQ(m_edit->GetText(), L"x ");
    Chord(plat::kVK_Control, 'A');
    Press(plat::kVK_Back);
    EXPECT_EQ(m_edit->GetText(), L"");
}

TEST_F(EditTypingTest, CtrlZTakesTheTypingBackAndReportsIt)
{
    m_edit->SetText(L"ab");
    Focus(m_edit);
    Type(L"cd");
    m_log.Clear();
    // One Ctrl+Z takes both typed characters back in one step and notifies once.
    Chord(plat::kVK_Control, 'Z');
    EXPECT_EQ(m_edit->GetText(), L"ab");
    EXPECT_EQ(m_log.Count(L"textchanged"), 1);
    // A second Ctrl+Z brings the typing back.
    Chord(plat::kVK_Control, 'Z');
    EXPECT_EQ(m_edit->GetText(), L"abcd");
}

TEST_F(EditTypingTest, SetTextWhileOpenReachesTheEditorAndIsReported)
{
    Focus(m_edit);
    m_edit->SetText(L"/opt/chosen");
    EXPECT_EQ(m_edit->GetEditWindow()->GetEditText(), L"/opt/chosen");
    // Unlike the text put in while opening, SetText on an open editor notifies once.
    EXPECT_EQ(m_log.Count(L"textchanged"), 1);
    EXPECT_EQ(m_edit->GetText(), L"/opt/chosen");
}

TEST_F(EditTypingTest, LongTextScrollsToKeepTheCaretInsideTheEditor)
{
    Focus(m_edit);
    const std::wstring text(60, L'w');
    Type(text);
    CEditWnd* editor = m_edit->GetEditWindow();
    const plat::Rect rect = EditorRect(m_edit);
    // Sixty wide characters overflow the editor, so the view scrolls.
    EXPECT_GT(editor->GetScrollOffset(), 0);
    plat::Point caret;
    ASSERT_TRUE(plat::GetCaretPos(caret));
    EXPECT_GE(caret.x, rect.left);
    EXPECT_LT(caret.x, rect.right);
    EXPECT_GT(caret.x, rect.left + rect.Width() / 2); // at the end of the text, on the right

    Press(plat::kVK_Home);
    // Home scrolls back to the start and puts the caret on the editor's left edge.
    EXPECT_EQ(editor->GetScrollOffset(), 0);
    ASSERT_TRUE(plat::GetCaretPos(caret));
    EXPECT_EQ(caret.x, rect.left);
}

} // namespace
