/*
 * Holds one window's control tree and the state kept around it: the name index, option groups,
 * hosted native windows, delayed deletions and the lists of sinks, filters and accelerator
 * translators. BindWindow attaches the manager to a window and resets per-skin state;
 * SetRootControl then installs a tree, adopts it and queues the old one for deletion. Messages
 * from the loop reach PreTranslate first, which picks the bound managers through a process-wide
 * list, and the window procedure then passes them to HandleWindowMessage. There, claiming filters
 * come first, then layered-window rules, and then dispatch by message. ReleaseControl must see
 * every control that goes away, so that none of the manager's pointers outlives it.
 */
#include "ui/core/WindowManager.h"

#include <algorithm>
#include <cwctype>

#include "ui/control/Control.h"
#include "ui/core/ResourceShared.h"
#include "ui/core/UIAttributes.h"
#include "ui/core/WindowManagerInternal.h"

namespace SkinUI {

namespace {

// The process-wide list of managers bound to a window; BindWindow adds to it, the destructor
// removes from it, and PreTranslate walks it.
std::vector<CWindowManagerUI*>& BoundManagers()
{
    static std::vector<CWindowManagerUI*> managers;
    return managers;
}

// Rejects null and an item already listed, answering false in both cases.
template <typename T> bool AddUnique(std::vector<T*>& list, T* item)
{
    if (!item || std::find(list.begin(), list.end(), item) != list.end())
        return false;
    list.push_back(item);
    return true;
}

// Unlike AddUnique, this lets the same item appear more than once; RemoveItem then takes out only
// one copy per call.
template <typename T> bool AddItem(std::vector<T*>& list, T* item)
{
    if (!item)
        return false;
    list.push_back(item);
    return true;
}

// Only the first match is erased; an absent item answers false.
template <typename T> bool RemoveItem(std::vector<T*>& list, const T* item)
{
    auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

// A FindControl callback that always answers null, so the walk visits the whole tree and records
// every named control under its name.
CControlUI* IndexName(CControlUI* control, void* data)
{
    auto* index = static_cast<CStringMapUI*>(data);
    const CStringUI name = control->GetName();
    if (!name.IsEmpty())
        index->Set(name.GetData(), control);
    return nullptr;
}

// Used with FindTopFirst in ControlAtPoint, so the first control found whose rectangle holds the
// point is the topmost one.
CControlUI* ControlContaining(CControlUI* control, void* data)
{
    const PointUI& point = *static_cast<const PointUI*>(data);
    return control->GetRect().Contains(point) ? control : nullptr;
}

// ch holds the upper-cased shortcut being sought; pickNext turns true once a visible control with
// that shortcut has been passed.
struct ShortcutSearch
{
    wchar_t ch = 0;
    bool pickNext = false;
};

// A label hands its shortcut on to the next control, since labels never take the focus.
CControlUI* ShortcutTarget(CControlUI* control, void* data)
{
    auto& search = *static_cast<ShortcutSearch*>(data);
    if (!control->IsVisible())
        return nullptr;
    // Both sides are upper-cased, so Alt+a and Alt+A find the same control.
    if (search.ch == static_cast<wchar_t>(std::towupper(control->GetShortcut())))
        search.pickNext = true;
    // A label never becomes the target, even one whose shortcut matched. A visible non-label is
    // chosen either for its own matching shortcut or because an earlier match set pickNext.
    // Invisible controls are skipped entirely and set nothing.
    if (control->GetClassName().Find(L"Label") >= 0)
        return nullptr;
    return search.pickNext ? control : nullptr;
}

// Exact, case-sensitive comparison: "NoActivate" does not match "noactivate".
bool IsLower(const wchar_t* name, const wchar_t* lower)
{
    return name && std::wcscmp(name, lower) == 0;
}

bool IsNoCase(const wchar_t* name, const wchar_t* text)
{
    return CStringUI(name).EqualsNoCase(text);
}

bool IsTrueNoCase(const wchar_t* value)
{
    return CStringUI(value).EqualsNoCase(L"true");
}

SizeUI ReadSize(const wchar_t* value)
{
    return ParseSize(value);
}

RectUI ReadRect(const wchar_t* value)
{
    return ParseRect(value);
}

} // namespace

// ---- Construction and destruction -------------------------------------------------------------

CWindowManagerUI::CWindowManagerUI()
{
    // Common controls are initialised once per process, when the first manager is built.
    static bool s_platformReady = false;
    if (!s_platformReady) {
        s_platformReady = true;
        plat::InitCommonControls();
    }
    // The manager takes its own copy of the shared default colours, which the window's colour
    // attributes can then change.
    PrepareSharedDefaults();
    m_defaultColors = SharedResources().defaultColors;
}

CWindowManagerUI::~CWindowManagerUI()
{
    // Pending deletions and queued notifications are cleared before the tree goes. m_root is
    // cleared before DestroySelf, so nothing reached during that teardown finds the tree still
    // installed as root.
    DestroyDelayedDeletes();
    DestroyQueuedNotifications();
    m_nameIndex.RemoveAll();
    if (m_root) {
        CControlUI* root = m_root;
        m_root = nullptr;
        root->DestroySelf();
    }
    ReleaseDefaultAttributes(false);
    ReleaseFonts(false);
    ReleaseImages(false);
    RemoveAllCustomWindowAttributes();
    RemoveAllGroups();
    RemoveAllTimers();
    DestroyTooltip();
    DropOffscreen();
    m_windowDC = nullptr;
    m_ownWindowDC.reset();
    // Leaving the bound list last keeps PreTranslate from offering messages to a manager that no
    // longer exists.
    RemoveItem(BoundManagers(), this);
}

// ---- Window and control tree ------------------------------------------------------------------

void CWindowManagerUI::BindWindow(plat::WindowHandle window, const wchar_t* name)
{
    // Per-skin state is reset on every call, even when the same window is bound again; only then
    // does the same-window case stop before a new memory device context is made.
    m_nameIndex.RemoveAll();
    ReleaseFonts(false);
    ReleaseImages(false);
    ReleaseDefaultAttributes(false);
    RemoveAllCustomWindowAttributes();
    RemoveAllGroups();
    RemoveAllTimers();
    m_name = name ? name : L"";
    if (window == m_window)
        return;
    m_window = window;
    m_ownWindowDC = plat::CDeviceContext::CreateMemory();
    m_windowDC = m_ownWindowDC.get();
    AddUnique(BoundManagers(), this);
}

bool CWindowManagerUI::SetRootControl(CControlUI* root)
{
    // Focus, key, hover, press and tooltip pointers are cleared first, since they may point into
    // the outgoing tree.
    SetFocusedControl(nullptr, true);
    m_keyDown = nullptr;
    m_hover = nullptr;
    m_pressed = nullptr;
    m_lastTooltipControl = nullptr;
    // Installing the same tree again must not hand it over for deletion.
    if (m_root && m_root != root) {
        // Deletions already pending are carried out now. The old root is queued rather than
        // destroyed here, and its hosted windows, post-paint entries and names are forgotten.
        DestroyDelayedDeletes();
        DestroyQueuedNotifications();
        m_nameIndex.RemoveAll();
        m_postPaintControls.clear();
        m_hostedWindows.clear();
        m_hostedControls.clear();
        AddDelayedDelete(m_root);
    }
    m_root = root;
    // The flags make the next layout, update and focus pass treat the tree as new.
    m_firstLayout = true;
    m_updateNeeded = true;
    m_focusNeeded = true;
    // A null root is stored but answers false.
    const bool adopted = AdoptControls(root, nullptr);
    // A window already on screen would go on showing the old tree until something else repaints it.
    InvalidateAll();
    return adopted;
}

bool CWindowManagerUI::AdoptControls(CControlUI* control, CControlUI* parent)
{
    if (!control)
        return false;
    // Without an explicit parent the control keeps its own, so a subtree can be adopted in place;
    // its names are then indexed.
    control->AttachManager(this, parent ? parent : control->GetParent(), true);
    control->FindControl(IndexName, &m_nameIndex, 0);
    return true;
}

void CWindowManagerUI::ReleaseControl(CControlUI* control)
{
    if (!control)
        return;
    // Every pointer the manager holds to the control is cleared, including root, focus and the
    // lists.
    if (m_keyDown == control)
        m_keyDown = nullptr;
    if (m_hover == control)
        m_hover = nullptr;
    if (m_pressed == control)
        m_pressed = nullptr;
    if (m_focus == control)
        m_focus = nullptr;
    // Nothing may keep pointing at a control that is gone.
    if (m_lastTooltipControl == control)
        m_lastTooltipControl = nullptr;
    if (m_root == control)
        m_root = nullptr;
    RemoveItem(m_postPaintControls, control);
    RemoveItem(m_mouseLeaveWatchers, control);
    RemoveItem(m_delayedDeletes, control);
    RemoveItem(m_foundControls, control);
    // Hosted windows and their controls are parallel vectors matched by index, so both are erased
    // at the same position; the index advances only when nothing was erased, so every entry for
    // this control goes.
    for (size_t i = 0; i < m_hostedControls.size();) {
        if (m_hostedControls[i] == control) {
            m_hostedControls.erase(m_hostedControls.begin() + static_cast<std::ptrdiff_t>(i));
            m_hostedWindows.erase(m_hostedWindows.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    StopTimers(control);
    const CStringUI name = control->GetName();
    // The name is removed only if it still points at this control, so another control that holds
    // the name keeps its entry.
    if (!name.IsEmpty() && m_nameIndex.Find(name.GetData()) == control)
        m_nameIndex.Remove(name.GetData());
    // Queued notifications stay queued, but with no sender.
    for (auto& queued : m_asyncQueue) {
        if (queued->sender == control)
            queued->sender = nullptr;
    }
    if (m_deliveringQueued && m_deliveringQueued->sender == control)
        m_deliveringQueued->sender = nullptr;
}

bool CWindowManagerUI::RenameControl(CControlUI* control, const wchar_t* name)
{
    // Null or empty names and controls of another manager are refused; renaming to the current
    // name answers true without touching the index.
    if (!control || control->GetManager() != this || !name || !*name)
        return false;
    const CStringUI oldName = control->GetName();
    if (oldName == name)
        return true;
    // A name already in use is refused, so names stay unique in the index.
    if (m_nameIndex.Find(name))
        return false;
    if (!oldName.IsEmpty() && m_nameIndex.Find(oldName.GetData()) == control)
        m_nameIndex.Remove(oldName.GetData());
    if (!m_nameIndex.Insert(name, control))
        return false;
    control->SetName(name);
    return true;
}

CControlUI* CWindowManagerUI::ControlByName(const wchar_t* name)
{
    return static_cast<CControlUI*>(m_nameIndex.Find(name));
}

CControlUI* CWindowManagerUI::ControlAtPoint(PointUI point)
{
    if (!m_root)
        return nullptr;
    // Only visible controls that take hit tests are considered, topmost first; without a root
    // there is none.
    return m_root->FindControl(ControlContaining, &point, FindVisible | FindHitTest | FindTopFirst);
}

// ---- Option groups ----------------------------------------------------------------------------

bool CWindowManagerUI::AddGroupMember(const wchar_t* group, CControlUI* control)
{
    // A group's member list is made on its first member and is owned by the manager until the
    // group empties or RemoveAllGroups runs.
    if (!group || !*group || !control)
        return false;
    auto* members = static_cast<CPtrListUI*>(m_optionGroups.Find(group));
    if (!members) {
        members = new CPtrListUI();
        m_optionGroups.Insert(group, members);
    }
    // A control already in the group answers false.
    if (members->Find(control) >= 0)
        return false;
    return members->Add(control);
}

CPtrListUI* CWindowManagerUI::GroupMembers(const wchar_t* group)
{
    return static_cast<CPtrListUI*>(m_optionGroups.Find(group));
}

void CWindowManagerUI::RemoveGroupMember(const wchar_t* group, CControlUI* control)
{
    auto* members = static_cast<CPtrListUI*>(m_optionGroups.Find(group));
    if (!members)
        return;
    const int index = members->Find(control);
    if (index >= 0)
        members->Remove(index);
    // The group is dropped whenever its list is empty afterwards, even when the control was not a
    // member.
    if (members->IsEmpty()) {
        m_optionGroups.Remove(group);
        delete members;
    }
}

void CWindowManagerUI::RemoveAllGroups()
{
    // The member lists are owned values, so each is deleted before the map forgets them.
    m_optionGroups.ForEach([](const wchar_t*, void* value) { delete static_cast<CPtrListUI*>(value); });
    m_optionGroups.RemoveAll();
}

// ---- Lists ------------------------------------------------------------------------------------

bool CWindowManagerUI::AddHostedWindow(CControlUI* control, plat::WindowHandle window)
{
    if (!control || !window)
        return false;
    // The hosted window's area is invalidated before the duplicate check, so adding the same
    // window again still repaints it but answers false.
    InvalidateArea(WindowRectInClient(m_window, window));
    if (std::find(m_hostedWindows.begin(), m_hostedWindows.end(), window) != m_hostedWindows.end())
        return false;
    m_hostedWindows.push_back(window);
    m_hostedControls.push_back(control);
    return true;
}

bool CWindowManagerUI::RemoveHostedWindow(plat::WindowHandle window)
{
    auto found = std::find(m_hostedWindows.begin(), m_hostedWindows.end(), window);
    if (found == m_hostedWindows.end())
        return false;
    const auto index = found - m_hostedWindows.begin();
    m_hostedWindows.erase(found);
    m_hostedControls.erase(m_hostedControls.begin() + index);
    return true;
}

plat::WindowHandle CWindowManagerUI::HostedWindowAt(int index) const
{
    // Out-of-range indexes answer null instead of reading past the vector.
    return index >= 0 && index < HostedWindowCount() ? m_hostedWindows[static_cast<size_t>(index)] : nullptr;
}

CControlUI* CWindowManagerUI::HostedControlAt(int index) const
{
    return index >= 0 && index < HostedWindowCount() ? m_hostedControls[static_cast<size_t>(index)] : nullptr;
}

bool CWindowManagerUI::AddPostPaintControl(CControlUI* control)
{
    return AddItem(m_postPaintControls, control);
}

bool CWindowManagerUI::RemovePostPaintControl(CControlUI* control)
{
    return RemoveItem(m_postPaintControls, control);
}

bool CWindowManagerUI::AddDelayedDelete(CControlUI* control)
{
    if (!control)
        return false;
    // The control is detached from its parent before it is queued, and the async work message is
    // posted so the queue is served.
    control->AttachManager(this, nullptr, false);
    // A control handed over twice would be destroyed twice.
    if (std::find(m_delayedDeletes.begin(), m_delayedDeletes.end(), control) == m_delayedDeletes.end())
        m_delayedDeletes.push_back(control);
    PostAsyncWork();
    return true;
}

bool CWindowManagerUI::RemoveDelayedDelete(CControlUI* control)
{
    return RemoveItem(m_delayedDeletes, control);
}

bool CWindowManagerUI::AddMouseLeaveWatcher(CControlUI* control)
{
    return AddUnique(m_mouseLeaveWatchers, control);
}

bool CWindowManagerUI::RemoveMouseLeaveWatcher(CControlUI* control)
{
    return RemoveItem(m_mouseLeaveWatchers, control);
}

bool CWindowManagerUI::AddNotifySink(INotifyUI* sink)
{
    return AddItem(m_notifySinks, sink);
}

bool CWindowManagerUI::RemoveNotifySink(INotifyUI* sink)
{
    return RemoveItem(m_notifySinks, sink);
}

bool CWindowManagerUI::AddMessageFilter(IMessageFilterUI* filter)
{
    return AddItem(m_messageFilters, filter);
}

bool CWindowManagerUI::RemoveMessageFilter(IMessageFilterUI* filter)
{
    return RemoveItem(m_messageFilters, filter);
}

bool CWindowManagerUI::AddPreFilter(IMessageFilterUI* filter)
{
    return AddItem(m_preFilters, filter);
}

bool CWindowManagerUI::RemovePreFilter(IMessageFilterUI* filter)
{
    return RemoveItem(m_preFilters, filter);
}

bool CWindowManagerUI::AddAcceleratorTranslator(ITranslateAccelerator* translator)
{
    return AddItem(m_acceleratorTranslators, translator);
}

bool CWindowManagerUI::RemoveAcceleratorTranslator(ITranslateAccelerator* translator)
{
    return RemoveItem(m_acceleratorTranslators, translator);
}

// GetKeyState is negative while a key is down. Left button is 0x01, right button 0x02, Shift 0x04,
// Ctrl 0x08 and Alt 0x20, so Shift with the left button gives 0x05.
uint16_t CWindowManagerUI::KeyStateBits()
{
    uint16_t bits = 0;
    if (plat::GetKeyState(plat::kVK_LButton) < 0)
        bits |= 0x01;
    if (plat::GetKeyState(plat::kVK_RButton) < 0)
        bits |= 0x02;
    if (plat::GetKeyState(plat::kVK_Shift) < 0)
        bits |= 0x04;
    if (plat::GetKeyState(plat::kVK_Control) < 0)
        bits |= 0x08;
    if (plat::GetKeyState(plat::kVK_Menu) < 0)
        bits |= 0x20;
    return bits;
}

void CWindowManagerUI::PostAsyncWork()
{
    // Only one async work message is outstanding at a time; a failed post leaves the flag false,
    // so the next call tries again.
    if (m_asyncPosted || !m_window)
        return;
    m_asyncPosted = plat::PostMessage(m_window, kWM_AsyncWork, 0, 0);
}

void CWindowManagerUI::DestroyDelayedDeletes()
{
    // Taken one at a time: destroying one may release another that is also waiting here.
    while (!m_delayedDeletes.empty()) {
        CControlUI* control = m_delayedDeletes.front();
        m_delayedDeletes.erase(m_delayedDeletes.begin());
        control->DestroySelf();
    }
}

void CWindowManagerUI::DestroyQueuedNotifications()
{
    // Queued notifications are discarded, not delivered.
    m_asyncQueue.clear();
}

// ---- Pre-translation --------------------------------------------------------------------------

bool CWindowManagerUI::PreTranslate(const plat::Msg& msg)
{
    // A filter may bind or destroy a manager while the list is walked.
    // Thread messages belong to no window and so to no manager.
    if (!msg.window)
        return false;
    // For a child window, managers are tried newest first, each for the message's window or any
    // ancestor. IsBound re-checks the live list, since a manager in the copy may be gone. The
    // pre-filter's answer is ignored for child windows, so only an accelerator stops the message;
    // a child with no parent reaches no manager.
    const std::vector<CWindowManagerUI*> managers = BoundManagers();
    if (plat::GetWindowStyle(msg.window) & plat::kWS_Child) {
        for (auto it = managers.rbegin(); it != managers.rend(); ++it) {
            CWindowManagerUI* manager = *it;
            if (!IsBound(manager))
                continue;
            for (plat::WindowHandle up = plat::GetParent(msg.window); up; up = plat::GetParent(up)) {
                if (manager->m_window != msg.window && manager->m_window != up)
                    continue;
                if (manager->TranslateAccelerators(msg))
                    return true;
                plat::LResult ignored = 0;
                manager->PreFilterMessage(msg.message, msg.wParam, msg.lParam, ignored);
                // Offered once per manager, so Tab never moves the focus twice.
                break;
            }
        }
        return false;
    }
    // A top-level window is served by the first manager bound to it, and its pre-filter's answer
    // decides whether the message is dispatched.
    for (CWindowManagerUI* manager : managers) {
        if (manager->m_window != msg.window)
            continue;
        if (manager->TranslateAccelerators(msg))
            return true;
        plat::LResult ignored = 0;
        return manager->PreFilterMessage(msg.message, msg.wParam, msg.lParam, ignored);
    }
    return false;
}

bool CWindowManagerUI::IsBound(const CWindowManagerUI* manager)
{
    const auto& managers = BoundManagers();
    return std::find(managers.begin(), managers.end(), manager) != managers.end();
}

bool CWindowManagerUI::TranslateAccelerators(const plat::Msg& msg)
{
    // The list is copied so a translator may add or remove translators. The first one answering 0
    // ends the walk.
    const std::vector<ITranslateAccelerator*> translators = m_acceleratorTranslators;
    for (ITranslateAccelerator* translator : translators) {
        if (translator->TranslateAccelerator(msg) == 0)
            return true;
    }
    return false;
}

bool CWindowManagerUI::PreFilterMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                        plat::LResult& result)
{
    // Pre-filters come before the built-in keys; the first one that sets handled wins, and its
    // answer goes back through result.
    const std::vector<IMessageFilterUI*> filters = m_preFilters;
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        const plat::LResult answer = filter->MessageHandler(message, wParam, lParam, handled);
        if (handled) {
            result = answer;
            return true;
        }
    }
    switch (message) {
    case plat::kWM_KeyDown:
        if (wParam != plat::kVK_Tab)
            return false;
        // A visible, enabled RichEdit that wants Tab keeps the key; otherwise Tab moves the focus,
        // forward unless Shift is down.
        if (m_focus && m_focus->IsVisible() && m_focus->IsEnabled() &&
            m_focus->GetClassName().Find(L"RichEdit") >= 0 && WantsTabKeys(m_focus))
            return false;
        FocusNextTabControl(plat::GetKeyState(plat::kVK_Shift) >= 0);
        return true;
    case plat::kWM_SysKeyDown:
        // The focused control sees the Alt key, but false keeps the default system handling.
        if (m_focus) {
            ControlEvent event = MakeEvent(EventSysKey, m_focus, wParam, lParam);
            event.key = static_cast<uint16_t>(wParam);
            m_focus->HandleEvent(event);
        }
        return false;
    case plat::kWM_SysChar: {
        if (!m_root)
            return false;
        ShortcutSearch search;
        // Alt+character looks for a control with that shortcut, gives it the focus and activates
        // it.
        search.ch = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(wParam)));
        // In tree order, so that a label hands its shortcut to the control that follows it.
        CControlUI* target = m_root->FindControl(ShortcutTarget, &search, FindEnabled | FindMeFirst);
        if (!target)
            return false;
        target->SetFocus();
        target->TryActivate();
        return true;
    }
    default:
        return false;
    }
}

// ---- Window messages --------------------------------------------------------------------------

bool CWindowManagerUI::HandleWindowMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                           plat::LResult& result)
{
    if (!m_window)
        return false;
    // Filters run on a copy of the list; one that claims the message ends handling here. The mouse
    // point is recorded anyway, from screen coordinates for context menu and wheel, client
    // coordinates for the others.
    const std::vector<IMessageFilterUI*> filters = m_messageFilters;
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        const plat::LResult answer = filter->MessageHandler(message, wParam, lParam, handled);
        if (!handled)
            continue;
        result = answer;
        switch (message) {
        case plat::kWM_ContextMenu:
        case plat::kWM_MouseWheel:
            m_mousePoint = ScreenPointToClient(m_window, lParam);
            break;
        case plat::kWM_MouseMove:
        case plat::kWM_LButtonDown:
        case plat::kWM_LButtonUp:
        case plat::kWM_LButtonDblClk:
            m_mousePoint = PointFromLParam(lParam);
            break;
        default:
            break;
        }
        return true;
    }

    // A layered window paints no frame, so frame sizing and painting are swallowed. Activation
    // changes answer without default processing unless the window is minimized: 1 when wParam is
    // 0, 0 otherwise.
    if (m_layered) {
        switch (message) {
        case plat::kWM_NcCalcSize:
        case plat::kWM_NcPaint:
            result = 0;
            return true;
        case plat::kWM_NcActivate:
            if (!plat::IsIconic(m_window)) {
                result = wParam == 0 ? 1 : 0;
                return true;
            }
            break;
        default:
            break;
        }
    }

    switch (message) {
    case plat::kWM_Paint:
        PaintPass();
        result = 0;
        return true;
    case plat::kWM_EraseBkgnd:
        // Answering 1 reports the background as erased, so nothing is erased beneath the painting.
        result = 1;
        return true;
    case plat::kWM_PrintClient:
        PrintClient(reinterpret_cast<plat::CDeviceContext*>(wParam), lParam);
        // False lets the default handling run after the manager has printed its client area.
        return false;
    case plat::kWM_Size:
        OnSize(wParam, lParam);
        return true;
    case plat::kWM_Timer:
        // The layered repaint timer paints only when a dirty area exists and the window is not
        // minimized, by running the paint case again; all other timers go to OnTimer.
        if (m_layered && wParam == kLayeredRepaintTimerId) {
            if (!m_layeredDirty.IsEmpty() && !plat::IsIconic(m_window)) {
                plat::LResult ignored = 0;
                HandleWindowMessage(plat::kWM_Paint, 0, 0, ignored);
            }
            return false;
        }
        OnTimer(wParam, lParam);
        return false;
    case plat::kWM_Close:
        OnClose();
        // False lets default processing go on after OnClose.
        return false;
    case plat::kWM_SetCursor:
        return OnSetCursor(wParam, lParam);
    case plat::kWM_MouseActivate:
        if (!m_noActivate)
            return false;
        result = kMA_NoActivate;
        return true;
    case plat::kWM_KillFocus:
        // Focus loss is handled only when wParam names the window that takes the focus.
        if (wParam)
            OnKillFocus();
        return false;
    case plat::kWM_GetMinMaxInfo: {
        auto* info = reinterpret_cast<plat::MinMaxInfo*>(lParam);
        if (!info)
            return false;
        // Only positive sizes replace the system's tracking limits; 0 keeps them. False lets
        // default processing run on.
        if (m_minTrackSize.cx > 0)
            info->minTrackSize.x = m_minTrackSize.cx;
        if (m_minTrackSize.cy > 0)
            info->minTrackSize.y = m_minTrackSize.cy;
        if (m_maxTrackSize.cx > 0)
            info->maxTrackSize.x = m_maxTrackSize.cx;
        if (m_maxTrackSize.cy > 0)
            info->maxTrackSize.y = m_maxTrackSize.cy;
        return false;
    }
    case plat::kWM_MouseMove:
    case plat::kWM_MouseHover:
    case plat::kWM_MouseLeave:
    case plat::kWM_LButtonDown:
    case plat::kWM_LButtonUp:
    case plat::kWM_LButtonDblClk:
    case plat::kWM_RButtonDown:
    case plat::kWM_MouseWheel:
    case plat::kWM_ContextMenu:
        return HandleMouseMessage(message, wParam, lParam, result);
    case plat::kWM_KeyDown:
    case plat::kWM_KeyUp:
    case plat::kWM_Char:
        return HandleKeyMessage(message, wParam, lParam);
    case plat::kWM_Command:
    case plat::kWM_Notify:
    case plat::kWM_CtlColorEdit:
    case plat::kWM_CtlColorStatic:
        return Reflect(message, wParam, lParam, result);
    case kWM_AsyncWork:
        OnAsyncWork();
        return false;
    default:
        return false;
    }
}

