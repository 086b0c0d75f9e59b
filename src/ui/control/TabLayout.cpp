/*
 * A container that shows one page, the child at m_selectedIndex, and hides every other added page.
 * Adding, inserting and removing children shift that index and the pages' visibility so that the
 * selected page stays the same one. SetRect lays out only the selected page over the inner
 * rectangle, and places visible floating children on their own. SelectTab switches visibility and
 * focus, asks the parent for a new layout and raises "tabselect".
 */
#include "ui/control/TabLayout.h"

#include <algorithm>
#include <cwchar>

#include "ui/core/UIAttributes.h"
#include "ui/core/WindowManager.h"

namespace SkinUI {

namespace {

// Null-safe comparison of an attribute or interface name.
bool NameIs(const wchar_t* name, const wchar_t* expected)
{
    return name != nullptr && std::wcscmp(name, expected) == 0;
}

} // namespace

CTabLayoutUI::CTabLayoutUI() = default;

CStringUI CTabLayoutUI::GetClassName() const
{
    return L"TabLayout";
}

void* CTabLayoutUI::FindInterface(const wchar_t* name)
{
    if (NameIs(name, L"TabLayout"))
        return static_cast<CTabLayoutUI*>(this);
    return CContainerUI::FindInterface(name);
}

void CTabLayoutUI::SetRect(const RectUI& rect, bool invalidate)
{
    // Sets the item rectangle through CControlUI rather than CContainerUI; the page layout below
    // is done here.
    CControlUI::SetRect(rect, invalidate);
    RectUI inner = m_itemRect;
    inner.Deflate(m_inset);
    for (int i = 0; i < m_children.GetSize(); ++i) {
        CControlUI* child = Child(i);
        if (!child->IsVisible())
            continue;
        // Floating children are placed whether or not they are the selected page, as long as they
        // are visible.
        if (child->IsFloat()) {
            PlaceFloatingChild(i);
            continue;
        }
        if (i != m_selectedIndex)
            continue;
        RectUI area = inner;
        area.Deflate(child->GetPadding());
        const SizeUI size = child->MeasureSize(area.GetSize());
        // A measured size of 0 fills the area, and max(0, ...) keeps paddings wider than the area
        // from giving a negative size. Example: an area of 300x200 and a measure of {0, 50} give
        // 300x50 before clamping, placed at the area's top-left corner.
        int width = size.cx == 0 ? std::max(0, area.GetWidth()) : size.cx;
        int height = size.cy == 0 ? std::max(0, area.GetHeight()) : size.cy;
        width = ClampSize(width, child->GetMinWidth(), child->GetMaxWidth());
        height = ClampSize(height, child->GetMinHeight(), child->GetMaxHeight());
        // The right and bottom edges are summed in 64 bits and saturated, so a large width cannot
        // overflow.
        child->SetRect(
            RectUI::Saturated(area.left, area.top, int64_t{area.left} + width, int64_t{area.top} + height),
            false);
    }
}

void CTabLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value)
{
    // An index out of range is ignored, since SelectTab returns false for it.
    if (NameIs(name, L"selectedid"))
        SelectTab(ParseInt(value));
    else
        CContainerUI::SetAttribute(name, value);
}

bool CTabLayoutUI::AddChild(CControlUI* control)
{
    if (!CContainerUI::AddChild(control))
        return false;
    // Here IndexOf gives the new child's position; every child but the first visible one is
    // hidden.
    if (m_selectedIndex == -1 && control->IsVisible())
        m_selectedIndex = IndexOf(control);
    else
        control->SetVisible(false);
    return true;
}

bool CTabLayoutUI::InsertChild(CControlUI* control, int index)
{
    if (!CContainerUI::InsertChild(control, index))
        return false;
    if (m_selectedIndex == -1 && control->IsVisible()) {
        m_selectedIndex = index;
        return true;
    }
    // A page inserted at or before the selected one moves the selection along with that page; the
    // new page stays hidden either way, so only one page ever shows.
    if (m_selectedIndex != -1 && index <= m_selectedIndex)
        ++m_selectedIndex;
    control->SetVisible(false);
    return true;
}

bool CTabLayoutUI::RemoveChild(CControlUI* control, bool keep)
{
    // Looked up before the base removes the child, because it can no longer be found afterwards.
    const int index = IndexOf(control);
    if (!CContainerUI::RemoveChild(control, keep))
        return false;
    if (index == m_selectedIndex) {
        if (m_children.IsEmpty()) {
            m_selectedIndex = -1;
        } else {
            // Page 0 is shown directly, without SelectTab, so neither focus nor "tabselect"
            // follows.
            m_selectedIndex = 0;
            Child(0)->SetVisible(true);
        }
        RequestParentLayout();
    } else if (index < m_selectedIndex) {
        // Example: with page 3 selected, removing page 1 makes it index 2.
        --m_selectedIndex;
    }
    return true;
}

void CTabLayoutUI::RemoveAllChildren()
{
    // Cleared before the base empties the list, so the index never points past it.
    m_selectedIndex = -1;
    CContainerUI::RemoveAllChildren();
    RequestParentLayout();
}

bool CTabLayoutUI::SelectTab(int index, bool notify)
{
    // Out of range covers an empty layout as well.
    if (index < 0 || index >= m_children.GetSize())
        return false;
    if (index == m_selectedIndex)
        return true;
    const int previous = m_selectedIndex;
    m_selectedIndex = index;
    // Every other child is hidden, floating ones included.
    for (int i = 0; i < m_children.GetSize(); ++i) {
        CControlUI* child = Child(i);
        if (i == index) {
            child->SetVisible(true);
            child->SetFocus();
        } else {
            child->SetVisible(false);
        }
    }
    // Needed because SetRect places only the selected page, which has not been laid out yet.
    RequestParentLayout();
    if (m_manager == nullptr)
        return true;
    m_manager->FocusNextTabControl(true);
    if (notify)
        m_manager->RaiseNotification(this, L"tabselect", static_cast<uintptr_t>(index), previous);
    return true;
}

} // namespace SkinUI
