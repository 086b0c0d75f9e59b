#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/System.h"
#include "platform/Window.h"
#include "ui/control/Control.h"
#include "ui/core/UIInterfaces.h"
#include "ui/core/WindowManager.h"

namespace controltest {

// Receives every notification of the window.
class CNotificationLog : public SkinUI::INotifyUI
{
public:
    void Notify(const SkinUI::NotifyMessage& msg) override { m_seen.push_back(msg); }

    std::vector<SkinUI::NotifyMessage> m_seen;
};

// A hidden 200 x 100 pop-up window bound to a window manager whose root control covers the client
// area. Controls made with Attach hang below a parent of the test's choosing; the test owns them.
class ControlWindowTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    void SetUp() override;
    void TearDown() override;

    // A control attached to the manager below parent (the root when none is given), at rect.
    SkinUI::CControlUI* Attach(const SkinUI::RectUI& rect, SkinUI::CControlUI* parent = nullptr);
    // Destroys a control made by Attach before the test ends.
    void Destroy(SkinUI::CControlUI* control);
    // Empties the window's update region.
    void Validate();
    // The bounding box of what is waiting to be painted; empty when nothing is.
    SkinUI::RectUI UpdateRect() const;
    bool HandleMouse(plat::Uint message, int x, int y);

    plat::WindowHandle m_window = nullptr;
    std::unique_ptr<SkinUI::CWindowManagerUI> m_manager;
    SkinUI::CControlUI* m_root = nullptr;
    CNotificationLog m_log;
    // Controls made by Attach, destroyed in TearDown unless the test destroyed them already.
    std::vector<SkinUI::CControlUI*> m_attached;
};

} // namespace controltest
