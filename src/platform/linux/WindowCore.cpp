/*
 * Keeps a process-wide registry of windows and window classes and implements window creation,
 * destruction, properties, styles and the default message handler on top of it. Each window is a
 * shared WindowRecord keyed by a numeric handle, and a separate creation-order list lets lookups
 * return windows oldest first. Most getters and setters go through FindOwnWindow, so they work
 * only on the thread whose queue created the window. CreateWindowEx builds the record, attaches an
 * SDL window for top-level windows and then runs the creation messages. DestroyWindow tears down
 * dependants and clears input, region, timer, posted-message and SDL state before the handle is
 * dropped from the registry.
 */
#include <algorithm>
#include <atomic>
#include <cassert>
#include <unordered_map>
#include <utility>

#include "platform/linux/WindowInternal.h"

namespace plat {

namespace detail {

// Kept by the window-region side (WindowShape.cpp), which lives outside the shared record.
void ForgetWindowRegion(WindowHandle window);

namespace {
struct Registry
{
    // Guards every map and vector below; each function takes it only for the lookup or edit and
    // never while a window procedure runs.
    std::mutex lock;
    // Handles are never reused: a stale handle finds nothing instead of another window.
    std::unordered_map<uintptr_t, std::shared_ptr<WindowRecord>> windows;
    // Handles in creation order; WindowsOfQueue walks this list rather than the unordered map, so
    // callers see the oldest window first.
    std::vector<uintptr_t> order;
    // Handles step by 0x10, so the first window gets 0x10, the second 0x20, and so on.
    uintptr_t nextId = 0x10;
    // Keyed by class name; RegisterClass keeps the first entry for a name and rejects later ones.
    std::unordered_map<std::wstring, WindowClass> classes;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry; // windows may be looked up while threads wind down
    return *registry;
}

// Handles are the registry ids cast to a pointer type, so converting back yields the map key.
uintptr_t Key(WindowHandle window)
{
    return reinterpret_cast<uintptr_t>(window);
}
} // namespace

// Returns a shared copy of the record, so the caller can keep using it after the lock is released
// and even after the window is removed.
std::shared_ptr<WindowRecord> FindWindow(WindowHandle window)
{
    if (!window)
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    auto it = registry.windows.find(Key(window));
    return it == registry.windows.end() ? nullptr : it->second;
}

std::shared_ptr<WindowRecord> FindOwnWindow(WindowHandle window)
{
    auto record = FindWindow(window);
    if (!record)
        return nullptr;
    // Off its own thread a window may only be posted and sent to.
    assert(record->queue == CurrentQueue() && "window used off its own thread");
    // With assert compiled out, this check makes a use from another thread yield null instead of
    // touching the record.
    if (record->queue != CurrentQueue())
        return nullptr;
    return record;
}

// Returns a snapshot taken under the lock, in creation order, so callers can walk it and send
// messages without holding the registry lock.
std::vector<std::shared_ptr<WindowRecord>> WindowsOfQueue(const ThreadQueue* queue)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    std::vector<std::shared_ptr<WindowRecord>> result;
    for (uintptr_t id : registry.order) {
        auto& record = registry.windows[id];
        if (record->queue.get() == queue)
            result.push_back(record);
    }
    return result;
}

namespace {
// The record is fully registered before any field but the handle is set; CreateWindowEx fills in
// the rest afterwards on the same thread.
std::shared_ptr<WindowRecord> AddWindow()
{
    auto record = std::make_shared<WindowRecord>();
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    const uintptr_t id = registry.nextId;
    registry.nextId += 0x10;
    record->handle = reinterpret_cast<WindowHandle>(id);
    registry.windows[id] = record;
    registry.order.push_back(id);
    return record;
}

// The erase on order is a linear scan over all live windows.
void RemoveWindow(WindowHandle window)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    registry.windows.erase(Key(window));
    registry.order.erase(std::remove(registry.order.begin(), registry.order.end(), Key(window)),
                         registry.order.end());
}

// Windows owned by or children of window, in creation order.
std::vector<WindowHandle> Dependants(WindowHandle window)
{
    // Only windows of the calling thread's queue are searched, so dependants on other threads are
    // not returned.
    std::vector<WindowHandle> result;
    for (auto& record : WindowsOfQueue(CurrentQueue().get())) {
        if (record->parent == window || record->owner == window)
            result.push_back(record->handle);
    }
    return result;
}

// A default position stays kCW_UseDefault for a top-level window: the SDL side picks one.
void PlaceDefault(CreateStruct& cs, bool child)
{
    // A default or negative width resets both sides, so a given height is replaced by 480 as well.
    if (cs.width == kCW_UseDefault || cs.width < 0) {
        cs.width = 640;
        cs.height = 480;
    }
    if (cs.height < 0)
        cs.height = 0;
    // For a child with a default x the origin becomes (0,0); for a top-level window y also becomes
    // kCW_UseDefault and x keeps it.
    if (cs.x == kCW_UseDefault)
        cs.y = child ? 0 : kCW_UseDefault;
    if (cs.x == kCW_UseDefault && child)
        cs.x = 0;
}
// Maps a hit-test code to a cursor id; a client hit uses the class cursor, and only the edge and
// corner codes yield sizing cursors.
int CursorForHit(WindowHandle window, int hit)
{
    switch (hit) {
    case kHT_Client: {
        auto record = FindOwnWindow(window);
        return record ? record->windowClass.cursor : kIDC_Arrow;
    }
    case kHT_Left:
    case kHT_Right:
        return kIDC_SizeWE;
    case kHT_Top:
    case kHT_Bottom:
        return kIDC_SizeNS;
    case kHT_TopLeft:
    case kHT_BottomRight:
        return kIDC_SizeNWSE;
    case kHT_TopRight:
    case kHT_BottomLeft:
        return kIDC_SizeNESW;
    default:
        return kIDC_Arrow;
    }
}
} // namespace

