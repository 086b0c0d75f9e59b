/*
 * Checks the platform text layer: font creation with face fallback, text metrics, extents, caret
 * positions and ABC widths, DrawText layout under the single-line, word-break, ellipsis, prefix
 * and alignment flags, and shaping of right-to-left and complex scripts. Most tests use the
 * GraphicsText fixture, which selects a 16-pixel character-height font into a fresh 240x80 canvas
 * with a transparent background. Tests compare rectangles returned by Measure against
 * GetTextExtent widths, or inspect pixels. Pixel checks read alpha from the top byte of each
 * 32-bit pixel and then count inked pixels, bound them with InkBox, or weight them with InkCentre.
 */
#include "GraphicsFixture.h"

#include <algorithm>
#include <cstring>

namespace {

using plat::CFont;
using plat::FontDesc;
using plat::Rect;
using sktest::CCanvas;

// Fills only face, height and weight and leaves the rest of the description at its defaults. A
// negative height, such as the default -16, asks for a character height; a positive one asks for a
// cell height, as MetricsFollowTheHeightConvention checks. Callers assert the result is non-null
// before using it.
std::unique_ptr<CFont> MakeFont(const wchar_t* face, int height = -16, int weight = plat::kFW_Normal)
{
    FontDesc desc;
    desc.face = face;
    desc.height = height;
    desc.weight = weight;
    return CFont::Create(desc);
}

// The box around every inked pixel; empty when nothing was drawn.
Rect InkBox(const CCanvas& canvas)
{
    // Starts inverted, with left and top at the far edges and right and bottom at zero, so the
    // first inked pixel shrinks or grows every side; with no ink, right stays below left.
    Rect box{canvas.bitmap->Width(), canvas.bitmap->Height(), 0, 0};
    for (int y = 0; y < canvas.bitmap->Height(); ++y)
        for (int x = 0; x < canvas.bitmap->Width(); ++x)
            if (canvas.At(x, y) >> 24) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // Right and bottom are exclusive, so a single inked pixel at (5,7) gives the box
                // {5,7,6,8}.
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// Gives each test a fresh font and canvas; Width and Measure depend on the font that SetUp
// selects. Canvases built inside a test must select the same font and mode again before their
// pixels can match this one.
class GraphicsText : public testing::Test
{
protected:
    void SetUp() override
    {
        font = MakeFont(L"Segoe UI");
        ASSERT_TRUE(font);
        canvas.dc->SelectFont(font.get());
        // Transparent mode leaves the cell unfilled, so only glyph pixels carry alpha and ink
        // counts measure the text alone.
        canvas.dc->SetBkMode(plat::kBk_Transparent);
    }

    // The single-line extent width, the reference against which every layout result is compared.
    int Width(std::wstring_view text) const { return canvas.dc->GetTextExtent(text).cx; }

    // Adds kDT_CalcRect and returns the rectangle DrawText adjusted; the rectangle is taken by
    // value, so the caller's copy is unchanged.
    Rect Measure(std::wstring_view text, Rect rect, unsigned format) const
    {
        canvas.dc->DrawText(text, rect, format | plat::kDT_CalcRect);
        return rect;
    }

    std::unique_ptr<CFont> font;
    // Tests that build their own canvases reuse these sizes in the memcmp byte counts, at 4 bytes
    // per pixel.
    CCanvas canvas{240, 80};
};

TEST(GraphicsFont, MissingFacesResolveToAnInstalledSansKeepingTheirWeight)
{
    struct Case
    {
        const wchar_t* face;
        int weight;
        const wchar_t* family;
        int resolvedWeight;
    };
    // A suffix in the face name such as Semibold, Light or bold sets the resolved weight. A larger
    // numeric weight wins, and 400 + 700 = 1100 is held at 700. A weight of 0 takes the suffix's
    // 300. Unknown faces and the empty face fall back to one family, while an installed face keeps
    // the spelling and case it was asked for.
    const Case cases[] = {
        {L"Segoe UI", 400, L"Noto Sans", 400},
        {L"Segoe UI Semibold", 400, L"Noto Sans", 600},
        {L"Segoe UI Semibold", 400 + 700, L"Noto Sans", 700},
        {L"Microsoft YaHei", 400, L"Noto Sans", 400},
        {L"Tahoma", 700, L"Noto Sans", 700},
        {L"Segoe UI Light", 0, L"Noto Sans", 300},
        {L"DejaVu Sans", 400, L"DejaVu Sans", 400},
        {L"dejavu sans bold", 400, L"dejavu sans", 700},
        {L"", 400, L"Noto Sans", 400},
    };
    for (const auto& c : cases) {
        auto font = MakeFont(c.face, -12, c.weight);
        ASSERT_TRUE(font) << c.face;
        EXPECT_EQ(font->Family(), c.family) << c.face;
        EXPECT_EQ(font->Weight(), c.resolvedWeight) << c.face;
        // The description keeps the requested face even when resolution changed the family.
        EXPECT_EQ(font->Desc().face, c.face);
    }
}

TEST(GraphicsFont, WeightsAboveBoldDrawExactlyAsBold)
{
    auto bold = MakeFont(L"Segoe UI", -20, plat::kFW_Bold);
    // kFW_Normal + kFW_Bold lies above bold; it must resolve to bold and rasterize byte for byte
    // like the bold font.
    auto heavy = MakeFont(L"Segoe UI", -20, plat::kFW_Normal + plat::kFW_Bold);
    ASSERT_TRUE(bold && heavy);
    EXPECT_EQ(heavy->Weight(), plat::kFW_Bold);
    EXPECT_EQ(heavy->Metrics().weight, plat::kFW_Bold);
    CCanvas a(200, 40), b(200, 40);
    a.dc->SelectFont(bold.get());
    b.dc->SelectFont(heavy.get());
    a.dc->TextOut(0, 0, L"Install Now");
    b.dc->TextOut(0, 0, L"Install Now");
    // Without this guard, two blank bitmaps would make the memcmp pass trivially.
    ASSERT_GT(a.CountInked(), 0);
    // 200 * 40 pixels at 4 bytes each is the whole bitmap.
    EXPECT_EQ(std::memcmp(a.bitmap->Bits(), b.bitmap->Bits(), 200 * 40 * 4), 0);
}

TEST(GraphicsFont, MetricsFollowTheHeightConvention)
{
    // -20 asks for a 20-pixel character height, and the cell adds internal leading on top; +20
    // asks for a 20-pixel cell, so the cell font comes out smaller.
    auto character = MakeFont(L"Segoe UI", -20);
    auto cell = MakeFont(L"Segoe UI", 20);
    ASSERT_TRUE(character && cell);
    const plat::TextMetrics& cm = character->Metrics();
    EXPECT_EQ(cm.height, cm.ascent + cm.descent);
    EXPECT_GE(cm.height, 20);
    // Internal leading is whatever the cell adds above the requested 20; for example, a 27-pixel
    // cell gives 7.
    EXPECT_EQ(cm.internalLeading, cm.height - 20);
    EXPECT_GE(cm.externalLeading, 0);
    EXPECT_GT(cm.aveCharWidth, 0);
    EXPECT_GE(cm.maxCharWidth, cm.aveCharWidth);
    EXPECT_GE(cm.maxCharWidth, 20);
    // Allows the cell to miss 20 by one pixel either way.
    EXPECT_NEAR(cell->Metrics().height, 20, 1);
    EXPECT_LT(cell->Metrics().height, cm.height);
}

TEST(GraphicsFont, HeightsBeyondTheLimitAreHeldAt2048Pixels)
{
    // Covers both signs up to the int extremes. The cell must stay positive and at most 4096,
    // which is twice the 2048-pixel limit.
    for (int height : {-2147483647, -100000, 100000, 2147483647}) {
        auto font = MakeFont(L"Segoe UI", height);
        ASSERT_TRUE(font) << height;
        EXPECT_GT(font->Metrics().height, 0) << height;
        EXPECT_LE(font->Metrics().height, 2 * 2048) << height;
    }
}

TEST(GraphicsFont, StockGuiFontIsTheSansFaceAtEleven)
{
    const FontDesc stock = plat::StockGuiFont();
    EXPECT_FALSE(stock.face.empty());
    EXPECT_EQ(stock.height, -11);
    EXPECT_EQ(stock.weight, plat::kFW_Normal);
    EXPECT_FALSE(stock.italic || stock.underline);
    // Without a selected font the stock font measures.
    auto dc = plat::CDeviceContext::CreateMemory();
    // A fresh memory context has no font selected, so these numbers come from the stock font; 11
    // matches its -11 character height.
    EXPECT_GE(dc->GetTextMetrics().height, 11);
    EXPECT_GT(dc->GetTextExtent(L"abc").cx, 0);
}

TEST_F(GraphicsText, ExtentsGrowWithTheString)
{
    const std::wstring text = L"Install";
    int previous = 0;
    // Each added character of the word must strictly widen the extent, and the height is always
    // the font's cell height.
    for (size_t n = 1; n <= text.size(); ++n) {
        const plat::Size size = canvas.dc->GetTextExtent(std::wstring_view(text).substr(0, n));
        EXPECT_GT(size.cx, previous) << n;
        EXPECT_EQ(size.cy, font->Metrics().height);
        previous = size.cx;
    }
    EXPECT_EQ(Width(L""), 0);
}

TEST_F(GraphicsText, CaretPositionsEndAtTheExtent)
{
    // One position per character, each at that character's end, so the first equals the width of
    // "B" and the last equals the full width.
    const std::vector<int> positions = canvas.dc->GetTextCaretPositions(L"Browse");
    ASSERT_EQ(positions.size(), 6u);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.front(), Width(L"B"));
    EXPECT_EQ(positions.back(), Width(L"Browse"));
}

TEST_F(GraphicsText, BlankTrailingSpacingMakesUpItsAdvance)
{
    // ABC widths split an advance into a leading bearing a, an ink width b and a trailing bearing
    // c. A space has no ink, so its advance appears in c; for every character, a+b+c equals its
    // one-character extent.
    const plat::AbcWidths abc = canvas.dc->GetCharAbcWidths(L' ');
    EXPECT_EQ(abc.a + abc.b + abc.c, Width(L" "));
    EXPECT_GT(abc.c, 0);
    const plat::AbcWidths w = canvas.dc->GetCharAbcWidths(L'W');
    EXPECT_GT(w.b, 0);
    EXPECT_EQ(w.a + w.b + w.c, Width(L"W"));
}

TEST_F(GraphicsText, SingleLineCalcRectIsTheTextExtent)
{
    // The far right edge leaves nothing to cut. CalcRect keeps left and top and sets right and
    // bottom from the line's extent and cell height.
    const Rect rect = Measure(L"Installation Path:", {10, 20, 9999, 100}, plat::kDT_SingleLine);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.right, 10 + Width(L"Installation Path:"));
    EXPECT_EQ(rect.bottom, 20 + font->Metrics().height);
}

