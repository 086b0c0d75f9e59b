/*
 * Implements the base control that every skinned element builds on: its rectangle, visibility,
 * focus, texts, attribute parsing, painting and the requests that make the window manager repaint
 * or lay out again. Skin strings enter through SetAttributeList and SetAttribute, which parse them
 * and call the setters; setters store a field and then either Invalidate for a repaint or
 * RequestParentLayout for a new layout pass. During layout the manager calls SetRect, which
 * derives float offsets, fires the size listeners, invalidates the old and new areas and places
 * the overlay. Paint narrows m_paintRect, which the painting helpers then read, runs the paint
 * listeners, draws through PaintSelf in a fixed order and finally paints the overlay. The overlay
 * is an owned control that follows this control's manager, visibility, position and search.
 */
#include "ui/control/Control.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Window.h"
#include "ui/core/UIAttributes.h"
#include "ui/core/WindowManager.h"

namespace SkinUI {

namespace {

// Dark enough to read on the light skins and on white, as the platform's own focus rectangles are.
constexpr ColorUI kFocusMarkColor = 0xFF404040;

// Float placement mixes a fraction of a size with pixel offsets; the sum is brought back into range.
int Placed(double value)
{
    // std::trunc rounds toward zero before the conversion, so -2.7 becomes -2 and 2.7 becomes 2.
    return SaturatedInt32FromDouble(std::trunc(value));
}

// A float position is a fraction of the parent's size; beyond ten parents away nothing can show.
constexpr double kMaxFloatFraction = 10.0;

// Four fractions: a number, one separator character of any kind, the next number, and so on.
FloatPercent ParseFloatPercent(const wchar_t* text)
{
    // Missing numbers stay 0: "0.5,0.5" yields {0.5, 0.5, 0, 0}, and anything after the fourth
    // number is ignored.
    double values[4] = {};
    const wchar_t* p = text;
    for (int i = 0; i < 4; ++i) {
        const wchar_t* end = p;
        values[i] = ParseFraction(p, -kMaxFloatFraction, kMaxFloatFraction, &end);
        // The loop stops at the terminator; otherwise the character after the number is skipped
        // whatever it is.
        if (*end == 0)
            break;
        p = end + 1;
    }
    return {values[0], values[1], values[2], values[3]};
}

CStringUI WithLineBreaks(const CStringUI& text)
{
    // Works on a copy, so the caller's text keeps its "<n>" markers.
    CStringUI result = text;
    result.Replace(L"<n>", L"\r\n");
    return result;
}

} // namespace

CControlUI::CControlUI() = default;

CControlUI::~CControlUI()
{
    // The field is cleared before the overlay is destroyed, so any call back into this control
    // during that teardown finds no overlay.
    if (m_overlay != nullptr) {
        CControlUI* overlay = m_overlay;
        m_overlay = nullptr;
        overlay->DestroySelf();
    }
    RemoveAllCustomAttributes();
    // Runs after the custom attributes are freed but while the manager still holds the control.
    m_destroyListeners.Invoke(this);
    if (m_manager != nullptr) {
        // A control deleted without DestroySelf must not stay behind as a watcher either.
        m_manager->RemoveMouseLeaveWatcher(this);
        m_manager->ReleaseControl(this);
    }
}

// ---- Identity -------------------------------------------------------------------------------------

void CControlUI::DestroySelf()
{
    if (m_manager != nullptr)
        m_manager->RemoveMouseLeaveWatcher(this);
    // The control must have been allocated with new, and the caller must not use the pointer after
    // this call.
    delete this;
}

CStringUI CControlUI::GetName() const
{
    return m_name;
}

void CControlUI::SetName(const CStringUI& name)
{
    if (m_name == name)
        return;
    // A control the manager knows by its old name moves to the new one there; the manager reads
    // the old name to drop it, then calls back here with the new one.
    if (m_manager != nullptr && !m_renaming && !m_name.IsEmpty() &&
        m_manager->ControlByName(m_name.GetData()) == this) {
        m_renaming = true;
        const bool renamed = m_manager->RenameControl(this, name.GetData());
        m_renaming = false;
        // Refused (the name is taken or empty): the entry under the old name must keep matching.
        if (!renamed)
            return;
    }
    // Also reached when the manager does not list this control under its old name, or during the
    // manager's call back from RenameControl; then only the field changes.
    m_name = name;
}

CStringUI CControlUI::GetClassName() const
{
    return CStringUI(L"Control");
}

void* CControlUI::FindInterface(const wchar_t* name)
{
    // An exact, case-sensitive match; any other name, or null, gives null.
    if (name != nullptr && std::wcscmp(name, L"Control") == 0)
        return this;
    return nullptr;
}

unsigned CControlUI::GetFlags() const
{
    return 0;
}

plat::WindowHandle CControlUI::GetNativeHandle() const
{
    return nullptr;
}

bool CControlUI::TryActivate()
{
    // Visible means both the own flag and the one the ancestors set.
    return IsVisible() && IsEnabled();
}

CWindowManagerUI* CControlUI::GetManager() const
{
    return m_manager;
}

void CControlUI::AttachManager(CWindowManagerUI* manager, CControlUI* parent, bool init)
{
    // The overlay is attached first, with this control as its parent, so it ends up in the same
    // manager.
    if (m_overlay != nullptr)
        m_overlay->AttachManager(manager, this, init);
    // A manager this control leaves must not go on holding it as focused, hot, pressed or timed.
    if (m_manager != nullptr && m_manager != manager)
        m_manager->ReleaseControl(this);
    m_manager = manager;
    m_parent = parent;
    if (m_manager != nullptr && !m_virtualWindow.IsEmpty())
        m_manager->SetUsesVirtualWindows(true);
    // A control with no parent is not initialised here, even when init is true.
    if (init && m_parent != nullptr)
        Init();
}

CControlUI* CControlUI::GetParent() const
{
    return m_parent;
}

CControlUI* CControlUI::GetOverlay() const
{
    return m_overlay;
}

void CControlUI::SetOverlay(CControlUI* control)
{
    // Without this check the current overlay would be destroyed and its dangling pointer stored
    // again.
    if (control == m_overlay)
        return;
    if (m_overlay != nullptr) {
        CControlUI* old = m_overlay;
        m_overlay = nullptr;
        old->DestroySelf();
    }
    m_overlay = control;
    if (m_overlay == nullptr)
        return;
    // With a manager, the manager adopts the overlay; without one, only the overlay's parent link
    // is set.
    if (m_manager != nullptr)
        m_manager->AdoptControls(m_overlay, this);
    else
        m_overlay->AttachManager(nullptr, this, false);
    // A visible control asks for a layout pass so the overlay gets placed; a hidden one hides the
    // overlay as well.
    if (IsVisible())
        RequestLayout();
    else
        m_overlay->SetParentVisible(false);
}

CStringUI CControlUI::GetText() const
{
    return m_text;
}

void CControlUI::SetText(const CStringUI& text)
{
    if (m_text == text)
        return;
    m_text = text;
    Invalidate();
}

// ---- Geometry -------------------------------------------------------------------------------------

const RectUI& CControlUI::GetRect() const
{
    return m_itemRect;
}

RectUI CControlUI::GetRelativeRect() const
{
    // A control without a parent gets an empty rectangle, not its own.
    if (m_parent == nullptr)
        return {};
    RectUI rect = m_itemRect;
    const RectUI& parent = m_parent->GetRect();
    // Example: item (110,60,210,90) inside a parent at (100,50) gives (10,10,110,40).
    rect.Offset(-parent.left, -parent.top);
    return rect;
}

RectUI CControlUI::GetClientRect() const
{
    return m_itemRect;
}

void CControlUI::SetRect(const RectUI& given, bool invalidate)
{
    RectUI rect = given;
    // An inverted rectangle collapses to zero width or height instead of being swapped.
    if (rect.right < rect.left)
        rect.right = rect.left;
    if (rect.bottom < rect.top)
        rect.bottom = rect.top;

    // The old rectangle is kept so that the later invalidation covers both where the control was
    // and where it now is.
    RectUI area = m_itemRect.IsEmpty() ? rect : m_itemRect;

    // For a floating control the given rectangle is relative to the parent; it is stored in window
    // coordinates, and the float offset and fixed size are derived back from it. Example: parent
    // 200x100, fractions {0.5,0,0.5,0}, rect (10,5,60,25) give offset (-90,5) and fixed size
    // 50x20, which PlaceOverlay's formula turns back into (10,5,60,25).
    if (m_floating) {
        if (m_parent != nullptr) {
            const RectUI& parent = m_parent->GetRect();
            m_itemRect = rect;
            m_itemRect.Offset(parent.left, parent.top);
            const int w = parent.GetWidth();
            const int h = parent.GetHeight();
            const FloatPercent& p = m_floatPercent;
            m_floatOffset = {Placed(rect.left - std::trunc(w * p.left)),
                             Placed(rect.top - std::trunc(h * p.top))};
            m_fixedSize = {Placed(rect.right - std::trunc(w * p.right) - m_floatOffset.cx),
                           Placed(rect.bottom - std::trunc(h * p.bottom) - m_floatOffset.cy)};
        }
    } else {
        m_itemRect = rect;
    }
    // Without a manager there are no size listeners, no invalidation and no overlay placement, and
    // the update flag stays set.
    if (m_manager == nullptr)
        return;

    if (!m_inSetRect) {
        m_inSetRect = true;
        m_sizeListeners.Invoke(this);
        m_inSetRect = false;
    }
    // The control now has its place, so it no longer needs a layout pass.
    m_updateNeeded = false;

    if (invalidate && IsVisible()) {
        area.Union(area, m_itemRect);
        InvalidateWithinVisibleAncestors(area);
    }
    // The overlay is placed from the clamped given rectangle, after the control's own rectangle is
    // final.
    PlaceOverlay(rect);
}

void CControlUI::PlaceOverlay(const RectUI& rect)
{
    if (m_overlay == nullptr || !m_overlay->IsVisible())
        return;
    // A floating overlay gets a rectangle relative to this control, which its own SetRect offsets
    // by this control's origin. Example: item 200x100, fractions all 0, offset (5,5), fixed 20x10
    // give (5,5,25,15).
    if (m_overlay->IsFloat()) {
        const int w = m_itemRect.GetWidth();
        const int h = m_itemRect.GetHeight();
        const FloatPercent p = m_overlay->GetFloatPercent();
        const SizeUI offset = m_overlay->GetFloatOffset();
        const RectUI placed{Placed(std::trunc(w * p.left) + offset.cx),
                            Placed(std::trunc(h * p.top) + offset.cy),
                            Placed(std::trunc(w * p.right) + offset.cx + m_overlay->GetFixedWidth()),
                            Placed(std::trunc(h * p.bottom) + offset.cy + m_overlay->GetFixedHeight())};
        m_overlay->SetRect(placed, false);
        return;
    }
    // The upper bound is never below the lower one, as std::clamp requires; the sums are widened
    // to 64 bits so a large left plus width cannot overflow.
    const int width = std::clamp(rect.GetWidth(), m_overlay->GetMinWidth(),
                                 std::max(m_overlay->GetMinWidth(), m_overlay->GetMaxWidth()));
    const int height = std::clamp(rect.GetHeight(), m_overlay->GetMinHeight(),
                                  std::max(m_overlay->GetMinHeight(), m_overlay->GetMaxHeight()));
    m_overlay->SetRect(
        RectUI::Saturated(rect.left, rect.top, int64_t{rect.left} + width, int64_t{rect.top} + height),
        false);
}

void CControlUI::Offset(int dx, int dy, bool invalidate)
{
    // The old rectangle is kept so that the repainted area spans both the old and the new
    // position.
    const RectUI old = m_itemRect;
    m_itemRect.Offset(dx, dy);
    if (invalidate && m_manager != nullptr && IsVisible()) {
        RectUI area;
        area.Union(old, m_itemRect);
        InvalidateWithinVisibleAncestors(area);
    }
    // A hidden overlay is not moved and keeps its old place until it is placed again.
    if (m_overlay != nullptr && m_overlay->IsVisible())
        m_overlay->Offset(dx, dy, false);
}

int CControlUI::GetWidth() const
{
    return m_itemRect.GetWidth();
}

int CControlUI::GetHeight() const
{
    return m_itemRect.GetHeight();
}

int CControlUI::GetLeft() const
{
    return m_itemRect.left;
}

int CControlUI::GetTop() const
{
    return m_itemRect.top;
}

RectUI CControlUI::GetPadding() const
{
    return m_padding;
}

void CControlUI::SetPadding(const RectUI& padding)
{
    m_padding = padding;
    RequestParentLayout();
}

SizeUI CControlUI::GetFloatOffset() const
{
    return m_floatOffset;
}

void CControlUI::SetFloatOffset(const SizeUI& offset)
{
    m_floatOffset = offset;
    RequestParentLayout();
}

FloatPercent CControlUI::GetFloatPercent() const
{
    return m_floatPercent;
}

void CControlUI::SetFloatPercent(const FloatPercent& percent)
{
    m_floatPercent = percent;
    RequestParentLayout();
}

int CControlUI::GetFixedWidth() const
{
    return m_fixedSize.cx;
}

void CControlUI::SetFixedWidth(int width)
{
    // Negative sizes are ignored; equal sizes still request a layout pass, since there is no
    // equality check.
    if (width < 0)
        return;
    m_fixedSize.cx = width;
    RequestParentLayout();
}

int CControlUI::GetFixedHeight() const
{
    return m_fixedSize.cy;
}

void CControlUI::SetFixedHeight(int height)
{
    if (height < 0)
        return;
    m_fixedSize.cy = height;
    RequestParentLayout();
}

int CControlUI::GetMinWidth() const
{
    return m_minSize.cx;
}

void CControlUI::SetMinWidth(int width)
{
    // Unlike the fixed size, an unchanged value returns early and requests no layout.
    if (width < 0 || width == m_minSize.cx)
        return;
    m_minSize.cx = width;
    RequestParentLayout();
}

int CControlUI::GetMaxWidth() const
{
    // Example: minimum 50 and maximum 30 give 50, so callers always get max >= min.
    return std::max(m_maxSize.cx, m_minSize.cx);
}

void CControlUI::SetMaxWidth(int width)
{
    if (width < 0 || width == m_maxSize.cx)
        return;
    m_maxSize.cx = width;
    RequestParentLayout();
}

int CControlUI::GetMinHeight() const
{
    return m_minSize.cy;
}

void CControlUI::SetMinHeight(int height)
{
    if (height < 0 || height == m_minSize.cy)
        return;
    m_minSize.cy = height;
    RequestParentLayout();
}

int CControlUI::GetMaxHeight() const
{
    return std::max(m_maxSize.cy, m_minSize.cy);
}

void CControlUI::SetMaxHeight(int height)
{
    if (height < 0 || height == m_maxSize.cy)
        return;
    m_maxSize.cy = height;
    RequestParentLayout();
}

// ---- Texts and small state ------------------------------------------------------------------------

CStringUI CControlUI::GetToolTip() const
{
    return m_toolTip;
}

void CControlUI::SetToolTip(const CStringUI& text)
{
    m_toolTip = WithLineBreaks(text);
}

void CControlUI::SetToolTipWidth(int width)
{
    m_toolTipWidth = width;
}

int CControlUI::GetToolTipWidth() const
{
    return m_toolTipWidth;
}

wchar_t CControlUI::GetShortcut() const
{
    return m_shortcut;
}

void CControlUI::SetShortcut(wchar_t ch)
{
    m_shortcut = ch;
}

bool CControlUI::IsContextMenuEnabled() const
{
    return m_contextMenuEnabled;
}

void CControlUI::SetContextMenuEnabled(bool enabled)
{
    m_contextMenuEnabled = enabled;
}

const CStringUI& CControlUI::GetUserData() const
{
    return m_userData;
}

void CControlUI::SetUserData(const CStringUI& text)
{
    m_userData = text;
}

uintptr_t CControlUI::GetTag() const
{
    return m_tag;
}

void CControlUI::SetTag(uintptr_t tag)
{
    m_tag = tag;
}

// ---- Visibility, enabling, focus ------------------------------------------------------------------

bool CControlUI::IsVisible() const
{
    return m_visible && m_internVisible;
}

void CControlUI::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // The own flag decides the early return, but layout is requested only when the effective
    // visibility changes; under a hidden ancestor, toggling the flag changes nothing on screen.
    const bool wasVisible = IsVisible();
    m_visible = visible;
    // Any change of the own flag drops the local focus state.
    m_focused = false;
    if (!visible)
        ReleaseFocusFromManager();
    if (IsVisible() != wasVisible)
        RequestParentLayout();
    // The overlay follows the effective visibility, not just the own flag.
    if (m_overlay != nullptr)
        m_overlay->SetParentVisible(IsVisible());
}

