/*
 * Wraps one native window. Registration either makes a fresh class routed through NativeWindowProc
 * or, when BaseClassName is non-null, a superclass of an existing class routed through
 * SuperclassWindowProc; CreateNative then passes `this` as the creation parameter. On NcCreate the
 * two static procedures bind the handle to the object, as window user data or as a window
 * property, and send every later message to the virtual OnMessage. On NcDestroy they unbind the
 * object and call OnWindowGone. The remaining methods wrap common calls on the stored handle,
 * including a modal loop that disables the owner while it runs.
 */
#include "ui/core/WindowWnd.h"

#include <string>

#include "platform/Resources.h"
#include "ui/core/ResourceImage.h"
#include "ui/core/WindowManager.h"

namespace SkinUI {

namespace {

// Key under which SuperclassWindowProc stores and looks up the object; SetProp and GetProp must
// use the same string.
const wchar_t* const kObjectProperty = L"WndX";

// No display metrics reach this layer; these are the desktop's usual icon edges.
constexpr int kLargeIconEdge = 32;
constexpr int kSmallIconEdge = 16;

int RoundUpTo16(int edge)
{
    // Rounds up to a multiple of 16, e.g. 17 gives 32, 32 stays 32 and 0 stays 0.
    return (edge + 15) / 16 * 16;
}

bool Registered(int result)
{
    // Either result code counts as success, so creating a second window of a class already
    // registered still goes ahead.
    return result == plat::kError_ClassRegistered || result == plat::kError_ClassAlreadyExists;
}

CWindowWnd* ObjectOnCreate(plat::LParam lParam)
{
    const auto* create = reinterpret_cast<const plat::CreateStruct*>(lParam);
    // On NcCreate, lParam carries the CreateStruct whose createParam is the `this` that
    // CreateNative passed; a null lParam yields no object and the message goes to DefWindowProc.
    return create ? static_cast<CWindowWnd*>(create->createParam) : nullptr;
}

std::unique_ptr<CachedImage> LoadIconAtEdge(uint16_t resourceId, int edge)
{
    std::string bytes;
    if (!plat::LoadIconImage(CWindowManagerUI::ResourceModule(), plat::ResourceId(resourceId),
                             RoundUpTo16(edge), bytes))
        return nullptr;
    // Any load failure, or an image that fails to decode, yields null, which SetIconResource
    // treats as a missing icon.
    return DecodeImageData(bytes.data(), bytes.size(), 0);
}

} // namespace

plat::LResult CWindowWnd::OnMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam)
{
    // m_originalProc is DefWindowProc for an own class, the base class procedure for a superclass,
    // or the procedure replaced by subclassing.
    return plat::CallWindowProc(m_originalProc, m_windowHandle, message, wParam, lParam);
}

bool CWindowWnd::RegisterWindowClass()
{
    plat::WindowClass windowClass;
    windowClass.style = ClassStyle();
    windowClass.proc = NativeWindowProc;
    windowClass.cursor = plat::kIDC_Arrow;
    windowClass.name = ClassName() ? ClassName() : L"";
    return Registered(plat::RegisterClass(windowClass));
}

bool CWindowWnd::RegisterSuperclass()
{
    plat::WindowClass windowClass;
    if (!plat::GetClassInfo(BaseClassName(), windowClass))
        return false;
    // The base class's procedure is kept so that OnMessage can forward to it; the other class
    // fields copied from the base stay as they are.
    m_originalProc = windowClass.proc;
    windowClass.proc = SuperclassWindowProc;
    windowClass.name = ClassName() ? ClassName() : L"";
    return Registered(plat::RegisterClass(windowClass));
}

plat::WindowHandle CWindowWnd::CreateNative(plat::WindowHandle parent, const wchar_t* title, uint32_t style,
                                            uint32_t exStyle, int32_t x, int32_t y, int32_t width,
                                            int32_t height, intptr_t menu)
{
    const bool registered = BaseClassName() ? RegisterSuperclass() : RegisterWindowClass();
    if (!registered)
        return nullptr;
    m_windowHandle = plat::CreateWindowEx(exStyle, ClassName(), title ? title : L"", style, x, y, width,
                                          height, parent, menu, this);
    return m_windowHandle;
}

plat::WindowHandle CWindowWnd::CreateNativeInRect(plat::WindowHandle parent, const wchar_t* title,
                                                  uint32_t style, uint32_t exStyle, const RectUI& rect,
                                                  intptr_t menu)
{
    return CreateNative(parent, title, style, exStyle, rect.left, rect.top, rect.GetWidth(), rect.GetHeight(),
                        menu);
}

