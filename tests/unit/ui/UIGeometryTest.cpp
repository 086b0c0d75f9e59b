/*
 * Checks RectUI, whose right and bottom edges lie outside the rectangle, together with the ARGB
 * helpers for ColorUI. Rectangle arithmetic saturates at the 32-bit limits instead of wrapping
 * around.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "ui/core/UIColor.h"
#include "ui/core/UIGeometry.h"

using SkinUI::PointUI;
using SkinUI::RectUI;

namespace {

TEST(UIGeometry, RightAndBottomAreExclusive)
{
    // Width is right − left and height is bottom − top. A point on the right or bottom edge falls
    // outside.
    const RectUI r{10, 20, 30, 40};
    EXPECT_EQ(r.GetWidth(), 20);
    EXPECT_EQ(r.GetHeight(), 20);
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_TRUE(r.Contains({29, 39}));
    EXPECT_FALSE(r.Contains({30, 39}));
    EXPECT_FALSE(r.Contains({29, 40}));
    EXPECT_FALSE(r.Contains({9, 25}));
}

TEST(UIGeometry, EmptyMeansNoArea)
{
    // A rect is empty when its width or height is zero or negative.
    EXPECT_TRUE((RectUI{}).IsEmpty());
    EXPECT_TRUE((RectUI{5, 5, 5, 10}).IsEmpty());
    EXPECT_TRUE((RectUI{5, 5, 4, 10}).IsEmpty());
    EXPECT_FALSE((RectUI{5, 5, 6, 6}).IsEmpty());
}

TEST(UIGeometry, IntersectAnswersTheCommonPartOrZero)
{
    struct Case
    {
        RectUI a, b, want;
        bool meets;
    };
    // Rects that only touch, like the pair meeting at x = 10, share no area. Intersect then writes
    // an empty rect and returns false.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, true},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {}, false},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}, true},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {}, false},
    };
    for (const auto& c : cases) {
        RectUI r{1, 1, 1, 1};
        EXPECT_EQ(r.Intersect(c.a, c.b), c.meets);
        EXPECT_EQ(r, c.want);
        EXPECT_EQ(c.a.Intersects(c.b), c.meets);
    }
}

TEST(UIGeometry, UnionIgnoresEmptyOperands)
{
    RectUI r;
    // An empty operand, such as {100,100,100,100}, is ignored. When both operands are empty, the
    // result is zeroed and the call returns false.
    EXPECT_TRUE(r.Union({0, 0, 10, 10}, {20, 5, 30, 30}));
    EXPECT_EQ(r, (RectUI{0, 0, 30, 30}));
    EXPECT_TRUE(r.Union({}, {20, 5, 30, 30}));
    EXPECT_EQ(r, (RectUI{20, 5, 30, 30}));
    EXPECT_TRUE(r.Union({-5, -5, 0, 0}, {100, 100, 100, 100}));
    EXPECT_EQ(r, (RectUI{-5, -5, 0, 0}));
    EXPECT_FALSE(r.Union({}, {3, 3, 3, 9}));
    EXPECT_EQ(r, RectUI{});
}

TEST(UIGeometry, OffsetInflateDeflateAndNormalize)
{
    // Inflate(1, 2) moves each side outward by 1 horizontally and 2 vertically. Deflate with a
    // rect shrinks each side by its own amount: left +1, top +2, right −3, bottom −4.
    RectUI r{10, 10, 20, 20};
    r.Offset(5, -5);
    EXPECT_EQ(r, (RectUI{15, 5, 25, 15}));
    r.Inflate(1, 2);
    EXPECT_EQ(r, (RectUI{14, 3, 26, 17}));
    r.Deflate({1, 2, 3, 4});
    EXPECT_EQ(r, (RectUI{15, 5, 23, 13}));
    r.Deflate(1, 2);
    EXPECT_EQ(r, (RectUI{16, 7, 22, 11}));
    RectUI inverted{10, 20, 0, 5};
    inverted.Normalize();
    EXPECT_EQ(inverted, (RectUI{0, 5, 10, 20}));
}

TEST(UIGeometry, ExtentsAndMovesSaturateAtTheEndsOf32Bits)
{
    constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
    const RectUI whole{kMin, kMin, kMax, kMax};
    // The true width of 2^32−1 does not fit, so it saturates to INT32_MAX, and a negative width
    // saturates to INT32_MIN.
    EXPECT_EQ(whole.GetWidth(), kMax);
    EXPECT_EQ(whole.GetHeight(), kMax);
    EXPECT_EQ((RectUI{kMax, 0, kMin, 1}).GetWidth(), kMin);

    RectUI moved{10, kMin + 50, kMax - 5, 20};
    // Top kMin+50−100 clamps to kMin, and right kMax−5+100 clamps to kMax.
    moved.Offset(100, -100);
    EXPECT_EQ(moved, (RectUI{110, kMin, kMax, -80}));
    RectUI grown{-10, -10, 10, 10};
    grown.Inflate({kMax, kMax, kMax, kMax});
    EXPECT_EQ(grown, (RectUI{kMin, kMin, kMax, kMax}));
    RectUI shrunk{0, 0, 10, 10};
    // Left 0+kMax stays in range and right 10−kMax does not overflow, which leaves an inverted,
    // empty rect.
    shrunk.Deflate({kMax, 0, kMax, 0});
    EXPECT_EQ(shrunk, (RectUI{kMax, 0, 10 - kMax, 10}));
    EXPECT_TRUE(shrunk.IsEmpty());
}

TEST(UIColor, SplitsAndJoinsArgb)
{
    // ColorToColorRef drops alpha and swaps red and blue, so 0xFF0000DC becomes 0x00DC0000 and
    // 0xFFDC0000 becomes 0xDC, which is 220.
    constexpr SkinUI::ColorUI c = 0x80FF1A57;
    static_assert(SkinUI::ColorAlpha(c) == 0x80);
    static_assert(SkinUI::ColorRed(c) == 0xFF);
    static_assert(SkinUI::ColorGreen(c) == 0x1A);
    static_assert(SkinUI::ColorBlue(c) == 0x57);
    static_assert(SkinUI::MakeColor(0x80, 0xFF, 0x1A, 0x57) == c);
    static_assert(SkinUI::ColorWithAlpha(c, 0x10) == 0x10FF1A57);
    static_assert(SkinUI::ColorOpaque(0x00123456) == 0xFF123456);
    static_assert(SkinUI::ColorToColorRef(0xFF0000DC) == 0x00DC0000);
    static_assert(SkinUI::ColorToColorRef(0xFFDC0000) == 220);
    // Every check above is a static_assert settled at compile time, so SUCCEED gives the test a
    // runtime result.
    SUCCEED();
}

} // namespace