void CControlUI::SetParentVisible(bool visible)
{
    // No early return and no layout request: the caller that hides or shows the ancestors handles
    // layout.
    m_internVisible = visible;
    if (!visible)
        ReleaseFocusFromManager();
    if (m_overlay != nullptr)
        m_overlay->SetParentVisible(IsVisible());
}

void CControlUI::ReleaseFocusFromManager()
{
    if (m_manager != nullptr && m_manager->FocusedControl() == this)
        m_manager->SetFocusedControl(nullptr, false);
}

bool CControlUI::IsEnabled() const
{
    return m_enabled;
}

void CControlUI::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Invalidate();
}

bool CControlUI::IsMouseEnabled() const
{
    return m_mouseEnabled;
}

void CControlUI::SetMouseEnabled(bool enabled)
{
    m_mouseEnabled = enabled;
}

bool CControlUI::IsKeyboardEnabled() const
{
    return m_keyboardEnabled;
}

void CControlUI::SetKeyboardEnabled(bool enabled)
{
    m_keyboardEnabled = enabled;
}

bool CControlUI::IsFocused() const
{
    return m_focused;
}

void CControlUI::SetFocus()
{
    if (m_manager != nullptr)
        m_manager->SetFocusedControl(this, true);
}

bool CControlUI::IsFloat() const
{
    return m_floating;
}

