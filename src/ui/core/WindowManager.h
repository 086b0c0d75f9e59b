#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "ui/control/ControlContract.h"
#include "ui/core/ResourceFont.h"
#include "ui/core/ResourceImage.h"
#include "ui/core/ResourceTable.h"
#include "ui/core/UIColor.h"
#include "ui/core/UIGeometry.h"
#include "ui/core/UIInterfaces.h"
#include "ui/core/UIPtrList.h"
#include "ui/core/UIString.h"
#include "ui/core/UIStringMap.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

class CControlUI;
class CSkinArchiveUI;

// The private message that carries the toolkit's deferred work: queued notifications and deletions.
inline constexpr plat::Uint kWM_AsyncWork = plat::kWM_App + 1;
// The native timer that turns layered invalidations into paint passes.
inline constexpr uintptr_t kLayeredRepaintTimerId = 0x2000;
inline constexpr uint32_t kLayeredRepaintMs = 10;
// Messages reflected to a hosted native control carry this offset.
inline constexpr plat::Uint kReflectOffset = 0x2000;

// One control timer on one of the window's native timers.
struct TimerInfoUI
{
    CControlUI* control = nullptr;
    uintptr_t eventId = 0;
    plat::WindowHandle window = nullptr;
    uintptr_t nativeId = 0;
    bool killed = false;
};

// The window's default colours; each is held per window and process-wide.
enum class DefaultColorKind : int
{
    DisabledTextColor = 0,
    TextColor,
    LinkTextColor,
    LinkHoverTextColor,
    SelectedBackColor,
};
inline constexpr int kDefaultColorCount = 5;

// The default colours of every new window manager until a program changes them.
struct DefaultColorsUI
{
    ColorUI colors[kDefaultColorCount] = {0xFFA7A6AA, 0xFF000000, 0xFF0000FF, 0xFFD3215F, 0xFFBAE4FF};

    ColorUI& operator[](DefaultColorKind kind) { return colors[static_cast<int>(kind)]; }
    ColorUI operator[](DefaultColorKind kind) const { return colors[static_cast<int>(kind)]; }
};

// The per-window and process-wide resource tables of one kind each.
struct ResourceTablesUI
{
    CResourceTableUI<FontRecord> fonts;
    CSharedResourceTableUI<CachedImage> images;
    CResourceTableUI<CStringUI> attributeLists;
};

// Everything one skinned window shares between its controls: the control tree, its device
// contexts and the caches of fonts, images and default attribute lists. Next to the per-window
// tables there is one process-wide ("shared") set, and the process-wide resource settings that
// say where skin files and images come from.
class CWindowManagerUI
{
public:
    CWindowManagerUI();
    CWindowManagerUI(const CWindowManagerUI&) = delete;
    CWindowManagerUI& operator=(const CWindowManagerUI&) = delete;
    ~CWindowManagerUI();

    // ---- Window and control tree ----------------------------------------------------------------

    // Forgets the names, resources, option groups, custom attributes and timers of the window bound
    // before; a new window is joined to the process-wide list of managers.
    void BindWindow(plat::WindowHandle window, const wchar_t* name = nullptr);
    plat::WindowHandle GetWindowHandle() const { return m_window; }
    const CStringUI& GetName() const { return m_name; }

    // Installs the tree (owned from now on); a previous tree is deleted from the message loop.
    bool SetRootControl(CControlUI* root);
    CControlUI* GetRoot() const { return m_root; }
    // Attaches the subtree to this manager (parent null: the control's own parent) and indexes its names.
    bool AdoptControls(CControlUI* control, CControlUI* parent);
    // Called by a control that is being destroyed: forgets every reference to it.
    void ReleaseControl(CControlUI* control);
    bool RenameControl(CControlUI* control, const wchar_t* name);
    CControlUI* ControlByName(const wchar_t* name);
    // The topmost visible, hit-testable control under the point; null without a root.
    CControlUI* ControlAtPoint(PointUI point);

    // ---- Option groups --------------------------------------------------------------------------

    bool AddGroupMember(const wchar_t* group, CControlUI* control);
    // Null for an unknown group.
    CPtrListUI* GroupMembers(const wchar_t* group);
    void RemoveGroupMember(const wchar_t* group, CControlUI* control);
    void RemoveAllGroups();

    // ---- Lists of controls and receivers --------------------------------------------------------

    bool AddHostedWindow(CControlUI* control, plat::WindowHandle window);
    bool RemoveHostedWindow(plat::WindowHandle window);
    int HostedWindowCount() const { return static_cast<int>(m_hostedWindows.size()); }
    plat::WindowHandle HostedWindowAt(int index) const;
    CControlUI* HostedControlAt(int index) const;

