#pragma once

#include <cstdint>

#include "ui/control/Control.h"
#include "ui/core/UIGeometry.h"
#include "ui/core/UIPtrList.h"
#include "ui/core/UIString.h"

namespace SkinUI {

class CScrollBarUI;

// The child list of a container, as the layout builder and the application reach it through
// FindInterface("IContainer").
class IContainerUI
{
public:
    // Null when the index is out of range.
    virtual CControlUI* ChildAt(int index) const = 0;
    // -1 when the control is not a child.
    virtual int IndexOf(CControlUI* control) const = 0;
    // The index counts in the list without the moved child.
    virtual bool MoveChild(CControlUI* control, int index) = 0;
    // Moves count children starting at start; newIndex counts in the list without the run.
    virtual bool MoveChildren(CControlUI* start, int count, int newIndex) = 0;
    virtual int ChildCount() const = 0;
    // The container takes ownership.
    virtual bool AddChild(CControlUI* control) = 0;
    virtual bool InsertChild(CControlUI* control, int index) = 0;
    // Unless keep is set (or auto-destroy is off) the child is destroyed, later through the
    // manager when deferred destroy is on.
    virtual bool RemoveChild(CControlUI* control, bool keep = false) = 0;
    virtual bool RemoveChildAt(int index, bool keep = false) = 0;
    virtual void RemoveAllChildren() = 0;

protected:
    IContainerUI() = default;
    ~IContainerUI() = default;
};

// The base of every container: owns its children, stacks every non-floating child over its inner
// rectangle, places floating children, and paints, hit-tests and passes visibility on to them.
class CContainerUI : public CControlUI, public IContainerUI
{
public:
    CContainerUI();
    ~CContainerUI() override;

    // ---- Container operations ------------------------------------------------------------------

    CControlUI* ChildAt(int index) const override;
    int IndexOf(CControlUI* control) const override;
    bool MoveChild(CControlUI* control, int index) override;
    bool MoveChildren(CControlUI* start, int count, int newIndex) override;
    int ChildCount() const override;
    bool AddChild(CControlUI* control) override;
    bool InsertChild(CControlUI* control, int index) override;
    bool RemoveChild(CControlUI* control, bool keep = false) override;
    bool RemoveChildAt(int index, bool keep = false) override;
    void RemoveAllChildren() override;

    // ---- Control operations overridden -----------------------------------------------------------

    CStringUI GetClassName() const override;
    void* FindInterface(const wchar_t* name) override;
    void AttachManager(CWindowManagerUI* manager, CControlUI* parent, bool init) override;
    // The inner rectangle: the item rectangle less the inset and the visible scroll bars.
    RectUI GetClientRect() const override;
    void SetRect(const RectUI& rect, bool invalidate) override;
    void Offset(int dx, int dy, bool invalidate) override;
    void SetVisible(bool visible) override;
    void SetParentVisible(bool visible) override;
    void SetMouseEnabled(bool enabled) override;
    CControlUI* FindControl(FindControlProc proc, void* data, uint32_t flags) override;
    void ProcessEvent(ControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    bool PaintSelf(PaintDC dc, const RectUI& paintRect, CControlUI* stopControl) override;

    // ---- Operations every container adds, in their fixed order ----------------------------------

    virtual RectUI GetInset() const;
    virtual void SetInset(const RectUI& inset);
    virtual int GetChildPadding() const;
    // Negative values become 0.
    virtual void SetChildPadding(int padding);
    // 0 left, 1 centre, 2 right (children of a vertical layout).
    virtual int GetChildAlign() const;
    virtual void SetChildAlign(int align);
    // 0 top, 4 centre, 8 bottom (children of a horizontal layout).
    virtual int GetChildVAlign() const;
    virtual void SetChildVAlign(int align);
    virtual bool AutoDestroysChildren() const;
    virtual void SetAutoDestroyChildren(bool autoDestroy);
    virtual bool DefersDestroy() const;
    virtual void SetDeferDestroy(bool defer);
    virtual bool ChildrenGetMouse() const;
    virtual void SetChildrenGetMouse(bool enabled);
    // The index of the next visible, enabled list item at or after (or at or before) index; -1 if
    // there is none.
    virtual int FindSelectableChild(int index, bool forward) const;
    virtual SizeUI GetScrollOffset() const;
    virtual SizeUI GetScrollExtent() const;
    virtual void SetScrollOffset(const SizeUI& offset);
    virtual void ScrollLineUp();
    virtual void ScrollLineDown();
    virtual void ScrollPageUp();
    virtual void ScrollPageDown();
    virtual void ScrollToTop();
    virtual void ScrollToBottom();
    virtual void ScrollLineLeft();
    virtual void ScrollLineRight();
    virtual void ScrollPageLeft();
    virtual void ScrollPageRight();
    virtual void ScrollToLeft();
    virtual void ScrollToRight();
    virtual void EnableScrollBars(bool vertical, bool horizontal);
    virtual CScrollBarUI* GetVScrollBar() const;
    virtual CScrollBarUI* GetHScrollBar() const;
    // Places the floating child at index from its float offset, fixed size and float percent.
    virtual void PlaceFloatingChild(int index);
    virtual void UpdateScrollBars(const RectUI& inner, int neededWidth, int neededHeight);

protected:
    CControlUI* Child(int index) const { return static_cast<CControlUI*>(m_children.GetAt(index)); }
    // Removed from the list already: destroyed now, or later through the manager.
    void DisposeOfChild(CControlUI* child);
    // The child is attached to this container, initialised and registered by name.
    void AdoptChild(CControlUI* child);
    // The vertical scroll step: the default font's height and 8 more, or 8 without a manager.
    int VerticalScrollLine() const;
    // Raised to minimum, then cut to maximum (so a minimum above the maximum wins).
    static int ClampSize(int value, int minimum, int maximum)
    {
        if (value < minimum)
            value = minimum;
        return value > maximum && maximum >= minimum ? maximum : value;
    }
    static int64_t ClampSize(int64_t value, int minimum, int maximum)
    {
        if (value < minimum)
            value = minimum;
        return value > maximum && maximum >= minimum ? maximum : value;
    }
    // The point a hit-testing FindControl carries in its data.
    static PointUI HitPoint(const void* data) { return *static_cast<const PointUI*>(data); }

    // Owned unless auto-destroy is off.
    CPtrListUI m_children;
    RectUI m_inset;
    int m_childPadding = 0;
    int m_childAlign = 0;
    int m_childVAlign = 0;
    bool m_autoDestroy = true;
    bool m_deferDestroy = true;
    bool m_childrenGetMouse = true;
    // Stops UpdateScrollBars from re-entering through the layout it triggers.
    bool m_inScrollProcessing = false;
    // Owned; this system has no scroll bar class, so both stay null.
    CScrollBarUI* m_verticalScrollBar = nullptr;
    CScrollBarUI* m_horizontalScrollBar = nullptr;
};

} // namespace SkinUI