void CControlUI::SetFloat(bool floating)
{
    if (m_floating == floating)
        return;
    m_floating = floating;
    RequestParentLayout();
}

// ---- Search, life cycle, events -------------------------------------------------------------------

CControlUI* CControlUI::FindControl(FindControlProc proc, void* data, uint32_t flags)
{
    // The filters run in order: visibility, enabled, hit test and then the update test.
    // FindHitTest requires data to point to a PointUI; null data fails the test.
    if ((flags & FindVisible) != 0 && !IsVisible())
        return nullptr;
    if ((flags & FindEnabled) != 0 && !IsEnabled())
        return nullptr;
    if ((flags & FindHitTest) != 0 &&
        (data == nullptr || !m_itemRect.Contains(*static_cast<const PointUI*>(data))))
        return nullptr;
    // Under FindUpdateTest, a control for which proc answers non-null is excluded from the search.
    if ((flags & FindUpdateTest) != 0 && proc(this, data) != nullptr)
        return nullptr;

    // Under a hit test only mouse-enabled controls are offered to proc, but their overlay is still
    // searched.
    const bool selectable = (flags & FindHitTest) == 0 || IsMouseEnabled();
    if ((flags & FindMeFirst) != 0 && selectable) {
        if (CControlUI* found = proc(this, data))
            return found;
    }
    // Without FindMeFirst the overlay is asked before the control itself, so an overlay lying over
    // the control wins a hit test.
    if (m_overlay != nullptr) {
        if (CControlUI* found = m_overlay->FindControl(proc, data, flags))
            return found;
    }
    if ((flags & FindMeFirst) == 0 && selectable)
        return proc(this, data);
    return nullptr;
}

