/*
 * Turns raw mouse, keyboard and text events into posted window messages and keeps one shared input
 * state for them. That state holds the focus, active, capture and under-mouse windows, the cursor,
 * a key-down table, per-window hover and leave tracking, and the last click. The On functions
 * update the state first and then route each event. Mouse moves and buttons go to the capture
 * window if there is one; otherwise they are hit-tested, and only client hits are posted. Wheel,
 * key and text events go to the focus window, falling back as each function shows. The public
 * focus, activation and capture calls send their change messages synchronously.
 */
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/System.h"

#include "platform/linux/WindowInternal.h"

namespace plat {

namespace detail {

namespace {
struct Tracking
{
    // Holds kTME_Hover and kTME_Leave bits; the entry is removed once neither remains.
    uint32_t flags = 0;
    uint32_t hoverTime = kHoverDefault;
    // Tick at which the cursor last settled; hover fires once hoverTime has passed since then.
    uint64_t restStart = 0;
    Point restPoint;
};

struct LastClick
{
    WindowHandle window = nullptr;
    unsigned button = 0;
    uint64_t time = 0;
    Point point;
    // Set when this click was reported as a double-click, so a third quick click starts a new pair
    // instead of making a second double.
    bool wasDouble = false;
};

// Input state of the UI thread.
struct InputState
{
    WindowHandle focus = nullptr;
    WindowHandle active = nullptr;
    WindowHandle capture = nullptr;
    WindowHandle mouseWindow = nullptr;
    Point cursorScreen;
    int cursor = kIDC_Arrow;
    // Indexed by the low byte of the virtual key; mouse buttons are recorded here as well as keys.
    bool keys[256] = {};
    std::map<WindowHandle, Tracking> tracking;
    LastClick lastClick;
};

InputState& Input()
{
    // A single instance with no lock, shared by every caller.
    static InputState state;
    return state;
}

// Keeps the low 16 bits of each coordinate: x = -1, y = 2 packs to 0x0002FFFF, and the
// sign-extending reads elsewhere restore -1.
LParam PackPoint(int x, int y)
{
    return static_cast<LParam>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

// Builds the button and modifier flags sent in wParam of mouse messages from the key table.
WParam MouseKeyState()
{
    const InputState& input = Input();
    WParam state = 0;
    if (input.keys[kVK_LButton])
        state |= kMK_LButton;
    if (input.keys[kVK_RButton])
        state |= kMK_RButton;
    if (input.keys[kVK_MButton])
        state |= kMK_MButton;
    if (input.keys[kVK_Shift])
        state |= kMK_Shift;
    if (input.keys[kVK_Control])
        state |= kMK_Control;
    return state;
}

bool Accepts(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    return record && record->enabled && !record->destroying;
}

bool InClient(WindowHandle window, const Point& screen)
{
    Rect rect;
    return GetWindowRect(window, rect) && screen.x >= rect.left && screen.x < rect.right &&
           screen.y >= rect.top && screen.y < rect.bottom;
}

void PostLeave(WindowHandle window)
{
    auto it = Input().tracking.find(window);
    // Leave is one-shot: posting it drops the whole tracking entry, including any pending hover
    // request.
    if (it == Input().tracking.end() || !(it->second.flags & kTME_Leave))
        return;
    Input().tracking.erase(it);
    PostMessage(window, kWM_MouseLeave, 0, 0);
}

void RestartHover(WindowHandle window, const Point& screen)
{
    auto it = Input().tracking.find(window);
    if (it == Input().tracking.end())
        return;
    Tracking& tracking = it->second;
    // Small moves within half of kHoverDistance keep the timer running. With a distance of 4, a
    // 3-pixel move restarts it and a 2-pixel move does not.
    if (std::abs(screen.x - tracking.restPoint.x) > kHoverDistance / 2 ||
        std::abs(screen.y - tracking.restPoint.y) > kHoverDistance / 2) {
        tracking.restPoint = screen;
        tracking.restStart = GetTickCount64();
    }
}

// Where a button message of the window goes when the class asks for double-clicks.
Uint ButtonDownMessage(WindowHandle window, unsigned button, const Point& screen)
{
    const Uint down = button == kVK_LButton   ? Uint{kWM_LButtonDown}
                      : button == kVK_RButton ? Uint{kWM_RButtonDown}
                                              : Uint{kWM_MButtonDown};
    LastClick& last = Input().lastClick;
    const uint64_t now = GetTickCount64();
    auto record = FindOwnWindow(window);
    const bool asks = record && (record->windowClass.style & kCS_DblClks);
    // A double needs a class with kCS_DblClks, the same window and button, a click within
    // kDoubleClickMs, and a point within half of kDoubleClickDistance on each axis.
    const bool isDouble = asks && !last.wasDouble && last.window == window && last.button == button &&
                          now - last.time <= kDoubleClickMs &&
                          std::abs(screen.x - last.point.x) <= kDoubleClickDistance / 2 &&
                          std::abs(screen.y - last.point.y) <= kDoubleClickDistance / 2;
    last = LastClick{window, button, now, screen, isDouble};
    // The double-click message is taken to be numbered two above the matching down message.
    return isDouble ? down + 2 : down;
}

void Activate(WindowHandle window, int hit, Uint message)
{
    if (Input().active == window)
        return;
    if (GetWindowExStyle(window) & kWS_Ex_NoActivate)
        return;
    // The hit code and the triggering message are packed into lParam as low and high words.
    const LResult answer = SendMessage(window, kWM_MouseActivate, reinterpret_cast<WParam>(window),
                                       PackPoint(hit, static_cast<int>(message)));
    if (answer == 3 || answer == 4) // MA_NOACTIVATE, MA_NOACTIVATEANDEAT
        return;
    SetActiveWindow(window);
}
} // namespace

void OnMouseMove(WindowHandle window, int x, int y)
{
    InputState& input = Input();
    // x and y are client coordinates of window; they are turned into screen coordinates for the
    // cursor state and for hit-testing.
    Point screen{x, y};
    ClientToScreen(window, screen);
    input.cursorScreen = screen;
    // While a window holds the capture, it gets every move in its own client coordinates, with no
    // hit test and no cursor update.
    if (input.capture) {
        Point client = screen;
        ScreenToClient(input.capture, client);
        RestartHover(input.capture, screen);
        PostMessage(input.capture, kWM_MouseMove, MouseKeyState(), PackPoint(client.x, client.y));
        return;
    }
    if (input.mouseWindow && input.mouseWindow != window)
        PostLeave(input.mouseWindow);
    input.mouseWindow = window;
    if (!Accepts(window))
        return;
    const int hit = static_cast<int>(SendMessage(window, kWM_NcHitTest, 0, PackPoint(screen.x, screen.y)));
    SendMessage(window, kWM_SetCursor, reinterpret_cast<WParam>(window), PackPoint(hit, kWM_MouseMove));
    // Moving onto a non-client part counts as leaving the window for leave tracking.
    if (hit != kHT_Client) {
        PostLeave(window);
        return;
    }
    RestartHover(window, screen);
    PostMessage(window, kWM_MouseMove, MouseKeyState(), PackPoint(x, y));
}

void OnMouseButton(WindowHandle window, unsigned button, bool down, int x, int y)
{
    InputState& input = Input();
    // The key table is updated before the target check, so the button state stays right even when
    // the event is dropped.
    input.keys[button & 0xFF] = down;
    Point screen{x, y};
    ClientToScreen(window, screen);
    input.cursorScreen = screen;
    WindowHandle target = input.capture ? input.capture : window;
    if (!Accepts(target))
        return;
    Point client = screen;
    ScreenToClient(target, client);
    // Without capture, a button-down activates the window before the client-area check, so a click
    // on a non-client part still activates it.
    if (!input.capture) {
        const int hit =
            static_cast<int>(SendMessage(target, kWM_NcHitTest, 0, PackPoint(screen.x, screen.y)));
        if (down)
            Activate(target, hit, button == kVK_LButton ? kWM_LButtonDown : kWM_RButtonDown);
        if (hit != kHT_Client)
            return;
    }
    Uint message;
    if (down)
        message = ButtonDownMessage(target, button, screen);
    else
        message = button == kVK_LButton   ? Uint{kWM_LButtonUp}
                  : button == kVK_RButton ? Uint{kWM_RButtonUp}
                                          : Uint{kWM_MButtonUp};
    PostMessage(target, message, MouseKeyState(), PackPoint(client.x, client.y));
    // A right-button release without capture also asks for a context menu, with screen coordinates
    // in lParam.
    if (!down && button == kVK_RButton && !input.capture)
        PostMessage(target, kWM_ContextMenu, reinterpret_cast<WParam>(target), PackPoint(screen.x, screen.y));
}

void OnMouseWheel(WindowHandle window, int delta, int x, int y)
{
    Point screen{x, y};
    ClientToScreen(window, screen);
    Input().cursorScreen = screen;
    // The wheel goes to the focus window when there is one, not to the window under the cursor.
    WindowHandle target = Input().focus ? Input().focus : window;
    if (!Accepts(target))
        return;
    // The delta is kept as 16 bits in the high word: -120 becomes 0xFF88, above the mouse key
    // flags.
    const WParam wParam =
        (static_cast<WParam>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16) | MouseKeyState();
    PostMessage(target, kWM_MouseWheel, wParam, PackPoint(screen.x, screen.y));
}

void OnMouseExit(WindowHandle window)
{
    if (Input().mouseWindow == window)
        Input().mouseWindow = nullptr;
    // During capture no leave is posted, since the capture window still gets the mouse.
    if (!Input().capture)
        PostLeave(window);
}

void OnKey(unsigned virtualKey, bool down)
{
    InputState& input = Input();
    const unsigned key = virtualKey & 0xFF;
    const bool wasDown = input.keys[key];
    input.keys[key] = down;
    // Keys go to the focus window, or to the active window when nothing has focus.
    WindowHandle target = input.focus ? input.focus : input.active;
    if (!Accepts(target))
        return;
    const bool alt = input.keys[kVK_Menu] || key == kVK_Menu;
    // Alt without Ctrl makes the message a system key message.
    const bool system = (alt && !input.keys[kVK_Control]) || key == 0x79; // F10 is a system key too
    Uint message = down ? kWM_KeyDown : kWM_KeyUp;
    if (system)
        message = down ? kWM_SysKeyDown : kWM_SysKeyUp;
    // The low word holds a repeat count of 1. Bit 29 marks Alt, bit 30 marks a key that was
    // already down, and a release sets bits 30 and 31.
    uint32_t flags = 1;
    if (alt)
        flags |= 1u << 29;
    if (wasDown)
        flags |= 1u << 30;
    if (!down)
        flags |= 3u << 30;
    PostMessage(target, message, key, static_cast<LParam>(flags));
}

void OnText(const std::wstring& text)
{
    InputState& input = Input();
    WindowHandle target = input.focus ? input.focus : input.active;
    if (!Accepts(target))
        return;
    // With Alt down the key-down's translation types the character as WM_SYSCHAR.
    if (input.keys[kVK_Menu] && !input.keys[kVK_Control])
        return;
    // Each UTF-16 unit is posted as its own WM_Char, so a surrogate pair arrives as two messages.
    for (wchar_t ch : text)
        PostMessage(target, kWM_Char, static_cast<WParam>(ch), 1);
}

// Called by DestroyWindow, so no stored input state points at a removed handle.
void OnWindowGone(WindowHandle window)
{
    InputState& input = Input();
    input.tracking.erase(window);
    if (input.capture == window)
        input.capture = nullptr;
    if (input.focus == window)
        input.focus = nullptr;
    if (input.active == window)
        input.active = nullptr;
    if (input.mouseWindow == window)
        input.mouseWindow = nullptr;
    if (input.lastClick.window == window)
        input.lastClick = LastClick{};
}

void OnFocusLost(WindowHandle window)
{
    InputState& input = Input();
    if (input.active == window)
        SetActiveWindow(nullptr);
}

void CheckHover()
{
    const uint64_t now = GetTickCount64();
    for (auto it = Input().tracking.begin(); it != Input().tracking.end(); ++it) {
        Tracking& tracking = it->second;
        // Hover is one-shot: the bit is cleared once posted, but the entry is kept in case leave
        // tracking is still wanted.
        if (!(tracking.flags & kTME_Hover) || now - tracking.restStart < tracking.hoverTime)
            continue;
        tracking.flags &= ~kTME_Hover;
        // Uses the last known cursor position at the time of the check, turned into the window's
        // client coordinates.
        Point client = Input().cursorScreen;
        ScreenToClient(it->first, client);
        PostMessage(it->first, kWM_MouseHover, MouseKeyState(), PackPoint(client.x, client.y));
    }
}

// Reports whether any window still waits for a hover message, which tells the caller whether
// CheckHover has work left.
bool HoverPending()
{
    for (const auto& entry : Input().tracking)
        if (entry.second.flags & kTME_Hover)
            return true;
    return false;
}

} // namespace detail

using namespace detail;

WindowHandle SetFocus(WindowHandle window)
{
    InputState& input = Input();
    const WindowHandle previous = input.focus;
    // A null window is allowed and clears the focus.
    if (window && !FindOwnWindow(window))
        return nullptr;
    if (window == previous)
        return previous;
    input.focus = window;
    if (previous && IsWindow(previous))
        SendMessage(previous, kWM_KillFocus, reinterpret_cast<WParam>(window), 0);
    // A WM_KillFocus handler may have moved the focus again; WM_SetFocus is sent only if this
    // window still has it.
    if (window && input.focus == window)
        SendMessage(window, kWM_SetFocus, reinterpret_cast<WParam>(previous), 0);
    return previous;
}

WindowHandle GetFocus()
{
    return IsWindow(Input().focus) ? Input().focus : nullptr;
}

WindowHandle SetActiveWindow(WindowHandle window)
{
    InputState& input = Input();
    const WindowHandle previous = input.active;
    if (window && !FindOwnWindow(window))
        return nullptr;
    if (window == previous)
        return previous;
    input.active = window;
    // The old window hears of its deactivation first, with the new window in lParam; the new one
    // then gets wParam 1 and the focus.
    if (previous && IsWindow(previous))
        SendMessage(previous, kWM_Activate, 0, reinterpret_cast<LParam>(window));
    if (window) {
        SendMessage(window, kWM_Activate, 1, reinterpret_cast<LParam>(previous));
        SetFocus(window);
    } else {
        SetFocus(nullptr);
    }
    return previous;
}

WindowHandle GetActiveWindow()
{
    return IsWindow(Input().active) ? Input().active : nullptr;
}

bool SetForegroundWindow(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    // Only windows with an SDL window, which are the top-level ones, are raised; activation
    // happens in every case.
    if (record->sdl)
        RaiseSdlWindow(*record);
    SetActiveWindow(window);
    return true;
}

bool EnableWindow(WindowHandle window, bool enable)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    // Returns whether the window was disabled before the call, including when nothing changes and
    // no WM_Enable is sent.
    const bool wasDisabled = !record->enabled;
    if (record->enabled == enable)
        return wasDisabled;
    record->enabled = enable;
    // Disabling the capture window also releases the capture.
    if (!enable && Input().capture == window)
        ReleaseCapture();
    SendMessage(window, kWM_Enable, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsWindowEnabled(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    return record && record->enabled;
}

WindowHandle SetCapture(WindowHandle window)
{
    InputState& input = Input();
    const WindowHandle previous = input.capture;
    if (!FindOwnWindow(window))
        return nullptr;
    input.capture = window;
    // WM_CaptureChanged goes only to a different, still-existing previous holder.
    if (previous && previous != window && IsWindow(previous))
        SendMessage(previous, kWM_CaptureChanged, 0, reinterpret_cast<LParam>(window));
    CaptureSdlMouse(true);
    return previous;
}

bool ReleaseCapture()
{
    InputState& input = Input();
    // The capture is cleared before WM_CaptureChanged is sent, so the handler already sees no
    // capture.
    const WindowHandle previous = std::exchange(input.capture, nullptr);
    CaptureSdlMouse(false);
    if (previous && IsWindow(previous))
        SendMessage(previous, kWM_CaptureChanged, 0, 0);
    return true;
}

WindowHandle GetCapture()
{
    return IsWindow(Input().capture) ? Input().capture : nullptr;
}

int SetCursor(int cursorId)
{
    InputState& input = Input();
    const int previous = input.cursor;
    input.cursor = cursorId;
    // SDL is asked to change the cursor only when the id changes.
    if (cursorId != previous)
        ShowSdlCursor(cursorId);
    return previous;
}

int GetCursor()
{
    return Input().cursor;
}

bool GetCursorPos(Point& point)
{
    // Returns the position last seen in an input event, not a fresh query.
    point = Input().cursorScreen;
    return true;
}

WindowHandle WindowFromPoint(const Point& screen)
{
    const InputState& input = Input();
    // A point at the last cursor position is answered from the tracked under-mouse window, which
    // may be a child.
    if (screen.x == input.cursorScreen.x && screen.y == input.cursorScreen.y)
        return IsWindow(input.mouseWindow) ? input.mouseWindow : nullptr;
    const auto queue = UiQueue();
    if (!queue)
        return nullptr;
    const auto windows = WindowsOfQueue(queue.get());
    // Later windows lie above earlier ones.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const auto& record = *it;
        // Other points only match visible, non-minimised top-level windows on the UI queue, so
        // child windows are not returned here.
        if (record->sdl && record->visible && !record->minimized && !record->destroying &&
            InClient(record->handle, screen))
            return record->handle;
    }
    return nullptr;
}

int16_t GetKeyState(unsigned virtualKey)
{
    // Only the down bit is reported; no toggle state is kept.
    return Input().keys[virtualKey & 0xFF] ? static_cast<int16_t>(0x8000) : 0;
}

bool TrackMouseEvent(WindowHandle window, uint32_t flags, uint32_t hoverTime)
{
    if (!FindOwnWindow(window))
        return false;
    InputState& input = Input();
    if (flags & kTME_Cancel) {
        auto it = input.tracking.find(window);
        if (it != input.tracking.end()) {
            // Cancelling clears only the flags passed in, and the entry goes away when neither
            // hover nor leave remains.
            it->second.flags &= ~flags;
            if (!(it->second.flags & (kTME_Hover | kTME_Leave)))
                input.tracking.erase(it);
        }
        return true;
    }
    Tracking& tracking = input.tracking[window];
    tracking.flags |= flags & (kTME_Hover | kTME_Leave);
    if (flags & kTME_Hover) {
        // A hover time of 0 or 0xFFFFFFFF means the default.
        tracking.hoverTime = hoverTime == 0 || hoverTime == 0xFFFFFFFF ? kHoverDefault : hoverTime;
        tracking.restStart = GetTickCount64();
        tracking.restPoint = input.cursorScreen;
    }
    // Asking for leave while the cursor is already outside the window posts it at once, which also
    // drops a hover request made in the same call.
    if ((flags & kTME_Leave) && (input.mouseWindow != window || !InClient(window, input.cursorScreen)))
        PostLeave(window);
    return true;
}

namespace test {
void InjectMouseMove(WindowHandle window, int x, int y)
{
    OnMouseMove(window, x, y);
}

void InjectMouseButton(WindowHandle window, unsigned button, bool down, int x, int y)
{
    OnMouseButton(window, button, down, x, y);
}

void InjectMouseWheel(WindowHandle window, int delta, int x, int y)
{
    OnMouseWheel(window, delta, x, y);
}

void InjectMouseExit(WindowHandle window)
{
    OnMouseExit(window);
}

void InjectKey(unsigned virtualKey, bool down)
{
    OnKey(virtualKey, down);
}

void InjectText(const std::wstring& text)
{
    OnText(text);
}

void ResetInput()
{
    // Replaces the whole input state with a fresh one, so tests start with no focus, capture,
    // tracking or held keys.
    Input() = InputState{};
}
} // namespace test

} // namespace plat