    bool AddPostPaintControl(CControlUI* control);
    bool RemovePostPaintControl(CControlUI* control);
    // Detaches the control now and destroys it from the message loop.
    bool AddDelayedDelete(CControlUI* control);
    bool RemoveDelayedDelete(CControlUI* control);
    bool AddMouseLeaveWatcher(CControlUI* control);
    bool RemoveMouseLeaveWatcher(CControlUI* control);

    bool AddNotifySink(INotifyUI* sink);
    bool RemoveNotifySink(INotifyUI* sink);
    bool AddMessageFilter(IMessageFilterUI* filter);
    bool RemoveMessageFilter(IMessageFilterUI* filter);
    bool AddPreFilter(IMessageFilterUI* filter);
    bool RemovePreFilter(IMessageFilterUI* filter);
    bool AddAcceleratorTranslator(ITranslateAccelerator* translator);
    bool RemoveAcceleratorTranslator(ITranslateAccelerator* translator);

    void SetUsesVirtualWindows(bool uses) { m_usesVirtualWindows = uses; }
    bool UsesVirtualWindows() const { return m_usesVirtualWindows; }

    // Bit 0 left button, 1 right button, 2 Shift, 3 Ctrl, 5 Alt.
    static uint16_t KeyStateBits();

    // ---- Message handling -----------------------------------------------------------------------