void CControlUI::Init()
{
    InitSelf();
    m_initListeners.Invoke(this);
}

void CControlUI::InitSelf() {}

void CControlUI::HandleEvent(ControlEvent& event)
{
    // A false answer from any event listener stops the event before ProcessEvent.
    if (!m_eventListeners.Invoke(&event))
        return;
    ProcessEvent(event);
}

void CControlUI::ProcessEvent(ControlEvent& event)
{
    switch (event.kind) {
    case EventSetCursor:
        plat::SetCursor(plat::kIDC_Arrow);
        return;
    case EventSetFocus:
    case EventKillFocus:
        // The flag is updated before the repaint so that the border and the focus mark are drawn
        // in the new state.
        m_focused = event.kind == EventSetFocus;
        Invalidate();
        return;
    case EventTimer:
        if (m_manager != nullptr)
            m_manager->RaiseNotification(this, L"timer", event.wParam, event.lParam, false, false);
        return;
    case EventContextMenu:
        if (m_contextMenuEnabled && m_manager != nullptr)
            m_manager->RaiseNotification(this, L"menu", event.wParam, event.lParam, false, false);
        return;
    // Unhandled kinds go to the parent's ProcessEvent, not its HandleEvent, so the parent's event
    // listeners do not see them.
    default:
        if (m_parent != nullptr)
            m_parent->ProcessEvent(event);
        return;
    }
}

