/*
 * Draws the skin's fills, gradients, lines, text, images and clips onto a platform device context,
 * each with a software path for when the platform's blend or gradient is missing. Images go
 * through DrawImageParts, which splits a source rectangle into a nine-part grid of corners, edges
 * and centre. It scales or tiles the grid into a destination and cuts everything down to the paint
 * rectangle and the context's clip box. DrawImageDescription parses an image description once into
 * an ImageDrawInfo and keeps the loaded image there for later paints. ClipState remembers the clip
 * region it replaced and puts it back on Restore.
 */
#include "ui/render/DrawEngine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/core/ResourceImage.h"
#include "ui/core/WindowManager.h"
#include "ui/render/ImageDescription.h"

namespace SkinUI {

// ---- ImageDrawInfo --------------------------------------------------------------------------------

void ImageDrawInfo::Clear()
{
    description.Empty();
    imageName.Empty();
    // Resetting parsed lets the next DrawImageDescription parse the description and load the image
    // again.
    parsed = false;
    image = nullptr;
    dest.Clear();
    source.Clear();
    corner.Clear();
    fade = 255;
    hole = false;
    tileX = false;
    tileY = false;
}

void ImageDrawInfo::SetDescription(const CStringUI& text)
{
    // Clearing first drops the cached image and parsed fields, so the new text is parsed on the
    // next draw instead of reusing the old image.
    Clear();
    description = text;
}

// ---- ClipState ------------------------------------------------------------------------------------

ClipState::ClipState(ClipState&& other) noexcept
    : m_dc(std::exchange(other.m_dc, nullptr)), m_previous(std::move(other.m_previous)),
      m_region(std::move(other.m_region)), m_rect(other.m_rect)
{}

ClipState& ClipState::operator=(ClipState&& other) noexcept
{
    if (this != &other) {
        // This object's own clip is put back before it takes over the other's, so a replaced clip
        // is never left selected.
        Restore();
        m_dc = std::exchange(other.m_dc, nullptr);
        m_previous = std::move(other.m_previous);
        m_region = std::move(other.m_region);
        m_rect = other.m_rect;
    }
    return *this;
}

void ClipState::Restore()
{
    if (m_dc == nullptr)
        return;
    // With no saved region, selecting null removes clipping from the context again.
    m_dc->SelectClipRegion(m_previous ? &*m_previous : nullptr);
    m_dc = nullptr;
    m_previous.reset();
    m_region = plat::CRegion();
}

ClipState ClipState::Select(plat::CDeviceContext* dc, plat::CRegion region, const RectUI& rect)
{
    ClipState state;
    plat::CRegion previous;
    // The earlier region is kept only when the context reports one; otherwise Restore selects no
    // clip.
    if (dc->GetClipRegion(previous))
        state.m_previous = std::move(previous);
    dc->SelectClipRegion(&region);
    state.m_dc = dc;
    state.m_region = std::move(region);
    state.m_rect = rect;
    return state;
}

RenderPlatformUI& RenderPlatform()
{
    // A single function-local instance shared by every caller; its hasAlphaBlend and
    // hasGradientFill flags decide, on each call, between the platform's drawing and the software
    // paths below.
    static RenderPlatformUI functions;
    return functions;
}

namespace {

// Coordinates of images are kept within this range so that sums of a few of them cannot overflow.
constexpr int64_t kCoordinateLimit = 1 << 28;

// For example, 300000000 becomes 268435456 (2^28), and -5 stays -5.
int32_t Bounded(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, -kCoordinateLimit, kCoordinateLimit));
}

RectUI Bounded(const RectUI& r)
{
    return {Bounded(r.left), Bounded(r.top), Bounded(r.right), Bounded(r.bottom)};
}

// A copy needs blending when the image carries alpha or is faded below full opacity; otherwise a
// plain copy will do.
bool IsTranslucentCopy(bool alpha, uint8_t fade)
{
    return alpha || fade != 255;
}