TEST_F(GraphicsText, WordBreakWrapsAtBlanksAndReportsTheWrappedSize)
{
    // Two pixels wider than the first three words, so "into" cannot join them and the text wraps
    // into exactly two lines.
    const int limit = Width(L"Install the product") + 2;
    const Rect rect =
        Measure(L"Install the product into this folder", {0, 0, limit, 1000}, plat::kDT_WordBreak);
    EXPECT_EQ(rect.bottom, 2 * font->Metrics().height);
    // The reported right edge is the widest wrapped line, not the limit.
    EXPECT_LE(rect.right, limit);
    EXPECT_GE(rect.right, Width(L"Install the product"));
    // Without word break the text stays one line however narrow the rectangle.
    const Rect unbroken = Measure(L"Install the product into this folder", {0, 0, limit, 1000}, 0);
    EXPECT_EQ(unbroken.bottom, font->Metrics().height);
    EXPECT_EQ(unbroken.right, Width(L"Install the product into this folder"));
}

TEST_F(GraphicsText, LineFeedsBreakOnlyInMultiLineMode)
{
    const int h = font->Metrics().height;
    // Without kDT_SingleLine a line feed starts a new line. With it, the feed adds no height and
    // no width, so "one\ntwo" measures like "onetwo".
    EXPECT_EQ(Measure(L"one\ntwo", {0, 0, 500, 500}, 0).bottom, 2 * h);
    EXPECT_EQ(Measure(L"one\ntwo", {0, 0, 500, 500}, plat::kDT_SingleLine).bottom, h);
    EXPECT_EQ(Measure(L"one\ntwo", {0, 0, 500, 500}, plat::kDT_SingleLine).right, Width(L"onetwo"));
}