// ---- Attributes -----------------------------------------------------------------------------------

CStringUI CControlUI::GetAttribute(const wchar_t* /*name*/)
{
    return {};
}

void CControlUI::SetAttribute(const wchar_t* name, const wchar_t* value)
{
    if (name == nullptr)
        return;
    // A null value is treated as empty, so the parsers below always get a string.
    if (value == nullptr)
        value = L"";
    const auto is = [name](const wchar_t* known) { return std::wcscmp(name, known) == 0; };

    if (is(L"pos")) {
        // Example: "10,20,110,50" gives offset (10,20) and a fixed size of 100x30; this does not
        // switch floating on.
        const RectUI pos = ParseRect(value);
        SetFloatOffset({pos.left, pos.top});
        SetFixedWidth(pos.right - pos.left);
        SetFixedHeight(pos.bottom - pos.top);
    } else if (is(L"padding")) {
        SetPadding(ParseRect(value));
    } else if (is(L"bkcolor") || is(L"bkcolor1")) {
        SetBkColor(ParseColorAfterBlanks(value));
    } else if (is(L"bkcolor2")) {
        SetBkColor2(ParseColorAfterBlanks(value));
    } else if (is(L"bkcolor3")) {
        SetBkColor3(ParseColorAfterBlanks(value));
    } else if (is(L"bordercolor")) {
        SetBorderColor(ParseColor(value));
    } else if (is(L"focusbordercolor")) {
        SetFocusBorderColor(ParseColor(value));
    } else if (is(L"colorhsl")) {
        SetColorHSL(ParseBool(value));
    } else if (is(L"bordersize")) {
        // Without a comma one width applies to all four sides; with one, the value is read as
        // left, top, right and bottom.
        if (std::wcschr(value, L',') == nullptr)
            SetBorderSize(ParsePixels(value));
        else
            SetBorderSize(ParseRect(value));
    } else if (is(L"borderstyle")) {
        SetBorderStyle(ParseInt(value));
    } else if (is(L"borderround")) {
        SetBorderRound(ParseSize(value));
    } else if (is(L"bkimage")) {
        SetBkImage(CStringUI(value));
    } else if (is(L"width")) {
        SetFixedWidth(ParsePixels(value));
    } else if (is(L"height")) {
        SetFixedHeight(ParsePixels(value));
    } else if (is(L"minwidth")) {
        SetMinWidth(ParsePixels(value));
    } else if (is(L"minheight")) {
        SetMinHeight(ParsePixels(value));
    } else if (is(L"maxwidth")) {
        SetMaxWidth(ParsePixels(value));
    } else if (is(L"maxheight")) {
        SetMaxHeight(ParsePixels(value));
    } else if (is(L"name")) {
        SetName(CStringUI(value));
    } else if (is(L"text")) {
        SetText(CStringUI(value));
    } else if (is(L"tooltip")) {
        SetToolTip(CStringUI(value));
    } else if (is(L"userdata")) {
        SetUserData(CStringUI(value));
    } else if (is(L"tag")) {
        // Going through intptr_t makes a negative number wrap: -1 becomes the largest uintptr_t.
        SetTag(static_cast<uintptr_t>(static_cast<intptr_t>(ParseInt(value))));
    } else if (is(L"enabled")) {
        SetEnabled(ParseBool(value));
    } else if (is(L"mouse")) {
        SetMouseEnabled(ParseBool(value));
    } else if (is(L"keyboard")) {
        SetKeyboardEnabled(ParseBool(value));
    } else if (is(L"visible")) {
        SetVisible(ParseBool(value));
    } else if (is(L"float")) {
        // A value with a comma holds the four fractions and also switches floating on; the
        // fractions are set first.
        if (std::wcschr(value, L',') == nullptr) {
            SetFloat(ParseBool(value));
        } else {
            SetFloatPercent(ParseFloatPercent(value));
            SetFloat(true);
        }
    } else if (is(L"shortcut")) {
        // An empty value stores the terminator, 0, as the shortcut.
        SetShortcut(value[0]);
    } else if (is(L"menu")) {
        SetContextMenuEnabled(ParseBool(value));
    } else if (is(L"virtualwnd")) {
        SetVirtualWindow(CStringUI(value));
        if (m_manager != nullptr)
            m_manager->SetUsesVirtualWindows(true);
    } else {
        // Unknown names are kept as custom attributes; an empty value is dropped there.
        AddCustomAttribute(name, value);
    }
}

CStringUI CControlUI::GetAttributeList()
{
    return {};
}