uint8_t ClampChannel(double value)
{
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

// Stands in for the platform's blend: the source alpha scaled by fade weighs source against
// destination, so the source reads as not premultiplied.
void SoftwareBlend(plat::CDeviceContext* dc, const RectUI& dst, const plat::CBitmap& src,
                   const RectUI& srcRect, uint8_t fade)
{
    plat::CBitmap* target = dc->Bitmap();
    if (target == nullptr || dst.IsEmpty() || srcRect.IsEmpty())
        return;
    plat::Rect box;
    if (dc->GetClipBox(box) == plat::kRegion_Null)
        return;
    plat::CRegion clip;
    const bool clipped = dc->GetClipRegion(clip);
    RectUI area;
    if (!area.Intersect(dst, FromPlatRect(box)))
        return;
    const RectUI source = {std::max(srcRect.left, 0), std::max(srcRect.top, 0),
                           std::min(srcRect.right, src.Width()), std::min(srcRect.bottom, src.Height())};
    if (source.IsEmpty())
        return;
    // Each destination pixel samples the source by scaling its offset down: with dstH 20 and srcH
    // 10, row offset 7 reads source row 7 * 10 / 20 = 3.
    const int64_t dstW = dst.GetWidth(), dstH = dst.GetHeight();
    const int64_t srcW = srcRect.GetWidth(), srcH = srcRect.GetHeight();
    for (int y = area.top; y < area.bottom; ++y) {
        const int sy = static_cast<int>(srcRect.top + (y - dst.top) * srcH / dstH);
        if (sy < source.top || sy >= source.bottom)
            continue;
        const uint32_t* srcRow = src.Row(sy);
        uint32_t* dstRow = target->Row(y);
        for (int x = area.left; x < area.right; ++x) {
            const int sx = static_cast<int>(srcRect.left + (x - dst.left) * srcW / dstW);
            // Pixels outside the source image or outside the context's clip region are left
            // untouched.
            if (sx < source.left || sx >= source.right || (clipped && !clip.Contains(x, y)))
                continue;
            const uint32_t s = srcRow[sx];
            const uint32_t d = dstRow[x];
            // For example, source alpha 128 and fade 255 give a weight of about 0.502, so the
            // result is roughly half source and half destination.
            const double weight = std::max(0.0, (s >> 24) * fade / 255.0 / 255.0);
            uint32_t out = 0;
            // The same weight is applied to all four bytes of the pixel, the alpha byte included.
            for (int shift = 0; shift < 32; shift += 8) {
                const double value = ((s >> shift) & 0xFF) * weight + ((d >> shift) & 0xFF) * (1 - weight);
                out |= static_cast<uint32_t>(ClampChannel(value)) << shift;
            }
            dstRow[x] = out;
        }
    }
    target->MarkDirty();
}

void BlendPart(plat::CDeviceContext* dc, const RectUI& dst, const plat::CBitmap& src, const RectUI& srcRect,
               uint8_t fade)
{
    // The platform's blend is used when it has one, with the same arguments the software path
    // takes.
    if (RenderPlatform().hasAlphaBlend)
        dc->AlphaBlend(ToPlatRect(dst), src, ToPlatRect(srcRect), fade);
    else
        SoftwareBlend(dc, dst, src, srcRect, fade);
}

// Draws one part of the grid when its destination meets the paint rectangle.
struct CPartPainter
{
    plat::CDeviceContext* dc;
    // The painter holds references, so it must not outlive the bitmap and the paint rectangle it
    // was built from.
    const plat::CBitmap& bitmap;
    const RectUI& paint;
    bool blend;
    uint8_t fade;

    void operator()(const RectUI& dst, const RectUI& src) const
    {
        if (dst.IsEmpty() || src.IsEmpty() || !dst.Intersects(paint))
            return;
        if (blend)
            BlendPart(dc, dst, bitmap, src, fade);
        else
            dc->StretchBlt(ToPlatRect(dst), bitmap, ToPlatRect(src));
    }
};

// The first tile start at or before from on a grid of step from origin.
int FirstTileAt(int origin, int from, int step)
{
    if (from <= origin)
        return origin;
    // Rounds down to a whole number of steps: origin 10, from 37, step 8 gives 10 + 27 / 8 * 8 =
    // 34.
    return origin + static_cast<int>((static_cast<int64_t>(from) - origin) / step * step);
}

void DrawCentre(const CPartPainter& part, const RectUI& dst, const RectUI& src, bool tileX, bool tileY)
{
    const int sw = src.GetWidth(), sh = src.GetHeight();
    // Without tiling, the centre is stretched from source to destination in one part.
    if (!tileX && !tileY) {
        part(dst, src);
        return;
    }
    // A zero-width or zero-height source in a tiled direction would never advance the loop, so
    // nothing is drawn.
    if ((tileX && sw <= 0) || (tileY && sh <= 0) || dst.IsEmpty())
        return;
    RectUI visible;
    if (!visible.Intersect(dst, part.paint))
        return;
    // Only tiles that can meet the paint rectangle are walked.
    const int xStart = tileX ? FirstTileAt(dst.left, visible.left, sw) : dst.left;
    // In a direction without tiling, the end is one past the start and the step is 1, so the loop
    // runs exactly once and that direction is stretched whole.
    const int xEnd = tileX ? visible.right : dst.left + 1;
    const int yStart = tileY ? FirstTileAt(dst.top, visible.top, sh) : dst.top;
    const int yEnd = tileY ? visible.bottom : dst.top + 1;
    for (int y = yStart; y < yEnd; y += tileY ? sh : 1) {
        const int h = tileY ? std::min(sh, dst.bottom - y) : dst.GetHeight();
        for (int x = xStart; x < xEnd; x += tileX ? sw : 1) {
            // The last tile is cut to what remains of the destination, and its source is cut to
            // the same width, so it is cropped rather than squeezed.
            const int w = tileX ? std::min(sw, dst.right - x) : dst.GetWidth();
            const RectUI to{x, y, x + w, y + h};
            const RectUI from{src.left, src.top, src.left + (tileX ? w : sw), src.top + (tileY ? h : sh)};
            part(to, from);
        }
    }
}

// Picks k so that 2^k bands are used: fewer than 4 steps give 2 bands, 10 steps give 8, and 64 or
// more give 64.
int BandExponent(int steps)
{
    if (steps < 4)
        return 1;
    if (steps < 8)
        return 2;
    if (steps < 16)
        return 3;
    if (steps < 32)
        return 4;
    if (steps < 64)
        return 5;
    return 6;
}

// 2^k solid bands from the second colour at the far edge to nearly the first at the near edge.
void FillGradientBands(plat::CDeviceContext* dc, const RectUI& rect, ColorUI first, ColorUI second,
                       bool vertical, int steps)
{
    const int k = BandExponent(steps);
    const int count = 1 << k;
    const int64_t size = vertical ? rect.GetHeight() : rect.GetWidth();
    const int edge = vertical ? rect.bottom : rect.right;
    for (int i = 0; i < count; ++i) {
        auto mix = [&](int shift) {
            const uint32_t a = (second >> shift) & 0xFF, b = (first >> shift) & 0xFF;
            // Band i weighs the second colour by count - i and the first by i: with 8 bands, band
            // 0 is the second colour itself and band 7 is 1/8 second and 7/8 first.
            return ((a * static_cast<uint32_t>(count - i) + b * static_cast<uint32_t>(i)) >> k) << shift;
        };
        const uint32_t rgb = mix(16) | mix(8) | mix(0);
        // Bands are cut from the far edge inward: a height of 100 with 8 bands gives band 0 the
        // rows edge - 12 .. edge and band 7 the rows edge - 100 .. edge - 87.
        const int from = edge - static_cast<int>(size * (i + 1) >> k);
        const int to = edge - static_cast<int>(size * i >> k);
        // Rounding can leave a band with no pixels when the size is smaller than the band count;
        // such bands are skipped.
        if (from >= to)
            continue;
        const RectUI band =
            vertical ? RectUI{rect.left, from, rect.right, to} : RectUI{from, rect.top, to, rect.bottom};
        dc->FillSolidRect(ToPlatRect(band), rgb);
    }
}

void DrawGradient(plat::CDeviceContext* dc, const RectUI& rect, ColorUI first, ColorUI second, bool vertical,
                  int steps)
{
    // The platform's gradient is given opaque colours; alpha is handled by the callers.
    if (RenderPlatform().hasGradientFill)
        dc->GradientFill(ToPlatRect(rect), ColorOpaque(first), ColorOpaque(second), vertical);
    else
        FillGradientBands(dc, rect, first, second, vertical, steps);
}

double HueToChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 1.0 / 2)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

