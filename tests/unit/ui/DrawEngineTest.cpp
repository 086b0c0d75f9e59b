/*
 * Exercises CDrawEngine's static drawing routines on small in-memory canvases: solid and gradient
 * fills, outlines and lines, nine-part image drawing with stretching, tiling and holes,
 * destination clamping, rectangle and rounded clips, and HSL colour adjustment. Each test fills a
 * CFilledCanvas with a known colour, draws, then reads pixels back with At, so the expectations
 * are exact channel arithmetic. CoordinateBitmap writes each source position into the red and
 * green channels, so a drawn pixel shows where it was taken from. Tests that switch off platform
 * gradient or alpha-blend support rely on the fixture's TearDown to reset RenderPlatform
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "../graphics/GraphicsFixture.h"
#include "support/TempDir.h"
#include "ui/core/ResourceImage.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"

namespace {

using namespace SkinUI;
using sktest::CCanvas;

// Pixels read back as 0xAARRGGBB, so this is opaque white; every CFilledCanvas starts with it
// unless given another colour.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Extracts one 8-bit channel; this file passes 24 for alpha, 16 for red, 8 for green and 0 for
// blue.
int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// A canvas filled with one opaque colour.
struct CFilledCanvas : CCanvas
{
    // Filling the whole surface first means any pixel a routine leaves alone still reads as color,
    // which is what every untouched-pixel check compares against.
    CFilledCanvas(int width, int height, uint32_t color = kWhite) : CCanvas(width, height)
    {
        dc->FillSolidRect({0, 0, width, height}, color);
    }

    // True when every pixel of rect satisfies the check.
    bool All(const RectUI& rect, const std::function<bool(uint32_t)>& check) const
    {
        // Right and bottom are exclusive; a rectangle with no area runs no iteration and counts as
        // true, and the first failing pixel ends the scan.
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                if (!check(At(x, y)))
                    return false;
        return true;
    }
    bool AllEqual(const RectUI& rect, uint32_t pixel) const
    {
        return All(rect, [pixel](uint32_t p) { return p == pixel; });
    }
};

// A bitmap whose pixel (x, y) is opaque with red x * 10, green y * 10 and blue 7, so every source
// position can be recognised where it lands.
std::unique_ptr<plat::CBitmap> CoordinateBitmap(int width, int height)
{
    // The uint8_t casts wrap once x * 10 passes 255, so positions stay distinct only up to 26
    // pixels per side; every image built here is at most 20 wide and high.
    auto bitmap = plat::CBitmap::CreateDib(width, -height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->Row(y)[x] = MakeColor(255, static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 10), 7);
    bitmap->MarkDirty();
    return bitmap;
}

// Must use the same formula as CoordinateBitmap, so an expected pixel can be named by its source
// position.
uint32_t CoordinatePixel(int x, int y)
{
    return MakeColor(255, static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 10), 7);
}

// Restores the platform functions whatever a test switched off.
class DrawEngine : public testing::Test
{
protected:
    // Tests set hasGradientFill or hasAlphaBlend to false; assigning a default-constructed
    // RenderPlatformUI after each test keeps that from reaching later tests.
    void TearDown() override { RenderPlatform() = RenderPlatformUI{}; }
};

// ---- FillColor ------------------------------------------------------------------------------------

TEST_F(DrawEngine, FillColorBlendsTheUnpremultipliedColourAndSaturates)
{
    struct Case
    {
        ColorUI fill;
        uint32_t below;
        uint32_t expected;
    };
    // In general each result channel is the fill's own channel plus the below channel times (255 -
    // alpha) / 255, capped at 255, and alpha 0 draws nothing.
    const Case cases[] = {
        {0xAA000000, kWhite, 0xFF555555},     // 0 + 255 * 85 / 255 in every channel
        {0x00FF0000, kWhite, kWhite},         // alpha 0 draws nothing
        {0x80FFFFFF, kWhite, kWhite},         // 255 + 255 * 127 / 255 saturates at 255
        {0x80404040, 0xFF000000, 0xFF404040}, // the colour itself over black
        {0xFF123456, kWhite, 0xFF123456},     // opaque
    };
    // Only {2, 2, 6, 6} is filled: (1, 1) lies just outside its top-left and (6, 6) sits on the
    // exclusive right and bottom edges, so both must keep the below colour.
    for (const auto& c : cases) {
        CFilledCanvas canvas(8, 8, c.below);
        CDrawEngine::FillColor(canvas.dc.get(), {2, 2, 6, 6}, c.fill);
        EXPECT_TRUE(canvas.AllEqual({2, 2, 6, 6}, c.expected))
            << std::hex << c.fill << " gave " << canvas.At(3, 3);
        EXPECT_EQ(canvas.At(1, 1), c.below);
        EXPECT_EQ(canvas.At(6, 6), c.below);
    }
}

TEST_F(DrawEngine, FillColorIgnoresMissingInput)
{
    CFilledCanvas canvas(4, 4);
    // A null context and an inverted rectangle, whose right and bottom come before its left and
    // top, must both return without drawing.
    CDrawEngine::FillColor(nullptr, {0, 0, 4, 4}, 0xFF000000);
    CDrawEngine::FillColor(canvas.dc.get(), {3, 3, 1, 1}, 0xFF000000);
    EXPECT_TRUE(canvas.AllEqual({0, 0, 4, 4}, kWhite));
}

// ---- FillGradient ---------------------------------------------------------------------------------

TEST_F(DrawEngine, OpaqueGradientsHoldTheirColoursExactlyAtBothEnds)
{
    for (bool vertical : {true, false}) {
        CFilledCanvas canvas(20, 20);
        // Blue runs to red over 20 rows or columns; the last argument is a step count.
        CDrawEngine::FillGradient(canvas.dc.get(), {0, 0, 20, 20}, 0xFF0000FF, 0xFFFF0000, vertical, 16);
        // at(i) walks along the gradient's axis at a fixed position across it, so the same checks
        // serve both directions.
        const auto at = [&](int i) { return vertical ? canvas.At(5, i) : canvas.At(i, 5); };
        // The ends are pixel 0 and pixel 19, the last one inside the rectangle, not 20.
        EXPECT_EQ(at(0), 0xFF0000FFu);
        EXPECT_EQ(at(19), 0xFFFF0000u);
        // Rows between are the linear mix, each channel rounded to within one step of the exact value.
        for (int i = 1; i < 19; ++i) {
            // Twenty pixels span nineteen intervals: at i = 10 red is 255 * 10 / 19 = 134.2 and
            // blue 120.8, each allowed one unit either way.
            const double exact = 255.0 * i / 19;
            EXPECT_NEAR(Channel(at(i), 16), exact, 1.0) << i;
            EXPECT_NEAR(Channel(at(i), 0), 255 - exact, 1.0) << i;
        }
    }
}

TEST_F(DrawEngine, GradientOpacityIsTheAverageOfBothAlphas)
{
    CFilledCanvas clear(10, 10);
    // Both alphas are 0, so their average is 0 and nothing is drawn.
    CDrawEngine::FillGradient(clear.dc.get(), {0, 0, 10, 10}, 0x00000000, 0x00000000, true, 8);
    EXPECT_TRUE(clear.AllEqual({0, 0, 10, 10}, kWhite));

    // (0xFF + 0x01) / 2 = 128: black at 128 over white leaves 255 * 127 / 255 = 127.
    CFilledCanvas half(10, 10);
    CDrawEngine::FillGradient(half.dc.get(), {0, 0, 10, 10}, 0xFF000000, 0x01000000, true, 8);
    EXPECT_TRUE(half.All({0, 0, 10, 10},
                         [](uint32_t p) {
                             // Each pixel must be grey within one unit of 127, with red equal to
                             // blue and the canvas still opaque.
                             return std::abs(Channel(p, 16) - 127) <= 1 && Channel(p, 16) == Channel(p, 0) &&
                                    (p >> 24) == 255;
                         }))
        << std::hex << half.At(0, 0);
}

TEST_F(DrawEngine, TranslucentGradientsStayInsideTheirRectangleAndTheClip)
{
    CFilledCanvas canvas(20, 20);
    // The clip covers rows 0 to 9 only, cutting off the lower half of the gradient's rectangle.
    ClipState clip = CDrawEngine::ClipToRect(canvas.dc.get(), {0, 0, 20, 10});
    CDrawEngine::FillGradient(canvas.dc.get(), {5, 5, 15, 15}, 0x80000000, 0x80000000, false, 8);
    clip.Restore();
    // (5, 5) and (14, 9) are the first and last pixels inside both rectangle and clip; (10, 10) is
    // in the rectangle but below the clip, (4, 5) is left of the rectangle and (15, 5) is on its
    // exclusive right edge.
    EXPECT_NE(canvas.At(5, 5), kWhite);
    EXPECT_NE(canvas.At(14, 9), kWhite);
    EXPECT_EQ(canvas.At(10, 10), kWhite);
    EXPECT_EQ(canvas.At(4, 5), kWhite);
    EXPECT_EQ(canvas.At(15, 5), kWhite);
}

TEST_F(DrawEngine, WithoutAPlatformGradientBandsApproximateIt)
{
    RenderPlatform().hasGradientFill = false;
    // Steps 8..15 give 2^3 bands; over 16 rows each band is two rows, band 0 at the bottom.
    CFilledCanvas canvas(4, 16);
    const ColorUI first = 0xFF000000, second = 0xFFF0F0F0;
    CDrawEngine::FillGradient(canvas.dc.get(), {0, 0, 4, 16}, first, second, true, 8);
    for (int i = 0; i < 8; ++i) {
        // Band i holds 0xF0 * (8 - i) / 8: band 0 at rows 15 and 14 is 0xF0 and band 7 at rows 1
        // and 0 is 0x1E, so the first colour itself never appears.
        const uint32_t value = (0xF0u * static_cast<uint32_t>(8 - i)) >> 3;
        const uint32_t expected = 0xFF000000u | value << 16 | value << 8 | value;
        EXPECT_EQ(canvas.At(1, 15 - 2 * i), expected) << i;
        EXPECT_EQ(canvas.At(1, 14 - 2 * i), expected) << i;
    }

    // Steps below 4 give two bands; a rectangle of 3 columns splits as 1 (band 0, right) and 2.
    CFilledCanvas narrow(3, 1);
    CDrawEngine::FillGradient(narrow.dc.get(), {0, 0, 3, 1}, 0xFF000000, 0xFF0000FE, false, 1);
    // Band 0 keeps the second colour's 0xFE, and the other band is half of it, 0xFE / 2 = 0x7F;
    // again the first colour never appears.
    EXPECT_EQ(narrow.At(2, 0), 0xFF0000FEu);
    EXPECT_EQ(narrow.At(1, 0), 0xFF00007Fu);
    EXPECT_EQ(narrow.At(0, 0), 0xFF00007Fu);
}

// ---- Lines and outlines ---------------------------------------------------------------------------

TEST_F(DrawEngine, OutlinesLieInsideTheRectangleAndIgnoreAlpha)
{
    CFilledCanvas canvas(20, 20);
    // A 3-pixel outline over {2, 2, 18, 18} covers columns 2 to 4 and 15 to 17, and it lands
    // opaque because the colour's alpha of 0 is ignored.
    CDrawEngine::DrawRectOutline(canvas.dc.get(), {2, 2, 18, 18}, 3, 0x00FF0000);
    EXPECT_EQ(canvas.At(2, 2), 0xFFFF0000u);
    // (4, 10) is the last pixel of the left stripe and (5, 10) the first one inside it; (15, 10)
    // starts the right stripe and (18, 10) is past the exclusive right edge.
    EXPECT_EQ(canvas.At(4, 10), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(15, 10), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(5, 10), kWhite);
    EXPECT_EQ(canvas.At(1, 10), kWhite);
    EXPECT_EQ(canvas.At(18, 10), kWhite);

    CFilledCanvas round(20, 20);
    // A 2-pixel rounded outline with 8 x 8 corner ellipses over the whole canvas reaches row 19,
    // the last row inside, at the bottom.
    CDrawEngine::DrawRoundRectOutline(round.dc.get(), {0, 0, 20, 20}, 2, 8, 8, 0x000000FF);
    EXPECT_EQ(round.At(10, 0), 0xFF0000FFu);
    EXPECT_EQ(round.At(10, 19), 0xFF0000FFu);
    EXPECT_EQ(round.At(0, 0), kWhite); // the corner is rounded off
    EXPECT_EQ(round.At(10, 10), kWhite);
}

TEST_F(DrawEngine, LinesRunFromTheTopLeftToTheBottomRightOfTheirRectangle)
{
    CFilledCanvas canvas(20, 20);
    // A vertical line has a rectangle without width; it is drawn all the same.
    CDrawEngine::DrawLine(canvas.dc.get(), {5, 2, 5, 12}, 1, 0x1200FF00);
    // The colour's alpha of 0x12 is ignored; the start point (5, 2) is drawn and the end point (5,
    // 12) is left out.
    EXPECT_EQ(canvas.At(5, 2), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(5, 11), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(5, 12), kWhite);
    EXPECT_EQ(canvas.At(6, 5), kWhite);
}

// ---- DrawImageParts -------------------------------------------------------------------------------

TEST_F(DrawEngine, CornersKeepTheirSizeAndTheEdgesStretch)
{
    auto image = CoordinateBitmap(20, 20);
    CFilledCanvas canvas(100, 30);
    // After the source come the corner insets (left, top, right, bottom), a flag, the fade, the
    // hole, tile across and tile down; the destination comes before the paint rectangle.
    CDrawEngine::DrawImageParts(canvas.dc.get(), image.get(), {0, 0, 100, 30}, {0, 0, 100, 30},
                                {0, 0, 20, 20}, {4, 4, 4, 4}, false, 255, false, false, false);
    // Each 4 x 4 corner is copied pixel for pixel. The right corners start at 100 - 4 = 96 on the
    // canvas and 20 - 4 = 16 in the source; the bottom ones start at 30 - 4 = 26 and 16.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(canvas.At(x, y), CoordinatePixel(x, y));
            EXPECT_EQ(canvas.At(96 + x, y), CoordinatePixel(16 + x, y));
            EXPECT_EQ(canvas.At(x, 26 + y), CoordinatePixel(x, 16 + y));
            EXPECT_EQ(canvas.At(96 + x, 26 + y), CoordinatePixel(16 + x, 16 + y));
        }
    // The top edge stretches 12 source columns over 92; its rows stay unscaled.
    EXPECT_EQ(canvas.At(4, 0), CoordinatePixel(4, 0));
    // Canvas columns 4 to 95 take source columns 4 to 15, so the first and last columns of the
    // edge meet the first and last columns of the source.
    EXPECT_EQ(canvas.At(95, 3), CoordinatePixel(15, 3));
    // The centre stretches 12 x 12 over 92 x 22.
    EXPECT_EQ(canvas.At(4, 4), CoordinatePixel(4, 4));
    // Likewise the centre's far corner, canvas (95, 25), takes source (15, 15), the last centre
    // pixel.
    EXPECT_EQ(canvas.At(95, 25), CoordinatePixel(15, 15));
}

TEST_F(DrawEngine, PartsOutsideThePaintRectangleAreSkipped)
{
    auto image = CoordinateBitmap(20, 20);
    CFilledCanvas canvas(100, 30);
    // The paint rectangle only selects which parts are drawn; it does not clip them. (3, 3) is
    // outside {0, 0, 3, 3} yet belongs to the corner part, so it is drawn.
    CDrawEngine::DrawImageParts(canvas.dc.get(), image.get(), {0, 0, 100, 30}, {0, 0, 3, 3}, {0, 0, 20, 20},
                                {4, 4, 4, 4}, false, 255, false, false, false);
    // Only the top-left corner meets the paint rectangle, and it is drawn whole.
    EXPECT_EQ(canvas.At(3, 3), CoordinatePixel(3, 3));
    EXPECT_EQ(canvas.At(4, 0), kWhite);
    EXPECT_EQ(canvas.At(0, 4), kWhite);
    EXPECT_EQ(canvas.At(50, 15), kWhite);
}

TEST_F(DrawEngine, AHoleLeavesTheCentreOut)
{
    auto image = CoordinateBitmap(20, 20);
    CFilledCanvas canvas(40, 40);
    CDrawEngine::DrawImageParts(canvas.dc.get(), image.get(), {0, 0, 40, 40}, {0, 0, 40, 40}, {0, 0, 20, 20},
                                {4, 4, 4, 4}, false, 255, true, false, false);
    // With the hole, the centre {4, 4, 36, 36} stays white while the edges still stretch. Canvas
    // column 20 is 16 pixels into a 32-wide edge fed by 12 source columns, so it takes source
    // column 4 + 16 * 12 / 32 = 10.
    EXPECT_TRUE(canvas.AllEqual({4, 4, 36, 36}, kWhite));
    EXPECT_EQ(canvas.At(0, 0), CoordinatePixel(0, 0));
    EXPECT_EQ(canvas.At(20, 0), CoordinatePixel(10, 0));

    CFilledCanvas plain(20, 20);
    // With no corners the whole image is the centre, so a hole leaves nothing to draw.
    CDrawEngine::DrawImageParts(plain.dc.get(), image.get(), {0, 0, 20, 20}, {0, 0, 20, 20}, {0, 0, 20, 20},
                                {}, false, 255, true, false, false);
    EXPECT_TRUE(plain.AllEqual({0, 0, 20, 20}, kWhite));
}

TEST_F(DrawEngine, TiledCentresRepeatAndCutTheLastTile)
{
    auto image = CoordinateBitmap(10, 5);
    // Nearest-pixel stretch of n source pixels over m, sampled at pixel centres (the sizes keep every
    // centre off a source edge, where rounding is the platform's choice).
    const auto stretched = [](int at, int n, int m) {
        // For example, row 11 of 12 over 5 source rows gives floor(11.5 * 5 / 12) = floor(4.79) =
        // 4, the last source row.
        return static_cast<int>(std::floor((at + 0.5) * n / m));
    };
    struct Case
    {
        bool tileX, tileY;
        // Source position expected at canvas (x, y).
        std::function<std::pair<int, int>(int, int)> source;
    };
    const Case cases[] = {
        // Across: copies 10 wide at 0, 10, 20 (the last 4 wide, columns 0..3), each stretched 5 -> 12 rows.
        {true, false,
         [&](int x, int y) {
             return std::pair{x % 10, stretched(y, 5, 12)};
         }},
        // Down: copies 5 high at 0, 5, 10 (the last 2 high), each stretched 10 -> 24 columns.
        {false, true,
         [&](int x, int y) {
             return std::pair{stretched(x, 10, 24), y % 5};
         }},
        // Both: unscaled tiles in rows and columns, the last row and column cut.
        {true, true,
         [](int x, int y) {
             return std::pair{x % 10, y % 5};
         }},
    };
    for (const auto& c : cases) {
        CFilledCanvas canvas(30, 16);
        // With no corners the whole 10 x 5 image is the centre; the destination is 24 x 12 inside
        // a 30 x 16 paint rectangle, and the white checks below show that nothing spills past the
        // destination.
        CDrawEngine::DrawImageParts(canvas.dc.get(), image.get(), {0, 0, 24, 12}, {0, 0, 30, 16},
                                    {0, 0, 10, 5}, {}, false, 255, false, c.tileX, c.tileY);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 24; ++x) {
                const auto [sx, sy] = c.source(x, y);
                ASSERT_EQ(canvas.At(x, y), CoordinatePixel(sx, sy))
                    << c.tileX << c.tileY << " at " << x << "," << y;
            }
        EXPECT_TRUE(canvas.AllEqual({24, 0, 30, 16}, kWhite));
        EXPECT_TRUE(canvas.AllEqual({0, 12, 30, 16}, kWhite));
    }
}

TEST_F(DrawEngine, ATiledAxisWithoutTileSizeDrawsNoCentre)
{
    auto image = CoordinateBitmap(8, 8);
    CFilledCanvas canvas(20, 20);
    // With tiling across and no top or bottom insets, the centre is skipped but the 4-pixel left
    // and right parts are still drawn: columns 4 to 15 stay white and column 0 shows source column
    // 0.
    CDrawEngine::DrawImageParts(canvas.dc.get(), image.get(), {0, 0, 20, 20}, {0, 0, 20, 20}, {0, 0, 8, 8},
                                {4, 0, 4, 0}, false, 255, false, true, false);
    EXPECT_TRUE(canvas.AllEqual({4, 0, 16, 20}, kWhite));
    EXPECT_EQ(canvas.At(0, 0), CoordinatePixel(0, 0));
}

TEST_F(DrawEngine, AnUnscaledCopyTakesOnlyThePaintedPartFromTheMatchingPosition)
{
    auto image = CoordinateBitmap(20, 20);
    CFilledCanvas canvas(40, 40);
    // The destination and the 10 x 10 source match in size, so the copy is unscaled, and drawing
    // starts only at the paint rectangle's corner (15, 12). Source (5 + 5, 5 + 2) = (10, 7) lands
    // there.
    CDrawEngine::DrawImageParts(canvas.dc.get(), image.get(), {10, 10, 20, 20}, {15, 12, 40, 40},
                                {5, 5, 15, 15}, {}, false, 255, false, false, false);
    EXPECT_EQ(canvas.At(15, 12), CoordinatePixel(10, 7));
    EXPECT_EQ(canvas.At(19, 19), CoordinatePixel(14, 14));
    // (14, 15) is left of the paint rectangle and (16, 11) is above it; both are inside the
    // destination yet stay untouched.
    EXPECT_EQ(canvas.At(14, 15), kWhite);
    EXPECT_EQ(canvas.At(16, 11), kWhite);
}

TEST_F(DrawEngine, BlendingUsesFadeAsAConstantOpacity)
{
    // A 1 x 1 opaque black image, stretched over the whole 4 x 4 canvas.
    auto image = plat::CBitmap::CreateDib(1, -1);
    image->Row(0)[0] = 0xFF000000;
    image->MarkDirty();
    CFilledCanvas canvas(4, 4);
    CDrawEngine::DrawImageParts(canvas.dc.get(), image.get(), {0, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 1, 1}, {},
                                false, 51, false, false, false);
    // Black at 51 / 255 over white: 255 * (1 - 0.2) = 204.
    EXPECT_NEAR(Channel(canvas.At(2, 2), 8), 204, 1);
}

TEST_F(DrawEngine, WithoutAPlatformBlendTheSourceIsMixedAsNotPremultiplied)
{
    // The platform's alpha blend is switched off for this test only; TearDown turns it back on.
    RenderPlatform().hasAlphaBlend = false;
    auto image = plat::CBitmap::CreateDib(1, -1);
    // Premultiplied half-transparent red; the stand-in reads its 0x80 red as the colour itself.
    image->Row(0)[0] = 0x80800000;
    image->MarkDirty();
    CFilledCanvas canvas(6, 6, 0xFF0000FF);
    // Only rows 0 to 2 are clipped in, so (2, 1) is mixed and (2, 4) keeps the blue background.
    ClipState clip = CDrawEngine::ClipToRect(canvas.dc.get(), {0, 0, 6, 3});
    CDrawEngine::DrawImageParts(canvas.dc.get(), image.get(), {0, 0, 6, 6}, {0, 0, 6, 6}, {0, 0, 1, 1}, {},
                                true, 255, false, false, false);
    clip.Restore();
    // x = 128 / 255: red = 128 * x, blue = 255 * (1 - x), alpha = 128 * x + 255 * (1 - x).
    const double x = 128 * 255 / 255.0 / 255.0;
    const uint32_t p = canvas.At(2, 1);
    // With x about 0.502 and truncating casts, red is 64.25 -> 64 and alpha is 64.25 + 127 -> 191;
    // blue, computed the same way, comes out near 127.
    EXPECT_EQ(Channel(p, 16), static_cast<int>(128 * x));
    EXPECT_EQ(Channel(p, 0), static_cast<int>(255 * (1 - x)));
    EXPECT_EQ(Channel(p, 24), static_cast<int>(128 * x + 255 * (1 - x)));
    EXPECT_EQ(canvas.At(2, 4), 0xFF0000FFu); // outside the clip
}

TEST_F(DrawEngine, ImagePartsWithoutABitmapOrContextDrawNothing)
{
    CFilledCanvas canvas(4, 4);
    // A null bitmap and then a null context must both leave the canvas untouched.
    CDrawEngine::DrawImageParts(canvas.dc.get(), nullptr, {0, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 1, 1}, {}, false,
                                255, false, false, false);
    auto image = CoordinateBitmap(2, 2);
    CDrawEngine::DrawImageParts(nullptr, image.get(), {0, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 2, 2}, {}, false,
                                255, false, false, false);
    EXPECT_TRUE(canvas.AllEqual({0, 0, 4, 4}, kWhite));
}

TEST_F(DrawEngine, ImageDestinationsStayInsideTheItem)
{
    constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
    struct Case
    {
        RectUI dest;
        RectUI want;
    };
    // Dest values are offsets from the item's top-left, and the result is clamped into the item:
    // {1, 2, 5, 50} becomes {11, 12, 15, 60} and then {11, 12, 15, 20}. An all-zero dest means the
    // whole item. The int-limit cases expect the results of exact arithmetic, so adding 10 to kMax
    // must not wrap, and an offset that lands before the item clamps to its left or top edge.
    const Case cases[] = {
        {{}, {10, 10, 20, 20}},
        {{1, 2, 5, 50}, {11, 12, 15, 20}},
        {{kMax, kMax, kMax, kMax}, {20, 20, 20, 20}},
        {{kMin, kMin, kMax, kMax}, {10, 10, 20, 20}},
        {{-5, -5, 3, 3}, {10, 10, 13, 13}},
        {{-5, -5, -1, -1}, {10, 10, 10, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageDestinationRect({10, 10, 20, 20}, c.dest), c.want)
            << c.dest.left << "," << c.dest.top << "," << c.dest.right << "," << c.dest.bottom;
}

// ---- Clips ----------------------------------------------------------------------------------------

TEST_F(DrawEngine, ARectangleClipNarrowsTheCurrentOneAndRestoringReselectsIt)
{
    CFilledCanvas canvas(20, 20);
    // outer allows columns 0 to 9, and inner narrows that to the intersection {5, 5, 10, 15}, not
    // to its own rectangle.
    ClipState outer = CDrawEngine::ClipToRect(canvas.dc.get(), {0, 0, 10, 20});
    {
        ClipState inner = CDrawEngine::ClipToRect(canvas.dc.get(), {5, 5, 15, 15});
        plat::Rect box;
        canvas.dc->GetClipBox(box);
        EXPECT_EQ(FromPlatRect(box), (RectUI{5, 5, 10, 15}));
        CDrawEngine::FillColor(canvas.dc.get(), {0, 0, 20, 20}, 0xFF000000);
    }
    // The black fill made inside the block reached only that intersection.
    EXPECT_EQ(canvas.At(5, 5), 0xFF000000u);
    EXPECT_EQ(canvas.At(10, 10), kWhite);
    EXPECT_EQ(canvas.At(4, 4), kWhite);
    // inner has gone out of scope, and this fill reaches (0, 0) inside outer but not (12, 0)
    // outside it, so the outer clip is in force again.
    CDrawEngine::FillColor(canvas.dc.get(), {0, 0, 20, 2}, 0xFF00FF00);
    EXPECT_EQ(canvas.At(0, 0), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(12, 0), kWhite);
    outer.Restore();
    plat::CRegion region;
    // After outer is restored the context reports no clip region, as it did before the first
    // ClipToRect.
    EXPECT_FALSE(canvas.dc->GetClipRegion(region));
}

TEST_F(DrawEngine, ARoundClipCutsTheCornersOfTheItem)
{
    CFilledCanvas canvas(20, 20);
    {
        // The second rectangle is the item that gets rounded corners; the first is the canvas area
        // the clip is built for.
        ClipState clip =
            CDrawEngine::ClipToRoundRect(canvas.dc.get(), {0, 0, 20, 20}, {0, 0, 20, 20}, 10, 10);
        CDrawEngine::FillColor(canvas.dc.get(), {0, 0, 20, 20}, 0xFF000000);
    }
    // Corner pixels fall outside the rounding, while the midpoints of the edges stay inside.
    EXPECT_EQ(canvas.At(0, 0), kWhite);
    EXPECT_EQ(canvas.At(19, 19), kWhite);
    EXPECT_EQ(canvas.At(10, 0), 0xFF000000u);
    EXPECT_EQ(canvas.At(10, 19), 0xFF000000u);
    EXPECT_EQ(canvas.At(19, 10), 0xFF000000u);
}

TEST_F(DrawEngine, SmallRoundingsTakeTheCornerPixelAndNothingMore)
{
    // Diameters of 1 to 3, and a negative one, all remove exactly the four corner pixels; their
    // neighbours on each edge and the diagonal (1, 1) stay painted.
    for (int diameter : {1, 2, 3, -3}) {
        CFilledCanvas canvas(20, 20);
        {
            ClipState clip = CDrawEngine::ClipToRoundRect(canvas.dc.get(), {0, 0, 20, 20}, {0, 0, 20, 20},
                                                          diameter, diameter);
            CDrawEngine::FillColor(canvas.dc.get(), {0, 0, 20, 20}, 0xFF000000);
        }
        for (const PointUI corner : {PointUI{0, 0}, PointUI{19, 0}, PointUI{0, 19}, PointUI{19, 19}})
            EXPECT_EQ(canvas.At(corner.x, corner.y), kWhite) << diameter << " at " << corner.x << "," << corner.y;
        for (const PointUI inside : {PointUI{1, 0}, PointUI{0, 1}, PointUI{18, 19}, PointUI{19, 18}, PointUI{1, 1}})
            EXPECT_EQ(canvas.At(inside.x, inside.y), 0xFF000000u) << diameter << " at " << inside.x << "," << inside.y;
    }
}

// Only the rows that show are built for a tall item; where it shows the clip is the whole shape's.
TEST_F(DrawEngine, ARoundClipOverATallItemShowsTheWholeShapeWhereItIsVisible)
{
    struct Case
    {
        RectUI item;
        int ellipse;
    };
    const Case cases[] = {
        {{0, -9990, 20, 10}, 12},   // the bottom corners show
        {{0, 0, 20, 10000}, 12},    // the top corners show
        {{0, -5000, 20, 5000}, 12}, // no corner shows
        {{3, 2, 17, 18}, 40},       // ellipse larger than the item
        {{0, 0, 20, 20}, 7},
    };
    for (const Case& c : cases) {
        CFilledCanvas canvas(20, 20);
        {
            ClipState clip = CDrawEngine::ClipToRoundRect(canvas.dc.get(), {0, 0, 20, 20}, c.item, c.ellipse,
                                                          c.ellipse);
            CDrawEngine::FillColor(canvas.dc.get(), {0, 0, 20, 20}, 0xFF000000);
        }
        // The expected clip is the platform's round-rect region with right and bottom one pixel
        // beyond the item, built whole however tall the item is.
        const plat::CRegion whole = plat::CRegion::RoundRect(c.item.left, c.item.top, c.item.right + 1,
                                                             c.item.bottom + 1, c.ellipse, c.ellipse);
        int differing = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                differing += (canvas.At(x, y) == 0xFF000000u) != whole.Contains(x, y);
        EXPECT_EQ(differing, 0) << c.item.top << " " << c.ellipse;
    }
}

// ---- Colour ---------------------------------------------------------------------------------------

TEST_F(DrawEngine, HslAdjustmentTurnsHueAndScalesSaturationAndLightness)
{
    struct Case
    {
        ColorUI in;
        int hue, saturation, lightness;
        ColorUI expected;
    };
    // Hue is an offset from 180 degrees (300 turns by +120, 60 by -120). Saturation and lightness
    // are percentages, with 100 leaving the colour alone. Alpha passes through unchanged.
    const Case cases[] = {
        {0x12345678, 180, 100, 100, 0x12345678}, // neutral values leave the colour alone
        {0xFFFF0000, 300, 100, 100, 0xFF00FF00}, // red turned by 120 degrees is green
        {0x80FF0000, 60, 100, 100, 0x800000FF},  // turned by -120 degrees: blue, alpha kept
        {0xFFFF0000, 180, 0, 100, 0xFF7F7F7F},   // no saturation: grey of the same lightness
        {0xFFFF0000, 180, 100, 50, 0xFF7F0000},  // half the lightness
        {0xFF808080, 180, 100, 300, 0xFFFFFFFF}, // channels clamp at 255
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDrawEngine::AdjustColorHSL(c.in, c.hue, c.saturation, c.lightness), c.expected)
            << std::hex << c.in << std::dec << " " << c.hue << " " << c.saturation << " " << c.lightness;
}

} // namespace
