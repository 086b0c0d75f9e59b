/*
 * Checks that minimise and restore through ShowWindow are reported as size messages, and that a
 * repeated minimise reports nothing new.
 */
#include "WindowFixture.h"

namespace wintest {
namespace {

using namespace plat;

class WindowStateTest : public WindowTest
{
};

TEST_F(WindowStateTest, MinimisingAndRestoringAreToldThroughTheSizeMessage)
{
    const WindowHandle window = MakeWindow(120, 90);
    ShowWindow(window, kSW_ShowNoActivate);
    CRecorder::Get().Clear();
    ShowWindow(window, kSW_Minimize);
    ShowWindow(window, kSW_Minimize);
    ShowWindow(window, kSW_Restore);
    const auto sizes = CRecorder::Get().Of(kWM_Size);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].wParam, WParam{kSIZE_Minimized});
    // A minimised window reports a zero size.
    EXPECT_EQ(sizes[0].lParam, 0);
    EXPECT_EQ(sizes[1].wParam, WParam{kSIZE_Restored});
    // Restore reports the client size again, height high and width low: (90 << 16) | 120.
    EXPECT_EQ(sizes[1].lParam, (90 << 16) | 120);
}

} // namespace
} // namespace wintest