// Sides are clamped to 1, so a zero-size window still gets a 1x1 bitmap. When the size is
// unchanged the function returns early and keeps the pending update region; otherwise the whole
// client area is marked for update and erase.
void ResizeBackBuffer(WindowRecord& record)
{
    const int width = std::max(record.rect.Width(), 1);
    const int height = std::max(record.rect.Height(), 1);
    if (record.backBuffer && record.backBuffer->Width() == width && record.backBuffer->Height() == height)
        return;
    record.backBuffer = CBitmap::CreateDib(width, -height);
    record.update = CRegion(Rect{0, 0, record.rect.Width(), record.rect.Height()});
    record.eraseNeeded = true;
}

} // namespace detail

using namespace detail;

int RegisterClass(const WindowClass& windowClass)
{
    // A class needs a name and a procedure; success returns kError_ClassRegistered rather than
    // zero.
    if (windowClass.name.empty() || !windowClass.proc)
        return kError_InvalidClass;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    if (!registry.classes.emplace(windowClass.name, windowClass).second)
        return kError_ClassAlreadyExists;
    return kError_ClassRegistered;
}

// Copies the class out under the lock, so later registrations cannot change the caller's copy.
bool GetClassInfo(const std::wstring& name, WindowClass& windowClass)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    auto it = registry.classes.find(name);
    if (it == registry.classes.end())
        return false;
    windowClass = it->second;
    return true;
}