plat::Pen MakePen(int style, int width, ColorUI color, bool insideFrame)
{
    plat::Pen pen;
    pen.style = style;
    pen.width = width;
    // Only the red, green and blue bytes go to the pen; the colour's alpha byte is dropped.
    pen.rgb = color & 0x00FFFFFFu;
    pen.insideFrame = insideFrame;
    return pen;
}

// How far row (counted from the nearest top or bottom edge of a rounded rectangle) is indented by
// a corner ellipse of the given diameters; the corner pixel itself is always left out.
int CornerInset(int64_t row, int ellipseWidth, int ellipseHeight)
{
    const double rx = ellipseWidth / 2.0;
    const double ry = ellipseHeight / 2.0;
    // Rows are sampled at their centre: diameters 10 by 10 give rx = ry = 5, and row 0 has dy =
    // 4.5, so the inset is lround(5 - 5 * sqrt(0.19)) = 3, while row 4 gets 0.
    const double dy = ry - (static_cast<double>(row) + 0.5);
    if (dy <= 0)
        return 0;
    const double t = dy / ry;
    const auto inset = static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - t * t))));
    return row == 0 ? std::max(inset, 1) : inset;
}

// The rounded rectangle over item (right and bottom edges included) within visible. Only the
// corner rows that show are built, so the cost follows the visible area, not the item's height.
plat::CRegion VisibleRoundRect(const RectUI& item, const RectUI& visible, int ellipseWidth, int ellipseHeight)
{
    const int64_t width = int64_t{item.right} - item.left;
    const int64_t height = int64_t{item.bottom} - item.top;
    plat::CRegion region;
    if (width <= 0 || height <= 0 || visible.IsEmpty())
        return region;
    // Diameters are taken as positive and no larger than the item, so a corner never reaches past
    // the middle of a side.
    const int ew = static_cast<int>(std::min<int64_t>(width, std::abs(int64_t{ellipseWidth})));
    const int eh = static_cast<int>(std::min<int64_t>(height, std::abs(int64_t{ellipseHeight})));
    const RectUI whole{item.left, item.top, Bounded(int64_t{item.left} + width), Bounded(int64_t{item.top} + height)};
    RectUI shown;
    if (!shown.Intersect(whole, visible))
        return region;
    // With no rounding, the region is just the shown rectangle.
    if (ew < 1 || eh < 1)
        return plat::CRegion(ToPlatRect(shown));
    // A diameter below two pixels still takes the corner pixel off.
    const int cornerWidth = std::max(ew, 2);
    const int cornerHeight = std::max(eh, 2);
    // Half the corner height, rounded up, is built row by row at each end: a diameter of 10 gives
    // 5 rows at the top and 5 at the bottom.
    const int64_t cornerRows = (cornerHeight + 1) / 2;
    const auto addRow = [&](int y) {
        const int64_t fromTop = int64_t{y} - item.top;
        const int64_t fromBottom = height - 1 - fromTop;
        const int inset = CornerInset(std::min(fromTop, fromBottom), cornerWidth, cornerHeight);
        const RectUI span{std::max<int>(shown.left, Bounded(int64_t{item.left} + inset)), y,
                          std::min<int>(shown.right, Bounded(int64_t{whole.right} - inset)), y + 1};
        if (!span.IsEmpty())
            region.Union(plat::CRegion(ToPlatRect(span)));
    };
    // The rows between the two corner bands have no inset and are added as one rectangle.
    const int middleTop = Bounded(std::max<int64_t>(shown.top, int64_t{item.top} + cornerRows));
    const int middleBottom = Bounded(std::min<int64_t>(shown.bottom, int64_t{whole.bottom} - cornerRows));
    for (int y = shown.top; y < std::min(shown.bottom, middleTop); ++y)
        addRow(y);
    if (middleTop < middleBottom)
        region.Union(plat::CRegion(plat::Rect{shown.left, middleTop, shown.right, middleBottom}));
    // When the item is too short for a middle band, middleTop lies past middleBottom, so starting
    // at the larger of the two keeps rows from being added twice.
    for (int y = std::max(shown.top, std::max(middleTop, middleBottom)); y < shown.bottom; ++y)
        addRow(y);
    return region;
}

} // namespace

