/*
 * Tests the manager's bookkeeping apart from painting. It covers window attributes parsed from
 * name and value strings, the name map of installed controls, hit testing, option groups and
 * delayed deletion. It also covers key state bits, min-max limits and the reflection of native
 * child messages. Most tests call the manager directly and read its getters or the platform's
 * window state, pumping only where a step runs from the message loop.
 */
#include "ManagerFixture.h"

namespace mgrtest {
namespace {

using namespace SkinUI;

class ManagerTreeTest : public ManagerTest
{
};

// SIZE, SizeBox and LinkFontColor match whatever their case, but NOACTIVATE and LayeredOpacity do
// not: they are kept as custom attributes under the given spelling, leaving IsNoActivate false and
// opacity at 255. Number lists take commas or spaces, so mininfo -10 20 gives {-10,20}. A missing
// second number is zero, so maxinfo 800 gives {800,0}. Colours parse with or without a leading #.
TEST_F(ManagerTreeTest, WindowAttributesFollowTheirCaseRulesAndNumberLists)
{
    CreateHost(200, 100);
    CWindowManagerUI& manager = Manager();
    manager.ApplyWindowAttribute(L"SIZE", L"320,240");
    manager.ApplyWindowAttribute(L"NOACTIVATE", L"true");
    manager.ApplyWindowAttribute(L"SizeBox", L"1,2,3,4");
    manager.ApplyWindowAttribute(L"caption", L"0,0,0,290");
    manager.ApplyWindowAttribute(L"roundcorner", L"5,6");
    manager.ApplyWindowAttribute(L"mininfo", L"-10 20");
    manager.ApplyWindowAttribute(L"maxinfo", L"800");
    manager.ApplyWindowAttribute(L"showdirty", L"TRUE");
    manager.ApplyWindowAttribute(L"LayeredOpacity", L"30");
    manager.ApplyWindowAttribute(L"defaultfontcolor", L"#FF112233");
    manager.ApplyWindowAttribute(L"LinkFontColor", L"FF445566");

    plat::Rect client;
    plat::GetClientRect(Window(), client);
    EXPECT_EQ(client.Width(), 320);
    EXPECT_EQ(client.Height(), 240);
    EXPECT_EQ(manager.GetInitialSize(), (SizeUI{320, 240}));
    EXPECT_FALSE(manager.IsNoActivate());
    EXPECT_STREQ(manager.GetCustomWindowAttribute(L"NOACTIVATE"), L"true");
    EXPECT_EQ(manager.GetSizeBox(), (RectUI{1, 2, 3, 4}));
    EXPECT_EQ(manager.GetCaptionArea(), (RectUI{0, 0, 0, 290}));
    EXPECT_EQ(manager.GetRoundCorner(), (SizeUI{5, 6}));
    EXPECT_EQ(manager.GetMinTrackSize(), (SizeUI{-10, 20}));
    EXPECT_EQ(manager.GetMaxTrackSize(), (SizeUI{800, 0}));
    EXPECT_TRUE(manager.IsShowDirty());
    EXPECT_STREQ(manager.GetCustomWindowAttribute(L"LayeredOpacity"), L"30");
    EXPECT_EQ(manager.GetOpacity(), 255);
    EXPECT_EQ(manager.GetDefaultColor(DefaultColorKind::TextColor), 0xFF112233u);
    EXPECT_EQ(manager.GetDefaultColor(DefaultColorKind::LinkTextColor), 0xFF445566u);
}

// size 150 has no second number, so the client becomes 150 by 0.
TEST_F(ManagerTreeTest, ASizeWithOneNumberGivesThatWidthAndNoHeight)
{
    CreateHost(200, 100);
    Manager().ApplyWindowAttribute(L"size", L"150");
    plat::Rect client;
    plat::GetClientRect(Window(), client);
    EXPECT_EQ(client.Width(), 150);
    EXPECT_EQ(client.Height(), 0);
}

// Once a root is installed, size only updates the stored initial size to 300 by 300, and the
// client stays 200 wide.
TEST_F(ManagerTreeTest, TheSizeNoLongerResizesOnceARootIsInstalled)
{
    CreateHost(200, 100);
    Install(NewRoot());
    Manager().ApplyWindowAttribute(L"size", L"300,300");
    plat::Rect client;
    plat::GetClientRect(Window(), client);
    EXPECT_EQ(client.Width(), 200);
    EXPECT_EQ(Manager().GetInitialSize(), (SizeUI{300, 300}));
}

// An unknown name becomes a custom attribute where the first value wins. An empty value is not
// stored, so its lookup returns nullptr.
TEST_F(ManagerTreeTest, AnUnknownWindowAttributeGivenTwiceKeepsTheFirstValue)
{
    CreateHost();
    Manager().ApplyWindowAttribute(L"brand", L"first");
    Manager().ApplyWindowAttribute(L"brand", L"second");
    Manager().ApplyWindowAttribute(L"empty", L"");
    EXPECT_STREQ(Manager().GetCustomWindowAttribute(L"brand"), L"first");
    EXPECT_EQ(Manager().GetCustomWindowAttribute(L"empty"), nullptr);
}

// Renaming to a name another control holds fails and keeps both entries. Renaming to a free name
// moves the entry from a to c, and renaming to the current name succeeds. An empty name fails, and
// lookup is case sensitive, so C finds nothing. A control outside the installed tree cannot be
// renamed.
TEST_F(ManagerTreeTest, RenamingToANameAnotherControlHoldsFailsAndKeepsBothNames)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* a = root->Add(new CProbeControl(m_journal, L"a"), {0, 0, 10, 10});
    auto* b = root->Add(new CProbeControl(m_journal, L"b"), {10, 0, 20, 10});
    Install(root);
    EXPECT_FALSE(Manager().RenameControl(a, L"b"));
    EXPECT_EQ(a->GetName(), L"a");
    EXPECT_EQ(Manager().ControlByName(L"a"), a);
    EXPECT_EQ(Manager().ControlByName(L"b"), b);

