/*
 * A label that behaves as a push button. Mouse, keyboard, focus and timer events set hot, pushed,
 * captured, focused and disabled bits in m_buttonState, and raise "click" and "menu" notifications
 * through the manager. Painting picks an image per state from descriptions set by attributes,
 * optionally cross-fading between the normal and hot images as a timer steps m_fadeAlpha. A single
 * five-slice strip image can fill all the state slots; it is sliced the first time a manager and a
 * loadable image are both present.
 */
#include "ui/control/Button.h"

#include <cwchar>
#include <string_view>

#include "platform/Window.h"
#include "ui/core/UIAttributes.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

CButtonUI::CButtonUI()
{
    // Buttons default to one line of text, centred both ways.
    m_textStyle = plat::kDT_SingleLine | plat::kDT_VCenter | plat::kDT_Center;
}

CStringUI CButtonUI::GetClassName() const
{
    return L"Button";
}

void* CButtonUI::FindInterface(const wchar_t* name)
{
    if (name != nullptr && std::wcscmp(name, L"Button") == 0)
        return this;
    return CLabelUI::FindInterface(name);
}

unsigned CButtonUI::GetFlags() const
{
    // The hand cursor is offered only while enabled, and tab stops only while keyboard input is
    // enabled.
    return (IsEnabled() ? FlagSetCursor : 0u) | (IsKeyboardEnabled() ? FlagTabStop : 0u);
}

bool CButtonUI::TryActivate()
{
    // The "click" notification is raised only when the base class accepts the activation.
    if (!CControlUI::TryActivate())
        return false;
    if (m_manager != nullptr)
        m_manager->RaiseNotification(this, L"click");
    return true;
}

void CButtonUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    // Disabling clears every state bit, so a disabled button is never left hot, pushed or
    // captured.
    if (!enabled)
        m_buttonState = 0;
}

SizeUI CButtonUI::MeasureSize(SizeUI available)
{
    // A fixed height defers to the base class; otherwise the height is the font height plus 8 and
    // the width is the fixed width, possibly 0. Example: a font 16 high gives 24.
    if (m_fixedSize.cy != 0)
        return CControlUI::MeasureSize(available);
    int height = 8;
    if (m_manager != nullptr) {
        if (FontRecord* record = m_manager->FontRecordById(m_font))
            height += record->metrics.height > 0 ? record->metrics.height
                      : record->handle           ? record->handle->Metrics().height
                                                 : 0;
    }
    return {m_fixedSize.cx, height};
}

void CButtonUI::ProcessEvent(ControlEvent& event)
{
    // With mouse input disabled, mouse events go to the parent, or to the label if there is none.
    if (!IsMouseEnabled() && IsMouseEvent(event.kind)) {
        if (m_parent != nullptr)
            m_parent->ProcessEvent(event);
        else
            CLabelUI::ProcessEvent(event);
        return;
    }
    const bool inside = m_itemRect.Contains(event.mousePoint);
    switch (event.kind) {
    case EventSetFocus:
    case EventKillFocus:
        Invalidate();
        break;
    case EventKeyDown:
        if (IsKeyboardEnabled() && IsEnabled() &&
            (event.key == plat::kVK_Space || event.key == plat::kVK_Return)) {
            TryActivate();
            return;
        }
        break;
    case EventButtonDown:
    case EventDoubleClick:
        if (inside && IsEnabled()) {
            // A press inside captures the button; later moves toggle pushed by whether the pointer
            // is inside, and release activates only inside.
            m_buttonState |= StatePushed | StateCaptured;
            Invalidate();
        }
        // Press, move and release return early and are never passed on to the label.
        return;
    case EventMouseMove:
        if (m_buttonState & StateCaptured) {
            if (inside)
                m_buttonState |= StatePushed;
            else
                m_buttonState &= ~StatePushed;
            Invalidate();
        }
        return;
    case EventButtonUp:
        if (m_buttonState & StateCaptured) {
            if (inside && IsEnabled())
                TryActivate();
            m_buttonState &= ~(StatePushed | StateCaptured);
            Invalidate();
        }
        return;
    case EventContextMenu:
        if (IsContextMenuEnabled() && IsEnabled() && m_manager != nullptr)
            m_manager->RaiseNotification(this, L"menu", event.wParam, event.lParam);
        return;
    case EventMouseEnter:
        // Enter sets hot only once and starts the fade timer when fading is on.
        if (inside && IsEnabled() && (m_buttonState & StateHot) == 0) {
            m_buttonState |= StateHot;
            Invalidate();
            if (m_fadeDelta > 0 && m_manager != nullptr)
                m_manager->StartTimer(this, kFadeTimerId, kFadeTimerPeriodMs);
        }
        break;
    case EventMouseLeave:
        // A leave reported while the point is still inside is treated as premature: the button
        // registers to be told later and stays hot.
        if (inside) {
            if (m_manager != nullptr)
                m_manager->AddMouseLeaveWatcher(this);
            return;
        }
        if (IsEnabled() && (m_buttonState & StateHot)) {
            m_buttonState &= ~StateHot;
            Invalidate();
        }
        if (m_manager != nullptr) {
            m_manager->RemoveMouseLeaveWatcher(this);
            if (m_fadeDelta > 0)
                m_manager->StartTimer(this, kFadeTimerId, kFadeTimerPeriodMs);
        }
        break;
    case EventSetCursor:
        plat::SetCursor(plat::kIDC_Hand);
        return;
    case EventTimer:
        if (event.wParam == static_cast<uintptr_t>(kFadeTimerId)) {
            FadeTick();
            return;
        }
        break;
    default:
        break;
    }
    CLabelUI::ProcessEvent(event);
}

