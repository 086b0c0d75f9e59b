/*
 * Tests the platform text-input state directly on two raw windows, a popup and its child, without
 * any edit control. Text input belongs to one window at a time, and the tests check which window
 * StartTextInput, SetTextInputArea and StopTextInput let change it. Injected compositions arrive
 * as messages that RecordingProc stores in g_compositions once Drain dispatches everything queued.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/TextInput.h"
#include "platform/Window.h"

namespace {

// Composition messages seen by RecordingProc since the last clear; cleared in SetUp and before
// each case.
std::vector<plat::Msg> g_compositions;

plat::LResult RecordingProc(plat::WindowHandle window, plat::Uint message, plat::WParam wParam,
                            plat::LParam lParam)
{
    if (message == plat::kWM_ImeComposition) {
        plat::Msg msg;
        msg.window = window;
        msg.message = message;
        g_compositions.push_back(msg);
        // Composition messages are consumed here; all others go to the default procedure.
        return 0;
    }
    return plat::DefWindowProc(window, message, wParam, lParam);
}

class TextInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        plat::test::ResetInput();
        g_compositions.clear();
        plat::WindowClass windowClass;
        windowClass.name = L"TextInputTestWindow";
        windowClass.proc = RecordingProc;
        plat::RegisterClass(windowClass);
        m_top = plat::CreateWindowEx(0, windowClass.name, L"top", plat::kWS_Popup, 30, 40, 200, 100, nullptr,
                                     0, nullptr);
        ASSERT_NE(m_top, nullptr);
        m_child = plat::CreateWindowEx(0, windowClass.name, L"", plat::kWS_Child, 20, 10, 80, 20, m_top, 0,
                                       nullptr);
        ASSERT_NE(m_child, nullptr);
        plat::ShowWindow(m_top, plat::kSW_ShowNormal);
    }
    void TearDown() override
    {
        // Releases text input from whichever window still holds it so the next test starts with
        // none.
        plat::StopTextInput(plat::TextInputWindow());
        plat::DestroyWindow(m_top);
        plat::test::ResetInput();
    }
    void Drain()
    {
        plat::Msg msg;
        while (plat::PeekMessage(msg, nullptr, 0, 0, plat::kPM_Remove))
            plat::DispatchMessage(msg);
    }

    plat::WindowHandle m_top = nullptr;
    plat::WindowHandle m_child = nullptr;
};

TEST_F(TextInputTest, TextInputBelongsToOneWindowUntilThatWindowStopsIt)
{
    ASSERT_TRUE(plat::StartTextInput(m_child, plat::Rect{5, 0, 6, 20}));
    EXPECT_EQ(plat::TextInputWindow(), m_child);
    EXPECT_EQ(plat::TextInputArea().left, 5);

    // Only the holding window may move the area; the popup's call is refused and the area stays at
    // 5.
    EXPECT_FALSE(plat::SetTextInputArea(m_top, plat::Rect{1, 1, 2, 2}));
    EXPECT_TRUE(plat::SetTextInputArea(m_child, plat::Rect{40, 0, 41, 20}));
    EXPECT_EQ(plat::TextInputArea().left, 40);

    plat::StopTextInput(m_top); // not the one that has it
    EXPECT_EQ(plat::TextInputWindow(), m_child);
    plat::StopTextInput(m_child);
    EXPECT_EQ(plat::TextInputWindow(), nullptr);
}

TEST_F(TextInputTest, ADestroyedWindowNoLongerHoldsTheTextInput)
{
    ASSERT_TRUE(plat::StartTextInput(m_child, plat::Rect{0, 0, 1, 20}));
    plat::DestroyWindow(m_child);
    EXPECT_EQ(plat::TextInputWindow(), nullptr);
}

TEST_F(TextInputTest, CompositionsReachTheFocusWindowWithTheCursorKeptInTheText)
{
    plat::SetFocus(m_child);
    struct Case
    {
        const wchar_t* text;
        int cursor;
        int expectedCursor;
    };
    // The cursor is clamped into the text: 9 in "ab" becomes 2, -3 becomes 0, and an empty
    // composition keeps 0.
    const Case cases[] = {{L"\u306b\u307b", 1, 1}, {L"ab", 9, 2}, {L"ab", -3, 0}, {L"", 0, 0}};
    for (const Case& c : cases) {
        g_compositions.clear();
        plat::test::InjectComposition(c.text, c.cursor);
        Drain();
        // Each injection sends exactly one message, to the focused child.
        ASSERT_EQ(g_compositions.size(), 1u);
        EXPECT_EQ(g_compositions[0].window, m_child);
        EXPECT_EQ(plat::GetComposition().text, c.text);
        EXPECT_EQ(plat::GetComposition().cursor, c.expectedCursor);
    }
}

} // namespace
