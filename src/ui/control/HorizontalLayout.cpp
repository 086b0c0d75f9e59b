/*
 * Lays out child controls left to right and lets the user resize the layout itself by dragging a
 * separator strip at one edge. SetRect works in two passes over the in-flow children. The first
 * pass sums the widths that are fixed and counts the children that stretch. The second pass places
 * each child and gives the stretching ones an equal share, while floating children are placed
 * apart and hidden ones are skipped. ProcessEvent drives a drag through StartDrag, DragTo and
 * EndDrag, which share m_dragging, m_dragPoint, m_dragStartRect and m_dragRect; outside immediate
 * mode PaintAfter draws the bar until the drag ends.
 */
#include "ui/control/HorizontalLayout.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "platform/Window.h"
#include "ui/core/UIAttributes.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

namespace {

// True only for a non-null name equal to expected, so a null attribute or interface name matches
// nothing.
bool NameIs(const wchar_t* name, const wchar_t* expected)
{
    return name != nullptr && std::wcscmp(name, expected) == 0;
}

constexpr ColorUI kDragBarColor = 0xAA000000;

} // namespace

CHorizontalLayoutUI::CHorizontalLayoutUI() = default;

CHorizontalLayoutUI::~CHorizontalLayoutUI()
{
    // The manager would otherwise paint a destroyed control after the tree.
    if (m_dragging && !m_sepImmediate && m_manager != nullptr)
        m_manager->RemovePostPaintControl(this);
}

CStringUI CHorizontalLayoutUI::GetClassName() const
{
    return L"HorizontalLayout";
}

void* CHorizontalLayoutUI::FindInterface(const wchar_t* name)
{
    if (NameIs(name, L"HorizontalLayout"))
        return static_cast<CHorizontalLayoutUI*>(this);
    return CContainerUI::FindInterface(name);
}

// FlagSetCursor is reported only while enabled with a separator configured, the same condition
// under which ProcessEvent can answer EventSetCursor itself.
unsigned CHorizontalLayoutUI::GetFlags() const
{
    return IsEnabled() && m_sepWidth != 0 ? static_cast<unsigned>(FlagSetCursor) : 0u;
}

