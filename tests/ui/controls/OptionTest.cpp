/*
 * Tests COptionUI and its CCheckBoxUI subclass through the ControlTest fixture, with notifications
 * collected in m_log. It covers the order of click and selectchanged on a click, how disabled
 * boxes behave, group exclusivity through the manager's group lists, and membership across
 * SetGroup, destruction and late attaching. It also covers which images and colours a selected
 * option paints, and the class and interface names. MakeBox and BoxColour copy the skin's licence
 * box, so the colour sampled inside the image dest shows whether the checked or unchecked image
 * was drawn.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "ui/control/CheckBox.h"
#include "ui/control/Option.h"

namespace {

using namespace ctltest;

using Types = std::vector<std::wstring>;

class OptionTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // Blue means the checked image was drawn and grey the unchecked one.
        WriteImage("img/checked.png", 14, 14, kBlue);
        WriteImage("img/unchecked.png", 14, 14, kGrey);
    }

    // Like the skin's licence box: a 14 x 14 box at 0,8 inside the control.
    void MakeBox(CCheckBoxUI& box, const RectUI& rect)
    {
        Place(box, rect);
        box.SetAttribute(L"selectedimage", L"file='img/checked.png' dest='0,8,14,22'");
        box.SetAttribute(L"normalimage", L"file='img/unchecked.png' dest='0,8,14,22'");
    }

    // A press and release in the middle of the control.
    void Click(CControlUI& control)
    {
        const RectUI& r = control.GetRect();
        const PointUI middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ControlEvent down = Event(EventButtonDown, middle);
        control.HandleEvent(down);
        ControlEvent up = Event(EventButtonUp, middle);
        control.HandleEvent(up);
    }

    uint32_t BoxColour(CControlUI& box)
    {
        Paint(box);
        // Samples the centre of the dest 0,8 to 14,22: column 7, row 15 inside the control.
        return At(box.GetRect().left + 7, box.GetRect().top + 15);
    }
};

// Each click toggles the box and logs click, then selectchanged, in that order.
TEST_F(OptionTest, ClickingACheckBoxSendsClickThenSelectChangedAndShowsTheSelectedImage)
{
    CCheckBoxUI box;
    MakeBox(box, {0, 0, 20, 30});
    EXPECT_EQ(BoxColour(box), kGrey);
    Click(box);
    EXPECT_EQ(m_log.Types(), (Types{L"click", L"selectchanged"}));
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(BoxColour(box), kBlue);
    m_log.Clear();
    Click(box);
    EXPECT_EQ(m_log.Types(), (Types{L"click", L"selectchanged"}));
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ(BoxColour(box), kGrey);
}

TEST_F(OptionTest, DisabledCheckBoxIgnoresClicksAndKeepsItsSelectedImage)
{
    CCheckBoxUI box;
    MakeBox(box, {0, 0, 20, 30});
    box.SetChecked(true);
    m_log.Clear();
    box.SetEnabled(false);
    // Disabling leaves the selected state as the box's only state bit, so the checked image is
    // still drawn.
    EXPECT_EQ(box.GetButtonState(), unsigned{StateSelected});
    Click(box);
    EXPECT_TRUE(m_log.Types().empty());
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(BoxColour(box), kBlue);
}

// Only the newly selected option notifies: a's deselection is silent.
TEST_F(OptionTest, SelectingAGroupedOptionDeselectsTheOthersAndOnlyItNotifies)
{
    COptionUI a, b, c;
    for (COptionUI* option : {&a, &b, &c}) {
        option->SetAttribute(L"group", L"tabs");
        Place(*option, {0, 0, 20, 20});
    }
    a.SetSelected(true);
    m_log.Clear();
    b.SetSelected(true);
    EXPECT_FALSE(a.IsSelected());
    EXPECT_TRUE(b.IsSelected());
    EXPECT_FALSE(c.IsSelected());
    ASSERT_EQ(m_log.Types(), Types{L"selectchanged"});
    EXPECT_EQ(m_log.entries[0].sender, &b);
}

// Clicking an option that is already selected keeps it selected and logs only click.
TEST_F(OptionTest, ClickingTheSelectedGroupedOptionSendsOnlyClick)
{
    COptionUI a, b;
    for (COptionUI* option : {&a, &b}) {
        option->SetAttribute(L"group", L"tabs");
        Place(*option, {0, 0, 20, 20});
    }
    Click(a);
    EXPECT_EQ(m_log.Types(), (Types{L"click", L"selectchanged"}));
    m_log.Clear();
    Click(a);
    EXPECT_EQ(m_log.Types(), Types{L"click"});
    EXPECT_TRUE(a.IsSelected());
}

// The first call is silent because notify is false. The second call notifies the change, and the
// third changes nothing, so it logs nothing. An ungrouped box can be deselected.
TEST_F(OptionTest, DeselectingWithoutNotifyIsSilentAndUngroupedOptionsReportBothWays)
{
    CCheckBoxUI box;
    Place(box, {0, 0, 20, 20});
    box.SetSelected(true, false);
    box.SetSelected(false, true);
    box.SetSelected(false, true);
    EXPECT_EQ(m_log.Types(), Types{L"selectchanged"});
}

// Groups are created on first join and removed when their last member leaves, whether it leaves by
// SetGroup, by a null group or by destruction; GroupMembers then returns nullptr.
TEST_F(OptionTest, GroupMembershipFollowsSetGroupAndDestruction)
{
    auto a = std::make_unique<COptionUI>();
    COptionUI b;
    Place(*a, {0, 0, 20, 20});
    Place(b, {0, 0, 20, 20});
    a->SetGroup(L"one");
    b.SetGroup(L"one");
    ASSERT_NE(m_manager.GroupMembers(L"one"), nullptr);
    EXPECT_EQ(m_manager.GroupMembers(L"one")->GetSize(), 2);
    b.SetGroup(L"two");
    EXPECT_EQ(m_manager.GroupMembers(L"one")->GetSize(), 1);
    EXPECT_EQ(m_manager.GroupMembers(L"two")->GetSize(), 1);
    a.reset();
    EXPECT_EQ(m_manager.GroupMembers(L"one"), nullptr);
    b.SetGroup(nullptr);
    EXPECT_TRUE(b.GetGroup().IsEmpty());
    EXPECT_EQ(m_manager.GroupMembers(L"two"), nullptr);
}

// Setting the group only records the name. Joining happens only when AttachManager runs with its
// last argument true, and from then on selecting b deselects a.
TEST_F(OptionTest, AnOptionGivenItsGroupBeforeAttachingJoinsWhenAttachedWithInitialisation)
{
    COptionUI a, b;
    a.SetAttribute(L"group", L"late");
    b.SetAttribute(L"group", L"late");
    a.AttachManager(&m_manager, nullptr, false);
    EXPECT_EQ(m_manager.GroupMembers(L"late"), nullptr);
    a.AttachManager(&m_manager, nullptr, true);
    b.AttachManager(&m_manager, nullptr, true);
    ASSERT_NE(m_manager.GroupMembers(L"late"), nullptr);
    EXPECT_EQ(m_manager.GroupMembers(L"late")->GetSize(), 2);
    a.SetSelected(true);
    b.SetSelected(true);
    EXPECT_FALSE(a.IsSelected());
}

// While the mouse is down, neither the pushed image nor the pushed text colour is used: the normal
// grey image stays at 2,2 and no red ink appears.
TEST_F(OptionTest, OptionsHaveNoPushedLookAndUseTheSelectedTextColour)
{
    COptionUI option;
    Place(option, {0, 0, 80, 30});
    option.SetAttribute(L"normalimage", L"img\\unchecked.png");
    option.SetAttribute(L"pushedimage", L"img\\checked.png");
    option.SetAttribute(L"text", L"WWW");
    option.SetAttribute(L"textcolor", L"#FF000000");
    option.SetAttribute(L"pushedtextcolor", L"#FFFF0000");
    option.SetAttribute(L"selectedtextcolor", L"#FF00FF00");
    ControlEvent down = Event(EventButtonDown, {40, 15});
    option.HandleEvent(down);
    Paint(option);
    EXPECT_EQ(At(2, 2), kGrey);
    EXPECT_FALSE(HasInkOf(kRed, {0, 0, 80, 30}));
    ControlEvent up = Event(EventButtonUp, {40, 15});
    option.HandleEvent(up);
    ASSERT_TRUE(option.IsSelected());
    // With the normal image cleared, the text can be sampled, and it is drawn in the selected text
    // colour.
    option.SetAttribute(L"normalimage", L"");
    Paint(option);
    EXPECT_TRUE(HasInkOf(kGreen, {0, 0, 80, 30}));
}

// With no selected image, the selected back colour fills the control, and the fore image is still
// drawn over it at 0,0 to 4,4.
TEST_F(OptionTest, SelectedBackColourStandsInForAMissingSelectedImage)
{
    COptionUI option;
    Place(option, {0, 0, 40, 20});
    option.SetAttribute(L"selectedbkcolor", L"#FFFF0000");
    option.SetAttribute(L"selected", L"true");
    WriteImage("img/fore.png", 4, 4, kGreen);
    option.SetAttribute(L"foreimage", L"file='img/fore.png' dest='0,0,4,4'");
    Paint(option);
    EXPECT_EQ(At(20, 10), kRed);
    EXPECT_EQ(At(1, 1), kGreen);
}

// A check box answers as CheckBox, Option and Button; a plain option does not answer as CheckBox.
TEST_F(OptionTest, ClassNamesAndInterfaces)
{
    CCheckBoxUI box;
    EXPECT_EQ(box.GetClassName(), L"CheckBox");
    EXPECT_EQ(box.FindInterface(L"CheckBox"), &box);
    EXPECT_EQ(box.FindInterface(L"Option"), &box);
    EXPECT_EQ(box.FindInterface(L"Button"), &box);
    COptionUI option;
    EXPECT_EQ(option.GetClassName(), L"Option");
    EXPECT_EQ(option.FindInterface(L"CheckBox"), nullptr);
}

} // namespace