WindowHandle CreateWindowEx(uint32_t exStyle, const std::wstring& className, const std::wstring& title,
                            uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                            WindowHandle parent, intptr_t /*menu*/, void* createParam)
{
    WindowClass windowClass;
    if (!GetClassInfo(className, windowClass))
        return nullptr;
    // A child needs a parent owned by this thread; a top-level window needs the video side up
    // instead.
    const bool child = (style & kWS_Child) != 0;
    if (child && !FindOwnWindow(parent))
        return nullptr;
    if (!child && !EnsureVideo())
        return nullptr;

    // The visible bit is stripped, so the window stays hidden through creation and is shown only
    // at the end, after WM_Size.
    CreateStruct cs{createParam, parent, style & ~kWS_Visible, exStyle, x, y,
                    width,       height, &className,           &title};
    PlaceDefault(cs, child);

    auto record = AddWindow();
    record->queue = CurrentQueue();
    record->windowClass = windowClass;
    record->proc = windowClass.proc;
    record->style = cs.style;
    record->exStyle = exStyle;
    record->parent = child ? parent : nullptr;
    // A non-child given a valid parent keeps it as owner, not parent, so GetParent reports it but
    // GetWindow with kGW_Child does not list it.
    record->owner = child ? nullptr : (FindOwnWindow(parent) ? parent : nullptr);
    record->title = title;
    record->enabled = (style & kWS_Disabled) == 0;
    // Top-level rect values may still be kCW_UseDefault here; CreateSdlWindow can change the rect,
    // so cs.x and cs.y are refreshed from it afterwards.
    record->rect = Rect{cs.x, cs.y, cs.x + cs.width, cs.y + cs.height};
    if (!child) {
        record->sdl = CreateSdlWindow(*record);
        if (!record->sdl) {
            RemoveWindow(record->handle);
            return nullptr;
        }
        ResizeBackBuffer(*record);
        cs.x = record->rect.left;
        cs.y = record->rect.top;
    }

    const WindowHandle window = record->handle;
    // WM_NcCreate returning 0 or WM_Create returning -1 aborts creation; the failed window still
    // gets the full destroy sequence.
    if (SendMessage(window, kWM_NcCreate, 0, reinterpret_cast<LParam>(&cs)) == 0 ||
        SendMessage(window, kWM_Create, 0, reinterpret_cast<LParam>(&cs)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // A creation handler may already have destroyed the window; the local record stays alive, but
    // the handle is no longer valid.
    if (!IsWindow(window))
        return nullptr;
    if (record->sdl) {
        MinMaxInfo limits;
        SendMessage(window, kWM_GetMinMaxInfo, 0, reinterpret_cast<LParam>(&limits));
        LimitSdlWindow(*record, limits);
    }
    // Width goes in the low 16 bits and height in the high ones: 640x480 gives 0x01E00280.
    const LParam size = static_cast<LParam>((static_cast<uint32_t>(record->rect.Height()) << 16) |
                                            (static_cast<uint32_t>(record->rect.Width()) & 0xFFFF));
    SendMessage(window, kWM_Size, 0, size);
    if ((style & kWS_Visible) && IsWindow(window))
        ShowWindow(window, kSW_Show);
    return IsWindow(window) ? window : nullptr;
}

// The destroying flag stops re-entry, for example when a WM_Destroy handler calls DestroyWindow
// again.
bool DestroyWindow(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    if (!record || record->destroying)
        return false;
    record->destroying = true;
    if (record->visible)
        ShowWindow(window, kSW_Hide);
    SendMessage(window, kWM_Destroy, 0, 0);
    // Dependants are destroyed after the window gets WM_Destroy and before it gets WM_NcDestroy.
    for (WindowHandle dependant : Dependants(window))
        DestroyWindow(dependant);
    SendMessage(window, kWM_NcDestroy, 0, 0);
    // The handle stays valid through both destroy messages and only becomes invalid once
    // RemoveWindow runs, after input, region, timer and posted-message state for it is dropped.
    OnWindowGone(window);
    ForgetWindowRegion(window);
    DropTimersOf(*record->queue, window);
    DropPostedOf(*record->queue, window);
    DestroySdlWindow(*record);
    RemoveWindow(window);
    return true;
}

bool IsWindow(WindowHandle window)
{
    return FindWindow(window) != nullptr;
}

LResult CallWindowProc(WindowProc proc, WindowHandle window, Uint message, WParam wParam, LParam lParam)
{
    // A null procedure falls back to the default handling.
    return proc ? proc(window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
}

LResult DefWindowProc(WindowHandle window, Uint message, WParam wParam, LParam lParam)
{
    switch (message) {
    case kWM_NcCreate:
        // Returning nonzero lets CreateWindowEx continue past WM_NcCreate.
        return 1;
    case kWM_Close:
        DestroyWindow(window);
        return 0;
    case kWM_SysCommand:
        // The low four bits of the command are ignored before matching.
        switch (wParam & 0xFFF0) {
        case kSC_Close:
            SendMessage(window, kWM_Close, 0, 0);
            break;
        case kSC_Minimize:
            ShowWindow(window, kSW_Minimize);
            break;
        case kSC_Restore:
            ShowWindow(window, kSW_Restore);
            break;
        default:
            break;
        }
        return 0;
    case kWM_Paint: {
        PaintStruct ps;
        // Begin and end paint with nothing drawn, so the update region is still cleared.
        if (BeginPaint(window, ps))
            EndPaint(window, ps);
        return 0;
    }
    case kWM_EraseBkgnd:
        return 1;
    case kWM_NcHitTest: {
        Rect rect;
        if (!GetWindowRect(window, rect))
            return kHT_Nowhere;
        // Coordinates are sign-extended from 16 bits, so a low word of 0xFFFF reads as x = -1.
        const int x = static_cast<int16_t>(lParam & 0xFFFF);
        const int y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
        // The whole window rect counts as client here; edge and corner codes only arise if a
        // window procedure returns them.
        return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom ? kHT_Client
                                                                                    : kHT_Nowhere;
    }
    case kWM_SetCursor:
        // The low word of lParam carries the hit code, matching how the input side packs it with
        // PackPoint(hit, message).
        SetCursor(CursorForHit(window, static_cast<int16_t>(lParam & 0xFFFF)));
        return 1;
    case kWM_SetText:
        if (lParam)
            SetWindowText(window, *reinterpret_cast<const std::wstring*>(lParam));
        return 1;
    default:
        return 0;
    }
}

WindowProc GetWindowProc(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    return record ? record->proc : nullptr;
}

WindowProc SetWindowProc(WindowHandle window, WindowProc proc)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return nullptr;
    return std::exchange(record->proc, proc);
}

void* GetWindowUserData(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    return record ? record->userData : nullptr;
}

void* SetWindowUserData(WindowHandle window, void* data)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return nullptr;
    return std::exchange(record->userData, data);
}

bool SetProp(WindowHandle window, const std::wstring& name, void* value)
{
    auto record = FindOwnWindow(window);
    if (!record || name.empty())
        return false;
    // Setting a null value deletes the property, so GetProp cannot tell a null value from a
    // missing one.
    if (value)
        record->props[name] = value;
    else
        record->props.erase(name);
    return true;
}

void* GetProp(WindowHandle window, const std::wstring& name)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return nullptr;
    auto it = record->props.find(name);
    return it == record->props.end() ? nullptr : it->second;
}