// ---- Fills ----------------------------------------------------------------------------------------

void CDrawEngine::FillColor(plat::CDeviceContext* dc, const RectUI& rect, ColorUI color)
{
    if (dc == nullptr || rect.IsEmpty())
        return;
    // Fully transparent fills draw nothing, and fully opaque ones go straight to a solid fill.
    const uint8_t alpha = ColorAlpha(color);
    if (alpha == 0)
        return;
    if (alpha == 255) {
        dc->FillSolidRect(ToPlatRect(rect), color & 0x00FFFFFFu);
        return;
    }
    // A translucent colour is put into a one-pixel bitmap and stretched over the rectangle with
    // blending, so its alpha weighs it against what is already drawn.
    std::unique_ptr<plat::CBitmap> pixel = plat::CBitmap::CreateDib(1, -1);
    if (!pixel)
        return;
    pixel->Row(0)[0] = color;
    pixel->MarkDirty();
    DrawImageParts(dc, pixel.get(), rect, rect, {0, 0, 1, 1}, {}, true, 255, false, false, false);
}

void CDrawEngine::FillGradient(plat::CDeviceContext* dc, const RectUI& rect, ColorUI first, ColorUI second,
                               bool vertical, int steps)
{
    if (dc == nullptr || rect.IsEmpty())
        return;
    // The two alphas are averaged into one opacity for the whole gradient: alphas 255 and 0 give
    // 127.
    const int opacity = (ColorAlpha(first) + ColorAlpha(second)) / 2;
    if (opacity == 0)
        return;
    if (opacity == 255) {
        DrawGradient(dc, rect, first, second, vertical, steps);
        return;
    }
    // Only the visible part of the rectangle needs an off-screen copy.
    plat::Rect box;
    dc->GetClipBox(box);
    RectUI visible;
    if (!visible.Intersect(rect, FromPlatRect(box)))
        return;
    // The gradient is drawn opaque into a bitmap the size of the visible area, then blended once
    // onto the context at that opacity.
    std::unique_ptr<plat::CBitmap> bitmap =
        plat::CBitmap::CreateDib(visible.GetWidth(), -visible.GetHeight());
    std::unique_ptr<plat::CDeviceContext> memory = plat::CDeviceContext::CreateMemory();
    if (!bitmap || !memory)
        return;
    memory->SelectBitmap(bitmap.get());
    RectUI local = rect;
    // Shifting the full rectangle by the visible corner keeps the bands where they would fall on
    // the context, so a partly hidden gradient keeps its full span.
    local.Offset(-visible.left, -visible.top);
    DrawGradient(memory.get(), local, first, second, vertical, steps);
    memory->SelectBitmap(nullptr);
    BlendPart(dc, visible, *bitmap, {0, 0, visible.GetWidth(), visible.GetHeight()},
              static_cast<uint8_t>(opacity));
}

