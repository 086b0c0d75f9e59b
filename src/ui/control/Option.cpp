/*
 * Implements a selectable button that either toggles on its own or belongs to a named group kept
 * by the window manager, where selecting one member deselects the others. AttachManager, SetGroup
 * and the destructor keep the manager's group list in step with m_group. TryActivate selects
 * through SetSelected, which updates the Selected state bit, raises "selectchanged" and repaints.
 * Painting prefers the selected images, background colour and text colour, falling back to the
 * button's own drawing with its pushed look suppressed.
 */
#include "ui/control/Option.h"

#include <cwchar>
#include <string_view>

#include "ui/core/UIAttributes.h"
#include "ui/core/UIPtrList.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

COptionUI::COptionUI() = default;

COptionUI::~COptionUI()
{
    // The manager's group list must not keep a pointer to a destroyed option.
    if (!m_group.IsEmpty() && m_manager != nullptr)
        m_manager->RemoveGroupMember(m_group.GetData(), this);
}

CStringUI COptionUI::GetClassName() const
{
    return L"Option";
}

void* COptionUI::FindInterface(const wchar_t* name)
{
    if (name != nullptr && std::wcscmp(name, L"Option") == 0)
        return this;
    return CButtonUI::FindInterface(name);
}

void COptionUI::AttachManager(CWindowManagerUI* manager, CControlUI* parent, bool init)
{
    // Group lists are kept by the manager, which would otherwise hold this option after it leaves.
    if (!m_group.IsEmpty() && m_manager != nullptr && m_manager != manager)
        m_manager->RemoveGroupMember(m_group.GetData(), this);
    CButtonUI::AttachManager(manager, parent, init);
    // The option joins its group only when init is true and a manager is present.
    if (init && !m_group.IsEmpty() && m_manager != nullptr)
        m_manager->AddGroupMember(m_group.GetData(), this);
}

void COptionUI::SetGroup(const wchar_t* name)
{
    // Null and empty names both mean no group.
    const bool clearing = name == nullptr || *name == L'\0';
    if (clearing ? m_group.IsEmpty() : m_group == name)
        return;
    // The option leaves the old group's list before joining the new one, so it does not stay
    // listed under the old name.
    if (!m_group.IsEmpty() && m_manager != nullptr)
        m_manager->RemoveGroupMember(m_group.GetData(), this);
    m_group = clearing ? L"" : name;
    if (!m_group.IsEmpty() && m_manager != nullptr)
        m_manager->AddGroupMember(m_group.GetData(), this);
    SetSelected(m_selected, true);
}

void COptionUI::SetSelected(bool selected, bool notify)
{
    // Setting the current value does nothing: no notification and no repaint.
    if (m_selected == selected)
        return;
    m_selected = selected;
    if (selected)
        m_buttonState |= StateSelected;
    else
        m_buttonState &= ~StateSelected;

    if (m_manager != nullptr) {
        // Ungrouped options notify on every change. Grouped ones notify only when selected, and
        // the members they deselect change silently even with notify set.
        if (m_group.IsEmpty()) {
            if (notify)
                m_manager->RaiseNotification(this, L"selectchanged");
        } else if (selected) {
            if (CPtrListUI* members = m_manager->GroupMembers(m_group.GetData())) {
                // A copy, since a listener reached from a deselection may change the group.
                const CPtrListUI others = *members;
                for (void* item : others) {
                    auto* control = static_cast<CControlUI*>(item);
                    if (control == this)
                        continue;
                    // Members that are not options give nullptr and are skipped.
                    if (auto* option = static_cast<COptionUI*>(control->FindInterface(L"Option")))
                        option->SetSelected(false, notify);
                }
            }
            if (notify)
                m_manager->RaiseNotification(this, L"selectchanged");
        }
    }
    Invalidate();
}

bool COptionUI::TryActivate()
{
    if (!CButtonUI::TryActivate())
        return false;
    // An ungrouped option toggles; a grouped one only selects, so activating the selected member
    // leaves it selected.
    SetSelected(m_group.IsEmpty() ? !m_selected : true, true);
    return true;
}

void COptionUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    // Disabling drops hot, pushed and every other state bit, keeping only Selected when the option
    // is selected.
    if (!enabled)
        m_buttonState = m_selected ? static_cast<unsigned>(StateSelected) : 0u;
}

void COptionUI::SetAttribute(const wchar_t* name, const wchar_t* value)
{
    const wchar_t* text = value != nullptr ? value : L"";
    const std::wstring_view key = name != nullptr ? name : L"";
    if (key == L"group")
        SetGroup(text);
    else if (key == L"selected")
        SetSelected(ParseBool(text), true);
    else if (key == L"selectedimage")
        SetSelectedImage(text);
    else if (key == L"selectedhotimage")
        SetSelectedHotImage(text);
    else if (key == L"foreimage")
        SetOptionForeImage(text);
    else if (key == L"selectedbkcolor")
        SetSelectedBkColor(ParseColor(text));
    else if (key == L"selectedtextcolor")
        SetSelectedTextColor(ParseColor(text));
    else
        CButtonUI::SetAttribute(name, value);
}

void COptionUI::SetSelectedImage(const CStringUI& description)
{
    SetSlotImage(m_selectedImage, description);
}

void COptionUI::SetSelectedHotImage(const CStringUI& description)
{
    SetSlotImage(m_selectedHotImage, description);
}

void COptionUI::SetOptionForeImage(const CStringUI& description)
{
    SetSlotImage(m_optionForeImage, description);
}

void COptionUI::SetSelectedBkColor(ColorUI color)
{
    m_selectedBkColor = color;
    Invalidate();
}

void COptionUI::SetSelectedTextColor(ColorUI color)
{
    m_selectedTextColor = color;
    Invalidate();
}

void COptionUI::PaintStateImage(PaintDC dc)
{
    bool drawn = false;
    if (m_selected) {
        // When the option is hot, the selected hot image is tried first, then the selected image,
        // then the selected background colour. DrawSlot's result decides whether the next fallback
        // is tried.
        if ((m_buttonState & StateHot) && DrawSlot(dc, m_selectedHotImage)) {
            drawn = true;
        } else if (DrawSlot(dc, m_selectedImage)) {
            drawn = true;
        } else if (m_selectedBkColor != 0) {
            CDrawEngine::FillColor(dc, m_paintRect, GetAdjustedColor(m_selectedBkColor));
            drawn = true;
        }
    }
    if (!drawn) {
        // Options have no pushed look.
        const unsigned pushed = m_buttonState & StatePushed;
        // The pushed bit is cleared only for the base call and then restored, so the state kept
        // for event handling is unchanged.
        m_buttonState &= ~StatePushed;
        CButtonUI::PaintStateImage(dc);
        m_buttonState |= pushed;
    }
    // The fore image is drawn in every case, over whatever was painted beneath it.
    DrawSlot(dc, m_optionForeImage);
}

void COptionUI::PaintText(PaintDC dc)
{
    if (!m_selected) {
        const unsigned pushed = m_buttonState & StatePushed;
        m_buttonState &= ~StatePushed;
        CButtonUI::PaintText(dc);
        m_buttonState |= pushed;
        return;
    }
    RefreshStateBits();
    AdoptDefaultColors();
    if (m_text.IsEmpty())
        return;
    // A selected text colour of 0 falls back to the normal text colour; a disabled option always
    // uses the disabled colour.
    const ColorUI enabledColor = m_selectedTextColor != 0 ? m_selectedTextColor : m_textColor;
    DrawLabelText(dc, IsEnabled() ? enabledColor : m_disabledTextColor);
}

} // namespace SkinUI