TEST_F(GraphicsText, EndEllipsisShowsTheStartFollowedByThreeDots)
{
    const std::wstring text = L"Downloading the full installer";
    // Three pixels more than the first word, so the whole string cannot fit and the ellipsis path
    // is taken.
    const int limit = Width(L"Downloading") + 3;
    const Rect rect = Measure(text, {0, 0, limit, 40}, plat::kDT_SingleLine | plat::kDT_EndEllipsis);
    EXPECT_LE(rect.right, limit);

    // The longest start that fits with "..." is what is drawn.
    std::wstring expected = L"...";
    // Searches from the full length downward for the longest prefix whose width, with the dots
    // added, fits; if none fits, the expected result is the dots alone.
    for (size_t n = text.size(); n > 0; --n)
        if (Width(text.substr(0, n) + L"...") <= limit) {
            expected = text.substr(0, n) + L"...";
            break;
        }
    EXPECT_EQ(rect.right, Width(expected));
    Rect drawRect{0, 0, limit, 40};
    canvas.dc->DrawText(text, drawRect, plat::kDT_SingleLine | plat::kDT_EndEllipsis);
    // TextOut of the expected string on a second canvas with the same font and mode must match
    // byte for byte, so DrawText has to put the shortened text at the rectangle's origin.
    CCanvas reference(240, 80);
    reference.dc->SelectFont(font.get());
    reference.dc->SetBkMode(plat::kBk_Transparent);
    reference.dc->TextOut(0, 0, expected);
    EXPECT_EQ(std::memcmp(canvas.bitmap->Bits(), reference.bitmap->Bits(), 240 * 80 * 4), 0);
}