// ---- Lines and outlines ---------------------------------------------------------------------------

void CDrawEngine::DrawLine(plat::CDeviceContext* dc, const RectUI& rect, int penWidth, ColorUI color,
                           int penStyle)
{
    if (dc == nullptr)
        return;
    dc->DrawLine(rect.left, rect.top, rect.right, rect.bottom, MakePen(penStyle, penWidth, color, false));
}

void CDrawEngine::DrawRectOutline(plat::CDeviceContext* dc, const RectUI& rect, int penWidth, ColorUI color,
                                  int penStyle)
{
    if (dc == nullptr || rect.IsEmpty())
        return;
    dc->DrawRectOutline(ToPlatRect(rect), MakePen(penStyle, penWidth, color, true));
}

void CDrawEngine::DrawRoundRectOutline(plat::CDeviceContext* dc, const RectUI& rect, int penWidth,
                                       int ellipseWidth, int ellipseHeight, ColorUI color, int penStyle)
{
    if (dc == nullptr || rect.IsEmpty())
        return;
    dc->DrawRoundRectOutline(ToPlatRect(rect), ellipseWidth, ellipseHeight,
                             MakePen(penStyle, penWidth, color, true));
}

// ---- Text -----------------------------------------------------------------------------------------

void CDrawEngine::DrawPlainText(plat::CDeviceContext* dc, CWindowManagerUI* manager, RectUI& rect,
                                const wchar_t* text, ColorUI color, int font, unsigned format)
{
    if (dc == nullptr || manager == nullptr || text == nullptr)
        return;
    // With the calculate-rectangle flag, the text is only measured, so an empty rectangle is
    // allowed.
    const bool measureOnly = (format & plat::kDT_CalcRect) != 0;
    if (!measureOnly && rect.IsEmpty())
        return;
    // Language tokens in the text are replaced before drawing or measuring.
    const CStringUI expanded = CWindowManagerUI::ExpandLanguageTokens(text);
    // The context's state is saved so that the background mode, colour and font set here are
    // undone afterwards.
    const int saved = dc->Save();
    dc->SetBkMode(plat::kBk_Transparent);
    dc->SetTextColor(color & 0x00FFFFFFu);
    dc->SelectFont(manager->FontById(font));
    plat::Rect area = ToPlatRect(rect);
    // The no-prefix flag is always added, so ampersands in the text are drawn as they are.
    dc->DrawText(expanded.View(), area, format | plat::kDT_NoPrefix);
    dc->Restore(saved);
    // Only when measuring is the caller's rectangle overwritten with the size the platform
    // computed.
    if (measureOnly)
        rect = FromPlatRect(area);
}

