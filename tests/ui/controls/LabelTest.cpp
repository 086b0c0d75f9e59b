/*
 * Tests CLabelUI on the shared ControlTest fixture. It covers how MeasureSize combines text
 * extent, padding, fixed sizes and wrapping; how the align, valign, multiline, endellipsis and
 * colour attributes set style bits and colours; and how painting shows alignment, colours, markup
 * and text effects. Each test builds its own label and places it with Place. It then measures it,
 * reads back style bits, or paints it and checks the pixels with the fixture's ink probes.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "ui/control/Label.h"

namespace {

using namespace ctltest;

class LabelTest : public ControlTest
{
};

// Width is the text extent plus the left and right padding (4 + 6 = 10). The height attribute
// gives a fixed 32, which is used as the height unchanged.
TEST_F(LabelTest, SingleLineLabelMeasuresItsTextPlusPaddingAtItsFixedHeight)
{
    CLabelUI label;
    Place(label, {0, 0, 200, 32});
    label.SetAttribute(L"text", L"Installation Path:");
    label.SetAttribute(L"height", L"32");
    label.SetAttribute(L"textpadding", L"4,0,6,0");
    const SizeUI size = label.MeasureSize({500, 500});
    EXPECT_EQ(size.cx, TextExtent(L"Installation Path:").cx + 10);
    EXPECT_EQ(size.cy, 32);
}

TEST_F(LabelTest, SingleLineLabelWithoutHeightTakesFontHeightPlusEightPlusPadding)
{
    CLabelUI label;
    Place(label, {0, 0, 200, 32});
    label.SetText(L"Hi");
    label.SetTextPadding({0, 3, 0, 2});
    // With no height set, height is font height + 8, plus top and bottom padding (3 + 2 = 5).
    EXPECT_EQ(label.MeasureSize({500, 500}).cy, FontHeight() + 8 + 5);
}

// With both sizes fixed, the text is never measured: the long text still yields 40 x 12.
TEST_F(LabelTest, FixedWidthAndHeightAreReturnedWithoutMeasuring)
{
    CLabelUI label;
    Place(label, {0, 0, 200, 32});
    label.SetText(L"A rather long text that would be wider");
    label.SetFixedWidth(40);
    label.SetFixedHeight(12);
    EXPECT_EQ(label.MeasureSize({500, 500}), (SizeUI{40, 12}));
}

// Each SetText must drop the cached size, or wide would equal narrow. A later fixed height
// replaces only the height; the measured width stays.
TEST_F(LabelTest, TextAndFixedWidthChangesRefreshTheCachedMeasurement)
{
    CLabelUI label;
    Place(label, {0, 0, 200, 32});
    label.SetText(L"ab");
    const int narrow = label.MeasureSize({500, 500}).cx;
    label.SetText(L"abcdef");
    const int wide = label.MeasureSize({500, 500}).cx;
    EXPECT_GT(wide, narrow);
    label.SetFixedHeight(30);
    EXPECT_EQ(label.MeasureSize({500, 500}), (SizeUI{wide, 30}));
}

// As plain text the braces are measured too; as markup only the bold word is measured. It is
// narrower than the tagged text, but at least as wide as Bold in the plain font (greater than
// width - 1).
TEST_F(LabelTest, SwitchingMarkupOnRemeasuresWithoutTheTags)
{
    CLabelUI label;
    Place(label, {0, 0, 200, 32});
    label.SetText(L"{b}Bold{/b}");
    const int asText = label.MeasureSize({500, 500}).cx;
    EXPECT_EQ(asText, TextExtent(L"{b}Bold{/b}").cx);
    label.SetAttribute(L"showhtml", L"true");
    const int asMarkup = label.MeasureSize({500, 500}).cx;
    EXPECT_LT(asMarkup, asText);
    EXPECT_GT(asMarkup, TextExtent(L"Bold").cx - 1);
}

// A multi-line label reports the whole available width as its width. At 60 pixels the words wrap
// onto more lines and the label grows taller. Measuring at 1000 again returns the first result, so
// the 60-pixel measurement is not reused.
TEST_F(LabelTest, MultiLineLabelWrapsInTheAvailableWidthAndRemeasuresWhenItChanges)
{
    CLabelUI label;
    Place(label, {0, 0, 200, 100});
    label.SetAttribute(L"multiline", L"true");
    label.SetText(L"one two three four five six");
    const SizeUI wide = label.MeasureSize({1000, 100});
    const SizeUI narrow = label.MeasureSize({60, 100});
    EXPECT_EQ(wide.cx, 1000);
    EXPECT_EQ(narrow.cx, 60);
    EXPECT_GT(narrow.cy, wide.cy);
    EXPECT_EQ(label.MeasureSize({1000, 100}), wide);
}

// Each case starts from single line, centred horizontally and vertically. Words apply left to
// right, so in "left center" left clears the horizontal bits and center sets them again. An
// unknown word such as middle leaves the starting Center in place, and the single-line bit
// survives every case.
TEST_F(LabelTest, AlignWordsApplyInTheirOrderSoTheLastMatchingWins)
{
    const unsigned h = plat::kDT_Center | plat::kDT_Right;
    const unsigned v = plat::kDT_VCenter | plat::kDT_Bottom;
    struct Case
    {
        const wchar_t* name;
        const wchar_t* value;
        unsigned mask;
        unsigned expected;
    } cases[] = {
        {L"align", L"left", h, 0},
        {L"align", L"center", h, plat::kDT_Center},
        {L"align", L"right", h, plat::kDT_Right},
        {L"align", L"center right", h, plat::kDT_Right},
        {L"align", L"right center", h, plat::kDT_Right},
        {L"align", L"left center", h, plat::kDT_Center},
        {L"align", L"middle", h, plat::kDT_Center}, // no word: the style stays
        {L"valign", L"top", v, 0},
        {L"valign", L"vcenter", v, plat::kDT_VCenter},
        {L"valign", L"bottom", v, plat::kDT_Bottom},
        {L"valign", L"vcenter bottom", v, plat::kDT_Bottom},
        {L"valign", L"top vcenter", v, plat::kDT_VCenter},
    };
    for (const Case& c : cases) {
        CLabelUI label;
        label.SetTextStyle(plat::kDT_SingleLine | plat::kDT_Center | plat::kDT_VCenter);
        label.SetAttribute(c.name, c.value);
        EXPECT_EQ(label.GetTextStyle() & c.mask, c.expected) << c.name << "=" << c.value;
        EXPECT_TRUE(label.GetTextStyle() & plat::kDT_SingleLine);
    }
}

// Right wins over center, so the ink ends within 4 pixels of the right edge and starts past 150.
TEST_F(LabelTest, CenterRightDrawsTheTextAgainstTheRightEdge)
{
    CLabelUI label;
    Place(label, {0, 0, 200, 32});
    label.SetText(L"Path");
    label.SetAttribute(L"align", L"center right");
    Paint(label);
    const RectUI ink = InkBox({0, 0, 200, 32});
    EXPECT_GE(ink.right, 196);
    EXPECT_GT(ink.left, 150);
}

TEST_F(LabelTest, MultiLineAndEllipsisAttributesSetTheirFlags)
{
    CLabelUI label;
    label.SetAttribute(L"multiline", L"true");
    // Multiline sets word break and clears single line.
    EXPECT_EQ(label.GetTextStyle() & (plat::kDT_SingleLine | plat::kDT_WordBreak), plat::kDT_WordBreak);
    label.SetAttribute(L"multiline", L"false");
    // Word break stays; single line wins over it.
    EXPECT_EQ(label.GetTextStyle() & (plat::kDT_SingleLine | plat::kDT_WordBreak),
              plat::kDT_SingleLine | plat::kDT_WordBreak);
    label.SetAttribute(L"endellipsis", L"true");
    EXPECT_TRUE(label.GetTextStyle() & plat::kDT_EndEllipsis);
    // Only the exact lowercase word turns the flag on; TRUE switches it off.
    label.SetAttribute(L"endellipsis", L"TRUE");
    EXPECT_FALSE(label.GetTextStyle() & plat::kDT_EndEllipsis);
}

TEST_F(LabelTest, ColourAttributesTakeAnOptionalHash)
{
    CLabelUI label;
    // Both forms parse as the same 8-digit hex colour, with or without the leading hash.
    label.SetAttribute(L"textcolor", L"#FF1A57A9");
    label.SetAttribute(L"disabledtextcolor", L"FF808080");
    EXPECT_EQ(label.GetTextColor(), 0xFF1A57A9u);
    EXPECT_EQ(label.GetDisabledTextColor(), 0xFF808080u);
}

// Colours left unset take the manager's defaults at the first paint and keep them as the label's
// own values.
TEST_F(LabelTest, UnsetColoursBecomeTheWindowsAtTheFirstPaint)
{
    m_manager.SetDefaultColor(DefaultColorKind::TextColor, kRed, false);
    CLabelUI label;
    Place(label, {0, 0, 100, 30});
    label.SetText(L"W");
    Paint(label);
    EXPECT_EQ(label.GetTextColor(), kRed);
    EXPECT_EQ(label.GetDisabledTextColor(), m_manager.GetDefaultColor(DefaultColorKind::DisabledTextColor));
    // Taken over for good: a later change of the window's colour no longer reaches the label.
    m_manager.SetDefaultColor(DefaultColorKind::TextColor, kBlue, false);
    Paint(label);
    EXPECT_EQ(label.GetTextColor(), kRed);
}

TEST_F(LabelTest, TextWithoutAlphaIsDrawnInItsColourAndDisabledInTheOtherOne)
{
    CLabelUI label;
    Place(label, {0, 0, 100, 30});
    label.SetText(L"WWWW");
    label.SetAttribute(L"font", L"-1");
    // The colour's top byte is 0, yet the text is still drawn in it (blue), while enabled.
    label.SetAttribute(L"textcolor", L"#000000FF");
    label.SetAttribute(L"disabledtextcolor", L"#FFFF0000");
    Paint(label);
    EXPECT_TRUE(HasInkOf(kBlue, {0, 0, 100, 30}));
    EXPECT_FALSE(HasInkOf(kRed, {0, 0, 100, 30}));
    label.SetEnabled(false);
    // Once disabled, the label draws in the disabled text colour (red).
    Paint(label);
    EXPECT_TRUE(HasInkOf(kRed, {0, 0, 100, 30}));
}

TEST_F(LabelTest, MarkupIsDrawnOnlyWithShowHtml)
{
    CLabelUI label;
    Place(label, {0, 0, 200, 30});
    // As plain text the tags are drawn literally, in black; with showhtml only the word is drawn,
    // in the colour its span gives.
    label.SetText(L"{c #FF0000}red{/c}");
    label.SetTextColor(kBlack);
    Paint(label);
    const int plainWidth = InkBox({0, 0, 200, 30}).GetWidth();
    label.SetAttribute(L"showhtml", L"true");
    Paint(label);
    EXPECT_LT(InkBox({0, 0, 200, 30}).GetWidth(), plainWidth);
    EXPECT_TRUE(HasInkOf(kRed, {0, 0, 200, 30}));
}

// The label records focus from the events alone, with no manager involved.
TEST_F(LabelTest, FocusEventsSetTheFocusedFlag)
{
    CLabelUI label;
    Place(label, {0, 0, 100, 30});
    ControlEvent focus = Event(EventSetFocus);
    label.HandleEvent(focus);
    EXPECT_TRUE(label.IsFocused());
    ControlEvent blur = Event(EventKillFocus);
    label.HandleEvent(blur);
    EXPECT_FALSE(label.IsFocused());
}

TEST_F(LabelTest, ShadowAndStrokeEffectsDrawAroundTheText)
{
    CLabelUI label;
    Place(label, {0, 0, 120, 40});
    label.SetText(L"Effect");
    label.SetTextColor(kBlack);
    Paint(label);
    const RectUI plain = InkBox({0, 0, 120, 40});
    label.SetAttribute(L"enabledeffect", L"true");
    label.SetAttribute(L"enabledshadow", L"true");
    label.SetAttribute(L"shadowoffset", L"4,0");
    label.SetAttribute(L"textshadowcolora", L"#FF00FF00");
    label.SetAttribute(L"enabledstroke", L"true");
    label.SetAttribute(L"strokecolor", L"#FFFF0000");
    // The tiny fuzz value reads back as 3.0.
    label.SetAttribute(L"luminousfuzzy", L"0.00001");
    EXPECT_FLOAT_EQ(label.GetTextEffect().luminousFuzzy, 3.0f);
    // The paint below uses this later offset, whose distance reads back as 4. That pushes the ink
    // at least 4 columns further right, and the stroke widens it at least one column to the left.
    label.SetAttribute(L"shadowoffset", L"2,181");
    EXPECT_EQ(label.GetTextEffect().shadowDistance, 4);
    Paint(label);
    const RectUI effect = InkBox({0, 0, 120, 40});
    EXPECT_GE(effect.right, plain.right + 4);
    EXPECT_LE(effect.left, plain.left - 1);
}

} // namespace
