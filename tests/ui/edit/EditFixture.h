#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Window.h"
#include "ui/control/Button.h"
#include "ui/control/Container.h"
#include "ui/control/Edit.h"
#include "ui/control/EditWnd.h"
#include "ui/core/UIInterfaces.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

namespace edittest {

using namespace SkinUI;

// A real top-level window whose messages all go through its window manager first.
class CHostWindow : public CWindowWnd
{
public:
    explicit CHostWindow(bool doubleClicks = false) : m_doubleClicks(doubleClicks) {}
    const wchar_t* ClassName() const override
    {
        return m_doubleClicks ? L"EditTestHostDoubleClicks" : L"EditTestHost";
    }
    uint32_t ClassStyle() const override
    {
        return m_doubleClicks ? static_cast<uint32_t>(plat::kCS_DblClks) : 0u;
    }
    plat::LResult OnMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam) override;

    CWindowManagerUI manager;

private:
    bool m_doubleClicks;
};

// Every notification the window delivered, with the sender's text at that moment.
class CNotifyLog : public INotifyUI
{
public:
    struct Entry
    {
        std::wstring type;
        CControlUI* sender = nullptr;
        std::wstring senderText;
    };

    void Notify(const NotifyMessage& msg) override;
    // Types raised by one control, in order.
    std::vector<std::wstring> TypesFrom(const CControlUI* sender) const;
    int Count(const std::wstring& type) const;
    void Clear() { entries.clear(); }

    std::vector<Entry> entries;
    // Runs after an entry is recorded (a handler of the application).
    std::function<void(const NotifyMessage&)> handler;
};

// A window of 320 x 160 with an edit (10,10)-(210,42), a button below it and a panel on the right
// that holds a second edit; the window is shown, active and laid out.
class EditTest : public testing::Test
{
protected:
    void SetUp() override;
    // The skinned windows of the program ask for double-clicks; most tests click twice in one place
    // as two single clicks.
    virtual bool HostAsksForDoubleClicks() const { return false; }
    void TearDown() override;

    // Dispatches everything queued (paints included) the way the program's message loop does.
    void Pump();
    void Type(const std::wstring& text);
    void Press(unsigned key);
    // A key pressed while a modifier is held.
    void Chord(unsigned modifier, unsigned key);
    void Click(int x, int y);
    void Focus(CControlUI* control);
    // The frame the window shows now.
    std::unique_ptr<plat::CBitmap> Frame();
    // Caret positions (x after each character, 0 first) of text in the window's default font.
    std::vector<int> Positions(const std::wstring& text);
    // The open editor's rectangle in the window's client coordinates; empty when it is closed.
    plat::Rect EditorRect(CEditUI* edit) const;

    std::unique_ptr<CHostWindow> m_host;
    CWindowManagerUI* m_manager = nullptr;
    CContainerUI* m_root = nullptr;
    CEditUI* m_edit = nullptr;
    CButtonUI* m_button = nullptr;
    CContainerUI* m_panel = nullptr;
    CEditUI* m_panelEdit = nullptr;
    CNotifyLog m_log;
};

} // namespace edittest
