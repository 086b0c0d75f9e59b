/*
 * A single-line text field control that paints its own text while idle and, on focus or a press,
 * opens a CEditWnd child window over its padded text area to take typing. m_window points at the
 * open editor. The editor copies each change back through TakeEditText and reports its own end
 * through EditWindowGone, which clears the pointer. Changes to focus, visibility and the enabled
 * state go through the manager's focus, so the editor closes once the field can no longer take
 * input. Most setters forward to an open editor at once, and Init reads them all on the next open.
 */
#include "ui/control/Edit.h"

#include <cstdint>
#include <string_view>

#include "platform/Window.h"
#include "ui/control/EditWnd.h"
#include "ui/core/UIAttributes.h"
#include "ui/core/WindowManager.h"

namespace SkinUI {

namespace {
// Cell height (ascent + descent) of the font the index names.
int FontHeightOf(CWindowManagerUI* manager, int font)
{
    // A null manager or an unknown font index gives 0, so MeasureSize then asks for a height of
    // just 8.
    FontRecord* record = manager != nullptr ? manager->FontRecordById(font) : nullptr;
    if (record == nullptr)
        return 0;
    // A positive stored metric height wins over asking the font handle; with neither the result is
    // 0.
    if (record->metrics.height > 0)
        return record->metrics.height;
    return record->handle ? record->handle->Metrics().height : 0;
}

// Packs client coordinates into the low and high 16 bits of a mouse message's LParam. For example,
// x = -3, y = 5 gives 0x0005FFFD, and the editor's LowX sign-extends the low half back to -3.
plat::LParam PackPoint(int x, int y)
{
    return static_cast<plat::LParam>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                     static_cast<uint32_t>(x & 0xFFFF));
}
} // namespace

CEditUI::CEditUI()
{
    // The padding also insets the editor window: CalcPos shrinks the control's rect by it before
    // centring the font-high strip.
    m_textPadding = RectUI{4, 3, 4, 3};
    m_bkColor1 = 0xFFFFFFFF;
}

CEditUI::~CEditUI()
{
    if (m_window == nullptr)
        return;
    // The window outlives nothing of ours: it closes without calling back into a control being torn down.
    CEditWnd* window = m_window;
    // Clearing m_window before the window is destroyed means nothing in this control still points
    // at an editor that is going away. The manager's hosted-window entry is dropped while the
    // handle is still valid.
    m_window = nullptr;
    window->DetachOwner();
    if (m_manager != nullptr)
        m_manager->RemoveHostedWindow(window->GetHWND());
    plat::DestroyWindow(window->GetHWND());
}

CStringUI CEditUI::GetClassName() const
{
    return CStringUI(L"Edit");
}

void* CEditUI::FindInterface(const wchar_t* name)
{
    // A null name falls through to the label's lookup.
    if (name != nullptr && std::wstring_view(name) == L"Edit")
        return this;
    return CLabelUI::FindInterface(name);
}

unsigned CEditUI::GetFlags() const
{
    // A disabled field reports no flags, so it is neither a tab stop nor asked to set the cursor.
    return IsEnabled() ? (FlagTabStop | FlagSetCursor) : 0;
}

plat::WindowHandle CEditUI::GetNativeHandle() const
{
    return m_window != nullptr ? m_window->GetHWND() : nullptr;
}

void CEditUI::SetText(const CStringUI& text)
{
    // Equal text returns early. This matters because the editor's SetEditText resets its selection
    // and its undo step.
    if (m_text == text)
        return;
    CLabelUI::SetText(text);
    // The editor's SetEditText runs NotifyChange, which writes the same text back through
    // TakeEditText and raises "textchanged".
    if (m_window != nullptr)
        m_window->SetEditText(text.View());
    Invalidate();
}

void CEditUI::SetRect(const RectUI& rect, bool invalidate)
{
    // The base layout runs first because CalcPos reads the control's new rect.
    CLabelUI::SetRect(rect, invalidate);
    RepositionEditWindow();
}

void CEditUI::Offset(int dx, int dy, bool invalidate)
{
    CLabelUI::Offset(dx, dy, invalidate);
    RepositionEditWindow();
}

void CEditUI::SetVisible(bool visible)
{
    CLabelUI::SetVisible(visible);
    DropFocusIfHidden();
}

void CEditUI::SetParentVisible(bool visible)
{
    CLabelUI::SetParentVisible(visible);
    DropFocusIfHidden();
}

