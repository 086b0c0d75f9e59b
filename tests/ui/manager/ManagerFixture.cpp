/*
 * Implements a test harness for window-manager tests. Probe controls and a probe box log every
 * event, paint and notification into one shared Journal. A host window routes its messages through
 * its own manager, and a gtest fixture creates that host and pumps its queue. Tests call
 * CreateHost, build a tree with NewRoot and Add, then Install it and Pump. TearDown destroys the
 * window, pumps and drains the queue, so no message carries into the next test.
 */
#include "ManagerFixture.h"

#include <algorithm>

namespace mgrtest {

// Returns copies in journal order, or an empty vector when no event of that kind was logged.
std::vector<EventRecord> Journal::Of(int kind) const
{
    std::vector<EventRecord> result;
    for (const auto& event : events)
        if (event.kind == kind)
            result.push_back(event);
    return result;
}

// Compares target pointers only and never dereferences control, so it can be asked about a control
// that has since been destroyed.
std::vector<int> Journal::KindsFor(const CControlUI* control, std::initializer_list<int> ignored) const
{
    std::vector<int> result;
    for (const auto& event : events) {
        if (event.target == control && std::find(ignored.begin(), ignored.end(), event.kind) == ignored.end())
            result.push_back(event.kind);
    }
    return result;
}

std::vector<CStringUI> Journal::NoteTypes() const
{
    std::vector<CStringUI> result;
    for (const auto& note : notes)
        result.push_back(note.type);
    return result;
}

CProbeControl::CProbeControl(Journal& journal, const wchar_t* name, unsigned flags, const wchar_t* className)
    : m_journal(journal), m_className(className), m_flags(flags)
{
    // m_name belongs to the base class, so it is assigned here rather than in the initialiser
    // list.
    m_name = name;
}

CProbeControl::~CProbeControl()
{
    // Lets a test learn of destruction through a flag it owns, without touching the freed control.
    if (destroyed)
        *destroyed = true;
}

CStringUI CProbeControl::GetAttribute(const wchar_t* name)
{
    // Answers wanttab from the wantsTab field; every other name falls through to the base.
    if (CStringUI(name) == L"wanttab")
        return wantsTab ? CStringUI(L"true") : CStringUI(L"false");
    return CControlUI::GetAttribute(name);
}

void CProbeControl::HandleEvent(ControlEvent& event)
{
    // Logged before the base handler runs, so records keep the order in which events arrived.
    m_journal.events.push_back({this, event.kind, event.sender, event.wParam, event.mousePoint});
    CControlUI::HandleEvent(event);
}

bool CProbeControl::PaintSelf(SkinUI::PaintDC dc, const RectUI& paintRect, CControlUI* stopControl)
{
    (void)stopControl;
    ++paints;
    ++m_journal.paints;
    RectUI area;
    // Fills only the part of the dirty rectangle inside the control; when Intersect finds no
    // overlap, nothing is drawn.
    if (area.Intersect(paintRect, m_itemRect))
        dc->FillSolidRect({area.left, area.top, area.right, area.bottom}, color & 0xFFFFFF);
    // Each of the first relayoutsWhilePainting paints asks for a relayout, so with 2, only the
    // first two paints request one. A control with no manager just paints.
    if (relayoutsWhilePainting > 0 && m_manager) {
        --relayoutsWhilePainting;
        m_manager->RequestRelayout();
    }
    return true;
}

bool CProbeControl::TryActivate()
{
    ++activations;
    return CControlUI::TryActivate();
}

CProbeBox::CProbeBox(Journal& journal, const wchar_t* name) : CProbeControl(journal, name, 0, L"Box")
{
    color = 0xFFFFFFFF;
}

CProbeBox::~CProbeBox()
{
    // The box owns its children, so a child destroyed elsewhere must be removed with Forget first,
    // or it would be destroyed again here.
    for (CControlUI* child : m_children)
        child->DestroySelf();
}

void CProbeBox::Forget(CControlUI* child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

void CProbeBox::AttachManager(SkinUI::CWindowManagerUI* manager, CControlUI* parent, bool init)
{
    CControlUI::AttachManager(manager, parent, init);
    for (CControlUI* child : m_children)
        child->AttachManager(manager, this, init);
}

void CProbeBox::SetRect(const RectUI& rect, bool invalidate)
{
    ++layouts;
    CControlUI::SetRect(rect, invalidate);
    for (CControlUI* child : m_children)
        child->SetRect(static_cast<CProbeControl*>(child)->placed, invalidate);
}

CControlUI* CProbeBox::FindControl(SkinUI::FindControlProc proc, void* data, uint32_t flags)
{
    using namespace SkinUI;
    if ((flags & FindVisible) && !IsVisible())
        return nullptr;
    if ((flags & FindEnabled) && !IsEnabled())
        return nullptr;
    // For hit-testing, data is a PointUI; a point outside this box rejects its whole subtree.
    if ((flags & FindHitTest) && !m_itemRect.Contains(*static_cast<const PointUI*>(data)))
        return nullptr;
    if ((flags & FindUpdateTest) && proc(this, data))
        return nullptr;
    if ((flags & FindMeFirst))
        if (CControlUI* found = proc(this, data))
            return found;
    // Children are searched last to first, so where children overlap, the one painted last (on
    // top) wins.
    if (flags & FindTopFirst) {
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
            if (CControlUI* found = (*it)->FindControl(proc, data, flags))
                return found;
    } else {
        for (CControlUI* child : m_children)
            if (CControlUI* found = child->FindControl(proc, data, flags))
                return found;
    }
    // Without FindMeFirst, the box is offered only when no child matched, so a child under the
    // point is preferred to its container.
    return (flags & FindMeFirst) ? nullptr : proc(this, data);
}

bool CProbeBox::PaintSelf(SkinUI::PaintDC dc, const RectUI& paintRect, CControlUI* stopControl)
{
    // The box paints its own background first so children draw over it. A hidden child is skipped,
    // and a child returning false ends the whole pass.
    CProbeControl::PaintSelf(dc, paintRect, stopControl);
    for (CControlUI* child : m_children)
        if (child->IsVisible() && !child->Paint(dc, paintRect, stopControl))
            return false;
    return true;
}

void CJournalSink::Notify(const SkinUI::NotifyMessage& msg)
{
    // Stamps the current paint count so a test can tell whether a notification came before or
    // after a paint.
    m_journal.notes.push_back({msg.type, msg.sender, msg.wParam, msg.lParam, m_journal.paints});
}

plat::LResult CHostWnd::OnMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam)
{
    plat::Msg msg;
    msg.window = GetHWND();
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    seen.push_back(msg);
    if (message == plat::kWM_Create) {
        manager.BindWindow(GetHWND());
        return 0;
    }
    plat::LResult result = 0;
    // The manager sees each message first; the default handling runs only when it declines.
    if (manager.HandleWindowMessage(message, wParam, lParam, result))
        return result;
    return CWindowWnd::OnMessage(message, wParam, lParam);
}

void ManagerTest::SetUp()
{
    plat::test::UseManualClock(true);
    plat::test::ResetInput();
}

void ManagerTest::TearDown()
{
    // The window is destroyed while the host and its manager are still alive, so its teardown
    // messages reach live objects during Pump.
    if (m_host && m_host->GetHWND())
        plat::DestroyWindow(m_host->GetHWND());
    Pump();
    m_host.reset();
    plat::Msg msg;
    while (plat::PeekMessage(msg, nullptr, 0, 0, plat::kPM_Remove)) {
    }
    plat::test::ResetInput();
    plat::test::UseManualClock(false);
}

void ManagerTest::CreateHost(int width, int height)
{
    m_host = std::make_unique<CHostWnd>();
    // A failing ASSERT here returns only from this helper, so the calling test keeps running.
    ASSERT_NE(m_host->CreateNative(nullptr, L"manager test", plat::kWS_Popup, 0, 40, 30, width, height, 0),
              nullptr);
    plat::ShowWindow(Window(), plat::kSW_ShowNormal);
    Manager().AddNotifySink(&m_sink);
}

CProbeBox* ManagerTest::NewRoot()
{
    return new CProbeBox(m_journal, L"root");
}

void ManagerTest::Install(CProbeBox* root)
{
    ASSERT_TRUE(Manager().SetRootControl(root));
}

void ManagerTest::Pump()
{
    plat::Msg msg;
    // Bounded, so a window that keeps invalidating itself fails the test instead of hanging it.
    for (int i = 0; i < 1000 && plat::PeekMessage(msg, nullptr, 0, 0, plat::kPM_Remove); ++i) {
        // A quit message is skipped rather than ending the loop, so it cannot cut a pump short.
        if (msg.message == plat::kWM_Quit)
            continue;
        // A message claimed by the managers is neither translated nor dispatched.
        if (SkinUI::CWindowManagerUI::PreTranslate(msg))
            continue;
        plat::TranslateMessage(msg);
        plat::DispatchMessage(msg);
    }
}

} // namespace mgrtest

// fontconfig keeps its parsed configuration for the life of the process on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads this as a newline-separated list; the one pattern covers leaks whose
    // stack passes through that library.
    return "leak:libfontconfig.so\n";
}