plat::LResult CWindowWnd::NativeWindowProc(plat::WindowHandle window, plat::Uint message, plat::WParam wParam,
                                           plat::LParam lParam)
{
    CWindowWnd* object = nullptr;
    if (message == plat::kWM_NcCreate) {
        object = ObjectOnCreate(lParam);
        if (object) {
            object->m_windowHandle = window;
            plat::SetWindowUserData(window, object);
        }
    } else {
        // Messages that arrive before NcCreate find no user data and fall through to
        // DefWindowProc.
        object = static_cast<CWindowWnd*>(plat::GetWindowUserData(window));
    }
    if (!object)
        return plat::DefWindowProc(window, message, wParam, lParam);
    if (message != plat::kWM_NcDestroy)
        return object->OnMessage(message, wParam, lParam);

    // The original procedure handles NcDestroy while the object is still bound; only afterwards is
    // the object detached.
    const plat::LResult result =
        plat::CallWindowProc(object->m_originalProc, window, message, wParam, lParam);
    // Clearing the user data first means any message that arrives during teardown goes to
    // DefWindowProc instead of this object.
    plat::SetWindowUserData(window, nullptr);
    if (object->m_subclassed)
        object->RestoreWindowProc();
    object->m_windowHandle = nullptr;
    // OnWindowGone runs last, after the handle is cleared, and nothing touches the object after
    // it.
    object->OnWindowGone(window);
    return result;
}

plat::LResult CWindowWnd::SuperclassWindowProc(plat::WindowHandle window, plat::Uint message,
                                               plat::WParam wParam, plat::LParam lParam)
{
    CWindowWnd* object = nullptr;
    if (message == plat::kWM_NcCreate) {
        object = ObjectOnCreate(lParam);
        if (object) {
            object->m_windowHandle = window;
            plat::SetProp(window, kObjectProperty, object);
        }
    } else {
        object = static_cast<CWindowWnd*>(plat::GetProp(window, kObjectProperty));
    }
    if (!object)
        return plat::DefWindowProc(window, message, wParam, lParam);
    if (message != plat::kWM_NcDestroy)
        return object->OnMessage(message, wParam, lParam);

    const plat::LResult result =
        plat::CallWindowProc(object->m_originalProc, window, message, wParam, lParam);
    if (object->m_subclassed)
        object->RestoreWindowProc();
    plat::SetProp(window, kObjectProperty, nullptr);
    object->m_windowHandle = nullptr;
    object->OnWindowGone(window);
    return result;
}

void CWindowWnd::RestoreWindowProc()
{
    // Does nothing once the handle is no longer a window; afterwards OnMessage forwards to
    // DefWindowProc.
    if (!plat::IsWindow(m_windowHandle) || !m_subclassed)
        return;
    plat::SetWindowProc(m_windowHandle, m_originalProc);
    m_originalProc = plat::DefWindowProc;
    m_subclassed = false;
}

void CWindowWnd::ShowNative(bool show, bool takeFocus)
{
    if (!plat::IsWindow(m_windowHandle))
        return;
    const int command =
        !show ? plat::kSW_Hide : (takeFocus ? plat::kSW_ShowNormal : plat::kSW_ShowNoActivate);
    plat::ShowWindow(m_windowHandle, command);
}

void CWindowWnd::Close(plat::WParam result)
{
    if (plat::IsWindow(m_windowHandle))
        plat::PostMessage(m_windowHandle, plat::kWM_Close, result, 0);
}

plat::WParam CWindowWnd::RunModal()
{
    plat::WParam result = 0;
    const plat::WindowHandle owner = plat::GetWindow(m_windowHandle, plat::kGW_Owner);
    plat::ShowWindow(m_windowHandle, plat::kSW_ShowNormal);
    // Disabling the owner for the whole loop is what makes the window modal.
    if (owner)
        plat::EnableWindow(owner, false);

    bool quit = false;
    plat::Msg msg;
    // The loop runs until handling of the close destroys the window.
    while (plat::IsWindow(m_windowHandle)) {
        // GetMessage returns false on a quit message; it is posted again below so that the outer
        // loop also ends with the same exit code.
        if (!plat::GetMessage(msg, nullptr, 0, 0)) {
            quit = true;
            break;
        }
        // The owner is enabled again before the window handles its close, so it is usable when the
        // window goes away.
        if (msg.message == plat::kWM_Close && msg.window == m_windowHandle) {
            result = msg.wParam;
            if (owner) {
                plat::EnableWindow(owner, true);
                plat::SetFocus(owner);
            }
        }
        // A true answer from PreTranslate means the message was consumed and is not dispatched.
        if (!CWindowManagerUI::PreTranslate(msg)) {
            plat::TranslateMessage(msg);
            plat::DispatchMessage(msg);
        }
    }

    // Repeated here for exits that saw no WM_Close, such as a quit message or a window destroyed
    // some other way.
    if (owner) {
        plat::EnableWindow(owner, true);
        plat::SetFocus(owner);
    }
    if (quit)
        plat::PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}

