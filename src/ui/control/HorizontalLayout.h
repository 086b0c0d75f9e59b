#pragma once

#include "ui/control/Container.h"

namespace SkinUI {

// Stacks its children left to right, sharing the width left by fixed-width children among the
// children that stretch. An optional separator strip at the left or right edge resizes it by drag.
class CHorizontalLayoutUI : public CContainerUI
{
public:
    CHorizontalLayoutUI();
    ~CHorizontalLayoutUI() override;

    CStringUI GetClassName() const override;
    void* FindInterface(const wchar_t* name) override;
    unsigned GetFlags() const override;
    void SetRect(const RectUI& rect, bool invalidate) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void ProcessEvent(ControlEvent& event) override;
    void PaintAfter(PaintDC dc, const RectUI& paintRect) override;

    // Negative: a strip of that many pixels at the left edge; positive: at the right; 0: none.
    int GetSepWidth() const { return m_sepWidth; }
    void SetSepWidth(int width) { m_sepWidth = width; }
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

    int m_sepWidth = 0;
    bool m_sepImmediate = false;
    bool m_dragging = false;
    // Where the drag started.
    PointUI m_dragPoint;
    RectUI m_dragStartRect;
    RectUI m_dragRect;
};

} // namespace SkinUI
