#pragma once

#include "ui/control/Container.h"

namespace SkinUI {

// Stacks its children top to bottom, sharing the height left by fixed-height children among the
// children that stretch. An optional separator strip at the top or bottom edge resizes it by drag.
class CVerticalLayoutUI : public CContainerUI
{
public:
    CVerticalLayoutUI();
    ~CVerticalLayoutUI() override;

    CStringUI GetClassName() const override;
    void* FindInterface(const wchar_t* name) override;
    unsigned GetFlags() const override;
    void SetRect(const RectUI& rect, bool invalidate) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void ProcessEvent(ControlEvent& event) override;
    void PaintAfter(PaintDC dc, const RectUI& paintRect) override;

    // Negative: a strip of that many pixels at the top edge; positive: at the bottom; 0: none.
    int GetSepHeight() const { return m_sepHeight; }
    void SetSepHeight(int height) { m_sepHeight = height; }
    // Immediate mode relays the window out on every move of a drag instead of at its end.
    bool IsSepImmMode() const { return m_sepImmediate; }
    void SetSepImmMode(bool immediate);
    bool IsDraggingSeparator() const { return m_dragging; }

private:
    // The separator strip along the edge of rect.
    RectUI SeparatorRect(const RectUI& rect) const;
    bool StartDrag(const ControlEvent& event);
    void DragTo(PointUI point);
    void EndDrag();
    // The dragged rectangle becomes the item rectangle (and the children follow).
    void ApplyDraggedRect();

    int m_sepHeight = 0;
    bool m_sepImmediate = false;
    bool m_dragging = false;
    // Where the drag started.
    PointUI m_dragPoint;
    RectUI m_dragStartRect;
    RectUI m_dragRect;
};

} // namespace SkinUI
