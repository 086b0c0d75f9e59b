/*
 * A word-wrapping label which, when showing markup, gets its link rectangles and targets, at most
 * kMaxLinks, from DrawMarkupText at each paint. ProcessEvent hit-tests the mouse against the links
 * of the last paint to set the hand cursor, track the hovered link and raise "link" on button up.
 * Plain text or an empty text clears the links, so old areas stop reacting.
 */
#include "ui/control/Text.h"

#include <cwchar>

#include "platform/Window.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

CTextUI::CTextUI()
{
    // Wraps at words and keeps 2 pixels of padding on the left and right.
    m_textStyle = plat::kDT_WordBreak;
    m_textPadding = {2, 0, 2, 0};
}

CStringUI CTextUI::GetClassName() const
{
    return L"Text";
}

void* CTextUI::FindInterface(const wchar_t* name)
{
    if (name != nullptr && std::wcscmp(name, L"Text") == 0)
        return this;
    return CLabelUI::FindInterface(name);
}

unsigned CTextUI::GetFlags() const
{
    // The cursor flag is set only when the control is enabled and the last paint found at least
    // one link.
    return IsEnabled() && m_linkCount > 0 ? static_cast<unsigned>(FlagSetCursor) : 0u;
}

RectUI CTextUI::GetLinkRect(int index) const
{
    // An index out of range gives an empty rectangle, and GetLinkTarget gives an empty string.
    return index >= 0 && index < m_linkCount ? m_links[index] : RectUI{};
}

CStringUI CTextUI::GetLinkTarget(int index) const
{
    return index >= 0 && index < m_linkCount ? m_linkTargets[index] : CStringUI();
}

int CTextUI::LinkAt(PointUI point) const
{
    // The first segment that holds the point wins where segments overlap.
    for (int i = 0; i < m_linkCount; ++i)
        if (m_links[i].Contains(point))
            return i;
    return -1;
}

void CTextUI::ProcessEvent(ControlEvent& event)
{
    // With mouse input off, mouse events go to the parent, or to the label when there is no
    // parent.
    if (!IsMouseEnabled() && IsMouseEvent(event.kind)) {
        if (m_parent != nullptr)
            m_parent->ProcessEvent(event);
        else
            CLabelUI::ProcessEvent(event);
        return;
    }
    const int link = LinkAt(event.mousePoint);
    switch (event.kind) {
    case EventSetCursor:
        if (link < 0)
            break;
        plat::SetCursor(plat::kIDC_Hand);
        return;
    case EventButtonDown:
    case EventDoubleClick:
        // A press on a link only repaints; "link" is raised on button up over a link, whichever
        // link the press was on.
        if (!IsEnabled() || link < 0)
            break;
        Invalidate();
        return;
    case EventButtonUp:
        if (!IsEnabled() || link < 0)
            break;
        if (m_manager != nullptr)
            m_manager->RaiseNotification(this, L"link", static_cast<uintptr_t>(link), 0);
        return;
    case EventContextMenu:
        // Context menus are consumed here and never reach the label.
        return;
    case EventMouseMove:
        if (!IsEnabled() || m_linkCount == 0)
            break;
        // Repaints only when the hovered link changes, including a change to -1 when the mouse
        // leaves every link.
        if (link != m_hoverLink) {
            m_hoverLink = link;
            Invalidate();
        }
        return;
    case EventMouseLeave:
        if (!IsEnabled() || m_linkCount == 0 || m_hoverLink < 0)
            break;
        // A leave event at a point still inside the hovered link keeps the hover and registers a
        // watcher; the bound check covers a hover index left over from a paint that found fewer
        // links.
        if (m_hoverLink < m_linkCount && m_links[m_hoverLink].Contains(event.mousePoint)) {
            if (m_manager != nullptr)
                m_manager->AddMouseLeaveWatcher(this);
            return;
        }
        // Otherwise the hover is cleared and repainted, and the watcher is removed.
        m_hoverLink = -1;
        Invalidate();
        if (m_manager != nullptr)
            m_manager->RemoveMouseLeaveWatcher(this);
        return;
    default:
        break;
    }
    CLabelUI::ProcessEvent(event);
}

void CTextUI::PaintText(PaintDC dc)
{
    AdoptDefaultColors();
    if (m_text.IsEmpty()) {
        // An empty text leaves no links behind.
        m_linkCount = 0;
        return;
    }
    const ColorUI color = m_enabled ? m_textColor : m_disabledTextColor;
    if (!m_showHtml) {
        // Links from an earlier markup text must not stay clickable.
        m_linkCount = 0;
        if (m_effect.enabled)
            DrawEffectText(dc, color);
        else
            DrawLabelText(dc, color);
        return;
    }
    RectUI rect = TextRect();
    // The count is passed in at the capacity of both arrays, kMaxLinks (8).
    m_linkCount = kMaxLinks;
    CDrawEngine::DrawMarkupText(dc, m_manager, rect, m_text.GetData(), color, m_links, m_linkTargets,
                                m_linkCount, m_font, m_textStyle);
}

} // namespace SkinUI
