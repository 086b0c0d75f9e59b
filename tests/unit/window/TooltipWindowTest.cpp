/*
 * Tests the tooltip control against an owner window that the fixture shows before each test. The
 * tooltip is a popup owned by that window, and each test drives it with messages about one tool.
 * The tool is keyed by the owner's handle and carries a text. The tests cover tracking display,
 * text updates, the hidden state when there is no tool or no text, and destruction together with
 * the owner.
 */
#include "WindowFixture.h"

namespace wintest {
namespace {

using namespace plat;

class TooltipWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        InitCommonControls();
        m_owner = MakeWindow(200, 100);
        ShowWindow(m_owner, kSW_ShowNormal);
        m_tip = CreateWindowEx(0, kTooltipClassName, L"",
                               uint32_t{kWS_Popup} | kTTS_AlwaysTip | kTTS_NoPrefix, kCW_UseDefault,
                               kCW_UseDefault, kCW_UseDefault, kCW_UseDefault, m_owner, 0, nullptr);
        ASSERT_NE(m_tip, nullptr);
        m_tool.flags = kTTF_IdIsHwnd;
        m_tool.window = m_owner;
        // With the id-is-handle flag, the tool id must be the owner's handle itself.
        m_tool.id = reinterpret_cast<uintptr_t>(m_owner);
        m_tool.text = L"Choose where the product goes";
    }
    // Every tool message takes the same tool record, so edits to m_tool reach the tip on the next
    // message.
    LParam Tool() { return reinterpret_cast<LParam>(&m_tool); }
    std::wstring Text()
    {
        std::wstring text;
        SendMessage(m_tip, kTTM_GetText, 0, reinterpret_cast<LParam>(&text));
        return text;
    }

    WindowHandle m_owner = nullptr;
    WindowHandle m_tip = nullptr;
    ToolInfo m_tool;
};

TEST_F(TooltipWindowTest, TrackingShowsTheToolTextBelowThePointWithoutTakingActivation)
{
    EXPECT_EQ(SendMessage(m_tip, kTTM_AddTool, 0, Tool()), 1);
    // The answer is the previous limit: -1 before any width is set, then 120 on the next call.
    EXPECT_EQ(SendMessage(m_tip, kTTM_SetMaxTipWidth, 0, 120), -1);
    EXPECT_EQ(SendMessage(m_tip, kTTM_SetMaxTipWidth, 0, 300), 120);
    EXPECT_EQ(SendMessage(m_tip, kTTM_IsShowing, 0, 0), 0);
    SendMessage(m_tip, kTTM_TrackActivate, 1, Tool());
    // The position packs y into the high word and x into the low word: y=300, x=400.
    SendMessage(m_tip, kTTM_TrackPosition, 0, static_cast<LParam>((300 << 16) | 400));
    EXPECT_EQ(SendMessage(m_tip, kTTM_IsShowing, 0, 0), 1);
    // Showing the tip must leave activation with the owner.
    EXPECT_EQ(GetActiveWindow(), m_owner);
    EXPECT_EQ(Text(), L"Choose where the product goes");
    Rect rect;
    ASSERT_TRUE(GetWindowRect(m_tip, rect));
    EXPECT_EQ(rect.left, 400);
    EXPECT_GT(rect.top, 300);
    EXPECT_GT(rect.Width(), 0);
    // Width stays within the 300 limit plus 8.
    EXPECT_LE(rect.Width(), 300 + 8);

    m_tool.text = L"Another text";
    SendMessage(m_tip, kTTM_SetToolInfo, 0, Tool());
    EXPECT_EQ(Text(), L"Another text");
    SendMessage(m_tip, kTTM_TrackActivate, 0, Tool());
    EXPECT_EQ(SendMessage(m_tip, kTTM_IsShowing, 0, 0), 0);
}

TEST_F(TooltipWindowTest, ATipWithoutAToolOrTextStaysHidden)
{
    // No tool has been added yet, so tracking shows nothing.
    SendMessage(m_tip, kTTM_TrackActivate, 1, Tool());
    EXPECT_EQ(SendMessage(m_tip, kTTM_IsShowing, 0, 0), 0);
    m_tool.text.clear();
    SendMessage(m_tip, kTTM_AddTool, 0, Tool());
    SendMessage(m_tip, kTTM_TrackActivate, 1, Tool());
    EXPECT_EQ(SendMessage(m_tip, kTTM_IsShowing, 0, 0), 0);
    EXPECT_EQ(SendMessage(m_tip, kTTM_GetDelayTime, kTTDT_Initial, 0), LResult{kTooltipInitialDelay});
}

TEST_F(TooltipWindowTest, TheTipGoesWithItsOwner)
{
    DestroyWindow(m_owner);
    EXPECT_FALSE(IsWindow(m_tip));
}

} // namespace
} // namespace wintest
