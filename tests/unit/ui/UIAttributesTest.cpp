/*
 * Checks the SkinUI attribute text parsers for booleans, integers, colours, lists of up to four
 * numbers, and values clamped to pixel, byte or caller-given ranges. Each table pairs an input
 * with the value it should produce and, where the parser reports it, how many characters it
 * consumed. Together they pin down how blanks, signs, separators, overflow and null input are
 * handled.
 */
#include <gtest/gtest.h>

#include "ui/core/UIAttributes.h"

namespace {

using namespace SkinUI;

TEST(UIAttributes, BooleansAreTrueOnlyForTheExactText)
{
    // Only the exact lower-case text "true" counts. Other casing, blanks, digits and null are all
    // false.
    EXPECT_TRUE(ParseBool(L"true"));
    for (const wchar_t* text : {L"True", L"TRUE", L"1", L"true ", L" true", L"yes", L"", L"false"})
        EXPECT_FALSE(ParseBool(text)) << text;
    EXPECT_FALSE(ParseBool(nullptr));
}

TEST(UIAttributes, IntegersReadUpToTheFirstNonDigit)
{
    struct Case
    {
        const wchar_t* text;
        int32_t want;
        int consumed;
    };
    // ParseInt skips leading blanks, takes one sign, then reads decimal digits. A sign without a
    // digit consumes nothing, "0x" stops after the 0, and values beyond 32 bits saturate while
    // every digit is still consumed.
    const Case cases[] = {
        {L"12px", 12, 2},
        {L"", 0, 0},
        {L"px", 0, 0},
        {L"-7", -7, 2},
        {L"+7", 7, 2},
        {L"  42", 42, 4},
        {L"- 4", 0, 0},
        {L"0x1F", 0, 1},
        {L"3.5", 3, 1},
        {L"99999999999", 2147483647, 11},
        {L"-99999999999", -2147483647 - 1, 12},
        {L"2147483647", 2147483647, 10},
    };
    for (const auto& c : cases) {
        const wchar_t* end = nullptr;
        EXPECT_EQ(ParseInt(c.text, &end), c.want) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
    EXPECT_EQ(ParseInt(nullptr), 0);
}

TEST(UIAttributes, ColoursAreHexadecimalAfterAnOptionalHash)
{
    struct Case
    {
        const wchar_t* text;
        ColorUI plain;
        ColorUI afterBlanks;
    };
    // A colour is one optional '#' and then hex digits in either case, stopping at the first
    // non-hex character; "#0xFF" still gives 0xFF. ParseColor returns 0 for leading blanks, which
    // ParseColorAfterBlanks skips. A second '#' or no digits gives 0.
    const Case cases[] = {
        {L"#FFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF},
        {L"FF1A57A9", 0xFF1A57A9, 0xFF1A57A9},
        {L"#00CCCCCC", 0x00CCCCCC, 0x00CCCCCC},
        {L"#ff337bdd", 0xFF337BDD, 0xFF337BDD},
        {L"  #FF000000", 0, 0xFF000000},
        {L"##FF", 0, 0},
        {L"#FFFFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF},
        {L"#0xFF", 0xFF, 0xFF},
        {L"#FFg0", 0xFF, 0xFF},
        {L"", 0, 0},
        {L"#", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseColor(c.text), c.plain) << c.text;
        EXPECT_EQ(ParseColorAfterBlanks(c.text), c.afterBlanks) << c.text;
    }
    EXPECT_EQ(ParseColor(nullptr), 0u);
}

TEST(UIAttributes, FourNumbersTakeExactlyOneSeparatorOfAnyKind)
{
    struct Case
    {
        const wchar_t* text;
        RectUI want;
        int reached;
    };
    // Any single non-digit character separates fields, blanks after it are skipped, and two
    // separators in a row leave a field of 0. ParseIntList returns the number of fields reached:
    // empty text reaches 1, a trailing separator opens one more, and anything past four fields is
    // ignored.
    const Case cases[] = {
        {L"1,1,1,1", {1, 1, 1, 1}, 4},
        {L"1 1 1 1", {1, 1, 1, 1}, 4},
        {L"50,20,50,10", {50, 20, 50, 10}, 4},
        {L"0;0x0|290", {0, 0, 0, 290}, 4},
        {L"1,,3,4", {1, 0, 3, 4}, 4},
        {L"1, 2, 3, 4", {1, 2, 3, 4}, 4},
        {L"-1,-2,3,4", {-1, -2, 3, 4}, 4},
        {L"4", {4, 0, 0, 0}, 1},
        {L"1,2", {1, 2, 0, 0}, 2},
        {L"1,2,", {1, 2, 0, 0}, 3},
        {L"", {0, 0, 0, 0}, 1},
        {L"1,2,3,4,5", {1, 2, 3, 4}, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseRect(c.text), c.want) << c.text;
        int32_t values[4];
        EXPECT_EQ(ParseIntList(c.text, values, 4), c.reached) << c.text;
    }
    EXPECT_EQ(ParseRect(nullptr), RectUI{});
}

TEST(UIAttributes, ShortInputStopsAtTheTerminator)
{
    // The text sits at the very end of a buffer followed by digits that must not be read.
    const wchar_t buffer[] = {L'7', L',', L'\0', L'9', L'9', L'\0'};
    EXPECT_EQ(ParseRect(buffer), (RectUI{7, 0, 0, 0}));
    const wchar_t single[] = {L'7', L'\0', L'9', L'\0'};
    EXPECT_EQ(ParseSize(single), (SizeUI{7, 0}));
}

TEST(UIAttributes, PairsReadLikeTheFirstTwoOfFour)
{
    // ParseSize and ParsePoint read two fields by the same rules.
    EXPECT_EQ(ParseSize(L"650,360"), (SizeUI{650, 360}));
    EXPECT_EQ(ParseSize(L"2,2"), (SizeUI{2, 2}));
    EXPECT_EQ(ParsePoint(L"3 4"), (PointUI{3, 4}));
}

} // namespace

namespace {

TEST(UIAttributes, PixelNumbersAreClampedToWhatAScreenCanUse)
{
    struct Case
    {
        const wchar_t* text;
        int32_t pixels;
        uint8_t byte;
    };
    // ParsePixels clamps to ±kMaxSkinPixels and ParseByte clamps to 0–255. Text that cannot be
    // parsed gives 0.
    const Case cases[] = {
        {L"12", 12, 12},
        {L"-12", -12, 0},
        {L"100000", SkinUI::kMaxSkinPixels, 255},
        {L"100001", SkinUI::kMaxSkinPixels, 255},
        {L"2147483647", SkinUI::kMaxSkinPixels, 255},
        {L"-99999999999", -SkinUI::kMaxSkinPixels, 0},
        {L"300", 300, 255},
        {L"256", 256, 255},
        {L"x", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkinUI::ParsePixels(c.text), c.pixels) << c.text;
        EXPECT_EQ(SkinUI::ParseByte(c.text), c.byte) << c.text;
    }
    // Each field of a rect, size or point gets the same pixel clamp, while ParseIntInRange clamps
    // to the bounds passed to it.
    EXPECT_EQ(SkinUI::ParseRect(L"-2147483648,2147483647,5,-7"),
              (SkinUI::RectUI{-SkinUI::kMaxSkinPixels, SkinUI::kMaxSkinPixels, 5, -7}));
    EXPECT_EQ(SkinUI::ParseSize(L"99999999,3"), (SkinUI::SizeUI{SkinUI::kMaxSkinPixels, 3}));
    EXPECT_EQ(SkinUI::ParsePoint(L"3,-99999999"), (SkinUI::PointUI{3, -SkinUI::kMaxSkinPixels}));
    EXPECT_EQ(SkinUI::ParseIntInRange(L"-40", -1, 7), -1);
}

TEST(UIAttributes, FractionsAreFiniteAndClamped)
{
    struct Case
    {
        const wchar_t* text;
        double want;
        int read; // characters taken
    };
    // Results clamp to -10..10 even when the exponent overflows a double, and all characters are
    // still consumed. nan and inf are refused with nothing read. A leading blank is skipped, and
    // the comma ends the number.
    const Case cases[] = {
        {L"0.5", 0.5, 3},    {L"-1.25e-1", -0.125, 8}, {L"+2", 2, 2},    {L"1e300", 10, 5},
        {L"-1e300", -10, 6}, {L"1e999", 10, 5},        {L"-1e999", -10, 6}, {L"nan", 0, 0},
        {L"inf", 0, 0},      {L"", 0, 0},              {L" 3,4", 3, 2},
    };
    for (const Case& c : cases) {
        const wchar_t* end = nullptr;
        EXPECT_EQ(SkinUI::ParseFraction(c.text, -10, 10, &end), c.want) << c.text;
        EXPECT_EQ(end - c.text, c.read) << c.text;
    }
    EXPECT_EQ(SkinUI::ParseFraction(nullptr, 0, 1), 0);
}

} // namespace