// ---- Images ---------------------------------------------------------------------------------------

void CDrawEngine::DrawImageParts(plat::CDeviceContext* dc, const plat::CBitmap* bitmap, const RectUI& dest,
                                 const RectUI& paint, const RectUI& source, const RectUI& corner, bool alpha,
                                 uint8_t fade, bool hole, bool tileX, bool tileY)
{
    if (dc == nullptr || bitmap == nullptr)
        return;
    const RectUI D = Bounded(dest), S = Bounded(source);
    // Negative corners would draw outside the destination, and corners wider than it or the source
    // would take parts from outside them.
    const auto side = [](int value, int64_t a, int64_t b) {
        // Each corner is clamped to the smaller of the destination and source extents: corner 30
        // with destination width 20 and source width 50 becomes 20.
        return static_cast<int>(std::clamp<int64_t>(value, 0, std::max<int64_t>(0, std::min(a, b))));
    };
    const int64_t dw = int64_t{D.right} - D.left, dh = int64_t{D.bottom} - D.top;
    const int64_t sw0 = int64_t{S.right} - S.left, sh0 = int64_t{S.bottom} - S.top;
    const RectUI C{side(corner.left, dw, sw0), side(corner.top, dh, sh0), side(corner.right, dw, sw0),
                   side(corner.bottom, dh, sh0)};
    // Nothing outside the context's clip box can show, so tiles there are never walked.
    plat::Rect box;
    dc->GetClipBox(box);
    RectUI P;
    if (!P.Intersect(Bounded(paint), FromPlatRect(box)))
        return;
    const bool blend = IsTranslucentCopy(alpha, fade);
    // An opaque, unfaded image with no grid and equal sizes needs no scaling, so a plain block
    // copy is enough.
    if (!blend && !hole && C.IsZero() && D.GetSize() == S.GetSize()) {
        // Same size and no grid: copy just the painted part, unscaled.
        RectUI area;
        if (area.Intersect(D, P))
            dc->BitBlt(area.left, area.top, area.GetWidth(), area.GetHeight(), *bitmap,
                       S.left + area.left - D.left, S.top + area.top - D.top);
        return;
    }
    const CPartPainter part{dc, *bitmap, P, blend, fade};
    // The centre and the edges between the corners take the source left over once the corners are
    // removed.
    const int sw = S.GetWidth() - C.left - C.right;
    const int sh = S.GetHeight() - C.top - C.bottom;
    // With hole set, the centre is left undrawn and only the border parts are painted.
    if (!hole) {
        DrawCentre(part, {D.left + C.left, D.top + C.top, D.right - C.right, D.bottom - C.bottom},
                   {S.left + C.left, S.top + C.top, S.left + C.left + sw, S.top + C.top + sh}, tileX, tileY);
    }
    // Corners are copied at their own size, edges are stretched along one direction between them,
    // and the centre is stretched or tiled.
    if (C.left > 0 && C.top > 0)
        part({D.left, D.top, D.left + C.left, D.top + C.top},
             {S.left, S.top, S.left + C.left, S.top + C.top});
    if (C.top > 0)
        part({D.left + C.left, D.top, D.right - C.right, D.top + C.top},
             {S.left + C.left, S.top, S.left + C.left + sw, S.top + C.top});
    if (C.right > 0 && C.top > 0)
        part({D.right - C.right, D.top, D.right, D.top + C.top},
             {S.right - C.right, S.top, S.right, S.top + C.top});
    if (C.left > 0)
        part({D.left, D.top + C.top, D.left + C.left, D.bottom - C.bottom},
             {S.left, S.top + C.top, S.left + C.left, S.top + C.top + sh});
    if (C.right > 0)
        part({D.right - C.right, D.top + C.top, D.right, D.bottom - C.bottom},
             {S.right - C.right, S.top + C.top, S.right, S.top + C.top + sh});
    if (C.left > 0 && C.bottom > 0)
        part({D.left, D.bottom - C.bottom, D.left + C.left, D.bottom},
             {S.left, S.bottom - C.bottom, S.left + C.left, S.bottom});
    if (C.bottom > 0)
        part({D.left + C.left, D.bottom - C.bottom, D.right - C.right, D.bottom},
             {S.left + C.left, S.bottom - C.bottom, S.left + C.left + sw, S.bottom});
    if (C.right > 0 && C.bottom > 0)
        part({D.right - C.right, D.bottom - C.bottom, D.right, D.bottom},
             {S.right - C.right, S.bottom - C.bottom, S.right, S.bottom});
}