// While hot, alpha falls toward 0, where only the hot image shows; otherwise it rises toward 255.
// The timer stops at either end. Example: delta 50 from 255 gives 205, 155, 105, 55, 5, then 0.
void CButtonUI::FadeTick()
{
    if (m_buttonState & StateHot) {
        if (m_fadeAlpha > m_fadeDelta) {
            m_fadeAlpha = static_cast<uint8_t>(m_fadeAlpha - m_fadeDelta);
        } else {
            m_fadeAlpha = 0;
            if (m_manager != nullptr)
                m_manager->StopTimer(this, kFadeTimerId);
        }
    } else {
        // Comparing against 255 minus delta keeps the uint8 sum from wrapping.
        if (m_fadeAlpha < 255 - m_fadeDelta) {
            m_fadeAlpha = static_cast<uint8_t>(m_fadeAlpha + m_fadeDelta);
        } else {
            m_fadeAlpha = 255;
            if (m_manager != nullptr)
                m_manager->StopTimer(this, kFadeTimerId);
        }
    }
    Invalidate();
}

void CButtonUI::SetAttribute(const wchar_t* name, const wchar_t* value)
{
    // A null name or value is read as empty, and unknown names fall through to the label.
    const wchar_t* text = value != nullptr ? value : L"";
    const std::wstring_view key = name != nullptr ? name : L"";
    if (key == L"normalimage")
        SetNormalImage(text);
    else if (key == L"hotimage")
        SetHotImage(text);
    else if (key == L"pushedimage")
        SetPushedImage(text);
    else if (key == L"focusedimage")
        SetFocusedImage(text);
    else if (key == L"disabledimage")
        SetDisabledImage(text);
    else if (key == L"hotforeimage")
        SetHotForeImage(text);
    else if (key == L"foreimage")
        SetSlotImage(m_foreImage, text);
    else if (key == L"fivestatusimage")
        SetFiveStatusImage(text);
    else if (key == L"fadedelta")
        SetFadeDelta(ParseByte(text));
    else if (key == L"hotbkcolor")
        SetHotBkColor(ParseColor(text));
    else if (key == L"hottextcolor")
        SetHotTextColor(ParseColor(text));
    else if (key == L"pushedtextcolor")
        SetPushedTextColor(ParseColor(text));
    else if (key == L"focusedtextcolor")
        SetFocusedTextColor(ParseColor(text));
    else
        CLabelUI::SetAttribute(name, value);
}

