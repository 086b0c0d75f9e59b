/*
 * Keeps an ordered list of child controls and drives them: adding or inserting adopts a child
 * through the manager (or only sets its parent), and removal destroys it at once or queues it with
 * the manager unless the caller keeps it or auto-destroy is off. SetRect gives each visible
 * non-floating child the inner rectangle, clamped to its size limits, and places floating ones
 * from their percent and offset. Painting and hit-testing walk the list in order, so later
 * children paint over earlier ones and, with FindTopFirst, are tested first. Visibility and the
 * manager pass to every child, offsets to the visible ones. Scrolling moves laid-out children by
 * the change in offset, which stays zero in this class.
 */
#include "ui/control/Container.h"

#include <cmath>
#include <cwchar>
#include <vector>

#include "ui/core/UIAttributes.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

namespace {

bool NameIs(const wchar_t* name, const wchar_t* expected)
{
    return name != nullptr && std::wcscmp(name, expected) == 0;
}

// The horizontal scroll step, and the vertical one without a manager.
constexpr int kDefaultScrollLine = 8;

} // namespace

CContainerUI::CContainerUI() = default;

// The flag is cleared first so any disposal during teardown destroys at once instead of queueing
// with the manager; the list is moved out and emptied so the container reports no children while
// they are destroyed. With auto-destroy off the children are left alive.
CContainerUI::~CContainerUI()
{
    m_deferDestroy = false;
    CPtrListUI children = std::move(m_children);
    m_children.Empty();
    if (!m_autoDestroy)
        return;
    for (void* item : children)
        static_cast<CControlUI*>(item)->DestroySelf();
}

// ---- Child list -----------------------------------------------------------------------------------

CControlUI* CContainerUI::ChildAt(int index) const
{
    return Child(index);
}

int CContainerUI::IndexOf(CControlUI* control) const
{
    // Null is answered with -1 without searching the list.
    return control == nullptr ? -1 : m_children.Find(control);
}

bool CContainerUI::MoveChild(CControlUI* control, int index)
{
    // The index must be valid both with and without the child. Example: [A,B,C] with MoveChild(A,
    // 2) removes A to leave [B,C] and inserts at 2 for [B,C,A]; index 3 is refused.
    const int from = IndexOf(control);
    if (from < 0 || index < 0 || index >= m_children.GetSize())
        return false;
    m_children.Remove(from);
    m_children.InsertAt(index, control);
    RequestLayout();
    return true;
}

bool CContainerUI::MoveChildren(CControlUI* start, int count, int newIndex)
{
    const int from = IndexOf(start);
    const int size = m_children.GetSize();
    // The run must lie inside the list and still fit at newIndex once taken out. Example:
    // [A,B,C,D,E] with start B, count 2, newIndex 3 takes out B and C to leave [A,D,E], then
    // inserts them at 3 and 4 for [A,D,E,B,C].
    if (from < 0 || count < 1 || from + count > size || newIndex < 0 || newIndex + count > size)
        return false;
    std::vector<CControlUI*> run;
    run.reserve(count);
    // Removing at from each time takes the next member of the run, since the later children shift
    // down.
    for (int i = 0; i < count; ++i) {
        run.push_back(Child(from));
        m_children.Remove(from);
    }
    // Reinserting at consecutive indexes keeps the run in its old order.
    for (int i = 0; i < count; ++i)
        m_children.InsertAt(newIndex + i, run[i]);
    RequestLayout();
    return true;
}

int CContainerUI::ChildCount() const
{
    return m_children.GetSize();
}

void CContainerUI::AdoptChild(CControlUI* child)
{
    if (m_manager != nullptr) {
        m_manager->AdoptControls(child, this);
        return;
    }
    // Without a manager the child still learns its parent, which floating placement and relative
    // rectangles need.
    child->AttachManager(nullptr, this, false);
}

bool CContainerUI::AddChild(CControlUI* control)
{
    if (control == nullptr)
        return false;
    // The child is adopted before it joins the list; a hidden container skips the relayout and
    // tells the child its parent is hidden instead.
    AdoptChild(control);
    if (IsVisible())
        RequestLayout();
    else
        control->SetParentVisible(false);
    return m_children.Add(control);
}

