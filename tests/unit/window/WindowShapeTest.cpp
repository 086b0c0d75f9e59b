/*
 * Tests per-window shape and state: the window region, style rewriting, the child list, layered
 * presentation, and the window found under the cursor. Each test makes its windows through the
 * fixture. Some tests switch test-only platform state: layered-window support, injected mouse
 * input. They restore it before returning so later tests see the default.
 */
#include "WindowFixture.h"

namespace wintest {
namespace {

using namespace plat;

class WindowShapeTest : public WindowTest
{
};

TEST_F(WindowShapeTest, ARegionIsKeptUntilItIsTakenBackOrTheWindowGoes)
{
    const WindowHandle window = MakeWindow(100, 80);
    CRegion region;
    EXPECT_FALSE(GetWindowRegion(window, region));
    // The region is one pixel larger than the 100x80 window on each axis. Its rounded corners
    // leave (0,0) outside.
    const CRegion rounded = CRegion::RoundRect(0, 0, 101, 81, 10, 10);
    ASSERT_TRUE(SetWindowRegion(window, &rounded, true));
    ASSERT_TRUE(GetWindowRegion(window, region));
    EXPECT_TRUE(region == rounded);
    EXPECT_FALSE(region.Contains(0, 0));
    EXPECT_TRUE(region.Contains(50, 40));
    Rect update;
    // Setting the region with redraw true leaves an update area pending.
    EXPECT_TRUE(GetUpdateRect(window, update));

    ASSERT_TRUE(SetWindowRegion(window, nullptr, false));
    EXPECT_FALSE(GetWindowRegion(window, region));

    ASSERT_TRUE(SetWindowRegion(window, &rounded, false));
    DestroyWindow(window);
    EXPECT_FALSE(GetWindowRegion(window, region));
    // After destruction the stored region is gone, and a new one cannot be set.
    EXPECT_FALSE(SetWindowRegion(window, &rounded, false));
}

TEST_F(WindowShapeTest, StylesCanBeRewrittenWhileTheStateBitsFollowTheWindow)
{
    const WindowHandle window = MakeWindow();
    EXPECT_EQ(SetWindowExStyle(window, kWS_Ex_Layered), 0u);
    EXPECT_EQ(GetWindowExStyle(window), uint32_t{kWS_Ex_Layered});
    SetWindowStyle(window, kWS_Popup | kWS_Visible);
    // The visible bit cannot be switched on through a style write.
    EXPECT_EQ(GetWindowStyle(window) & kWS_Visible, 0u);
    ShowWindow(window, kSW_ShowNoActivate);
    // The write returns the previous style. Once shown, the visible bit survives a new style that
    // lacks it.
    EXPECT_EQ(SetWindowStyle(window, kWS_Popup | kWS_ClipChildren) & kWS_Visible, uint32_t{kWS_Visible});
    EXPECT_EQ(GetWindowStyle(window), uint32_t{kWS_Popup | kWS_ClipChildren | kWS_Visible});
    EXPECT_EQ(SetWindowStyle(nullptr, 0), 0u);
}

TEST_F(WindowShapeTest, ChildWindowsAreWalkedInCreationOrder)
{
    const WindowHandle parent = MakeWindow();
    EXPECT_EQ(GetWindow(parent, kGW_Child), nullptr);
    const WindowHandle first =
        CreateWindowEx(0, kRecordingClass, L"", kWS_Child, 0, 0, 5, 5, parent, 0, nullptr);
    // An unrelated top-level window made between the two children must not enter the parent's
    // child list.
    MakeWindow();
    const WindowHandle second =
        CreateWindowEx(0, kRecordingClass, L"", kWS_Child, 5, 0, 5, 5, parent, 0, nullptr);
    EXPECT_EQ(GetWindow(parent, kGW_Child), first);
    EXPECT_EQ(GetWindow(first, kGW_HwndNext), second);
    EXPECT_EQ(GetWindow(second, kGW_HwndNext), nullptr);
    DestroyWindow(first);
    EXPECT_EQ(GetWindow(parent, kGW_Child), second);
}

TEST_F(WindowShapeTest, LayeredPresentingNeedsADisplayThatShowsIt)
{
    const WindowHandle window = MakeWindow(4, 2);
    ShowWindow(window, kSW_ShowNoActivate);
    auto pixels = CBitmap::CreateDib(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            pixels->Row(y)[x] = 0xFFFF0000;
    // One transparent pixel at (3,1).
    pixels->Row(1)[3] = 0;
    pixels->MarkDirty();
    EXPECT_FALSE(HasLayeredWindows());
    // Without layered-window support the update is refused.
    EXPECT_FALSE(UpdateLayeredWindow(window, *pixels, 255));

    test::SetLayeredWindowsAvailable(true);
    EXPECT_TRUE(UpdateLayeredWindow(window, *pixels, 51));
    test::SetLayeredWindowsAvailable(false);
    auto frame = test::CapturePresentedFrame(window);
    ASSERT_NE(frame, nullptr);
    // Alpha 51 scales each channel by 51/255: 0xFF becomes 0x33.
    EXPECT_EQ(frame->Pixel(0, 0) & 0xFFFFFF, 0x330000u);
    EXPECT_EQ(frame->Pixel(3, 1) & 0xFFFFFF, 0x000000u);
}

TEST_F(WindowShapeTest, TheWindowUnderTheCursorIsTheOneTheMouseLastEntered)
{
    const WindowHandle window = MakeWindow(100, 80);
    ShowWindow(window, kSW_ShowNoActivate);
    test::InjectMouseMove(window, 10, 10);
    Point cursor;
    GetCursorPos(cursor);
    EXPECT_EQ(WindowFromPoint(cursor), window);
    Rect rect;
    GetWindowRect(window, rect);
    EXPECT_EQ(WindowFromPoint(Point{rect.left + 50, rect.top + 50}), window);
    EXPECT_EQ(WindowFromPoint(Point{rect.right + 50, rect.top}), nullptr);
    test::InjectMouseExit(window);
    // After the mouse leaves, the same point no longer maps to the window.
    EXPECT_EQ(WindowFromPoint(cursor), nullptr);
    Drain();
    // Clears the injected mouse state for later tests.
    test::ResetInput();
}

} // namespace
} // namespace wintest