TEST_F(GraphicsText, EndEllipsisLeavesFittingTextAlone)
{
    const Rect rect = Measure(L"Start Now", {0, 0, 200, 40}, plat::kDT_SingleLine | plat::kDT_EndEllipsis);
    // Text that fits is measured unchanged, with no dots added.
    EXPECT_EQ(rect.right, Width(L"Start Now"));
}

TEST_F(GraphicsText, PrefixesUnderlineAndDoubleAmpersandsShowOne)
{
    const unsigned single = plat::kDT_SingleLine;
    // A single & takes no width, && measures as one &, and kDT_NoPrefix keeps every & as text.
    EXPECT_EQ(Measure(L"&Install", {0, 0, 500, 50}, single).right, Width(L"Install"));
    EXPECT_EQ(Measure(L"Q&&A", {0, 0, 500, 50}, single).right, Width(L"Q&A"));
    EXPECT_EQ(Measure(L"&Install", {0, 0, 500, 50}, single | plat::kDT_NoPrefix).right, Width(L"&Install"));

    Rect r{0, 0, 240, 40};
    canvas.dc->DrawText(L"&Install", r, single);
    CCanvas plain(240, 80);
    plain.dc->SelectFont(font.get());
    plain.dc->SetBkMode(plat::kBk_Transparent);
    Rect p{0, 0, 240, 40};
    plain.dc->DrawText(L"Install", p, single);
    // Rows above the ascent hold the glyph bodies, and the rows from the ascent down to 40 hold
    // what lies below the baseline.
    const int ascent = font->Metrics().ascent;
    // The same glyphs, plus an underline below the baseline under the first letter only.
    EXPECT_EQ(canvas.CountInked({0, 0, 240, ascent}), plain.CountInked({0, 0, 240, ascent}));
    EXPECT_GT(canvas.CountInked({0, ascent, Width(L"I"), 40}),
              plain.CountInked({0, ascent, Width(L"I"), 40}));
    EXPECT_EQ(canvas.CountInked({Width(L"In"), ascent, 240, 40}),
              plain.CountInked({Width(L"In"), ascent, 240, 40}));
}

