/*
 * Manages each window's geometry, visibility and painting on the window's owner thread, and passes
 * changes to the SDL side. Every public call first looks up the window with FindOwnWindow, so a
 * handle that is gone or belongs to another thread makes it fail. Invalidation gathers areas into
 * the record's update region. BeginPaint takes that region, clips the shared memory device context
 * to it over the back buffer, and EndPaint hands the painted box to PresentToSdl. Showing, moving
 * and resizing update the record first, then the SDL window, then send WM_ShowWindow, WM_Move or
 * WM_Size so handlers see the new state.
 */
#include <algorithm>

#include "platform/linux/WindowInternal.h"

namespace plat {

using namespace detail;

namespace detail {
// WM_SIZE for a window that was just minimised or restored.
void SendMinimizedChange(const WindowRecord& record);
} // namespace detail

namespace {
// Keeps the low 16 bits of each value, height high and width low: 800 by 600 gives (600 << 16) |
// 800, and -5 becomes 0xFFFB.
LParam PackSize(int32_t width, int32_t height)
{
    return static_cast<LParam>((static_cast<uint32_t>(height & 0xFFFF) << 16) |
                               static_cast<uint32_t>(width & 0xFFFF));
}

// The client area covers the whole window rectangle, so it starts at zero and has the window's
// size.
Rect ClientArea(const WindowRecord& record)
{
    return Rect{0, 0, record.rect.Width(), record.rect.Height()};
}

// The screen position of the window's client origin.
Point ScreenOrigin(const WindowRecord& record)
{
    // Children keep their rect in parent client coordinates, so each parent owned by this thread
    // adds its own origin. A child at (10, 20) in a top-level window at (100, 50) gives (110, 70).
    // A parent owned by another thread ends the walk there.
    Point origin{record.rect.left, record.rect.top};
    if (!record.parent)
        return origin;
    if (auto parent = FindOwnWindow(record.parent)) {
        const Point up = ScreenOrigin(*parent);
        origin.x += up.x;
        origin.y += up.y;
    }
    return origin;
}
bool Activates(int command)
{
    // Only these commands make a shown top-level window active; the no-activate commands and the
    // minimise and hide commands do not.
    return command == kSW_ShowNormal || command == kSW_Show || command == kSW_Restore ||
           command == kSW_ShowMaximized;
}

// Showing activates a top-level window; hiding or minimising the active one hands activation to its
// owner.
void UpdateActivation(const WindowRecord& record, int command)
{
    // A handler of the messages sent before this call may have destroyed the window, and children
    // without an SDL window take no part in activation.
    if (!record.sdl || !IsWindow(record.handle))
        return;
    if (Activates(command) && !(record.exStyle & kWS_Ex_NoActivate)) {
        SetActiveWindow(record.handle);
        return;
    }
    if ((command == kSW_Hide || command == kSW_Minimize) && GetActiveWindow() == record.handle) {
        const WindowHandle owner = record.owner;
        // The owner gets activation only when it can take it: visible and not minimised. Otherwise
        // nothing is active.
        SetActiveWindow(owner && IsWindowVisible(owner) && !IsIconic(owner) ? owner : nullptr);
    }
}
} // namespace

// Returns whether the window was visible before the call, not whether the call changed anything.
bool ShowWindow(WindowHandle window, int command)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    const bool wasVisible = record->visible;
    const bool wasMinimized = record->minimized;
    switch (command) {
    case kSW_Hide:
        // Hiding a hidden window sends no messages and changes nothing.
        if (!wasVisible)
            return false;
        record->visible = false;
        break;
    case kSW_Minimize:
    case kSW_ShowMinimized:
        record->visible = true;
        record->minimized = true;
        break;
    case kSW_Restore:
        record->visible = true;
        record->minimized = false;
        break;
    default:
        record->visible = true;
        record->minimized = false;
        break;
    }
    // The SDL window changes before any message goes out, so WM_ShowWindow and WM_Size handlers
    // see the real window.
    if (record->sdl)
        ShowSdlWindow(*record, command);
    if (!wasVisible && record->visible) {
        SendMessage(window, kWM_ShowWindow, 1, 0);
        // A newly shown window is wholly invalid and needs its background erased, since nothing of
        // it was on screen.
        InvalidateRect(window, nullptr, true);
    } else if (wasVisible && !record->visible) {
        SendMessage(window, kWM_ShowWindow, 0, 0);
    }
    if (record->minimized != wasMinimized)
        SendMinimizedChange(*record);
    UpdateActivation(*record, command);
    return wasVisible;
}