    EXPECT_TRUE(Manager().RenameControl(a, L"c"));
    EXPECT_EQ(a->GetName(), L"c");
    EXPECT_EQ(Manager().ControlByName(L"c"), a);
    EXPECT_EQ(Manager().ControlByName(L"a"), nullptr);
    EXPECT_TRUE(Manager().RenameControl(a, L"c"));
    EXPECT_FALSE(Manager().RenameControl(a, L""));
    EXPECT_EQ(Manager().ControlByName(L"C"), nullptr);

    CProbeControl stranger(m_journal, L"stranger");
    EXPECT_FALSE(Manager().RenameControl(&stranger, L"free"));
}

// Where the two overlap, over, the child added later, wins. Hiding it exposes under, and a point
// covered by no child returns the root.
TEST_F(ManagerTreeTest, ControlAtPointFindsTheTopmostVisibleControl)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* under = root->Add(new CProbeControl(m_journal, L"under"), {0, 0, 100, 100});
    auto* over = root->Add(new CProbeControl(m_journal, L"over"), {50, 50, 100, 100});
    Install(root);
    Pump();
    EXPECT_EQ(Manager().ControlAtPoint({60, 60}), over);
    EXPECT_EQ(Manager().ControlAtPoint({10, 10}), under);
    over->SetVisible(false);
    EXPECT_EQ(Manager().ControlAtPoint({60, 60}), under);
    EXPECT_EQ(Manager().ControlAtPoint({150, 10}), root);
}

// A group is created by its first member. It refuses a repeated member, an empty group name and a
// null control, and disappears once its last member is removed.
TEST_F(ManagerTreeTest, OptionGroupsKeepEachMemberOnceAndVanishWhenEmpty)
{
    CreateHost();
    CProbeControl a(m_journal, L"a");
    CProbeControl b(m_journal, L"b");
    EXPECT_TRUE(Manager().AddGroupMember(L"lang", &a));
    EXPECT_FALSE(Manager().AddGroupMember(L"lang", &a));
    EXPECT_TRUE(Manager().AddGroupMember(L"lang", &b));
    EXPECT_FALSE(Manager().AddGroupMember(L"", &b));
    EXPECT_FALSE(Manager().AddGroupMember(L"lang", nullptr));
    ASSERT_NE(Manager().GroupMembers(L"lang"), nullptr);
    EXPECT_EQ(Manager().GroupMembers(L"lang")->GetSize(), 2);
    Manager().RemoveGroupMember(L"lang", &a);
    Manager().RemoveGroupMember(L"lang", &b);
    EXPECT_EQ(Manager().GroupMembers(L"lang"), nullptr);
}

// Handing the same control over twice still destroys it once, at the next pump rather than during
// the call.
TEST_F(ManagerTreeTest, AControlHandedOverTwiceForDeletionIsDestroyedOnce)
{
    CreateHost();
    Install(NewRoot());
    bool gone = false;
    auto* loose = new CProbeControl(m_journal, L"loose");
    loose->destroyed = &gone;
    Manager().AddDelayedDelete(loose);
    Manager().AddDelayedDelete(loose);
    EXPECT_FALSE(gone);
    Pump();
    EXPECT_TRUE(gone);
}

