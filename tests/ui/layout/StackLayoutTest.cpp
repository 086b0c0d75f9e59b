/*
 * Checks how vertical and horizontal layouts share their room among children: along the stacking
 * axis between fixed, stretching, limited, hidden and padded children, and across it by alignment,
 * limits and inset. The main table is run along both axes with the same numbers; ApplyChildSize
 * turns a ChildSize into height setters and top/bottom padding for a column, or width setters and
 * left/right padding for a row. Further tests use CProbeUI to see how children that measure
 * themselves are sized and what room they are offered, then cover inset, floating children and the
 * names and interfaces the layouts report.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LayoutProbe.h"
#include "ui/control/HorizontalLayout.h"
#include "ui/control/VerticalLayout.h"

namespace layouttest {
namespace {

enum class Axis
{
    Vertical,
    Horizontal,
};

// One child along the stacking axis: its fixed size (0 stretches), limits, padding before and after.
struct ChildSize
{
    int fixed = 0;
    int minimum = 0;
    int maximum = 9999;
    bool visible = true;
    int padBefore = 0;
    int padAfter = 0;
};

// Only the first member is given, so the limits stay 0 and 9999 and the child is visible.
ChildSize Fixed(int size)
{
    return {size};
}
ChildSize Stretch()
{
    return {};
}
ChildSize StretchAtMost(int maximum)
{
    return {0, 0, maximum};
}
ChildSize StretchAtLeast(int minimum)
{
    return {0, minimum};
}
ChildSize Hidden(int size)
{
    // The hidden child keeps a size, showing that its fixed size claims no room.
    return {size, 0, 9999, false};
}
ChildSize Padded(int size, int before, int after)
{
    return {size, 0, 9999, true, before, after};
}

// A hidden child keeps the rectangle it had; kUntouched marks it in the expectations.
constexpr int kUntouched = -1;

struct StackCase
{
    const char* name;
    // Room along the axis; the layout is placed at 7, 11 with this length along it.
    int extent;
    // Gap between neighbouring visible children: with 100, a gap of 5 and one fixed 30 between two
    // stretches, 100 - 30 - 10 = 60 gives 30 each, at starts 0, 35 and 70.
    int childPadding;
    std::vector<ChildSize> children;
    // Expected sizes per child; a remainder of an uneven share goes to the last stretch, so 100
    // over three stretches gives 33, 33, 34 and 650 - 311 = 339 gives 169 and 170 around the fixed
    // 311.
    std::vector<int> sizes;
    // Starts are relative to the layout's start. A stretch capped at 20 leaves the rest unused
    // when it comes last (50, 20) but not when it comes first (20, 80); fixed children over the
    // room keep their sizes (60 at 0 and 60 at 60); padding 3 before and 7 after moves the next
    // child to 3 + 20 + 7 = 30; and when 40 + 40 plus gaps of 10 pass 50, the stretch gets 0 at
    // 100 rather than a negative size.
    std::vector<int> starts;
};

// Each case holds along either axis, since plain controls measure their fixed size.
const StackCase kStackCases[] = {
    {"TwoStretchAroundFixedWithPadding",
     100,
     5,
     {Stretch(), Fixed(30), Stretch()},
     {30, 30, 30},
     {0, 35, 70}},
    {"OddPixelGoesToLastStretch", 101, 5, {Stretch(), Fixed(30), Stretch()}, {30, 30, 31}, {0, 35, 70}},
    {"ThreeStretchShareEvenly", 100, 0, {Stretch(), Stretch(), Stretch()}, {33, 33, 34}, {0, 33, 66}},
    {"CappedLastStretchLeavesRestUnused", 100, 0, {Stretch(), StretchAtMost(20)}, {50, 20}, {0, 50}},
    {"CappedOnlyStretchLeavesRestUnused", 100, 0, {StretchAtMost(20)}, {20}, {0}},
    {"LastStretchTakesWhatCappedFirstLeft", 100, 0, {StretchAtMost(20), Stretch()}, {20, 80}, {0, 20}},
    {"MinimumRaisesStretch", 100, 0, {StretchAtLeast(60), Stretch()}, {60, 40}, {0, 60}},
    {"HiddenChildTakesNoSpaceOrPadding",
     100,
     5,
     {Fixed(30), Hidden(40), Stretch()},
     {30, kUntouched, 65},
     {0, kUntouched, 35}},
    {"SkinRowCentresFixedWithOddPixelAfter",
     650,
     0,
     {Stretch(), Fixed(311), Stretch()},
     {169, 311, 170},
     {0, 169, 480}},
    {"FixedChildrenOverflowUnshrunk", 100, 0, {Fixed(60), Fixed(60)}, {60, 60}, {0, 60}},
    {"ChildPaddingShiftsFollowingChild", 100, 0, {Padded(20, 3, 7), Stretch()}, {20, 70}, {3, 30}},
    {"StretchNeverNegative", 50, 10, {Fixed(40), Fixed(40), Stretch()}, {40, 40, 0}, {0, 50, 100}},
};

std::unique_ptr<CContainerUI> MakeLayout(Axis axis)
{
    if (axis == Axis::Vertical)
        return std::make_unique<CVerticalLayoutUI>();
    return std::make_unique<CHorizontalLayoutUI>();
}

// Padding before and after is put on the axis's sides only, so the cross axis keeps no padding
// here.
void ApplyChildSize(CControlUI& child, const ChildSize& size, Axis axis)
{
    if (axis == Axis::Vertical) {
        child.SetFixedHeight(size.fixed);
        child.SetMinHeight(size.minimum);
        child.SetMaxHeight(size.maximum);
        child.SetPadding({0, size.padBefore, 0, size.padAfter});
    } else {
        child.SetFixedWidth(size.fixed);
        child.SetMinWidth(size.minimum);
        child.SetMaxWidth(size.maximum);
        child.SetPadding({size.padBefore, 0, size.padAfter, 0});
    }
    // Visibility is set last, after size and padding.
    child.SetVisible(size.visible);
}

TEST(StackLayoutTest, SharesTheAxisBetweenFixedAndStretchingChildren)
{
    for (Axis axis : {Axis::Vertical, Axis::Horizontal}) {
        for (const StackCase& c : kStackCases) {
            SCOPED_TRACE(std::string(c.name) + (axis == Axis::Vertical ? " vertical" : " horizontal"));
            auto layout = MakeLayout(axis);
            layout->SetChildPadding(c.childPadding);
            std::vector<CControlUI*> children;
            for (const ChildSize& size : c.children) {
                auto* child = new CControlUI;
                layout->AddChild(child);
                ApplyChildSize(*child, size, axis);
                children.push_back(child);
            }
            // The layout sits away from the origin: children are placed in window coordinates.
            const RectUI rect =
                axis == Axis::Vertical ? RectUI{7, 11, 57, 11 + c.extent} : RectUI{7, 11, 7 + c.extent, 61};
            // A hidden child's fixed size and the gaps around it are skipped: 30, a gap of 5 and a
            // stretch of 65 fill the 100.
            layout->SetRect(rect, false);
            for (size_t i = 0; i < children.size(); ++i) {
                SCOPED_TRACE("child " + std::to_string(i));
                const RectUI& r = children[i]->GetRect();
                // A hidden child is never placed, so its rectangle stays zero.
                if (c.sizes[i] == kUntouched) {
                    EXPECT_TRUE(r.IsZero());
                    continue;
                }
                if (axis == Axis::Vertical) {
                    EXPECT_EQ(r.GetHeight(), c.sizes[i]);
                    EXPECT_EQ(r.top - rect.top, c.starts[i]);
                    // With no padding across the axis, each child fills the layout's full cross
                    // extent.
                    EXPECT_EQ(r.left, rect.left);
                    EXPECT_EQ(r.GetWidth(), rect.GetWidth());
                } else {
                    EXPECT_EQ(r.GetWidth(), c.sizes[i]);
                    EXPECT_EQ(r.left - rect.left, c.starts[i]);
                    EXPECT_EQ(r.top, rect.top);
                    EXPECT_EQ(r.GetHeight(), rect.GetHeight());
                }
            }
        }
    }
}

// A child 40 across in a layout 101 across, with padding 2 before and 3 after on the cross axis.
TEST(StackLayoutTest, AlignsChildrenAcrossTheAxis)
{
    // Left gives the padding 2, right gives 101 - 3 - 40 = 58 and center gives 30; "middle" on a
    // column and "center" on a row leave the start at 2, like the first value of each axis.
    const struct
    {
        Axis axis;
        const wchar_t* attribute;
        const wchar_t* value;
        int start;
    } cases[] = {
        {Axis::Vertical, L"childalign", L"left", 2},       {Axis::Vertical, L"childalign", L"center", 30},
        {Axis::Vertical, L"childalign", L"right", 58},     {Axis::Vertical, L"childalign", L"middle", 2},
        {Axis::Horizontal, L"childvalign", L"top", 2},     {Axis::Horizontal, L"childvalign", L"vcenter", 30},
        {Axis::Horizontal, L"childvalign", L"bottom", 58}, {Axis::Horizontal, L"childvalign", L"center", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringUI(c.attribute).ToUtf8() + "=" + CStringUI(c.value).ToUtf8());
        auto layout = MakeLayout(c.axis);
        layout->SetAttribute(c.attribute, c.value);
        auto* child = new CControlUI;
        layout->AddChild(child);
        if (c.axis == Axis::Vertical) {
            child->SetFixedWidth(40);
            child->SetFixedHeight(10);
            child->SetPadding({2, 0, 3, 0});
            layout->SetRect({100, 0, 201, 50}, false);
            EXPECT_EQ(child->GetRect().left - 100, c.start);
            EXPECT_EQ(child->GetRect().GetWidth(), 40);
        } else {
            child->SetFixedWidth(10);
            child->SetFixedHeight(40);
            child->SetPadding({0, 2, 0, 3});
            layout->SetRect({0, 100, 50, 201}, false);
            EXPECT_EQ(child->GetRect().top - 100, c.start);
            EXPECT_EQ(child->GetRect().GetHeight(), 40);
        }
    }
}

TEST(StackLayoutTest, CrossSizeFillsTheInnerRectWithinTheChildsLimits)
{
    // The room is 100 less inset 5 + 5 less padding 4 + 6, which is 80.
    const struct
    {
        int fixed;
        int minimum;
        int maximum;
        int expected;
    } cases[] = {
        {0, 0, 9999, 80},   // fills 100 less inset 10 and padding 4 + 6
        {30, 0, 9999, 30},  // fixed
        {0, 0, 50, 50},     // capped by the maximum
        {0, 90, 9999, 90},  // raised to the minimum even past the room
        {120, 0, 9999, 80}, // a fixed size larger than the room is cut to it
    };
    for (Axis axis : {Axis::Vertical, Axis::Horizontal}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.fixed) + "/" + std::to_string(c.minimum) + "/" +
                         std::to_string(c.maximum));
            auto layout = MakeLayout(axis);
            layout->SetInset({5, 5, 5, 5});
            auto* child = new CControlUI;
            layout->AddChild(child);
            if (axis == Axis::Vertical) {
                child->SetFixedWidth(c.fixed);
                child->SetMinWidth(c.minimum);
                child->SetMaxWidth(c.maximum);
                child->SetPadding({4, 0, 6, 0});
                layout->SetRect({0, 0, 100, 100}, false);
                EXPECT_EQ(child->GetRect().GetWidth(), c.expected);
                // The child starts at inset 5 plus padding 4, so at 9.
                EXPECT_EQ(child->GetRect().left, 9);
            } else {
                child->SetFixedHeight(c.fixed);
                child->SetMinHeight(c.minimum);
                child->SetMaxHeight(c.maximum);
                child->SetPadding({0, 4, 0, 6});
                layout->SetRect({0, 0, 100, 100}, false);
                EXPECT_EQ(child->GetRect().GetHeight(), c.expected);
                EXPECT_EQ(child->GetRect().top, 9);
            }
        }
    }
}

// The probe answers a measure of 40 wide but has no fixed width, so it stretches over what the
// fixed 30 leaves: 100 - 30 = 70.
TEST(StackLayoutTest, HorizontalChildWithoutWidthStretchesWhateverItMeasures)
{
    CHorizontalLayoutUI row;
    auto* measuring = new CProbeUI;
    measuring->answersMeasure = true;
    measuring->measured = {40, 10};
    auto* fixed = new CControlUI;
    fixed->SetFixedWidth(30);
    row.AddChild(measuring);
    row.AddChild(fixed);
    row.SetRect({0, 0, 100, 20}, false);
    EXPECT_EQ(measuring->GetRect(), (RectUI{0, 0, 70, 20}));
    EXPECT_EQ(fixed->GetRect(), (RectUI{70, 0, 100, 20}));
}

// In a column the measured height of 40 is kept, and the stretch below gets 100 - 40 = 60.
TEST(StackLayoutTest, VerticalChildWithoutHeightTakesTheHeightItMeasures)
{
    CVerticalLayoutUI column;
    auto* measuring = new CProbeUI;
    measuring->answersMeasure = true;
    measuring->measured = {0, 40};
    auto* stretch = new CControlUI;
    column.AddChild(measuring);
    column.AddChild(stretch);
    column.SetRect({0, 0, 20, 100}, false);
    EXPECT_EQ(measuring->GetRect(), (RectUI{0, 0, 20, 40}));
    EXPECT_EQ(stretch->GetRect(), (RectUI{0, 40, 20, 100}));
}

// A fixed width of 25 counts for nothing when the child measures 0 wide: it stretches over the
// whole 100.
TEST(StackLayoutTest, HorizontalChildWithWidthMeasuringZeroStretches)
{
    CHorizontalLayoutUI row;
    auto* empty = new CProbeUI;
    empty->SetFixedWidth(25);
    empty->answersMeasure = true;
    empty->measured = {0, 10};
    row.AddChild(empty);
    row.SetRect({0, 0, 100, 20}, false);
    EXPECT_EQ(empty->GetRect().GetWidth(), 100);
}

TEST(StackLayoutTest, MeasuresEachChildWithTheRoomLeft)
{
    CVerticalLayoutUI column;
    auto* top = new CControlUI;
    top->SetFixedHeight(30);
    auto* probe = new CProbeUI;
    probe->SetPadding({4, 2, 6, 0});
    column.AddChild(top);
    column.AddChild(probe);
    column.SetChildPadding(5);
    column.SetRect({0, 0, 100, 100}, false);
    // The probe is measured exactly twice in one layout pass.
    ASSERT_EQ(probe->measureCalls.size(), 2u);
    // First pass: the whole height; second pass: what is left below the fixed child and its gap.
    EXPECT_EQ(probe->measureCalls[0], (SizeUI{90, 100}));
    // Width is 100 - 4 - 6 = 90 both times; the second height is 100 - 30 - 5 - 2 (the probe's own
    // top padding) = 63.
    EXPECT_EQ(probe->measureCalls[1], (SizeUI{90, 63}));
}

TEST(StackLayoutTest, InsetShrinksTheRoomOnBothAxes)
{
    CVerticalLayoutUI column;
    column.SetAttribute(L"inset", L"10,5,20,15");
    auto* child = new CControlUI;
    column.AddChild(child);
    column.SetRect({100, 100, 200, 200}, false);
    // The inset is read as left, top, right, bottom: 100 + 10, 100 + 5, 200 - 20 and 200 - 15.
    EXPECT_EQ(child->GetRect(), (RectUI{110, 105, 180, 185}));
}

TEST(StackLayoutTest, FloatingChildIsPlacedOutsideTheStack)
{
    for (Axis axis : {Axis::Vertical, Axis::Horizontal}) {
        auto layout = MakeLayout(axis);
        auto* first = new CControlUI;
        auto* floating = new CControlUI;
        auto* last = new CControlUI;
        layout->AddChild(first);
        layout->AddChild(floating);
        layout->AddChild(last);
        floating->SetAttribute(L"pos", L"5,6,25,36");
        floating->SetAttribute(L"float", L"true");
        layout->SetRect({50, 50, 150, 150}, false);
        // The floating child's pos is offset from the layout's corner at 50, 50 and it takes no
        // slot, so the other two share the 100 as 50 each.
        EXPECT_EQ(floating->GetRect(), (RectUI{55, 56, 75, 86}));
        if (axis == Axis::Vertical) {
            EXPECT_EQ(first->GetRect(), (RectUI{50, 50, 150, 100}));
            EXPECT_EQ(last->GetRect(), (RectUI{50, 100, 150, 150}));
        } else {
            EXPECT_EQ(first->GetRect(), (RectUI{50, 50, 100, 150}));
            EXPECT_EQ(last->GetRect(), (RectUI{100, 50, 150, 150}));
        }
    }
}

TEST(StackLayoutTest, LayoutsNameThemselves)
{
    CVerticalLayoutUI column;
    CHorizontalLayoutUI row;
    EXPECT_EQ(column.GetClassName(), L"VerticalLayout");
    EXPECT_EQ(row.GetClassName(), L"HorizontalLayout");
    EXPECT_EQ(column.FindInterface(L"VerticalLayout"), static_cast<void*>(&column));
    EXPECT_EQ(row.FindInterface(L"HorizontalLayout"), static_cast<void*>(&row));
    EXPECT_EQ(row.FindInterface(L"VerticalLayout"), nullptr);
    // The interface pointer is compared through a cast to IContainerUI, since that base's address
    // need not equal the object's.
    EXPECT_EQ(column.FindInterface(L"IContainer"), static_cast<void*>(static_cast<IContainerUI*>(&column)));
}

} // namespace
} // namespace layouttest
