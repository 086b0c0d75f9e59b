/*
 * Lays out its children in two passes and, when a separator strip is set, lets the user drag it to
 * resize the layout. The first pass of SetRect measures the visible children that are not
 * floating, sums the fixed heights, paddings and gaps, and divides the height left over among the
 * children that stretch. The second pass places the children downward from the scrolled top,
 * aligned by m_childAlign, then sizes the scroll bars from the space the children needed. A drag
 * runs StartDrag, DragTo and EndDrag on button down, mouse move and button up. In immediate mode
 * each move resizes and relays out at once; otherwise the layout is a post-paint control whose
 * PaintAfter draws a bar at the dragged edge until the drag ends.
 */
#include "ui/control/VerticalLayout.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "platform/Window.h"
#include "ui/core/UIAttributes.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

namespace {

bool NameIs(const wchar_t* name, const wchar_t* expected)
{
    return name != nullptr && std::wcscmp(name, expected) == 0;
}

// Fill colour of the bar drawn over the dragged strip outside immediate mode.
constexpr ColorUI kDragBarColor = 0xAA000000;

} // namespace

CVerticalLayoutUI::CVerticalLayoutUI() = default;

// The post-paint registration exists only while a drag outside immediate mode is in progress, the
// same condition checked here.
CVerticalLayoutUI::~CVerticalLayoutUI()
{
    // The manager would otherwise paint a destroyed control after the tree.
    if (m_dragging && !m_sepImmediate && m_manager != nullptr)
        m_manager->RemovePostPaintControl(this);
}

CStringUI CVerticalLayoutUI::GetClassName() const
{
    return L"VerticalLayout";
}

void* CVerticalLayoutUI::FindInterface(const wchar_t* name)
{
    if (NameIs(name, L"VerticalLayout"))
        return static_cast<CVerticalLayoutUI*>(this);
    return CContainerUI::FindInterface(name);
}

unsigned CVerticalLayoutUI::GetFlags() const
{
    return IsEnabled() && m_sepHeight != 0 ? static_cast<unsigned>(FlagSetCursor) : 0u;
}