void CButtonUI::SetSlotImage(ImageDrawInfo& slot, const CStringUI& description)
{
    // Setting the description that is already loaded does nothing, which avoids reloading and
    // repainting.
    if (slot.description == description && slot.image != nullptr)
        return;
    slot.SetDescription(description);
    Invalidate();
}

void CButtonUI::SetNormalImage(const CStringUI& description)
{
    SetSlotImage(m_normalImage, description);
}

void CButtonUI::SetHotImage(const CStringUI& description)
{
    SetSlotImage(m_hotImage, description);
}

void CButtonUI::SetHotForeImage(const CStringUI& description)
{
    SetSlotImage(m_hotForeImage, description);
}

void CButtonUI::SetPushedImage(const CStringUI& description)
{
    SetSlotImage(m_pushedImage, description);
}

void CButtonUI::SetPushedForeImage(const CStringUI& description)
{
    SetSlotImage(m_pushedForeImage, description);
}

bool CButtonUI::ShowsFocusItself() const
{
    return !m_focusedImage.description.IsEmpty() || CControlUI::ShowsFocusItself();
}

void CButtonUI::SetFocusedImage(const CStringUI& description)
{
    SetSlotImage(m_focusedImage, description);
}

void CButtonUI::SetDisabledImage(const CStringUI& description)
{
    SetSlotImage(m_disabledImage, description);
}

void CButtonUI::SetFiveStatusImage(const CStringUI& description)
{
    m_fiveStatusImage = description;
    SliceFiveStatusImage();
    Invalidate();
}

// Loads the strip with a null-context draw and cuts its width into five equal slices for normal,
// pushed, hot, focused and disabled, in that order. Example: width 250 gives slices of 50, hot
// covering 100 to 150. Success clears the description so slicing happens once; failure keeps it,
// and the next paint retries. A floating button with no fixed size takes the size of one slice.
bool CButtonUI::SliceFiveStatusImage()
{
    if (m_fiveStatusImage.IsEmpty() || m_manager == nullptr)
        return false;
    ImageDrawInfo whole;
    whole.SetDescription(m_fiveStatusImage);
    if (!CDrawEngine::DrawImageDescription(nullptr, m_manager, m_itemRect, m_itemRect, whole))
        return false;
    const int sliceWidth = whole.image->width / 5;
    ImageDrawInfo* slots[5] = {&m_normalImage, &m_pushedImage, &m_hotImage, &m_focusedImage,
                               &m_disabledImage};
    for (int i = 0; i < 5; ++i) {
        *slots[i] = whole;
        slots[i]->source.left = i * sliceWidth;
        slots[i]->source.right = (i + 1) * sliceWidth;
    }
    m_fiveStatusImage.Empty();
    if (m_floating && m_fixedSize.cx == 0 && m_fixedSize.cy == 0) {
        SetFixedWidth(sliceWidth);
        SetFixedHeight(whole.source.GetHeight());
    }
    return true;
}

void CButtonUI::SetHotBkColor(ColorUI color)
{
    m_hotBkColor = color;
    Invalidate();
}

void CButtonUI::SetHotTextColor(ColorUI color)
{
    m_hotTextColor = color;
    Invalidate();
}

void CButtonUI::SetPushedTextColor(ColorUI color)
{
    m_pushedTextColor = color;
    Invalidate();
}

void CButtonUI::SetFocusedTextColor(ColorUI color)
{
    m_focusedTextColor = color;
    Invalidate();
}

bool CButtonUI::DrawSlot(PaintDC dc, ImageDrawInfo& slot)
{
    return CDrawEngine::DrawImageDescription(dc, m_manager, m_itemRect, m_paintRect, slot);
}

bool CButtonUI::DrawSlotAtFade(PaintDC dc, ImageDrawInfo& slot, uint8_t fade)
{
    // Loads first, so that the description's own fade is known before it is overridden.
    if (!CDrawEngine::DrawImageDescription(nullptr, m_manager, m_itemRect, m_paintRect, slot))
        return false;
    // The slot's own fade is put back afterwards, so the override lasts for this draw only.
    const uint8_t own = slot.fade;
    slot.fade = fade;
    const bool drawn = DrawSlot(dc, slot);
    slot.fade = own;
    return drawn;
}

