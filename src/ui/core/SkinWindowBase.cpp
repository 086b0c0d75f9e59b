/*
 * Builds a frameless, skinned window on top of CWindowWnd and its CWindowManagerUI. On creation it
 * strips the caption bits, binds the manager, picks the resource folder, prepares the skin source
 * (folder, archive file or archive resource) and builds the control tree; a tree that fails to
 * build shows a message and ends the process through a hook that tests can replace. OnMessage
 * hands each listed message to a virtual handler; one that clears handled falls through to
 * OnOtherMessage, then the manager, then the base window. Non-client messages are answered so the
 * skin covers the whole window, with resize borders and a draggable caption taken from the
 * manager's layout.
 */
#include "ui/core/SkinWindowBase.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dialog.h"
#include "ui/control/Control.h"
#include "ui/core/UIAttributes.h"

namespace SkinUI {

namespace {

// Clears the two bits 0x00C00000, the same ones OnCreateMessage clears; FrameStyle reports the
// style through it.
constexpr uint32_t kCaptionBitsMask = 0xFF3FFFFFu;
// SWP_FRAMECHANGED, which the platform layer does not name: its windows have no native frame.
constexpr uint32_t kSwpFrameChanged = 0x0020;
// Returned by OnNcCalcSizeMessage only while the window is maximized.
constexpr plat::LResult kWvrRedraw = 0x300;
// Resource type PrepareSkinSource looks up for a skin archive embedded in the module.
constexpr const wchar_t* kArchiveResourceType = L"ZIPRES";
// Resource type BuildSkin passes when the skin layout itself is an embedded resource.
constexpr const wchar_t* kSkinResourceType = L"xml";
// Archive name PrepareSkinSource compares against to tell whether archive bytes were already
// handed to the manager.
constexpr const wchar_t* kMemoryArchiveName = L"membuffer";

// Guards g_exitHook, which tests set while EndProcess may read it.
std::mutex g_exitLock;
std::function<void(int)> g_exitHook;

// Copies the hook under the lock and calls it after the lock is released, so a hook that calls
// SetSkinFailureExit does not deadlock. With a hook the process keeps running and the caller
// returns.
void EndProcess(int exitCode)
{
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> guard(g_exitLock);
        hook = g_exitHook;
    }
    if (hook) {
        hook(exitCode);
        return;
    }
    std::exit(exitCode);
}

// The archive reads its bytes in place for as long as it is open, which is until the process ends.
const void* KeepForProcessLifetime(const void* bytes, size_t size)
{
    // Heap vector that is never deleted, so the copies survive even static destruction; each call
    // appends another copy.
    static auto* kept = new std::vector<std::unique_ptr<unsigned char[]>>();
    auto copy = std::make_unique<unsigned char[]>(size);
    std::memcpy(copy.get(), bytes, size);
    kept->push_back(std::move(copy));
    return kept->back().get();
}

// Only 1 to 65535 become that id; "130" gives 130, while "70000" or "-5" give id 0.
plat::ResourceId ResourceIdFromText(const CStringUI& text)
{
    const int32_t id = ParseInt(text.GetData());
    return plat::ResourceId(static_cast<uint16_t>(id > 0 && id <= 0xFFFF ? id : 0));
}

// Each 16-bit half is read as signed, so a point left of or above the primary monitor stays
// negative: a low half of 0xFFF6 gives x = -10.
PointUI UnpackPoint(plat::LParam lParam)
{
    return PointUI{static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

// Controls of these classes inside the caption area still answer as client area, so they receive
// clicks instead of dragging the window.
bool IsSystemClickable(const CControlUI& control)
{
    const CStringUI className = control.GetClassName();
    return className.EqualsNoCase(L"Button") || className.EqualsNoCase(L"Option") ||
           className.EqualsNoCase(L"Text");
}

} // namespace

namespace test {
// Replaces any earlier hook; an empty function makes EndProcess call std::exit again.
void SetSkinFailureExit(std::function<void(int exitCode)> onExit)
{
    std::lock_guard<std::mutex> guard(g_exitLock);
    g_exitHook = std::move(onExit);
}
} // namespace test

// Routes "click" notifications from the skin's controls to HandleClick.
SKINUI_BEGIN_BASE_MESSAGE_MAP(CSkinWindowBase)
SKINUI_ON_MSGTYPE(L"click", HandleClick)
SKINUI_END_MESSAGE_MAP()

CSkinWindowBase::CSkinWindowBase() = default;

CSkinWindowBase::~CSkinWindowBase()
{
    // A window outliving its object would deliver its next message to freed memory.
    if (GetHWND() != nullptr && plat::IsWindow(GetHWND()))
        plat::DestroyWindow(GetHWND());
}

// Asks the platform to deliver double-click messages to this window class.
uint32_t CSkinWindowBase::ClassStyle() const
{
    return plat::kCS_DblClks;
}

plat::LResult CSkinWindowBase::OnMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam)
{
    // Starts true, so a handler that never touches handled (NcPaint, NcHitTest, SysCommand,
    // Create) counts as having answered the message.
    bool handled = true;
    plat::LResult result = 0;
    switch (message) {
    case plat::kWM_Create:
        result = OnCreateMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_Destroy:
        result = OnDestroyMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_Size:
        result = OnSizeMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_SetFocus:
        result = OnSetFocusMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_KillFocus:
        result = OnKillFocusMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_Close:
        result = OnCloseMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_GetMinMaxInfo:
        result = OnMinMaxInfoMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_NcCalcSize:
        result = OnNcCalcSizeMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_NcHitTest:
        result = OnNcHitTestMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_NcPaint:
        result = OnNcPaintMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_NcActivate:
        result = OnNcActivateMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_KeyDown:
        result = OnKeyDownMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_Char:
        result = OnCharMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_SysCommand:
        result = OnSysCommandMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_MouseMove:
        result = OnMouseMoveMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_LButtonDown:
        result = OnLButtonDownMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_LButtonUp:
        result = OnLButtonUpMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_MouseWheel:
        result = OnMouseWheelMessage(message, wParam, lParam, handled);
        break;
    case plat::kWM_MouseHover:
        result = OnMouseHoverMessage(message, wParam, lParam, handled);
        break;
    default:
        handled = false;
        break;
    }
    if (handled)
        return result;

    // Reset before OnOtherMessage, which sees every message the switch did not answer, including
    // those whose handler cleared handled.
    handled = true;
    result = OnOtherMessage(message, wParam, lParam, handled);
    if (handled)
        return result;

    // The manager gets the message only if no handler answered it, and the base window only if the
    // manager did not.
    if (m_manager.HandleWindowMessage(message, wParam, lParam, result))
        return result;
    return CWindowWnd::OnMessage(message, wParam, lParam);
}

// The manager stops calling this object as pre-filter and notify sink before the root is released.
void CSkinWindowBase::OnWindowGone(plat::WindowHandle window)
{
    m_manager.RemovePreFilter(this);
    m_manager.RemoveNotifySink(this);
    if (CControlUI* root = m_manager.GetRoot()) {
        m_manager.ReleaseControl(root);
        // A manager that lets go of the root hands it back; the window it was built for is gone.
        if (m_manager.GetRoot() != root)
            root->DestroySelf();
    }
    CWindowWnd::OnWindowGone(window);
}

void CSkinWindowBase::OnSkinReady() {}

// Buttons named closebtn, minbtn, maxbtn and restorebtn close, minimize, maximize and restore;
// other senders are ignored.
void CSkinWindowBase::HandleClick(const NotifyMessage& msg)
{
    if (msg.sender == nullptr)
        return;
    const CStringUI name = msg.sender->GetName();
    if (name.Equals(L"closebtn"))
        Close(1);
    else if (name.Equals(L"minbtn"))
        SendMsg(plat::kWM_SysCommand, plat::kSC_Minimize, 0);
    else if (name.Equals(L"maxbtn"))
        SendMsg(plat::kWM_SysCommand, plat::kSC_Maximize, 0);
    else if (name.Equals(L"restorebtn"))
        SendMsg(plat::kWM_SysCommand, plat::kSC_Restore, 0);
}

// Only Escape closes, with code 1; Return reaches here through MessageHandler but is left to the
// window unless a subclass handles it.
bool CSkinWindowBase::HandleDefaultKey(plat::WParam key)
{
    if (key != plat::kVK_Escape)
        return false;
    Close(1);
    return true;
}

// Default source: the skin is read from the resource folder.
SkinSource CSkinWindowBase::SkinSourceKind() const
{
    return SkinFromFolder;
}

CStringUI CSkinWindowBase::SkinArchiveFile() const
{
    return CStringUI();
}

// Empty name, used only when an archive is embedded as a resource.
plat::ResourceId CSkinWindowBase::SkinResourceId() const
{
    return plat::ResourceId(L"");
}

// ---- Message handlers --------------------------------------------------------------------------

plat::LResult CSkinWindowBase::OnCloseMessage(plat::Uint, plat::WParam, plat::LParam, bool& handled)
{
    handled = false;
    return 0;
}

plat::LResult CSkinWindowBase::OnDestroyMessage(plat::Uint, plat::WParam, plat::LParam, bool& handled)
{
    handled = false;
    return 0;
}

// Minimized windows fall through to default handling; otherwise it answers 1 when wParam is 0 and
// 0 when it is not.
plat::LResult CSkinWindowBase::OnNcActivateMessage(plat::Uint, plat::WParam wParam, plat::LParam,
                                                   bool& handled)
{
    if (IsMinimized()) {
        handled = false;
        return 0;
    }
    return wParam == 0 ? 1 : 0;
}

// Returning 0 untouched leaves the client area equal to the whole window. When maximized, the
// proposed rectangle keeps its left and top but takes the work area's size: left 0, top 0 and a
// 1920 x 1040 work area give right 1920, bottom 1040.
plat::LResult CSkinWindowBase::OnNcCalcSizeMessage(plat::Uint, plat::WParam, plat::LParam lParam, bool&)
{
    if (!IsMaximized())
        return 0;
    auto* proposed = reinterpret_cast<plat::Rect*>(lParam);
    plat::Rect work;
    if (proposed != nullptr && plat::GetMonitorWorkArea(GetHWND(), work)) {
        proposed->right = proposed->left + work.Width();
        proposed->bottom = proposed->top + work.Height();
    }
    return kWvrRedraw;
}

// Nothing is drawn outside the client area; the skin paints the whole window.
plat::LResult CSkinWindowBase::OnNcPaintMessage(plat::Uint, plat::WParam, plat::LParam, bool&)
{
    return 0;
}

// Resize borders come from the size box only when not maximized, with corners where two edges
// meet: box 4 on each side and an 800-wide client make x = 798 right of 796 and y = 2 above 4,
// giving TopRight.
plat::LResult CSkinWindowBase::OnNcHitTestMessage(plat::Uint, plat::WParam, plat::LParam lParam, bool&)
{
    const PointUI screen = UnpackPoint(lParam);
    plat::Point point{screen.x, screen.y};
    plat::ScreenToClient(GetHWND(), point);
    plat::Rect client;
    plat::GetClientRect(GetHWND(), client);
    const int x = point.x;
    const int y = point.y;
    const RectUI& box = m_manager.GetSizeBox();
    const RectUI& caption = m_manager.GetCaptionArea();

    if (!IsMaximized()) {
        const bool left = x < client.left + box.left;
        const bool right = x > client.right - box.right;
        if (y < client.top + box.top)
            return left ? plat::kHT_TopLeft : right ? plat::kHT_TopRight : plat::kHT_Top;
        if (y > client.bottom - box.bottom)
            return left ? plat::kHT_BottomLeft : right ? plat::kHT_BottomRight : plat::kHT_Bottom;
        if (left)
            return plat::kHT_Left;
        if (right)
            return plat::kHT_Right;
    }

    // Points beside the caption's left and right insets are client area whatever their height.
    if (x < client.left + caption.left || x >= client.right - caption.right)
        return plat::kHT_Client;
    // Empty spots (no control) and clickable controls stay client; any other control under the
    // point drags the window.
    if (y >= caption.top && y < caption.bottom) {
        CControlUI* control = m_manager.ControlAtPoint(PointUI{x, y});
        if (control != nullptr && !IsSystemClickable(*control))
            return plat::kHT_Caption;
    }
    return plat::kHT_Client;
}

// Leaves handled false so default handling also runs after these limits are filled in; the minimum
// track size always comes from the manager.
plat::LResult CSkinWindowBase::OnMinMaxInfoMessage(plat::Uint, plat::WParam, plat::LParam lParam,
                                                   bool& handled)
{
    handled = false;
    auto* info = reinterpret_cast<plat::MinMaxInfo*>(lParam);
    if (info == nullptr)
        return 0;
    // The platform names no monitor rectangle; the work area is given on the desktop, whose origin
    // is the primary monitor's.
    plat::Rect work;
    if (plat::GetMonitorWorkArea(GetHWND(), work)) {
        info->maxPosition = plat::Point{work.left, work.top};
        info->maxTrackSize = plat::Point{work.Width(), work.Height()};
    }
    const SizeUI minimum = m_manager.GetMinTrackSize();
    info->minTrackSize = plat::Point{minimum.cx, minimum.cy};
    return 0;
}

plat::LResult CSkinWindowBase::OnMouseWheelMessage(plat::Uint, plat::WParam, plat::LParam, bool& handled)
{
    handled = false;
    return 0;
}

plat::LResult CSkinWindowBase::OnMouseHoverMessage(plat::Uint, plat::WParam, plat::LParam, bool& handled)
{
    handled = false;
    return 0;
}

// Minimized windows and a zero corner leave the region alone; handled stays false so default
// handling still runs.
plat::LResult CSkinWindowBase::OnSizeMessage(plat::Uint, plat::WParam, plat::LParam, bool& handled)
{
    handled = false;
    const SizeUI corner = m_manager.GetRoundCorner();
    if (IsMinimized() || (corner.cx == 0 && corner.cy == 0))
        return 0;
    plat::Rect window;
    if (!plat::GetWindowRect(GetHWND(), window))
        return 0;
    // Coordinates are relative to the window's own top-left corner, not the screen.
    const plat::CRegion region =
        plat::CRegion::RoundRect(0, 0, window.Width() + 1, window.Height() + 1, corner.cx, corner.cy);
    plat::SetWindowRegion(GetHWND(), &region, true);
    return 0;
}

plat::LResult CSkinWindowBase::OnCharMessage(plat::Uint, plat::WParam, plat::LParam, bool& handled)
{
    handled = false;
    return 0;
}

plat::LResult CSkinWindowBase::OnSysCommandMessage(plat::Uint message, plat::WParam wParam,
                                                   plat::LParam lParam, bool&)
{
    // Close goes out as a close message so OnCloseMessage and any override see it.
    if (wParam == plat::kSC_Close) {
        SendMsg(plat::kWM_Close, 0, 0);
        return 0;
    }
    // Compares the state before and after default handling so the max and restore buttons swap
    // only on a real change.
    const bool wasMaximized = IsMaximized();
    const plat::LResult result = CWindowWnd::OnMessage(message, wParam, lParam);
    const bool maximized = IsMaximized();
    if (maximized != wasMaximized)
        SwapMaxRestoreButtons(maximized);
    return result;
}

plat::LResult CSkinWindowBase::OnCreateMessage(plat::Uint, plat::WParam, plat::LParam, bool&)
{
    plat::WindowHandle window = GetHWND();
    // Without the caption bits the window manager draws no frame: the skin draws the whole window.
    plat::SetWindowStyle(window, (plat::GetWindowStyle(window) & 0xFF3FFFFFu) | 0x06000000u);
    plat::Rect client;
    plat::GetClientRect(window, client);
    // Resizing to the client size with the frame-changed flag makes the window recompute its
    // non-client area after the style change.
    plat::SetWindowPos(window, nullptr, client.left, client.top, client.Width(), client.Height(),
                       kSwpFrameChanged);

    m_manager.BindWindow(window);
    m_manager.AddPreFilter(this);

    // With no folder set, the skin folder under the program folder is used; a folder already set
    // is set again unchanged.
    if (CWindowManagerUI::ResourceFolder().IsEmpty()) {
        const CStringUI folder = CWindowManagerUI::ProgramFolder() + SkinFolder();
        CWindowManagerUI::SetResourceFolder(folder.GetData());
    } else {
        const CStringUI folder = CWindowManagerUI::ResourceFolder();
        CWindowManagerUI::SetResourceFolder(folder.GetData());
    }

    const SkinSource kind = SkinSourceKind();
    // A missing archive resource ends creation here, with no root and without SkinFailed.
    if (!PrepareSkinSource(kind))
        return 0;

    CControlUI* root = BuildSkin(kind);
    if (root == nullptr) {
        // With a test hook in place SkinFailed returns, and -1 then fails the creation.
        SkinFailed();
        return -1;
    }
    m_manager.SetRootControl(root);
    m_manager.AddNotifySink(this);
    OnSkinReady();
    return 0;
}

// Folder and plain resource sources need no preparation; an archive file is handed to the manager
// by name.
bool CSkinWindowBase::PrepareSkinSource(SkinSource kind)
{
    if (kind == SkinFromArchiveFile) {
        CWindowManagerUI::SetSkinArchive(SkinArchiveFile().GetData(), true);
        return true;
    }
    if (kind != SkinFromArchiveResource)
        return true;

    const plat::ModuleHandle module = CWindowManagerUI::ResourceModule();
    plat::ResourceHandle resource = plat::FindResource(module, SkinResourceId(), kArchiveResourceType);
    if (resource == nullptr)
        return false;
    plat::ResourceData data = plat::LoadResource(module, resource);
    const void* bytes = plat::LockResource(data);
    const uint32_t size = plat::SizeofResource(module, resource);
    // Checks all three because a lock or size of zero leaves nothing usable to copy.
    if (data == nullptr || bytes == nullptr || size == 0)
        return false;
    // Only the first archive bytes given count, so a second window need not copy them again.
    if (!CWindowManagerUI::SkinArchiveName().Equals(kMemoryArchiveName))
        CWindowManagerUI::SetSkinArchiveBytes(KeepForProcessLifetime(bytes, size), size);
    return true;
}

// A resource source reads SkinFile as a decimal id; any other source passes it as a name.
CControlUI* CSkinWindowBase::BuildSkin(SkinSource kind)
{
    CLayoutBuilder builder;
    const CStringUI file = SkinFile();
    if (kind == SkinFromResource)
        return builder.Build(ResourceIdFromText(file), kSkinResourceType, this, &m_manager, nullptr);
    // A non-empty name never reads as a resource id.
    return builder.Build(plat::ResourceId(std::wstring(file.View())), nullptr, this, &m_manager, nullptr);
}

// Blocks on the message box before the process ends.
void CSkinWindowBase::SkinFailed()
{
    plat::MessageBox(nullptr, kSkinLoadFailedText, kSkinLoadFailedCaption, plat::kMB_IconStop);
    EndProcess(kSkinLoadFailedExitCode);
}

plat::LResult CSkinWindowBase::OnKeyDownMessage(plat::Uint, plat::WParam, plat::LParam, bool& handled)
{
    handled = false;
    return 0;
}

plat::LResult CSkinWindowBase::OnKillFocusMessage(plat::Uint, plat::WParam, plat::LParam, bool& handled)
{
    handled = false;
    return 0;
}

plat::LResult CSkinWindowBase::OnSetFocusMessage(plat::Uint, plat::WParam, plat::LParam, bool& handled)
{
    handled = false;
    return 0;
}

plat::LResult CSkinWindowBase::OnLButtonDownMessage(plat::Uint, plat::WParam, plat::LParam, bool& handled)
{
    handled = false;
    return 0;
}

plat::LResult CSkinWindowBase::OnLButtonUpMessage(plat::Uint, plat::WParam, plat::LParam, bool& handled)
{
    handled = false;
    return 0;
}

plat::LResult CSkinWindowBase::OnMouseMoveMessage(plat::Uint, plat::WParam, plat::LParam, bool& handled)
{
    handled = false;
    return 0;
}

plat::LResult CSkinWindowBase::OnOtherMessage(plat::Uint, plat::WParam, plat::LParam, bool& handled)
{
    handled = false;
    return 0;
}

// The window style without the bits kCaptionBitsMask clears.
uint32_t CSkinWindowBase::FrameStyle() const
{
    return plat::GetWindowStyle(GetHWND()) & kCaptionBitsMask;
}

// ---- Secondary interfaces ----------------------------------------------------------------------

void CSkinWindowBase::Notify(const NotifyMessage& msg)
{
    // Every notification goes through the message map, which sends "click" to HandleClick.
    PumpNotification(msg);
}

// Runs as pre-filter before controls see the message; 1 means the key was consumed, 0 lets it
// continue.
plat::LResult CSkinWindowBase::MessageHandler(plat::Uint message, plat::WParam wParam, plat::LParam, bool&)
{
    if (message != plat::kWM_KeyDown)
        return 0;
    if (wParam != plat::kVK_Return && wParam != plat::kVK_Escape)
        return 0;
    return HandleDefaultKey(wParam) ? 1 : 0;
}

// The base window adds no custom controls; the builder gets null for every class name.
CControlUI* CSkinWindowBase::CreateCustomControl(const wchar_t*)
{
    return nullptr;
}

// ---- Helpers -----------------------------------------------------------------------------------

bool CSkinWindowBase::IsMinimized() const
{
    return GetHWND() != nullptr && plat::IsIconic(GetHWND());
}

bool CSkinWindowBase::IsMaximized() const
{
    return GetHWND() != nullptr && (plat::GetWindowStyle(GetHWND()) & plat::kWS_Maximize) != 0;
}

// Does nothing unless the skin names both buttons; exactly one of them stays visible.
void CSkinWindowBase::SwapMaxRestoreButtons(bool maximized)
{
    CControlUI* maxButton = m_manager.ControlByName(L"maxbtn");
    CControlUI* restoreButton = m_manager.ControlByName(L"restorebtn");
    if (maxButton == nullptr || restoreButton == nullptr)
        return;
    maxButton->SetVisible(!maximized);
    restoreButton->SetVisible(maximized);
}

} // namespace SkinUI