bool CWindowManagerUI::Reflect(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                               plat::LResult& result)
{
    // A notification is sent back to the control window named in its header and always counts as
    // handled, leaving result untouched when there is no header or sender.
    if (message == plat::kWM_Notify) {
        const auto* header = reinterpret_cast<const plat::NotifyHeader*>(lParam);
        if (header && header->windowFrom)
            result = plat::SendMessage(header->windowFrom, message + kReflectOffset, wParam, lParam);
        return true;
    }
    // Command and colour messages carry the control window in lParam; without one the message is
    // left unhandled.
    const auto target = reinterpret_cast<plat::WindowHandle>(lParam);
    if (!target)
        return false;
    result = plat::SendMessage(target, message + kReflectOffset, wParam, lParam);
    return true;
}

// ---- Window attributes ------------------------------------------------------------------------

void CWindowManagerUI::ApplyWindowAttribute(const wchar_t* name, const wchar_t* value)
{
    // Names are matched without regard to case, except noactivate, layeredopacity and
    // layeredimage, which must be lowercase; a null value reads as empty.
    if (!name)
        return;
    if (!value)
        value = L"";
    if (IsNoCase(name, L"size")) {
        const SizeUI size = ReadSize(value);
        SetInitialSize(size.cx, size.cy);
    } else if (IsNoCase(name, L"sizebox")) {
        SetSizeBox(ReadRect(value));
    } else if (IsNoCase(name, L"caption")) {
        SetCaptionArea(ReadRect(value));
    } else if (IsNoCase(name, L"roundcorner")) {
        const SizeUI size = ReadSize(value);
        SetRoundCorner(size.cx, size.cy);
    } else if (IsNoCase(name, L"mininfo")) {
        const SizeUI size = ReadSize(value);
        SetMinTrackSize(size.cx, size.cy);
    } else if (IsNoCase(name, L"maxinfo")) {
        const SizeUI size = ReadSize(value);
        SetMaxTrackSize(size.cx, size.cy);
    } else if (IsNoCase(name, L"showdirty")) {
        SetShowDirty(IsTrueNoCase(value));
    } else if (IsLower(name, L"noactivate")) {
        SetNoActivate(IsTrueNoCase(value));
    } else if (IsNoCase(name, L"opacity")) {
        SetOpacity(ParseByte(value));
    } else if (IsLower(name, L"layeredopacity")) {
        SetLayeredOpacity(ParseByte(value));
    } else if (IsLower(name, L"layeredimage")) {
        // A layered image also switches layered mode on.
        SetLayeredMode(true);
        SetLayeredImage(value);
    } else if (IsNoCase(name, L"disabledfontcolor")) {
        SetDefaultColor(DefaultColorKind::DisabledTextColor, ParseColor(value), false);
    } else if (IsNoCase(name, L"defaultfontcolor")) {
        SetDefaultColor(DefaultColorKind::TextColor, ParseColor(value), false);
    } else if (IsNoCase(name, L"linkfontcolor")) {
        SetDefaultColor(DefaultColorKind::LinkTextColor, ParseColor(value), false);
    } else if (IsNoCase(name, L"linkhoverfontcolor")) {
        SetDefaultColor(DefaultColorKind::LinkHoverTextColor, ParseColor(value), false);
    } else if (IsNoCase(name, L"selectedcolor")) {
        SetDefaultColor(DefaultColorKind::SelectedBackColor, ParseColor(value), false);
    } else {
        // Unknown names are kept as custom attributes, which refuse empty values and names already
        // stored.
        AddCustomWindowAttribute(name, value);
    }
}

