/*
 * Tests CProgressUI's fill: a 200 x 20 bar at kBar whose fore image is stretched over the filled
 * part only. FilledColumns paints the bar and counts blue pixels along its middle row, which gives
 * the fill width. The tests cover value clamping, repairs of a bad range at paint, vertical bars,
 * large ranges, defaults, and how the fill sits over the back colour.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "ui/control/Progress.h"

namespace {

using namespace ctltest;

// 200 columns wide, so with the default range of 0 to 100 each unit fills 2 columns.
constexpr RectUI kBar{10, 10, 210, 30};

class ProgressTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        WriteImage("img/progress.png", 7, 5, kBlue);
        Place(bar, kBar);
        bar.SetAttribute(L"foreimage", L"img\\progress.png");
    }

    // How many columns of the bar's middle row show the fore image.
    int FilledColumns()
    {
        Paint(bar);
        int filled = 0;
        for (int x = kBar.left; x < kBar.right; ++x)
            filled += At(x, 20) == kBlue;
        return filled;
    }

    CProgressUI bar;
};

TEST_F(ProgressTest, FillFollowsTheValueClampedToTheRange)
{
    struct Case
    {
        int value;
        int columns;
    } cases[] = {{30, 60}, {0, 0}, {150, 200}, {-5, 0}, {100, 200}, {1, 2}};
    for (const Case& c : cases) {
        bar.SetValue(c.value);
        EXPECT_EQ(FilledColumns(), c.columns) << c.value;
    }
}

TEST_F(ProgressTest, TheFirstPaintAlreadyFillsOnlyThePart)
{
    // The description's own dest must not win on the paint that parses it.
    bar.SetAttribute(L"foreimage", L"file='img/progress.png' dest='0,0,200,20'");
    bar.SetValue(50);
    EXPECT_EQ(FilledColumns(), 100);
}

TEST_F(ProgressTest, FilledPartStartsAtTheLeftAndFillsTheHeight)
{
    bar.SetValue(30);
    Paint(bar);
    EXPECT_EQ(At(kBar.left, kBar.top), kBlue);
    EXPECT_EQ(At(kBar.left + 59, kBar.bottom - 1), kBlue);
    EXPECT_EQ(At(kBar.left + 60, kBar.top), kWhite);
    EXPECT_EQ(bar.GetFilledDest(), (RectUI{0, 0, 60, 20}));
}

TEST_F(ProgressTest, VerticalBarFillsFromTheBottom)
{
    bar.SetAttribute(L"hor", L"false");
    bar.SetValue(25);
    Paint(bar);
    // 25 percent of the 20-pixel height is 5 rows, taken from the bottom: rows 15 to 20 of the
    // control.
    EXPECT_EQ(bar.GetFilledDest(), (RectUI{0, 15, 200, 20}));
    EXPECT_EQ(At(100, kBar.bottom - 1), kBlue);
    EXPECT_EQ(At(100, kBar.bottom - 5), kBlue);
    EXPECT_EQ(At(100, kBar.bottom - 6), kWhite);
}

TEST_F(ProgressTest, MaximumNotAboveTheMinimumIsRepairedAtTheNextPaint)
{
    // Max 0 equals min 0, so SetValue clamps 5 to 0; the paint then raises max to 1, and value 1
    // fills the whole bar.
    bar.SetAttribute(L"max", L"0");
    EXPECT_EQ(bar.GetMaxValue(), 0);
    bar.SetValue(5);
    EXPECT_EQ(bar.GetValue(), 0);
    Paint(bar);
    EXPECT_EQ(bar.GetMaxValue(), 1);
    bar.SetValue(1);
    EXPECT_EQ(FilledColumns(), 200);
}

TEST_F(ProgressTest, MinimumAboveTheValueMovesTheValueUpAtPaint)
{
    bar.SetValue(10);
    // The value 10 stays below the new minimum until paint, which raises it to 20. Then 40 lies
    // halfway through 20 to 60, giving 100 columns.
    bar.SetAttribute(L"min", L"20");
    bar.SetAttribute(L"max", L"60");
    EXPECT_EQ(FilledColumns(), 0);
    EXPECT_EQ(bar.GetValue(), 20);
    bar.SetValue(40);
    EXPECT_EQ(FilledColumns(), 100);
}

TEST_F(ProgressTest, HugeRangesDoNotOverflowTheFill)
{
    // The range spans 4,000,000,000, more than an int holds. Value 1,000,000,000 lies three
    // quarters of the way, giving 150 of 200 columns.
    bar.SetAttribute(L"min", L"-2000000000");
    bar.SetAttribute(L"max", L"2000000000");
    bar.SetValue(1000000000);
    EXPECT_EQ(FilledColumns(), 150);
}

TEST_F(ProgressTest, DefaultsAreAFixedHeightOfTwelveAndCentredSingleLineText)
{
    CProgressUI fresh;
    EXPECT_EQ(fresh.GetFixedHeight(), CProgressUI::kDefaultHeight);
    EXPECT_EQ(fresh.GetTextStyle(), unsigned{plat::kDT_SingleLine | plat::kDT_Center});
    EXPECT_TRUE(fresh.IsHorizontal());
    EXPECT_EQ(fresh.GetMaxValue(), 100);
    EXPECT_EQ(fresh.GetClassName(), L"Progress");
    EXPECT_EQ(fresh.FindInterface(L"Progress"), &fresh);
}

// The fill covers the red back colour only up to column 100. The rounded corners clip the bar, so
// the corner pixel keeps the white behind it.
TEST_F(ProgressTest, TheFillLiesOverTheBackColourAndInsideTheRoundedClip)
{
    bar.SetAttribute(L"bkcolor", L"#FFFF0000");
    bar.SetAttribute(L"borderround", L"6,6");
    bar.SetValue(50);
    Paint(bar);
    EXPECT_EQ(At(kBar.left + 50, 20), kBlue);
    EXPECT_EQ(At(kBar.left + 150, 20), kRed);
    EXPECT_EQ(At(kBar.left, kBar.top), kWhite);
}

} // namespace
