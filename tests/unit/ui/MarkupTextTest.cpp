/*
 * Tests CDrawEngine::DrawMarkupText, which lays out text carrying brace and angle-bracket tags in
 * a window manager's fonts. It either draws that text into a device context or, with kDT_CalcRect,
 * only writes the laid-out bounds back into the rectangle. Before each test the fixture paints a
 * 200 x 60 white canvas, binds the manager to its DC and caches DejaVu Sans 14 under kBaseFont.
 * Draw and Measure pass straight through to the engine. Extent, LineHeight, InkBox and HasInkOf
 * produce the expected numbers by measuring plain text in the same font and by scanning for pixels
 * that are no longer white.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../graphics/GraphicsFixture.h"
#include "support/GoldenPicture.h"
#include "support/PinnedFonts.h"
#include "support/TempDir.h"
#include "ui/core/ResourceImage.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"
#include "ui/render/MarkupText.h"

namespace {

using namespace SkinUI;

// Built once at namespace scope, so it exists before any test in this file runs and lasts until
// the program ends.
const sktest::CPinnedFonts g_pinnedFonts;

// Every scan treats a pixel that differs from this value as ink, so each area is cleared to it
// before drawing.
constexpr uint32_t kWhite = 0xFFFFFFFF;
// The id under which SetUp caches the base font; every draw passes it as the font for untagged
// text.
constexpr int kBaseFont = 1;

class MarkupText : public testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing first means that anything non-white afterwards was drawn by the test itself.
        canvas.dc->FillSolidRect({0, 0, 200, 60}, kWhite);
        manager.SetWindowDC(canvas.dc.get());
        // Every expected width comes from this face, so the asserts stop the test if the font
        // could not be cached or another family was substituted.
        ASSERT_NE(manager.CacheFont(kBaseFont, L"DejaVu Sans", 14, false, false, false, false), nullptr);
        ASSERT_EQ(manager.FontRecordById(kBaseFont)->handle->Family(), L"DejaVu Sans");
    }

    // The parameters after format are optional link outputs. The caller's count goes in as the
    // capacity of links and targets and comes back as the number written.
    RectUI Draw(const wchar_t* text, RectUI rect, unsigned format = plat::kDT_SingleLine,
                RectUI* links = nullptr, CStringUI* targets = nullptr, int* count = nullptr)
    {
        int none = 0;
        // The conditional yields an lvalue, so the engine's write of the link count lands in
        // *count when one is given and otherwise in the local none.
        CDrawEngine::DrawMarkupText(canvas.dc.get(), &manager, rect, text, 0xFF000000, links, targets,
                                    count ? *count : none, kBaseFont, format);
        return rect;
    }

    // Adding kDT_CalcRect makes the engine write the laid-out bounds into this copy of rect
    // instead of drawing. The default area is 9999 wide, so a single line never needs cutting.
    RectUI Measure(const wchar_t* text, RectUI rect = {0, 0, 9999, 100},
                   unsigned format = plat::kDT_SingleLine)
    {
        return Draw(text, rect, format | plat::kDT_CalcRect);
    }

    // Width and height of plain text in a font of the base face.
    plat::Size Extent(std::wstring_view text, bool bold = false)
    {
        // The bold variant is cached under id 2, which no other test uses.
        FontHandleUI font = bold ? manager.CacheFont(2, L"DejaVu Sans", 14, true, false, false, false)
                                 : manager.FontById(kBaseFont);
        plat::CFont* previous = canvas.dc->SelectFont(font);
        const plat::Size size = canvas.dc->GetTextExtent(text);
        // Restoring the previous font keeps the DC's own font unchanged, which the test of empty
        // input checks.
        canvas.dc->SelectFont(previous);
        return size;
    }

    int LineHeight()
    {
        const plat::TextMetrics& m = manager.FontRecordById(kBaseFont)->handle->Metrics();
        // Measured markup is expected to take exactly this height per line, with no rounding of
        // its own.
        return m.height + m.externalLeading;
    }

    RectUI InkBox(const RectUI& within = {0, 0, 200, 60}) const
    {
        // The box starts inverted, so the first ink pixel sets all four sides. For example, one
        // ink pixel at (5, 7) gives {5, 7, 6, 8}, because right and bottom are exclusive.
        RectUI box{10000, 10000, -1, -1};
        for (int y = within.top; y < within.bottom; ++y)
            for (int x = within.left; x < within.right; ++x)
                if (canvas.At(x, y) != kWhite)
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1)};
        // A right edge still below zero means that no pixel differed from white.
        return box.right < 0 ? RectUI{} : box;
    }

    // Some pixel of the area is mostly the given channel (16 red, 8 green, 0 blue).
    bool HasInkOf(int shift, const RectUI& within = {0, 0, 200, 60}) const
    {
        for (int y = within.top; y < within.bottom; ++y)
            for (int x = within.left; x < within.right; ++x) {
                const uint32_t p = canvas.At(x, y);
                // Alpha is never read. For shift 16 and the pixel 0xFFFF0000, strong is 255 and
                // the other two channels are 0, so the pixel counts as red. An anti-aliased edge
                // that is mixed with white has high values in the other channels and fails the
                // test.
                int strong = (p >> shift) & 0xFF, others = 0;
                for (int s : {0, 8, 16})
                    if (s != shift)
                        others = std::max(others, static_cast<int>((p >> s) & 0xFF));
                if (strong > 200 && others < 100)
                    return true;
            }
        return false;
    }

    // Reviewed pictures live in tests/ui/golden; SK_UPDATE_GOLDEN=1 writes them anew.
    void ExpectGolden(const std::string& name) { sktest::ExpectGolden(*canvas.bitmap, name); }

    // The size matches the {0, 0, 200, 60} areas that SetUp clears and that the scans use by
    // default.
    sktest::CCanvas canvas{200, 60};
    CWindowManagerUI manager;
};

TEST_F(MarkupText, BoldSwitchesToTheBoldVariantAndBack)
{
    // The measured width equals a bold "x" plus a regular "y" only if the closing tag returns to
    // the base font.
    const RectUI measured = Measure(L"{b}x{/b}y");
    EXPECT_EQ(measured.GetWidth(), Extent(L"x", true).cx + Extent(L"y").cx);
    EXPECT_EQ(measured.GetHeight(), LineHeight());
    Draw(L"{b}x{/b}y", {4, 4, 200, 60});
    ExpectGolden("markup_bold");
}

TEST_F(MarkupText, ColourTagsWithOrWithoutHashDrawInThatColour)
{
    // The two draws fill separate halves of the canvas, y 4 to 30 and y 30 to 60, so each half can
    // be checked for red on its own.
    Draw(L"{c #FF0000}red{/c}", {4, 4, 200, 30});
    Draw(L"{c FF0000}red{/c} black", {4, 30, 200, 60});
    EXPECT_TRUE(HasInkOf(16, {0, 0, 200, 30}));
    EXPECT_TRUE(HasInkOf(16, {0, 30, 200, 60}));
    // Text after the closing tag is in the base colour again.
    const int redWidth = Extent(L"red").cx;
    // The scan starts one pixel past the width of "red", so it sees only " black". That text must
    // have ink (next check) but no red.
    EXPECT_FALSE(HasInkOf(16, {4 + redWidth + 1, 30, 200, 60}));
    EXPECT_FALSE(InkBox({4 + redWidth + 1, 30, 200, 60}).IsEmpty());
    ExpectGolden("markup_colour");
}

TEST_F(MarkupText, EscapesDrawTheirCharacterAndLoneBracketsAreText)
{
    struct Case
    {
        const wchar_t* markup;
        const wchar_t* shown;
    };
    // Each markup must measure exactly as wide as its shown string. The cases cover the escapes
    // {<} and {>}, the bracket forms <{> and <}>, and malformed or unknown tags such as {{}, {B}
    // and {/}, which stay as text.
    const Case cases[] = {
        {L"{<}", L"<"},   {L"{>}", L">"},       {L"<{>", L"{"},   {L"<}>", L"}"},
        {L"{{}", L"{{}"}, {L"a < b", L"a < b"}, {L"{B}", L"{B}"}, {L"x{/}y", L"x{/}y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Measure(c.markup).GetWidth(), Extent(c.shown).cx)
            << testing::PrintToString(std::wstring(c.markup));
    Draw(L"{<}b{>} <{>c<}> {{}", {4, 4, 200, 60});
    ExpectGolden("markup_escapes");
}

TEST_F(MarkupText, RawModeShowsTagsLiterally)
{
    // Inside raw mode, {b} is shown as its three characters. Both the brace and the angle-bracket
    // form of the raw tag are checked.
    EXPECT_EQ(Measure(L"{r}{b}{/r}").GetWidth(), Extent(L"{b}").cx);
    EXPECT_EQ(Measure(L"<r>{b}x</r>").GetWidth(), Extent(L"{b}x").cx);
    Draw(L"{r}{b}{/r}", {4, 4, 200, 60});
    ExpectGolden("markup_raw");
}

TEST_F(MarkupText, NewLineTagsBreakOnlyInMultiLineMode)
{
    // In single-line mode {n} is dropped, so the width is that of "ab" and the height is one line.
    const RectUI single = Measure(L"a{n}b");
    EXPECT_EQ(single.GetWidth(), Extent(L"ab").cx);
    EXPECT_EQ(single.GetHeight(), LineHeight());
    // With format 0, {n} breaks the line. The width becomes that of the wider line and the height
    // two line heights.
    const RectUI multi = Measure(L"a{n}b", {0, 0, 200, 100}, 0);
    EXPECT_EQ(multi.GetWidth(), std::max(Extent(L"a").cx, Extent(L"b").cx));
    EXPECT_EQ(multi.GetHeight(), 2 * LineHeight());
    Draw(L"a{n}b", {4, 4, 100, 60}, 0);
    Draw(L"a{n}b", {100, 4, 200, 60}, plat::kDT_SingleLine);
    ExpectGolden("markup_newline");
}

TEST_F(MarkupText, ALinkSplitOverTwoLinesGivesTwoSegmentsWithOneTarget)
{
    RectUI links[4];
    CStringUI targets[4];
    // The capacity is 4, but only two segments are expected back.
    int count = 4;
    // Two pixels of slack let "see some" fit on the first line while "long" does not, so the link
    // breaks after "some".
    const int width = Extent(L"see some").cx + 2;
    Draw(L"see {a https://x.test/}some long link{/a} end", {0, 0, width, 60}, plat::kDT_WordBreak, links,
         targets, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(targets[0], L"https://x.test/");
    EXPECT_EQ(targets[1], L"https://x.test/");
    // The first segment starts after "see " and spans the first line's height. The second segment
    // starts at x 0 on the next line and ends after "long link". Both segments carry the same
    // target.
    EXPECT_EQ(links[0].left, Extent(L"see ").cx);
    EXPECT_EQ(links[0].top, 0);
    EXPECT_EQ(links[0].bottom, LineHeight());
    EXPECT_EQ(links[1].left, 0);
    EXPECT_EQ(links[1].top, LineHeight());
    EXPECT_EQ(links[1].right, Extent(L"long link").cx);
    // Shift 0 looks for blue, which this test takes as the link colour.
    EXPECT_TRUE(HasInkOf(0));
    // "end" does not fit after the link and moves whole to the third line.
    EXPECT_TRUE(InkBox({Extent(L"long link").cx + 1, LineHeight(), width, 2 * LineHeight()}).IsEmpty());
    EXPECT_FALSE(InkBox({0, 2 * LineHeight(), width, 60}).IsEmpty());
    ExpectGolden("markup_link_split");
}

TEST_F(MarkupText, WithoutCapacityLinksAreDrawnButNotCollected)
{
    // A count of 0 is zero capacity, so the preset rectangle and the empty target must come back
    // untouched, and no links are reported.
    RectUI links[1] = {{1, 2, 3, 4}};
    CStringUI targets[1];
    int count = 0;
    Draw(L"go {a there}here{/a}", {4, 4, 200, 60}, plat::kDT_SingleLine, links, targets, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(links[0], (RectUI{1, 2, 3, 4}));
    EXPECT_TRUE(targets[0].IsEmpty());
    // Link text has the link colour and is underlined: ink below the base line, in blue.
    EXPECT_TRUE(HasInkOf(0, {4 + Extent(L"go ").cx, 0, 200, 60}));
    EXPECT_FALSE(HasInkOf(0, {0, 0, 4 + Extent(L"go").cx, 60}));
}

TEST_F(MarkupText, EndEllipsisShowsTheBeginningAndDotsClippedAtTheEdge)
{
    const RectUI rect{4, 4, 84, 40};
    Draw(L"abcdefghijklmnopqrstuvwxyz", rect, plat::kDT_SingleLine | plat::kDT_EndEllipsis);
    const RectUI ink = InkBox();
    // The dots must end inside the area's right edge, within two widths of "a" of it, so the
    // beginning of the text is what shows.
    EXPECT_LE(ink.right, rect.right);
    EXPECT_GE(ink.right, rect.right - Extent(L"a").cx * 2);
    ExpectGolden("markup_ellipsis");
}

TEST_F(MarkupText, CalculatingGivesTheNaturalWidth)
{
    const RectUI measured = Measure(L"I've read and agreed to {c #337BDD}Valtrix License Agreement{/c}");
    // Measuring reports the natural size at the area's origin: left 0, right equal to the plain
    // width of the whole sentence with tags removed, and one line high.
    EXPECT_EQ(measured.left, 0);
    EXPECT_EQ(measured.right, Extent(L"I've read and agreed to Valtrix License Agreement").cx);
    EXPECT_EQ(measured.bottom, LineHeight());
    // Measuring draws nothing.
    EXPECT_EQ(InkBox(), RectUI{});
}

TEST_F(MarkupText, WordBreakEndsLinesOnlyWhereTheLineBreakingRulesAllow)
{
    struct Case
    {
        const wchar_t* markup;
        std::vector<std::wstring> lines; // as shown
        const wchar_t* fits = nullptr;   // what the area is one pixel wider than; the first line if null
    };
    // For each case the area is one pixel wider than fits, or than the first line when fits is
    // null, so that text just fits. For example, "one two three" at the width of "one two" plus 1
    // leaves "three" for a second line, which gives a height of 2 line heights. "mmmmmmmmmm" at
    // the width of "mmmm" plus 1 is cut into 4, 4 and 2.
    const Case cases[] = {
        {L"one two three", {L"one two", L"three"}},
        // A word that follows a tag moves whole to the next line.
        {L"see {c #FF0000}some{/c} end", {L"see some", L"end"}},
        {L"go {a x}there{/a} end", {L"go there", L"end"}},
        // A word with a tag inside it moves whole when its second part passes the edge.
        {L"go Valtrix{c #FF0000}'s{/c}", {L"go", L"Valtrix's"}, L"go Valtrix'"},
        {L"see wor{c #FF0000}ld{/c}", {L"see", L"world"}, L"see wor"},
        // Arabic letters, accented Latin letters and digits are parts of words.
        {L"لقد قرأت ووافقت", {L"لقد قرأت", L"ووافقت"}},
        {L"Ärger für", {L"Ärger", L"für"}},
        {L"v3.14 beta", {L"v3.14", L"beta"}},
        // Thai words have no blanks between them; Japanese breaks between ideographs but keeps a
        // full stop with its character.
        {L"ภาษาไทยง่าย", {L"ภาษาไทย", L"ง่าย"}},
        {L"日本語の文章。", {L"日本語の文", L"章。"}},
        // A word wider than the line is cut where it passes the edge.
        {L"mmmmmmmmmm", {L"mmmm", L"mmmm", L"mm"}},
    };
    for (const auto& c : cases) {
        // The width tests the line-breaking rules, not rounding.
        const int width = Extent(c.fits != nullptr ? std::wstring(c.fits) : c.lines[0]).cx + 1;
        int widest = 0;
        for (const auto& line : c.lines)
            widest = std::max(widest, Extent(line).cx);
        const RectUI measured = Measure(c.markup, {0, 0, width, 200}, plat::kDT_WordBreak);
        EXPECT_EQ(measured.GetHeight(), static_cast<int>(c.lines.size()) * LineHeight())
            << testing::PrintToString(std::wstring(c.markup));
        // Runs between tags are measured apart, which may round a pixel differently.
        EXPECT_NEAR(measured.right, widest, 1) << testing::PrintToString(std::wstring(c.markup));
    }
    // Drawing ends the lines where measuring does: all of "world" is on the second line.
    Draw(L"see wor{c #FF0000}ld{/c}", {0, 0, Extent(L"see wor").cx + 1, 60}, plat::kDT_WordBreak);
    // No red appears on the first line, and nothing is drawn right of "see" there, so the red "ld"
    // and its "wor" moved down together.
    EXPECT_FALSE(HasInkOf(16, {0, 0, 200, LineHeight()}));
    EXPECT_TRUE(HasInkOf(16, {Extent(L"wor").cx, LineHeight(), 200, 2 * LineHeight()}));
    EXPECT_TRUE(InkBox({Extent(L"see").cx + 1, 0, 200, LineHeight()}).IsEmpty());

    // Without word break the line is cut inside the word.
    const int width = Extent(L"one two th").cx - 1;
    const RectUI chars = Measure(L"one two three", {0, 0, width, 100}, 0);
    EXPECT_EQ(chars.GetHeight(), 2 * LineHeight());
    EXPECT_EQ(chars.right, Extent(L"one two t").cx);
}

TEST_F(MarkupText, ARightToLeftWindowLaysEachLineOutFromTheRight)
{
    // kDirectionAttribute set to "rtl" on the manager makes the engine lay each line out from the
    // right.
    ASSERT_TRUE(manager.AddCustomWindowAttribute(kDirectionAttribute, L"rtl"));
    RectUI links[2];
    CStringUI targets[2];
    int count = 2;
    const int width = Extent(L"first second").cx;
    Draw(L"{a one}first{/a} {c #FF0000}second{/c}", {10, 4, 200, 60}, plat::kDT_SingleLine, links, targets,
         &count);
    // The first element stands at the line's right end, the later ones to its left.
    ASSERT_EQ(count, 1);
    // The line occupies x 10 to 10 plus the width of "first second". "first" comes first in the
    // text, so it takes the right end of that span, and the red "second" takes the left end.
    EXPECT_EQ(links[0].right, 10 + width);
    EXPECT_EQ(links[0].left, 10 + width - Extent(L"first").cx);
    EXPECT_TRUE(HasInkOf(16, {10, 0, 10 + Extent(L"second").cx, 60}));
    // Nothing red may appear past "second " and its blank, where "first" stands.
    EXPECT_FALSE(HasInkOf(16, {10 + Extent(L"second ").cx, 0, 200, 60}));
    EXPECT_TRUE(HasInkOf(0, links[0]));

    // Right alignment puts the line's start against the right edge; wrapped lines each do.
    canvas.dc->FillSolidRect({0, 0, 200, 60}, kWhite);
    // The area is 20 pixels wider than "one two", so "three" wraps. With kDT_Right each line must
    // end against x = right: the red "three" within its own width of that edge, and the first line
    // no further left than the width of "one two".
    Draw(L"one two {c #FF0000}three{/c}", {0, 0, Extent(L"one two").cx + 20, 60},
         plat::kDT_WordBreak | plat::kDT_Right);
    const int right = Extent(L"one two").cx + 20;
    EXPECT_TRUE(HasInkOf(16, {right - Extent(L"three").cx - 1, LineHeight(), right, 2 * LineHeight()}));
    EXPECT_GE(InkBox({0, 0, 200, LineHeight()}).left, right - Extent(L"one two").cx - 1);
}

// Paragraphs of the three scripts that break lines differently, each at a wide and a narrow width.
TEST_F(MarkupText, ArabicThaiAndJapaneseParagraphsMatchTheirReviewedPictures)
{
    struct Case
    {
        const char* picture;
        const wchar_t* markup;
        bool rightToLeft;
    };
    const Case cases[] = {
        {"markup_paragraph_arabic",
         L"تثبيت البرنامج على جهازك سهل وسريع. اقرأ {a terms}شروط الترخيص{/a} ثم اضغط على "
         L"{c #337BDD}زر التثبيت{/c} للمتابعة.",
         true},
        {"markup_paragraph_thai",
         L"โปรแกรมติดตั้งจะดาวน์โหลดไฟล์ที่จำเป็นทั้งหมด {c #337BDD}โปรดรอสักครู่{/c} "
         L"แล้วกด{a start}ปุ่มเริ่มใช้งาน{/a}",
         false},
        {"markup_paragraph_japanese",
         L"インストーラーは必要なファイルをすべてダウンロードします。{c #337BDD}しばらくお待ちください。{/c}"
         L"完了したら{a start}「今すぐ開始」{/a}を押してください。",
         false},
    };
    for (const auto& c : cases) {
        // Each script gets its own manager and canvas, so the RTL attribute and the font cache of
        // one case cannot affect the next.
        CWindowManagerUI paragraphManager;
        sktest::CCanvas paragraphs{340, 170};
        paragraphs.dc->FillSolidRect({0, 0, 340, 170}, kWhite);
        paragraphManager.SetWindowDC(paragraphs.dc.get());
        ASSERT_NE(paragraphManager.CacheFont(kBaseFont, L"DejaVu Sans", 14, false, false, false, false), nullptr);
        if (c.rightToLeft)
            paragraphManager.AddCustomWindowAttribute(kDirectionAttribute, L"rtl");
        const unsigned format = plat::kDT_WordBreak | (c.rightToLeft ? plat::kDT_Right : 0u);
        // The same paragraph is drawn into a 200-pixel-wide and a 120-pixel-wide area on the same
        // canvas, and one picture covers both.
        for (RectUI area : {RectUI{4, 4, 204, 166}, RectUI{216, 4, 336, 166}}) {
            RectUI links[4];
            CStringUI targets[4];
            int count = 4;
            CDrawEngine::DrawMarkupText(paragraphs.dc.get(), &paragraphManager, area, c.markup, 0xFF000000,
                                        links, targets, count, kBaseFont, format);
            // Every paragraph contains a link, so at least one segment must be reported at each
            // width.
            EXPECT_GE(count, 1) << c.picture;
        }
        sktest::ExpectGolden(*paragraphs.bitmap, c.picture);
    }
}

TEST_F(MarkupText, SingleLineAlignmentMovesTheText)
{
    const int textWidth = Extent(L"mid").cx;
    Draw(L"mid", {0, 0, 200, 60}, plat::kDT_SingleLine | plat::kDT_Center | plat::kDT_VCenter);
    const RectUI ink = InkBox();
    // The glyph ink, not the line box, is measured, so its centre may sit a few pixels from the
    // area's centre of (100, 30).
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, 4);
    canvas.dc->FillSolidRect({0, 0, 200, 60}, kWhite);
    Draw(L"mid", {0, 0, 200, 60}, plat::kDT_SingleLine | plat::kDT_Right | plat::kDT_Bottom);
    const RectUI right = InkBox();
    // With kDT_Right and kDT_Bottom the ink must start within the text's width of the right edge,
    // with a pixel to spare, and within one line height of the bottom.
    EXPECT_GE(right.left, 200 - textWidth - 1);
    EXPECT_GE(right.top, 60 - LineHeight());
}

TEST_F(MarkupText, MultiLineCentringIsPerLineAndMovesTheLinks)
{
    RectUI links[2];
    CStringUI targets[2];
    int count = 2;
    Draw(L"{a t}ab{/a}{n}abcdef", {0, 0, 200, 60}, plat::kDT_Center, links, targets, &count);
    ASSERT_EQ(count, 1);
    const int ab = Extent(L"ab").cx;
    // Each line is centred on its own. The link on the first line starts at (200 - ab) / 2 with
    // integer division; for example, ab = 17 gives x 91.
    EXPECT_EQ(links[0].left, (200 - ab) / 2);
    EXPECT_EQ(links[0].right, (200 - ab) / 2 + ab);
    const RectUI first = InkBox({0, 0, 200, LineHeight()});
    const RectUI second = InkBox({0, LineHeight(), 200, 60});
    EXPECT_NEAR((first.left + first.right) / 2.0, 100, 2);
    EXPECT_NEAR((second.left + second.right) / 2.0, 100, 2);
}

TEST_F(MarkupText, MarkupFontsAreCachedUnderIdsFrom30000)
{
    // The test expects the new font at before + 1 and before + 2 from the next call, then only
    // after + 1 once the repeated font is found. That pattern fits each NextMarkupFontId call
    // taking up an id itself.
    const int before = NextMarkupFontId();
    EXPECT_GE(before, kFirstMarkupFontId);
    Measure(L"{f Tahoma 20 Bold Italic}big{/f}");
    const int after = NextMarkupFontId();
    EXPECT_EQ(after, before + 2);
    FontRecord* record = manager.FontRecordById(before + 1);
    // A failed lookup would presumably return the default record, so the returned record must not
    // be that one.
    ASSERT_NE(record, manager.DefaultFontRecord());
    EXPECT_EQ(record->face, L"Tahoma");
    EXPECT_EQ(record->size, 20);
    EXPECT_TRUE(record->bold);
    EXPECT_TRUE(record->italic);
    EXPECT_FALSE(record->underline);
    // The same font again is found, not created.
    Measure(L"{f Tahoma 20 bold italic}again{/f}");
    EXPECT_EQ(NextMarkupFontId(), after + 1);
}

TEST_F(MarkupText, OffsetsLineHeightsAndSelection)
{
    // {x n} moves the text by n pixels, so the width grows by 30. A negative offset moves the
    // right edge left of the text's own width.
    EXPECT_EQ(Measure(L"{x 30}a").GetWidth(), 30 + Extent(L"a").cx);
    EXPECT_EQ(Measure(L"{x -5}a").right, -5 + Extent(L"a").cx);
    // {y 40} sets the line height, and in multi-line mode {p 9} adds 9 pixels above the line.
    EXPECT_EQ(Measure(L"{y 40}a").GetHeight(), 40);
    EXPECT_EQ(Measure(L"{p 9}a", {0, 0, 200, 100}, 0).GetHeight(), 9 + LineHeight());
    // The selection background is set to green, so {s} must fill the area's first pixel at (5, 5).
    // Beyond "sel " and two more pixels the canvas stays white.
    manager.SetDefaultColor(DefaultColorKind::SelectedBackColor, 0xFF00FF00, false);
    Draw(L"{s}sel{/s} no", {4, 4, 200, 60});
    EXPECT_EQ(canvas.At(5, 5), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(4 + Extent(L"sel ").cx + 2, 5), kWhite);
}

TEST_F(MarkupText, ImageTagsDrawTheChosenFrame)
{
    sktest::TempDir folder;
    const CStringUI previous = CWindowManagerUI::ResourceFolder();
    CWindowManagerUI::SetResourceFolder(folder.WPath().c_str());
    // The strip is a 30 x 10 image of three 10-pixel frames: red, green and blue. The negative
    // height asks for rows from the top, as for a Windows DIB.
    auto strip = plat::CBitmap::CreateDib(30, -10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x)
            strip->Row(y)[x] = x < 10 ? 0xFFFF0000u : x < 20 ? 0xFF00FF00u : 0xFF0000FFu;
    strip->MarkDirty();
    ASSERT_TRUE(strip->SaveToPng(folder.Child("strip.png")));

    // {i strip.png 3 1} splits the strip into three frames and draws frame 1, the green one,
    // bottom-aligned on the line: 10 x 10 at x 10, ending at the line height.
    Draw(L"{i strip.png 3 1}", {10, 0, 200, 60});
    EXPECT_EQ(InkBox(), (RectUI{10, LineHeight() - 10, 20, LineHeight()}));
    EXPECT_EQ(canvas.At(15, LineHeight() - 5), 0xFF00FF00u);
    // A bad index falls back to the first frame; the key-value form names the file.
    canvas.dc->FillSolidRect({0, 0, 200, 60}, kWhite);
    // {v top} raises the first image to the top of the line. Its frame 7 does not exist, so frame
    // 0 (red) is drawn at (15, 5). The key-value form gives no frame count and draws the whole
    // 30-pixel strip from x 20, so x 25 is red and x 45 is blue.
    Draw(L"{v top}{i strip.png 3 7}{/v}{i file='strip.png'}", {10, 0, 200, 60});
    EXPECT_EQ(canvas.At(15, 5), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(25, LineHeight() - 5), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(45, LineHeight() - 5), 0xFF0000FFu);
    // A measured image takes the width of one frame, and a missing file adds no width.
    EXPECT_EQ(Measure(L"{i strip.png 3}").GetWidth(), 10);
    EXPECT_EQ(Measure(L"{i missing.png}x").GetWidth(), Extent(L"x").cx);
    // The resource folder is static state, so it is put back for later tests.
    CWindowManagerUI::SetResourceFolder(previous.GetData());
}

TEST_F(MarkupText, NothingHappensWithoutTextManagerOrArea)
{
    RectUI rect{0, 0, 100, 20};
    int count = 3;
    // Without a manager the engine reports no links, even though the caller offered a capacity of
    // 3.
    CDrawEngine::DrawMarkupText(canvas.dc.get(), nullptr, rect, L"x", 0, nullptr, nullptr, count, kBaseFont,
                                0);
    EXPECT_EQ(count, 0);
    CDrawEngine::DrawMarkupText(canvas.dc.get(), &manager, rect, nullptr, 0, nullptr, nullptr, count,
                                kBaseFont, 0);
    RectUI empty{10, 10, 10, 20};
    CDrawEngine::DrawMarkupText(canvas.dc.get(), &manager, empty, L"x", 0, nullptr, nullptr, count, kBaseFont,
                                0);
    // None of the three calls (no manager, no text, an area 0 wide) may draw anything.
    EXPECT_EQ(InkBox(), RectUI{});
    // The context's own font and clip come back.
    EXPECT_EQ(canvas.dc->Font(), nullptr);
    Draw(L"{b}{c 123456}x", {0, 0, 100, 20});
    EXPECT_EQ(canvas.dc->Font(), nullptr);
    plat::CRegion clip;
    EXPECT_FALSE(canvas.dc->GetClipRegion(clip));
}

TEST_F(MarkupText, HostileMarkupEndsWithoutHanging)
{
    // Each text runs under five formats and two cramped widths, with a link capacity of 3, and
    // then once more under a wide measure. The test only requires that every call returns and that
    // the count never exceeds the capacity.
    const wchar_t* texts[] = {
        L"{x 2147483647}a{x 2147483647}b",
        L"{y 2147483647}a{n}b{n}c",
        L"{y -2147483647}a{n}b{n}c",
        L"{b{i{u{a",
        L"{f 99999}a{f}{/f}{/f}{/b}{/i}{/u}{/a}{/c}{/p}{/v}",
        L"{p -99999}x{/p}{p 99999}y",
        L"{i }{i {i",
        L"{c #FFFFFFFFFFFFFFFFFFFF}x",
        L"{f   }x",
        L"{a",
        L"<r>never closed",
        L"\n\n\n{n}{n}",
        L"{i strip.png -5 -5}",
        L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
        // Words cut by tags, in scripts with and without blanks, wrapped into a few pixels.
        L"ab{c 1}cd{c 2}ef gh{c 3}ij{/c}{/c}{/c} kl{b}mn{/b}",
        L"ภาษาไทย{b}ง่าย{/b}มาก น้ำ{u}น้ำ{/u}",
        L"日本{b}語{/b}の{a x}文章{/a}。「{c 1}開始{/c}」",
        L"{a x}wo{/a}{a y}rd{/a}{a z}s{/a} {a w}again{/a}",
        // Found by fuzzing: a font size past the 32-bit range.
        L"{f Tahoma 17777777777777777777772 b}x{/f}",
    };
    for (const wchar_t* text : texts) {
        for (unsigned format :
             {0u, unsigned{plat::kDT_SingleLine}, unsigned{plat::kDT_WordBreak},
              unsigned{plat::kDT_EndEllipsis}, plat::kDT_EndEllipsis | plat::kDT_WordBreak}) {
            for (int width : {7, 30}) {
                RectUI links[3];
                CStringUI targets[3];
                int count = 3;
                Draw(text, {0, 0, width, 60}, format, links, targets, &count);
                EXPECT_LE(count, 3);
                Measure(text, {0, 0, width, 60}, format);
            }
            Measure(text, {0, 0, 9999, 100}, format);
        }
    }
    SUCCEED();
}

TEST_F(MarkupText, LinksUnderTheMouseTakeTheHoverColour)
{
    RectUI links[2];
    CStringUI targets[2];
    int count = 2;
    // The first draw only collects the link rectangles, so the mouse can be placed inside the
    // second one.
    Draw(L"{a one}first{/a} {a two}second{/a}", {0, 0, 200, 60}, plat::kDT_SingleLine, links, targets,
         &count);
    ASSERT_EQ(count, 2);
    manager.SetMousePos({links[1].left + 1, links[1].top + 1});
    manager.SetDefaultColor(DefaultColorKind::LinkHoverTextColor, 0xFFFF0000, false);
    canvas.dc->FillSolidRect({0, 0, 200, 60}, kWhite);
    // The redraw happens after the mouse position and the hover colour are set. Only the link
    // under the mouse may turn red.
    Draw(L"{a one}first{/a} {a two}second{/a}", {0, 0, 200, 60}, plat::kDT_SingleLine, links, targets,
         &count);
    EXPECT_TRUE(HasInkOf(16, links[1]));
    EXPECT_FALSE(HasInkOf(16, links[0]));
}

} // namespace