namespace detail {
// Minimising reports a zero size; restoring reports the client size packed as width low, height
// high.
void SendMinimizedChange(const WindowRecord& record)
{
    if (record.minimized)
        SendMessage(record.handle, kWM_Size, kSIZE_Minimized, 0);
    else
        SendMessage(record.handle, kWM_Size, kSIZE_Restored,
                    PackSize(record.rect.Width(), record.rect.Height()));
}
} // namespace detail

bool IsWindowVisible(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    return record && record->visible;
}

bool IsIconic(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    return record && record->minimized;
}

bool GetClientRect(WindowHandle window, Rect& rect)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    rect = ClientArea(*record);
    return true;
}

bool GetWindowRect(WindowHandle window, Rect& rect)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    // For a child the origin comes from the parent chain, so the result is in screen coordinates
    // for every kind of window.
    const Point origin = ScreenOrigin(*record);
    rect = Rect{origin.x, origin.y, origin.x + record->rect.Width(), origin.y + record->rect.Height()};
    return true;
}

// The rect stays as it is: no frame is drawn around the client area, so window and client
// rectangles are the same size.
bool AdjustWindowRectEx(Rect& /*rect*/, uint32_t /*style*/, bool /*menu*/, uint32_t /*exStyle*/)
{
    return true;
}

bool ClientToScreen(WindowHandle window, Point& point)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    const Point origin = ScreenOrigin(*record);
    point.x += origin.x;
    point.y += origin.y;
    return true;
}

bool ScreenToClient(WindowHandle window, Point& point)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    const Point origin = ScreenOrigin(*record);
    point.x -= origin.x;
    point.y -= origin.y;
    return true;
}

// insertAfter is ignored; stacking order is never changed here.
bool SetWindowPos(WindowHandle window, WindowHandle /*insertAfter*/, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint32_t flags)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    Rect next = record->rect;
    // A move keeps the old size, and the size step then measures from the new left and top. Moving
    // (0,0,100,50) to (10,10) without resizing gives (10,10,110,60).
    if (!(flags & kSWP_NoMove)) {
        next.right = x + next.Width();
        next.bottom = y + next.Height();
        next.left = x;
        next.top = y;
    }
    if (!(flags & kSWP_NoSize)) {
        // Negative sizes become zero.
        next.right = next.left + std::max(width, 0);
        next.bottom = next.top + std::max(height, 0);
    }
    const bool moved = next.left != record->rect.left || next.top != record->rect.top;
    const bool resized = next.Width() != record->rect.Width() || next.Height() != record->rect.Height();
    record->rect = next;
    if ((moved || resized) && record->sdl)
        MoveSdlWindow(*record);
    // Children have no SDL window and no back buffer of their own, so only SDL-backed windows get
    // a new buffer, which also makes them wholly invalid.
    if (resized && record->sdl)
        ResizeBackBuffer(*record);
    if (moved)
        SendMessage(window, kWM_Move, 0, PackSize(next.left, next.top));
    if (resized)
        SendMessage(window, kWM_Size, 0, PackSize(next.Width(), next.Height()));
    if (flags & kSWP_ShowWindow)
        ShowWindow(window, (flags & kSWP_NoActivate) ? kSW_ShowNoActivate : kSW_Show);
    if (flags & kSWP_HideWindow)
        ShowWindow(window, kSW_Hide);
    return true;
}

bool MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint)
{
    // The position change itself neither activates nor reorders; repaint only adds a full
    // invalidation on top.
    if (!SetWindowPos(window, nullptr, x, y, width, height, kSWP_NoZOrder | kSWP_NoActivate))
        return false;
    if (repaint)
        InvalidateRect(window, nullptr, true);
    return true;
}

bool SetWindowOpacity(WindowHandle window, uint8_t alpha)
{
    auto record = FindOwnWindow(window);
    return record && record->sdl && SetSdlOpacity(*record, alpha);
}

bool FlashWindow(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    FlashSdlWindow(*record);
    return true;
}

bool SetWindowIcon(WindowHandle window, const CBitmap& icon)
{
    auto record = FindOwnWindow(window);
    return record && record->sdl && SetSdlIcon(*record, icon);
}

bool GetMonitorWorkArea(WindowHandle window, Rect& area)
{
    auto record = window ? FindOwnWindow(window) : nullptr;
    if (window && !record)
        return false;
    if (!EnsureVideo())
        return false;
    return SdlWorkArea(record.get(), area);
}

bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    // Succeeds without recording anything, so callers may invalidate children freely.
    if (!record->sdl)
        return true; // children have nothing of their own to paint
    // The area is clipped to the client rectangle, so parts outside it never enter the update
    // region.
    CRegion area(ClientArea(*record));
    if (rect)
        area.Intersect(*rect);
    record->update.Union(area);
    // The erase request is sticky until BeginPaint takes it: a later call asking for no erase does
    // not cancel an earlier one.
    record->eraseNeeded = record->eraseNeeded || erase;
    return true;
}

bool ValidateRect(WindowHandle window, const Rect* rect)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    if (rect)
        record->update.Subtract(CRegion(*rect));
    else
        record->update = CRegion();
    return true;
}

bool GetUpdateRect(WindowHandle window, Rect& rect)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    // Cleared first so an empty region reports an empty rectangle along with false.
    rect = Rect{};
    record->update.Box(rect);
    return !record->update.IsEmpty();
}

bool UpdateWindow(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    // Sends WM_Paint at once instead of waiting for the message loop, and only when there is
    // something to paint on a visible window.
    if (record->visible && !record->update.IsEmpty())
        SendMessage(window, kWM_Paint, 0, 0);
    return true;
}

CDeviceContext* BeginPaint(WindowHandle window, PaintStruct& ps)
{
    auto record = FindOwnWindow(window);
    // Paints cannot nest: a second BeginPaint before EndPaint gets null.
    if (!record || !record->backBuffer || record->painting)
        return nullptr;
    if (!record->paintDc)
        record->paintDc = CDeviceContext::CreateMemory();
    if (!record->paintDc)
        return nullptr;
    // The update region is taken and cleared before painting, so areas invalidated by the paint
    // handler wait for the next WM_Paint.
    CRegion area = record->update;
    record->update = CRegion();
    ps = PaintStruct{};
    area.Box(ps.paint);
    ps.erase = record->eraseNeeded;
    record->eraseNeeded = false;
    CDeviceContext& dc = *record->paintDc;
    dc.SelectBitmap(record->backBuffer.get());
    // Drawing outside the taken region is clipped away, while the region's bounding box is what
    // EndPaint will present.
    dc.SelectClipRegion(&area);
    record->painting = true;
    // WM_EraseBkgnd gets the paint context in lParam and runs after painting is set, so the
    // handler draws into the clipped back buffer.
    if (ps.erase)
        SendMessage(window, kWM_EraseBkgnd, 0, reinterpret_cast<LParam>(&dc));
    ps.dc = &dc;
    return ps.dc;
}

bool EndPaint(WindowHandle window, const PaintStruct& ps)
{
    auto record = FindOwnWindow(window);
    if (!record || !record->painting)
        return false;
    record->painting = false;
    // The context is kept for the next paint, so its clip is removed here and its bitmap stays
    // selected.
    record->paintDc->SelectClipRegion(nullptr);
    // Only the bounding box of the painted region is copied to the screen; children have no SDL
    // window to present to.
    if (record->sdl && !ps.paint.IsEmpty())
        PresentToSdl(*record, ps.paint);
    return true;
}

namespace test {
bool RequestClose(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    if (!record || !record->sdl)
        return false;
    // Goes through SDL's event queue, so the close reaches the window as a user close would, on
    // the next event pump.
    PushCloseRequest(*record);
    return true;
}

std::unique_ptr<CBitmap> CapturePresentedFrame(WindowHandle window)
{
    auto record = FindOwnWindow(window);
    if (!record || !record->sdl)
        return nullptr;
    // At least one pixel each way, so a zero-size window still gives a bitmap.
    const int width = std::max(record->rect.Width(), 1);
    const int height = std::max(record->rect.Height(), 1);
    auto frame = CBitmap::CreateDib(width, -height);
    if (!frame)
        return nullptr;
    // Starts opaque black, so parts the presented copy does not cover read as black.
    for (int y = 0; y < height; ++y) {
        uint32_t* row = frame->Row(y);
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u;
    }
    if (record->presented) {
        const int w = std::min(width, record->presented->Width());
        const int h = std::min(height, record->presented->Height());
        for (int y = 0; y < h; ++y) {
            const uint32_t* src = record->presented->Row(y);
            uint32_t* dst = frame->Row(y);
            for (int x = 0; x < w; ++x)
                dst[x] = src[x] | 0xFF000000u;
        }
    }
    frame->MarkDirty();
    return frame;
}
} // namespace test

} // namespace plat
