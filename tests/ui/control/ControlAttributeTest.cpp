/*
 * Tests how CControlUI reads its skin attributes: each table case applies one name and value
 * through SetAttribute or SetAttributeList to a new control and reads the result back through the
 * matching getter. The cases cover colours, border sizes, float fractions, pos, size limits,
 * numbers with trailing text, booleans, texts, tooltips, custom attributes and attribute lists. A
 * subclass that records its setter calls shows that the values reach overrides, and the last tests
 * check the class name, the inherited virtual window and TryActivate.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/control/Control.h"

namespace {

using namespace SkinUI;

TEST(ControlAttributes, ColoursReadTheirOwnSyntax)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* value;
        ColorUI expected;
        // Each colour attribute lands in its own field, so every case carries the getter that
        // reads that field back.
        std::function<ColorUI(const CControlUI&)> read;
    };
    const auto bk1 = [](const CControlUI& c) { return c.GetBkColor(); };
    const auto bk2 = [](const CControlUI& c) { return c.GetBkColor2(); };
    const auto bk3 = [](const CControlUI& c) { return c.GetBkColor3(); };
    const auto border = [](const CControlUI& c) { return c.GetBorderColor(); };
    const auto focus = [](const CControlUI& c) { return c.GetFocusBorderColor(); };
    // "bkcolor1" is read back through GetBkColor, so it sets the same colour as "bkcolor".
    // "#FF12zz" stops at the first "z" and yields 0xFF12. In "##FF000000" the second "#" is not a
    // hex digit, so nothing is read and the colour stays 0.
    const Case cases[] = {
        {L"bkcolor", L"#FFFF0000", 0xFFFF0000, bk1},
        {L"bkcolor", L"FFFF0000", 0xFFFF0000, bk1},
        {L"bkcolor", L"#00FFFFFF", 0x00FFFFFF, bk1},
        {L"bkcolor1", L"#FF1A57A9", 0xFF1A57A9, bk1},
        // Background colours skip leading blanks before the "#".
        {L"bkcolor", L"  #FF00FF00", 0xFF00FF00, bk1},
        {L"bkcolor2", L" FF010203", 0xFF010203, bk2},
        {L"bkcolor3", L"#80FFFFFF", 0x80FFFFFF, bk3},
        // Border colours do not: blanks before the "#" leave nothing readable.
        {L"bordercolor", L"  #FF00FF00", 0, border},
        {L"bordercolor", L"#00CCCCCC", 0x00CCCCCC, border},
        {L"bordercolor", L"FF1A57A9", 0xFF1A57A9, border},
        {L"focusbordercolor", L"#FF337BDD", 0xFF337BDD, focus},
        // Hexadecimal up to the first character that is not a digit.
        {L"bkcolor", L"#FF12zz", 0xFF12, bk1},
        {L"bkcolor", L"", 0, bk1},
        {L"bkcolor", L"##FF000000", 0, bk1},
    };
    // A new control for each case, so a value left by an earlier case cannot pass for the expected
    // one.
    for (const Case& c : cases) {
        CControlUI control;
        control.SetAttribute(c.name, c.value);
        // The streamed name and value identify the failing case in the test output.
        EXPECT_EQ(c.read(control), c.expected) << std::wstring(c.name) << L"=" << c.value;
    }
}

TEST(ControlAttributes, BorderSizeIsOneNumberForAllSidesOrFourWithCommas)
{
    struct Case
    {
        const wchar_t* value;
        RectUI expected;
    };
    // "3px" gives 3 because reading stops at the "p". "1 2 3 4" holds no comma, so only the
    // leading 1 is read and it is used for every side.
    const Case cases[] = {
        {L"2", {2, 2, 2, 2}},
        {L"0", {0, 0, 0, 0}},
        {L"3px", {3, 3, 3, 3}},
        {L"0,1,0,0", {0, 1, 0, 0}},
        {L"1,2,3,4", {1, 2, 3, 4}},
        // Without a comma only the first number counts, for every side.
        {L"1 2 3 4", {1, 1, 1, 1}},
        // With a comma the separators may be of any kind.
        {L"1,2 3;4", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        CControlUI control;
        control.SetAttribute(L"bordersize", c.value);
        EXPECT_EQ(control.GetBorderSize(), c.expected) << c.value;
    }
}

TEST(ControlAttributes, FloatIsABooleanOrFourDecimalFractions)
{
    struct Case
    {
        const wchar_t* value;
        bool floating;
        FloatPercent percent;
    };
    // "TRUE" leaves the control not floating, so the word is compared case by case. In the last
    // case one character is skipped after each number: 1e-1 reads as 0.1 and its comma is skipped;
    // "x" reads as 0 and is skipped; "," reads as 0 and is skipped; "2" is the fourth value, and
    // the trailing "3" is never read.
    const Case cases[] = {
        {L"true", true, {}},
        {L"false", false, {}},
        {L"TRUE", false, {}},
        {L"0.5,0.25,1,1", true, {0.5, 0.25, 1, 1}},
        {L"0.125 0.5,.75,1.0", true, {0.125, 0.5, 0.75, 1.0}},
        // Fewer numbers leave the rest at 0.
        {L"0.5,0.5", true, {0.5, 0.5, 0, 0}},
        // A character that starts no number reads as 0 and is itself the next separator.
        {L"1e-1,x,2,3", true, {0.1, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        CControlUI control;
        control.SetAttribute(L"float", c.value);
        EXPECT_EQ(control.IsFloat(), c.floating) << c.value;
        EXPECT_EQ(control.GetFloatPercent(), c.percent) << c.value;
    }
}

TEST(ControlAttributes, PosGivesTheFloatOffsetAndTheFixedSize)
{
    CControlUI control;
    // From "10,20,110,70": offset (10, 20), width 110 - 10 = 100, height 70 - 20 = 50.
    control.SetAttribute(L"pos", L"10,20,110,70");
    EXPECT_EQ(control.GetFloatOffset(), (SizeUI{10, 20}));
    EXPECT_EQ(control.GetFixedWidth(), 100);
    EXPECT_EQ(control.GetFixedHeight(), 50);

    // A right or bottom before left or top is a negative size, which the size setters refuse.
    control.SetAttribute(L"pos", L"50,60,40,70");
    // From "50,60,40,70" the width would be 40 - 50 = -10, which is refused, so the earlier 100
    // stays, while the height 70 - 60 = 10 is accepted.
    EXPECT_EQ(control.GetFloatOffset(), (SizeUI{50, 60}));
    EXPECT_EQ(control.GetFixedWidth(), 100);
    EXPECT_EQ(control.GetFixedHeight(), 10);
}

TEST(ControlAttributes, SizeLimitsRefuseNegativesAndALargerMinimumWins)
{
    CControlUI control;
    // The default maximum on both axes is 9999.
    EXPECT_EQ(control.GetMaxWidth(), 9999);
    EXPECT_EQ(control.GetMaxHeight(), 9999);

    control.SetAttribute(L"maxwidth", L"10");
    control.SetAttribute(L"minwidth", L"20");
    // A minimum of 20 above the maximum of 10 raises the maximum to 20 rather than being refused.
    EXPECT_EQ(control.GetMaxWidth(), 20);
    EXPECT_EQ(control.GetMinWidth(), 20);
    control.SetAttribute(L"maxheight", L"5");
    control.SetAttribute(L"minheight", L"7");
    EXPECT_EQ(control.GetMaxHeight(), 7);

    control.SetAttribute(L"minwidth", L"-3");
    control.SetAttribute(L"width", L"-3");
    control.SetMaxHeight(-1);
    // Each negative value is refused and the earlier value stays: minimum width 20, fixed width 0,
    // maximum height 7.
    EXPECT_EQ(control.GetMinWidth(), 20);
    EXPECT_EQ(control.GetFixedWidth(), 0);
    EXPECT_EQ(control.GetMaxHeight(), 7);
}

TEST(ControlAttributes, NumbersAreReadUpToTheFirstNonDigit)
{
    CControlUI control;
    // "12px" gives 12, "" gives 0 and "42abc" gives 42: each number ends at its first non-digit.
    control.SetAttribute(L"width", L"12px");
    control.SetAttribute(L"height", L"");
    control.SetAttribute(L"tag", L"42abc");
    control.SetAttribute(L"borderstyle", L"2");
    control.SetAttribute(L"borderround", L"4,6");
    control.SetAttribute(L"padding", L"1,2,3,4");
    EXPECT_EQ(control.GetFixedWidth(), 12);
    EXPECT_EQ(control.GetFixedHeight(), 0);
    EXPECT_EQ(control.GetTag(), 42u);
    EXPECT_EQ(control.GetBorderStyle(), 2);
    EXPECT_EQ(control.GetBorderRound(), (SizeUI{4, 6}));
    EXPECT_EQ(control.GetPadding(), (RectUI{1, 2, 3, 4}));
    // With 500 x 500 of room, the measured size is the fixed size, 12 wide and 0 high.
    EXPECT_EQ(control.MeasureSize({500, 500}), (SizeUI{12, 0}));
}

TEST(ControlAttributes, BooleansAreTrueOnlyForTheExactWordTrue)
{
    struct Case
    {
        const wchar_t* name;
        std::function<bool(const CControlUI&)> read;
        bool initial;
    };
    // Both kinds of flag are covered: four that start true and two that start false.
    const Case cases[] = {
        {L"enabled", [](const CControlUI& c) { return c.IsEnabled(); }, true},
        {L"mouse", [](const CControlUI& c) { return c.IsMouseEnabled(); }, true},
        {L"keyboard", [](const CControlUI& c) { return c.IsKeyboardEnabled(); }, true},
        {L"visible", [](const CControlUI& c) { return c.IsVisible(); }, true},
        {L"menu", [](const CControlUI& c) { return c.IsContextMenuEnabled(); }, false},
        {L"colorhsl", [](const CControlUI& c) { return c.IsColorHSL(); }, false},
    };
    for (const Case& c : cases) {
        CControlUI control;
        EXPECT_EQ(c.read(control), c.initial) << c.name;
        // The same control is reused, so the first value must switch a flag that starts true to
        // false, and the later values must keep it false.
        for (const wchar_t* notTrue : {L"True", L"1", L"yes", L""}) {
            control.SetAttribute(c.name, notTrue);
            EXPECT_FALSE(c.read(control)) << c.name << L"=" << notTrue;
        }
        control.SetAttribute(c.name, L"true");
        EXPECT_TRUE(c.read(control)) << c.name;
    }
}

TEST(ControlAttributes, TextsAndTheShortcut)
{
    CControlUI control;
    control.SetAttribute(L"text", L"Install");
    control.SetAttribute(L"userdata", L"data");
    control.SetAttribute(L"shortcut", L"xyz");
    control.SetAttribute(L"name", L"btn");
    EXPECT_EQ(control.GetText(), L"Install");
    EXPECT_EQ(control.GetUserData(), L"data");
    // The shortcut keeps only the first character of the value.
    EXPECT_EQ(control.GetShortcut(), L'x');
    EXPECT_EQ(control.GetName(), L"btn");
    control.SetAttribute(L"shortcut", L"");
    // An empty value clears the shortcut to 0.
    EXPECT_EQ(control.GetShortcut(), 0);
}

TEST(ControlAttributes, ToolTipLineBreakTokensBecomeCarriageReturnLineFeed)
{
    struct Case
    {
        const wchar_t* value;
        const wchar_t* stored;
    };
    // Only the exact lower-case "<n>" is replaced; "<N>" and an unclosed "<n" are kept as written.
    const Case cases[] = {
        {L"first<n>second", L"first\r\nsecond"},
        {L"<n><n>", L"\r\n\r\n"},
        {L"a<N>b", L"a<N>b"},
        {L"a<n", L"a<n"},
        {L"plain", L"plain"},
    };
    for (const Case& c : cases) {
        CControlUI control;
        control.SetAttribute(L"tooltip", c.value);
        EXPECT_EQ(control.GetToolTip(), c.stored) << c.value;
    }
}

TEST(ControlAttributes, UnknownNamesBecomeCustomAttributesKeepingTheFirstValue)
{
    CControlUI control;
    control.SetAttribute(L"inset", L"1,1,1,1");
    control.SetAttribute(L"inset", L"2,2,2,2");
    // The second "inset" does not replace the first value.
    EXPECT_STREQ(control.GetCustomAttribute(L"inset"), L"1,1,1,1");

    // Empty values are not stored, so a later value still counts as the first.
    control.SetAttribute(L"font", L"");
    EXPECT_EQ(control.GetCustomAttribute(L"font"), nullptr);
    control.SetAttribute(L"font", L"1");
    EXPECT_STREQ(control.GetCustomAttribute(L"font"), L"1");

    // Names compare exactly: "Width" is not "width".
    control.SetAttribute(L"Width", L"30");
    EXPECT_EQ(control.GetFixedWidth(), 0);
    EXPECT_STREQ(control.GetCustomAttribute(L"Width"), L"30");
    control.AddCustomAttribute(L"", L"x");
    // Three entries: "inset", "font" and "Width". The pair with an empty name was not added.
    EXPECT_EQ(control.GetCustomAttributeCount(), 3);

    EXPECT_TRUE(control.RemoveCustomAttribute(L"inset"));
    // The first removal finds the entry and the second finds nothing.
    EXPECT_FALSE(control.RemoveCustomAttribute(L"inset"));
    control.SetAttribute(L"inset", L"2,2,2,2");
    // Once the entry has been removed, a new value is stored again as the first.
    EXPECT_STREQ(control.GetCustomAttribute(L"inset"), L"2,2,2,2");
}

TEST(ControlAttributes, AttributeListAppliesPairsUntilOneHasAnotherShape)
{
    struct Case
    {
        const wchar_t* list;
        int width;
        int height;
        const wchar_t* text;
    };
    // The quoted value may hold blanks and "=". A trailing blank is accepted. A comma in place of
    // the blank ends the list after the first pair. An unquoted value, blanks around "=", an
    // unclosed quote, a bare name and an empty list each apply nothing.
    const Case cases[] = {
        {L"width=\"10\" height=\"20\"", 10, 20, L""},
        {L"text=\"a b=c\" width=\"5\"", 5, 0, L"a b=c"},
        {L"width=\"10\" ", 10, 0, L""},
        {L"width=\"10\",height=\"20\"", 10, 0, L""},
        {L"width=10 height=\"20\"", 0, 0, L""},
        {L"width = \"10\"", 0, 0, L""},
        {L"width=\"10", 0, 0, L""},
        {L"width", 0, 0, L""},
        {L"", 0, 0, L""},
    };
    for (const Case& c : cases) {
        CControlUI control;
        control.SetAttributeList(c.list);
        EXPECT_EQ(control.GetFixedWidth(), c.width) << c.list;
        EXPECT_EQ(control.GetFixedHeight(), c.height) << c.list;
        EXPECT_EQ(control.GetText(), c.text) << c.list;
    }

    // A second blank makes the next name start with one, which no attribute has.
    CControlUI control;
    control.SetAttributeList(L"width=\"10\"  height=\"20\"");
    EXPECT_EQ(control.GetFixedHeight(), 0);
    // The extra blank becomes part of the name, so " height" is stored as a custom attribute and
    // the fixed height stays 0.
    EXPECT_STREQ(control.GetCustomAttribute(L" height"), L"20");
}

// The attribute setters are reached through the virtual SetAttribute, so a subclass sees every value.
class CRecordingControl : public CControlUI
{
public:
    // Records the text and then forwards it, so the control's own state is still set.
    void SetText(const CStringUI& text) override
    {
        m_seenText = text;
        CControlUI::SetText(text);
    }
    // Records every width it is given, in call order, and then forwards it.
    void SetFixedWidth(int width) override
    {
        m_seenWidths.push_back(width);
        CControlUI::SetFixedWidth(width);
    }

    CStringUI m_seenText;
    std::vector<int> m_seenWidths;
};

TEST(ControlAttributes, SubclassesSeeTheValuesThroughTheirOverrides)
{
    CRecordingControl control;
    control.SetAttributeList(L"text=\"Start Now\" width=\"90\" pos=\"0,0,30,10\"");
    EXPECT_EQ(control.m_seenText, L"Start Now");
    // "pos" also sets the width, here 30 - 0 = 30, after the explicit 90, in attribute order.
    EXPECT_EQ(control.m_seenWidths, (std::vector<int>{90, 30}));
}

TEST(ControlIdentity, ClassNameInterfaceAndVirtualWindow)
{
    CControlUI parent;
    CControlUI child;
    // The child hangs below the parent with no manager, which is enough for the child to read the
    // parent's virtual window.
    child.AttachManager(nullptr, &parent, false);
    EXPECT_EQ(child.GetClassName(), L"Control");
    EXPECT_EQ(child.FindInterface(L"Control"), &child);
    // Interface names are compared case by case, and a plain control has no container interface.
    EXPECT_EQ(child.FindInterface(L"control"), nullptr);
    EXPECT_EQ(child.FindInterface(L"IContainer"), nullptr);
    EXPECT_EQ(child.GetNativeHandle(), nullptr);
    EXPECT_EQ(child.GetFlags(), 0u);

    EXPECT_TRUE(child.GetVirtualWindow().IsEmpty());
    parent.SetAttribute(L"virtualwnd", L"page");
    // With no value of its own, the child reports its parent's virtual window; its own value takes
    // over once it is set.
    EXPECT_EQ(child.GetVirtualWindow(), L"page");
    child.SetVirtualWindow(L"own");
    EXPECT_EQ(child.GetVirtualWindow(), L"own");
}

TEST(ControlIdentity, ActivationNeedsVisibleAndEnabled)
{
    CControlUI control;
    // A new control is enabled and visible, so it can be activated.
    EXPECT_TRUE(control.TryActivate());
    control.SetEnabled(false);
    EXPECT_FALSE(control.TryActivate());
    control.SetEnabled(true);
    control.SetParentVisible(false);
    EXPECT_FALSE(control.TryActivate());
    // A hidden parent also makes the control itself report invisible.
    EXPECT_FALSE(control.IsVisible());
    control.SetParentVisible(true);
    control.SetVisible(false);
    EXPECT_FALSE(control.TryActivate());
}

} // namespace
