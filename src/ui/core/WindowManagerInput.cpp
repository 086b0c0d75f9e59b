/*
 * Turns native window messages for mouse, keyboard, timers, resizing, focus loss and closing into
 * ControlEvent values and passes them to controls through HandleEvent. Along the way it tracks
 * which control is hovered, pressed, focused and holding a key down. Focus always moves through
 * SetFocusedControl, which tells the old control it lost focus before the new one gains it. Timers
 * are records that map a control's (control, eventId) pair to a small native id per window, which
 * OnTimer maps back. Notifications are either delivered at once or queued and drained by
 * OnAsyncWork, and a single native tooltip window is created on the first hover that has tip text.
 */
#include <algorithm>

#include "platform/System.h"
#include "ui/control/Control.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowManagerInternal.h"

namespace SkinUI {

namespace {

// Only the low 32 bits of the platform tick count are kept, so event timestamps wrap around to
// zero.
uint32_t TickCount()
{
    return static_cast<uint32_t>(plat::GetTickCount64());
}

// Keeps the low 16 bits only; for example 0x00050003 gives 3.
uint16_t LowWord(plat::WParam wParam)
{
    return static_cast<uint16_t>(wParam & 0xFFFF);
}

// Used after looping over a snapshot copy of a list, to skip entries that a callback removed from
// the live list.
template <typename T> bool StillListed(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Shared state for one FindControl walk. A null start means the first tab stop wins. last is the
// most recent tab stop seen, and passedStart records that a forward walk has reached start.
struct TabSearch
{
    CControlUI* start = nullptr;
    CControlUI* last = nullptr;
    bool forward = true;
    bool passedStart = false;
};

// Forward, this returns the first tab stop seen after start. Backward, it returns the tab stop
// seen just before start. With tab stops A, B(start), C in walk order, forward skips A, marks B
// and returns C, while backward records A and returns it on reaching B.
CControlUI* NextTabStop(CControlUI* control, void* data)
{
    auto& search = *static_cast<TabSearch*>(data);
    if (control == search.start) {
        if (search.forward)
            search.passedStart = true;
        // Backward with no tab stop before start gives null here, and the walk goes on updating
        // last, so FocusNextTabControl can wrap to the final stop.
        return search.forward ? nullptr : search.last;
    }
    if ((control->GetFlags() & FlagTabStop) == 0)
        return nullptr;
    search.last = control;
    // With no start control, the first tab stop visited is taken at once.
    if (search.passedStart || !search.start)
        return control;
    return nullptr;
}

CControlUI* FindTabStop(CControlUI* root, TabSearch& search)
{
    // Only visible and enabled controls are offered to the callback.
    return root->FindControl(NextTabStop, &search, FindVisible | FindEnabled | FindMeFirst);
}

} // namespace

// Fills the fields every event shares from the current state: the last recorded mouse point and
// KeyStateBits at call time. Callers overwrite mousePoint and keyState when the message carries
// its own values.
ControlEvent CWindowManagerUI::MakeEvent(int kind, CControlUI* sender, plat::WParam wParam,
                                         plat::LParam lParam) const
{
    ControlEvent event;
    event.kind = kind;
    event.sender = sender;
    event.timestamp = TickCount();
    event.mousePoint = m_mousePoint;
    event.keyState = KeyStateBits();
    event.wParam = wParam;
    event.lParam = lParam;
    return event;
}

bool CWindowManagerUI::OwnsControl(const CControlUI* control) const
{
    // Rejects null and any control that belongs to another manager, so such controls are never
    // sent mouse events here.
    return control && control->GetManager() == this;
}

void CWindowManagerUI::FocusWindowUnlessNoActivate()
{
    if (!m_noActivate)
        plat::SetFocus(m_window);
}

// ---- Focus ------------------------------------------------------------------------------------

void CWindowManagerUI::SetFocusedControl(CControlUI* control, bool focusWindow)
{
    // The native window only grabs keyboard focus when focus really moves to another control, the
    // window lacks focus and m_noActivate is clear.
    if (focusWindow && m_window && plat::GetFocus() != m_window && control != m_focus && !m_noActivate)
        plat::SetFocus(m_window);
    if (control == m_focus)
        return;
    // The kill-focus event names the incoming control, which may be null, as its sender. The
    // notification is skipped if the handler already moved focus elsewhere.
    if (m_focus) {
        CControlUI* previous = m_focus;
        ControlEvent event;
        event.kind = EventKillFocus;
        event.sender = control;
        event.timestamp = TickCount();
        previous->HandleEvent(event);
        if (m_focus == previous)
            RaiseNotification(previous, L"killfocus");
        // Focus is cleared before the checks below, so passing null or a control that is unowned,
        // hidden or disabled just leaves no control focused.
        m_focus = nullptr;
    }
    if (!OwnsControl(control) || !control->IsVisible() || !control->IsEnabled())
        return;
    // m_focus is set before the event so the handler sees itself as focused. setfocus is raised
    // only if the handler kept focus.
    m_focus = control;
    ControlEvent event;
    event.kind = EventSetFocus;
    event.sender = control;
    event.timestamp = TickCount();
    control->HandleEvent(event);
    if (m_focus == control)
        RaiseNotification(control, L"setfocus");
}

bool CWindowManagerUI::FocusNextTabControl(bool forward)
{
    // While m_updateNeeded is set, a forward move is only recorded in m_focusNeeded and the window
    // is invalidated, rather than searching the tree now. The method returns true on every path.
    if (m_updateNeeded && forward) {
        m_focusNeeded = true;
        if (m_window)
            plat::InvalidateRect(m_window, nullptr, false);
        return true;
    }
    if (!m_root)
        return true;
    TabSearch search;
    search.start = m_focus;
    search.forward = forward;
    CControlUI* found = FindTabStop(m_root, search);
    // When nothing is focused, start is null and either direction picks the first tab stop.
    if (!found) {
        if (forward) {
            TabSearch fromTop;
            // Forward wrap-around: a fresh search with no start returns the first tab stop in the
            // tree.
            found = FindTabStop(m_root, fromTop);
        } else {
            // Backward wrap-around: the walk ran to the end, so last holds the final tab stop, for
            // example moving back from the first stop reaches the last.
            found = search.last;
        }
    }
    if (found)
        SetFocusedControl(found, true);
    // The deferred request, if any, is now resolved.
    m_focusNeeded = false;
    return true;
}

// Parks focus on the tab stop just before control, so a later forward tab move starting from
// m_focus lands on control. The old control gets kill-focus, but no set-focus event is sent here.
// before is null when control is the first tab stop.
void CWindowManagerUI::RequestInitialFocus(CControlUI* control)
{
    FocusWindowUnlessNoActivate();
    if (!control)
        return;
    if (m_focus) {
        CControlUI* previous = m_focus;
        ControlEvent event;
        event.kind = EventKillFocus;
        event.sender = control;
        event.timestamp = TickCount();
        previous->HandleEvent(event);
        if (m_focus == previous)
            RaiseNotification(previous, L"killfocus");
    }
    CControlUI* before = nullptr;
    if (m_root) {
        TabSearch search;
        search.start = control;
        search.forward = false;
        before = FindTabStop(m_root, search);
    }
    // m_focus is assigned directly, bypassing SetFocusedControl, so the parked control receives no
    // set-focus event or notification.
    m_focus = before;
    m_focusNeeded = true;
    if (m_root)
        m_root->RequestLayout();
}

// ---- Capture ----------------------------------------------------------------------------------

void CWindowManagerUI::CaptureMouse()
{
    plat::SetCapture(m_window);
    // OnMouseMove reads m_mouseCaptured to freeze hover changes, and the context-menu path reads
    // it to ignore the message while captured.
    m_mouseCaptured = true;
}

void CWindowManagerUI::ReleaseMouse()
{
    plat::ReleaseCapture();
    m_mouseCaptured = false;
}

// ---- Timers -----------------------------------------------------------------------------------

TimerInfoUI* CWindowManagerUI::FindTimer(const CControlUI* control, uintptr_t eventId)
{
    for (auto& timer : m_timers) {
        if (timer->control == control && timer->window == m_window && timer->eventId == eventId)
            return timer.get();
    }
    return nullptr;
}

bool CWindowManagerUI::StartTimer(CControlUI* control, uintptr_t eventId, uint32_t milliseconds)
{
    if (!control || !m_window)
        return false;
    // A killed record is restarted with its old native id. A running timer is not restarted, and
    // the call returns false without changing its interval.
    if (TimerInfoUI* timer = FindTimer(control, eventId)) {
        if (!timer->killed)
            return false;
        if (!plat::SetTimer(m_window, timer->nativeId, milliseconds))
            return false;
        timer->killed = false;
        return true;
    }
    // After the counter wraps, ids still held by a record are skipped so two timers never share one.
    uintptr_t nativeId = 0;
    // The counter cycles through 0 to 254, so a counter at 254 gives id 0 next. 255 attempts cover
    // every value, and if all are taken by this window the start fails.
    for (int attempt = 0; attempt < 255; ++attempt) {
        m_timerCounter = (m_timerCounter + 1) % 255;
        nativeId = m_timerCounter;
        const bool taken = std::any_of(m_timers.begin(), m_timers.end(), [&](const auto& timer) {
            return timer->window == m_window && timer->nativeId == nativeId;
        });
        if (!taken)
            break;
        if (attempt == 254)
            return false;
    }
    // The record is added only after the native timer starts, so a failed start leaves nothing
    // behind.
    if (!plat::SetTimer(m_window, nativeId, milliseconds))
        return false;
    auto timer = std::make_unique<TimerInfoUI>();
    timer->control = control;
    timer->eventId = eventId;
    timer->window = m_window;
    timer->nativeId = nativeId;
    m_timers.push_back(std::move(timer));
    return true;
}

bool CWindowManagerUI::StopTimer(CControlUI* control, uintptr_t eventId)
{
    // Stopping keeps the record but marks it killed, so restarting the same (control, eventId)
    // reuses its native id. Records are removed only by StopTimers and RemoveAllTimers.
    TimerInfoUI* timer = FindTimer(control, eventId);
    if (!timer || timer->killed)
        return false;
    if (plat::IsWindow(m_window))
        plat::KillTimer(timer->window, timer->nativeId);
    timer->killed = true;
    return true;
}

void CWindowManagerUI::StopTimers(CControlUI* control)
{
    // Index-based loop because erase shifts later records down. i is not advanced after an erase.
    for (size_t i = 0; i < m_timers.size();) {
        TimerInfoUI& timer = *m_timers[i];
        if (timer.control != control || timer.window != m_window) {
            ++i;
            continue;
        }
        if (!timer.killed && plat::IsWindow(timer.window))
            plat::KillTimer(timer.window, timer.nativeId);
        m_timers.erase(m_timers.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Unlike StopTimers, this clears records for every window, not just m_window.
void CWindowManagerUI::RemoveAllTimers()
{
    for (auto& timer : m_timers) {
        if (!timer->killed && plat::IsWindow(timer->window))
            plat::KillTimer(timer->window, timer->nativeId);
    }
    m_timers.clear();
}

void CWindowManagerUI::OnTimer(plat::WParam wParam, plat::LParam lParam)
{
    // Native ids are below 255, so the low 16 bits of wParam identify the timer.
    const uintptr_t nativeId = LowWord(wParam);
    for (auto& timer : m_timers) {
        if (timer->window != m_window || timer->nativeId != nativeId || timer->killed)
            continue;
        CControlUI* control = timer->control;
        // The event's wParam carries the control's own eventId, not the native id.
        ControlEvent event = MakeEvent(EventTimer, control, timer->eventId, lParam);
        control->HandleEvent(event);
        // Returning right after the handler means a handler that starts or stops timers cannot
        // disturb this loop.
        return;
    }
}

// ---- Notifications ----------------------------------------------------------------------------

void CWindowManagerUI::RaiseNotification(CControlUI* control, const wchar_t* type, uintptr_t wParam,
                                         intptr_t lParam, bool async, bool allowRepeat)
{
    NotifyMessage msg;
    // A null type is stored as an empty string.
    msg.type = type ? type : L"";
    msg.sender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    DeliverNotification(msg, async, allowRepeat);
}

void CWindowManagerUI::DeliverNotification(NotifyMessage& msg, bool async, bool allowRepeat)
{
    // Mouse point and timestamp reflect the moment of this call, even for messages delivered later
    // from the queue.
    msg.mousePoint = m_mousePoint;
    msg.timestamp = TickCount();
    if (m_usesVirtualWindows && msg.sender)
        msg.virtualWindow = msg.sender->GetVirtualWindow();
    if (!async) {
        DeliverNow(msg, true);
        return;
    }
    // Coalescing: an already queued message with the same sender and type takes the newest values
    // and keeps its place in the queue. No second message is queued and no new work is posted.
    if (!allowRepeat) {
        for (auto& queued : m_asyncQueue) {
            if (queued->sender != msg.sender || !(queued->type == msg.type))
                continue;
            queued->timestamp = msg.timestamp;
            queued->mousePoint = msg.mousePoint;
            queued->wParam = msg.wParam;
            queued->lParam = msg.lParam;
            if (m_usesVirtualWindows)
                queued->virtualWindow = msg.virtualWindow;
            return;
        }
    }
    // The queue holds its own heap copy of msg, since the caller's message may not outlive this
    // call.
    m_asyncQueue.push_back(std::make_unique<NotifyMessage>(msg));
    PostAsyncWork();
}

void CWindowManagerUI::DeliverNow(NotifyMessage& msg, bool withListeners)
{
    // The sender's own listeners are told first, then the manager-wide sinks.
    if (withListeners && msg.sender)
        msg.sender->NotifyListeners().Invoke(&msg);
    // A sink that unregisters itself (or another) while being told is not called afterwards.
    const std::vector<INotifyUI*> sinks = m_notifySinks;
    for (INotifyUI* sink : sinks) {
        if (StillListed(m_notifySinks, sink))
            sink->Notify(msg);
    }
}

void CWindowManagerUI::OnAsyncWork()
{
    // The flag is cleared before draining, so a message queued during delivery posts fresh work.
    m_asyncPosted = false;
    while (!m_asyncQueue.empty()) {
        std::unique_ptr<NotifyMessage> msg = std::move(m_asyncQueue.front());
        // Each message is removed before it is delivered, so handlers that queue more messages
        // append them, and this loop drains those too.
        m_asyncQueue.erase(m_asyncQueue.begin());
        m_deliveringQueued = msg.get();
        // Listeners run only for queued messages that have a sender. m_deliveringQueued points at
        // the message in flight for the duration of the call.
        DeliverNow(*msg, msg->sender != nullptr);
        m_deliveringQueued = nullptr;
    }
    // Delayed deletes run only once the queue is empty.
    DestroyDelayedDeletes();
}

// ---- Mouse ------------------------------------------------------------------------------------

bool CWindowManagerUI::HandleMouseMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                          plat::LResult& result)
{
    (void)result;
    // Every case returns false except mouse hover, which returns OnMouseHover's result when a root
    // exists.
    switch (message) {
    case plat::kWM_MouseMove:
        if (m_root)
            OnMouseMove(wParam, lParam);
        return false;
    case plat::kWM_MouseLeave:
        if (m_root)
            OnMouseLeave();
        return false;
    case plat::kWM_MouseHover:
        return m_root && OnMouseHover(wParam, lParam);
    case plat::kWM_LButtonDown: {
        // The window takes focus even when there is no root to deliver to.
        FocusWindowUnlessNoActivate();
        if (!m_root)
            return false;
        const PointUI point = PointFromLParam(lParam);
        m_mousePoint = point;
        CControlUI* control = ControlAtPoint(point);
        if (!OwnsControl(control))
            return false;
        // m_pressed is set before SetFocus. If focus handling changes it, the button-down event is
        // dropped, although capture is still taken.
        m_pressed = control;
        control->SetFocus();
        CaptureMouse();
        if (m_pressed != control)
            return false;
        ControlEvent event = MakeEvent(EventButtonDown, control, wParam, lParam);
        event.mousePoint = point;
        // The key state comes from the low word of wParam rather than KeyStateBits.
        event.keyState = LowWord(wParam);
        control->HandleEvent(event);
        return false;
    }
    case plat::kWM_LButtonUp: {
        const PointUI point = PointFromLParam(lParam);
        m_mousePoint = point;
        // Capture is released only when a press was tracked. The release goes to the pressed
        // control even if the cursor has moved off it.
        if (!m_pressed)
            return false;
        ReleaseMouse();
        CControlUI* control = m_pressed;
        m_pressed = nullptr;
        ControlEvent event = MakeEvent(EventButtonUp, control, wParam, lParam);
        event.mousePoint = point;
        event.keyState = LowWord(wParam);
        control->HandleEvent(event);
        return false;
    }
    case plat::kWM_LButtonDblClk: {
        FocusWindowUnlessNoActivate();
        const PointUI point = PointFromLParam(lParam);
        m_mousePoint = point;
        CControlUI* control = ControlAtPoint(point);
        if (!OwnsControl(control))
            return false;
        // No SetFocus here, and the event is built by hand, so its wParam and lParam keep their
        // defaults.
        CaptureMouse();
        m_pressed = control;
        ControlEvent event;
        event.kind = EventDoubleClick;
        event.sender = control;
        event.timestamp = TickCount();
        event.mousePoint = point;
        event.keyState = LowWord(wParam);
        control->HandleEvent(event);
        return false;
    }
    case plat::kWM_RButtonDown: {
        FocusWindowUnlessNoActivate();
        const PointUI point = PointFromLParam(lParam);
        m_mousePoint = point;
        CControlUI* control = ControlAtPoint(point);
        if (!OwnsControl(control))
            return false;
        control->SetFocus();
        // No capture is taken. m_pressed lets a following context-menu message find its target.
        m_pressed = control;
        ControlEvent event = MakeEvent(EventRightButtonDown, control, wParam, lParam);
        event.mousePoint = point;
        event.keyState = LowWord(wParam);
        control->HandleEvent(event);
        return false;
    }
    case plat::kWM_ContextMenu: {
        // Ignored while the mouse is captured. The point arrives in screen coordinates.
        if (!m_root || m_mouseCaptured)
            return false;
        m_mousePoint = ScreenPointToClient(m_window, lParam);
        if (!m_pressed)
            return false;
        CControlUI* control = m_pressed;
        m_pressed = nullptr;
        ControlEvent event;
        event.kind = EventContextMenu;
        event.timestamp = TickCount();
        event.mousePoint = m_mousePoint;
        event.keyState = LowWord(wParam);
        // The event has no sender; the target control travels in lParam instead.
        event.lParam = reinterpret_cast<plat::LParam>(control);
        control->HandleEvent(event);
        return false;
    }
    case plat::kWM_MouseWheel: {
        if (!m_root)
            return false;
        // The wheel message gives the cursor in screen coordinates.
        m_mousePoint = ScreenPointToClient(m_window, lParam);
        CControlUI* control = ControlAtPoint(m_mousePoint);
        if (OwnsControl(control)) {
            // The high word of wParam is the signed delta: 0xFF88 is -120, which makes the event's
            // wParam 1, while a positive delta gives 0.
            const auto delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
            ControlEvent event = MakeEvent(EventScrollWheel, control, delta < 0 ? 1 : 0, lParam);
            event.keyState = LowWord(wParam);
            control->HandleEvent(event);
        }
        // A synthetic move at the new point lets hover follow whatever scrolled under the cursor.
        plat::SendMessage(m_window, plat::kWM_MouseMove, 0, PointToLParam(m_mousePoint));
        return false;
    }
    default:
        return false;
    }
}

void CWindowManagerUI::OnMouseMove(plat::WParam wParam, plat::LParam lParam)
{
    // Tracking is re-armed on the first move after a leave or hover. When a tooltip window exists,
    // the hover delay is its initial delay time.
    if (!m_mouseTracking) {
        uint32_t hoverTime = m_hoverTime;
        if (m_tooltipWindow)
            hoverTime = static_cast<uint32_t>(
                plat::SendMessage(m_tooltipWindow, plat::kTTM_GetDelayTime, plat::kTTDT_Initial, 0));
        plat::TrackMouseEvent(m_window, plat::kTME_Hover | plat::kTME_Leave, hoverTime);
        m_mouseTracking = true;
    }
    const PointUI point = PointFromLParam(lParam);
    m_mousePoint = point;
    CControlUI* control = ControlAtPoint(point);
    // A point over another manager's control is ignored entirely.
    if (control && control->GetManager() != this)
        return;
    ControlEvent event = MakeEvent(0, nullptr, wParam, lParam);
    event.mousePoint = point;
    // While captured, the hovered control does not change.
    if (!m_mouseCaptured) {
        if (control != m_hover && m_hover) {
            CControlUI* left = m_hover;
            event.kind = EventMouseLeave;
            event.sender = left;
            // Leave watchers are told from a snapshot. The hovered control itself gets the leave
            // only if no watcher's handler has already replaced m_hover.
            const std::vector<CControlUI*> watchers = m_mouseLeaveWatchers;
            for (CControlUI* watcher : watchers) {
                if (StillListed(m_mouseLeaveWatchers, watcher))
                    watcher->HandleEvent(event);
            }
            if (m_hover == left)
                left->HandleEvent(event);
            m_hover = nullptr;
            DeactivateTooltip();
        }
        if (control != m_hover && control) {
            m_hover = control;
            event.kind = EventMouseEnter;
            event.sender = control;
            control->HandleEvent(event);
        }
    }
    event.kind = EventMouseMove;
    // The pressed control receives every move, wherever the cursor is.
    if (m_pressed) {
        event.sender = m_pressed;
        m_pressed->HandleEvent(event);
    } else if (control && (m_mouseCaptured || m_hover == control)) {
        // A control that went away while being entered is not sent the move.
        event.sender = control;
        control->HandleEvent(event);
    }
}

void CWindowManagerUI::OnMouseLeave()
{
    // The leave message also arrives when the cursor crosses into a child or non-client area, so
    // the position is re-checked here.
    DeactivateTooltip();
    if (!m_mouseTracking)
        return;
    plat::Point cursor;
    plat::GetCursorPos(cursor);
    const bool overWindow = plat::WindowFromPoint(cursor) == m_window;
    bool inClient = false;
    if (!plat::IsIconic(m_window) && plat::GetActiveWindow() == m_window && overWindow)
        inClient = plat::SendMessage(m_window, plat::kWM_NcHitTest, 0, PointToLParam({cursor.x, cursor.y})) ==
                   plat::kHT_Client;
    if (inClient) {
        plat::Point client = cursor;
        plat::ScreenToClient(m_window, client);
        plat::SendMessage(m_window, plat::kWM_MouseMove, 0, PointToLParam({client.x, client.y}));
    } else {
        // Outside the client area, lParam -1 is sent in place of a point.
        plat::SendMessage(m_window, plat::kWM_MouseMove, 0, -1);
    }
    // Cleared only after the synthetic move, so that move sees tracking still on and does not
    // re-arm it.
    m_mouseTracking = false;
}

bool CWindowManagerUI::OnMouseHover(plat::WParam wParam, plat::LParam lParam)
{
    // Hover tracking fires once; the next move re-arms it.
    m_mouseTracking = false;
    const PointUI point = PointFromLParam(lParam);
    CControlUI* control = ControlAtPoint(point);
    if (!control)
        return false;
    // The hover event goes to m_hover, which may not be the control now under the point.
    if (m_hover) {
        ControlEvent event = MakeEvent(EventMouseHover, m_hover, wParam, lParam);
        event.mousePoint = point;
        m_hover->HandleEvent(event);
        // The hover handler may have changed the tree under the point.
        control = ControlAtPoint(point);
        if (!control)
            return true;
    }
    ShowTooltip(control, point);
    return true;
}

bool CWindowManagerUI::OnSetCursor(plat::WParam wParam, plat::LParam lParam)
{
    // Only client-area hit tests, taken from the low word of lParam, are handled.
    if (!m_root || (lParam & 0xFFFF) != plat::kHT_Client)
        return false;
    // While captured, the message is claimed without asking any control.
    if (m_mouseCaptured)
        return true;
    plat::Point cursor;
    plat::GetCursorPos(cursor);
    plat::ScreenToClient(m_window, cursor);
    const PointUI point{cursor.x, cursor.y};
    CControlUI* control = ControlAtPoint(point);
    // Controls without FlagSetCursor return false, which leaves the cursor to default handling.
    if (!control || (control->GetFlags() & FlagSetCursor) == 0)
        return false;
    ControlEvent event = MakeEvent(EventSetCursor, control, wParam, lParam);
    event.mousePoint = point;
    control->HandleEvent(event);
    return true;
}

// ---- Tooltip ----------------------------------------------------------------------------------

void CWindowManagerUI::ShowTooltip(CControlUI* control, PointUI point)
{
    const CStringUI tooltip = control->GetToolTip();
    // An empty tip does nothing, and it does not hide a tip already shown.
    if (tooltip.IsEmpty())
        return;
    const CStringUI text = ExpandLanguageTokens(tooltip.GetData());
    const RectUI& rect = control->GetRect();
    // m_tooltipInfo is a member because its address is handed to the tooltip window and reused
    // later by DeactivateTooltip.
    m_tooltipInfo = plat::ToolInfo{};
    m_tooltipInfo.flags = plat::kTTF_IdIsHwnd;
    m_tooltipInfo.window = m_window;
    m_tooltipInfo.id = reinterpret_cast<uintptr_t>(m_window);
    m_tooltipInfo.instance = ProgramInstance();
    m_tooltipInfo.text = text.ToStdWString();
    m_tooltipInfo.rect = {rect.left, rect.top, rect.right, rect.bottom};
    const auto info = reinterpret_cast<plat::LParam>(&m_tooltipInfo);
    const int width = control->GetToolTipWidth();
    // The window is created on first use; its first setup sends the add, width, info and activate
    // messages in that order.
    if (!m_tooltipWindow) {
        m_tooltipWindow = plat::CreateWindowEx(
            0, plat::kTooltipClassName, L"",
            uint32_t{plat::kWS_Popup} | plat::kTTS_AlwaysTip | plat::kTTS_NoPrefix, plat::kCW_UseDefault,
            plat::kCW_UseDefault, plat::kCW_UseDefault, plat::kCW_UseDefault, m_window, 0, nullptr);
        if (!m_tooltipWindow)
            return;
        plat::SendMessage(m_tooltipWindow, plat::kTTM_AddTool, 0, info);
        plat::SendMessage(m_tooltipWindow, plat::kTTM_SetMaxTipWidth, 0, width);
        plat::SendMessage(m_tooltipWindow, plat::kTTM_SetToolInfo, 0, info);
        plat::SendMessage(m_tooltipWindow, plat::kTTM_TrackActivate, 1, info);
    }
    if (!m_lastTooltipControl) {
        m_lastTooltipControl = control;
    } else {
        // The width is re-sent when the control or the width differs from the stored values.
        if (m_lastTooltipControl != control || width != m_lastTooltipWidth) {
            plat::SendMessage(m_tooltipWindow, plat::kTTM_SetMaxTipWidth, 0, width);
            if (m_lastTooltipControl == control)
                m_lastTooltipWidth = width;
        }
        plat::SendMessage(m_tooltipWindow, plat::kTTM_SetToolInfo, 0, info);
        plat::SendMessage(m_tooltipWindow, plat::kTTM_TrackActivate, 1, info);
    }
    // The tip window is a top-level window, so it is placed in screen coordinates.
    plat::Point screen{point.x, point.y};
    plat::ClientToScreen(m_window, screen);
    plat::SendMessage(m_tooltipWindow, plat::kTTM_TrackPosition, 0, PointToLParam({screen.x, screen.y}));
}

void CWindowManagerUI::DeactivateTooltip()
{
    // Hides the tip but keeps the window for reuse.
    if (m_tooltipWindow)
        plat::SendMessage(m_tooltipWindow, plat::kTTM_TrackActivate, 0,
                          reinterpret_cast<plat::LParam>(&m_tooltipInfo));
}

void CWindowManagerUI::DestroyTooltip()
{
    if (!m_tooltipWindow)
        return;
    plat::DestroyWindow(m_tooltipWindow);
    // Nulled so the next ShowTooltip creates a new window.
    m_tooltipWindow = nullptr;
}

// ---- Keyboard and window messages -------------------------------------------------------------

bool CWindowManagerUI::HandleKeyMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam)
{
    // Every path returns false.
    if (!m_root)
        return false;
    int kind = 0;
    CControlUI* target = nullptr;
    switch (message) {
    case plat::kWM_KeyDown:
        kind = EventKeyDown;
        target = m_focus;
        break;
    case plat::kWM_KeyUp:
        kind = EventKeyUp;
        // Key-up goes to the control that saw the key-down, even after focus has moved.
        target = m_keyDown;
        break;
    case plat::kWM_Char:
        kind = EventChar;
        target = m_focus;
        break;
    default:
        return false;
    }
    if (!target)
        return false;
    ControlEvent event = MakeEvent(kind, target, wParam, lParam);
    event.key = LowWord(wParam);
    // m_keyDown is updated before the handler runs.
    if (message == plat::kWM_KeyDown)
        m_keyDown = target;
    else if (message == plat::kWM_KeyUp)
        m_keyDown = nullptr;
    target->HandleEvent(event);
    return false;
}

void CWindowManagerUI::OnSize(plat::WParam wParam, plat::LParam lParam)
{
    if (m_focus) {
        // The focused control is told about the resize before layout is requested.
        ControlEvent event = MakeEvent(EventWindowSize, m_focus, wParam, lParam);
        m_focus->HandleEvent(event);
    }
    if (m_root)
        m_root->RequestLayout();
    // Layered windows repaint everything after a resize.
    if (m_layered)
        InvalidateAll();
}

void CWindowManagerUI::OnKillFocus()
{
    // Walks up from the window gaining focus to find which direct child of m_window holds it. For
    // example, an edit inside hosted child H gives the chain edit, H, m_window, so below is H.
    const plat::WindowHandle gaining = plat::GetFocus();
    plat::WindowHandle below = nullptr;
    plat::WindowHandle window = gaining;
    while (window && window != m_window) {
        below = window;
        window = plat::GetParent(window);
    }
    // Focus moving outside this window, or onto m_window itself, is ignored.
    if (window != m_window || !below)
        return;
    auto found = std::find(m_hostedWindows.begin(), m_hostedWindows.end(), below);
    if (found == m_hostedWindows.end())
        return;
    // m_hostedWindows and m_hostedControls are read as parallel lists with matching indices.
    CControlUI* control = m_hostedControls[static_cast<size_t>(found - m_hostedWindows.begin())];
    if (control != m_focus)
        SetFocusedControl(control, false);
}

void CWindowManagerUI::OnClose()
{
    // Hover and press get closing leave and button-up events before focus is removed.
    ControlEvent event = MakeEvent(0, nullptr, 0, 0);
    if (m_hover) {
        event.kind = EventMouseLeave;
        event.sender = m_hover;
        m_hover->HandleEvent(event);
    }
    if (m_pressed) {
        event.kind = EventButtonUp;
        event.sender = m_pressed;
        m_pressed->HandleEvent(event);
    }
    SetFocusedControl(nullptr, true);
    // When this window is active, keyboard focus is handed to its parent for a child window, or to
    // its owner otherwise.
    if (plat::GetActiveWindow() == m_window) {
        plat::WindowHandle owner = (plat::GetWindowStyle(m_window) & plat::kWS_Child)
                                       ? plat::GetParent(m_window)
                                       : plat::GetWindow(m_window, plat::kGW_Owner);
        if (owner)
            plat::SetFocus(owner);
    }
    DestroyTooltip();
}

} // namespace SkinUI
