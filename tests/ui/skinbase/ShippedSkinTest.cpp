/*
 * Builds the installer's shipped main.xml and its right-to-left variant from the source tree. It
 * checks the window size, resize border, caption area, tab pages and which points drag, resize or
 * click. SetUp replaces the fixture's temporary resource folder with the skin source folder.
 * LayOut gives the root the client rectangle before hit tests, which are sent in screen
 * coordinates.
 */
#include <gtest/gtest.h>

#include <string>

#include "SkinBaseFixture.h"
#include "ui/control/Control.h"
#include "ui/control/TabLayout.h"
#include "ui/core/WindowManager.h"

namespace {

using skinbasetest::CTestSkinWnd;
using SkinUI::CControlUI;
using SkinUI::CWindowManagerUI;
using SkinUI::RectUI;

// Packs a point as the hit-test lParam with x in the low 16 bits and y in the high 16; (2, 150)
// gives 0x00960002, and a negative x such as -1 wraps to 0xFFFF.
plat::LParam PackPoint(int x, int y)
{
    return static_cast<plat::LParam>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                     static_cast<uint16_t>(x));
}

// The installer's own skin files, read from the source tree (images are not needed to build it).
class ShippedSkinTest : public skinbasetest::SkinBaseTest,
                        public ::testing::WithParamInterface<const wchar_t*>
{
protected:
    void SetUp() override
    {
        // Base setup runs first so this folder overrides the per-test temporary one it sets.
        SkinBaseTest::SetUp();
        CWindowManagerUI::SetResourceFolder(SkinUI::CStringUI::FromUtf8(SK_SKIN_SOURCE_DIR).GetData());
    }

    static void LayOut(CTestSkinWnd& window)
    {
        plat::Rect client;
        ASSERT_TRUE(plat::GetClientRect(window.GetHWND(), client));
        // Controls get rectangles only once the root has one, and the hit tests below depend on
        // control positions.
        window.Manager().GetRoot()->SetRect(RectUI{client.left, client.top, client.right, client.bottom},
                                            false);
    }

    static plat::LResult HitTest(CTestSkinWnd& window, int x, int y)
    {
        plat::Point point{x, y};
        // WM_NCHITTEST takes screen coordinates, so the client point is converted before packing.
        plat::ClientToScreen(window.GetHWND(), point);
        return window.SendMsg(plat::kWM_NcHitTest, 0, PackPoint(point.x, point.y));
    }
};

TEST_P(ShippedSkinTest, SkinBuildsTheInstallerWindowWithItsDragAndResizeZones)
{
    CTestSkinWnd window(GetParam());
    // The 200 x 100 asked for is replaced by the skin's own size, hence the 650 x 360 checks.
    ASSERT_NE(window.Create(200, 100), nullptr);
    ASSERT_NE(window.Manager().GetRoot(), nullptr);
    plat::Rect client;
    ASSERT_TRUE(plat::GetClientRect(window.GetHWND(), client));
    EXPECT_EQ(client.Width(), 650);
    EXPECT_EQ(client.Height(), 360);
    EXPECT_EQ(window.Manager().GetSizeBox(), (RectUI{4, 4, 4, 4}));
    EXPECT_EQ(window.Manager().GetCaptionArea(), (RectUI{0, 0, 0, 290}));
    auto* tabs = dynamic_cast<SkinUI::CTabLayoutUI*>(window.Manager().ControlByName(L"switch"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->ChildCount(), 2);
    LayOut(window);

    CControlUI* close = window.Manager().ControlByName(L"closebtn");
    CControlUI* install = window.Manager().ControlByName(L"btn_install");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(install, nullptr);
    const RectUI closeRect = close->GetRect();
    const RectUI installRect = install->GetRect();
    // Button centres answer client even inside the caption area, so clicks reach the buttons.
    EXPECT_EQ(HitTest(window, (closeRect.left + closeRect.right) / 2, (closeRect.top + closeRect.bottom) / 2),
              plat::kHT_Client);
    EXPECT_EQ(HitTest(window, (installRect.left + installRect.right) / 2,
                      (installRect.top + installRect.bottom) / 2),
              plat::kHT_Client);
    // The product logo sits in the row 30 pixels above the install button's row, 52 pixels high.
    EXPECT_EQ(HitTest(window, 325, installRect.top - 30 - 26), plat::kHT_Caption);
    // x = 2 lies inside the 4-pixel size box on the left; x = 325 above is the middle of the
    // 650-pixel width, so both points hold in either direction.
    EXPECT_EQ(HitTest(window, 2, 150), plat::kHT_Left);

    // The installer window cannot be maximized from its skin.
    EXPECT_EQ(window.Manager().ControlByName(L"maxbtn"), nullptr);
    EXPECT_EQ(window.Manager().ControlByName(L"restorebtn"), nullptr);
}

// Each skin file runs the whole test once.
INSTANTIATE_TEST_SUITE_P(Directions, ShippedSkinTest, ::testing::Values(L"main.xml", L"main_rtl.xml"));

} // namespace
