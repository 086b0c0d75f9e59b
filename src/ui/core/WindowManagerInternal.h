#pragma once

#include <cstdint>

#include "platform/Window.h"
#include "ui/control/Control.h"
#include "ui/core/UIGeometry.h"

// Helpers the window manager's source files share.
namespace SkinUI {

inline constexpr plat::LResult kMA_NoActivate = 3;

// The signed point packed into a message's lParam.
inline PointUI PointFromLParam(plat::LParam lParam)
{
    return {static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

inline plat::LParam PointToLParam(PointUI point)
{
    return static_cast<plat::LParam>((static_cast<uint32_t>(point.y & 0xFFFF) << 16) |
                                     static_cast<uint32_t>(point.x & 0xFFFF));
}

inline PointUI ScreenPointToClient(plat::WindowHandle window, plat::LParam lParam)
{
    const PointUI screen = PointFromLParam(lParam);
    plat::Point point{screen.x, screen.y};
    plat::ScreenToClient(window, point);
    return {point.x, point.y};
}

// Another window's rectangle in the client coordinates of the managed window.
inline RectUI WindowRectInClient(plat::WindowHandle managed, plat::WindowHandle window)
{
    plat::Rect rect;
    if (!plat::GetWindowRect(window, rect))
        return {};
    // Window rectangles are in screen coordinates for child windows too.
    plat::Point topLeft{rect.left, rect.top};
    plat::Point bottomRight{rect.right, rect.bottom};
    plat::ScreenToClient(managed, topLeft);
    plat::ScreenToClient(managed, bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// A rich edit says it wants the Tab key through its "wanttab" attribute.
inline bool WantsTabKeys(CControlUI* control)
{
    return control->GetAttribute(L"wanttab") == L"true";
}

} // namespace SkinUI