// Each case holds one key down and gives the bit expected while only that key is pressed. The key
// is released and pumped before the next case so the bits do not add up. The left mouse button
// alone gives 0x01.
TEST_F(ManagerTreeTest, TheKeyStateBitsFollowTheButtonsAndModifiers)
{
    struct Case
    {
        unsigned key;
        uint16_t bit;
    };
    const Case cases[] = {{plat::kVK_Shift, 0x04}, {plat::kVK_Control, 0x08}, {plat::kVK_Menu, 0x20}};
    CreateHost();
    for (const Case& c : cases) {
        plat::test::InjectKey(c.key, true);
        EXPECT_EQ(CWindowManagerUI::KeyStateBits(), c.bit) << c.key;
        plat::test::InjectKey(c.key, false);
        Pump();
    }
    plat::test::InjectMouseButton(Window(), plat::kVK_LButton, true, 5, 5);
    EXPECT_EQ(CWindowManagerUI::KeyStateBits(), 0x01);
    plat::test::InjectMouseButton(Window(), plat::kVK_LButton, false, 5, 5);
    Pump();
}

// Only positive limits overwrite the info: min width 100 and max height 500 replace their fields,
// while the zero min height and zero max width leave 2 and 3. The message is reported unhandled,
// so default processing still runs.
TEST_F(ManagerTreeTest, MinMaxInfoTakesOnlyTheLimitsAboveZero)
{
    CreateHost();
    Manager().SetMinTrackSize(100, 0);
    Manager().SetMaxTrackSize(0, 500);
    plat::MinMaxInfo info;
    info.minTrackSize = {1, 2};
    info.maxTrackSize = {3, 4};
    plat::LResult result = 0;
    EXPECT_FALSE(Manager().HandleWindowMessage(plat::kWM_GetMinMaxInfo, 0,
                                               reinterpret_cast<plat::LParam>(&info), result));
    EXPECT_EQ(info.minTrackSize.x, 100);
    EXPECT_EQ(info.minTrackSize.y, 2);
    EXPECT_EQ(info.maxTrackSize.x, 3);
    EXPECT_EQ(info.maxTrackSize.y, 500);
}

TEST_F(ManagerTreeTest, CommandsAndNotificationsAreReflectedToTheNativeControlThatSentThem)
{
    CreateHost();
    // Static because the window procedure is a lambda with no captures that still has to reach
    // this list; it is cleared first so an earlier run leaves nothing behind.
    static std::vector<plat::Uint> reflected;
    reflected.clear();
    plat::WindowClass childClass;
    childClass.name = L"ManagerTestChild";
    childClass.proc = [](plat::WindowHandle window, plat::Uint message, plat::WParam wParam,
                         plat::LParam lParam) -> plat::LResult {
        // Only messages at or above kReflectOffset are recorded and answered with 42, which tells
        // the manager's reflected copies apart from ordinary messages.
        if (message >= SkinUI::kReflectOffset) {
            reflected.push_back(message);
            return 42;
        }
        return plat::DefWindowProc(window, message, wParam, lParam);
    };
    plat::RegisterClass(childClass);
    plat::WindowHandle child = plat::CreateWindowEx(0, L"ManagerTestChild", L"", plat::kWS_Child, 0, 0, 10,
                                                    10, Window(), 0, nullptr);
    ASSERT_NE(child, nullptr);
    plat::NotifyHeader header{child, 1, 0};
    plat::NotifyHeader anonymous{};

    struct Case
    {
        plat::Uint message;
        plat::LParam lParam;
        bool handled;
        plat::LResult result;
    };
    // kWM_Command and kWM_CtlColorStatic naming the child in lParam, and kWM_Notify whose header
    // names it, are handled with the child's answer 42. kWM_Command with no window is left
    // unhandled. A notify header with no window is handled with result 0 and nothing is reflected.
    const Case cases[] = {
        {plat::kWM_Command, reinterpret_cast<plat::LParam>(child), true, 42},
        {plat::kWM_Command, 0, false, 0},
        {plat::kWM_CtlColorStatic, reinterpret_cast<plat::LParam>(child), true, 42},
        {plat::kWM_Notify, reinterpret_cast<plat::LParam>(&header), true, 42},
        {plat::kWM_Notify, reinterpret_cast<plat::LParam>(&anonymous), true, 0},
    };
    for (const Case& c : cases) {
        plat::LResult result = 0;
        EXPECT_EQ(Manager().HandleWindowMessage(c.message, 0, c.lParam, result), c.handled) << c.message;
        EXPECT_EQ(result, c.result) << c.message;
    }
    // Three reflected messages arrive, one each for the command, colour and named notify cases, in
    // that order.
    EXPECT_EQ(reflected, (std::vector<plat::Uint>{0x2111, 0x2138, 0x204E}));
}

} // namespace
} // namespace mgrtest