void CHorizontalLayoutUI::SetRect(const RectUI& rect, bool invalidate)
{
    // The own rectangle is stored before GetClientRect is read, so the children are laid out
    // inside the new bounds.
    CControlUI::SetRect(rect, invalidate);
    const RectUI inner = GetClientRect();
    // With no children there is nothing to measure and the scroll bars get a zero content size.
    if (m_children.IsEmpty()) {
        UpdateScrollBars(inner, 0, 0);
        return;
    }
    // The scroll extent is added to the client size, so children are laid out over the whole
    // scrollable area and then shifted back by the scroll offset.
    const SizeUI scrollOffset = GetScrollOffset();
    const SizeUI scrollExtent = GetScrollExtent();
    // Sums over many children and their paddings pass the int range: they are kept in 64 bits.
    const int64_t availableWidth = int64_t{inner.GetWidth()} + scrollExtent.cx;
    const int64_t availableHeight = int64_t{inner.GetHeight()} + scrollExtent.cy;

    // First pass: a child without a fixed width stretches whatever it would measure.
    int adjustables = 0;
    // fixedTotal collects the paddings of every in-flow child plus the widths of those that do not
    // stretch; neededHeight is the tallest child including its vertical padding.
    int64_t fixedTotal = 0;
    int counted = 0;
    int64_t neededHeight = 0;
    for (void* item : m_children) {
        CControlUI* child = static_cast<CControlUI*>(item);
        // Hidden and floating children take no part in the sums; floating ones are placed in the
        // second pass.
        if (!child->IsVisible() || child->IsFloat())
            continue;
        const RectUI padding = child->GetPadding();
        int width = 0;
        int height = 0;
        if (child->GetFixedWidth() == 0) {
            ++adjustables;
            height = child->GetFixedHeight();
        } else {
            const int limitWidth = child->GetFixedWidth();
            const int limitHeight =
                child->GetFixedHeight() >= 1 ? child->GetFixedHeight() : child->GetMaxHeight();
            const SizeUI size =
                child->MeasureSize({SaturatedInt32(std::min<int64_t>(limitWidth, availableWidth)),
                                    SaturatedInt32(std::min<int64_t>(
                                        limitHeight, availableHeight - padding.top - padding.bottom))});
            // A fixed-width child that measures zero wide is counted as stretching too, matching
            // the test in the second pass.
            if (size.cx == 0)
                ++adjustables;
            else
                width = ClampSize(size.cx, child->GetMinWidth(), child->GetMaxWidth());
            height = size.cy;
        }
        // A negative height becomes 0 before the min/max clamp.
        height = ClampSize(std::max(0, height), child->GetMinHeight(), child->GetMaxHeight());
        neededHeight = std::max(neededHeight, int64_t{height} + padding.top + padding.bottom);
        fixedTotal += int64_t{padding.left} + width + padding.right;
        ++counted;
    }
    // Gaps go only between children: three in-flow children add two m_childPadding.
    fixedTotal += int64_t{m_childPadding} * (counted - 1);
    // Equal share per stretching child, truncated: 301 free pixels and 3 stretching children give
    // 100 each, and the last one later receives 101. A negative remainder gives 0.
    const int64_t expand =
        adjustables > 0 ? std::max<int64_t>(0, (availableWidth - fixedTotal) / adjustables) : 0;

    // Second pass: place them left to right; the last stretching child takes what rounding left.
    int64_t x = int64_t{inner.left} - scrollOffset.cx;
    // remaining is the width still free from x onward; fixedRemaining is the fixed widths,
    // paddings and gaps of children not yet placed, which the last stretching child must leave
    // room for.
    int64_t remaining = availableWidth;
    int64_t fixedRemaining = fixedTotal;
    int64_t neededWidth = 0;
    int adjustablesPlaced = 0;
    bool first = true;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        CControlUI* child = Child(i);
        if (!child->IsVisible())
            continue;
        if (child->IsFloat()) {
            PlaceFloatingChild(i);
            continue;
        }
        const RectUI padding = child->GetPadding();
        remaining -= padding.left;
        fixedRemaining -= int64_t{padding.left} + padding.right;
        // The gap in front of this child is no longer ahead; the first child has none.
        if (!first)
            fixedRemaining -= m_childPadding;
        first = false;

        const int limitWidth = child->GetFixedWidth() >= 1 ? child->GetFixedWidth() : child->GetMaxWidth();
        const int limitHeight =
            child->GetFixedHeight() >= 1 ? child->GetFixedHeight() : child->GetMaxHeight();
        const int64_t heightRoom = availableHeight - padding.top - padding.bottom;
        // Each child is measured against the smaller of its own width limit and the width still
        // free.
        const SizeUI size = child->MeasureSize({SaturatedInt32(std::min<int64_t>(limitWidth, remaining)),
                                                SaturatedInt32(std::min<int64_t>(limitHeight, heightRoom))});

        int64_t width = 0;
        if (child->GetFixedWidth() != 0 && size.cx != 0) {
            width = ClampSize(size.cx, child->GetMinWidth(), child->GetMaxWidth());
            fixedRemaining -= width;
        } else {
            ++adjustablesPlaced;
            // Only the last stretching child absorbs the rounding: remaining, less its right
            // padding, less what later fixed children need. In the 301-pixel example with no
            // padding, remaining is 101 when it is reached.
            width = adjustablesPlaced == adjustables
                        ? std::max<int64_t>(0, remaining - padding.right - fixedRemaining)
                        : expand;
            width = ClampSize(width, child->GetMinWidth(), child->GetMaxWidth());
        }

        // Height starts from the maximum height, or the full room when that is 0. It is capped by
        // the fixed or maximum height and by the room, then raised to the minimum height even if
        // that overflows the room.
        int64_t height = child->GetMaxHeight();
        if (height == 0)
            height = heightRoom;
        height = std::min(std::max<int64_t>(0, height), std::min<int64_t>(limitHeight, heightRoom));
        if (height < child->GetMinHeight())
            height = child->GetMinHeight();

        RectUI placed;
        // Value 4 centres the child on the middle of the client area plus half the scroll extent,
        // ignoring vertical padding. Value 8 puts its bottom at the bottom less the bottom
        // padding. Any other value puts its top at the top plus the top padding.
        if (m_childVAlign == 4) {
            const int64_t y = (int64_t{inner.top} + inner.bottom) / 2 + scrollExtent.cy / 2 - scrollOffset.cy;
            // RectUI::Saturated brings the 64-bit coordinates back into int range.
            placed = RectUI::Saturated(x + padding.left, y - height / 2, x + padding.left + width,
                                       y - height / 2 + height);
        } else if (m_childVAlign == 8) {
            const int64_t y = int64_t{inner.bottom} + scrollExtent.cy - scrollOffset.cy;
            placed = RectUI::Saturated(x + padding.left, y - height - padding.bottom,
                                       x + padding.left + width, y - padding.bottom);
        } else {
            const int64_t y = int64_t{inner.top} - scrollOffset.cy;
            placed = RectUI::Saturated(x + padding.left, y + padding.top, x + padding.left + width,
                                       y + padding.top + height);
        }
        child->SetRect(placed, false);

        // x moves past the child, both its paddings and one gap; neededWidth leaves the gaps out,
        // and they are added once when the scroll bars are updated.
        x += width + padding.left + padding.right + m_childPadding;
        neededWidth += width + padding.left + padding.right;
        remaining -= width + padding.right + m_childPadding;
    }
    UpdateScrollBars(inner, SaturatedInt32(neededWidth + int64_t{m_childPadding} * (counted - 1)),
                     SaturatedInt32(neededHeight));
}

void CHorizontalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value)
{
    // Unknown names go to the container, so the attributes shared with other containers still
    // apply.
    if (NameIs(name, L"sepwidth"))
        SetSepWidth(ParsePixels(value));
    else if (NameIs(name, L"sepimm"))
        SetSepImmMode(ParseBool(value));
    else
        CContainerUI::SetAttribute(name, value);
}

void CHorizontalLayoutUI::SetSepImmMode(bool immediate)
{
    if (m_sepImmediate == immediate)
        return;
    // A drag in progress switches between painting a bar and moving the layout itself.
    if (m_dragging && m_manager != nullptr) {
        if (immediate)
            m_manager->RemovePostPaintControl(this);
        else
            m_manager->AddPostPaintControl(this);
    }
    m_sepImmediate = immediate;
}

RectUI CHorizontalLayoutUI::SeparatorRect(const RectUI& rect) const
{
    RectUI strip = rect;
    // A strip of |m_sepWidth| pixels on the left edge for negative values and on the right edge
    // for positive ones, kept inside rect. With rect 0..200, a width of 4 gives 196..200, -4 gives
    // 0..4, and 300 gives the whole rect.
    if (m_sepWidth < 0)
        strip.right = std::min(rect.right, rect.left - m_sepWidth);
    else
        strip.left = std::max(rect.left, rect.right - m_sepWidth);
    return strip;
}

void CHorizontalLayoutUI::ProcessEvent(ControlEvent& event)
{
    // Events are intercepted only when a separator is configured; a press off the strip, or any
    // event the drag does not consume, reaches the container.
    if (m_sepWidth != 0) {
        switch (event.kind) {
        case EventButtonDown:
            if (StartDrag(event))
                return;
            break;
        case EventMouseMove:
            if (m_dragging) {
                DragTo(event.mousePoint);
                return;
            }
            break;
        case EventButtonUp:
            if (m_dragging) {
                EndDrag();
                return;
            }
            break;
        case EventSetCursor:
            if (IsEnabled() && SeparatorRect(m_itemRect).Contains(event.mousePoint)) {
                plat::SetCursor(plat::kIDC_SizeWE);
                return;
            }
            break;
        default:
            break;
        }
    }
    CContainerUI::ProcessEvent(event);
}

