#pragma once

#include "ui/control/Container.h"

namespace SkinUI {

// Shows exactly one of its children, the selected page, over its inner rectangle.
class CTabLayoutUI : public CContainerUI
{
public:
    CTabLayoutUI();

    CStringUI GetClassName() const override;
    void* FindInterface(const wchar_t* name) override;
    void SetRect(const RectUI& rect, bool invalidate) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    // The first visible child added while nothing is selected becomes the selected page; every
    // other added child is hidden.
    bool AddChild(CControlUI* control) override;
    bool InsertChild(CControlUI* control, int index) override;
    // Removing the selected page selects page 0.
    bool RemoveChild(CControlUI* control, bool keep = false) override;
    void RemoveAllChildren() override;

    // Shows the page at index, gives it the focus, moves the focus on to the next tab stop and
    // raises "tabselect" (wParam the new index, lParam the old one) when notify is set. False for an
    // index out of range; true without doing anything for the page already selected.
    bool SelectTab(int index, bool notify = true);
    // -1 when nothing is selected.
    int GetSelectedIndex() const { return m_selectedIndex; }

private:
    int m_selectedIndex = -1;
};

} // namespace SkinUI