void CControlUI::SetAttributeList(const wchar_t* list)
{
    if (list == nullptr)
        return;
    // Example: name="ok" text="OK" leads to SetAttribute("name","ok") and then
    // SetAttribute("text","OK"). A value cannot contain a double quote, since there is no escape.
    const wchar_t* p = list;
    while (*p != 0) {
        const wchar_t* nameStart = p;
        while (*p != 0 && *p != L'=')
            ++p;
        // Malformed input stops the scan silently; pairs before it have already been applied.
        if (*p != L'=')
            return;
        const CStringUI name(nameStart, static_cast<int>(p - nameStart));
        ++p;
        if (*p != L'"')
            return;
        const wchar_t* valueStart = ++p;
        while (*p != 0 && *p != L'"')
            ++p;
        if (*p != L'"')
            return;
        const CStringUI value(valueStart, static_cast<int>(p - valueStart));
        ++p;
        SetAttribute(name.GetData(), value.GetData());
        if (*p == 0)
            return;
        if (*p != L' ')
            return;
        ++p;
    }
}

SizeUI CControlUI::MeasureSize(SizeUI /*available*/)
{
    // The available space is ignored; a size of 0 means the layout decides.
    return m_fixedSize;
}

// ---- Painting -------------------------------------------------------------------------------------

bool CControlUI::Paint(PaintDC dc, const RectUI& paintRect, CControlUI* stopControl)
{
    // Reaching the stop control ends the whole pass before the control is drawn.
    if (stopControl == this)
        return false;
    // This also stores the clipped area in m_paintRect for the painting helpers; a control outside
    // the area is skipped, and the pass goes on.
    if (!m_paintRect.Intersect(paintRect, m_itemRect))
        return true;
    // A vetoing paint listener skips this control and its overlay but not the rest of the pass.
    if (!m_paintListeners.Invoke(this))
        return true;
    if (!PaintSelf(dc, paintRect, stopControl))
        return false;
    // The overlay is painted last, on top of the control, and is given no stop control.
    if (m_overlay != nullptr)
        return m_overlay->Paint(dc, paintRect, nullptr);
    return true;
}

bool CControlUI::PaintSelf(PaintDC dc, const RectUI& /*paintRect*/, CControlUI* /*stopControl*/)
{
    const bool rounded = m_borderRound.cx > 0 || m_borderRound.cy > 0;
    // The clip state is held until the method returns, so every step below draws inside the
    // rounded corners.
    ClipState clip;
    if (rounded)
        clip = CDrawEngine::ClipToRoundRect(dc, m_paintRect, m_itemRect, m_borderRound.cx, m_borderRound.cy);
    // The order sets what is on top: each later step draws over the earlier ones, and the focus
    // mark is last.
    PaintBackColor(dc);
    PaintBackImage(dc);
    PaintStateImage(dc);
    PaintText(dc);
    PaintBorder(dc);
    PaintFocusMark(dc);
    return true;
}

bool CControlUI::ShowsFocusItself() const
{
    // Matches PaintBorder, where the left width alone gates the whole border.
    return m_focusBorderColor != 0 && m_borderSize.left > 0;
}

void CControlUI::PaintFocusMark(PaintDC dc)
{
    if (!IsFocused() || ShowsFocusItself())
        return;
    // Inside the edge, so neither a neighbour nor the control's own border hides it.
    RectUI mark = m_itemRect;
    // Example: a 10x10 control gets a 6x6 mark; a 5x5 control would get 1x1, which the next check
    // rejects.
    mark.Deflate(2, 2);
    if (mark.right - mark.left < 2 || mark.bottom - mark.top < 2)
        return;
    CDrawEngine::DrawRectOutline(dc, mark, 1, kFocusMarkColor, plat::kPS_Dot);
}

void CControlUI::PaintBackColor(PaintDC dc)
{
    // Colour 0 means no background, so a fully transparent black cannot be set as a colour.
    if (m_bkColor1 == 0)
        return;
    const ColorUI color1 = GetAdjustedColor(m_bkColor1);
    if (m_bkColor2 != 0) {
        const ColorUI color2 = GetAdjustedColor(m_bkColor2);
        // With three colours the item is split at its vertical midpoint into two gradients; the
        // sum is taken in 64 bits. Example: top 0 and bottom 101 give an upper band 0 to 50 and a
        // lower one 50 to 101.
        if (m_bkColor3 != 0) {
            const ColorUI color3 = GetAdjustedColor(m_bkColor3);
            RectUI upper = m_itemRect;
            upper.bottom = static_cast<int>((int64_t{m_itemRect.top} + m_itemRect.bottom) / 2);
            CDrawEngine::FillGradient(dc, upper, color1, color2, true, 8);
            RectUI lower = m_itemRect;
            lower.top = upper.bottom;
            CDrawEngine::FillGradient(dc, lower, color2, color3, true, 8);
        } else {
            CDrawEngine::FillGradient(dc, m_itemRect, color1, color2, true, 16);
        }
        return;
    }
    // An opaque colour fills only the part being painted; a translucent one fills the whole item
    // rectangle.
    if (ColorAlpha(color1) == 0xFF)
        CDrawEngine::FillColor(dc, m_paintRect, color1);
    else
        CDrawEngine::FillColor(dc, m_itemRect, color1);
}