bool CHorizontalLayoutUI::StartDrag(const ControlEvent& event)
{
    // A press starts a drag only when enabled and on the strip; false lets the container handle
    // the press instead.
    if (!IsEnabled() || !SeparatorRect(m_itemRect).Contains(event.mousePoint))
        return false;
    m_dragging = true;
    m_dragPoint = event.mousePoint;
    // The starting rectangle is kept so DragTo computes every width from it rather than from the
    // previous move.
    m_dragStartRect = m_itemRect;
    m_dragRect = m_itemRect;
    // Outside immediate mode the control registers for after-painting to show the bar; EndDrag,
    // the destructor and SetSepImmMode take the registration away again.
    if (!m_sepImmediate && m_manager != nullptr)
        m_manager->AddPostPaintControl(this);
    return true;
}

void CHorizontalLayoutUI::DragTo(PointUI point)
{
    // Measured from where the drag started, so a stop at a limit does not drift the edge.
    const int moved = point.x - m_dragPoint.x;
    const int startWidth = m_dragStartRect.GetWidth();
    // A right-edge strip grows when the mouse moves right, a left-edge strip when it moves left.
    // Example: start width 200, m_sepWidth 4 and the mouse 30 pixels right give 230, then clamped
    // to the min and max width.
    const int width =
        ClampSize(m_sepWidth > 0 ? startWidth + moved : startWidth - moved, GetMinWidth(), GetMaxWidth());
    // The edge opposite the strip stays where it was.
    RectUI dragged = m_dragStartRect;
    if (m_sepWidth > 0)
        dragged.right = dragged.left + width;
    else
        dragged.left = dragged.right - width;
    // No change after clamping means nothing to repaint or lay out.
    if (dragged == m_dragRect)
        return;

    // The old strip is taken before m_dragRect moves, so the invalidated area covers where the bar
    // was and where it is now.
    RectUI area = SeparatorRect(m_dragRect);
    m_dragRect = dragged;
    // The new width is stored as the fixed width in both modes, before any relayout is requested.
    m_fixedSize.cx = width;
    if (m_sepImmediate) {
        // Immediate mode resizes the layout now and asks the parent to lay out again on every
        // move.
        ApplyDraggedRect();
        RequestParentLayout();
        return;
    }
    area.Union(area, SeparatorRect(m_dragRect));
    if (m_manager != nullptr)
        m_manager->InvalidateArea(area);
}

void CHorizontalLayoutUI::EndDrag()
{
    // The flag is cleared before the final SetRect so PaintAfter no longer draws the bar.
    m_dragging = false;
    ApplyDraggedRect();
    // Undoes the registration StartDrag made in non-immediate mode.
    if (!m_sepImmediate && m_manager != nullptr)
        m_manager->RemovePostPaintControl(this);
    RequestParentLayout();
}

void CHorizontalLayoutUI::ApplyDraggedRect()
{
    RectUI rect = m_dragRect;
    // For a floating layout the dragged rectangle is shifted by the parent's top-left corner
    // before SetRect.
    if (m_floating && m_parent != nullptr)
        rect.Offset(-m_parent->GetRect().left, -m_parent->GetRect().top);
    // This SetRect is the layout's own, so the children are laid out again inside the new bounds.
    SetRect(rect, true);
}

void CHorizontalLayoutUI::PaintAfter(PaintDC dc, const RectUI& paintRect)
{
    // The base after-paint runs first so the bar lies over it; the bar is drawn only during a
    // non-immediate drag and only where it meets paintRect.
    CContainerUI::PaintAfter(dc, paintRect);
    if (!m_dragging || m_sepImmediate)
        return;
    RectUI bar;
    if (bar.Intersect(SeparatorRect(m_dragRect), paintRect))
        CDrawEngine::FillColor(dc, bar, kDragBarColor);
}

} // namespace SkinUI
