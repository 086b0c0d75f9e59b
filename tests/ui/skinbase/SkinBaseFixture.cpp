/*
 * Fixture setup gives each test fresh shared resources and its own resource folder. A message-box
 * responder records requests and answers OK, and a failure-exit hook records exit codes instead of
 * ending the process.
 */
#include "SkinBaseFixture.h"

#include "unit/ui/ResourceTestSupport.h"

// fontconfig keeps its parsed configuration for the life of the process on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads this list and does not report leaks from libfontconfig.
    return "leak:libfontconfig.so\n";
}

namespace skinbasetest {

void SkinBaseTest::SetUp()
{
    restest::ResetSharedResources();
    SkinUI::CWindowManagerUI::SetResourceFolder(m_dir.WPath().c_str());
    // The lock guards both recorded lists; Boxes and Exits copy them under it.
    plat::test::SetMessageBoxResponder([this](const plat::MessageBoxRequest& request) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_boxes.push_back(request);
        return plat::kID_Ok;
    });
    SkinUI::test::SetSkinFailureExit([this](int exitCode) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_exits.push_back(exitCode);
    });
}

void SkinBaseTest::TearDown()
{
    // Hooks are cleared before resources are reset.
    SkinUI::test::SetSkinFailureExit({});
    plat::test::SetMessageBoxResponder({});
    plat::test::ResetInput();
    restest::ResetSharedResources();
}

std::vector<plat::MessageBoxRequest> SkinBaseTest::Boxes()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_boxes;
}

std::vector<int> SkinBaseTest::Exits()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_exits;
}

std::vector<plat::WParam> SkinBaseTest::TakeCloses(plat::WindowHandle window)
{
    std::vector<plat::WParam> closes;
    plat::Msg msg;
    // Removes WM_CLOSE messages one by one until none is left, without dispatching them, so the
    // window stays alive.
    while (plat::PeekMessage(msg, window, plat::kWM_Close, plat::kWM_Close, plat::kPM_Remove))
        closes.push_back(msg.wParam);
    return closes;
}

} // namespace skinbasetest