void CVerticalLayoutUI::SetRect(const RectUI& rect, bool invalidate)
{
    CControlUI::SetRect(rect, invalidate);
    const RectUI inner = GetClientRect();
    // No children: the scroll bars are sized for zero content.
    if (m_children.IsEmpty()) {
        UpdateScrollBars(inner, 0, 0);
        return;
    }
    const SizeUI scrollOffset = GetScrollOffset();
    const SizeUI scrollExtent = GetScrollExtent();
    // Sums over many children and their paddings pass the int range: they are kept in 64 bits.
    const int64_t availableWidth = int64_t{inner.GetWidth()} + scrollExtent.cx;
    const int64_t availableHeight = int64_t{inner.GetHeight()} + scrollExtent.cy;

    // First pass: what the fixed-height children take, and how many children stretch.
    int adjustables = 0;
    int64_t fixedTotal = 0;
    int counted = 0;
    int64_t neededWidth = 0;
    for (void* item : m_children) {
        CControlUI* child = static_cast<CControlUI*>(item);
        if (!child->IsVisible() || child->IsFloat())
            continue;
        const RectUI padding = child->GetPadding();
        // A fixed width of at least 1 caps the measure; otherwise the maximum width does.
        const int limitWidth = child->GetFixedWidth() >= 1 ? child->GetFixedWidth() : child->GetMaxWidth();
        const int limitHeight =
            child->GetFixedHeight() >= 1 ? child->GetFixedHeight() : child->GetMaxHeight();
        SizeUI size = child->MeasureSize(
            {SaturatedInt32(std::min<int64_t>(limitWidth, availableWidth - padding.left - padding.right)),
             SaturatedInt32(std::min<int64_t>(limitHeight, availableHeight))});
        // A measured height of 0 marks a child that stretches; it adds only its paddings to
        // fixedTotal.
        if (size.cy == 0)
            ++adjustables;
        else
            size.cy = ClampSize(size.cy, child->GetMinHeight(), child->GetMaxHeight());
        const int64_t width = ClampSize(std::max(0, size.cx), child->GetMinWidth(), child->GetMaxWidth());
        neededWidth = std::max(neededWidth, width + padding.left + padding.right);
        fixedTotal += int64_t{padding.top} + size.cy + padding.bottom;
        ++counted;
    }
    // One child gap between each pair of counted children.
    fixedTotal += int64_t{m_childPadding} * (counted - 1);
    // Example: available 300, gap 10, stretching A and B with a fixed C of 50 and no paddings:
    // fixedTotal is 50 + 20 = 70, and each stretching child gets (300 - 70) / 2 = 115.
    const int64_t expand =
        adjustables > 0 ? std::max<int64_t>(0, (availableHeight - fixedTotal) / adjustables) : 0;

    // Second pass: place them top to bottom; the last stretching child takes what rounding left.
    int64_t y = int64_t{inner.top} - scrollOffset.cy;
    // remaining is the height still free from the current child's top; fixedRemaining is what the
    // fixed children, paddings and gaps after it still need.
    int64_t remaining = availableHeight;
    int64_t fixedRemaining = fixedTotal;
    int64_t neededHeight = 0;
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
        remaining -= padding.top;
        fixedRemaining -= int64_t{padding.top} + padding.bottom;
        if (!first)
            fixedRemaining -= m_childPadding;
        first = false;

        const int limitWidth = child->GetFixedWidth() >= 1 ? child->GetFixedWidth() : child->GetMaxWidth();
        const int limitHeight =
            child->GetFixedHeight() >= 1 ? child->GetFixedHeight() : child->GetMaxHeight();
        const int64_t widthRoom = availableWidth - padding.left - padding.right;
        // Unlike the first pass, this measure is capped by the height still remaining.
        const SizeUI size = child->MeasureSize({SaturatedInt32(std::min<int64_t>(limitWidth, widthRoom)),
                                                SaturatedInt32(std::min<int64_t>(limitHeight, remaining))});

        int64_t height = 0;
        if (size.cy == 0) {
            ++adjustablesPlaced;
            // The last stretching child takes what is left after its bottom padding and what
            // follows. Example with available 301 and the order A, C, B: A gets 115, C gets 50,
            // and B gets 301 - 125 - 60 = 116, taking the rounding remainder.
            height = adjustablesPlaced == adjustables
                         ? std::max<int64_t>(0, remaining - padding.bottom - fixedRemaining)
                         : expand;
            height = ClampSize(height, child->GetMinHeight(), child->GetMaxHeight());
        } else {
            height = ClampSize(size.cy, child->GetMinHeight(), child->GetMaxHeight());
            fixedRemaining -= height;
        }

        // A maximum width of 0 means the full room; the width is then kept within the fixed or
        // maximum limit and the room, but the minimum width wins over both.
        int64_t width = child->GetMaxWidth();
        if (width == 0)
            width = widthRoom;
        width = std::min(std::max<int64_t>(0, width), std::min<int64_t>(limitWidth, widthRoom));
        if (width < child->GetMinWidth())
            width = child->GetMinWidth();

        RectUI placed;
        if (m_childAlign == 1) {
            // Centred: the middle of the inner rectangle is moved by half the scroll extent, and
            // horizontal paddings are ignored.
            const int64_t x = (int64_t{inner.left} + inner.right) / 2 + scrollExtent.cx / 2 - scrollOffset.cx;
            placed = RectUI::Saturated(x - width / 2, y + padding.top, x - width / 2 + width,
                                       y + padding.top + height);
        } else if (m_childAlign == 2) {
            // Aligned right: the right edge of the scrolled content, less the right padding.
            const int64_t x = int64_t{inner.right} + scrollExtent.cx - scrollOffset.cx;
            placed = RectUI::Saturated(x - width - padding.right, y + padding.top, x - padding.right,
                                       y + padding.top + height);
        } else {
            const int64_t x = int64_t{inner.left} - scrollOffset.cx;
            placed = RectUI::Saturated(x + padding.left, y + padding.top, x + padding.left + width,
                                       y + padding.top + height);
        }
        child->SetRect(placed, false);

        y += height + padding.top + padding.bottom + m_childPadding;
        // Gaps are left out here and added once when the scroll bars are updated.
        neededHeight += height + padding.top + padding.bottom;
        remaining -= height + padding.bottom + m_childPadding;
    }
    UpdateScrollBars(inner, SaturatedInt32(neededWidth),
                     SaturatedInt32(neededHeight + int64_t{m_childPadding} * (counted - 1)));
}

void CVerticalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value)
{
    if (NameIs(name, L"sepheight"))
        SetSepHeight(ParsePixels(value));
    else if (NameIs(name, L"sepimm"))
        SetSepImmMode(ParseBool(value));
    else
        CContainerUI::SetAttribute(name, value);
}