bool CContainerUI::InsertChild(CControlUI* control, int index)
{
    // An index equal to the size appends.
    if (control == nullptr || index < 0 || index > m_children.GetSize())
        return false;
    AdoptChild(control);
    if (IsVisible())
        RequestLayout();
    else
        control->SetParentVisible(false);
    return m_children.InsertAt(index, control);
}

void CContainerUI::DisposeOfChild(CControlUI* child)
{
    // Deferred only when a manager exists to hold the child; otherwise it is destroyed at once.
    if (m_deferDestroy && m_manager != nullptr)
        m_manager->AddDelayedDelete(child);
    else
        child->DestroySelf();
}

bool CContainerUI::RemoveChild(CControlUI* control, bool keep)
{
    const int index = IndexOf(control);
    if (index < 0)
        return false;
    // The layout is requested while the child is still listed; with keep set or auto-destroy off
    // the removed object stays alive.
    RequestLayout();
    m_children.Remove(index);
    if (!keep && m_autoDestroy)
        DisposeOfChild(control);
    return true;
}

bool CContainerUI::RemoveChildAt(int index, bool keep)
{
    CControlUI* child = Child(index);
    return child != nullptr && RemoveChild(child, keep);
}

void CContainerUI::RemoveAllChildren()
{
    // Moved out and emptied first so each disposal sees an empty list.
    CPtrListUI children = std::move(m_children);
    m_children.Empty();
    if (m_autoDestroy) {
        for (void* item : children)
            DisposeOfChild(static_cast<CControlUI*>(item));
    }
    RequestLayout();
}

// ---- Control operations ---------------------------------------------------------------------------

CStringUI CContainerUI::GetClassName() const
{
    return L"Container";
}

void* CContainerUI::FindInterface(const wchar_t* name)
{
    // IContainer answers with the interface subobject, whose address can differ from this under
    // multiple inheritance, so the caller must cast the pointer back to the type it asked for.
    if (NameIs(name, L"IContainer"))
        return static_cast<IContainerUI*>(this);
    if (NameIs(name, L"Container"))
        return static_cast<CContainerUI*>(this);
    return CControlUI::FindInterface(name);
}

void CContainerUI::AttachManager(CWindowManagerUI* manager, CControlUI* parent, bool init)
{
    // Children are attached with this container as their parent before the container itself
    // attaches.
    for (void* item : m_children)
        static_cast<CControlUI*>(item)->AttachManager(manager, this, init);
    CControlUI::AttachManager(manager, parent, init);
}

RectUI CContainerUI::GetClientRect() const
{
    RectUI inner = m_itemRect;
    inner.Deflate(m_inset);
    return inner;
}

void CContainerUI::SetRect(const RectUI& rect, bool invalidate)
{
    CControlUI::SetRect(rect, invalidate);
    if (m_children.IsEmpty())
        return;
    // Every visible non-floating child gets the same inner rectangle, shifted back by the scroll
    // offset and widened by the extent, then sized from its top-left within its limits. Example:
    // item (0,0,200,100) with an inset of 10 on each side gives (10,10,190,90); a child with
    // minimum 0 and maximum width 150 gets (10,10,160,90).
    RectUI inner = GetClientRect();
    const SizeUI offset = GetScrollOffset();
    const SizeUI extent = GetScrollExtent();
    inner.Offset(-offset.cx, -offset.cy);
    inner.right += extent.cx;
    inner.bottom += extent.cy;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        CControlUI* child = Child(i);
        if (!child->IsVisible())
            continue;
        if (child->IsFloat()) {
            PlaceFloatingChild(i);
            continue;
        }
        const int width = ClampSize(inner.GetWidth(), child->GetMinWidth(), child->GetMaxWidth());
        const int height = ClampSize(inner.GetHeight(), child->GetMinHeight(), child->GetMaxHeight());
        // The corners are summed in 64 bits before Saturated builds the rectangle, so a large left
        // plus width does not wrap.
        child->SetRect(RectUI::Saturated(inner.left, inner.top, int64_t{inner.left} + width,
                                         int64_t{inner.top} + height),
                       false);
    }
}