void CWindowWnd::CenterOnOwner()
{
    plat::Rect windowRect;
    if (!plat::GetWindowRect(m_windowHandle, windowRect))
        return;
    const plat::WindowHandle owner = plat::GetWindow(m_windowHandle, plat::kGW_Owner);
    plat::Rect area;
    if (!plat::GetMonitorWorkArea(owner ? owner : m_windowHandle, area))
        return;
    plat::Rect centre = area;
    // Centres on the owner unless there is none or it is minimized, in which case the work area is
    // used.
    if (owner && !plat::IsIconic(owner))
        plat::GetWindowRect(owner, centre);

    const int32_t width = windowRect.Width();
    const int32_t height = windowRect.Height();
    int32_t left = (centre.left + centre.right) / 2 - width / 2;
    int32_t top = (centre.top + centre.bottom) / 2 - height / 2;
    // Clamped into the work area. For example, with a work area of 0 to 1920, an owner centred at
    // 300 and a width of 800, left is -100 and becomes 0.
    if (left < area.left)
        left = area.left;
    else if (left + width > area.right)
        left = area.right - width;
    if (top < area.top)
        top = area.top;
    else if (top + height > area.bottom)
        top = area.bottom - height;
    // The -1 sizes are ignored because of kSWP_NoSize.
    plat::SetWindowPos(m_windowHandle, nullptr, left, top, -1, -1,
                       plat::kSWP_NoSize | plat::kSWP_NoZOrder | plat::kSWP_NoActivate);
}

void CWindowWnd::SetIconResource(uint16_t resourceId)
{
    if (!plat::IsWindow(m_windowHandle))
        return;
    // The desktop shows one icon per window here, so the small one only stands in for a missing large one.
    std::unique_ptr<CachedImage> large = LoadIconAtEdge(resourceId, kLargeIconEdge);
    std::unique_ptr<CachedImage> small = LoadIconAtEdge(resourceId, kSmallIconEdge);
    // The large icon is preferred; the small one is used only when the large one failed to load.
    const CachedImage* icon = large ? large.get() : small.get();
    if (icon && icon->bitmap)
        plat::SetWindowIcon(m_windowHandle, *icon->bitmap);
}

void CWindowWnd::ResizeClientArea(int32_t width, int32_t height)
{
    plat::Rect rect;
    if (!plat::GetClientRect(m_windowHandle, rect))
        return;
    // -1 keeps the current client dimension.
    if (width != -1)
        rect.right = rect.left + width;
    if (height != -1)
        rect.bottom = rect.top + height;
    // The platform has no window menus, so none is ever counted.
    const uint32_t style = plat::GetWindowStyle(m_windowHandle);
    // Grows the client rectangle by the frame that this style and extended style add, giving the
    // outer window size.
    plat::AdjustWindowRectEx(rect, style, false, plat::GetWindowExStyle(m_windowHandle));
    // kSWP_NoMove makes the 0, 0 position ignored, so only the size changes.
    plat::SetWindowPos(m_windowHandle, nullptr, 0, 0, rect.Width(), rect.Height(),
                       plat::kSWP_NoMove | plat::kSWP_NoZOrder | plat::kSWP_NoActivate);
}

bool CWindowWnd::PostMsg(plat::Uint message, plat::WParam wParam, plat::LParam lParam)
{
    return plat::PostMessage(m_windowHandle, message, wParam, lParam);
}

plat::LResult CWindowWnd::SendMsg(plat::Uint message, plat::WParam wParam, plat::LParam lParam)
{
    // Unlike PostMsg, this waits for the window procedure and returns its result.
    return plat::SendMessage(m_windowHandle, message, wParam, lParam);
}

} // namespace SkinUI
