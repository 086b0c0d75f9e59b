/*
 * Checks what the edit control draws by reading back the host's rendered frame pixel by pixel,
 * both with the field closed and with its editor window open. The fixture helpers compare whole
 * pixel blocks of the item rectangle or count non-white pixels in an area, and Invalidate forces a
 * full repaint before a read. Tests open the editor with Focus(m_edit) and close it by focusing
 * m_button, so most readings alternate those calls. Caret, blink and text-input state are read
 * through plat calls, with the clock advanced by hand.
 */
#include "EditFixture.h"

#include "platform/System.h"
#include "platform/TextInput.h"
#include "support/TempDir.h"

using namespace edittest;

namespace {

class EditPaintTest : public EditTest
{
protected:
    // Pixels of the frame inside the edit's item rectangle, row by row.
    std::vector<uint32_t> EditPixels(CEditUI* edit)
    {
        auto frame = Frame();
        std::vector<uint32_t> pixels;
        // Without a rendered frame the result is empty, which compares equal only to another empty
        // result.
        if (!frame)
            return pixels;
        const RectUI rect = edit->GetRect();
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                pixels.push_back(frame->Pixel(x, y) | 0xFF000000u);
        return pixels;
    }
    // Pixels in the area that are neither white nor the colour of the border.
    int Ink(const plat::Rect& area)
    {
        auto frame = Frame();
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                count += (frame->Pixel(x, y) | 0xFF000000u) != 0xFFFFFFFFu;
        return count;
    }
    void Invalidate()
    {
        // Invalidates the whole host without erasing and pumps, so the repaint is finished before
        // the next Frame() read.
        plat::InvalidateRect(m_host->GetHWND(), nullptr, false);
        Pump();
    }
};

TEST_F(EditPaintTest, APasswordShowsOneMaskCharacterPerCharacterClosedAndOpen)
{
    struct Case
    {
        const char* name;
        bool open;
    };
    // Each case paints the plain text "***" as reference, then a three-character password, and
    // needs identical pixels. The closed case compares the field's own painting and the open case
    // the editor's.
    for (const Case& c : {Case{"closed", false}, Case{"open", true}}) {
        SCOPED_TRACE(c.name);
        // Reset to plain first because the previous case left password mode on.
        m_edit->SetAttribute(L"password", L"false");
        m_edit->SetText(L"***");
        if (c.open)
            Focus(m_edit);
        Invalidate();
        const std::vector<uint32_t> plain = EditPixels(m_edit);
        // Focusing the button closes the editor so the password step starts from the same closed
        // state.
        Focus(m_button);

        m_edit->SetAttribute(L"password", L"true");
        m_edit->SetText(L"abc");
        EXPECT_EQ(m_edit->GetDisplayText(), L"***");
        if (c.open)
            Focus(m_edit);
        Invalidate();
        EXPECT_EQ(EditPixels(m_edit), plain);
        EXPECT_EQ(m_edit->GetText(), L"abc");
        Focus(m_button);
    }
}

TEST_F(EditPaintTest, TheCaretBlinksOnThePlatformClockWithoutAnyWindowTimer)
{
    Focus(m_edit);
    plat::Point caret;
    ASSERT_TRUE(plat::GetCaretPos(caret));
    const plat::Rect editor = EditorRect(m_edit);
    EXPECT_EQ(caret.x, editor.left);
    EXPECT_EQ(caret.y, editor.top);
    // Samples two pixels below the caret's top so the pixel lies inside the caret bar.
    auto at = [&] { return Frame()->Pixel(caret.x, caret.y + 2) | 0xFF000000u; };
    EXPECT_EQ(at(), 0xFF000000u); // drawn inverted over the white editor
    // One blink interval on the platform clock hides the caret; a second shows it again.
    plat::test::AdvanceClock(plat::kCaretBlinkMs);
    EXPECT_EQ(at(), 0xFFFFFFFFu);
    plat::test::AdvanceClock(plat::kCaretBlinkMs);
    EXPECT_EQ(at(), 0xFF000000u);
    // Typing moves it along and shows it at once.
    Type(L"W");
    plat::Point moved;
    ASSERT_TRUE(plat::GetCaretPos(moved));
    // After typing "W" the caret sits at index 1, the width of "W" past the editor's left edge.
    EXPECT_EQ(moved.x, editor.left + Positions(L"W")[1]);
    Focus(m_button);
    // Closing the editor destroys the caret, so no position is reported.
    EXPECT_FALSE(plat::GetCaretPos(moved));
}

TEST_F(EditPaintTest, SwitchingPasswordModeWhileOpenSwitchesTheEditor)
{
    m_edit->SetText(L"abc");
    Focus(m_edit);
    Invalidate();
    const std::vector<uint32_t> plain = EditPixels(m_edit);
    m_edit->SetAttribute(L"password", L"true");
    Invalidate();
    // The masks must look different from "abc", and switching back must restore exactly the
    // earlier pixels.
    EXPECT_NE(EditPixels(m_edit), plain);
    m_edit->SetAttribute(L"password", L"false");
    Invalidate();
    EXPECT_EQ(EditPixels(m_edit), plain);
}

TEST_F(EditPaintTest, ThePasswordCharacterCountsCodePoints)
{
    m_edit->SetAttribute(L"password", L"true");
    m_edit->SetPasswordChar(L'#');
    // Three code points, one of them outside the Basic Multilingual Plane, give three mask
    // characters.
    m_edit->SetText(L"\U0001F600\u00e4x");
    EXPECT_EQ(m_edit->GetDisplayText(), L"###");
}

TEST_F(EditPaintTest, TheOpenEditorDrawsTheTypedTextWhereTheFieldShowedIt)
{
    m_edit->SetText(L"same text");
    Invalidate();
    const std::vector<uint32_t> closed = EditPixels(m_edit);
    Focus(m_edit);
    Press(plat::kVK_Home); // the caret out of the comparison's way: it sits on the first column
    plat::HideCaret(nullptr);
    Invalidate();
    const std::vector<uint32_t> open = EditPixels(m_edit);
    plat::ShowCaret(nullptr);
    ASSERT_EQ(open.size(), closed.size());
    // The text lies at the same place; only the border's focus colour differs, so compare inside it.
    const RectUI rect = m_edit->GetRect();
    int differing = 0;
    // The margins skip three pixels of border at top, bottom and right and six on the left, clear
    // of the border and the caret column.
    for (int y = 3; y < rect.GetHeight() - 3; ++y)
        for (int x = 6; x < rect.GetWidth() - 3; ++x) {
            // Same row-major layout as EditPixels, relative to the item rectangle.
            const size_t i = static_cast<size_t>(y * rect.GetWidth() + x);
            differing += open[i] != closed[i];
        }
    EXPECT_EQ(differing, 0);

    const plat::Rect editor = EditorRect(m_edit);
    const int before = Ink(editor);
    Type(L"WWW");
    // More ink after typing shows the editor draws the new text itself.
    EXPECT_GT(Ink(editor), before);
}

TEST_F(EditPaintTest, TheFocusedBorderColourShowsWhileTheEditorIsOpen)
{
    m_edit->SetAttribute(L"bordersize", L"1");
    m_edit->SetAttribute(L"bordercolor", L"#FFE0E0E0");
    m_edit->SetAttribute(L"focusbordercolor", L"#FF337BDD");
    Invalidate();
    const RectUI rect = m_edit->GetRect();
    // Samples the left border column ten pixels down, away from the corner.
    EXPECT_EQ(Frame()->Pixel(rect.left, rect.top + 10) | 0xFF000000u, 0xFFE0E0E0u);
    Focus(m_edit);
    EXPECT_EQ(Frame()->Pixel(rect.left, rect.top + 10) | 0xFF000000u, 0xFF337BDDu);
    Focus(m_button);
    EXPECT_EQ(Frame()->Pixel(rect.left, rect.top + 10) | 0xFF000000u, 0xFFE0E0E0u);
}

TEST_F(EditPaintTest, ANativeBackgroundColourFillsTheOpenEditor)
{
    m_edit->SetAttribute(L"nativebkcolor", L"#FFFF0000");
    Focus(m_edit);
    const plat::Rect editor = EditorRect(m_edit);
    auto frame = Frame();
    // Two pixels left of the editor's right edge and one below its top, inside the filled area.
    EXPECT_EQ(frame->Pixel(editor.right - 2, editor.top + 1) | 0xFF000000u, 0xFFFF0000u);
    // Outside the editor the field keeps its own white background.
    EXPECT_EQ(frame->Pixel(editor.right + 1, editor.top - 1) | 0xFF000000u, 0xFFFFFFFFu);
}

TEST_F(EditPaintTest, TheOpenEditorDrawsInTheSkinsTextColour)
{
    m_edit->SetAttribute(L"textcolor", L"#FF00A000");
    m_edit->SetText(L"WWWW");
    Focus(m_edit);
    Press(plat::kVK_End);
    plat::HideCaret(nullptr);
    Invalidate();
    const plat::Rect editor = EditorRect(m_edit);
    auto frame = Frame();
    // green counts pixels in the skin's text colour; dark counts near-black ones, which
    // default-coloured text or a visible caret would leave.
    int green = 0, dark = 0;
    for (int y = editor.top; y < editor.bottom; ++y)
        for (int x = editor.left; x < editor.right; ++x) {
            const uint32_t p = frame->Pixel(x, y) | 0xFF000000u;
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            green += g > 100 && r < 60 && b < 60;
            dark += r < 60 && g < 60 && b < 60;
        }
    plat::ShowCaret(nullptr);
    // The caret was hidden above, so any dark pixel would come from text drawn in another colour.
    EXPECT_GT(green, 10);
    EXPECT_EQ(dark, 0);
}

TEST_F(EditPaintTest, StateImagesFollowDisabledThenFocusedThenHotWithTheNormalOneAsFallback)
{
    sktest::TempDir folder;
    const CStringUI previousFolder = CWindowManagerUI::ResourceFolder();
    CWindowManagerUI::SetResourceFolder(folder.WPath().c_str());
    // Each image is a solid 4x4 block of one colour, so one sampled pixel tells which image is
    // drawn.
    const std::pair<const char*, uint32_t> images[] = {{"normal.png", 0xFF102030},
                                                       {"hot.png", 0xFF405060},
                                                       {"focused.png", 0xFF708090},
                                                       {"disabled.png", 0xFFA0B0C0}};
    for (const auto& [name, color] : images) {
        auto bitmap = plat::CBitmap::CreateDib(4, -4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                bitmap->Row(y)[x] = color;
        bitmap->MarkDirty();
        ASSERT_TRUE(bitmap->SaveToPng(folder.Child(name)));
    }
    const RectUI rect = m_edit->GetRect();
    // Samples one pixel in from the top-left corner, inside the drawn image.
    auto shown = [&] { return Frame()->Pixel(rect.left + 1, rect.top + 1) | 0xFF000000u; };

    m_edit->SetAttribute(L"normalimage", L"normal.png");
    // The focused image names a file that does not exist, to test the fallback.
    m_edit->SetAttribute(L"focusedimage", L"missing.png");
    Invalidate();
    EXPECT_EQ(shown(), 0xFF102030u);
    Focus(m_edit); // a focused image that does not load falls back to the normal one
    EXPECT_EQ(shown(), 0xFF102030u);
    Focus(m_button);

    m_edit->SetAttribute(L"hotimage", L"hot.png");
    m_edit->SetAttribute(L"focusedimage", L"focused.png");
    m_edit->SetAttribute(L"disabledimage", L"disabled.png");
    // Hovering gives the hot image while the field is not focused.
    plat::test::InjectMouseMove(m_host->GetHWND(), rect.left + 5, rect.top + 5);
    Pump();
    EXPECT_EQ(shown(), 0xFF405060u);
    Focus(m_edit);
    EXPECT_EQ(shown(), 0xFF708090u); // focused before hot
    m_edit->SetEnabled(false);
    // Disabling clears every state bit, and the disabled image wins over focused and hot.
    EXPECT_EQ(m_edit->GetButtonState(), 0u);
    EXPECT_EQ(shown(), 0xFFA0B0C0u);
    // Restores the folder so later tests load resources from where they did before.
    CWindowManagerUI::SetResourceFolder(previousFolder.GetData());
}

TEST_F(EditPaintTest, ACompositionIsShownAtTheCaretUntilItIsCommitted)
{
    m_edit->SetText(L"ab");
    Focus(m_edit);
    const plat::Rect editor = EditorRect(m_edit);
    EXPECT_EQ(plat::TextInputWindow(), m_edit->GetNativeHandle());
    const plat::Rect area = plat::TextInputArea();
    plat::Point caret;
    ASSERT_TRUE(plat::GetCaretPos(caret));
    // The text-input area is in the editor's own coordinates, so its left is the caret's host x
    // minus the editor's left.
    EXPECT_EQ(area.left, caret.x - editor.left);
    const int before = Ink(editor);

    // A two-character composition with its cursor at the end is drawn in the editor but is not
    // part of the text, so no textchanged is sent.
    plat::test::InjectComposition(L"\u306b\u307b", 2);
    Pump();
    CEditWnd* editor_ = m_edit->GetEditWindow();
    EXPECT_EQ(editor_->GetComposition(), L"\u306b\u307b");
    EXPECT_EQ(m_edit->GetText(), L"ab");
    EXPECT_EQ(m_log.Count(L"textchanged"), 0);
    EXPECT_GT(Ink(editor), before);
    plat::Point composing;
    ASSERT_TRUE(plat::GetCaretPos(composing));
    // The caret moves to the end of the drawn composition.
    EXPECT_GT(composing.x, caret.x);

    // Ending the composition and committing two characters sends one textchanged per character,
    // hence two.
    plat::test::InjectComposition(L"", 0);
    plat::test::InjectText(L"\u65e5\u672c");
    Pump();
    EXPECT_EQ(editor_->GetComposition(), L"");
    EXPECT_EQ(m_edit->GetText(), L"ab\u65e5\u672c");
    EXPECT_EQ(m_log.Count(L"textchanged"), 2);

    Focus(m_button);
    // Closing the editor stops text input for its window.
    EXPECT_EQ(plat::TextInputWindow(), nullptr);
}

TEST_F(EditPaintTest, ACompositionInAReadOnlyFieldShowsNothing)
{
    m_edit->SetReadOnly(true);
    Focus(m_edit);
    plat::test::InjectComposition(L"\u306b", 1);
    Pump();
    // A read-only editor keeps no composition.
    EXPECT_EQ(m_edit->GetEditWindow()->GetComposition(), L"");
}

} // namespace