bool CDrawEngine::DrawImageDescription(plat::CDeviceContext* dc, CWindowManagerUI* manager,
                                       const RectUI& item, const RectUI& paint, ImageDrawInfo& info)
{
    if (manager == nullptr)
        return true;
    if (info.image == nullptr) {
        // A description that was already tried and gave no image is not parsed again until the
        // info is cleared.
        if (info.parsed)
            return false;
        info.parsed = true;
        if (info.description.IsEmpty())
            return false;
        const ImageDescriptionUI parsed = ParseImageDescription(info.description.GetData());
        info.imageName = parsed.imageName;
        info.dest = parsed.dest;
        info.source = parsed.source;
        info.corner = parsed.corner;
        info.fade = parsed.fade;
        info.hole = parsed.hole;
        info.tileX = parsed.tileX;
        info.tileY = parsed.tileY;
        info.image = manager->FindOrLoadSharedImage(
            parsed.imageName.GetData(), parsed.usesResourceType ? parsed.resourceType.GetData() : nullptr,
            parsed.maskColour, parsed.keepSource);
        // A failed load leaves parsed set, so later calls return false at once.
        if (info.image == nullptr)
            return false;
        // A zero source rectangle means the whole image.
        if (info.source.IsZero())
            info.source = {0, 0, info.image->width, info.image->height};
    }
    // The source is cut to the image size on every call, so a description that names a larger area
    // cannot read outside the bitmap.
    info.source.right = std::min(info.source.right, info.image->width);
    info.source.bottom = std::min(info.source.bottom, info.image->height);
    // Without a context the call only parses and loads, and still reports success.
    if (dc == nullptr)
        return true;
    // Nothing is drawn unless the image's destination meets both the item and the paint rectangle.
    const RectUI dest = ImageDestinationRect(item, info.dest);
    if (dest.Intersects(item) && dest.Intersects(paint)) {
        DrawImageParts(dc, info.image->bitmap.get(), dest, paint, info.source, info.corner,
                       info.image->hasAlpha, info.fade, info.hole, info.tileX, info.tileY);
    }
    return true;
}

