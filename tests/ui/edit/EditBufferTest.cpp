/*
 * Tests CEditBufferUI, the edit model without a window: text, an anchor/caret selection, an
 * optional length limit, digits-only and read-only flags, word navigation and undo. Make builds a
 * buffer in a given state, and most tests run a table of cases, with SCOPED_TRACE naming the
 * failing row. Each edit replaces the selection first. Insert then drops control characters, and
 * non-digits under the digit rule, and cuts what is left to the room the limit allows.
 */
#include <gtest/gtest.h>

#include "ui/control/EditWnd.h"

using SkinUI::CEditBufferUI;

namespace {

// anchor is the fixed end and caret the moving one. An anchor greater than the caret is a backward
// selection.
struct BufferState
{
    const wchar_t* text;
    int anchor;
    int caret;
};

// The text is set before the selection so the selection is clamped against it. Limit 0 leaves the
// length unbounded, as the unlimited cases show.
CEditBufferUI Make(const BufferState& state, unsigned limit = 0, bool numberOnly = false)
{
    CEditBufferUI buffer;
    buffer.SetText(state.text);
    buffer.SetSelection(state.anchor, state.caret);
    buffer.SetLimit(limit);
    buffer.SetNumberOnly(numberOnly);
    return buffer;
}

TEST(EditBufferTest, InsertReplacesTheSelectionWithWhatTheRulesLetIn)
{
    struct Case
    {
        const char* name;
        BufferState before;
        const wchar_t* typed;
        unsigned limit;
        bool numberOnly;
        bool changed;
        const wchar_t* after;
        int caret;
    };
    // Worked row "selection frees room": "abcde" with limit 5 and [1,3) selected drops "bc" to 3
    // characters, leaving room for 2. So "xyz" becomes "xy", giving "axyde" with the caret at
    // 1+2=3.
    const Case cases[] = {
        {"at the caret", {L"abef", 2, 2}, L"cd", 0, false, true, L"abcdef", 4},
        {"over a backward selection", {L"abXXef", 4, 2}, L"cd", 0, false, true, L"abcdef", 4},
        {"cut to the limit", {L"abc", 3, 3}, L"defg", 5, false, true, L"abcde", 5},
        {"full field", {L"abcde", 5, 5}, L"f", 5, false, false, L"abcde", 5},
        {"selection frees room", {L"abcde", 1, 3}, L"xyz", 5, false, true, L"axyde", 3},
        {"digits only", {L"", 0, 0}, L"1a2-3", 0, true, true, L"123", 3},
        {"nothing acceptable", {L"12", 0, 2}, L"ab", 0, true, false, L"12", 2},
        {"control characters dropped", {L"", 0, 0}, L"a\tb\r\n\x7f", 0, false, true, L"ab", 2},
        {"empty text changes nothing", {L"abc", 0, 3}, L"", 0, false, false, L"abc", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEditBufferUI buffer = Make(c.before, c.limit, c.numberOnly);
        // Insert returns whether the text changed. On false, the text, caret and selection stay as
        // they were, as in "nothing acceptable".
        EXPECT_EQ(buffer.Insert(c.typed), c.changed);
        EXPECT_EQ(buffer.Text(), c.after);
        EXPECT_EQ(buffer.Caret(), c.caret);
        // A successful insert collapses the selection to the caret after the inserted text.
        if (c.changed)
            EXPECT_FALSE(buffer.HasSelection());
    }
}

TEST(EditBufferTest, DeletingTakesTheSelectionOrOneCharacterBesideTheCaret)
{
    struct Case
    {
        const char* name;
        BufferState before;
        bool backward;
        bool changed;
        const wchar_t* after;
        int caret;
    };
    // With a selection, either key removes [min,max) and leaves the caret at its start: anchor 4,
    // caret 1 on "abcdef" gives "aef" with the caret at 1.
    const Case cases[] = {
        {"backspace", {L"abc", 2, 2}, true, true, L"ac", 1},
        {"backspace at the start", {L"abc", 0, 0}, true, false, L"abc", 0},
        {"delete", {L"abc", 1, 1}, false, true, L"ac", 1},
        {"delete at the end", {L"abc", 3, 3}, false, false, L"abc", 3},
        {"selection either way", {L"abcdef", 4, 1}, false, true, L"aef", 1},
        {"selection backward", {L"abcdef", 1, 4}, true, true, L"aef", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEditBufferUI buffer = Make(c.before);
        EXPECT_EQ(c.backward ? buffer.DeleteBackward() : buffer.DeleteForward(), c.changed);
        EXPECT_EQ(buffer.Text(), c.after);
        EXPECT_EQ(buffer.Caret(), c.caret);
    }
}

TEST(EditBufferTest, ReadOnlyRefusesEveryEditButAProgramsText)
{
    // The whole text is selected, so SelectedText shows that reading still works in read-only
    // mode.
    CEditBufferUI buffer = Make({L"abc", 0, 3});
    buffer.SetReadOnly(true);
    EXPECT_FALSE(buffer.Insert(L"x"));
    EXPECT_FALSE(buffer.DeleteBackward());
    EXPECT_FALSE(buffer.DeleteForward());
    EXPECT_FALSE(buffer.DeleteSelection());
    EXPECT_EQ(buffer.Text(), L"abc");
    EXPECT_EQ(buffer.SelectedText(), L"abc");
    // SetText ignores both read-only and any limit, and puts the caret at 0.
    buffer.SetText(L"set by the program, longer than any limit");
    EXPECT_EQ(buffer.Text(), L"set by the program, longer than any limit");
    EXPECT_EQ(buffer.Caret(), 0);
}

TEST(EditBufferTest, UndoTakesBackTheLastChangeOrTypingRunAndRedoesOnTheSecondTime)
{
    CEditBufferUI buffer;
    buffer.SetText(L"path");
    EXPECT_FALSE(buffer.Undo()); // a program's text is nothing to undo
    buffer.MoveCaret(4, false);
    // Characters typed without a caret move in between form one run, so one Undo takes back all
    // four.
    for (wchar_t ch : std::wstring(L"/opt"))
        buffer.Type(ch);
    EXPECT_EQ(buffer.Text(), L"path/opt");
    ASSERT_TRUE(buffer.Undo());
    EXPECT_EQ(buffer.Text(), L"path");
    EXPECT_EQ(buffer.Caret(), 4);
    // A second Undo with no edit in between reapplies what the first one took back.
    ASSERT_TRUE(buffer.Undo());
    EXPECT_EQ(buffer.Text(), L"path/opt");

    // A caret move ends the run; a backspace is a change of its own.
    buffer.MoveCaret(0, false);
    buffer.Type(L'x');
    // 9 is the end of "xpath/opt", so the backspace removes the final 't'.
    buffer.MoveCaret(9, false);
    buffer.DeleteBackward();
    EXPECT_EQ(buffer.Text(), L"xpath/op");
    ASSERT_TRUE(buffer.Undo());
    EXPECT_EQ(buffer.Text(), L"xpath/opt");
    ASSERT_TRUE(buffer.Undo());
    EXPECT_EQ(buffer.Text(), L"xpath/op");

    // Typing over a selection comes back with the selection.
    buffer.SetSelection(0, 5);
    buffer.Type(L'y');
    // Undo restores both the replaced text and the selection [0,5) it had.
    ASSERT_TRUE(buffer.Undo());
    EXPECT_EQ(buffer.Text(), L"xpath/op");
    EXPECT_EQ(buffer.SelectedText(), L"xpath");

    buffer.SetReadOnly(true);
    // Read-only refuses undo as well.
    EXPECT_FALSE(buffer.Undo());
}

TEST(EditBufferTest, SelectionAndCaretStayInsideTheText)
{
    // -5 clamps to 0 and 99 to the text length 3.
    CEditBufferUI buffer = Make({L"abc", -5, 99});
    EXPECT_EQ(buffer.Anchor(), 0);
    EXPECT_EQ(buffer.Caret(), 3);
    // Extending keeps the anchor, and -1 clamps the caret to 0.
    buffer.MoveCaret(-1, true);
    EXPECT_EQ(buffer.Anchor(), 0);
    EXPECT_EQ(buffer.Caret(), 0);
    // A move without extending brings the anchor along: 7 clamps to 3 for both.
    buffer.MoveCaret(7, false);
    EXPECT_EQ(buffer.Anchor(), 3);
    EXPECT_FALSE(buffer.HasSelection());
}

TEST(EditBufferTest, SelectingAWordTakesTheRunOfLettersOrBlanksAtThePosition)
{
    struct Case
    {
        int position;
        int start;
        int end;
    };
    // "one  two": letters 0-3, blanks 3-5, letters 5-8.
    const Case cases[] = {{0, 0, 3}, {2, 0, 3}, {3, 3, 5}, {4, 3, 5}, {6, 5, 8}, {8, 5, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.position);
        CEditBufferUI buffer = Make({L"one  two", 0, 0});
        buffer.SelectWordAt(c.position);
        EXPECT_EQ(buffer.SelectionStart(), c.start);
        EXPECT_EQ(buffer.SelectionEnd(), c.end);
    }
}

TEST(EditBufferTest, WordMovesSkipBlanksThenAWord)
{
    CEditBufferUI buffer = Make({L"one  two three", 0, 0});
    // Each move right lands on the start of the next word, or on the end 14, where it stays. The
    // moves left come back through word starts 9, 5 and 0, and stop at 0.
    const int rights[] = {5, 9, 14, 14};
    int position = 0;
    for (int expected : rights) {
        position = buffer.WordRight(position);
        EXPECT_EQ(position, expected);
    }
    const int lefts[] = {9, 5, 0, 0};
    for (int expected : lefts) {
        position = buffer.WordLeft(position);
        EXPECT_EQ(position, expected);
    }
}

} // namespace