void CWindowManagerUI::SetInitialSize(int cx, int cy)
{
    // The window is resized only while no tree is installed; later the size is only recorded.
    m_initialSize = {cx, cy};
    if (!m_root && m_window)
        plat::SetWindowPos(m_window, nullptr, 0, 0, cx, cy,
                           plat::kSWP_NoMove | plat::kSWP_NoZOrder | plat::kSWP_NoActivate);
}

bool CWindowManagerUI::AddCustomWindowAttribute(const wchar_t* name, const wchar_t* value)
{
    // The first value stored for a name is kept; the manager owns a copy of it until it is
    // removed.
    if (!name || !*name || !value || !*value || m_customWindowAttributes.Contains(name))
        return false;
    return m_customWindowAttributes.Insert(name, new CStringUI(value));
}

const wchar_t* CWindowManagerUI::GetCustomWindowAttribute(const wchar_t* name)
{
    const auto* value = static_cast<const CStringUI*>(m_customWindowAttributes.Find(name));
    return value ? value->GetData() : nullptr;
}

bool CWindowManagerUI::RemoveCustomWindowAttribute(const wchar_t* name)
{
    // Remove gives back the stored string, or null if the name is absent, and it is freed here.
    auto* value = static_cast<CStringUI*>(m_customWindowAttributes.Remove(name));
    delete value;
    return value != nullptr;
}

void CWindowManagerUI::RemoveAllCustomWindowAttributes()
{
    m_customWindowAttributes.ForEach(
        [](const wchar_t*, void* value) { delete static_cast<CStringUI*>(value); });
    m_customWindowAttributes.RemoveAll();
}

void CWindowManagerUI::SetHSL(int hue, int saturation, int lightness)
{
    // Setting the same values again changes nothing and causes no repaint.
    if (hue == m_hue && saturation == m_saturation && lightness == m_lightness)
        return;
    m_hue = hue;
    m_saturation = saturation;
    m_lightness = lightness;
    InvalidateAll();
}

void CWindowManagerUI::GetHSL(int& hue, int& saturation, int& lightness) const
{
    hue = m_hue;
    saturation = m_saturation;
    lightness = m_lightness;
}

} // namespace SkinUI
