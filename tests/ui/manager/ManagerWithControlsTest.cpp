/*
 * Runs the manager with the toolkit's vertical layout and buttons instead of probes, driving them
 * only through injected mouse and key input. The vertical layout gives each 40-high button the
 * full 200 width, stacked from the top. Clicks are read back as click notes in the fixture's
 * journal.
 */
#include "ManagerFixture.h"

#include "ui/control/Button.h"
#include "ui/control/VerticalLayout.h"

namespace mgrtest {
namespace {

using namespace SkinUI;

// The manager with the toolkit's own layout and buttons, as the skin builds them.
class ManagerWithControlsTest : public ManagerTest
{
protected:
    // Each button gets a fixed height of 40 and is appended, so the nth button, counting from
    // zero, starts at y = 40 times n.
    CButtonUI* AddButton(CVerticalLayoutUI& layout, const wchar_t* name)
    {
        auto* button = new CButtonUI();
        button->SetAttribute(L"name", name);
        button->SetAttribute(L"height", L"40");
        layout.AddChild(button);
        return button;
    }
    std::vector<NoteRecord> Clicks() const
    {
        std::vector<NoteRecord> clicks;
        for (const auto& note : m_journal.notes)
            if (note.type == L"click")
                clicks.push_back(note);
        return clicks;
    }
};

// Press and release at (50,60) both fall inside cancel, {0,40,200,80}, giving one click from
// cancel and moving focus there. Tab from that last button wraps focus back to install.
TEST_F(ManagerWithControlsTest, AClickOnAButtonIsNotifiedAndTabMovesToTheNextButton)
{
    CreateHost(200, 100);
    auto* root = new CVerticalLayoutUI();
    CButtonUI* install = AddButton(*root, L"install");
    CButtonUI* cancel = AddButton(*root, L"cancel");
    ASSERT_TRUE(Manager().SetRootControl(root));
    Pump();
    EXPECT_EQ(Manager().ControlByName(L"install"), install);
    EXPECT_EQ(install->GetRect(), (RectUI{0, 0, 200, 40}));
    EXPECT_EQ(cancel->GetRect(), (RectUI{0, 40, 200, 80}));
    EXPECT_EQ(Manager().FocusedControl(), install);

    plat::test::InjectMouseMove(Window(), 50, 60);
    plat::test::InjectMouseButton(Window(), plat::kVK_LButton, true, 50, 60);
    plat::test::InjectMouseButton(Window(), plat::kVK_LButton, false, 50, 60);
    Pump();
    ASSERT_EQ(Clicks().size(), 1u);
    EXPECT_EQ(Clicks()[0].sender, cancel);
    EXPECT_EQ(Manager().FocusedControl(), cancel);

    plat::test::InjectKey(plat::kVK_Tab, true);
    plat::test::InjectKey(plat::kVK_Tab, false);
    Pump();
    EXPECT_EQ(Manager().FocusedControl(), install);
}

// The press at y 20 is inside install, {0,0,200,40}, but the release at y 90 is outside it, so no
// click note is raised.
TEST_F(ManagerWithControlsTest, ReleasingTheButtonOutsideItIsNoClick)
{
    CreateHost(200, 100);
    auto* root = new CVerticalLayoutUI();
    AddButton(*root, L"install");
    ASSERT_TRUE(Manager().SetRootControl(root));
    Pump();
    plat::test::InjectMouseMove(Window(), 50, 20);
    plat::test::InjectMouseButton(Window(), plat::kVK_LButton, true, 50, 20);
    plat::test::InjectMouseMove(Window(), 50, 90);
    plat::test::InjectMouseButton(Window(), plat::kVK_LButton, false, 50, 90);
    Pump();
    EXPECT_TRUE(Clicks().empty());
}

} // namespace
} // namespace mgrtest
