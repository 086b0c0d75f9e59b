/*
 * Tests how a notify pump routes a notification through its message maps: first the entry matching
 * both type and sender name, otherwise the last entry with no control name, otherwise the base
 * class's map. Virtual windows hand a notification to another pump registered under a name.
 * CBasePump and CDerivedPump append a tag to calls from each handler, so a test reads which
 * handler ran. The derived map chains to the base one, while CEmptyPump declares no map at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/control/Control.h"
#include "ui/core/NotifyPump.h"

namespace {

using SkinUI::CControlUI;
using SkinUI::NotifyMessage;

// A base pump whose map holds empty-name entries before and after an exact one.
class CBasePump : public SkinUI::CNotifyPump
{
public:
    SKINUI_DECLARE_MESSAGE_MAP()

    void OnFirstAnyClick(const NotifyMessage&) { calls.push_back(L"first-any-click"); }
    void OnOkClick(const NotifyMessage&) { calls.push_back(L"ok-click"); }
    void OnLastAnyClick(const NotifyMessage&) { calls.push_back(L"last-any-click"); }
    void OnBaseSelect(const NotifyMessage&) { calls.push_back(L"base-select"); }
    // Registered under "params" with a two-argument signature, so the map passes it the
    // notification's wParam and lParam rather than the message, as the params test checks.
    void OnParams(uintptr_t wParam, intptr_t lParam)
    {
        calls.push_back(L"params");
        seenWParam = wParam;
        seenLParam = lParam;
    }

    // Handler tags in the order they ran; every dispatch test expects at most one entry here.
    std::vector<std::wstring> calls;
    uintptr_t seenWParam = 0;
    intptr_t seenLParam = 0;
};

// The cases below show the later empty-name click entry is the one taken, so OnFirstAnyClick never
// runs.
SKINUI_BEGIN_BASE_MESSAGE_MAP(CBasePump)
SKINUI_ON_MSGTYPE(L"click", OnFirstAnyClick)
SKINUI_ON_MSGTYPE_CTRNAME(L"click", L"okbtn", OnOkClick)
SKINUI_ON_MSGTYPE(L"click", OnLastAnyClick)
SKINUI_ON_MSGTYPE(L"select", OnBaseSelect)
SKINUI_ON_MSGTYPE(L"params", OnParams)
SKINUI_END_MESSAGE_MAP()

class CDerivedPump : public CBasePump
{
public:
    SKINUI_DECLARE_MESSAGE_MAP()

    void OnListSelect(const NotifyMessage&) { calls.push_back(L"derived-list-select"); }
};

// Chains to CBasePump's map, so a select the derived entry misses falls through to the base
// entries.
SKINUI_BEGIN_MESSAGE_MAP(CDerivedPump, CBasePump)
SKINUI_ON_MSGTYPE_CTRNAME(L"select", L"list", OnListSelect)
SKINUI_END_MESSAGE_MAP()

class CEmptyPump : public SkinUI::CNotifyPump
{
};

// One dispatch through CDerivedPump: type, optional sender name, expected return of DispatchToMaps
// and the single handler tag expected.
struct DispatchCase
{
    const wchar_t* type;
    const wchar_t* sender; // null: no sender
    bool handled;
    const wchar_t* call; // null: no handler ran
};

class DispatchToMapsTest : public ::testing::TestWithParam<DispatchCase>
{
};

TEST_P(DispatchToMapsTest, TakesTheExactEntryFirstThenTheLastEmptyNameEntryThenTheBaseMap)
{
    const DispatchCase& c = GetParam();
    CDerivedPump pump;
    CControlUI sender;
    NotifyMessage msg;
    msg.type = c.type;
    if (c.sender != nullptr) {
        sender.SetName(c.sender);
        msg.sender = &sender;
    }

    // The return says whether any map entry took the notification; a false return must come with
    // no handler run.
    EXPECT_EQ(pump.DispatchToMaps(msg), c.handled);
    if (c.call == nullptr)
        EXPECT_TRUE(pump.calls.empty());
    else
        EXPECT_EQ(pump.calls, std::vector<std::wstring>{c.call});
}

// Traces: click from okbtn meets the exact entry; click from any other sender or none takes the
// last empty-name click entry; "Click" matches no type because types compare exactly; select from
// list hits the derived entry, any other select falls to the base map.
INSTANTIATE_TEST_SUITE_P(
    Entries, DispatchToMapsTest,
    ::testing::Values(DispatchCase{L"click", L"okbtn", true, L"ok-click"},
                      DispatchCase{L"click", L"other", true, L"last-any-click"},
                      // Names compare exactly, so a different case is just another sender.
                      DispatchCase{L"click", L"OKBTN", true, L"last-any-click"},
                      DispatchCase{L"click", nullptr, true, L"last-any-click"},
                      DispatchCase{L"Click", L"okbtn", false, nullptr},
                      DispatchCase{L"select", L"list", true, L"derived-list-select"},
                      DispatchCase{L"select", L"other", true, L"base-select"},
                      DispatchCase{L"select", nullptr, true, L"base-select"},
                      DispatchCase{L"unknown", L"okbtn", false, nullptr}));

TEST(NotifyPumpTest, ParamsHandlerReceivesTheNotificationsWParamAndLParam)
{
    CBasePump pump;
    NotifyMessage msg;
    msg.type = L"params";
    msg.wParam = 0x1234;
    msg.lParam = -7;

    EXPECT_TRUE(pump.DispatchToMaps(msg));
    EXPECT_EQ(pump.seenWParam, 0x1234u);
    EXPECT_EQ(pump.seenLParam, -7);
}

TEST(NotifyPumpTest, PumpWithoutMapHandlesNothing)
{
    CEmptyPump pump;
    NotifyMessage msg;
    msg.type = L"click";
    EXPECT_FALSE(pump.DispatchToMaps(msg));
}

TEST(NotifyPumpTest, VirtualWindowNotificationsGoToThePumpOfThatNameIgnoringCase)
{
    CBasePump outer;
    CDerivedPump panel;
    // A second add under the same name returns false, so one name holds one pump.
    ASSERT_TRUE(outer.AddVirtualWindow(L"Panel", &panel));
    EXPECT_FALSE(outer.AddVirtualWindow(L"Panel", &panel));

    NotifyMessage msg;
    msg.type = L"click";
    // Registered as "Panel" but addressed as "panel", so the lookup ignores case; only the panel's
    // map runs and the outer pump records nothing.
    msg.virtualWindow = L"panel";
    outer.PumpNotification(msg);
    EXPECT_EQ(panel.calls, std::vector<std::wstring>{L"last-any-click"});
    EXPECT_TRUE(outer.calls.empty());
}

TEST(NotifyPumpTest, VirtualWindowThatHandlesNothingLeavesTheNotificationToTheOwnPump)
{
    CBasePump outer;
    CEmptyPump panel;
    ASSERT_TRUE(outer.AddVirtualWindow(L"panel", &panel));

    NotifyMessage msg;
    msg.type = L"select";
    msg.virtualWindow = L"panel";
    // The panel has no map and handles nothing, so the outer pump's own base map takes the select.
    outer.PumpNotification(msg);
    EXPECT_EQ(outer.calls, std::vector<std::wstring>{L"base-select"});

    // Removal succeeds once; removing the same name again returns false.
    EXPECT_TRUE(outer.RemoveVirtualWindow(L"panel"));
    EXPECT_FALSE(outer.RemoveVirtualWindow(L"panel"));
}

} // namespace
