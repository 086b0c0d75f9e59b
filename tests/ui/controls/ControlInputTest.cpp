/*
 * End-to-end tests that drive a real popup window with injected mouse and key input, pump its
 * queue and read back the presented frame. Hit testing, capture, focus and painting therefore all
 * run through the window manager. SetUp builds a white root with a floating button and check box,
 * then pumps twice so the first tab stop gets focus, then clears the log. TearDown undoes the
 * clock, input and resource-folder changes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ControlsFixture.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "ui/control/Button.h"
#include "ui/control/CheckBox.h"
#include "ui/control/Container.h"

namespace {

using namespace ctltest;

// A 200 x 100 window with a button at (10,10)-(90,40) and a check box at (110,10)-(130,40), both with
// one-colour images.
class ControlInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        plat::test::UseManualClock(true);
        plat::test::ResetInput();
        m_previousFolder = CWindowManagerUI::ResourceFolder();
        // The previous folder is restored in TearDown. The images are written at the folder's top
        // level, so the attributes name them without a subfolder.
        CWindowManagerUI::SetResourceFolder(m_folder.WPath().c_str());
        WriteImage(m_folder.Child("normal.png"), 4, 4, kGrey);
        WriteImage(m_folder.Child("hot.png"), 4, 4, kYellow);
        WriteImage(m_folder.Child("pushed.png"), 4, 4, kBlue);
        WriteImage(m_folder.Child("disabled.png"), 4, 4, kRed);
        WriteImage(m_folder.Child("checked.png"), 14, 14, kGreen);
        WriteImage(m_folder.Child("unchecked.png"), 14, 14, kBlack);

        m_host = std::make_unique<CHostWindow>();
        // Creates a 200 x 100 popup at (20,20). If creation fails, ASSERT_NE leaves SetUp early,
        // and TearDown copes by checking both m_host and the window handle.
        ASSERT_NE(m_host->CreateNative(nullptr, L"controls", plat::kWS_Popup, 0, 20, 20, 200, 100, 0),
                  nullptr);
        CWindowManagerUI& manager = m_host->manager;
        manager.SetDefaultFont(L"DejaVu Sans", 14, false, false, false, false);
        auto* root = new CContainerUI();
        root->SetAttribute(L"bkcolor", L"#FFFFFFFF");
        m_button = Floating<CButtonUI>(L"10,10,90,40");
        m_button->SetAttributeList(
            L"normalimage=\"normal.png\" hotimage=\"hot.png\" pushedimage=\"pushed.png\" "
            L"disabledimage=\"disabled.png\"");
        m_box = Floating<CCheckBoxUI>(L"110,10,130,40");
        m_box->SetAttributeList(L"selectedimage=\"file='checked.png' dest='0,8,14,22'\" "
                                L"normalimage=\"file='unchecked.png' dest='0,8,14,22'\"");
        root->AddChild(m_button);
        root->AddChild(m_box);
        ASSERT_TRUE(manager.SetRootControl(root));
        manager.AddNotifySink(&m_log);
        m_host->ShowNative(true, true);
        Pump();
        // The first pass lays out before it can focus the first tab stop; the second one does.
        plat::InvalidateRect(m_host->GetHWND(), nullptr, false);
        Pump();
        // Drops the notifications from creation and focusing, so each test sees only its own.
        m_log.Clear();
    }

    void TearDown() override
    {
        if (m_host) {
            m_host->manager.RemoveNotifySink(&m_log);
            if (m_host->GetHWND() != nullptr)
                plat::DestroyWindow(m_host->GetHWND());
        }
        m_host.reset();
        CWindowManagerUI::SetResourceFolder(m_previousFolder.GetData());
        plat::test::ResetInput();
        plat::test::UseManualClock(false);
    }

    void Pump()
    {
        plat::Msg msg;
        // The guard caps a pass at 10000 messages, so a queue that keeps refilling cannot hang the
        // test. A true result from PreTranslate means the manager consumed the message.
        for (int guard = 0; guard < 10000 && plat::PeekMessage(msg, nullptr, 0, 0, plat::kPM_Remove);
             ++guard) {
            if (CWindowManagerUI::PreTranslate(msg))
                continue;
            plat::TranslateMessage(msg);
            plat::DispatchMessage(msg);
        }
    }
    void Move(int x, int y)
    {
        plat::test::InjectMouseMove(m_host->GetHWND(), x, y);
        Pump();
    }
    void Button(bool down, int x, int y)
    {
        plat::test::InjectMouseButton(m_host->GetHWND(), plat::kVK_LButton, down, x, y);
        Pump();
    }
    void Press(unsigned key)
    {
        plat::test::InjectKey(key, true);
        Pump();
        plat::test::InjectKey(key, false);
        Pump();
    }
    uint32_t Shown(int x, int y)
    {
        // Pumps first, so pending paints reach the presented frame before the pixel is read.
        Pump();
        return plat::test::CapturePresentedFrame(m_host->GetHWND())->Pixel(x, y);
    }

    sktest::TempDir m_folder;
    CStringUI m_previousFolder;
    std::unique_ptr<CHostWindow> m_host;
    CButtonUI* m_button = nullptr;
    CCheckBoxUI* m_box = nullptr;
    CNotifyLog m_log;
};

TEST_F(ControlInputTest, HoverPressAndReleaseOverAButtonShowTheirImagesAndClick)
{
    EXPECT_EQ(Shown(50, 25), kGrey);
    Move(50, 25);
    EXPECT_EQ(Shown(50, 25), kYellow);
    Button(true, 50, 25);
    EXPECT_EQ(Shown(50, 25), kBlue);
    Button(false, 50, 25);
    EXPECT_EQ(Shown(50, 25), kYellow);
    EXPECT_EQ(m_log.Types(), std::vector<std::wstring>{L"click"});
    // (180,80) is on neither control.
    Move(180, 80);
    EXPECT_EQ(Shown(50, 25), kGrey);
}

TEST_F(ControlInputTest, ReleasingOutsideAPressedButtonSendsNoClick)
{
    Move(50, 25);
    Button(true, 50, 25);
    Move(180, 80);
    // While the press is captured and the pointer is outside, the button paints its hot image, not
    // the normal one; moving back in shows pushed again.
    EXPECT_EQ(Shown(50, 25), kYellow);
    Move(50, 25);
    EXPECT_EQ(Shown(50, 25), kBlue);
    Move(180, 80);
    Button(false, 180, 80);
    EXPECT_TRUE(m_log.Types().empty());
    EXPECT_EQ(m_button->GetButtonState() & (StatePushed | StateCaptured), 0u);
}

TEST_F(ControlInputTest, SpaceAndReturnClickTheFocusedButton)
{
    // Focus is set directly and pumped, so its repaint and notifications are handled before the
    // keys arrive.
    m_host->manager.SetFocusedControl(m_button);
    Pump();
    Press(plat::kVK_Space);

    Press(plat::kVK_Return);
    EXPECT_EQ(m_log.Types(), (std::vector<std::wstring>{L"click", L"click"}));
}

TEST_F(ControlInputTest, DisabledButtonIgnoresHoverAndPressesAndShowsItsDisabledImage)
{
    m_button->SetEnabled(false);
    Move(50, 25);
    Button(true, 50, 25);
    EXPECT_EQ(Shown(50, 25), kRed);
    Button(false, 50, 25);
    EXPECT_TRUE(m_log.Types().empty());
}

TEST_F(ControlInputTest, ClickingTheCheckBoxSendsClickThenSelectChangedAndShowsTheTick)
{
    EXPECT_EQ(Shown(117, 25), kBlack);
    Move(120, 25);
    Button(true, 120, 25);
    Button(false, 120, 25);
    EXPECT_EQ(m_log.Types(), (std::vector<std::wstring>{L"click", L"selectchanged"}));
    // (117,25) lies inside the tick image, which spans y 18 to 31; (117,12) lies above it.
    EXPECT_EQ(Shown(117, 25), kGreen);
    // Only the box is drawn: the control's other pixels keep the background.
    EXPECT_EQ(Shown(117, 12), kWhite);
}

} // namespace
