/*
 * Paints controls onto an 80 by 80 canvas and checks single pixels or whole sets of changed
 * pixels. The fixture fills the canvas with one colour, configures its shared control through
 * attribute strings and paints it with no stop control. Changed() and the free function Frame()
 * both list pixels row by row, so their vectors can be compared directly. The tests cover
 * background colours and gradients, borders, focus marks, rounded corners and how the paint pass
 * ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/control/Button.h"
#include "ui/control/Control.h"
#include "ui/control/Edit.h"
#include "ui/control/Option.h"
#include "ui/render/DrawEngine.h"
#include "unit/graphics/GraphicsFixture.h"

namespace {

using namespace SkinUI;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;

// A control painted onto a canvas of one opaque colour.
class ControlPaint : public ::testing::Test
{
protected:
    void SetUp() override { Fill(kWhite); }
    // Resets the render platform settings so that a test that turns off gradient fill does not
    // affect later tests.
    void TearDown() override { RenderPlatform() = {}; }

    void Fill(uint32_t color) { m_canvas.dc->FillSolidRect({0, 0, kSize, kSize}, color); }
    // Every call configures the same m_control; the default item is (10, 10, 30, 30).
    CControlUI& Make(const wchar_t* attributes, RectUI rect = {10, 10, 30, 30})
    {
        m_control.SetAttributeList(attributes);
        m_control.SetRect(rect, false);
        return m_control;
    }
    bool Paint(const RectUI& paintRect = {0, 0, kSize, kSize})
    {
        return m_control.Paint(m_canvas.dc.get(), paintRect, nullptr);
    }
    uint32_t At(int x, int y) const { return m_canvas.At(x, y); }
    // The pixels that differ from the canvas colour.
    std::vector<std::pair<int, int>> Changed(uint32_t background = kWhite) const
    {
        std::vector<std::pair<int, int>> changed;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (At(x, y) != background)
                    changed.emplace_back(x, y);
        return changed;
    }
    // How many runs of equal colour a column has between two rows.
    int Runs(int x, int top, int bottom) const
    {
        int runs = 0;
        for (int y = top; y < bottom; ++y)
            runs += y == top || At(x, y) != At(x, y - 1);
        return runs;
    }

    static constexpr int kSize = 80;
    sktest::CCanvas m_canvas{kSize, kSize};
    CControlUI m_control;
};

TEST_F(ControlPaint, ABackColourWithoutAlphaDrawsNothing)
{
    Fill(kBlue);
    Make(L"bkcolor=\"#00FFFFFF\"");
    EXPECT_TRUE(Paint());
    // Paint still reports success even though a zero alpha draws nothing.
    EXPECT_TRUE(Changed(kBlue).empty());
}

TEST_F(ControlPaint, AnOpaqueBackColourFillsOnlyThePaintRectangle)
{
    // The colour is written here without the leading '#'.
    Make(L"bkcolor=\"FFFF0000\"");
    EXPECT_TRUE(Paint({0, 0, 20, kSize}));
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(19, 29), kRed);
    // The paint rectangle ends at x 20 and the item at x 30 and y 30, so x 20, x 9 and y 30 all
    // stay white.
    EXPECT_EQ(At(20, 20), kWhite);
    EXPECT_EQ(At(9, 20), kWhite);
    EXPECT_EQ(At(15, 30), kWhite);
}

TEST_F(ControlPaint, ATranslucentBackColourBlendsOverTheWholeItem)
{
    Fill(kBlue);
    Make(L"bkcolor=\"#80FF0000\"");
    EXPECT_TRUE(Paint({0, 0, 20, kSize}));
    // The colour is taken as premultiplied: red 255 + 0, blue 0 + 255 * 127 / 255.
    EXPECT_EQ(At(10, 10), 0xFFFF007Fu);
    // x 25 lies past the paint rectangle's right edge of 20, yet it is blended, so a translucent
    // colour is spread over the whole item.
    EXPECT_EQ(At(25, 25), 0xFFFF007Fu);
    EXPECT_EQ(At(30, 25), kBlue);
}

TEST_F(ControlPaint, TwoColoursMakeOneGradientOfSixteenBands)
{
    // With gradient fill turned off, the gradient is drawn in bands; 64 rows in 16 bands gives 4
    // rows each.
    RenderPlatform().hasGradientFill = false;
    Make(L"bkcolor=\"#FF000000\" bkcolor2=\"#FFFFFFFF\"", {0, 0, 10, 64});
    Paint();
    EXPECT_EQ(Runs(5, 0, 64), 16);
    // The first band is already a step lighter than pure black, and the last band reaches full
    // white.
    EXPECT_EQ(At(5, 0) & 0xFFFFFF, 0x0F0F0Fu);
    EXPECT_EQ(At(5, 63), kWhite);
}

TEST_F(ControlPaint, ThreeColoursMakeTwoHalvesOfEightBandsEach)
{
    RenderPlatform().hasGradientFill = false;
    Make(L"bkcolor=\"#FF000000\" bkcolor2=\"#FFFFFFFF\" bkcolor3=\"#FF000000\"", {0, 0, 10, 64});
    Paint();
    // Each half has 32 rows in 8 bands; row 31 ends the first half in white and row 63 returns to
    // black.
    EXPECT_EQ(Runs(5, 0, 32), 8);
    EXPECT_EQ(Runs(5, 32, 64), 8);
    EXPECT_EQ(At(5, 31), kWhite);
    EXPECT_EQ(At(5, 63), 0xFF000000u);
}

TEST_F(ControlPaint, ThreeColoursMeetAtTheMiddleRow)
{
    // Rows 7 to 30: the upper half ends before row (7 + 31) / 2 = 19, where the second colour starts.
    Make(L"bkcolor=\"#FFFF0000\" bkcolor2=\"#FF00FF00\" bkcolor3=\"#FF0000FF\"", {0, 7, 10, 31});
    Paint();
    EXPECT_EQ(At(5, 7), kRed);
    EXPECT_EQ(At(5, 19), 0xFF00FF00u);
    EXPECT_EQ(At(5, 30), kBlue);
    EXPECT_EQ(At(5, 6), kWhite);
    EXPECT_EQ(At(5, 31), kWhite);
}

// ---- Borders ----------------------------------------------------------------------------------------

// Pixels of the item (10, 10, 30, 30) that lie within the given widths of its sides.
std::vector<std::pair<int, int>> Frame(const RectUI& sizes)
{
    // A pixel is expected when it lies inside the item and within a side's width. With sizes (1,
    // 2, 1, 3) that means x < 11, x >= 29, y < 12 or y >= 27.
    std::vector<std::pair<int, int>> frame;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
            const bool edge =
                x < 10 + sizes.left || x >= 30 - sizes.right || y < 10 + sizes.top || y >= 30 - sizes.bottom;
            if (inside && edge)
                frame.emplace_back(x, y);
        }
    return frame;
}

TEST_F(ControlPaint, BordersCoverTheirWidthInsideTheItem)
{
    struct Case
    {
        const wchar_t* attributes;
        RectUI frame;
    };
    const Case cases[] = {
        {L"bordersize=\"1\" bordercolor=\"#FF0000FF\"", {1, 1, 1, 1}},
        {L"bordersize=\"3\" bordercolor=\"#FF0000FF\"", {3, 3, 3, 3}},
        // Unequal sides are drawn one line each.
        {L"bordersize=\"1,0,0,0\" bordercolor=\"#FF0000FF\"", {1, 0, 0, 0}},
        {L"bordersize=\"1,2,1,3\" bordercolor=\"#FF0000FF\"", {1, 2, 1, 3}},
        {L"bordersize=\"2,1,4,0\" bordercolor=\"#FF0000FF\"", {2, 1, 4, 0}},
        // A border colour is drawn without its alpha.
        {L"bordersize=\"1\" bordercolor=\"#000000FF\"", {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Fill(kWhite);
        CControlUI control;
        control.SetAttributeList(c.attributes);
        control.SetRect({10, 10, 30, 30}, false);
        control.Paint(m_canvas.dc.get(), {0, 0, kSize, kSize}, nullptr);
        EXPECT_EQ(Changed(), Frame(c.frame)) << c.attributes;
        // The pixel just inside the left border, x = 10 + left - 1, must be opaque blue, even for
        // the colour given with zero alpha.
        EXPECT_EQ(At(10 + c.frame.left - 1, 20), kBlue) << c.attributes;
    }
}

TEST_F(ControlPaint, NoBorderWithoutAPositiveLeftSizeOrAColour)
{
    // The left size alone decides: zero or negative draws no border even when other sides are
    // positive, and a border with no colour draws nothing.
    const wchar_t* cases[] = {
        L"bordersize=\"0\" bordercolor=\"#FF0000FF\"",
        L"bordersize=\"0,1,0,0\" bordercolor=\"#FF0000FF\"",
        L"bordersize=\"-1,1,1,1\" bordercolor=\"#FF0000FF\"",
        L"bordersize=\"2\"",
    };
    for (const wchar_t* attributes : cases) {
        Fill(kWhite);
        CControlUI control;
        control.SetAttributeList(attributes);
        control.SetRect({10, 10, 30, 30}, false);
        control.Paint(m_canvas.dc.get(), {0, 0, kSize, kSize}, nullptr);
        EXPECT_TRUE(Changed().empty()) << attributes;
    }
}

TEST_F(ControlPaint, TheFocusBorderColourShowsOnlyWhileFocused)
{
    Make(L"bordersize=\"1\" bordercolor=\"#FF00FF00\" focusbordercolor=\"#FF0000FF\"");
    ControlEvent focus;
    focus.kind = EventSetFocus;
    m_control.HandleEvent(focus);
    EXPECT_TRUE(m_control.IsFocused());
    Paint();
    // While focused, the focus border colour replaces the normal border colour.
    EXPECT_EQ(At(10, 20), kBlue);

    ControlEvent blur;
    blur.kind = EventKillFocus;
    m_control.HandleEvent(blur);
    EXPECT_FALSE(m_control.IsFocused());
    Paint();
    EXPECT_EQ(At(10, 20), 0xFF00FF00u);
}

TEST_F(ControlPaint, AFocusOnlyBorderIsAbsentWhileUnfocused)
{
    Make(L"bordersize=\"1\" focusbordercolor=\"#FF0000FF\"");
    Paint();
    // A control with only a focus border colour draws nothing while unfocused.
    EXPECT_TRUE(Changed().empty());
}

struct FocusMarkCase
{
    const char* name;
    const wchar_t* attributes;
    bool focused;
    bool marked; // a dotted mark two pixels inside the edge
};

// The mark colour 0xFF404040 is counted on the ring at x or y 12 and 27. The ring has 16 + 16 + 16
// + 16 - 4 = 60 pixels, so fewer than 60 marks means it is dotted, and the colour anywhere else
// fails the test.
TEST_F(ControlPaint, AFocusedControlGetsADottedMarkUnlessItsSkinMarksTheFocusItself)
{
    const FocusMarkCase cases[] = {
        {"plain, focused", L"", true, true},
        {"plain, not focused", L"", false, false},
        {"back colour, focused", L"bkcolor=\"#FFFF0000\"", true, true},
        {"focus border, focused", L"bordersize=\"1\" focusbordercolor=\"#FF0000FF\"", true, false},
        {"focus colour without a border, focused", L"focusbordercolor=\"#FF0000FF\"", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CControlUI control;
        control.SetAttributeList(c.attributes);
        control.SetRect({10, 10, 30, 30}, false);
        if (c.focused) {
            ControlEvent focus;
            focus.kind = EventSetFocus;
            control.HandleEvent(focus);
        }
        Fill(kWhite);
        control.Paint(m_canvas.dc.get(), {0, 0, kSize, kSize}, nullptr);
        const uint32_t inside = At(20, 20);
        int marks = 0;
        bool outsideTheMark = false;
        for (int y = 10; y < 30; ++y) {
            for (int x = 10; x < 30; ++x) {
                const bool onMark = (x == 12 || x == 27) && y >= 12 && y < 28;
                const bool onMarkRow = (y == 12 || y == 27) && x >= 12 && x < 28;
                if (At(x, y) == 0xFF404040u)
                    (onMark || onMarkRow) ? ++marks : outsideTheMark = true;
            }
        }
        EXPECT_FALSE(outsideTheMark);
        if (c.marked) {
            // Dotted: about every other pixel of the outline, never all of it.
            EXPECT_GE(marks, 20);
            EXPECT_LT(marks, 60);
        } else {
            EXPECT_EQ(marks, 0);
        }
        // The centre of the item is never drawn in the mark colour.
        EXPECT_NE(inside, 0xFF404040u);
    }
}

TEST(ControlFocusMark, ButtonsWithAFocusedImageAndEveryEditMarkTheirFocusThemselves)
{
    CButtonUI plain;
    // A plain button and an option leave the dotted mark to the control; a focused image makes the
    // button mark its focus itself.
    EXPECT_FALSE(plain.ShowsFocusItself());
    CButtonUI imaged;
    imaged.SetAttribute(L"focusedimage", L"img\\focus.png");
    EXPECT_TRUE(imaged.ShowsFocusItself());
    COptionUI option;
    EXPECT_FALSE(option.ShowsFocusItself());
    // An edit box's caret marks its focus, with or without a focused image.
    CEditUI edit;
    EXPECT_TRUE(edit.ShowsFocusItself());
    edit.SetAttribute(L"focusedimage", L"img\\focus.png");
    EXPECT_TRUE(edit.ShowsFocusItself());
}

TEST_F(ControlPaint, RoundedCornersClipTheBackgroundAndRoundTheBorder)
{
    Make(L"bkcolor=\"#FFFF0000\" borderround=\"10,10\"");
    Paint();
    // A 10 by 10 rounding cuts the corner pixels, while the midpoints of the edges and the centre
    // stay filled.
    EXPECT_EQ(At(10, 10), kWhite);
    EXPECT_EQ(At(10, 29), kWhite);
    EXPECT_EQ(At(20, 10), kRed);
    EXPECT_EQ(At(10, 20), kRed);
    EXPECT_EQ(At(20, 20), kRed);

    Fill(kWhite);
    CControlUI bordered;
    bordered.SetAttributeList(L"bordersize=\"1\" bordercolor=\"#FF0000FF\" borderround=\"10,10\"");
    bordered.SetRect({10, 10, 30, 30}, false);
    bordered.Paint(m_canvas.dc.get(), {0, 0, kSize, kSize}, nullptr);
    EXPECT_EQ(At(10, 10), kWhite);
    EXPECT_EQ(At(20, 10), kBlue);
    EXPECT_EQ(At(10, 20), kBlue);
    // With no back colour the rounded border is drawn only along the edges, and the inside stays
    // white.
    EXPECT_EQ(At(20, 20), kWhite);

    // The clip is restored afterwards: a later fill reaches the corner again.
    CDrawEngine::FillColor(m_canvas.dc.get(), {0, 0, kSize, kSize}, kRed);
    EXPECT_EQ(At(10, 10), kRed);
}

// ---- The paint pass ---------------------------------------------------------------------------------

bool Veto(void*)
{
    // A false return from a paint listener stops the control's own painting.
    return false;
}

TEST_F(ControlPaint, PaintStopsAtTheStopControlAndSkipsWhatLiesOutside)
{
    Make(L"bkcolor=\"#FFFF0000\"");
    // Painting with the control itself as the stop control returns false and draws nothing.
    EXPECT_FALSE(m_control.Paint(m_canvas.dc.get(), {0, 0, kSize, kSize}, &m_control));
    EXPECT_TRUE(Changed().empty());

    EXPECT_TRUE(Paint({40, 40, 60, 60}));
    EXPECT_TRUE(Changed().empty());
    // A paint rectangle outside the item still returns true but leaves the paint rectangle empty.
    EXPECT_EQ(m_control.GetPaintRect(), RectUI{});

    m_control.PaintListeners() += MakeDelegate(Veto);
    // The vetoing listener stops the drawing, although Paint still returns true.
    EXPECT_TRUE(Paint());
    EXPECT_TRUE(Changed().empty());
    m_control.PaintListeners() -= MakeDelegate(Veto);
    EXPECT_TRUE(Paint({0, 0, 15, 15}));
    // The paint rectangle is the item cut by the requested area: (10, 10, 30, 30) within (0, 0,
    // 15, 15) gives (10, 10, 15, 15).
    EXPECT_EQ(m_control.GetPaintRect(), (RectUI{10, 10, 15, 15}));
    EXPECT_EQ(At(14, 14), kRed);
}

TEST_F(ControlPaint, TheOverlayIsPaintedOverTheControl)
{
    Make(L"bkcolor=\"#FFFF0000\"");
    auto* overlay = new CControlUI;
    overlay->SetAttribute(L"bkcolor", L"#FF0000FF");
    m_control.SetOverlay(overlay);
    overlay->SetRect({15, 15, 20, 20}, false);
    EXPECT_TRUE(Paint());
    EXPECT_EQ(At(12, 12), kRed);
    // The overlay's blue is painted after the control's red, so it shows at (17, 17) while (12,
    // 12) stays red.
    EXPECT_EQ(At(17, 17), kBlue);

    // The overlay is painted without the stop control.
    EXPECT_TRUE(m_control.Paint(m_canvas.dc.get(), {0, 0, kSize, kSize}, overlay));
}

struct PostPaintSeen
{
    // Keeps the last control passed to a post-paint listener; static so it works as a plain
    // function delegate.
    static bool Record(void* control)
    {
        last = static_cast<CControlUI*>(control);
        return true;
    }
    static inline CControlUI* last = nullptr;
};

TEST_F(ControlPaint, PaintAfterCallsThePostPaintListeners)
{
    m_control.PostPaintListeners() += MakeDelegate(&PostPaintSeen::Record);
    m_control.PaintAfter(m_canvas.dc.get(), {0, 0, kSize, kSize});
    // PaintAfter passes the control itself to its post-paint listeners.
    EXPECT_EQ(PostPaintSeen::last, &m_control);
}

} // namespace
