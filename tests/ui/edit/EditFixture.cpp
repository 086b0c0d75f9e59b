/*
 * Implements the edittest fixture: a host window whose messages reach its CWindowManagerUI first,
 * a notify sink that logs every notification, and input helpers built on plat::test injection.
 * SetUp builds a root holding an edit, a button and a panel with a second edit. It shows the
 * window and ends with no focused control and an empty log; TearDown unhooks and destroys in
 * reverse. Every input helper injects and then calls Pump, so each effect has been dispatched by
 * the time it returns.
 */
#include "EditFixture.h"

#include "platform/System.h"
#include "platform/TextInput.h"

// fontconfig and SDL keep process-long data on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads this newline-separated list of "leak:" patterns and ignores leaks whose
    // stacks pass through those libraries.
    return "leak:libfontconfig.so\nleak:libSDL2\n";
}

namespace edittest {

plat::LResult CHostWindow::OnMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam)
{
    // Binding at creation gives the manager its window before any later message reaches
    // HandleWindowMessage.
    if (message == plat::kWM_Create)
        manager.BindWindow(GetHWND(), L"edit-test");
    plat::LResult result = 0;
    // The manager sees each message first; only messages it does not handle go to the base window.
    if (manager.HandleWindowMessage(message, wParam, lParam, result))
        return result;
    return CWindowWnd::OnMessage(message, wParam, lParam);
}

void CNotifyLog::Notify(const NotifyMessage& msg)
{
    // The sender's text is copied now, so tests see it as it was at notification time; a null
    // sender records empty text.
    entries.push_back({msg.type.ToStdWString(), msg.sender,
                       msg.sender ? msg.sender->GetText().ToStdWString() : std::wstring()});
    // The handler runs after the entry is stored, so anything it triggers is logged later.
    if (handler)
        handler(msg);
}

std::vector<std::wstring> CNotifyLog::TypesFrom(const CControlUI* sender) const
{
    std::vector<std::wstring> types;
    for (const Entry& entry : entries)
        if (entry.sender == sender)
            types.push_back(entry.type);
    return types;
}

int CNotifyLog::Count(const std::wstring& type) const
{
    int count = 0;
    for (const Entry& entry : entries)
        count += entry.type == type;
    return count;
}

namespace {
template <typename T> T* Floating(const wchar_t* pos)
{
    auto* control = new T();
    control->SetAttribute(L"float", L"true");
    // pos is left,top,right,bottom, as in the fixture's edit at "10,10,210,42".
    control->SetAttribute(L"pos", pos);
    return control;
}
} // namespace

void EditTest::SetUp()
{
    // Switches the platform to its manual test clock and clears input state; TearDown undoes both.
    plat::test::UseManualClock(true);
    plat::test::ResetInput();
    // HostAsksForDoubleClicks is virtual, so a derived fixture can choose the window class with
    // the double-click style.
    m_host = std::make_unique<CHostWindow>(HostAsksForDoubleClicks());
    ASSERT_NE(m_host->CreateNative(nullptr, L"edit test", plat::kWS_Popup, 0, 20, 20, 320, 160, 0), nullptr);
    m_manager = &m_host->manager;
    // A fixed font keeps editor heights and Positions the same from run to run.
    m_manager->SetDefaultFont(L"DejaVu Sans", 14, false, false, false, false);

    m_root = new CContainerUI();
    m_edit = Floating<CEditUI>(L"10,10,210,42");
    m_edit->SetName(L"edit");
    m_button = Floating<CButtonUI>(L"10,60,110,92");
    m_button->SetName(L"button");
    m_panel = Floating<CContainerUI>(L"220,10,310,150");
    m_panelEdit = Floating<CEditUI>(L"4,4,84,36");
    m_panel->AddChild(m_panelEdit);
    m_root->AddChild(m_edit);
    m_root->AddChild(m_button);
    m_root->AddChild(m_panel);
    ASSERT_TRUE(m_manager->SetRootControl(m_root));
    m_manager->AddNotifySink(&m_log);
    m_host->ShowNative(true, true);
    Pump();
    // The window focuses its first tab stop at the paint after the first layout; start from no focus.
    plat::InvalidateRect(m_host->GetHWND(), nullptr, false);
    Pump();
    // Drops the focus the first paint gave, so every test starts with none.
    m_manager->SetFocusedControl(nullptr);
    Pump();
    // Notifications raised during setup are discarded.
    m_log.Clear();
}

