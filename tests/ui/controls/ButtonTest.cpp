/*
 * Unit tests for a button painted into an off-screen bitmap with no native window. Each test feeds
 * hand-built control events to the button through Send, then checks its state bits, the
 * notifications in the fixture's log, or the colour Shown samples after a fresh paint. SetUp gives
 * each state its own solid-colour image, so a single pixel tells which image was drawn. The
 * focused image is written but not attached until a test sets it.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "platform/Window.h"
#include "ui/control/Button.h"

namespace {

using namespace ctltest;

constexpr RectUI kButtonRect{10, 10, 90, 40};
// Both points lie on the 240 x 120 canvas: kInside is inside kButtonRect, and kOutside is to the
// right of and below it.
constexpr PointUI kInside{50, 25};
constexpr PointUI kOutside{150, 80};

// A button with one-colour state images: grey normal, yellow hot, blue pushed, red disabled,
// green focused.
class ButtonTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        WriteImage("img/normal.png", 8, 8, kGrey);
        WriteImage("img/hot.png", 8, 8, kYellow);
        WriteImage("img/pushed.png", 8, 8, kBlue);
        WriteImage("img/disabled.png", 8, 8, kRed);
        WriteImage("img/focused.png", 8, 8, kGreen);
        // Placing attaches the button to the fixture's manager, whose resource folder the paths
        // below are resolved against. The paths use backslashes although the files were written
        // with slashes, and the first test shows they still resolve.
        Place(button, kButtonRect);
        button.SetAttribute(L"normalimage", L"img\\normal.png");
        button.SetAttribute(L"hotimage", L"img\\hot.png");
        button.SetAttribute(L"pushedimage", L"img\\pushed.png");
        button.SetAttribute(L"disabledimage", L"img\\disabled.png");
    }

    // Events default to kInside, so only tests about the pointer leaving or missing the button
    // pass a point.
    void Send(int kind, PointUI point = kInside, uint16_t key = 0)
    {
        ControlEvent event = Event(kind, point, key);
        button.HandleEvent(event);
    }

    // The colour the button shows in its middle.
    uint32_t Shown()
    {
        Paint(button);
        // Samples (12,12), two pixels in from the top-left corner, which an 8 x 8 image drawn at
        // the corner covers whether or not it is stretched.
        return At(kButtonRect.left + 2, kButtonRect.top + 2);
    }

    CButtonUI button;
};

TEST_F(ButtonTest, EachStateShowsItsImage)
{
    EXPECT_EQ(Shown(), kGrey);
    Send(EventMouseEnter);
    EXPECT_EQ(Shown(), kYellow);
    Send(EventButtonDown);
    EXPECT_EQ(Shown(), kBlue);
    Send(EventButtonUp);
    EXPECT_EQ(Shown(), kYellow);
    Send(EventMouseLeave, kOutside);
    EXPECT_EQ(Shown(), kGrey);
    // The focused image is attached only now, so the earlier steps run with no focused image; at
    // the end, disabling still wins over focus.
    button.SetAttribute(L"focusedimage", L"img\\focused.png");
    Send(EventSetFocus);
    EXPECT_EQ(Shown(), kGreen);
    button.SetEnabled(false);
    EXPECT_EQ(Shown(), kRed);
}

TEST_F(ButtonTest, MissingStateImagesFallBackToTheNormalImage)
{
    // Three kinds of unusable image: a file that does not exist, an empty value, and a file='...'
    // form naming a missing file. Each state then paints the grey normal image.
    button.SetAttribute(L"pushedimage", L"img\\missing.png");
    button.SetAttribute(L"hotimage", L"");
    button.SetAttribute(L"disabledimage", L"file='img/none.png'");
    Send(EventMouseEnter);
    EXPECT_EQ(Shown(), kGrey);
    Send(EventButtonDown);
    EXPECT_EQ(Shown(), kGrey);
    Send(EventButtonUp);
    button.SetEnabled(false);
    EXPECT_EQ(Shown(), kGrey);
}

TEST_F(ButtonTest, ReleaseInsideClicksAndReleaseOutsideDoesNot)
{
    Send(EventButtonDown);
    // Leaving while the press is held drops StatePushed, but the press stays captured, so moving
    // back in restores it.
    Send(EventMouseMove, kOutside);
    EXPECT_FALSE(button.GetButtonState() & StatePushed);
    Send(EventMouseMove, kInside);
    EXPECT_TRUE(button.GetButtonState() & StatePushed);
    Send(EventMouseMove, kOutside);
    // Releasing outside sends no click, clears both pushed and captured, and the button paints as
    // normal again.
    Send(EventButtonUp, kOutside);
    EXPECT_TRUE(m_log.Types().empty());
    EXPECT_EQ(button.GetButtonState() & (StatePushed | StateCaptured), 0u);
    EXPECT_EQ(Shown(), kGrey);

    Send(EventButtonDown);
    Send(EventButtonUp);
    // A press and release both at kInside give exactly one click, and its sender is the button
    // itself.
    ASSERT_EQ(m_log.Types(), std::vector<std::wstring>{L"click"});
    EXPECT_EQ(m_log.entries.back().sender, &button);
}

TEST_F(ButtonTest, PressesOutsideTheButtonAndMovesWithoutCaptureChangeNothing)
{
    // A press that starts outside is not captured, so the later move inside sets no state (no
    // EventMouseEnter was sent) and the release clicks nothing.
    Send(EventButtonDown, kOutside);
    EXPECT_EQ(button.GetButtonState(), 0u);
    Send(EventMouseMove);
    EXPECT_EQ(button.GetButtonState(), 0u);
    Send(EventButtonUp);
    EXPECT_TRUE(m_log.Types().empty());
}

TEST_F(ButtonTest, SpaceAndReturnClickAnEnabledKeyboardButton)
{
    struct Case
    {
        uint16_t key;
        bool keyboard;
        bool enabled;
        bool clicks;
    } cases[] = {
        {plat::kVK_Space, true, true, true},    {plat::kVK_Return, true, true, true},
        {plat::kVK_Escape, true, true, false},  {plat::kVK_Space, false, true, false},
        {plat::kVK_Return, true, false, false},
    };
    // Each case clears the log and sets both switches afresh, so no result carries into the next
    // case. The key is sent at kOutside, so the pointer position plays no part. Only Space or
    // Return, with keyboard input and the button both enabled, gives a click.
    for (const Case& c : cases) {
        m_log.Clear();
        button.SetEnabled(c.enabled);
        button.SetKeyboardEnabled(c.keyboard);
        Send(EventKeyDown, kOutside, c.key);
        EXPECT_EQ(m_log.Types().size(), c.clicks ? 1u : 0u) << c.key << " " << c.keyboard << " " << c.enabled;
    }
}

TEST_F(ButtonTest, DisabledButtonIgnoresPressesAndHovering)
{
    button.SetEnabled(false);
    Send(EventMouseEnter);
    Send(EventButtonDown);
    EXPECT_EQ(button.GetButtonState(), 0u);
    Send(EventButtonUp);
    EXPECT_TRUE(m_log.Types().empty());
    // TryActivate also returns false for a disabled button.
    EXPECT_FALSE(button.TryActivate());
    EXPECT_EQ(Shown(), kRed);
}

TEST_F(ButtonTest, DisablingClearsHotAndPushed)
{
    Send(EventMouseEnter);
    Send(EventButtonDown);
    button.SetEnabled(false);
    // Re-enabling does not bring back the hot and pushed bits that disabling cleared.
    button.SetEnabled(true);
    EXPECT_EQ(button.GetButtonState(), 0u);
    EXPECT_EQ(Shown(), kGrey);
}

TEST_F(ButtonTest, MouseLeaveInsideTheButtonKeepsItHot)
{
    Send(EventMouseEnter);
    // A leave event whose point is still inside the rectangle is ignored; only a leave at kOutside
    // drops StateHot.
    Send(EventMouseLeave, kInside);
    EXPECT_TRUE(button.GetButtonState() & StateHot);
    Send(EventMouseLeave, kOutside);
    EXPECT_FALSE(button.GetButtonState() & StateHot);
}

TEST_F(ButtonTest, FlagsFollowEnabledAndKeyboard)
{
    // A new button takes the cursor and is a tab stop. Turning keyboard input off removes only
    // FlagTabStop, and disabling removes the rest.
    EXPECT_EQ(button.GetFlags(), unsigned{FlagSetCursor | FlagTabStop});
    button.SetKeyboardEnabled(false);
    EXPECT_EQ(button.GetFlags(), unsigned{FlagSetCursor});
    button.SetEnabled(false);
    EXPECT_EQ(button.GetFlags(), 0u);
}

TEST_F(ButtonTest, WithoutHeightTheButtonMeasuresFontHeightPlusEight)
{
    CButtonUI plain;
    Place(plain, {0, 0, 50, 50});
    plain.SetFixedWidth(70);
    // Measuring ignores the 50 x 50 rectangle given by Place. The width is the fixed 70, and with
    // no fixed height the height is the default font's height plus 8, until a fixed height of 46
    // replaces it.
    EXPECT_EQ(plain.MeasureSize({500, 500}), (SizeUI{70, FontHeight() + 8}));
    plain.SetFixedHeight(46);
    EXPECT_EQ(plain.MeasureSize({500, 500}), (SizeUI{70, 46}));
}

TEST_F(ButtonTest, TextColourFollowsPushedThenHotThenFocusedThenEnabled)
{
    button.SetAttribute(L"text", L"WWW");
    // With the state images cleared, the sampled pixel stays white and only the text carries
    // colour.
    button.SetAttribute(L"normalimage", L"");
    button.SetAttribute(L"hotimage", L"");
    button.SetAttribute(L"pushedimage", L"");
    button.SetAttribute(L"textcolor", L"#FF000000");
    // This value is written without the leading '#', yet the hot text is expected in red below.
    button.SetAttribute(L"hottextcolor", L"FFFF0000");
    button.SetAttribute(L"pushedtextcolor", L"#FF0000FF");
    button.SetAttribute(L"focusedtextcolor", L"#FF00FF00");
    EXPECT_TRUE(Shown() == kWhite);
    EXPECT_TRUE(HasInkOf(kBlack, kButtonRect));
    // Each step adds a state on top of the last one: focus gives green, hovering over the focused
    // button gives red, and a press gives blue.
    Send(EventSetFocus);
    Paint(button);
    EXPECT_TRUE(HasInkOf(kGreen, kButtonRect));
    Send(EventMouseEnter);
    Paint(button);
    EXPECT_TRUE(HasInkOf(kRed, kButtonRect));
    Send(EventButtonDown);
    Paint(button);
    EXPECT_TRUE(HasInkOf(kBlue, kButtonRect));
    // Red is absent while pushed, so the pushed colour replaces the hot one rather than being
    // drawn beside it.
    EXPECT_FALSE(HasInkOf(kRed, kButtonRect));
}

TEST_F(ButtonTest, HotBackColourFillsWhenThereIsNoHotForeImage)
{
    button.SetAttribute(L"hotimage", L"");
    button.SetAttribute(L"normalimage", L"");
    button.SetAttribute(L"hotbkcolor", L"#FF00FF00");
    Send(EventMouseEnter);
    // With neither a normal nor a hot image, the hot back colour fills the button.
    EXPECT_EQ(Shown(), kGreen);
    WriteImage("img/hotfore.png", 4, 4, kBlue);
    button.SetAttribute(L"hotforeimage", L"file='img/hotfore.png' dest='0,0,4,4'");
    Paint(button);
    EXPECT_EQ(At(kButtonRect.left + 1, kButtonRect.top + 1), kBlue);
    // Once a hot fore image exists, the hot back colour is not filled: the 4 x 4 image sits at the
    // top-left corner and (30,30) stays white.
    EXPECT_EQ(At(kButtonRect.left + 20, kButtonRect.top + 20), kWhite);
}

TEST_F(ButtonTest, ForeImageIsDrawnOverTheStateImage)
{
    WriteImage("img/fore.png", 4, 4, kGreen);
    button.SetAttribute(L"foreimage", L"file='img/fore.png' dest='0,0,4,4'");
    Paint(button);
    // The dest puts the fore image at the button's top-left 4 x 4 pixels, over the grey state
    // image, which still shows at (20,20).
    EXPECT_EQ(At(kButtonRect.left + 1, kButtonRect.top + 1), kGreen);
    EXPECT_EQ(At(kButtonRect.left + 10, kButtonRect.top + 10), kGrey);
}

TEST_F(ButtonTest, FiveStatusImageCutsFiveSlicesInItsOwnOrder)
{
    // Slices: normal grey, pushed blue, hot yellow, focused green, disabled red.
    const uint32_t colours[5] = {kGrey, kBlue, kYellow, kGreen, kRed};
    auto strip = plat::CBitmap::CreateDib(50, -6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 50; ++x)
            strip->Row(y)[x] = colours[x / 10];
    strip->MarkDirty();
    ASSERT_TRUE(strip->SaveToPng(m_folder.Child("img/five.png")));
    // The strip takes the place of the separate images from SetUp. Its slices go normal, pushed,
    // hot, focused, disabled.
    button.SetAttribute(L"fivestatusimage", L"img\\five.png");
    EXPECT_EQ(Shown(), kGrey);
    Send(EventMouseEnter);
    EXPECT_EQ(Shown(), kYellow);
    Send(EventButtonDown);
    EXPECT_EQ(Shown(), kBlue);
    Send(EventButtonUp);
    Send(EventMouseLeave, kOutside);
    // Focus comes after the pointer has left, so neither hot nor pushed is active when the focused
    // slice is checked.
    Send(EventSetFocus);
    EXPECT_EQ(Shown(), kGreen);
    button.SetEnabled(false);
    EXPECT_EQ(Shown(), kRed);
}

TEST_F(ButtonTest, FloatingButtonWithoutSizeTakesOneSliceOfAFiveStatusImage)
{
    WriteImage("img/strip.png", 100, 20, kGrey);
    CButtonUI floating;
    floating.AttachManager(&m_manager, nullptr, false);
    floating.SetAttribute(L"float", L"true");
    floating.SetAttribute(L"fivestatusimage", L"img/strip.png");
    // A floating button with no size takes one fifth of the strip's width and its full height: 100
    // / 5 = 20 wide and 20 high.
    EXPECT_EQ(floating.GetFixedWidth(), 20);
    EXPECT_EQ(floating.GetFixedHeight(), 20);
}

TEST_F(ButtonTest, FadeCrossesFromNormalToHotOnTimerElevenAndBack)
{
    // With a fade delta of 100, the alpha starts at 255 on entering, drops by 100 per fade tick
    // and stops at 0: 155, 55, 0.
    button.SetAttribute(L"fadedelta", L"100");
    Send(EventMouseEnter);
    const auto tick = [&] {
        ControlEvent timer = Event(EventTimer);
        timer.wParam = CButtonUI::kFadeTimerId;
        button.HandleEvent(timer);
        return button.GetFadeAlpha();
    };
    EXPECT_EQ(tick(), 155);
    // Half way the hot image lies over the normal one.
    const uint32_t mixed = Shown();
    EXPECT_NE(mixed, kGrey);
    EXPECT_NE(mixed, kYellow);
    EXPECT_EQ(tick(), 55);
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(Shown(), kYellow);
    Send(EventMouseLeave, kOutside);
    // After leaving, the alpha climbs back by the same delta and is clamped at 255: 100, 200, 255.
    EXPECT_EQ(tick(), 100);
    EXPECT_EQ(tick(), 200);
    EXPECT_EQ(tick(), 255);
    EXPECT_EQ(Shown(), kGrey);
    // Other timers are the control's "timer" notification.
    ControlEvent other = Event(EventTimer);
    // A timer id other than the fade timer is passed on as a notification.
    other.wParam = 5;
    button.HandleEvent(other);
    EXPECT_EQ(m_log.Types(), std::vector<std::wstring>{L"timer"});
}

TEST_F(ButtonTest, ContextMenuSendsMenuOnlyWhenEnabledForIt)
{
    Send(EventContextMenu);
    EXPECT_TRUE(m_log.Types().empty());
    button.SetAttribute(L"menu", L"true");
    Send(EventContextMenu);
    EXPECT_EQ(m_log.Types(), std::vector<std::wstring>{L"menu"});
}

TEST_F(ButtonTest, MouseEventsOfAButtonThatIsNotMouseEnabledGoNowhereWithoutParent)
{
    // With mouse input off, the button neither presses nor clicks, and with no parent there is no
    // control to hand the events to.
    button.SetMouseEnabled(false);
    Send(EventButtonDown);
    Send(EventButtonUp);
    EXPECT_EQ(button.GetButtonState(), 0u);
    EXPECT_TRUE(m_log.Types().empty());
}

TEST_F(ButtonTest, SetCursorShowsTheHand)
{
    Send(EventSetCursor);
    EXPECT_EQ(plat::GetCursor(), plat::kIDC_Hand);
    // Puts the arrow back so the hand cursor does not carry over into later tests.
    plat::SetCursor(plat::kIDC_Arrow);
}

} // namespace