void CButtonUI::RefreshStateBits()
{
    if (m_focused)
        m_buttonState |= StateFocused;
    else
        m_buttonState &= ~StateFocused;
    if (!IsEnabled())
        m_buttonState |= StateDisabled;
    else
        m_buttonState &= ~StateDisabled;
}

void CButtonUI::PaintStateImage(PaintDC dc)
{
    RefreshStateBits();
    if (!m_fiveStatusImage.IsEmpty())
        SliceFiveStatusImage();
    // The fore image is drawn only when the state painting leaves room for it.
    if (!PaintStateOnly(dc))
        return;
    DrawSlot(dc, m_foreImage);
}

// Returns whether the generic fore image should still be drawn. Disabled uses the disabled image
// if it draws, and otherwise falls to the normal image. Pushed uses the pushed or normal image and
// then the pushed fore image. Hot cross-fades: at alpha 0 only hot shows; otherwise normal at
// alpha under hot at 255 minus alpha. A hot fore image or a hot background colour suppresses the
// generic fore image.
bool CButtonUI::PaintStateOnly(PaintDC dc)
{
    if ((m_buttonState & StateDisabled) && DrawSlot(dc, m_disabledImage))
        return true;
    if ((m_buttonState & StateDisabled) == 0) {
        if (m_buttonState & StatePushed) {
            if (!DrawSlot(dc, m_pushedImage))
                DrawSlot(dc, m_normalImage);
            return !DrawSlot(dc, m_pushedForeImage);
        }
        if (m_buttonState & StateHot) {
            if (m_fadeDelta > 0) {
                if (m_fadeAlpha == 0) {
                    DrawSlotAtFade(dc, m_hotImage, 255);
                } else {
                    DrawSlotAtFade(dc, m_normalImage, m_fadeAlpha);
                    DrawSlotAtFade(dc, m_hotImage, static_cast<uint8_t>(255 - m_fadeAlpha));
                }
            } else if (!DrawSlot(dc, m_hotImage)) {
                DrawSlot(dc, m_normalImage);
            }
            if (DrawSlot(dc, m_hotForeImage))
                return false;
            // A colour of 0 counts as unset here, as in StateTextColor.
            if (m_hotBkColor != 0) {
                CDrawEngine::FillColor(dc, m_paintRect, GetAdjustedColor(m_hotBkColor));
                return false;
            }
            return true;
        }
        if ((m_buttonState & StateFocused) && DrawSlot(dc, m_focusedImage))
            return true;
    }
    PaintNormalImage(dc);
    return true;
}

// Mirrors the hot cross-fade in reverse, with hot under normal; at 255 only the normal image
// shows, and with fading off the normal image is drawn plainly.
void CButtonUI::PaintNormalImage(PaintDC dc)
{
    if (m_fadeDelta == 0) {
        DrawSlot(dc, m_normalImage);
    } else if (m_fadeAlpha == 255) {
        DrawSlotAtFade(dc, m_normalImage, 255);
    } else {
        DrawSlotAtFade(dc, m_hotImage, static_cast<uint8_t>(255 - m_fadeAlpha));
        DrawSlotAtFade(dc, m_normalImage, m_fadeAlpha);
    }
}

// Priority runs pushed, hot, focused, then the enabled or disabled colour; a state colour of 0 is
// skipped.
ColorUI CButtonUI::StateTextColor() const
{
    if ((m_buttonState & StatePushed) && m_pushedTextColor != 0)
        return m_pushedTextColor;
    if ((m_buttonState & StateHot) && m_hotTextColor != 0)
        return m_hotTextColor;
    if ((m_buttonState & StateFocused) && m_focusedTextColor != 0)
        return m_focusedTextColor;
    return IsEnabled() ? m_textColor : m_disabledTextColor;
}

void CButtonUI::PaintText(PaintDC dc)
{
    // State bits and default colours are refreshed first, so the chosen colour matches the current
    // state.
    RefreshStateBits();
    AdoptDefaultColors();
    if (m_text.IsEmpty())
        return;
    DrawLabelText(dc, StateTextColor());
}

} // namespace SkinUI
