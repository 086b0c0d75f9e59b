/*
 * A tooltip window class whose procedure keeps one TooltipState per window in a map. The state is
 * created by the first message other than kWM_NcDestroy and erased on kWM_NcDestroy. Tool,
 * tracking and position messages update the state, and whenever visibility can change, Place
 * measures the text, sizes the window to it plus padding, and shows or hides it. Painting reuses
 * the same lazily made font, so the drawn text fits the measured size. InitCommonControls
 * registers the class so these windows can be created by name.
 */
#include <algorithm>
#include <map>
#include <memory>

#include "platform/Window.h"

// The tooltip window class: a borderless pop-up that shows one tool's text near a point of the
// screen while tracking is on.
namespace plat {

namespace {

constexpr int kPadding = 4;
constexpr int kCursorClearance = 20;
constexpr Color kBackground = 0xFFFFE1;
constexpr Color kBorder = 0x767676;
constexpr Color kText = 0x000000;
constexpr int kUnlimitedWidth = 4096;

// Per-window tooltip data; a maxWidth of zero or below means no wrap width, and the default of -1
// is such a value.
struct TooltipState
{
    ToolInfo tool;
    bool hasTool = false;
    bool tracking = false;
    int maxWidth = -1;
    Point position;
    std::unique_ptr<CFont> font;
};

// UI thread only, like the windows they belong to.
std::map<WindowHandle, TooltipState>& Tooltips()
{
    static std::map<WindowHandle, TooltipState> tooltips;
    return tooltips;
}

// The font is made once per tooltip from the stock GUI font and kept, so measuring and painting
// use the same metrics.
CFont* FontOf(TooltipState& state)
{
    if (!state.font)
        state.font = CFont::Create(StockGuiFont());
    return state.font.get();
}

// Measures with kDT_CalcRect in a throwaway memory context, wrapping at maxWidth or else at 4096;
// returns an empty size if no context can be made. Example: text measured at 100x16 gives Place a
// window of 108x24.
Size TextSize(TooltipState& state)
{
    auto dc = CDeviceContext::CreateMemory();
    if (!dc)
        return {};
    dc->SelectFont(FontOf(state));
    const int width = state.maxWidth > 0 ? state.maxWidth : kUnlimitedWidth;
    Rect rect{0, 0, width, 0};
    dc->DrawText(state.tool.text, rect, kDT_CalcRect | kDT_WordBreak | kDT_NoPrefix);
    return {rect.Width(), rect.Height()};
}

// Hides the window unless tracking is on, a tool is set and its text is not empty; otherwise shows
// it without activation, 20 pixels below the tracked point.
void Place(WindowHandle window, TooltipState& state)
{
    if (!state.tracking || !state.hasTool || state.tool.text.empty()) {
        ShowWindow(window, kSW_Hide);
        return;
    }
    const Size text = TextSize(state);
    SetWindowPos(window, nullptr, state.position.x, state.position.y + kCursorClearance,
                 text.cx + 2 * kPadding, text.cy + 2 * kPadding, kSWP_NoZOrder | kSWP_NoActivate);
    ShowWindow(window, kSW_ShowNoActivate);
    InvalidateRect(window, nullptr, false);
}

void Paint(WindowHandle window, TooltipState& state)
{
    PaintStruct ps;
    CDeviceContext* dc = BeginPaint(window, ps);
    if (dc) {
        Rect client;
        GetClientRect(window, client);
        dc->FillSolidRect(client, kBackground);
        dc->DrawRectOutline(client, Pen{kPS_Solid, 1, kBorder, true});
        dc->SelectFont(FontOf(state));
        dc->SetTextColor(kText);
        dc->SetBkMode(kBk_Transparent);
        Rect text{client.left + kPadding, client.top + kPadding, client.right - kPadding,
                  client.bottom - kPadding};
        dc->DrawText(state.tool.text, text, kDT_WordBreak | kDT_NoPrefix);
    }
    EndPaint(window, ps);
}

// Reshow is a fifth of the initial delay and auto-pop is ten times it; any other value gives the
// initial delay.
uint32_t DelayTime(WParam which)
{
    switch (which) {
    case kTTDT_Reshow:
        return kTooltipInitialDelay / 5;
    case kTTDT_AutoPop:
        return kTooltipInitialDelay * 10;
    default:
        return kTooltipInitialDelay;
    }
}

LResult TooltipProc(WindowHandle window, Uint message, WParam wParam, LParam lParam)
{
    if (message == kWM_NcDestroy) {
        Tooltips().erase(window);
        return DefWindowProc(window, message, wParam, lParam);
    }
    // operator[] creates a default state for a window on its first message.
    TooltipState& state = Tooltips()[window];
    // Only the cases that read it treat lParam as a ToolInfo pointer; a null one is refused by
    // AddTool and ignored by SetToolInfo.
    const auto* tool = reinterpret_cast<const ToolInfo*>(lParam);
    switch (message) {
    // Adding a tool does not call Place, so the tip appears only at the next activation or
    // position change.
    case kTTM_AddTool:
        if (!tool)
            return 0;
        state.tool = *tool;
        state.hasTool = true;
        return 1;
    case kTTM_DelTool:
        state.hasTool = false;
        Place(window, state);
        return 0;
    case kTTM_SetToolInfo:
        if (tool && state.hasTool) {
            state.tool = *tool;
            if (state.tracking)
                Place(window, state);
        }
        return 0;
    case kTTM_SetMaxTipWidth: {
        const int before = state.maxWidth;
        // Hands back the previous width, as callers may want to restore it.
        state.maxWidth = static_cast<int>(lParam);
        return before;
    }
    case kTTM_GetDelayTime:
        return DelayTime(wParam);
    case kTTM_Activate:
    case kTTM_TrackActivate:
        state.tracking = wParam != 0;
        Place(window, state);
        return 0;
    case kTTM_TrackPosition:
        // Low word is x and high word is y, each sign-extended so negative screen coordinates
        // survive. Example: lParam 0xFFF60010 gives x 16, y -10.
        state.position =
            Point{static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
        if (state.tracking)
            Place(window, state);
        return 0;
    case kTTM_GetText:
        // lParam here points to a wstring that receives a copy of the text, or an empty string
        // when no tool is set.
        if (auto* text = reinterpret_cast<std::wstring*>(lParam))
            *text = state.hasTool ? state.tool.text : std::wstring();
        return 0;
    case kTTM_IsShowing:
        return IsWindowVisible(window) ? 1 : 0;
    case kWM_Paint:
        Paint(window, state);
        return 0;
    case kWM_MouseActivate:
        return 3; // never activated by a click
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace

void InitCommonControls()
{
    WindowClass tooltip;
    tooltip.proc = TooltipProc;
    tooltip.name = kTooltipClassName;
    RegisterClass(tooltip);
}

} // namespace plat