void CControlUI::PaintBackImage(PaintDC dc)
{
    if (m_bkImage.description.IsEmpty())
        return;
    // The image is placed in the item rectangle, with the paint rectangle passed as the clip.
    CDrawEngine::DrawImageDescription(dc, m_manager, m_itemRect, m_paintRect, m_bkImage);
}

void CControlUI::PaintStateImage(PaintDC /*dc*/) {}

void CControlUI::PaintText(PaintDC /*dc*/) {}

void CControlUI::PaintBorder(PaintDC dc)
{
    // A border needs a positive left width and at least one colour; the other sides may be 0.
    if (m_borderSize.left <= 0 || (m_borderColor == 0 && m_focusBorderColor == 0))
        return;
    // A side wider than the item draws as one as wide as it, and keeps every sum below inside it.
    const int64_t width = int64_t{m_itemRect.right} - m_itemRect.left;
    const int64_t height = int64_t{m_itemRect.bottom} - m_itemRect.top;
    const auto side = [](int value, int64_t limit) {
        // Example: a side 50 wide on a 10-pixel item draws 10 wide, and a zero-width item still
        // allows 1.
        return static_cast<int>(std::clamp<int64_t>(value, 0, std::max<int64_t>(limit, 1)));
    };
    const RectUI size{side(m_borderSize.left, width), side(m_borderSize.top, height),
                      side(m_borderSize.right, width), side(m_borderSize.bottom, height)};
    const ColorUI chosen = IsFocused() && m_focusBorderColor != 0 ? m_focusBorderColor : m_borderColor;
    // A border shown only while focused is absent otherwise, not black.
    if (chosen == 0)
        return;
    const ColorUI color = GetAdjustedColor(chosen);
    const RectUI& item = m_itemRect;

    // Rounded borders use the left width for every side.
    if (m_borderRound.cx > 0 || m_borderRound.cy > 0) {
        CDrawEngine::DrawRoundRectOutline(dc, item, size.left, m_borderRound.cx, m_borderRound.cy, color,
                                          m_borderStyle);
        return;
    }
    if (size.left == size.top && size.left == size.right && size.left == size.bottom) {
        CDrawEngine::DrawRectOutline(dc, item, size.left, color, m_borderStyle);
        return;
    }
    // Each side's pen band lies inside the item: a line of width w at p covers p - (w - 1) / 2 onwards,
    // and the right and bottom edges are exclusive.
    const int x = item.left + (size.left - 1) / 2;
    CDrawEngine::DrawLine(dc, {x, item.top, x, item.bottom}, size.left, color, m_borderStyle);
    if (size.top > 0) {
        const int y = item.top + (size.top - 1) / 2;
        // The top and bottom lines run only between the left and right bands, so corners are not
        // drawn twice.
        CDrawEngine::DrawLine(dc, {item.left + size.left, y, item.right - size.right, y}, size.top, color,
                              m_borderStyle);
    }
    if (size.right > 0) {
        const int xr = item.right - 1 - size.right / 2;
        CDrawEngine::DrawLine(dc, {xr, item.top, xr, item.bottom}, size.right, color, m_borderStyle);
    }
    if (size.bottom > 0) {
        const int y = item.bottom - 1 - size.bottom / 2;
        CDrawEngine::DrawLine(dc, {item.left + size.left, y, item.right - size.right, y}, size.bottom, color,
                              m_borderStyle);
    }
}

void CControlUI::PaintAfter(PaintDC /*dc*/, const RectUI& /*paintRect*/)
{
    // Only the post-paint listeners run; there is no drawing of its own.
    m_postPaintListeners.Invoke(this);
}

// ---- Invalidation and layout requests -------------------------------------------------------------

bool CControlUI::ClipToAncestors(RectUI& area) const
{
    // Walks up to the root, shrinking area to each ancestor's rectangle.
    for (const CControlUI* parent = m_parent; parent != nullptr; parent = parent->GetParent()) {
        if (!area.Intersect(area, parent->GetRect()))
            return false;
    }
    return true;
}

bool CControlUI::ClipToVisibleAncestors(RectUI& area) const
{
    for (const CControlUI* parent = m_parent; parent != nullptr; parent = parent->GetParent()) {
        // A hidden ancestor ends the walk at once, because nothing below it can show.
        if (!parent->IsVisible() || !area.Intersect(area, parent->GetRect()))
            return false;
    }
    return true;
}

void CControlUI::InvalidateWithinVisibleAncestors(RectUI area)
{
    if (m_manager == nullptr || !ClipToVisibleAncestors(area))
        return;
    m_manager->InvalidateArea(area);
}

void CControlUI::Invalidate()
{
    // Only the control's own visibility is checked; hidden ancestors are not, unlike in
    // InvalidateWithinVisibleAncestors.
    if (!IsVisible() || m_manager == nullptr)
        return;
    RectUI area = m_itemRect;
    if (!ClipToAncestors(area))
        return;
    m_manager->InvalidateArea(area);
}

void CControlUI::RequestLayout()
{
    // An invisible control neither sets the update flag nor asks for a layout pass.
    if (!IsVisible())
        return;
    m_updateNeeded = true;
    Invalidate();
    if (m_manager != nullptr)
        m_manager->RequestRelayout();
}

