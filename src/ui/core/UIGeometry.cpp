/*
 * Rectangle arithmetic for RectUI. Moving and resizing widen each side to 64 bits and saturate
 * back, so a side near either end of the int range sticks there instead of wrapping. Intersection
 * and union treat every rectangle without area as empty and answer whether the outcome has area.
 */
#include "ui/core/UIGeometry.h"

#include <algorithm>
#include <utility>

namespace SkinUI {

void RectUI::Offset(int32_t dx, int32_t dy)
{
    // A left of INT32_MAX - 5 moved by 10 stays at INT32_MAX instead of turning negative.
    left = SaturatedInt32(int64_t{left} + dx);
    right = SaturatedInt32(int64_t{right} + dx);
    top = SaturatedInt32(int64_t{top} + dy);
    bottom = SaturatedInt32(int64_t{bottom} + dy);
}

void RectUI::Inflate(const RectUI& amounts)
{
    // Left and top move outward by subtraction: {10,10,20,20} inflated by 2, 3 becomes
    // {8,7,22,23}.
    left = SaturatedInt32(int64_t{left} - amounts.left);
    top = SaturatedInt32(int64_t{top} - amounts.top);
    right = SaturatedInt32(int64_t{right} + amounts.right);
    bottom = SaturatedInt32(int64_t{bottom} + amounts.bottom);
}

void RectUI::Deflate(const RectUI& amounts)
{
    // Deflating by more than half the size inverts the rectangle; IsEmpty then holds, but it is
    // not normalized.
    left = SaturatedInt32(int64_t{left} + amounts.left);
    top = SaturatedInt32(int64_t{top} + amounts.top);
    right = SaturatedInt32(int64_t{right} - amounts.right);
    bottom = SaturatedInt32(int64_t{bottom} - amounts.bottom);
}

void RectUI::Normalize()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

bool RectUI::Intersect(const RectUI& a, const RectUI& b)
{
    // The result is built before *this is written, so *this may be one of the operands. Touching
    // edges (a.right == b.left) count as no overlap, since right and bottom are exclusive.
    const RectUI r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
    if (r.IsEmpty()) {
        Clear();
        return false;
    }
    *this = r;
    return true;
}

bool RectUI::Union(const RectUI& a, const RectUI& b)
{
    if (a.IsEmpty() && b.IsEmpty()) {
        Clear();
        return false;
    }
    if (a.IsEmpty()) {
        *this = b;
        return true;
    }
    if (b.IsEmpty()) {
        *this = a;
        return true;
    }
    *this = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
             std::max(a.bottom, b.bottom)};
    return true;
}

bool RectUI::Intersects(const RectUI& other) const
{
    // A temporary receives the result, so *this is left unchanged.
    RectUI r;
    return r.Intersect(*this, other);
}

} // namespace SkinUI