void EditTest::TearDown()
{
    // The handler is cleared first, since it may capture the test object.
    m_log.handler = nullptr;
    // m_manager stays null if SetUp stopped before it was assigned.
    if (m_manager != nullptr)
        m_manager->RemoveNotifySink(&m_log);
    // A test may already have destroyed the host window.
    if (m_host && m_host->GetHWND() != nullptr)
        plat::DestroyWindow(m_host->GetHWND());
    m_host.reset();
    plat::test::ResetInput();
    plat::test::UseManualClock(false);
}

void EditTest::Pump()
{
    plat::Msg msg;
    // The guard stops after 10000 messages, so a message that keeps requeuing cannot hang a test.
    for (int guard = 0; guard < 10000 && plat::PeekMessage(msg, nullptr, 0, 0, plat::kPM_Remove); ++guard) {
        // Messages the window manager pre-translates are neither translated nor dispatched.
        if (CWindowManagerUI::PreTranslate(msg))
            continue;
        plat::TranslateMessage(msg);
        plat::DispatchMessage(msg);
    }
}

void EditTest::Type(const std::wstring& text)
{
    plat::test::InjectText(text);
    Pump();
}

void EditTest::Press(unsigned key)
{
    plat::test::InjectKey(key, true);
    Pump();
    plat::test::InjectKey(key, false);
    Pump();
}

void EditTest::Chord(unsigned modifier, unsigned key)
{
    // Both keys go down before one Pump, so the key is handled while the modifier is held.
    plat::test::InjectKey(modifier, true);
    plat::test::InjectKey(key, true);
    Pump();
    // The keys are released in reverse order of pressing.
    plat::test::InjectKey(key, false);
    plat::test::InjectKey(modifier, false);
    Pump();
}

void EditTest::Click(int x, int y)
{
    // The pointer moves to (x,y) before the button goes down and up there.
    plat::test::InjectMouseMove(m_host->GetHWND(), x, y);
    plat::test::InjectMouseButton(m_host->GetHWND(), plat::kVK_LButton, true, x, y);
    plat::test::InjectMouseButton(m_host->GetHWND(), plat::kVK_LButton, false, x, y);
    Pump();
}

void EditTest::Focus(CControlUI* control)
{
    m_manager->SetFocusedControl(control);
    Pump();
}

std::unique_ptr<plat::CBitmap> EditTest::Frame()
{
    Pump();
    return plat::test::CapturePresentedFrame(m_host->GetHWND());
}

std::vector<int> EditTest::Positions(const std::wstring& text)
{
    auto dc = plat::CDeviceContext::CreateMemory();
    dc->SelectFont(m_manager->FontById(-1));
    // The leading 0 is the caret before the first character: "ab" gives {0, x after a, x after b}.
    std::vector<int> positions{0};
    for (int x : dc->GetTextCaretPositions(text))
        positions.push_back(x);
    return positions;
}

plat::Rect EditTest::EditorRect(CEditUI* edit) const
{
    plat::Rect rect;
    // When GetWindowRect fails, as it does once the editor is closed, the result is an empty
    // rectangle.
    if (!plat::GetWindowRect(edit->GetNativeHandle(), rect))
        return {};
    // Converts the top-left corner from screen to host client coordinates and keeps the width and
    // height.
    plat::Point topLeft{rect.left, rect.top};
    plat::ScreenToClient(m_host->GetHWND(), topLeft);
    return plat::Rect{topLeft.x, topLeft.y, topLeft.x + rect.Width(), topLeft.y + rect.Height()};
}

} // namespace edittest