    // Offered every queued message before dispatch; true means it was taken and must not be dispatched.
    static bool PreTranslate(const plat::Msg& msg);
    bool TranslateAccelerators(const plat::Msg& msg);
    bool PreFilterMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                          plat::LResult& result);
    // The window's messages become paints, control events, timers and notifications here.
    bool HandleWindowMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                             plat::LResult& result);
    // Posts the asynchronous-work message unless one is pending.
    void PostAsyncWork();

    // ---- Window attributes ----------------------------------------------------------------------

    void ApplyWindowAttribute(const wchar_t* name, const wchar_t* value);

    SizeUI GetInitialSize() const { return m_initialSize; }
    void SetInitialSize(int cx, int cy);
    const RectUI& GetSizeBox() const { return m_sizeBox; }
    void SetSizeBox(const RectUI& box) { m_sizeBox = box; }
    const RectUI& GetCaptionArea() const { return m_captionArea; }
    void SetCaptionArea(const RectUI& area) { m_captionArea = area; }
    SizeUI GetRoundCorner() const { return m_roundCorner; }
    void SetRoundCorner(int cx, int cy) { m_roundCorner = {cx, cy}; }
    SizeUI GetMinTrackSize() const { return m_minTrackSize; }
    void SetMinTrackSize(int cx, int cy) { m_minTrackSize = {cx, cy}; }
    SizeUI GetMaxTrackSize() const { return m_maxTrackSize; }
    void SetMaxTrackSize(int cx, int cy) { m_maxTrackSize = {cx, cy}; }
    bool IsShowDirty() const { return m_showDirty; }
    void SetShowDirty(bool show) { m_showDirty = show; }
    bool IsNoActivate() const { return m_noActivate; }
    void SetNoActivate(bool noActivate) { m_noActivate = noActivate; }

    // Keeps the first value given for a name; empty names and values are refused.
    bool AddCustomWindowAttribute(const wchar_t* name, const wchar_t* value);
    // Null when there is none.
    const wchar_t* GetCustomWindowAttribute(const wchar_t* name);
    bool RemoveCustomWindowAttribute(const wchar_t* name);
    void RemoveAllCustomWindowAttributes();

    // The window-wide hue (degrees around 180), saturation and lightness (percent around 100) that
    // controls with colour adjustment pass their colours through.
    void SetHSL(int hue, int saturation, int lightness);
    void GetHSL(int& hue, int& saturation, int& lightness) const;

    // ---- Painting -------------------------------------------------------------------------------

    void InvalidateArea(const RectUI& rect);
    void InvalidateAll();
    void RequestRelayout() { m_updateNeeded = true; }
    bool IsRelayoutRequested() const { return m_updateNeeded; }
    bool IsPainting() const { return m_painting; }

    // A uniformly translucent window painted normally.
    void SetOpacity(uint8_t alpha);
    uint8_t GetOpacity() const { return m_opacity; }
    void SetLayeredMode(bool on);
    bool IsLayered() const { return m_layered; }
    void SetLayeredImage(const wchar_t* description);
    const ImageDrawInfo& GetLayeredImage() const { return m_layeredImage; }
    void SetLayeredOpacity(uint8_t alpha);

    // Paints the tree (up to the stop control) into a new bitmap of the rectangle's size, with the
    // filter colour filled over it when its alpha is not 0. Null without a manager, root or area.
    static std::unique_ptr<plat::CBitmap> RenderToBitmap(CWindowManagerUI* manager, const RectUI& rect,
                                                         CControlUI* stopControl, ColorUI filterColor);

    // ---- Focus and capture ----------------------------------------------------------------------

    void SetFocusedControl(CControlUI* control, bool focusWindow = true);
    CControlUI* FocusedControl() const { return m_focus; }
    // Always true.
    bool FocusNextTabControl(bool forward = true);
    void RequestInitialFocus(CControlUI* control);

    void CaptureMouse();
    void ReleaseMouse();
    bool IsMouseCaptured() const { return m_mouseCaptured; }

    CControlUI* HoverControl() const { return m_hover; }
    // Null until a tooltip has been shown.
    plat::WindowHandle TooltipWindow() const { return m_tooltipWindow; }
    CControlUI* PressedControl() const { return m_pressed; }

    // ---- Timers ---------------------------------------------------------------------------------

    bool StartTimer(CControlUI* control, uintptr_t eventId, uint32_t milliseconds);
    bool StopTimer(CControlUI* control, uintptr_t eventId);
    void StopTimers(CControlUI* control);
    void RemoveAllTimers();

    // ---- Notifications --------------------------------------------------------------------------

    void RaiseNotification(CControlUI* control, const wchar_t* type, uintptr_t wParam = 0,
                           intptr_t lParam = 0, bool async = false, bool allowRepeat = false);
    // Delivers a record made by the caller: at once, or through the queue.
    void DeliverNotification(NotifyMessage& msg, bool async = false, bool allowRepeat = false);
    int QueuedNotificationCount() const { return static_cast<int>(m_asyncQueue.size()); }

    // ---- Process-wide resource settings -------------------------------------------------------

    static void SetProgramInstance(plat::ModuleHandle instance);
    static plat::ModuleHandle ProgramInstance();
    // The module whose embedded resources are read: the program instance.
    static plat::ModuleHandle ResourceModule();
    // The folder of the program file, ending in a separator; empty without a program instance.
    static CStringUI ProgramFolder();
    // Kept with a trailing separator: one is appended unless the path is empty or ends in one.
    static void SetResourceFolder(const wchar_t* path);
    static const CStringUI& ResourceFolder();
    // Names the ZIP skin archive in the resource folder; an empty name reads from the folder.
    // With keepOpen the archive is opened now and held.
    static void SetSkinArchive(const wchar_t* name, bool keepOpen);
    // A skin archive held in memory and read in place: the bytes must outlive the archive. Only the
    // first bytes given count.
    static void SetSkinArchiveBytes(const void* bytes, size_t size);
    static const CStringUI& SkinArchiveName();
    static bool SkinArchiveKeptOpen();
    static CSkinArchiveUI* SkinArchiveHandle();

    // ---- Images ---------------------------------------------------------------------------------

    // Loads the image and stores it under its name in the window's table, or in the shared table
    // when shared (or forced); the table lets go of an image stored under that name before (it
    // lives on while a control still draws with it). Null on failure.
    CachedImage* CacheImage(const wchar_t* name, const wchar_t* type, ColorUI maskColour, bool keepSource,
                            bool shared);
    // The window's table first, then the shared table.
    CachedImage* FindImage(const wchar_t* name);
    std::shared_ptr<CachedImage> FindSharedImage(const wchar_t* name);
    // Loads on first use into the window's table. A name that failed to load is not tried again
    // until the images are released: callers ask on every paint.
    CachedImage* FindOrLoadImage(const wchar_t* name, const wchar_t* type, ColorUI maskColour,
                                 bool keepSource);
    // Loads on first use into the window's table, for a caller that remembers a failure itself.
    std::shared_ptr<CachedImage> FindOrLoadSharedImage(const wchar_t* name, const wchar_t* type,
                                                       ColorUI maskColour, bool keepSource);
    void ReleaseImages(bool shared);
    // Decoded pixels the window's images (its own table and those it put in the shared one) may
    // hold together; a load that would pass it is refused with a debug-output record.
    void SetImageMemoryBudget(uint64_t bytes) { m_imageMemoryBudget = bytes; }
    uint64_t GetImageMemoryBudget() const { return m_imageMemoryBudget; }
    uint64_t ImageMemoryInUse() const;

    // ---- Fonts ----------------------------------------------------------------------------------

    FontHandleUI CacheFont(int id, const wchar_t* face, int size, bool bold, bool underline, bool italic,
                           bool shared);
    // Unknown and negative ids give the default font.
    FontHandleUI FontById(int id);
    FontRecord* FontRecordById(int id);
    FontRecord* FontRecordByHandle(FontHandleUI handle);
    FontHandleUI FindCachedFont(const wchar_t* face, int size, bool bold, bool underline, bool italic);
    // The window's own default font once one is set, else the process-wide one.
    FontRecord* DefaultFontRecord();
    void SetDefaultFont(const wchar_t* face, int size, bool bold, bool underline, bool italic, bool shared);
    void ReleaseFonts(bool shared);

    // ---- Default colours ------------------------------------------------------------------------

    ColorUI GetDefaultColor(DefaultColorKind kind) const;
    static ColorUI SharedDefaultColor(DefaultColorKind kind);
    // A window value that still followed the process-wide one follows a process-wide change.
    void SetDefaultColor(DefaultColorKind kind, ColorUI color, bool shared);

    // ---- Default attribute lists ----------------------------------------------------------------

    void SetDefaultAttributes(const wchar_t* elementName, const wchar_t* list, bool shared);
    // The window's list first, then the shared one; null when there is none.
    const wchar_t* DefaultAttributesFor(const wchar_t* elementName);
    void ReleaseDefaultAttributes(bool shared);

    // ---- Language strings (process-wide) --------------------------------------------------------

    static void SetLanguageString(int id, const wchar_t* text);
    // Null when there is none.
    static const wchar_t* LanguageString(int id);
    static void ReleaseLanguageStrings();
    // Replaces every "%{n}" whose string n exists, tokens in the strings put in as well; other tokens
    // stay as written.
    static CStringUI ExpandLanguageTokens(const wchar_t* text);
    static constexpr int kMaxLanguageTokenExpansions = 1000;
    static constexpr int kMaxExpandedTextLength = 65536;

    // ---- Resource routing -----------------------------------------------------------------------

    // Sends every font, image and attribute list added to this window into the shared tables.
    void SetForceSharedResources(bool force) { m_forceSharedResources = force; }
    bool ForceSharedResources() const { return m_forceSharedResources; }

    // The device context fonts are measured with: the window's once it is bound; none before.
    void SetWindowDC(plat::CDeviceContext* dc) { m_windowDC = dc; }
    plat::CDeviceContext* WindowDC() const { return m_windowDC; }

    // ---- Mouse state ----------------------------------------------------------------------------

    // The last mouse position in client coordinates; (-1, -1) until the mouse has been seen.
    PointUI GetMousePos() const { return m_mousePoint; }
    void SetMousePos(PointUI point) { m_mousePoint = point; }

