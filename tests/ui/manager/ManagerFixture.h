#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/System.h"
#include "platform/Window.h"
#include "ui/control/Control.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

namespace mgrtest {

using SkinUI::CControlUI;
using SkinUI::ControlEvent;
using SkinUI::CStringUI;
using SkinUI::PointUI;
using SkinUI::RectUI;

struct EventRecord
{
    CControlUI* target = nullptr;
    int kind = 0;
    CControlUI* sender = nullptr;
    uintptr_t wParam = 0;
    PointUI point;
};

struct NoteRecord
{
    CStringUI type;
    CControlUI* sender = nullptr;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    // Paint passes the tree had seen when the notification arrived.
    int paintsSoFar = 0;
};

// What the controls and sinks of one test saw, in order.
struct Journal
{
    std::vector<EventRecord> events;
    std::vector<NoteRecord> notes;
    int paints = 0;

    // Events of one kind, in order.
    std::vector<EventRecord> Of(int kind) const;
    // The kinds a control received, in order, leaving out the kinds given.
    std::vector<int> KindsFor(const CControlUI* control, std::initializer_list<int> ignored = {}) const;
    std::vector<CStringUI> NoteTypes() const;
};

// A leaf control that logs its events and paints itself in one colour.
class CProbeControl : public CControlUI
{
public:
    CProbeControl(Journal& journal, const wchar_t* name, unsigned flags = 0,
                  const wchar_t* className = L"Probe");
    ~CProbeControl() override;

    CStringUI GetClassName() const override { return m_className; }
    unsigned GetFlags() const override { return m_flags; }
    CStringUI GetAttribute(const wchar_t* name) override;
    void HandleEvent(ControlEvent& event) override;
    bool PaintSelf(SkinUI::PaintDC dc, const RectUI& paintRect, CControlUI* stopControl) override;
    bool TryActivate() override;

    int activations = 0;
    // Set when the control is destroyed.
    bool* destroyed = nullptr;
    // Where the parent puts the control at every layout.
    RectUI placed;
    SkinUI::ColorUI color = 0xFF808080;
    bool wantsTab = false;
    // Asks for a relayout from inside this many of its paints.
    int relayoutsWhilePainting = 0;
    int paints = 0;

protected:
    Journal& m_journal;
    CStringUI m_className;
    unsigned m_flags;
};

// A container that owns its children and places each at its fixed rectangle.
class CProbeBox : public CProbeControl
{
public:
    explicit CProbeBox(Journal& journal, const wchar_t* name = L"box");
    ~CProbeBox() override;

    template <typename T> T* Add(T* child, const RectUI& rect)
    {
        child->placed = rect;
        m_children.push_back(child);
        return child;
    }
    // Forgets a child that was destroyed elsewhere.
    void Forget(CControlUI* child);

    void AttachManager(SkinUI::CWindowManagerUI* manager, CControlUI* parent, bool init) override;
    void SetRect(const RectUI& rect, bool invalidate) override;
    CControlUI* FindControl(SkinUI::FindControlProc proc, void* data, uint32_t flags) override;
    bool PaintSelf(SkinUI::PaintDC dc, const RectUI& paintRect, CControlUI* stopControl) override;

    int layouts = 0;

private:
    std::vector<CControlUI*> m_children;
};

class CJournalSink : public SkinUI::INotifyUI
{
public:
    explicit CJournalSink(Journal& journal) : m_journal(journal) {}
    void Notify(const SkinUI::NotifyMessage& msg) override;

private:
    Journal& m_journal;
};

// A native window whose messages go through its manager first, as a skinned window's do.
class CHostWnd : public SkinUI::CWindowWnd
{
public:
    const wchar_t* ClassName() const override { return L"ManagerTestHost"; }
    uint32_t ClassStyle() const override { return plat::kCS_DblClks; }
    plat::LResult OnMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam) override;

    // Messages that reached the window, in order.
    std::vector<plat::Msg> seen;
    SkinUI::CWindowManagerUI manager;
};

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates, shows and activates the host window with a client area of that size.
    void CreateHost(int width = 200, int height = 100);
    // A root box filling the client area, installed in the manager; the children are added to it by
    // the test before Install.
    CProbeBox* NewRoot();
    void Install(CProbeBox* root);
    // Dispatches what the queue holds (paints and due timers included), offering each message to the
    // managers first, as the modal loop does.
    void Pump();
    plat::WindowHandle Window() const { return m_host->GetHWND(); }
    SkinUI::CWindowManagerUI& Manager() { return m_host->manager; }

    Journal m_journal;
    CJournalSink m_sink{m_journal};
    std::unique_ptr<CHostWnd> m_host;
};

} // namespace mgrtest