RectUI ImageDestinationRect(const RectUI& item, const RectUI& dest)
{
    // A zero rectangle means the image fills the whole item.
    if (dest.IsZero())
        return item;
    // Negative offsets would reach onto the neighbours, so every edge stays within the item.
    const auto within = [](int64_t value, int low, int high) {
        return Bounded(std::clamp<int64_t>(value, low, std::max(low, high)));
    };
    // Every edge is an offset from the item's top-left corner: item {100, 50, 200, 90} with dest
    // {10, 5, -5, 200} gives left 110, top 55, right 95 clamped to 100, and bottom 250 clamped to
    // 90.
    return {within(int64_t{item.left} + dest.left, item.left, item.right),
            within(int64_t{item.top} + dest.top, item.top, item.bottom),
            within(int64_t{item.left} + dest.right, item.left, item.right),
            within(int64_t{item.top} + dest.bottom, item.top, item.bottom)};
}

// ---- Colour ---------------------------------------------------------------------------------------

ColorUI CDrawEngine::AdjustColorHSL(ColorUI color, int hue, int saturation, int lightness)
{
    // Hue 180 with saturation and lightness at 100 percent is the neutral setting, and the colour
    // comes back unchanged.
    if (hue == 180 && saturation == 100 && lightness == 100)
        return color;
    const double r = ColorRed(color) / 255.0, g = ColorGreen(color) / 255.0, b = ColorBlue(color) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    double h = 0, s = 0, l = (high + low) / 2;
    if (high > low) {
        const double d = high - low;
        // Standard hue, saturation and lightness conversion from red, green and blue, with every
        // channel scaled to 0 .. 1.
        s = l > 0.5 ? d / (2 - high - low) : d / (high + low);
        if (high == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (high == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h *= 60;
    }
    // Hue is shifted by the offset from 180, so 180 leaves it in place and 0 turns it back by 180
    // degrees.
    h += hue - 180;
    if (h <= 0)
        h += 360;
    s *= saturation / 100.0;
    // Saturation and lightness are scaled as percentages, so 50 halves them and 200 doubles them.
    l *= lightness / 100.0;
    double outR = l, outG = l, outB = l;
    if (s != 0) {
        // A grey colour (saturation 0) skips the hue step and gives equal channels equal to the
        // lightness.
        const double t = std::fmod(h, 360.0) / 360.0;
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        outR = HueToChannel(p, q, t + 1.0 / 3);
        outG = HueToChannel(p, q, t);
        outB = HueToChannel(p, q, t - 1.0 / 3);
    }
    return MakeColor(ColorAlpha(color), ClampChannel(outR * 255), ClampChannel(outG * 255),
                     ClampChannel(outB * 255));
}

// ---- Clips ----------------------------------------------------------------------------------------

ClipState CDrawEngine::ClipToRect(plat::CDeviceContext* dc, const RectUI& rect)
{
    if (dc == nullptr)
        return {};
    plat::Rect box;
    dc->GetClipBox(box);
    RectUI narrowed;
    // The new clip is the current clip box narrowed to the rectangle, so a clip can only shrink
    // what is already visible.
    narrowed.Intersect(FromPlatRect(box), rect);
    return ClipState::Select(dc, plat::CRegion(ToPlatRect(narrowed)), rect);
}

ClipState CDrawEngine::ClipToRoundRect(plat::CDeviceContext* dc, const RectUI& paint, const RectUI& item,
                                       int ellipseWidth, int ellipseHeight)
{
    if (dc == nullptr)
        return {};
    plat::Rect box;
    dc->GetClipBox(box);
    RectUI narrowed;
    narrowed.Intersect(FromPlatRect(box), paint);
    // The rounded shape is built only over the visible part of the paint rectangle, while the item
    // sets where its corners fall.
    return ClipState::Select(dc, VisibleRoundRect(item, narrowed, ellipseWidth, ellipseHeight), item);
}

} // namespace SkinUI
