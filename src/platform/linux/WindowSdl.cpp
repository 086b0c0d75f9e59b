/*
 * Connects the window records to SDL: it starts SDL's video once on the first calling thread,
 * which becomes the UI thread, and turns SDL events into window messages and input calls for that
 * thread. Each SDL window carries its handle as window data, which is how events, hit tests and
 * lookups find the record again. Changes asked of a record (show, move, frame, icon, opacity,
 * cursor) are passed to the matching SDL calls here. Painting ends in PresentToSdl, which copies
 * the back buffer into both the record's presented copy and the SDL window surface; InvertOnSdl
 * keeps both in step as well.
 */
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/System.h"
#include "platform/Text.h"
#include "platform/TextInput.h"
#include "platform/linux/WindowInternal.h"

namespace plat::detail {

// WindowPaint.cpp: WM_SIZE for a window that was just minimised or restored.
void SendMinimizedChange(const WindowRecord& record);

namespace {
// Name under which each SDL window stores its handle; HandleOf reads it and DestroySdlWindow
// clears it.
constexpr const char* kHandleKey = "plat.window";

// Process-wide state of SDL's video, guarded by its own lock. uiThread and uiQueue stay fixed once
// started is set.
struct VideoState
{
    std::mutex lock;
    bool started = false;
    uint32_t uiThread = 0;
    uint32_t wakeEvent = 0;
    std::weak_ptr<ThreadQueue> uiQueue;
};

VideoState& Video()
{
    // Made once and never destroyed, so calls late in the program's exit still find it.
    static VideoState* state = new VideoState;
    return *state;
}

WindowHandle HandleOf(uint32_t sdlWindowId)
{
    SDL_Window* sdl = SDL_GetWindowFromID(sdlWindowId);
    // A window whose data was cleared by DestroySdlWindow maps to null, so events still queued for
    // it are dropped.
    return sdl ? static_cast<WindowHandle>(SDL_GetWindowData(sdl, kHandleKey)) : nullptr;
}

// Events for unknown or destroyed windows carry a null handle and are dropped here.
void PostOwn(WindowHandle window, Uint message, WParam wParam, LParam lParam)
{
    if (window)
        PostMessage(window, message, wParam, lParam);
}

// Keeps the low 16 bits of each coordinate, y high and x low, so negative positions survive as
// 16-bit values.
LParam PackPoint(int x, int y)
{
    return static_cast<LParam>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

// What the window manager did to a window reaches our records here.
void HandleWindowEvent(const SDL_WindowEvent& event)
{
    const WindowHandle window = HandleOf(event.windowID);
    // Only windows owned by the calling thread are handled; the UI thread owns every SDL window it
    // created.
    auto record = FindOwnWindow(window);
    if (!record)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // Alt+F4 and the taskbar ask through the system menu, so the window can question the close.
        PostOwn(window, kWM_SysCommand, kSC_Close, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The surface lost its contents, so the whole client area is repainted without erasing
        // first.
        InvalidateRect(window, nullptr, false);
        break;
    case SDL_WINDOWEVENT_MOVED:
        // A move already made by SetWindowPos leaves the record matching the event, so no second
        // WM_Move is sent.
        if (event.data1 != record->rect.left || event.data2 != record->rect.top) {
            const int width = record->rect.Width();
            const int height = record->rect.Height();
            record->rect = Rect{event.data1, event.data2, event.data1 + width, event.data2 + height};
            SendMessage(window, kWM_Move, 0, PackPoint(event.data1, event.data2));
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (event.data1 != record->rect.Width() || event.data2 != record->rect.Height()) {
            record->rect.right = record->rect.left + event.data1;
            record->rect.bottom = record->rect.top + event.data2;
            // The back buffer is resized before WM_Size so a handler that paints at once draws
            // into a buffer of the new size.
            ResizeBackBuffer(*record);
            SendMessage(window, kWM_Size, 0, PackPoint(event.data1, event.data2));
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (!record->minimized) {
            record->minimized = true;
            SendMinimizedChange(*record);
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (record->minimized) {
            record->minimized = false;
            // The window is marked for repaint before WM_Size goes out, so the handler can add to
            // that area.
            InvalidateRect(window, nullptr, false);
            SendMinimizedChange(*record);
        }
        break;
    default:
        break;
    }
}

unsigned VirtualKey(SDL_Keycode key)
{
    // Letters, digits and F1 to F12 are contiguous in both key sets, so they map by offset: SDLK_c
    // gives kVK_A + 2.
    if (key >= SDLK_a && key <= SDLK_z)
        return kVK_A + static_cast<unsigned>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return kVK_0 + static_cast<unsigned>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return kVK_F1 + static_cast<unsigned>(key - SDLK_F1);
    switch (key) {
    case SDLK_BACKSPACE:
        return kVK_Back;
    case SDLK_TAB:
        return kVK_Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return kVK_Return;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return kVK_Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return kVK_Control;
    case SDLK_LALT:
    case SDLK_RALT:
        return kVK_Menu;
    case SDLK_PAUSE:
        return kVK_Pause;
    case SDLK_CAPSLOCK:
        return kVK_Capital;
    case SDLK_ESCAPE:
        return kVK_Escape;
    case SDLK_SPACE:
        return kVK_Space;
    case SDLK_PAGEUP:
        return kVK_Prior;
    case SDLK_PAGEDOWN:
        return kVK_Next;
    case SDLK_END:
        return kVK_End;
    case SDLK_HOME:
        return kVK_Home;
    case SDLK_LEFT:
        return kVK_Left;
    case SDLK_UP:
        return kVK_Up;
    case SDLK_RIGHT:
        return kVK_Right;
    case SDLK_DOWN:
        return kVK_Down;
    case SDLK_INSERT:
        return kVK_Insert;
    case SDLK_DELETE:
        return kVK_Delete;
    // Keys without a mapping give 0, which HandleEvent drops.
    default:
        return 0;
    }
}

unsigned MouseButton(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return kVK_LButton;
    case SDL_BUTTON_RIGHT:
        return kVK_RButton;
    case SDL_BUTTON_MIDDLE:
        return kVK_MButton;
    // Other buttons give 0 and are not passed on.
    default:
        return 0;
    }
}

void HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        // Leave and focus events go to input handling in addition to the record update in
        // HandleWindowEvent.
        if (event.window.event == SDL_WINDOWEVENT_LEAVE)
            OnMouseExit(HandleOf(event.window.windowID));
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            SetActiveWindow(HandleOf(event.window.windowID));
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            OnFocusLost(HandleOf(event.window.windowID));
        break;
    case SDL_MOUSEMOTION:
        if (WindowHandle window = HandleOf(event.motion.windowID))
            OnMouseMove(window, event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (WindowHandle window = HandleOf(event.button.windowID); window && MouseButton(event.button.button))
            OnMouseButton(window, MouseButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN,
                          event.button.x, event.button.y);
        break;
    case SDL_MOUSEWHEEL:
        if (WindowHandle window = HandleOf(event.wheel.windowID)) {
            int x = 0;
            int y = 0;
            // The wheel event itself carries no position, so the current mouse position in window
            // coordinates is read instead.
            SDL_GetMouseState(&x, &y);
            // Flipped scrolling is turned back so a notch away from the user is always positive;
            // each notch counts 120, so two notches give 240.
            const int notches =
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            OnMouseWheel(window, notches * 120, x, y);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (const unsigned key = VirtualKey(event.key.keysym.sym))
            OnKey(key, event.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        // Composed text and in-progress composition both arrive as UTF-8 and are widened before
        // being passed on.
        OnText(Utf8ToWide(event.text.text));
        break;
    case SDL_TEXTEDITING:
        OnComposition(Utf8ToWide(event.edit.text), event.edit.start);
        break;
    default:
        // SDL_QUIT never becomes WM_QUIT: it would skip the close question and the clean-up.
        break;
    }
}

// SDL asks this while the mouse is pressed over the window: the window's own hit test decides
// what drags or resizes it.
SDL_HitTestResult HitTest(SDL_Window* sdl, const SDL_Point* area, void* data)
{
    // area is in window coordinates; adding the window's position makes the screen point
    // WM_NcHitTest expects.
    const auto window = static_cast<WindowHandle>(data);
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(sdl, &left, &top);
    const LParam point = PackPoint(area->x + left, area->y + top);
    // Answers with no matching SDL area, the client area among them, leave the press to normal
    // mouse handling.
    switch (static_cast<int>(SendMessage(window, kWM_NcHitTest, 0, point))) {
    case kHT_Caption:
        return SDL_HITTEST_DRAGGABLE;
    case kHT_Left:
        return SDL_HITTEST_RESIZE_LEFT;
    case kHT_Right:
        return SDL_HITTEST_RESIZE_RIGHT;
    case kHT_Top:
        return SDL_HITTEST_RESIZE_TOP;
    case kHT_Bottom:
        return SDL_HITTEST_RESIZE_BOTTOM;
    case kHT_TopLeft:
        return SDL_HITTEST_RESIZE_TOPLEFT;
    case kHT_TopRight:
        return SDL_HITTEST_RESIZE_TOPRIGHT;
    case kHT_BottomLeft:
        return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case kHT_BottomRight:
        return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    default:
        return SDL_HITTEST_NORMAL;
    }
}

SDL_SystemCursor SystemCursor(int cursorId)
{
    switch (cursorId) {
    case kIDC_IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case kIDC_Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    case kIDC_Cross:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case kIDC_SizeNWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case kIDC_SizeNESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case kIDC_SizeWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case kIDC_SizeNS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case kIDC_SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case kIDC_No:
        return SDL_SYSTEM_CURSOR_NO;
    case kIDC_Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    default:
        // Cursor ids without an SDL counterpart show the arrow.
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}
} // namespace

bool EnsureVideo()
{
    VideoState& video = Video();
    std::lock_guard<std::mutex> lock(video.lock);
    const uint32_t self = GetCurrentThreadId();
    // Only the first thread to start video gets true here; every later call from another thread
    // gets false.
    if (video.started)
        return video.uiThread == self;
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // On failure started stays false, so the next call tries again.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return false;
    // Everything is drawn in software: on X11 a GL window surface would only make SDL recreate the
    // native window at its first paint, pulling it from under whoever already holds its id. (Other
    // drivers, Wayland's among them, have no surface of their own without GL.)
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // One user event type is registered for wake-ups; PushWake pushes events of this type.
    video.wakeEvent = SDL_RegisterEvents(1);
    video.started = true;
    video.uiThread = self;
    const auto& queue = CurrentQueue();
    video.uiQueue = queue;
    // The video lock is still held while the queue lock is taken, so anything taking both must
    // take them in this order.
    std::lock_guard<std::mutex> queueLock(queue->lock);
    queue->sdlThread = true;
    return true;
}

bool IsUiThread()
{
    VideoState& video = Video();
    std::lock_guard<std::mutex> lock(video.lock);
    return video.started && video.uiThread == GetCurrentThreadId();
}

std::shared_ptr<ThreadQueue> UiQueue()
{
    VideoState& video = Video();
    std::lock_guard<std::mutex> lock(video.lock);
    return video.uiQueue.lock();
}

void PushWake()
{
    SDL_Event event{};
    event.type = Video().wakeEvent;
    // Pushes a wake event each call; SDL's queue holds them until the UI thread's pump takes them.
    SDL_PushEvent(&event);
}

void PumpSdlEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);
}

void WaitSdlEvent(int timeoutMs)
{
    SDL_Event event;
    // A negative timeout waits at most one second instead of forever, and at most one event is
    // handled per call.
    if (SDL_WaitEventTimeout(&event, timeoutMs < 0 ? 1000 : timeoutMs))
        HandleEvent(event);
}

// A pop-up window gets the window manager's frame only while it has the whole caption.
bool WantsSdlBorder(uint32_t style)
{
    // Windows that are not pop-ups always get the frame; a pop-up with only part of the caption
    // bits set gets none.
    return (style & kWS_Popup) == 0 || (style & kWS_Caption) == kWS_Caption;
}

void FrameSdlWindow(WindowRecord& record)
{
    if (!record.sdl)
        return;
    record.framed = WantsSdlBorder(record.style);
    SDL_SetWindowBordered(record.sdl, record.framed ? SDL_TRUE : SDL_FALSE);
}

void FlashSdlWindow(WindowRecord& record)
{
    ++record.flashRequests;
    if (record.sdl)
        SDL_FlashWindow(record.sdl, SDL_FLASH_UNTIL_FOCUSED);
}

SDL_Window* CreateSdlWindow(WindowRecord& record)
{
    // Created hidden; ShowWindow makes it visible later.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    record.framed = WantsSdlBorder(record.style);
    if (!record.framed)
        flags |= SDL_WINDOW_BORDERLESS;
    if (record.style & kWS_ThickFrame)
        flags |= SDL_WINDOW_RESIZABLE;
    if (record.exStyle & kWS_Ex_Topmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (record.exStyle & kWS_Ex_ToolWindow)
        flags |= SDL_WINDOW_SKIP_TASKBAR;
    // A tip never takes the focus, stays above its owner and is left out of the task bar.
    if (record.windowClass.name == kTooltipClassName)
        flags |= SDL_WINDOW_TOOLTIP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP;
    const bool defaultPlace = record.rect.left == kCW_UseDefault;
    const int x = defaultPlace ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : record.rect.left;
    const int y = defaultPlace ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : record.rect.top;
    // SDL is never asked for a zero size, so each side is at least one pixel.
    const int width = std::max(record.rect.Width(), 1);
    const int height = std::max(record.rect.Height(), 1);
    SDL_Window* sdl = SDL_CreateWindow(WideToUtf8(record.title).c_str(), x, y, width, height, flags);
    if (!sdl)
        return nullptr;
    SDL_SetWindowData(sdl, kHandleKey, record.handle);
    // Both tie the SDL window to the handle: window data for event lookups, the callback data for
    // hit tests.
    SDL_SetWindowHitTest(sdl, HitTest, record.handle);
    if (defaultPlace) {
        int left = 0;
        int top = 0;
        SDL_GetWindowPosition(sdl, &left, &top);
        // With default placement the window manager picked the position, so the record takes it
        // and keeps its size.
        record.rect = Rect{left, top, left + record.rect.Width(), top + record.rect.Height()};
    }
    return sdl;
}

void DestroySdlWindow(WindowRecord& record)
{
    if (!record.sdl)
        return;
    // The handle is cleared before destruction so events already queued for this window resolve to
    // no window.
    SDL_SetWindowData(record.sdl, kHandleKey, nullptr);
    SDL_DestroyWindow(record.sdl);
    record.sdl = nullptr;
}

void ShowSdlWindow(WindowRecord& record, int command)
{
    switch (command) {
    case kSW_Hide:
        SDL_HideWindow(record.sdl);
        break;
    case kSW_Minimize:
    case kSW_ShowMinimized:
        SDL_ShowWindow(record.sdl);
        SDL_MinimizeWindow(record.sdl);
        break;
    case kSW_Restore:
        SDL_ShowWindow(record.sdl);
        SDL_RestoreWindow(record.sdl);
        break;
    case kSW_ShowNoActivate:
    // The no-activate commands only show; every other show command also raises the window.
    case kSW_ShowNA:
        SDL_ShowWindow(record.sdl);
        break;
    default:
        SDL_ShowWindow(record.sdl);
        SDL_RaiseWindow(record.sdl);
        break;
    }
}

void MoveSdlWindow(WindowRecord& record)
{
    SDL_SetWindowPosition(record.sdl, record.rect.left, record.rect.top);
    // Same one-pixel floor as at creation, so a zero-size record still gives a valid SDL size.
    SDL_SetWindowSize(record.sdl, std::max(record.rect.Width(), 1), std::max(record.rect.Height(), 1));
}

void SetSdlTitle(WindowRecord& record)
{
    if (record.sdl)
        SDL_SetWindowTitle(record.sdl, WideToUtf8(record.title).c_str());
}

void RaiseSdlWindow(WindowRecord& record)
{
    SDL_RaiseWindow(record.sdl);
}

void LimitSdlWindow(WindowRecord& record, const MinMaxInfo& info)
{
    // A limit is set only when both sides are positive, so a zero leaves that limit as it was.
    if (info.minTrackSize.x > 0 && info.minTrackSize.y > 0)
        SDL_SetWindowMinimumSize(record.sdl, info.minTrackSize.x, info.minTrackSize.y);
    if (info.maxTrackSize.x > 0 && info.maxTrackSize.y > 0)
        SDL_SetWindowMaximumSize(record.sdl, info.maxTrackSize.x, info.maxTrackSize.y);
}

bool SetSdlOpacity(WindowRecord& record, uint8_t alpha)
{
    // Maps 0 to 255 onto 0.0 to 1.0: 255 gives fully opaque, 128 about half.
    return SDL_SetWindowOpacity(record.sdl, static_cast<float>(alpha) / 255.0f) == 0;
}

bool SetSdlIcon(WindowRecord& record, const CBitmap& icon)
{
    // SDL wants straight alpha; the bitmap holds premultiplied pixels.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, icon.Width(), icon.Height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    for (int y = 0; y < icon.Height(); ++y) {
        const uint32_t* src = icon.Row(y);
        auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < icon.Width(); ++x) {
            const uint32_t p = src[x];
            const uint32_t a = p >> 24;
            // Fully transparent pixels have no colour to recover and would divide by zero.
            if (a == 0) {
                dst[x] = 0;
                continue;
            }
            auto straight = [&](int shift) {
                // Divides each channel by alpha: with alpha 128 a stored 64 becomes 64 * 255 / 128
                // = 127. Values above alpha are capped at 255.
                return std::min<uint32_t>(255, ((p >> shift) & 0xFF) * 255 / a);
            };
            dst[x] = (a << 24) | (straight(16) << 16) | (straight(8) << 8) | straight(0);
        }
    }
    SDL_SetWindowIcon(record.sdl, surface);
    // The surface is freed at once after SDL_SetWindowIcon takes the icon from it.
    SDL_FreeSurface(surface);
    return true;
}

void CaptureSdlMouse(bool on)
{
    // SDL's mouse calls are made only from the UI thread; calls from other threads do nothing.
    if (IsUiThread())
        SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void ShowSdlCursor(int cursorId)
{
    if (!IsUiThread())
        return;
    // System cursors are made once and kept for the life of the program.
    static SDL_Cursor* cursors[SDL_NUM_SYSTEM_CURSORS] = {};
    const SDL_SystemCursor id = SystemCursor(cursorId);
    // Created on first use per SDL cursor kind; several ids that map to the arrow share one
    // cursor.
    if (!cursors[id])
        cursors[id] = SDL_CreateSystemCursor(id);
    if (cursors[id])
        SDL_SetCursor(cursors[id]);
}

bool SdlWorkArea(const WindowRecord* record, Rect& area)
{
    // Without an SDL window, or when SDL cannot tell the display, the first display is used.
    int display = record && record->sdl ? SDL_GetWindowDisplayIndex(record->sdl) : 0;
    if (display < 0)
        display = 0;
    SDL_Rect bounds{};
    // When the usable bounds are unavailable the full display bounds are used instead; only if
    // both fail does this return false.
    if (SDL_GetDisplayUsableBounds(display, &bounds) != 0 && SDL_GetDisplayBounds(display, &bounds) != 0)
        return false;
    area = Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    return !area.IsEmpty();
}

void PushCloseRequest(const WindowRecord& record)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(record.sdl);
    SDL_PushEvent(&event);
}

void InvertOnSdl(WindowRecord& record, const Rect& area)
{
    SDL_Surface* surface = SDL_GetWindowSurface(record.sdl);
    // Only four-byte pixels are handled; other surfaces are left as they are.
    if (!surface || surface->format->BytesPerPixel != 4)
        return;
    const int left = std::max(area.left, 0);
    const int top = std::max(area.top, 0);
    const int right = std::min(area.right, surface->w);
    const int bottom = std::min(area.bottom, surface->h);
    if (right <= left || bottom <= top)
        return;
    SDL_LockSurface(surface);
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        // XOR flips the colour bits and keeps alpha, so inverting the same area twice restores it.
        for (int x = left; x < right; ++x)
            row[x] ^= 0x00FFFFFFu;
    }
    SDL_UnlockSurface(surface);
    // The presented copy is inverted too, so captures match the screen; it is clipped to its own
    // size, which may differ from the surface's.
    if (record.presented) {
        for (int y = top; y < std::min(bottom, record.presented->Height()); ++y)
            for (int x = left; x < std::min(right, record.presented->Width()); ++x)
                record.presented->Row(y)[x] ^= 0x00FFFFFFu;
    }
    SDL_Rect rect{left, top, right - left, bottom - top};
    SDL_UpdateWindowSurfaceRects(record.sdl, &rect, 1);
}

void PresentToSdl(WindowRecord& record, const Rect& area)
{
    CBitmap& buffer = *record.backBuffer;
    if (!record.presented || record.presented->Width() != buffer.Width() ||
        record.presented->Height() != buffer.Height())
        record.presented = CBitmap::CreateDib(buffer.Width(), -buffer.Height());
    const int left = std::max(area.left, 0);
    const int top = std::max(area.top, 0);
    const int right = std::min(area.right, buffer.Width());
    const int bottom = std::min(area.bottom, buffer.Height());
    if (right <= left || bottom <= top)
        return;
    // The presented copy is updated even if the surface turns out unusable below.
    for (int y = top; y < bottom; ++y)
        std::copy(buffer.Row(y) + left, buffer.Row(y) + right, record.presented->Row(y) + left);

    SDL_Surface* surface = SDL_GetWindowSurface(record.sdl);
    if (!surface || surface->format->BytesPerPixel != 4)
        return;
    // The surface can lag behind the back buffer's size, so the copy is clipped to both.
    const int surfaceRight = std::min(right, surface->w);
    const int surfaceBottom = std::min(bottom, surface->h);
    if (surfaceRight <= left || surfaceBottom <= top)
        return;
    SDL_LockSurface(surface);
    // For these formats the colour bits already sit where the surface wants them, so a mask and an
    // opaque alpha do; other four-byte formats go through SDL_MapRGB per pixel.
    const bool xrgb = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                      surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    for (int y = top; y < surfaceBottom; ++y) {
        const uint32_t* src = buffer.Row(y);
        auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = left; x < surfaceRight; ++x) {
            // Premultiplied pixels over black: the colour channels as they stand.
            const uint32_t p = src[x];
            dst[x] = xrgb ? (p & 0xFFFFFFu) | 0xFF000000u
                          : SDL_MapRGB(surface->format, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    }
    SDL_UnlockSurface(surface);
    SDL_Rect rect{left, top, surfaceRight - left, surfaceBottom - top};
    SDL_UpdateWindowSurfaceRects(record.sdl, &rect, 1);
    // Drawn over the freshly presented area because presenting has just overwritten the caret.
    OverlayCaret(record, Rect{left, top, right, bottom});
}

} // namespace plat::detail

namespace plat::test {
bool HasNativeFrame(WindowHandle window)
{
    auto record = detail::FindOwnWindow(window);
    // True only for a window that has an SDL window and was given the window manager's frame.
    return record && record->sdl && record->framed;
}

int FlashRequests(WindowHandle window)
{
    auto record = detail::FindOwnWindow(window);
    return record ? record->flashRequests : 0;
}
} // namespace plat::test

namespace plat {

bool HasUsableDisplay()
{
    // Also starts video, so the calling thread becomes the UI thread if none is yet.
    if (!detail::EnsureVideo())
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // Any driver other than the two headless ones means a display opened.
    if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
        return true;
    // Headless runs name their driver; SDL only falls back to one when no display opened.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // A headless driver counts as usable only when SDL_VIDEODRIVER asked for it.
    return asked && std::strstr(asked, driver) != nullptr;
}

} // namespace plat