void CContainerUI::Offset(int dx, int dy, bool invalidate)
{
    CControlUI::Offset(dx, dy, invalidate);
    for (void* item : m_children) {
        CControlUI* child = static_cast<CControlUI*>(item);
        // Hidden children are not moved here.
        if (child->IsVisible())
            child->Offset(dx, dy, false);
    }
}

void CContainerUI::SetVisible(bool visible)
{
    // An unchanged flag returns before the children hear anything; they receive the combined
    // visibility, not only this flag.
    if (m_visible == visible)
        return;
    CControlUI::SetVisible(visible);
    const bool shown = IsVisible();
    for (void* item : m_children)
        static_cast<CControlUI*>(item)->SetParentVisible(shown);
}

void CContainerUI::SetParentVisible(bool visible)
{
    CControlUI::SetParentVisible(visible);
    // The combined value is passed down so a grandchild learns of a hidden ancestor.
    const bool shown = IsVisible();
    for (void* item : m_children)
        static_cast<CControlUI*>(item)->SetParentVisible(shown);
}

void CContainerUI::SetMouseEnabled(bool enabled)
{
    CControlUI::SetMouseEnabled(enabled);
}

CControlUI* CContainerUI::FindControl(FindControlProc proc, void* data, uint32_t flags)
{
    // The filters run in order: visibility, enabled state, the point inside the item rectangle,
    // then the update test, where a non-null answer from proc for this container skips the whole
    // subtree.
    const bool hitTest = (flags & FindHitTest) != 0;
    if ((flags & FindVisible) != 0 && !IsVisible())
        return nullptr;
    if ((flags & FindEnabled) != 0 && !IsEnabled())
        return nullptr;
    if (hitTest && (data == nullptr || !m_itemRect.Contains(HitPoint(data))))
        return nullptr;
    if ((flags & FindUpdateTest) != 0 && proc(this, data) != nullptr)
        return nullptr;

    // During hit tests the container itself needs mouse enabling and its children need
    // m_childrenGetMouse; other searches test both regardless.
    const bool selfTestable = !hitTest || IsMouseEnabled();
    const bool childrenTestable = !hitTest || m_childrenGetMouse;
    if ((flags & FindMeFirst) != 0 && selfTestable) {
        if (CControlUI* found = proc(this, data))
            return found;
    }
    // The overlay is searched before any child.
    if (m_overlay != nullptr && childrenTestable) {
        if (CControlUI* found = m_overlay->FindControl(proc, data, flags))
            return found;
    }
    if (childrenTestable) {
        const RectUI inner = GetClientRect();
        const bool topFirst = (flags & FindTopFirst) != 0;
        const int count = m_children.GetSize();
        // With FindTopFirst the walk starts at the last child, the one painted on top; the second
        // bound stops the walk once n reaches the list's current size.
        for (int n = 0; n < count && n < m_children.GetSize(); ++n) {
            CControlUI* found = Child(topFirst ? count - 1 - n : n)->FindControl(proc, data, flags);
            if (found == nullptr)
                continue;
            // The inset and scroll bars belong to the container: a point there never reaches a
            // laid-out child, only a floating one.
            if (hitTest && !found->IsFloat() && !inner.Contains(HitPoint(data)))
                continue;
            return found;
        }
    }
    // Without FindMeFirst the container is tried last, so any child found wins over it.
    if ((flags & FindMeFirst) == 0 && selfTestable)
        return proc(this, data);
    return nullptr;
}

void CContainerUI::ProcessEvent(ControlEvent& event)
{
    // Mouse events on a container that ignores the mouse go to its parent, or to the base handling
    // when it has none.
    if (IsMouseEvent(event.kind) && !IsMouseEnabled()) {
        if (m_parent != nullptr)
            m_parent->ProcessEvent(event);
        else
            CControlUI::ProcessEvent(event);
        return;
    }
    // Focus changes only set the flag and go no further.
    if (event.kind == EventSetFocus || event.kind == EventKillFocus) {
        m_focused = event.kind == EventSetFocus;
        return;
    }
    // Keys and the wheel scroll only through visible, enabled scroll bars, which this system's
    // containers never have; they go on like every other event.
    CControlUI::ProcessEvent(event);
}

