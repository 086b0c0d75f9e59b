/*
 * Drives a focused edit with keyboard chords and checks the system clipboard and the field's text.
 * It covers copy, cut and paste, a password field that never reaches the clipboard, and the
 * filters a paste passes through. Select opens the editor on known text and selection, then clears
 * the log, so each test counts only the notifications its chord raises. Each case ends by focusing
 * the button, which closes the editor before the next case opens a fresh one.
 */
#include "EditFixture.h"

#include "platform/TextInput.h"

using namespace edittest;

namespace {

class EditClipboardTest : public EditTest
{
protected:
    // Opens the edit on text with the characters [start, end) selected.
    void Select(const wchar_t* text, int start, int end)
    {
        m_edit->SetText(text);
        Focus(m_edit);
        m_edit->GetEditWindow()->SetSel(start, end);
        // Cleared after focusing, so the notifications from opening the editor are not counted.
        m_log.Clear();
    }
};

TEST_F(EditClipboardTest, CopyCutAndPasteGoThroughTheSystemClipboard)
{
    struct Case
    {
        const char* name;
        unsigned modifier;
        unsigned key;
        const wchar_t* text;
        const wchar_t* clipboard;
    };
    const Case cases[] = {
        {"ctrl+c", plat::kVK_Control, 'C', L"abcdef", L"cd"},
        {"ctrl+insert", plat::kVK_Control, plat::kVK_Insert, L"abcdef", L"cd"},
        {"ctrl+x", plat::kVK_Control, 'X', L"abef", L"cd"},
        {"shift+delete", plat::kVK_Shift, plat::kVK_Delete, L"abef", L"cd"},
        {"ctrl+v", plat::kVK_Control, 'V', L"abXYef", L"XY"},
        {"shift+insert", plat::kVK_Shift, plat::kVK_Insert, L"abXYef", L"XY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clipboard is reset to "XY" each time: copy and cut show by replacing it, and paste
        // has known content.
        ASSERT_TRUE(plat::SetClipboardText(L"XY"));
        Select(L"abcdef", 2, 4);
        Chord(c.modifier, c.key);
        EXPECT_EQ(m_edit->GetText(), c.text);
        EXPECT_EQ(plat::GetClipboardText(), c.clipboard);
        // Copies leave the text as it was and expect no "textchanged"; cuts and pastes expect
        // exactly one.
        const bool changed = std::wstring(c.text) != L"abcdef";
        EXPECT_EQ(m_log.Count(L"textchanged"), changed ? 1 : 0);
        // Moving focus to the button closes the editor between cases.
        Focus(m_button);
    }
}

TEST_F(EditClipboardTest, APasswordNeverReachesTheClipboard)
{
    m_edit->SetAttribute(L"password", L"true");
    ASSERT_TRUE(plat::SetClipboardText(L"keep"));
    Select(L"secret", 0, 6);
    Chord(plat::kVK_Control, 'C');
    Chord(plat::kVK_Control, 'X');
    // Neither copy nor cut ran: the clipboard still holds "keep" and the text is whole.
    EXPECT_EQ(plat::GetClipboardText(), L"keep");
    EXPECT_EQ(m_edit->GetText(), L"secret");
}

TEST_F(EditClipboardTest, PastingKeepsTheFirstLineAndTheFieldsRules)
{
    struct Case
    {
        const char* name;
        const wchar_t* attribute;
        const wchar_t* value;
        const wchar_t* clipboard;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"first line only", L"maxchar", L"255", L"one\r\ntwo", L"one"},
        {"digits only", L"numberonly", L"true", L"a1-2b3", L"123"},
        {"cut at the limit", L"maxchar", L"4", L"abcdefgh", L"abcd"},
        {"nothing when read-only", L"readonly", L"true", L"abc", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_edit->SetAttribute(c.attribute, c.value);
        ASSERT_TRUE(plat::SetClipboardText(c.clipboard));
        // An empty field with the caret at 0, so the result is exactly what the paste lets in.
        Select(L"", 0, 0);
        Chord(plat::kVK_Control, 'V');
        EXPECT_EQ(m_edit->GetText(), c.text);
        Focus(m_button);
        // Each attribute is put back to its baseline, so the next case sees only its own rule.
        m_edit->SetAttribute(L"maxchar", L"255");
        m_edit->SetAttribute(L"numberonly", L"false");
        m_edit->SetAttribute(L"readonly", L"false");
    }
}

TEST_F(EditClipboardTest, ClipboardTextSurvivesTheRoundTripInUnicode)
{
    // Latin letters with diacritics, CJK and a character outside the Basic Multilingual Plane.
    const std::wstring text = L"Pfad \u00e4\u00f6 \u65e5\u672c \U0001F600";
    ASSERT_TRUE(plat::SetClipboardText(text));
    EXPECT_TRUE(plat::HasClipboardText());
    EXPECT_EQ(plat::GetClipboardText(), text);
}

} // namespace