TEST_F(GraphicsText, AlignmentPlacesTheLine)
{
    struct Case
    {
        unsigned format;
        bool nearLeft, nearRight, nearMiddleRow;
    };
    // Each case expects the ink within 10 pixels of the left or right edge, or expects it to start
    // below row 20 when centred vertically in the 80-pixel rectangle.
    const Case cases[] = {
        {plat::kDT_SingleLine, true, false, false},
        {plat::kDT_SingleLine | plat::kDT_Right, false, true, false},
        {plat::kDT_SingleLine | plat::kDT_Center | plat::kDT_VCenter, false, false, true},
        {plat::kDT_Center | plat::kDT_VCenter, false, false, false}, // vertical centre needs single line
    };
    for (const auto& c : cases) {
        CCanvas target(240, 80);
        target.dc->SelectFont(font.get());
        target.dc->SetBkMode(plat::kBk_Transparent);
        Rect rect{0, 0, 240, 80};
        target.dc->DrawText(L"Finish", rect, c.format);
        const Rect ink = InkBox(target);
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_EQ(ink.left < 10, c.nearLeft) << c.format;
        EXPECT_EQ(ink.right > 230, c.nearRight) << c.format;
        EXPECT_EQ(ink.top > 20, c.nearMiddleRow) << c.format;
        // Centred ink must have its midpoint within 4 pixels of 120, half the 240-pixel width.
        if (c.format & plat::kDT_Center)
            EXPECT_NEAR((ink.left + ink.right) / 2, 120, 4) << c.format;
    }
    // With kDT_Bottom the line's cell ends at row 80, so no ink may start above row 80 minus the
    // cell height.
    CCanvas bottom(240, 80);
    bottom.dc->SelectFont(font.get());
    Rect rect{0, 0, 240, 80};
    bottom.dc->DrawText(L"Finish", rect, plat::kDT_SingleLine | plat::kDT_Bottom);
    EXPECT_GT(InkBox(bottom).top, 80 - font->Metrics().height - 1);
}

TEST_F(GraphicsText, TextIsClippedToItsRectangle)
{
    // The rectangle is only as wide as "Ins"; no ink may pass its right edge, even though the text
    // is longer and no ellipsis is asked for.
    Rect rect{0, 0, Width(L"Ins"), 80};
    canvas.dc->DrawText(L"Installation", rect, plat::kDT_SingleLine);
    EXPECT_LE(InkBox(canvas).right, rect.right);
}

TEST_F(GraphicsText, OpaqueTextOnTransparentPixelsIsVisibleAndPremultiplied)
{
    // Fully covered pixels must hold alpha 255 together with exactly this colour, 0xFF337BDD.
    canvas.dc->SetTextColor(0x337BDD);
    canvas.dc->TextOut(4, 4, L"License Agreement");
    int opaque = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 240; ++x) {
            const uint32_t p = canvas.At(x, y);
            const uint32_t a = p >> 24;
            opaque += a == 255;
            // In premultiplied pixels no colour channel exceeds alpha; this checks the top and
            // bottom colour bytes.
            EXPECT_LE((p >> 16) & 0xFF, a);
            EXPECT_LE(p & 0xFF, a);
            if (a == 255)
                EXPECT_EQ(p, 0xFF337BDDu);
        }
    // More than 20 fully opaque pixels show the text body is solid, not only antialiased edges.
    EXPECT_GT(opaque, 20);
}

TEST_F(GraphicsText, OpaqueBackgroundFillsTheCell)
{
    canvas.dc->SetBkMode(plat::kBk_Opaque);
    canvas.dc->SetBkColor(0x00FF00);
    canvas.dc->TextOut(10, 10, L"sel");
    // The opaque cell spans the extent width and the font's cell height, starting at the TextOut
    // origin (10,10).
    const Rect cell{10, 10, 10 + Width(L"sel"), 10 + font->Metrics().height};
    EXPECT_EQ(canvas.CountInked(cell), cell.Width() * cell.Height());
    // Both counts equal the cell area, so every pixel inside the cell is inked and none outside
    // it.
    EXPECT_EQ(canvas.CountInked(), cell.Width() * cell.Height());
}

