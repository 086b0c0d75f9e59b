/*
 * Exercises CContainerUI: how it sizes laid-out children over its inner rectangle and places
 * floating ones, how FindControl-based hit testing and walks order their visits, when removed or
 * owned children are destroyed, how the child list is edited, and how visibility, offsets,
 * attributes, scrolling, events and painting behave. Each test builds its own container and hands
 * it children allocated with new; only children the container gives back are deleted by the test.
 * The helpers CProbeUI, CRecordingContainerUI, MakeEvent and HitTest come from LayoutProbe.h.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LayoutProbe.h"
#include "platform/Graphics.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"

namespace layouttest {
namespace {

// Rect (10,10,110,60) minus inset 5 gives the inner rect (15,15,105,55); every laid-out child
// starts at its top-left corner. The narrow child's width is capped at 30, so its right edge is 15
// + 30 = 45. The tall child's minimum height of 80 pushes its bottom to 15 + 80 = 95, past the
// inner bottom of 55.
TEST(ContainerTest, StacksEveryChildOverTheInnerRectWithinItsLimits)
{
    CContainerUI container;
    container.SetInset({5, 5, 5, 5});
    auto* plain = new CControlUI;
    auto* narrow = new CControlUI;
    narrow->SetMaxWidth(30);
    auto* tall = new CControlUI;
    tall->SetMinHeight(80);
    container.AddChild(plain);
    container.AddChild(narrow);
    container.AddChild(tall);
    container.SetRect({10, 10, 110, 60}, false);
    EXPECT_EQ(container.GetClientRect(), (RectUI{15, 15, 105, 55}));
    EXPECT_EQ(plain->GetRect(), (RectUI{15, 15, 105, 55}));
    EXPECT_EQ(narrow->GetRect(), (RectUI{15, 15, 45, 55}));
    EXPECT_EQ(tall->GetRect(), (RectUI{15, 15, 105, 95}));
}

TEST(ContainerTest, PlacesFloatingChildrenByOffsetSizeAndPercent)
{
    // For every case, "pos" is an offset from the container's top-left (100,50): 10,20,40,60 gives
    // (110,70,140,110) before the float fractions are added.
    const struct
    {
        const wchar_t* floatValue;
        RectUI expected;
    } cases[] = {
        {L"true", {110, 70, 140, 110}},
        // Half the container's 200 x 100 added to each edge.
        {L"0.5,0.5,0.5,0.5", {210, 120, 240, 160}},
        // The right and bottom edges follow the container's size: the child stretches with it.
        {L"0,0,1,1", {110, 70, 340, 210}},
        // Fractions are truncated: 200 * 0.333 = 66.6 -> 66.
        {L"0.333,0,0.333,0", {176, 70, 206, 110}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringUI(c.floatValue).ToUtf8());
        CContainerUI container;
        auto* child = new CControlUI;
        container.AddChild(child);
        child->SetAttribute(L"pos", L"10,20,40,60");
        child->SetAttribute(L"float", c.floatValue);
        // The child's pos and float are set before this call, so SetRect is what places it.
        container.SetRect({100, 50, 300, 150}, false);
        EXPECT_EQ(child->GetRect(), c.expected);
    }
}

// Index 0 is floating but hidden, index 1 is not floating, and 2 and -1 name no child, so none of
// these calls may move anything.
TEST(ContainerTest, PlaceFloatingChildSkipsHiddenLaidOutAndMissingChildren)
{
    CContainerUI container;
    auto* hidden = new CControlUI;
    auto* laidOut = new CControlUI;
    container.AddChild(hidden);
    container.AddChild(laidOut);
    hidden->SetAttribute(L"pos", L"1,1,5,5");
    hidden->SetFloat(true);
    hidden->SetVisible(false);
    container.SetRect({0, 0, 50, 50}, false);
    // Set after the container's layout, so any later re-layout of this child would show up as a
    // changed rect.
    laidOut->SetRect({3, 3, 4, 4}, false);
    container.PlaceFloatingChild(0);
    container.PlaceFloatingChild(1);
    container.PlaceFloatingChild(2);
    container.PlaceFloatingChild(-1);
    EXPECT_TRUE(hidden->GetRect().IsZero());
    EXPECT_EQ(laidOut->GetRect(), (RectUI{3, 3, 4, 4}));
}

// A container at (0,0,100,100) with inset 10: a laid-out child made too big for the inner rectangle
// (95 x 95 from (10,10)) and a floating child over the top-left corner (0,0,20,20).
class ContainerHitTest : public testing::Test
{
protected:
    // SetRect runs last, so both children are placed with the inset and floating settings in
    // force: m_big gets (10,10,105,105) from its 95 x 95 minimum, m_corner gets (0,0,20,20).
    void SetUp() override
    {
        m_container.SetInset({10, 10, 10, 10});
        m_big->SetMinWidth(95);
        m_big->SetMinHeight(95);
        m_container.AddChild(m_big);
        m_container.AddChild(m_corner);
        m_corner->SetAttribute(L"pos", L"0,0,20,20");
        m_corner->SetFloat(true);
        m_container.SetRect({0, 0, 100, 100}, false);
    }

    CContainerUI m_container;
    CControlUI* m_big = new CControlUI;
    CControlUI* m_corner = new CControlUI;
};

// (15,15) lies in both children; HitTest passes FindTopFirst by default, so the later-added
// m_corner is asked first and wins.
TEST_F(ContainerHitTest, PointsReachTheRightControl)
{
    const struct
    {
        const char* name;
        PointUI point;
        bool corner;
    } cases[] = {
        {"inside the laid-out child", {50, 50}, false},
        {"floating child in the inset", {5, 5}, true},
        {"floating child over the laid-out one", {15, 15}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HitTest(m_container, c.point), c.corner ? m_corner : m_big);
    }
}

// (50,5) is inside the container but above m_big, whose top is 10. At (95,50) m_big's rect reaches
// x = 105 but the inner rect ends at 90, so the child is not hit there. (150,50) lies outside the
// container, so nothing is hit.
TEST_F(ContainerHitTest, PointInNoChildHitsTheContainer)
{
    EXPECT_EQ(HitTest(m_container, {50, 5}), &m_container);
    // Over the laid-out child's overhang into the inset: the inset belongs to the container.
    EXPECT_EQ(HitTest(m_container, {95, 50}), &m_container);
    EXPECT_EQ(HitTest(m_container, {150, 50}), nullptr);
}

TEST_F(ContainerHitTest, TopFirstDecidesWhichOverlappingChildWins)
{
    EXPECT_EQ(HitTest(m_container, {15, 15}, FindTopFirst), m_corner);
    // Without FindTopFirst the children are searched in list order, so m_big, added first, wins at
    // the shared point.
    EXPECT_EQ(HitTest(m_container, {15, 15}, 0), m_big);
}

TEST_F(ContainerHitTest, ChildrenWithoutMouseLeaveTheHitToTheContainer)
{
    // With mousechild off the search stops at the container, even at points inside a child.
    m_container.SetAttribute(L"mousechild", L"false");
    EXPECT_EQ(HitTest(m_container, {50, 50}), &m_container);
    EXPECT_EQ(HitTest(m_container, {5, 5}), &m_container);
}

TEST_F(ContainerHitTest, ContainerWithoutMouseIsNeverTheHit)
{
    // Turning off the container's own mouse still lets its children be hit, but the container
    // itself is no longer a result, so (50,5) in the inset finds nothing.
    m_container.SetMouseEnabled(false);
    EXPECT_EQ(HitTest(m_container, {50, 50}), m_big);
    EXPECT_EQ(HitTest(m_container, {50, 5}), nullptr);
}

TEST_F(ContainerHitTest, HiddenChildIsPassedOver)
{
    // HitTest includes FindVisible, so the hidden corner is skipped and the point falls to
    // whatever lies beneath it.
    m_corner->SetVisible(false);
    EXPECT_EQ(HitTest(m_container, {15, 15}), m_big);
    EXPECT_EQ(HitTest(m_container, {5, 5}), &m_container);
}

TEST_F(ContainerHitTest, MeFirstAsksTheContainerBeforeItsChildren)
{
    std::vector<CControlUI*> visited;
    // FindControl takes a plain function and a void* payload, so the vector travels through this
    // struct rather than through a capture.
    struct Walk
    {
        std::vector<CControlUI*>* visited;
    } walk{&visited};
    // The lambda captures nothing, which lets it convert to the function pointer FindControl
    // expects. It returns nullptr every time, so the walk never stops early and visits every
    // control.
    auto record = [](CControlUI* control, void* data) -> CControlUI* {
        static_cast<Walk*>(data)->visited->push_back(control);
        return nullptr;
    };
    // FindMeFirst visits the container before its children in list order; FindTopFirst below
    // visits the children last-to-first and the container after them.
    m_container.FindControl(record, &walk, FindMeFirst);
    EXPECT_EQ(visited, (std::vector<CControlUI*>{&m_container, m_big, m_corner}));
    visited.clear();
    m_container.FindControl(record, &walk, FindTopFirst);
    EXPECT_EQ(visited, (std::vector<CControlUI*>{m_corner, m_big, &m_container}));
}

// Tells when a child is destroyed.
struct Disposal
{
    bool destroyed = false;
    // The probe's destructor writes through a pointer to destroyed, so a Disposal must outlive the
    // child it watches.
    CProbeUI* child = new CProbeUI(&destroyed);
};

// A child is destroyed on removal only when the caller does not keep it and the container
// auto-destroys. Otherwise the test deletes it itself at the end of the iteration.
TEST(ContainerTest, RemovedChildIsDisposedOfAsTheContainerSays)
{
    const struct
    {
        const char* name;
        bool keep;
        bool autoDestroy;
        bool destroyedAtOnce;
    } cases[] = {
        {"destroyed", false, true, true},
        {"kept by the caller", true, true, false},
        {"kept without auto-destroy", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CContainerUI container;
        container.SetAutoDestroyChildren(c.autoDestroy);
        Disposal disposal;
        container.AddChild(disposal.child);
        EXPECT_TRUE(container.RemoveChild(disposal.child, c.keep));
        EXPECT_EQ(disposal.destroyed, c.destroyedAtOnce);
        EXPECT_EQ(container.ChildCount(), 0);
        // After the first removal the child is no longer in the list, so a second removal reports
        // false.
        EXPECT_FALSE(container.RemoveChild(disposal.child));
        if (!disposal.destroyed)
            delete disposal.child;
    }
}

TEST(ContainerTest, RemovedChildOfAManagedContainerIsDestroyedByTheManagerLater)
{
    // Held in a unique_ptr so the test can destroy the manager midway with reset and watch the
    // deferred destruction happen.
    auto manager = std::make_unique<CWindowManagerUI>();
    auto* root = new CContainerUI;
    manager->SetRootControl(root);
    Disposal disposal;
    root->AddChild(disposal.child);
    EXPECT_EQ(disposal.child->GetManager(), manager.get());
    // With a manager attached, removal only detaches the child; the manager destroys it later,
    // when the manager itself is destroyed below.
    EXPECT_TRUE(root->RemoveChildAt(0));
    EXPECT_FALSE(disposal.destroyed);
    manager.reset();
    EXPECT_TRUE(disposal.destroyed);
}

TEST(ContainerTest, ManagedContainerWithoutDeferredDestroyDestroysAtOnce)
{
    CWindowManagerUI manager;
    auto* root = new CContainerUI;
    manager.SetRootControl(root);
    // Turning off deferred destruction makes the managed container destroy the removed child at
    // once, as an unmanaged one does.
    root->SetDeferDestroy(false);
    Disposal disposal;
    root->AddChild(disposal.child);
    root->RemoveChild(disposal.child);
    EXPECT_TRUE(disposal.destroyed);
}

TEST(ContainerTest, DestroyingAContainerDestroysItsChildrenAtOnce)
{
    // The manager and both Disposals outlive the inner block, so the flags checked below can only
    // have been set by the container's own destructor, not by the manager.
    CWindowManagerUI manager;
    Disposal first;
    Disposal second;
    {
        CContainerUI container;
        container.AttachManager(&manager, nullptr, false);
        container.AddChild(first.child);
        container.AddChild(second.child);
    }
    EXPECT_TRUE(first.destroyed);
    EXPECT_TRUE(second.destroyed);
}

TEST(ContainerTest, RemoveAllChildrenEmptiesTheListAndHonoursAutoDestroy)
{
    // Runs once with auto-destroy and once without; in the second pass the children are detached
    // but survive, so the test deletes them.
    for (bool autoDestroy : {true, false}) {
        CContainerUI container;
        container.SetAutoDestroyChildren(autoDestroy);
        Disposal first;
        Disposal second;
        container.AddChild(first.child);
        container.AddChild(second.child);
        container.RemoveAllChildren();
        EXPECT_EQ(container.ChildCount(), 0);
        EXPECT_EQ(first.destroyed, autoDestroy);
        EXPECT_EQ(second.destroyed, autoDestroy);
        if (!autoDestroy) {
            delete first.child;
            delete second.child;
        }
    }
}

TEST(ContainerTest, TreeBuiltWithoutAManagerJoinsItWhole)
{
    CWindowManagerUI manager;
    auto* root = new CContainerUI;
    auto* inner = new CContainerUI;
    auto* leaf = new CControlUI;
    root->AddChild(inner);
    inner->AddChild(leaf);
    leaf->SetName(L"leaf");
    EXPECT_EQ(leaf->GetParent(), inner);
    EXPECT_EQ(leaf->GetManager(), nullptr);
    // Setting the root hands the manager down to every descendant, leaves parent links as they
    // were and registers the name set earlier, so the lookup by name finds the leaf.
    manager.SetRootControl(root);
    EXPECT_EQ(inner->GetManager(), &manager);
    EXPECT_EQ(leaf->GetManager(), &manager);
    EXPECT_EQ(leaf->GetParent(), inner);
    EXPECT_EQ(manager.ControlByName(L"leaf"), leaf);
}

// An insert index must lie within 0..ChildCount(); for an empty container only 0 is accepted. The
// refused inserts leave the child unowned, so it is the later successful insert that hands it to
// the container.
TEST(ContainerTest, AddAndInsertRefuseWhatCannotBeAChild)
{
    CContainerUI container;
    EXPECT_FALSE(container.AddChild(nullptr));
    auto* child = new CControlUI;
    EXPECT_FALSE(container.InsertChild(child, 1));
    EXPECT_FALSE(container.InsertChild(child, -1));
    EXPECT_TRUE(container.InsertChild(child, 0));
    EXPECT_EQ(child->GetParent(), &container);
    EXPECT_EQ(container.ChildAt(0), child);
    EXPECT_EQ(container.ChildAt(1), nullptr);
    EXPECT_EQ(container.IndexOf(nullptr), -1);
}

// The target is the index where the moved run starts afterwards: moving children 3 and 4 to index
// 1 gives 0,3,4,1,2. A move is refused, leaving the order unchanged, when the run is empty or when
// the run or its target slot would reach past the last index; for example 1 + 2 children placed
// from index 4 would need index 5.
TEST(ContainerTest, MovesChildrenWithinTheList)
{
    const struct
    {
        const char* name;
        int start;
        int count;
        int target;
        bool moved;
        std::vector<int> order;
    } cases[] = {
        {"one to the end", 0, 1, 4, true, {1, 2, 3, 4, 0}},
        {"one to the front", 3, 1, 0, true, {3, 0, 1, 2, 4}},
        {"a run forward", 0, 2, 3, true, {2, 3, 4, 0, 1}},
        {"a run back", 3, 2, 1, true, {0, 3, 4, 1, 2}},
        {"a run past the end", 3, 3, 0, false, {0, 1, 2, 3, 4}},
        {"a target past the end", 1, 2, 4, false, {0, 1, 2, 3, 4}},
        {"an empty run", 1, 0, 2, false, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CContainerUI container;
        std::vector<CControlUI*> children;
        for (int i = 0; i < 5; ++i) {
            children.push_back(new CControlUI);
            container.AddChild(children.back());
        }
        // Single moves go through MoveChild and runs through MoveChildren, so both paths are
        // covered.
        const bool moved = c.count == 1 ? container.MoveChild(children[c.start], c.target)
                                        : container.MoveChildren(children[c.start], c.count, c.target);
        EXPECT_EQ(moved, c.moved);
        // order[i] names the original child expected at index i after the move.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(container.IndexOf(children[c.order[i]]), i);
    }
}

TEST(ContainerTest, HidingAContainerHidesItsDescendants)
{
    CContainerUI outer;
    auto* inner = new CContainerUI;
    auto* leaf = new CControlUI;
    outer.AddChild(inner);
    inner->AddChild(leaf);
    // Hiding the container hides the whole subtree, and a child added while it is hidden starts
    // out hidden too.
    outer.SetVisible(false);
    EXPECT_FALSE(inner->IsVisible());
    EXPECT_FALSE(leaf->IsVisible());
    auto* late = new CControlUI;
    outer.AddChild(late);
    EXPECT_FALSE(late->IsVisible());
    outer.SetVisible(true);
    EXPECT_TRUE(inner->IsVisible());
    EXPECT_TRUE(leaf->IsVisible());
    EXPECT_TRUE(late->IsVisible());
    // A child hidden by itself stays hidden when its container shows again.
    leaf->SetVisible(false);
    outer.SetVisible(false);
    outer.SetVisible(true);
    EXPECT_FALSE(leaf->IsVisible());
}

// Offset shifts the container and its visible children by (5,7); the hidden child keeps its
// hand-set rect.
TEST(ContainerTest, OffsetMovesVisibleChildrenAlong)
{
    CContainerUI container;
    auto* shown = new CControlUI;
    auto* hidden = new CControlUI;
    container.AddChild(shown);
    container.AddChild(hidden);
    container.SetRect({0, 0, 10, 10}, false);
    hidden->SetRect({1, 1, 2, 2}, false);
    hidden->SetVisible(false);
    container.Offset(5, 7, false);
    EXPECT_EQ(container.GetRect(), (RectUI{5, 7, 15, 17}));
    EXPECT_EQ(shown->GetRect(), (RectUI{5, 7, 15, 17}));
    EXPECT_EQ(hidden->GetRect(), (RectUI{1, 1, 2, 2}));
}

TEST(ContainerTest, ReadsItsAttributes)
{
    CContainerUI container;
    container.SetAttribute(L"inset", L"1,2,3,4");
    EXPECT_EQ(container.GetInset(), (RectUI{1, 2, 3, 4}));
    // A negative padding of -5 leaves the padding at 0, while "12px" is read as 12.
    container.SetAttribute(L"childpadding", L"-5");
    EXPECT_EQ(container.GetChildPadding(), 0);
    container.SetAttribute(L"childpadding", L"12px");
    EXPECT_EQ(container.GetChildPadding(), 12);
    container.SetAttribute(L"childalign", L"right");
    // The capitalised spelling is the last one applied and still yields 2, so both spellings are
    // accepted.
    container.SetAttribute(L"childalign", L"Right");
    EXPECT_EQ(container.GetChildAlign(), 2);
    container.SetAttribute(L"childvalign", L"vcenter");
    EXPECT_EQ(container.GetChildVAlign(), 4);
    container.SetAttribute(L"childvalign", L"bottom");
    EXPECT_EQ(container.GetChildVAlign(), 8);
    container.SetAttribute(L"mousechild", L"false");
    EXPECT_FALSE(container.ChildrenGetMouse());
    // Setting this attribute on its own does not make a vertical scroll bar appear here.
    container.SetAttribute(L"vscrollbar", L"true");
    EXPECT_EQ(container.GetVScrollBar(), nullptr);
    // Names the container does not know reach the control base.
    container.SetAttribute(L"bkcolor", L"#FF102030");
    EXPECT_EQ(container.GetBkColor(), 0xFF102030u);
    EXPECT_EQ(container.GetClassName(), L"Container");
    // Each interface name yields the pointer to that base subobject, so callers can cast the
    // result straight to the named type.
    EXPECT_EQ(container.FindInterface(L"Container"), static_cast<void*>(&container));
    EXPECT_EQ(container.FindInterface(L"IContainer"),
              static_cast<void*>(static_cast<IContainerUI*>(&container)));
    EXPECT_EQ(container.FindInterface(L"Control"), static_cast<void*>(static_cast<CControlUI*>(&container)));
}

// With no scroll bars every scroll call and SetScrollOffset are ignored, so the offset stays (0,0)
// and the child keeps the full rect.
TEST(ContainerTest, ScrollingWithoutScrollBarsMovesNothing)
{
    CContainerUI container;
    auto* child = new CControlUI;
    container.AddChild(child);
    container.SetRect({0, 0, 50, 50}, false);
    container.ScrollLineDown();
    container.ScrollPageDown();
    container.ScrollToBottom();
    container.ScrollToRight();
    container.SetScrollOffset({20, 20});
    EXPECT_EQ(container.GetScrollOffset(), (SizeUI{0, 0}));
    EXPECT_EQ(child->GetRect(), (RectUI{0, 0, 50, 50}));
}

TEST(ContainerTest, FocusEventsOnlySetTheFocusedFlag)
{
    CContainerUI container;
    ControlEvent event = MakeEvent(EventSetFocus);
    container.ProcessEvent(event);
    EXPECT_TRUE(container.IsFocused());
    event.kind = EventKillFocus;
    container.ProcessEvent(event);
    EXPECT_FALSE(container.IsFocused());
}

// The parent records events through its ProcessEvent override; both the mouse move and the key
// press end up there.
TEST(ContainerTest, MouseEventsOfAContainerWithoutMouseGoToItsParent)
{
    CRecordingContainerUI parent;
    auto* container = new CContainerUI;
    parent.AddChild(container);
    container->SetMouseEnabled(false);
    ControlEvent move = MakeEvent(EventMouseMove, {3, 3});
    container->ProcessEvent(move);
    ControlEvent key = MakeEvent(EventKeyDown);
    key.key = plat::kVK_Down;
    container->ProcessEvent(key);
    // The key went to the base, which hands it on to the parent as well.
    EXPECT_EQ(parent.events, (std::vector<int>{EventMouseMove, EventKeyDown}));
}

// Paints the container into a white 120 x 120 canvas.
class ContainerPaintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_bitmap = plat::CBitmap::CreateDib(120, -120);
        m_dc = plat::CDeviceContext::CreateMemory();
        m_dc->SelectBitmap(m_bitmap.get());
        CDrawEngine::FillColor(m_dc.get(), {0, 0, 120, 120}, kWhite);
    }

    // Returns the control's Paint result, which is false when painting reached the stop control.
    bool Paint(CControlUI& control, const RectUI& area = {0, 0, 120, 120}, CControlUI* stop = nullptr)
    {
        return control.Paint(m_dc.get(), area, stop);
    }
    // Setting the top byte makes every pixel compare as opaque, whatever the bitmap stores there.
    uint32_t At(int x, int y) const { return m_bitmap->Pixel(x, y) | 0xFF000000u; }

    // Returns a new control; whoever adds it to a container hands over its ownership.
    static CControlUI* Filled(uint32_t color)
    {
        auto* control = new CControlUI;
        control->SetBkColor(color);
        return control;
    }

    static constexpr uint32_t kWhite = 0xFFFFFFFF;
    static constexpr uint32_t kGrey = 0xFF808080;
    static constexpr uint32_t kRed = 0xFFFF0000;
    static constexpr uint32_t kBlue = 0xFF0000FF;
    static constexpr uint32_t kGreen = 0xFF00FF00;

    std::unique_ptr<plat::CBitmap> m_bitmap;
    std::unique_ptr<plat::CDeviceContext> m_dc;
};

// The container's rect (10,10,110,110) with inset 10 leaves the inner rect (20,20,100,100). The
// 100 x 100 minimum makes big overhang to (20,20,120,120). Floating pos -5,-5 from origin 10 gives
// (5,5,40,40), partly outside the container.
TEST_F(ContainerPaintTest, LaidOutChildrenAreClippedToTheInnerRectFloatingOnesToTheItem)
{
    CContainerUI container;
    container.SetBkColor(kGrey);
    container.SetInset({10, 10, 10, 10});
    CControlUI* big = Filled(kRed);
    big->SetMinWidth(100);
    big->SetMinHeight(100);
    CControlUI* floating = Filled(kBlue);
    container.AddChild(big);
    container.AddChild(floating);
    floating->SetAttribute(L"pos", L"-5,-5,30,30");
    floating->SetFloat(true);
    container.SetRect({10, 10, 110, 110}, false);
    ASSERT_EQ(big->GetRect(), (RectUI{20, 20, 120, 120}));
    ASSERT_EQ(floating->GetRect(), (RectUI{5, 5, 40, 40}));

    EXPECT_TRUE(Paint(container));
    const struct
    {
        int x;
        int y;
        uint32_t color;
    } pixels[] = {
        {7, 7, kWhite},     // floating child outside the container's item
        {12, 12, kBlue},    // floating child over the inset
        {35, 35, kBlue},    // floating child painted over the earlier laid-out child
        {50, 50, kRed},     // laid-out child inside the inner rect
        {105, 50, kGrey},   // laid-out child's overhang into the inset is cut
        {115, 115, kWhite}, // and so is the part outside the container
    };
    for (const auto& p : pixels) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(At(p.x, p.y), p.color);
    }
}

// Inset 20 leaves the inner rect (20,20,80,80), which the paint area (0,0,15,120) misses, so
// laid-out children are skipped even where they lie inside the area. (12,50) shows the grey
// background and (50,50) lies outside the area, so it stays white.
TEST_F(ContainerPaintTest, OnlyFloatingChildrenPaintWhenThePaintAreaMissesTheInnerRect)
{
    CContainerUI container;
    container.SetBkColor(kGrey);
    container.SetInset({20, 20, 20, 20});
    CControlUI* laidOut = Filled(kRed);
    CControlUI* floating = Filled(kBlue);
    container.AddChild(laidOut);
    container.AddChild(floating);
    floating->SetAttribute(L"pos", L"0,0,10,10");
    floating->SetFloat(true);
    container.SetRect({0, 0, 100, 100}, false);
    // Moved over the inset by hand: a laid-out child is still left out there.
    laidOut->SetRect({0, 0, 100, 100}, false);

    EXPECT_TRUE(Paint(container, {0, 0, 15, 120}));
    EXPECT_EQ(At(5, 5), kBlue);
    EXPECT_EQ(At(12, 50), kGrey);
    EXPECT_EQ(At(50, 50), kWhite);
}

// Both children fill the same rect, and the one added later paints last.
TEST_F(ContainerPaintTest, LaterChildrenPaintOverEarlierOnes)
{
    CContainerUI container;
    container.AddChild(Filled(kRed));
    container.AddChild(Filled(kGreen));
    container.SetRect({0, 0, 50, 50}, false);
    EXPECT_TRUE(Paint(container));
    EXPECT_EQ(At(25, 25), kGreen);
}

// At (25,25) the earlier red child shows, not the green stop control, so painting stops before the
// stop control itself. The child after it is never painted, and Paint reports false.
TEST_F(ContainerPaintTest, PaintingStopsAtTheStopControl)
{
    CContainerUI container;
    CControlUI* first = Filled(kRed);
    CControlUI* stop = Filled(kGreen);
    CControlUI* after = Filled(kBlue);
    container.AddChild(first);
    container.AddChild(stop);
    container.AddChild(after);
    container.SetRect({0, 0, 50, 50}, false);
    after->SetRect({60, 60, 70, 70}, false);
    EXPECT_FALSE(Paint(container, {0, 0, 120, 120}, stop));
    EXPECT_EQ(At(25, 25), kRed);
    EXPECT_EQ(At(65, 65), kWhite);
}

// The hidden child is skipped, leaving the container's own grey background.
TEST_F(ContainerPaintTest, HiddenChildIsNotPainted)
{
    CContainerUI container;
    container.SetBkColor(kGrey);
    CControlUI* child = Filled(kRed);
    container.AddChild(child);
    container.SetRect({0, 0, 50, 50}, false);
    child->SetVisible(false);
    EXPECT_TRUE(Paint(container));
    EXPECT_EQ(At(25, 25), kGrey);
}

} // namespace
} // namespace layouttest
