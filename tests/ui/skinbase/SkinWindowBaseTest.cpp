/*
 * Tests the skinned window base through CTestSkinWnd. It covers building the skin into the window
 * manager, sizing the window from it and removing the native caption. It also checks hit tests,
 * Escape handling, close and minimize buttons, non-client messages, min-max info, round corners
 * and each skin source kind. The fixture's hooks record message boxes and exit codes, so a failing
 * skin is observed without ending the run. Hit tests need the root laid out first, and key and
 * button tests read the WM_CLOSE messages left in the queue.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkinBaseFixture.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "ui/control/Control.h"
#include "ui/core/SkinWindowBase.h"
#include "ui/core/WindowManager.h"
#include "unit/ui/ResourceTestSupport.h"

namespace {

using skinbasetest::CTestSkinWnd;
using SkinUI::CControlUI;
using SkinUI::CWindowManagerUI;

// A title bar of logo, link text and close button over a label and an empty area; the top 290 rows
// drag the window and a 4-pixel border resizes it.
constexpr const wchar_t* kChromeSkin = L"<Window size=\"650,360\" sizebox=\"4,4,4,4\" caption=\"0,0,0,290\" "
                                       L"mininfo=\"400,300\">"
                                       L"<VerticalLayout>"
                                       L"<HorizontalLayout height=\"40\">"
                                       L"<Control name=\"logo\" width=\"200\"/>"
                                       L"<Text name=\"link\" width=\"100\" text=\"link\"/>"
                                       L"<Control/>"
                                       L"<Option name=\"choice\" width=\"30\"/>"
                                       L"<Button name=\"closebtn\" width=\"30\"/>"
                                       L"</HorizontalLayout>"
                                       L"<Label name=\"title\" height=\"40\" text=\"title\"/>"
                                       L"<Control/>"
                                       L"</VerticalLayout></Window>";

// Same packing as the hit-test lParam; WM_SIZE below reuses it with width 200 and height 100,
// giving 0x006400C8.
plat::LParam PackPoint(int x, int y)
{
    return static_cast<plat::LParam>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                     static_cast<uint16_t>(x));
}

class SkinWindowBaseTest : public skinbasetest::SkinBaseTest
{
protected:
    // Lays the tree out over the client area the way the first paint does.
    static void LayOut(CTestSkinWnd& window)
    {
        plat::Rect client;
        ASSERT_TRUE(plat::GetClientRect(window.GetHWND(), client));
        CControlUI* root = window.Manager().GetRoot();
        ASSERT_NE(root, nullptr);
        root->SetRect(SkinUI::RectUI{client.left, client.top, client.right, client.bottom}, false);
    }

    static plat::LResult HitTest(CTestSkinWnd& window, int clientX, int clientY)
    {
        plat::Point point{clientX, clientY};
        plat::ClientToScreen(window.GetHWND(), point);
        // WM_NCHITTEST expects screen coordinates, so the client point is converted first.
        return window.SendMsg(plat::kWM_NcHitTest, 0, PackPoint(point.x, point.y));
    }

    static void PreTranslateKey(plat::WindowHandle window, unsigned key)
    {
        plat::Msg msg;
        msg.window = window;
        msg.message = plat::kWM_KeyDown;
        msg.wParam = key;
        // Goes through the manager's static pre-translation rather than the window procedure.
        CWindowManagerUI::PreTranslate(msg);
    }
};

TEST_F(SkinWindowBaseTest, SkinIsBuiltIntoTheManagerAndTheWindowTakesTheSkinsSize)
{
    CTestSkinWnd window(kChromeSkin);
    ASSERT_NE(window.CreateNative(nullptr, L"", plat::kWS_Popup, 0, 0, 0, 200, 100, 0), nullptr);

    // OnSkinReady runs once per successful build.
    EXPECT_EQ(window.skinReadyCalls, 1);
    ASSERT_NE(window.Manager().GetRoot(), nullptr);
    EXPECT_NE(window.Manager().ControlByName(L"closebtn"), nullptr);
    plat::Rect client;
    ASSERT_TRUE(plat::GetClientRect(window.GetHWND(), client));
    EXPECT_EQ(client.Width(), 650);
    EXPECT_EQ(client.Height(), 360);
    // A successful build shows no message box.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SkinWindowBaseTest, CreationTakesTheCaptionOffSoTheSkinDrawsTheWholeWindow)
{
    CTestSkinWnd window(kChromeSkin);
    // The checks read only the caption bits and the 0x06000000u bits of the resulting style.
    ASSERT_NE(window.CreateNative(nullptr, L"", 0x96C80000u, 0, 0, 0, 200, 100, 0), nullptr);
    const uint32_t style = plat::GetWindowStyle(window.GetHWND());
    EXPECT_EQ(style & plat::kWS_Caption, 0u);
    EXPECT_EQ(style & 0x06000000u, 0x06000000u);
    // With the caption bits cleared the platform draws no native frame.
    EXPECT_FALSE(plat::test::HasNativeFrame(window.GetHWND()));
}

TEST_F(SkinWindowBaseTest, RootNotNamedWindowBuildsItsControlsButAppliesNoWindowAttributes)
{
    // The root element is Page, not Window, so size and caption are ignored: the client keeps 200
    // x 100 and the caption area stays empty, while the Control still becomes the root.
    CTestSkinWnd window(L"<Page size=\"300,200\" caption=\"0,0,0,50\"><Control name=\"only\"/></Page>");
    ASSERT_NE(window.CreateNative(nullptr, L"", plat::kWS_Popup, 0, 0, 0, 200, 100, 0), nullptr);

    ASSERT_NE(window.Manager().GetRoot(), nullptr);
    EXPECT_EQ(window.Manager().GetRoot()->GetName().ToStdWString(), L"only");
    plat::Rect client;
    ASSERT_TRUE(plat::GetClientRect(window.GetHWND(), client));
    EXPECT_EQ(client.Width(), 200);
    EXPECT_EQ(client.Height(), 100);
    EXPECT_EQ(window.Manager().GetCaptionArea(), SkinUI::RectUI{});
}

struct HitCase
{
    const char* where;
    int x;
    int y;
    plat::LResult code;
};

class HitTestTest : public SkinWindowBaseTest, public ::testing::WithParamInterface<HitCase>
{
};

TEST_P(HitTestTest, CaptionDragsExceptOverButtonsOptionsAndTextsAndTheBorderResizes)
{
    const HitCase& c = GetParam();
    CTestSkinWnd window(kChromeSkin);
    ASSERT_NE(window.Create(), nullptr);
    LayOut(window);

    EXPECT_EQ(HitTest(window, c.x, c.y), c.code) << c.where;
}

// Traces on the 650 x 360 layout: the top row is 40 high, with logo x 0-199, link text 200-299, a
// filler control 300-589, option 590-619 and close 620-649, and the label fills y 40-79. Plain
// controls and the label drag, while text, option and button answer client. y = 300 lies past the
// caption's 290 rows. Points within 4 pixels of an edge resize, so 648 is in 646-649, and corners
// take both edges.
INSTANTIATE_TEST_SUITE_P(Points, HitTestTest,
                         ::testing::Values(HitCase{"logo", 100, 20, plat::kHT_Caption},
                                           HitCase{"link text", 250, 20, plat::kHT_Client},
                                           HitCase{"option", 605, 20, plat::kHT_Client},
                                           HitCase{"close button", 635, 20, plat::kHT_Client},
                                           HitCase{"label", 325, 60, plat::kHT_Caption},
                                           HitCase{"empty area in the caption", 325, 200, plat::kHT_Caption},
                                           HitCase{"below the caption", 325, 300, plat::kHT_Client},
                                           HitCase{"left border", 3, 100, plat::kHT_Left},
                                           HitCase{"right border", 648, 100, plat::kHT_Right},
                                           HitCase{"top border", 325, 2, plat::kHT_Top},
                                           HitCase{"bottom border", 325, 358, plat::kHT_Bottom},
                                           HitCase{"top-left corner", 1, 1, plat::kHT_TopLeft},
                                           HitCase{"top-right corner", 648, 1, plat::kHT_TopRight},
                                           HitCase{"bottom-left corner", 1, 358, plat::kHT_BottomLeft},
                                           HitCase{"bottom-right corner", 648, 358, plat::kHT_BottomRight}));

TEST_F(SkinWindowBaseTest, EscapeClosesTheWindowWithOneWhileEnterDoesNothing)
{
    CTestSkinWnd window(kChromeSkin);
    ASSERT_NE(window.Create(), nullptr);

    // Return is let through, so nothing is queued.
    PreTranslateKey(window.GetHWND(), plat::kVK_Return);
    EXPECT_TRUE(TakeCloses(window.GetHWND()).empty());

    PreTranslateKey(window.GetHWND(), plat::kVK_Escape);
    // Escape posts one WM_CLOSE whose wParam is 1.
    EXPECT_EQ(TakeCloses(window.GetHWND()), std::vector<plat::WParam>{1});
}

struct ModalKeyCase
{
    unsigned key;
    plat::WParam loopResult;
};

class ModalKeyTest : public SkinWindowBaseTest, public ::testing::WithParamInterface<ModalKeyCase>
{
};

TEST_P(ModalKeyTest, EscapeTypedIntoTheWindowEndsItsModalLoopWithOneAndEnterDoesNot)
{
    CTestSkinWnd window(kChromeSkin);
    ASSERT_NE(window.Create(), nullptr);
    plat::ShowWindow(window.GetHWND(), plat::kSW_ShowNormal);
    plat::SetFocus(window.GetHWND());

    // The window is shown and focused first so the injected key reaches it while the modal loop
    // runs.
    plat::test::InjectKey(GetParam().key, true);
    plat::test::InjectKey(GetParam().key, false);
    // Behind the keys, so the loop ends with 99 only when the key closed nothing.
    window.PostMsg(CTestSkinWnd::kPostFallbackClose);

    // RunModal answers the wParam of the WM_CLOSE that ended it: 1 from Escape, or
    // kFallbackCloseCode when Return closed nothing.
    EXPECT_EQ(window.RunModal(), GetParam().loopResult);
}

INSTANTIATE_TEST_SUITE_P(Keys, ModalKeyTest,
                         ::testing::Values(ModalKeyCase{plat::kVK_Escape, 1},
                                           ModalKeyCase{plat::kVK_Return, CTestSkinWnd::kFallbackCloseCode}));

TEST_F(SkinWindowBaseTest, DefaultKeyFilterLeavesKeysUnclaimed)
{
    CTestSkinWnd window(kChromeSkin);
    ASSERT_NE(window.Create(), nullptr);

    for (plat::WParam key :
         {plat::WParam{plat::kVK_Escape}, plat::WParam{plat::kVK_Return}, plat::WParam{'A'}}) {
        bool handled = false;
        // The window's own handler claims none of these keys; Escape acts only in pre-translation,
        // as the earlier test shows.
        window.MessageHandler(plat::kWM_KeyDown, key, 0, handled);
        EXPECT_FALSE(handled) << key;
    }
    // Drops any WM_CLOSE still queued for the window.
    TakeCloses(window.GetHWND());
}

TEST_F(SkinWindowBaseTest, CloseButtonClickClosesWithOneAndMinimizeButtonMinimizes)
{
    CTestSkinWnd window(L"<Window><HorizontalLayout><Button name=\"closebtn\"/><Button name=\"minbtn\"/>"
                        L"<Button name=\"other\"/></HorizontalLayout></Window>");
    ASSERT_NE(window.Create(), nullptr);
    // Shown without activation so minimizing acts on a visible window.
    plat::ShowWindow(window.GetHWND(), plat::kSW_ShowNoActivate);

    SkinUI::NotifyMessage click;
    click.type = L"click";
    click.sender = window.Manager().ControlByName(L"other");
    // A click from a button with another name neither closes nor minimizes.
    window.Notify(click);
    EXPECT_TRUE(TakeCloses(window.GetHWND()).empty());
    EXPECT_FALSE(plat::IsIconic(window.GetHWND()));

    click.sender = window.Manager().ControlByName(L"closebtn");
    window.Notify(click);
    // A click from closebtn posts exactly one WM_CLOSE with wParam 1.
    EXPECT_EQ(TakeCloses(window.GetHWND()), std::vector<plat::WParam>{1});

    click.sender = window.Manager().ControlByName(L"minbtn");
    window.Notify(click);
    EXPECT_TRUE(plat::IsIconic(window.GetHWND()));
}

TEST_F(SkinWindowBaseTest, SystemCloseCommandSendsTheCloseThatDestroysTheWindow)
{
    CTestSkinWnd window(kChromeSkin);
    ASSERT_NE(window.Create(), nullptr);
    plat::WindowHandle handle = window.GetHWND();

    // The close is sent, not posted: by the time SendMsg returns, the native window is gone and
    // the object's handle is cleared.
    EXPECT_EQ(window.SendMsg(plat::kWM_SysCommand, plat::kSC_Close, 0), 0);
    EXPECT_FALSE(plat::IsWindow(handle));
    EXPECT_EQ(window.GetHWND(), nullptr);
}

TEST_F(SkinWindowBaseTest, NonClientActivationAndPaintDrawNoFrame)
{
    CTestSkinWnd window(kChromeSkin);
    ASSERT_NE(window.Create(), nullptr);

    // NcActivate answers 1 when deactivating and 0 when activating; NcPaint answers 0.
    EXPECT_EQ(window.SendMsg(plat::kWM_NcActivate, 0, 0), 1);
    EXPECT_EQ(window.SendMsg(plat::kWM_NcActivate, 1, 0), 0);
    EXPECT_EQ(window.SendMsg(plat::kWM_NcPaint, 0, 0), 0);
    plat::Rect proposed{10, 20, 30, 40};
    // The proposed rectangle comes back unchanged (right stays 30), so the client area covers the
    // whole window.
    EXPECT_EQ(window.SendMsg(plat::kWM_NcCalcSize, 1, reinterpret_cast<plat::LParam>(&proposed)), 0);
    EXPECT_EQ(proposed.right, 30);
}

TEST_F(SkinWindowBaseTest, MinMaxInfoTakesTheWorkAreaAndTheSkinsMinimumSize)
{
    CTestSkinWnd window(kChromeSkin);
    ASSERT_NE(window.Create(), nullptr);
    plat::Rect work;
    ASSERT_TRUE(plat::GetMonitorWorkArea(window.GetHWND(), work));

    plat::MinMaxInfo info;
    // minTrackSize comes from the skin's mininfo 400,300, while maximum size and position come
    // from the monitor's work area.
    window.SendMsg(plat::kWM_GetMinMaxInfo, 0, reinterpret_cast<plat::LParam>(&info));

    EXPECT_EQ(info.minTrackSize.x, 400);
    EXPECT_EQ(info.minTrackSize.y, 300);
    EXPECT_EQ(info.maxTrackSize.x, work.Width());
    EXPECT_EQ(info.maxTrackSize.y, work.Height());
    EXPECT_EQ(info.maxPosition.x, work.left);
    EXPECT_EQ(info.maxPosition.y, work.top);
}

TEST_F(SkinWindowBaseTest, RoundCornersCutTheWindowToARoundedRectangleOneLargerThanTheWindow)
{
    CTestSkinWnd window(L"<Window size=\"200,100\" roundcorner=\"8,8\"><Control/></Window>");
    ASSERT_NE(window.Create(), nullptr);
    // Sending WM_SIZE with 200 x 100 is what applies the round corners.
    window.SendMsg(plat::kWM_Size, 0, PackPoint(200, 100));

    plat::CRegion region;
    ASSERT_TRUE(plat::GetWindowRegion(window.GetHWND(), region));
    // The region is one pixel wider and taller than the window, 201 x 101 for 200 x 100, with 8 x
    // 8 corner ellipses.
    EXPECT_EQ(region, plat::CRegion::RoundRect(0, 0, 201, 101, 8, 8));
}

TEST_F(SkinWindowBaseTest, SkinThatFailsToBuildShowsTheOwnerlessStopBoxAndEndsTheProcessWithOne)
{
    // One missing file and one skin with an unknown element; both count as build failures.
    for (const wchar_t* skin : {L"missing.xml", L"<Window><Unknown/></Window>"}) {
        SCOPED_TRACE(SkinUI::CStringUI(skin).ToUtf8());
        CTestSkinWnd window(skin);

        // Create answers null for a skin that fails to build.
        EXPECT_EQ(window.Create(), nullptr);

        EXPECT_EQ(window.skinReadyCalls, 0);
        // Each failure records one box and one exit together; the exit hook keeps the process
        // running for the next skin.
        EXPECT_EQ(Exits().size(), Boxes().size());
    }
    const std::vector<plat::MessageBoxRequest> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const plat::MessageBoxRequest& box : boxes) {
        // Each box has no owner window, the SkinUI caption, the given text and the stop icon, and
        // each exit code is 1.
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.text, L"加载资源文件失败");
        EXPECT_EQ(box.caption, L"SkinUI");
        EXPECT_EQ(box.flags, plat::kMB_IconStop);
    }
    EXPECT_EQ(Exits(), (std::vector<int>{1, 1}));
}

TEST_F(SkinWindowBaseTest, MissingArchiveResourceLeavesTheWindowEmptyWithoutAnyMessage)
{
    // No archive resource is attached in this test.
    CTestSkinWnd window(L"main.xml", SkinUI::SkinFromArchiveResource);

    ASSERT_NE(window.Create(), nullptr);

    // A missing archive resource is not a build failure: the window exists without a root and no
    // box or exit is recorded.
    EXPECT_EQ(window.Manager().GetRoot(), nullptr);
    EXPECT_EQ(window.skinReadyCalls, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Exits().empty());
}

// Writes a program file carrying the given resources and makes it the toolkit's program instance.
void UseProgramWithResources(const sktest::TempDir& dir, const std::vector<plat::Resource>& resources)
{
    // The resources are attached to a byte string, written out as a file and loaded as a module; a
    // failed ASSERT here only returns from the helper.
    std::string program = "program bytes";
    ASSERT_TRUE(plat::AttachResources(program, resources));
    dir.WriteFile("program", program);
    plat::ModuleHandle module = plat::LoadResourceModule(dir.WChild("program"));
    ASSERT_NE(module, nullptr);
    CWindowManagerUI::SetProgramInstance(module);
}

TEST_F(SkinWindowBaseTest, ArchiveResourceSkinAndItsIncludesAreReadFromTheResourceArchive)
{
    const std::string archive = restest::MakeZip(
        m_dir, {{"main.xml", "<Window><VerticalLayout name=\"root\"><Include source=\"page.xml\"/>"
                             "</VerticalLayout></Window>"},
                {"page.xml", "<Window><Label name=\"from_archive\"/></Window>"}});
    // Type ZIPRES and number 104 match SkinResourceId, so this is the archive the window reads.
    UseProgramWithResources(m_dir, {{plat::ResourceId(L"ZIPRES"), plat::ResourceId(uint16_t{104}), archive}});
    // A loose main.xml in the folder must lose to the archive's, which the root name checks.
    m_dir.WriteFile("main.xml", "<Window><Label name=\"loose\"/></Window>");
    CTestSkinWnd window(L"main.xml", SkinUI::SkinFromArchiveResource);

    ASSERT_NE(window.Create(), nullptr);

    EXPECT_EQ(window.skinReadyCalls, 1);
    // An archive read from memory is reported under the name "membuffer".
    EXPECT_EQ(CWindowManagerUI::SkinArchiveName().ToStdWString(), L"membuffer");
    ASSERT_NE(window.Manager().GetRoot(), nullptr);
    EXPECT_EQ(window.Manager().GetRoot()->GetName().ToStdWString(), L"root");
    // page.xml is included from the same archive.
    EXPECT_NE(window.Manager().ControlByName(L"from_archive"), nullptr);
}

TEST_F(SkinWindowBaseTest, ResourceSkinIsReadAsXmlResourceNamedByTheSkinFilesNumber)
{
    UseProgramWithResources(m_dir, {{plat::ResourceId(L"xml"), plat::ResourceId(uint16_t{300}),
                                     "<Window><Label name=\"from_resource\"/></Window>"}});
    // With SkinFromResource the skin file text "300" is the number of a resource of type xml.
    CTestSkinWnd window(L"300", SkinUI::SkinFromResource);

    ASSERT_NE(window.Create(), nullptr);

    ASSERT_NE(window.Manager().GetRoot(), nullptr);
    EXPECT_EQ(window.Manager().GetRoot()->GetName().ToStdWString(), L"from_resource");
}

TEST_F(SkinWindowBaseTest, ArchiveFileSkinIsReadFromTheArchiveInTheResourceFolder)
{
    // skin.zip matches SkinArchiveFile and sits in the fixture's resource folder; the loose
    // main.xml is ignored.
    m_dir.WriteFile("skin.zip",
                    restest::MakeZip(m_dir, {{"main.xml", "<Window><Label name=\"zipped\"/></Window>"}}));
    m_dir.WriteFile("main.xml", "<Window><Label name=\"loose\"/></Window>");
    CTestSkinWnd window(L"main.xml", SkinUI::SkinFromArchiveFile);

    ASSERT_NE(window.Create(), nullptr);

    ASSERT_NE(window.Manager().GetRoot(), nullptr);
    EXPECT_EQ(window.Manager().GetRoot()->GetName().ToStdWString(), L"zipped");
}

TEST_F(SkinWindowBaseTest, WindowDestroyedWithItsObjectLeavesNoWindowBehind)
{
    plat::WindowHandle handle = nullptr;
    {
        CTestSkinWnd window(kChromeSkin);
        handle = window.Create();
        ASSERT_NE(handle, nullptr);
    }
    // Destroying the object also destroys its native window.
    EXPECT_FALSE(plat::IsWindow(handle));
}

} // namespace