void CEditUI::SetEnabled(bool enabled)
{
    CLabelUI::SetEnabled(enabled);
    if (enabled)
        return;
    // Clears the hot bit, so a field that is enabled again does not come back highlighted.
    m_buttonState = 0;
    // A disabled field takes no typing: its open editor goes with the focus.
    if (m_window != nullptr && m_manager != nullptr && m_manager->FocusedControl() == this)
        m_manager->SetFocusedControl(nullptr);
}

void CEditUI::DropFocusIfHidden()
{
    if (IsVisible() || m_window == nullptr || m_manager == nullptr)
        return;
    // Clearing the manager's focus can close the editor through EventKillFocus, which is why each
    // later step tests m_window again.
    m_manager->SetFocusedControl(nullptr);
    // The manager may not have held the focus on us; the editor still must not stay open unseen.
    if (m_window != nullptr)
        plat::SetFocus(m_manager->GetWindowHandle());
    // Moving native focus to the host normally closes the editor through its kill-focus handling.
    // This catches an editor that still exists without holding the focus.
    if (m_window != nullptr)
        m_window->CloseUnlessFocused();
}

void CEditUI::RepositionEditWindow()
{
    if (m_window != nullptr)
        m_window->Reposition();
}

void CEditUI::OpenEditWindow()
{
    // No second editor opens, and none opens before the host has a native window.
    if (m_window != nullptr || m_manager == nullptr || m_manager->GetWindowHandle() == nullptr)
        return;
    auto* window = new CEditWnd(); // deletes itself when its window is gone
    // m_window must be set before Init, because a failed creation inside Init calls
    // EditWindowGone, which clears m_window only when it matches.
    m_window = window;
    // On false the editor may already be deleted and m_window cleared, so nothing else touches it.
    if (!window->Init(this))
        return;
    Invalidate();
}

void CEditUI::EditWindowGone(CEditWnd* window)
{
    // Only the matching editor clears the pointer, so a report from an older editor leaves a newer
    // one in place.
    if (m_window == window)
        m_window = nullptr;
    Invalidate();
}

void CEditUI::ProcessEvent(ControlEvent& event)
{
    // With the mouse disabled, mouse events bubble to the parent instead of being handled here.
    if (!IsMouseEnabled() && IsMouseEvent(event.kind)) {
        if (m_parent != nullptr)
            m_parent->ProcessEvent(event);
        else
            CLabelUI::ProcessEvent(event);
        return;
    }
    switch (event.kind) {
    case EventSetCursor:
        if (IsEnabled()) {
            plat::SetCursor(plat::kIDC_IBeam);
            return;
        }
        break;
    case EventWindowSize:
        // A host resize while the editor is open passes this control to the manager's
        // RequestInitialFocus before the base handling.
        if (m_window != nullptr && m_manager != nullptr)
            m_manager->RequestInitialFocus(this);
        break;
    case EventScrollWheel:
        // While the editor is open, the wheel event goes no further, not even to the label.
        if (m_window != nullptr)
            return;
        break;
    case EventSetFocus:
        if (IsEnabled()) {
            // For example, killsBefore = 3. Opening the editor sets native focus, and if those
            // handlers deliver EventKillFocus the count becomes 4, so the stale event skips the
            // base focus handling.
            const unsigned killsBefore = m_killFocusCount;
            if (m_window != nullptr)
                m_window->TakeFocusBack();
            else
                OpenEditWindow();
            Invalidate();
            // The focus moved on while the editor opened: this event is stale.
            if (m_killFocusCount != killsBefore)
                return;
        }
        break;
    case EventKillFocus:
        // Counted before anything else, so an EventSetFocus further up the stack can compare
        // against it.
        ++m_killFocusCount;
        if (m_window != nullptr)
            m_window->CloseUnlessFocused();
        if (IsEnabled())
            Invalidate();
        break;
    case EventButtonDown:
    case EventDoubleClick:
    case EventRightButtonDown:
        if (!IsEnabled())
            return;
        // Releases the manager's capture so that the editor can capture the mouse itself for a
        // drag.
        if (m_manager != nullptr)
            m_manager->ReleaseMouse();
        // The first press on a focused but closed field only opens the editor. Caret placement
        // then comes from Init: the end of the text, or everything selected.
        if (IsFocused() && m_window == nullptr) {
            OpenEditWindow();
            return;
        }
        if (m_window == nullptr)
            return;
        // Taking the focus back can close the editor, hence the second test of m_window.
        m_window->TakeFocusBack();
        // With auto-select-all the press is not forwarded, so the full selection made by Init
        // survives.
        if (m_window != nullptr && !m_autoSelAll) {
            // Collapses any selection at the caret first, so a shift-press extends from the old
            // caret. With caret 3 and a shift-press at index 7, the result is 3..7.
            m_window->SetSel(-1, 0);
            // Converts from host client space to editor space. With mouse x 120, item left 100 and
            // padding 4, the editor gets 16. The editor reads only x, so its vertical centring
            // does not matter.
            const int x = event.mousePoint.x - m_itemRect.left - m_textPadding.left;
            const int y = event.mousePoint.y - m_itemRect.top - m_textPadding.top;
            // A double-click reaches the editor as one, so that it selects the word.
            const plat::Uint message =
                event.kind == EventDoubleClick ? plat::kWM_LButtonDblClk : plat::kWM_LButtonDown;
            plat::SendMessage(m_window->GetHWND(), message, event.wParam, PackPoint(x, y));
        }
        return;
    case EventMouseMove:
    case EventButtonUp:
    case EventContextMenu:
        // Swallowed so that the label's handling never sees moves, releases or context-menu
        // requests.
        return;
    case EventMouseEnter:
        if (m_itemRect.Contains(event.mousePoint) && IsEnabled() && !(m_buttonState & StateHot)) {
            m_buttonState |= StateHot;
            Invalidate();
        }
        break;
    case EventMouseLeave:
        // A leave reported while the point is still inside the field keeps the hot state and asks
        // the manager to watch for a later leave.
        if (m_itemRect.Contains(event.mousePoint)) {
            if (m_manager != nullptr)
                m_manager->AddMouseLeaveWatcher(this);
            return;
        }
        if (IsEnabled()) {
            if (m_buttonState & StateHot) {
                m_buttonState &= ~StateHot;
                Invalidate();
            }
            if (m_manager != nullptr)
                m_manager->RemoveMouseLeaveWatcher(this);
        }
        return;
    default:
        break;
    }
    CLabelUI::ProcessEvent(event);
}