private:
    ResourceTablesUI& TablesFor(bool shared);
    bool GoesShared(bool shared) const { return shared || m_forceSharedResources; }
    FontRecord* FindFontRecord(int id);
    FontRecord* WithMetrics(FontRecord* record);

    // Painting.
    void PaintPass();
    void PaintWithoutRoot();
    bool FindPaintRect(RectUI& paintRect);
    // False when the pass ends after the layout.
    bool LayoutPass();
    bool EnsureOffscreen(const RectUI& client);
    void ClearOffscreenPixels(const RectUI& rect);
    void ComposeLayered(const RectUI& paintRect);
    void PrintClient(plat::CDeviceContext* dc, plat::LParam flags);
    void DropOffscreen();
    RectUI ClientRect() const;

    // Input.
    bool HandleMouseMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                            plat::LResult& result);
    bool HandleKeyMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam);
    void OnMouseMove(plat::WParam wParam, plat::LParam lParam);
    void OnMouseLeave();
    bool OnMouseHover(plat::WParam wParam, plat::LParam lParam);
    bool OnSetCursor(plat::WParam wParam, plat::LParam lParam);
    void OnTimer(plat::WParam wParam, plat::LParam lParam);
    void OnKillFocus();
    void OnClose();
    void OnSize(plat::WParam wParam, plat::LParam lParam);
    void OnAsyncWork();
    bool Reflect(plat::Uint message, plat::WParam wParam, plat::LParam lParam, plat::LResult& result);
    bool OwnsControl(const CControlUI* control) const;
    void FocusWindowUnlessNoActivate();
    void ShowTooltip(CControlUI* control, PointUI point);
    void DeactivateTooltip();
    void DestroyTooltip();

    static bool IsBound(const CWindowManagerUI* manager);
    // An event stamped with the time, the mouse position and the key state.
    ControlEvent MakeEvent(int kind, CControlUI* sender, plat::WParam wParam, plat::LParam lParam) const;

    // Delivery and queues.
    void DeliverNow(NotifyMessage& msg, bool withListeners);
    void DestroyDelayedDeletes();
    void DestroyQueuedNotifications();
    TimerInfoUI* FindTimer(const CControlUI* control, uintptr_t eventId);
    void ReleaseWindowResources();

    CStringUI m_name;
    plat::WindowHandle m_window = nullptr;
    // Font metrics are read through it; it draws nothing.
    plat::CDeviceContext* m_windowDC = nullptr;
    std::unique_ptr<plat::CDeviceContext> m_ownWindowDC;
    std::unique_ptr<plat::CDeviceContext> m_offscreenDC;
    std::unique_ptr<plat::CDeviceContext> m_backgroundDC;
    std::unique_ptr<plat::CBitmap> m_offscreenBitmap;
    uint8_t* m_offscreenPixels = nullptr;
    std::unique_ptr<plat::CBitmap> m_backgroundBitmap;
    uint8_t* m_backgroundPixels = nullptr;
    int m_lastTooltipWidth = -1;
    plat::WindowHandle m_tooltipWindow = nullptr;
    plat::ToolInfo m_tooltipInfo;
    uint32_t m_hoverTime = 1000;
    bool m_noActivate = false;
    bool m_showDirty = false;
    CControlUI* m_root = nullptr;
    CControlUI* m_focus = nullptr;
    CControlUI* m_hover = nullptr;
    CControlUI* m_pressed = nullptr;
    CControlUI* m_keyDown = nullptr;
    CControlUI* m_lastTooltipControl = nullptr;
    PointUI m_mousePoint{-1, -1};
    SizeUI m_minTrackSize;
    SizeUI m_maxTrackSize;
    SizeUI m_initialSize;
    RectUI m_sizeBox;
    SizeUI m_roundCorner;
    RectUI m_captionArea;
    uint32_t m_timerCounter = 0x1000;
    bool m_firstLayout = true;
    bool m_updateNeeded = false;
    bool m_focusNeeded = false;
    bool m_offscreenPaint = true;
    uint8_t m_opacity = 255;
    bool m_layered = false;
    bool m_layeredChanged = false;
    RectUI m_layeredDirty;
    ImageDrawInfo m_layeredImage;
    bool m_mouseTracking = false;
    bool m_mouseCaptured = false;
    bool m_painting = false;
    bool m_usesVirtualWindows = false;
    bool m_asyncPosted = false;
    std::vector<INotifyUI*> m_notifySinks;
    std::vector<std::unique_ptr<TimerInfoUI>> m_timers;
    std::vector<IMessageFilterUI*> m_preFilters;
    std::vector<IMessageFilterUI*> m_messageFilters;
    std::vector<CControlUI*> m_postPaintControls;
    std::vector<plat::WindowHandle> m_hostedWindows;
    std::vector<CControlUI*> m_hostedControls;
    std::vector<CControlUI*> m_delayedDeletes;
    std::vector<std::unique_ptr<NotifyMessage>> m_asyncQueue;
    std::vector<CControlUI*> m_foundControls;
    std::vector<CControlUI*> m_mouseLeaveWatchers;
    CStringMapUI m_nameIndex;
    // Values are owned CStringUI copies.
    CStringMapUI m_customWindowAttributes;
    // Values are owned CPtrListUI lists.
    CStringMapUI m_optionGroups;
    bool m_forceSharedResources = false;
    DefaultColorsUI m_defaultColors;
    FontRecord m_defaultFont;
    ResourceTablesUI m_resources;
    uint64_t m_imageMemoryBudget = kImageMemoryBudget;
    // Images this window put in the shared table, counted against its budget while they last.
    std::vector<std::weak_ptr<CachedImage>> m_sharedImagesLoaded;
    // Names whose load failed since the images were last released.
    CStringMapUI m_failedImages;
    std::vector<ITranslateAccelerator*> m_acceleratorTranslators;
    int m_hue = 180;
    int m_saturation = 100;
    int m_lightness = 100;
    // The queued record being delivered, so that a sender destroyed meanwhile is cleared from it too.
    NotifyMessage* m_deliveringQueued = nullptr;
    // The per-pixel layered mode is accepted but shown as a plain window; said once per manager.
    bool m_layeredFallbackLogged = false;
};

} // namespace SkinUI