void CVerticalLayoutUI::SetSepImmMode(bool immediate)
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

// Example: for a rect spanning 100..300, a height of -4 gives the strip 100..104 and 4 gives
// 296..300; a strip taller than the rect is cut to the rect.
RectUI CVerticalLayoutUI::SeparatorRect(const RectUI& rect) const
{
    RectUI strip = rect;
    if (m_sepHeight < 0)
        strip.bottom = std::min(rect.bottom, rect.top - m_sepHeight);
    else
        strip.top = std::max(rect.top, rect.bottom - m_sepHeight);
    return strip;
}

void CVerticalLayoutUI::ProcessEvent(ControlEvent& event)
{
    // Without a separator, every event goes straight to the container.
    if (m_sepHeight != 0) {
        switch (event.kind) {
        case EventButtonDown:
            // A press outside the strip, or on a disabled layout, falls through to the container.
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
                plat::SetCursor(plat::kIDC_SizeNS);
                return;
            }
            break;
        default:
            break;
        }
    }
    CContainerUI::ProcessEvent(event);
}

bool CVerticalLayoutUI::StartDrag(const ControlEvent& event)
{
    if (!IsEnabled() || !SeparatorRect(m_itemRect).Contains(event.mousePoint))
        return false;
    // The start point and rectangle anchor every later move; m_dragRect holds the rectangle the
    // drag has reached.
    m_dragging = true;
    m_dragPoint = event.mousePoint;
    m_dragStartRect = m_itemRect;
    m_dragRect = m_itemRect;
    if (!m_sepImmediate && m_manager != nullptr)
        m_manager->AddPostPaintControl(this);
    return true;
}

void CVerticalLayoutUI::DragTo(PointUI point)
{
    // Measured from where the drag started, so a stop at a limit does not drift the edge.
    const int moved = point.y - m_dragPoint.y;
    const int startHeight = m_dragStartRect.GetHeight();
    // Example: from a height of 200, moving 30 pixels down gives 230 with a bottom strip, and 170
    // with a top strip, whose top edge moves down; the result is clamped to the minimum and
    // maximum heights.
    const int height = ClampSize(m_sepHeight > 0 ? startHeight + moved : startHeight - moved, GetMinHeight(),
                                 GetMaxHeight());
    RectUI dragged = m_dragStartRect;
    if (m_sepHeight > 0)
        dragged.bottom = dragged.top + height;
    else
        dragged.top = dragged.bottom - height;
    // A move that does not change the rectangle costs nothing.
    if (dragged == m_dragRect)
        return;

    // The old strip is taken before m_dragRect changes, so both the old and the new bar positions
    // are repainted.
    RectUI area = SeparatorRect(m_dragRect);
    m_dragRect = dragged;
    // Stored as the fixed height so the parent's next layout keeps the dragged height.
    m_fixedSize.cy = height;
    if (m_sepImmediate) {
        ApplyDraggedRect();
        RequestParentLayout();
        return;
    }
    // Outside immediate mode only the bar moves; the layout itself changes at EndDrag.
    area.Union(area, SeparatorRect(m_dragRect));
    if (m_manager != nullptr)
        m_manager->InvalidateArea(area);
}

void CVerticalLayoutUI::EndDrag()
{
    // Cleared first, so PaintAfter stops drawing the bar from here on.
    m_dragging = false;
    ApplyDraggedRect();
    // Balances the registration made in StartDrag or SetSepImmMode.
    if (!m_sepImmediate && m_manager != nullptr)
        m_manager->RemovePostPaintControl(this);
    RequestParentLayout();
}

void CVerticalLayoutUI::ApplyDraggedRect()
{
    RectUI rect = m_dragRect;
    // For a floating layout, the rectangle is made relative to the parent's rectangle before it is
    // passed to SetRect.
    if (m_floating && m_parent != nullptr)
        rect.Offset(-m_parent->GetRect().left, -m_parent->GetRect().top);
    SetRect(rect, true);
}

void CVerticalLayoutUI::PaintAfter(PaintDC dc, const RectUI& paintRect)
{
    // The base paints first, so the bar lies over the children.
    CContainerUI::PaintAfter(dc, paintRect);
    if (!m_dragging || m_sepImmediate)
        return;
    RectUI bar;
    // Only the part of the bar inside the area being painted is filled.
    if (bar.Intersect(SeparatorRect(m_dragRect), paintRect))
        CDrawEngine::FillColor(dc, bar, kDragBarColor);
}

} // namespace SkinUI