void CContainerUI::SetAttribute(const wchar_t* name, const wchar_t* value)
{
    if (NameIs(name, L"inset")) {
        SetInset(ParseRect(value));
    } else if (NameIs(name, L"childpadding")) {
        SetChildPadding(ParsePixels(value));
    } else if (NameIs(name, L"childalign")) {
        // Unknown values leave the alignment unchanged.
        if (NameIs(value, L"left"))
            m_childAlign = 0;
        else if (NameIs(value, L"center"))
            m_childAlign = 1;
        else if (NameIs(value, L"right"))
            m_childAlign = 2;
    } else if (NameIs(name, L"childvalign")) {
        // The vertical codes are 0, 4 and 8, not 0 to 2.
        if (NameIs(value, L"top"))
            m_childVAlign = 0;
        else if (NameIs(value, L"vcenter"))
            m_childVAlign = 4;
        else if (NameIs(value, L"bottom"))
            m_childVAlign = 8;
    } else if (NameIs(name, L"mousechild")) {
        SetChildrenGetMouse(ParseBool(value));
    } else if (NameIs(name, L"vscrollbar")) {
        // Each bar attribute keeps the other bar's current state, judged by whether its pointer is
        // set.
        EnableScrollBars(ParseBool(value), GetHScrollBar() != nullptr);
    } else if (NameIs(name, L"hscrollbar")) {
        EnableScrollBars(GetVScrollBar() != nullptr, ParseBool(value));
    } else if (NameIs(name, L"vscrollbarstyle")) {
        // A style attribute switches its bar on.
        EnableScrollBars(true, GetHScrollBar() != nullptr);
    } else if (NameIs(name, L"hscrollbarstyle")) {
        EnableScrollBars(GetVScrollBar() != nullptr, true);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

bool CContainerUI::PaintSelf(PaintDC dc, const RectUI& paintRect, CControlUI* stopControl)
{
    // Returning false means the stop control was reached and painting must end; true means go on.
    // Nothing is painted when the paint rectangle misses the item rectangle.
    RectUI area;
    if (!area.Intersect(paintRect, m_itemRect))
        return true;
    // The container's own clip is set before its background and children paint.
    ClipState containerClip = CDrawEngine::ClipToRect(dc, area);
    if (!CControlUI::PaintSelf(dc, paintRect, stopControl))
        return false;
    if (m_children.IsEmpty())
        return true;

    const RectUI inner = GetClientRect();
    RectUI innerPaint;
    if (!innerPaint.Intersect(paintRect, inner)) {
        // Only floating children can reach into the inset.
        for (void* item : m_children) {
            CControlUI* child = static_cast<CControlUI*>(item);
            if (child == stopControl)
                return false;
            if (!child->IsVisible() || !child->GetRect().Intersects(paintRect) || !child->IsFloat())
                continue;
            if (child->GetRect().Intersects(m_itemRect) && !child->Paint(dc, paintRect, stopControl))
                return false;
        }
        return true;
    }

    ClipState innerClip = CDrawEngine::ClipToRect(dc, innerPaint);
    // Children paint in list order, so later children cover earlier ones; reaching the stop
    // control returns false before it draws.
    for (void* item : m_children) {
        CControlUI* child = static_cast<CControlUI*>(item);
        if (child == stopControl)
            return false;
        if (!child->IsVisible() || !child->GetRect().Intersects(paintRect))
            continue;
        if (child->IsFloat()) {
            if (!child->GetRect().Intersects(m_itemRect))
                continue;
            // A floating child may paint over the inset, so only the container's own clip holds.
            innerClip.Restore();
            const bool goOn = child->Paint(dc, paintRect, stopControl);
            // The inner clip is set again whether or not the child asked to stop.
            innerClip = CDrawEngine::ClipToRect(dc, innerPaint);
            if (!goOn)
                return false;
            continue;
        }
        // A laid-out child is painted only when it meets the inner rectangle.
        if (child->GetRect().Intersects(inner) && !child->Paint(dc, paintRect, stopControl))
            return false;
    }
    return true;
}

// ---- Container operations -------------------------------------------------------------------------

RectUI CContainerUI::GetInset() const
{
    return m_inset;
}

void CContainerUI::SetInset(const RectUI& inset)
{
    m_inset = inset;
    RequestLayout();
}

int CContainerUI::GetChildPadding() const
{
    return m_childPadding;
}

void CContainerUI::SetChildPadding(int padding)
{
    // Example: -5 stores 0.
    m_childPadding = padding < 0 ? 0 : padding;
    RequestLayout();
}

int CContainerUI::GetChildAlign() const
{
    return m_childAlign;
}

void CContainerUI::SetChildAlign(int align)
{
    m_childAlign = align;
    RequestLayout();
}

int CContainerUI::GetChildVAlign() const
{
    return m_childVAlign;
}

void CContainerUI::SetChildVAlign(int align)
{
    m_childVAlign = align;
    RequestLayout();
}

bool CContainerUI::AutoDestroysChildren() const
{
    return m_autoDestroy;
}

void CContainerUI::SetAutoDestroyChildren(bool autoDestroy)
{
    // Unlike the layout setters, these flags request no relayout.
    m_autoDestroy = autoDestroy;
}

bool CContainerUI::DefersDestroy() const
{
    return m_deferDestroy;
}

void CContainerUI::SetDeferDestroy(bool defer)
{
    m_deferDestroy = defer;
}

bool CContainerUI::ChildrenGetMouse() const
{
    return m_childrenGetMouse;
}

void CContainerUI::SetChildrenGetMouse(bool enabled)
{
    m_childrenGetMouse = enabled;
}

int CContainerUI::FindSelectableChild(int index, bool forward) const
{
    const int count = m_children.GetSize();
    const int step = forward ? 1 : -1;
    // The start is clamped only at the end the walk leaves: forward, -3 starts at 0; backward with
    // 5 children, 9 starts at 4. Forward from the count or beyond, or backward from a negative
    // index, returns -1 at once. Only children answering IListItem count.
    int i = forward ? (index < 0 ? 0 : index) : (index >= count ? count - 1 : index);
    for (; i >= 0 && i < count; i += step) {
        CControlUI* child = Child(i);
        if (child->FindInterface(L"IListItem") != nullptr && child->IsVisible() && child->IsEnabled())
            return i;
    }
    return -1;
}

SizeUI CContainerUI::GetScrollOffset() const
{
    // The offset and extent live in the scroll bars; a container without them never scrolls.
    return {};
}

SizeUI CContainerUI::GetScrollExtent() const
{
    return {};
}

void CContainerUI::SetScrollOffset(const SizeUI& offset)
{
    const SizeUI extent = GetScrollExtent();
    const SizeUI old = GetScrollOffset();
    // Each axis is clamped to 0 through the extent, and a negative extent clamps to 0. Example:
    // extent (0,300), old offset (0,0), asking (0,120) moves each visible laid-out child up by
    // 120, while asking (0,-50) clamps to 0 and returns at once. With this class's zero offset and
    // extent every request ends there.
    const SizeUI wanted{ClampSize(offset.cx, 0, extent.cx), ClampSize(offset.cy, 0, extent.cy)};
    const int dx = wanted.cx - old.cx;
    const int dy = wanted.cy - old.cy;
    if (dx == 0 && dy == 0)
        return;
    // Floating children keep their place.
    for (void* item : m_children) {
        CControlUI* child = static_cast<CControlUI*>(item);
        if (child->IsVisible() && !child->IsFloat())
            child->Offset(-dx, -dy, false);
    }
    Invalidate();
}

int CContainerUI::VerticalScrollLine() const
{
    if (m_manager == nullptr)
        return kDefaultScrollLine;
    const FontRecord* font = m_manager->DefaultFontRecord();
    // Example: a default font 16 pixels high gives a step of 24; a manager without a default font
    // gives 8.
    return (font != nullptr ? font->metrics.height : 0) + kDefaultScrollLine;
}

void CContainerUI::ScrollLineUp()
{
    const SizeUI offset = GetScrollOffset();
    SetScrollOffset({offset.cx, offset.cy - VerticalScrollLine()});
}

void CContainerUI::ScrollLineDown()
{
    const SizeUI offset = GetScrollOffset();
    SetScrollOffset({offset.cx, offset.cy + VerticalScrollLine()});
}

void CContainerUI::ScrollPageUp()
{
    const SizeUI offset = GetScrollOffset();
    // A page is the inner rectangle's height.
    SetScrollOffset({offset.cx, offset.cy - GetClientRect().GetHeight()});
}

void CContainerUI::ScrollPageDown()
{
    const SizeUI offset = GetScrollOffset();
    SetScrollOffset({offset.cx, offset.cy + GetClientRect().GetHeight()});
}

void CContainerUI::ScrollToTop()
{
    SetScrollOffset({GetScrollOffset().cx, 0});
}

void CContainerUI::ScrollToBottom()
{
    // The extent is the largest offset, so this scrolls to the end.
    SetScrollOffset({GetScrollOffset().cx, GetScrollExtent().cy});
}

void CContainerUI::ScrollLineLeft()
{
    const SizeUI offset = GetScrollOffset();
    SetScrollOffset({offset.cx - kDefaultScrollLine, offset.cy});
}

void CContainerUI::ScrollLineRight()
{
    const SizeUI offset = GetScrollOffset();
    SetScrollOffset({offset.cx + kDefaultScrollLine, offset.cy});
}

void CContainerUI::ScrollPageLeft()
{
    const SizeUI offset = GetScrollOffset();
    // Horizontal pages use the inner width.
    SetScrollOffset({offset.cx - GetClientRect().GetWidth(), offset.cy});
}

void CContainerUI::ScrollPageRight()
{
    const SizeUI offset = GetScrollOffset();
    SetScrollOffset({offset.cx + GetClientRect().GetWidth(), offset.cy});
}

void CContainerUI::ScrollToLeft()
{
    SetScrollOffset({0, GetScrollOffset().cy});
}

void CContainerUI::ScrollToRight()
{
    SetScrollOffset({GetScrollExtent().cx, GetScrollOffset().cy});
}

void CContainerUI::EnableScrollBars(bool vertical, bool horizontal)
{
    // This system has no scroll bar class, so no bar is created; the request still relays out.
    RequestLayout();
}

CScrollBarUI* CContainerUI::GetVScrollBar() const
{
    return m_verticalScrollBar;
}

CScrollBarUI* CContainerUI::GetHScrollBar() const
{
    return m_horizontalScrollBar;
}

void CContainerUI::PlaceFloatingChild(int index)
{
    CControlUI* child = Child(index);
    // Absent, hidden or laid-out children are left alone.
    if (child == nullptr || !child->IsVisible() || !child->IsFloat())
        return;
    const int width = GetWidth();
    const int height = GetHeight();
    const SizeUI offset = child->GetFloatOffset();
    const FloatPercent percent = child->GetFloatPercent();
    // Computed in doubles: a wide parent times a large fraction is past the int range.
    const double w = width;
    const double h = height;
    // Each edge is the percent of this container's size, truncated, plus the offset; right and
    // bottom add the fixed size. Example: width 400, height 200, percent (0.5,0,0.5,0), offset
    // (10,20) and fixed size 100 by 30 give (210,20,310,50).
    const RectUI rect{
        SaturatedInt32FromDouble(std::trunc(w * percent.left) + offset.cx),
        SaturatedInt32FromDouble(std::trunc(h * percent.top) + offset.cy),
        SaturatedInt32FromDouble(std::trunc(w * percent.right) + offset.cx + child->GetFixedWidth()),
        SaturatedInt32FromDouble(std::trunc(h * percent.bottom) + offset.cy + child->GetFixedHeight()),
    };
    child->SetRect(rect, false);
}

void CContainerUI::UpdateScrollBars(const RectUI& inner, int neededWidth, int neededHeight)
{
    // Nothing to show, hide or size without scroll bars.
}

} // namespace SkinUI