uint32_t GetWindowStyle(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return 0;
    // Visible, minimised and disabled are kept in their own fields and added back into the
    // reported style here.
    uint32_t style = record->style;
    if (record->visible)
        style |= kWS_Visible;
    if (record->minimized)
        style |= kWS_Minimize;
    if (!record->enabled)
        style |= kWS_Disabled;
    return style;
}

uint32_t GetWindowExStyle(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    return record ? record->exStyle : 0;
}

std::wstring GetClassName(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    return record ? record->windowClass.name : std::wstring();
}

uint32_t SetWindowStyle(WindowHandle window, uint32_t style)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return 0;
    // The previous style includes those live bits, and it is also what the caption check compares
    // against.
    const uint32_t before = GetWindowStyle(window);
    // Visibility, minimising and enabling have calls of their own; the style only mirrors them.
    record->style = style & ~(kWS_Visible | kWS_Minimize | kWS_Disabled);
    // The SDL frame is refreshed only when the caption bits change.
    if (((before ^ record->style) & kWS_Caption) != 0)
        FrameSdlWindow(*record);
    return before;
}

uint32_t SetWindowExStyle(WindowHandle window, uint32_t exStyle)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return 0;
    const uint32_t before = record->exStyle;
    record->exStyle = exStyle;
    return before;
}

WindowHandle GetWindow(WindowHandle window, int relation)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return nullptr;
    if (relation == kGW_Owner)
        return IsWindow(record->owner) ? record->owner : nullptr;
    if (relation != kGW_Child && relation != kGW_HwndNext)
        return nullptr;
    // kGW_Child looks for the first window whose parent is this window; kGW_HwndNext looks for the
    // next window with the same parent that was created after this one.
    const WindowHandle parent = relation == kGW_Child ? window : record->parent;
    if (!parent)
        return nullptr;
    // For kGW_Child every window counts from the start; for kGW_HwndNext only windows after this
    // one in creation order count.
    bool passed = relation == kGW_Child;
    for (const auto& other : WindowsOfQueue(record->queue.get())) {
        if (other->handle == window) {
            passed = true;
            continue;
        }
        if (passed && other->parent == parent && !other->destroying)
            return other->handle;
    }
    return nullptr;
}

WindowHandle GetParent(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return nullptr;
    // A top-level window reports its owner as its parent.
    WindowHandle parent = record->parent ? record->parent : record->owner;
    return IsWindow(parent) ? parent : nullptr;
}

bool SetWindowText(WindowHandle window, const std::wstring& text)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    record->title = text;
    SetSdlTitle(*record);
    return true;
}

std::wstring GetWindowText(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    return record ? record->title : std::wstring();
}

uint32_t GetWindowThreadId(WindowHandle window)
{
    // Uses FindWindow rather than FindOwnWindow, so any thread may ask.
    auto record = FindWindow(window);
    return record ? record->queue->threadId : 0;
}

} // namespace plat
