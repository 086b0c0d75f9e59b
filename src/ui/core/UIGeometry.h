#pragma once

#include <cstdint>

namespace SkinUI {

inline int32_t SaturatedInt32(int64_t value)
{
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// A float product or sum brought back into the int range; not-a-number counts as zero.
inline int32_t SaturatedInt32FromDouble(double value)
{
    if (!(value == value))
        return 0;
    return value <= INT32_MIN ? INT32_MIN : value >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

struct PointUI
{
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const PointUI&) const = default;
};

struct SizeUI
{
    int32_t cx = 0;
    int32_t cy = 0;

    bool operator==(const SizeUI&) const = default;
};

// Right and bottom are exclusive.
struct RectUI
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool operator==(const RectUI&) const = default;

    // Sides computed in 64 bits, each brought back into the int range.
    static RectUI Saturated(int64_t l, int64_t t, int64_t r, int64_t b)
    {
        return {SaturatedInt32(l), SaturatedInt32(t), SaturatedInt32(r), SaturatedInt32(b)};
    }

    // Extents, offsets and size changes saturate at the ends of 32 bits instead of wrapping.
    int32_t GetWidth() const { return SaturatedInt32(int64_t{right} - left); }
    int32_t GetHeight() const { return SaturatedInt32(int64_t{bottom} - top); }
    SizeUI GetSize() const { return {GetWidth(), GetHeight()}; }
    // A rectangle without area, inverted ones included.
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    void Clear() { left = top = right = bottom = 0; }
    bool Contains(PointUI pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }

    void Offset(int32_t dx, int32_t dy);
    void Inflate(int32_t dx, int32_t dy) { Inflate({dx, dy, dx, dy}); }
    // Grows each side by the matching field of the amounts.
    void Inflate(const RectUI& amounts);
    void Deflate(int32_t dx, int32_t dy) { Deflate({dx, dy, dx, dy}); }
    void Deflate(const RectUI& amounts);
    // Swaps the ends of an inverted axis.
    void Normalize();

    // Both answer false with an all-zero result when the outcome has no area.
    bool Intersect(const RectUI& a, const RectUI& b);
    // An empty operand does not widen the union.
    bool Union(const RectUI& a, const RectUI& b);
    bool Intersects(const RectUI& other) const;
};

} // namespace SkinUI