void CEditUI::SetMaxChar(unsigned maxChar)
{
    m_maxChar = maxChar;
    // 0 means no limit. The value is kept either way and applies to an open editor at once.
    if (m_window != nullptr)
        m_window->LimitText(maxChar);
}

void CEditUI::SetReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    if (m_window != nullptr)
        m_window->SetReadOnly(readOnly);
    Invalidate();
}

void CEditUI::SetNumberOnly(bool numberOnly)
{
    // Only the style bits change. An open editor keeps its mode, and Init reads kES_Number on the
    // next open.
    if (numberOnly)
        m_windowStyles |= kES_Number;
    else
        m_windowStyles &= ~static_cast<uint32_t>(kES_Number);
}

bool CEditUI::IsNumberOnly() const
{
    return (m_windowStyles & kES_Number) != 0;
}

void CEditUI::SetPasswordMode(bool passwordMode)
{
    if (m_passwordMode == passwordMode)
        return;
    m_passwordMode = passwordMode;
    // An open editor switches too, or it would go on showing (or hiding) what the field no longer does.
    if (m_window != nullptr)
        m_window->SetPasswordChar(passwordMode ? m_passwordChar : 0);
    Invalidate();
}

void CEditUI::SetPasswordChar(wchar_t ch)
{
    if (m_passwordChar == ch)
        return;
    m_passwordChar = ch;
    // Forwarded only in password mode; otherwise a plain-text editor would start masking.
    if (m_window != nullptr && m_passwordMode)
        m_window->SetPasswordChar(ch);
    Invalidate();
}

void CEditUI::SetNativeEditBkColor(ColorUI color)
{
    if (m_nativeBkColor == color)
        return;
    m_nativeBkColor = color;
    Invalidate();
}

void CEditUI::SetSlotImage(ImageDrawInfo& slot, const CStringUI& description)
{
    // The same description with a loaded image is skipped. A failed load is retried when the same
    // description is set again.
    if (slot.description == description && slot.image != nullptr)
        return;
    slot.SetDescription(description);
    Invalidate();
}

void CEditUI::SetNormalImage(const CStringUI& description)
{
    SetSlotImage(m_normalImage, description);
}