struct ScriptCase
{
    const char* name;
    const wchar_t* text;
};

TEST_F(GraphicsText, EveryScriptDrawsWithTheResolvedFont)
{
    const ScriptCase cases[] = {
        {"latin", L"Install Now"},
        {"arabic", L"\u062A\u062B\u0628\u064A\u062A \u0627\u0644\u0622\u0646"},
        {"thai",
         L"\u0E15\u0E34\u0E14\u0E15\u0E31\u0E49\u0E07\u0E40\u0E14\u0E35\u0E4B\u0E22\u0E27\u0E19\u0E35\u0E49"},
        {"chinese", L"\u7ACB\u5373\u5B89\u88C5"},
        {"japanese", L"\u4ECA\u3059\u3050\u30A4\u30F3\u30B9\u30C8\u30FC\u30EB"},
        {"korean", L"\uC9C0\uAE08 \uC124\uCE58"},
    };
    for (const auto& c : cases) {
        // The fixture's font, resolved from a face that may be missing, must cover every character
        // of each script.
        EXPECT_EQ(font->MissingGlyphs(c.text), 0) << c.name;
        CCanvas target(240, 40);
        target.dc->SelectFont(font.get());
        Rect rect{0, 0, 240, 40};
        target.dc->DrawText(c.text, rect, plat::kDT_SingleLine | plat::kDT_VCenter);
        // More than 30 inked pixels rules out a blank or near-empty draw.
        EXPECT_GT(target.CountInked(), 30) << c.name;
    }
}

TEST_F(GraphicsText, ArabicRunsRightToLeft)
{
    // Five letters give five caret positions, one per letter.
    const std::vector<int> positions = canvas.dc->GetTextCaretPositions(L"\u062A\u062B\u0628\u064A\u062A");
    ASSERT_EQ(positions.size(), 5u);
    // The first letter sits at the right: the caret after it is left of the run's right end.
    EXPECT_GT(positions[0], positions[3]);
    // The first caret still lies inside the run, short of its full width.
    EXPECT_LT(positions[0], Width(L"\u062A\u062B\u0628\u064A\u062A"));
}

TEST_F(GraphicsText, ArabicLettersJoinIntoNarrowerForms)
{
    // Joined medial forms are narrower than the same letters standing alone.
    const int joined = Width(L"\u0633\u0633\u0633");
    const int isolated = 3 * Width(L"\u0633");
    EXPECT_LT(joined, isolated);
}

TEST_F(GraphicsText, ThaiMarksDoNotAdvance)
{
    // A base letter followed by marks: the marks add no advance, so the width equals the base
    // letter's alone.
    EXPECT_EQ(Width(L"\u0E17\u0E35\u0E48"), Width(L"\u0E17"));
}

} // namespace

namespace {

TEST_F(GraphicsText, WordBreakNeverSplitsAWordThatIsTooLong)
{
    // The limit is narrower than "Inst", so neither word fits. Each word goes whole onto its own
    // line, and the rectangle widens to the longer word.
    const Rect rect = Measure(L"Installation folder", {0, 0, Width(L"Inst"), 1000}, plat::kDT_WordBreak);
    EXPECT_EQ(rect.bottom, 2 * font->Metrics().height);
    EXPECT_EQ(rect.right, Width(L"Installation"));
}

TEST_F(GraphicsText, EndEllipsisCutsOnlyTheLastLineOfWrappedText)
{
    const int limit = Width(L"Install the") + 2;
    const std::wstring text = L"Installationfolder the product Installationfolder";
    const unsigned wrap = plat::kDT_WordBreak;
    // Each long word is wider than the limit, so plain wrapping leaves the rectangle as wide as
    // that word.
    const Rect plain = Measure(text, {0, 0, limit, 1000}, wrap);
    const Rect cut = Measure(text, {0, 0, limit, 1000}, wrap | plat::kDT_EndEllipsis);
    EXPECT_EQ(plain.right, Width(L"Installationfolder"));
    // The first line still overflows; the last one now ends in dots within the width.
    EXPECT_EQ(cut.right, plain.right);
    EXPECT_EQ(cut.bottom, plain.bottom);
    // Measured alone, the long word with the ellipsis flag is cut to fit the limit but still keeps
    // more than the dots.
    const Rect lastLine = Measure(L"Installationfolder", {0, 0, limit, 1000}, wrap | plat::kDT_EndEllipsis);
    EXPECT_LE(lastLine.right, limit);
    EXPECT_GT(lastLine.right, Width(L"..."));
}

} // namespace

