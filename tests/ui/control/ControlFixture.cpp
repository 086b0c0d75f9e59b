/*
 * Implements the window fixture. SetUp switches the platform to a manual clock, registers the
 * window class (or reuses it), creates the window, binds a new window manager with the
 * notification log as a sink, installs a root control over the client area and clears the update
 * region. Attach records each control it makes, and Destroy removes a control from that record.
 * TearDown destroys the recorded controls, then the manager and then the window, drains the
 * message queue and turns the manual clock off.
 */
#include "ControlFixture.h"

#include <vector>

namespace controltest {

using namespace SkinUI;

namespace {

constexpr const wchar_t* kWindowClass = L"ControlTestWindow";

// Packs x into the low 16 bits and y into the high 16 bits; for example (3, -1) becomes
// 0xFFFF0003.
plat::LParam PointParam(int x, int y)
{
    return static_cast<plat::LParam>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                     static_cast<uint32_t>(x & 0xFFFF));
}

} // namespace

void ControlWindowTest::SetUp()
{
    plat::test::UseManualClock(true);
    plat::WindowClass windowClass;
    windowClass.name = kWindowClass;
    windowClass.proc = plat::DefWindowProc;
    const int registered = plat::RegisterClass(windowClass);
    // The class survives from one test to the next within the process, so an already registered
    // class also counts as success.
    ASSERT_TRUE(registered == plat::kError_ClassRegistered || registered == plat::kError_ClassAlreadyExists);
    m_window = plat::CreateWindowEx(0, kWindowClass, L"control test", plat::kWS_Popup, 0, 0, kWidth, kHeight,
                                    nullptr, 0, nullptr);
    ASSERT_NE(m_window, nullptr);
    m_manager = std::make_unique<CWindowManagerUI>();
    m_manager->BindWindow(m_window);
    m_manager->AddNotifySink(&m_log);
    m_root = new CControlUI;
    ASSERT_TRUE(m_manager->SetRootControl(m_root));
    m_root->SetRect({0, 0, kWidth, kHeight}, false);
    // Tests start with an empty update region, so any later update rectangle comes from the test
    // itself.
    Validate();
}

void ControlWindowTest::TearDown()
{
    // The controls are destroyed while the manager they are attached to still exists.
    for (CControlUI* control : m_attached)
        control->DestroySelf();
    m_attached.clear();
    m_manager.reset();
    if (m_window != nullptr)
        plat::DestroyWindow(m_window);
    plat::Msg msg;
    // Empties the queue so that no message left by this test reaches the next one.
    while (plat::PeekMessage(msg, nullptr, 0, 0, plat::kPM_Remove)) {
    }
    plat::test::UseManualClock(false);
}

CControlUI* ControlWindowTest::Attach(const RectUI& rect, CControlUI* parent)
{
    auto* control = new CControlUI;
    control->AttachManager(m_manager.get(), parent != nullptr ? parent : m_root, false);
    control->SetRect(rect, false);
    m_attached.push_back(control);
    return control;
}

void ControlWindowTest::Destroy(CControlUI* control)
{
    // Removed from the record so that TearDown does not destroy the control a second time.
    std::erase(m_attached, control);
    control->DestroySelf();
}

void ControlWindowTest::Validate()
{
    plat::ValidateRect(m_window, nullptr);
}

RectUI ControlWindowTest::UpdateRect() const
{
    plat::Rect rect;
    if (!plat::GetUpdateRect(m_window, rect))
        return {};
    return {rect.left, rect.top, rect.right, rect.bottom};
}

bool ControlWindowTest::HandleMouse(plat::Uint message, int x, int y)
{
    plat::LResult result = 0;
    return m_manager->HandleWindowMessage(message, 0, PointParam(x, y), result);
}

} // namespace controltest

// fontconfig keeps its parsed configuration for the life of the process on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    // The string follows LeakSanitizer's suppression syntax: it ignores leaks whose stack passes
    // through libfontconfig.so.
    return "leak:libfontconfig.so\n";
}