void CControlUI::RequestParentLayout()
{
    if (m_parent != nullptr) {
        m_parent->RequestLayout();
        m_parent->Invalidate();
    } else {
        RequestLayout();
    }
    // Asked again here because a hidden parent's RequestLayout returns early without reaching the
    // manager.
    if (m_manager != nullptr)
        m_manager->RequestRelayout();
}

// ---- Appearance -----------------------------------------------------------------------------------

ColorUI CControlUI::GetAdjustedColor(ColorUI color) const
{
    if (!m_colorHsl || m_manager == nullptr)
        return color;
    // Start values are passed by reference into GetHSL.
    int hue = 180;
    int saturation = 100;
    int lightness = 100;
    m_manager->GetHSL(hue, saturation, lightness);
    return CDrawEngine::AdjustColorHSL(color, hue, saturation, lightness);
}

void CControlUI::SetBkColor(ColorUI color)
{
    // An unchanged colour returns early and causes no repaint; the other colour setters do the
    // same.
    if (m_bkColor1 == color)
        return;
    m_bkColor1 = color;
    Invalidate();
}

void CControlUI::SetBkColor2(ColorUI color)
{
    if (m_bkColor2 == color)
        return;
    m_bkColor2 = color;
    Invalidate();
}

void CControlUI::SetBkColor3(ColorUI color)
{
    if (m_bkColor3 == color)
        return;
    m_bkColor3 = color;
    Invalidate();
}

void CControlUI::SetBkImage(const CStringUI& description)
{
    // Returns early only when the description is unchanged and its image has already been loaded;
    // otherwise loading is tried again.
    if (m_bkImage.description == description && m_bkImage.image != nullptr)
        return;
    m_bkImage.SetDescription(description);
    // Called with no device context, so the image is prepared without being drawn.
    CDrawEngine::DrawImageDescription(nullptr, m_manager, m_itemRect, m_paintRect, m_bkImage);
    // Only when both fixed dimensions are 0; a control with one fixed side keeps it.
    if (m_floating && m_fixedSize.cx == 0 && m_fixedSize.cy == 0 && m_bkImage.image != nullptr) {
        SetFixedWidth(m_bkImage.image->width);
        SetFixedHeight(m_bkImage.image->height);
    }
    Invalidate();
}

void CControlUI::SetBorderColor(ColorUI color)
{
    if (m_borderColor == color)
        return;
    m_borderColor = color;
    Invalidate();
}

void CControlUI::SetFocusBorderColor(ColorUI color)
{
    if (m_focusBorderColor == color)
        return;
    m_focusBorderColor = color;
    Invalidate();
}

void CControlUI::SetColorHSL(bool colorHsl)
{
    if (m_colorHsl == colorHsl)
        return;
    m_colorHsl = colorHsl;
    Invalidate();
}

void CControlUI::SetBorderSize(const RectUI& size)
{
    // No equality check, so each call repaints.
    m_borderSize = size;
    Invalidate();
}

void CControlUI::SetBorderSize(int size)
{
    SetBorderSize(RectUI{size, size, size, size});
}

void CControlUI::SetBorderStyle(int style)
{
    m_borderStyle = style;
    Invalidate();
}

void CControlUI::SetBorderRound(const SizeUI& round)
{
    m_borderRound = round;
    Invalidate();
}

// ---- Names and custom attributes ------------------------------------------------------------------

CStringUI CControlUI::GetVirtualWindow() const
{
    // An empty own name inherits up the parent chain; at the root with no name the result is
    // empty.
    if (!m_virtualWindow.IsEmpty())
        return m_virtualWindow;
    if (m_parent != nullptr)
        return m_parent->GetVirtualWindow();
    return {};
}

void CControlUI::SetVirtualWindow(const CStringUI& name)
{
    m_virtualWindow = name;
}

void CControlUI::AddCustomAttribute(const wchar_t* name, const wchar_t* value)
{
    if (name == nullptr || value == nullptr || *name == 0 || *value == 0)
        return;
    auto stored = std::make_unique<CStringUI>(value);
    // The map takes the string only when Insert succeeds; for a name already present the new copy
    // is freed by the unique_ptr and the first value stays.
    if (m_customAttributes.Insert(name, stored.get()))
        stored.release();
}

const wchar_t* CControlUI::GetCustomAttribute(const wchar_t* name) const
{
    const auto* value = static_cast<const CStringUI*>(m_customAttributes.Find(name));
    // The pointer stays valid until the attribute is removed or the control is destroyed.
    return value != nullptr ? value->GetData() : nullptr;
}

bool CControlUI::RemoveCustomAttribute(const wchar_t* name)
{
    // The unique_ptr frees the removed value; the result tells whether one existed.
    std::unique_ptr<CStringUI> value(static_cast<CStringUI*>(m_customAttributes.Remove(name)));
    return value != nullptr;
}

void CControlUI::RemoveAllCustomAttributes()
{
    // Values are freed before the map is cleared; afterwards they could no longer be reached.
    m_customAttributes.ForEach([](const wchar_t*, void* value) { delete static_cast<CStringUI*>(value); });
    m_customAttributes.RemoveAll();
}

} // namespace SkinUI