namespace {

// The horizontal centre of the ink, weighted by coverage.
double InkCentre(const CCanvas& canvas)
{
    // Sums alpha, and alpha times x, over the whole bitmap, returning -1 when nothing is inked.
    // For example, alpha 255 at x=10 and 85 at x=14 gives (2550+1190)/340 = 11.
    double sum = 0, weighted = 0;
    for (int y = 0; y < canvas.bitmap->Height(); ++y)
        for (int x = 0; x < canvas.bitmap->Width(); ++x) {
            const double alpha = canvas.At(x, y) >> 24;
            sum += alpha;
            weighted += alpha * x;
        }
    return sum > 0 ? weighted / sum : -1;
}

TEST_F(GraphicsText, RightToLeftReadingPutsATrailingBlankOnTheLeft)
{
    // Draws at (10,10) with the given alignment and returns the ink centre. SetTextAlign must
    // return 0, the previous alignment of a fresh canvas.
    const auto draw = [&](CCanvas& target, unsigned align, const wchar_t* text) {
        target.dc->SelectFont(font.get());
        target.dc->SetBkMode(plat::kBk_Transparent);
        EXPECT_EQ(target.dc->SetTextAlign(align), 0u);
        target.dc->TextOut(10, 10, text);
        return InkCentre(target);
    };
    CCanvas plain(120, 40), mirrored(120, 40), word(120, 40), mirroredWord(120, 40);
    // Right-to-left reading moves the trailing blank to the left of the letters, shifting the ink
    // centre right by one space width, within half a pixel.
    EXPECT_NEAR(draw(mirrored, plat::kTA_RtlReading, L"ab ") - draw(plain, 0, L"ab "), Width(L" "), 0.5);
    // Without a blank at the end the order changes nothing, and it takes no width of its own.
    EXPECT_NEAR(draw(mirroredWord, plat::kTA_RtlReading, L"ab"), draw(word, 0, L"ab"), 0.01);
    EXPECT_EQ(mirrored.dc->TextAlign(), unsigned{plat::kTA_RtlReading});
    // The alignment changes placement only, not the measured extent.
    EXPECT_EQ(mirrored.dc->GetTextExtent(L"ab ").cx, Width(L"ab "));
}

struct WrapCase
{
    const wchar_t* text;
    std::vector<std::wstring> lines; // as wrapped into one pixel more than the first line
};

TEST_F(GraphicsText, WordBreakWrapsWhereTheLineBreakingRulesAllowInEveryScript)
{
    const WrapCase cases[] = {
        {L"one two three", {L"one two", L"three"}},
        {L"لقد قرأت ووافقت", {L"لقد قرأت", L"ووافقت"}},
        {L"ภาษาไทยง่าย", {L"ภาษาไทย", L"ง่าย"}},
        {L"日本語の文章。", {L"日本語の文", L"章。"}},
    };
    for (const auto& c : cases) {
        // CalcRect reports the widest wrapped line, so the expected width is the widest expected
        // line.
        int widest = 0;
        for (const auto& line : c.lines)
            widest = std::max(widest, Width(line));
        // One pixel wider than the expected first line, so that line fits but the next break
        // opportunity does not. The height must then be one cell per expected line.
        const Rect rect = Measure(c.text, {0, 0, Width(c.lines[0]) + 1, 1000}, plat::kDT_WordBreak);
        EXPECT_EQ(rect.bottom, static_cast<int>(c.lines.size()) * font->Metrics().height)
            << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(rect.right, widest) << testing::PrintToString(std::wstring(c.text));
    }
}

} // namespace