void CEditUI::SetHotImage(const CStringUI& description)
{
    SetSlotImage(m_hotImage, description);
}

bool CEditUI::ShowsFocusItself() const
{
    // A focused edit box opens its editor, whose caret is the focus mark; a dotted frame would
    // cover the field around the editor.
    return true;
}

void CEditUI::SetFocusedImage(const CStringUI& description)
{
    SetSlotImage(m_focusedImage, description);
}

void CEditUI::SetDisabledImage(const CStringUI& description)
{
    SetSlotImage(m_disabledImage, description);
}

void CEditUI::SetAttribute(const wchar_t* name, const wchar_t* value)
{
    // A null value becomes empty text. A null name becomes an empty key that matches nothing and
    // reaches the label unchanged.
    const wchar_t* text = value != nullptr ? value : L"";
    const std::wstring_view key = name != nullptr ? name : L"";
    if (key == L"readonly")
        SetReadOnly(ParseBool(text));
    else if (key == L"numberonly")
        SetNumberOnly(ParseBool(text));
    else if (key == L"password")
        SetPasswordMode(ParseBool(text));
    else if (key == L"autoselall")
        SetAutoSelAll(ParseBool(text));
    else if (key == L"maxchar")
        SetMaxChar(static_cast<unsigned>(ParseIntInRange(text, 0, INT32_MAX)));
    else if (key == L"normalimage")
        SetNormalImage(text);
    else if (key == L"hotimage")
        SetHotImage(text);
    else if (key == L"focusedimage")
        SetFocusedImage(text);
    else if (key == L"disabledimage")
        SetDisabledImage(text);
    else if (key == L"nativebkcolor")
        SetNativeEditBkColor(ParseColor(text));
    else
        CLabelUI::SetAttribute(name, value);
}

SizeUI CEditUI::MeasureSize(SizeUI available)
{
    // A fixed height defers to the base measure. Otherwise the width is the fixed width and the
    // height is the font height plus 8, so a 16-pixel font asks for 24.
    if (m_fixedSize.cy != 0)
        return CControlUI::MeasureSize(available);
    return {m_fixedSize.cx, FontHeightOf(m_manager, m_font) + 8};
}

bool CEditUI::DrawSlotImage(PaintDC dc, ImageDrawInfo& slot)
{
    return CDrawEngine::DrawImageDescription(dc, m_manager, m_itemRect, m_paintRect, slot);
}

void CEditUI::PaintStateImage(PaintDC dc)
{
    // The state bits are refreshed from the live focus and enabled state on each paint. The order
    // of priority is disabled, then focused, then hot; if that slot's image does not draw, the
    // normal image is used.
    if (IsFocused())
        m_buttonState |= StateFocused;
    else
        m_buttonState &= ~static_cast<unsigned>(StateFocused);
    if (!IsEnabled())
        m_buttonState |= StateDisabled;
    else
        m_buttonState &= ~static_cast<unsigned>(StateDisabled);

    if (m_buttonState & StateDisabled) {
        if (DrawSlotImage(dc, m_disabledImage))
            return;
    } else if (m_buttonState & StateFocused) {
        if (DrawSlotImage(dc, m_focusedImage))
            return;
    } else if (m_buttonState & StateHot) {
        if (DrawSlotImage(dc, m_hotImage))
            return;
    }
    DrawSlotImage(dc, m_normalImage);
}

CStringUI CEditUI::GetDisplayText() const
{
    if (!m_passwordMode)
        return m_text;
    CStringUI masked;
    // One mask character per UTF-16 unit of the text.
    for (int i = 0; i < m_text.GetLength(); ++i)
        masked += m_passwordChar;
    return masked;
}

void CEditUI::PaintText(PaintDC dc)
{
    AdoptDefaultColors();
    // The open editor lies over the text area and shows the text itself.
    if (m_window != nullptr) {
        // The open editor paints into this control's DC, limited to the current paint rect.
        m_window->PaintInto(dc, m_paintRect);
        return;
    }
    if (m_text.IsEmpty())
        return;
    const CStringUI shown = GetDisplayText();
    RectUI rect = TextRect();
    const ColorUI color = IsEnabled() ? m_textColor : m_disabledTextColor;
    // Single-line drawing is forced whatever the text style asks.
    CDrawEngine::DrawPlainText(dc, m_manager, rect, shown.GetData(), color, m_font,
                               m_textStyle | plat::kDT_SingleLine);
}

} // namespace SkinUI
