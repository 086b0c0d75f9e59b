#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "support/GoldenPicture.h"
#include "support/TempDir.h"
#include "ui/control/Control.h"
#include "ui/core/UIInterfaces.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

namespace ctltest {

using namespace SkinUI;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kGrey = 0xFF808080;
constexpr uint32_t kBlack = 0xFF000000;

// The notifications a window delivered, in order.
class CNotifyLog : public INotifyUI
{
public:
    struct Entry
    {
        std::wstring type;
        CControlUI* sender = nullptr;
        uintptr_t wParam = 0;
    };

    void Notify(const NotifyMessage& msg) override;
    // The types, leaving out the focus traffic every click brings.
    std::vector<std::wstring> Types() const;
    void Clear() { entries.clear(); }

    std::vector<Entry> entries;
};

// A real window whose messages all go through its window manager first.
class CHostWindow : public CWindowWnd
{
public:
    const wchar_t* ClassName() const override { return L"ControlsTestHost"; }
    plat::LResult OnMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam) override;

    CWindowManagerUI manager;
};

// Dispatches everything queued (paints included) the way the program's message loop does.
void PumpMessages();

// A new control placed by its parent at pos ("l,t,r,b" relative to the parent).
template <typename T> T* Floating(const wchar_t* pos)
{
    auto* control = new T();
    control->SetAttribute(L"float", L"true");
    control->SetAttribute(L"pos", pos);
    return control;
}

using sktest::ExpectGolden;

// Writes a one-colour PNG into the folder.
void WriteImage(const std::string& path, int width, int height, uint32_t color);

// A window manager without a native window, painting into a bitmap; images come from a fresh
// folder, text is DejaVu Sans 14 unless a test says otherwise.
class ControlTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteImage(const std::string& name, int width, int height, uint32_t color)
    {
        ctltest::WriteImage(m_folder.Child(name), width, height, color);
    }
    // Attaches without a parent and places the control at rect (client coordinates).
    void Place(CControlUI& control, const RectUI& rect);
    // Clears the canvas to white and paints the control over its rectangle.
    void Paint(CControlUI& control);
    // The pixel of the last paint.
    uint32_t At(int x, int y) const { return m_bitmap->Pixel(x, y) | 0xFF000000u; }
    // Pixels of the area that are not white.
    int Inked(const RectUI& area) const;
    // The box around every pixel that is not white, inside the area.
    RectUI InkBox(const RectUI& area) const;
    // Some pixel of the area is close to the colour (anti-aliased text has few exact pixels).
    bool HasInkOf(uint32_t color, const RectUI& area) const;
    plat::Size TextExtent(const std::wstring& text, int font = -1);
    int FontHeight(int font = -1);

    static ControlEvent Event(int kind, PointUI point = {}, uint16_t key = 0);

    std::unique_ptr<plat::CBitmap> m_bitmap;
    std::unique_ptr<plat::CDeviceContext> m_dc;
    CWindowManagerUI m_manager;
    CNotifyLog m_log;
    sktest::TempDir m_folder;

private:
    CStringUI m_previousFolder;
};

} // namespace ctltest
