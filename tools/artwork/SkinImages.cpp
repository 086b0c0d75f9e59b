/*
 * Paints the skin and icon pictures with cairo, and uses Pango for the logo text. Shared drawing
 * pieces sit in the anonymous namespace and are called by the public Draw functions. These pieces
 * are the emblem, the button face, the line glyphs and the text helpers. Each Draw function takes
 * a canvas already sized by its caller and paints through the cairo context from canvas.Cr().
 * cairo_save/restore pairs keep clip changes local, so the Draw functions can be called in any
 * order. Text is shaped with fixed font options and placed by its ink box, so the logo's position
 * does not depend on the font's line metrics.
 */
#include "SkinImages.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

// fontconfig keeps its parsed configuration for the life of the process on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads this list at startup and ignores leaks reported inside that library.
    return "leak:libfontconfig.so\n";
}

namespace artwork {

using namespace colors;

namespace {

// Text and glyph colours of the skin, next to the brand blues of Canvas.h.
constexpr uint32_t kInkNavy = 0x1B2A44;
constexpr uint32_t kGlyphGrey = 0x8A94A6;
constexpr uint32_t kGlyphDark = 0x33415A;
constexpr uint32_t kHoverGrey = 0xE6EBF2;
constexpr uint32_t kCloseRed = 0xE5484D;
constexpr uint32_t kBoxBorder = 0xA7B2C3;
constexpr uint32_t kTrack = 0xC3DBFF;
// The progress fill starts only a little lighter, so it matches the flat right-to-left fill.
constexpr uint32_t kFillStart = 0x4A8DE8;

struct LayoutDeleter
{
    // Layouts are GObjects, so releasing means dropping a reference.
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

struct FontDeleter
{
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
using FontPtr = std::unique_ptr<PangoFontDescription, FontDeleter>;

// One run of logo text, shaped with fixed font options so every build draws the same pixels.
LayoutPtr TextLayout(cairo_t* cr, const char* text, PangoWeight weight, double pixels, double tracking)
{
    // pixels is the font size in device pixels. tracking is the extra letter spacing in pixels,
    // negative to tighten.
    LayoutPtr layout(pango_cairo_create_layout(cr));
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    // The options are copied into the layout's context, so they can be destroyed at once. The
    // layout must then be told its context changed, or it keeps its earlier shaping.
    pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout.get());

    FontPtr font(pango_font_description_new());
    // A fallback list of families, used in order when one is missing.
    pango_font_description_set_family(font.get(), "Noto Sans,DejaVu Sans,sans-serif");
    pango_font_description_set_weight(font.get(), weight);
    // Pango sizes are in 1/PANGO_SCALE units, so 17 pixels becomes 17 * PANGO_SCALE.
    pango_font_description_set_absolute_size(font.get(), pixels * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());

    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes,
                           pango_attr_letter_spacing_new(static_cast<int>(tracking * PANGO_SCALE)));
    pango_layout_set_attributes(layout.get(), attributes);
    // The layout holds its own reference to the attribute list.
    pango_attr_list_unref(attributes);
    pango_layout_set_text(layout.get(), text, -1);
    return layout;
}

// The inked box in pixels, y measured from the baseline (negative above it).
Rect InkExtents(PangoLayout* layout)
{
    // Pango extents and baseline come in Pango units. Dividing by PANGO_SCALE gives pixels.
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    const double scale = PANGO_SCALE;
    return {ink.x / scale, (ink.y - pango_layout_get_baseline(layout)) / scale, ink.width / scale,
            ink.height / scale};
}

// Fills the text with its ink box's left edge at x and its baseline at baseline.
void DrawText(cairo_t* cr, PangoLayout* layout, double x, double baseline, Paint paint)
{
    const double ascent = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
    cairo_new_path(cr);
    // pango_cairo_layout_path puts the layout's top-left at the current point. Moving up by the
    // ascent and left by the ink's x offset lands the baseline and the ink's left edge on the
    // given spot.
    cairo_move_to(cr, x - InkExtents(layout).x, baseline - ascent);
    pango_cairo_layout_path(cr, layout);
    SetPaint(cr, paint);
    cairo_fill(cr);
}

// The brand emblem: a rounded blue tile with a folded white V.
void Emblem(const CCanvas& canvas, Rect box, bool shadow)
{
    cairo_t* cr = canvas.Cr();
    // Every measure is a fraction of the box width s. For the 224 icon box the corner radius is
    // 224*0.27 = 60.48.
    const double s = box.w;
    const auto tile = [box, s](cairo_t* c) { RoundedRect(c, box, s * 0.27); };
    if (shadow)
        DropShadow(canvas, tile, s * 0.14, 0, s * 0.06, {kBrandDeep, 0.28});
    FillPath(cr, tile,
             LinearGradient(box.x, box.y, box.Right(), box.Bottom(),
                            {{0, {kBrandLight}}, {0.55, {kBrand}}, {1, {kBrandDark}}}));

    cairo_save(cr);
    cairo_new_path(cr);
    tile(cr);
    // The gloss is clipped to the tile, so it covers only the top half inside the rounded corners.
    cairo_clip(cr);
    FillPath(
        cr, [&](cairo_t* c) { cairo_rectangle(c, box.x, box.y, box.w, box.h * 0.5); },
        LinearGradient(0, box.y, 0, box.y + box.h * 0.5, {{0, {kWhite, 0.2}}, {1, {kWhite, 0}}}));
    cairo_restore(cr);

    // Maps a fraction of the tile to canvas coordinates. For box {16,12,224,224}, at(0.5,0.565)
    // gives (128, 138.56).
    const auto at = [box, s](double fx, double fy) {
        return std::pair<double, double>{box.x + fx * s, box.y + fy * s};
    };
    const auto vPath = [&](cairo_t* c) {
        const std::pair<double, double> points[] = {at(0.2, 0.27),   at(0.365, 0.27), at(0.5, 0.565),
                                                    at(0.635, 0.27), at(0.8, 0.27),   at(0.565, 0.75),
                                                    at(0.435, 0.75)};
        cairo_move_to(c, points[0].first, points[0].second);
        for (const auto& [x, y] : points)
            cairo_line_to(c, x, y);
        cairo_close_path(c);
    };
    // The right arm a little darker, as if the ribbon folds at the bottom.
    for (int half = 0; half < 2; ++half) {
        cairo_save(cr);
        cairo_new_path(cr);
        // Each pass clips to one half of the tile width and fills the same V. The left half is
        // drawn opaque, the right at 0.8.
        cairo_rectangle(cr, half == 0 ? box.x : box.CenterX(), box.y, s / 2, s);
        cairo_clip(cr);
        FillPath(cr, vPath, Paint{kWhite, half == 0 ? 1.0 : 0.8});
        cairo_restore(cr);
    }
}

// A rounded button face: gradient fill, hairline border, light top edge and an optional shadow.
struct ButtonLook
{
    // top and bottom are the gradient ends of the face, as RGB.
    uint32_t top;
    uint32_t bottom;
    uint32_t border;
    double borderAlpha;
    // Alpha of the white inner top line. 0 leaves it out.
    double highlight;
    // Alpha of the drop shadow. 0 leaves the shadow out.
    double shadowAlpha;
    // When set, an inner shadow replaces the highlight line.
    bool pressed;
};

void ButtonFace(const CCanvas& canvas, Rect body, double radius, const ButtonLook& look)
{
    cairo_t* cr = canvas.Cr();
    const auto face = [body, radius](cairo_t* c) { RoundedRect(c, body, radius); };
    if (look.shadowAlpha > 0)
        DropShadow(canvas, face, 3, 0, 1.5, {kBrandDeep, look.shadowAlpha});
    FillPath(cr, face, LinearGradient(0, body.y, 0, body.Bottom(), {{0, {look.top}}, {1, {look.bottom}}}));

    cairo_save(cr);
    cairo_new_path(cr);
    face(cr);
    cairo_clip(cr);
    if (look.pressed) {
        // A soft inner shadow along the top edge reads as pushed in.
        FillPath(
            cr, [&](cairo_t* c) { cairo_rectangle(c, body.x, body.y, body.w, 6); },
            LinearGradient(0, body.y, 0, body.y + 6, {{0, {kBrandDeep, 0.35}}, {1, {kBrandDeep, 0}}}));
    } else if (look.highlight > 0) {
        cairo_new_path(cr);
        // The highlight is a 1px line one pixel below the border. It is clipped to the face, so
        // only its upper part shows.
        RoundedRect(cr, {body.x + 0.5, body.y + 1.5, body.w - 1, body.h - 1}, radius);
        cairo_set_line_width(cr, 1);
        SetPaint(cr, {kWhite, look.highlight});
        cairo_stroke(cr);
    }
    cairo_restore(cr);

    cairo_new_path(cr);
    // The half-pixel inset puts the 1px stroke on whole pixels. The radius shrinks by the same 0.5
    // to match.
    RoundedRect(cr, {body.x + 0.5, body.y + 0.5, body.w - 1, body.h - 1}, radius - 0.5);
    cairo_set_line_width(cr, 1);
    SetPaint(cr, {look.border, look.borderAlpha});
    cairo_stroke(cr);
}

void PrimaryButton(const CCanvas& canvas, const ButtonLook& look)
{
    const double w = canvas.Width();
    const double h = canvas.Height();
    // The face is inset from the canvas. For 168x46 it is 166x43 at (1,1), which leaves the lower
    // rows free.
    ButtonFace(canvas, {1, 1, w - 2, h - 3}, 6, look);
}

void SecondaryButton(const CCanvas& canvas, const ButtonLook& look)
{
    ButtonFace(canvas, {0, 0, static_cast<double>(canvas.Width()), static_cast<double>(canvas.Height())}, 4,
               look);
}

// Line glyphs keep their ends round and their width even, like a font's.
void Polyline(cairo_t* cr, std::initializer_list<std::pair<double, double>> points, double width, Paint paint)
{
    cairo_new_path(cr);
    bool first = true;
    // The first point starts the path and each later point extends it. An empty list makes an
    // empty path.
    for (const auto& [x, y] : points) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    Stroke(cr, width, paint);
}

void HoverTile(cairo_t* cr, uint32_t rgb)
{
    FillPath(
        cr,
        [](cairo_t* c) {
            // Fills the whole 20x20 canvas of the title-bar buttons with a 4px corner radius.
            RoundedRect(c, {0, 0, 20, 20}, 4);
        },
        Paint{rgb});
}

void MinimizeGlyph(cairo_t* cr, Paint paint)
{
    FillPath(
        cr,
        [](cairo_t* c) {
            // A 1.6px-tall bar, centred on the 20px canvas at x 5.5 to 14.5.
            RoundedRect(c, {5.5, 9.5, 9, 1.6}, 0.8);
        },
        paint);
}

void CloseGlyph(cairo_t* cr, Paint paint)
{
    // Two 1.6px strokes cross at the canvas centre (10,10).
    Line(cr, 6.2, 6.2, 13.8, 13.8, 1.6, paint);
    Line(cr, 13.8, 6.2, 6.2, 13.8, 1.6, paint);
}

void Chevron(cairo_t* cr, std::initializer_list<std::pair<double, double>> points)
{
    Polyline(cr, points, 1.7, {kBrand});
}

} // namespace

void DrawAppIcon(const CCanvas& canvas)
{
    Emblem(canvas, {16, 12, 224, 224}, true);
}

void DrawTitleLogo(const CCanvas& canvas)
{
    cairo_t* cr = canvas.Cr();
    Emblem(canvas, {1, 4, 24, 24}, false);
    LayoutPtr name = TextLayout(cr, "Valtrix", PANGO_WEIGHT_BOLD, 17, -0.2);
    const Rect ink = InkExtents(name.get());
    // Centres the word's ink on y=16 of the 32-row canvas. For ink y=-13 and height 13 the
    // midpoint is -6.5, so the baseline falls at 22.5.
    DrawText(cr, name.get(), 32, 16 - (ink.y + ink.Bottom()) / 2, {kInkNavy});
}

void DrawProductLogo(const CCanvas& canvas)
{
    cairo_t* cr = canvas.Cr();
    const double emblem = 44;
    Emblem(canvas, {3, 2, emblem, emblem}, true);

    // Shrinks the name until both words fit beside the emblem.
    const double left = emblem + 17;
    // For the 311-wide logo, room is 311 - 61 - 2 = 248 pixels.
    const double room = canvas.Width() - left - 2;
    double pixels = 34;
    LayoutPtr brand;
    LayoutPtr product;
    double gap = 0;
    // Drops 0.5 pixel per pass from 34. The pixels<12 test ends the loop by 11.5 at the latest,
    // even if the words still do not fit.
    for (;; pixels -= 0.5) {
        brand = TextLayout(cr, "Valtrix", PANGO_WEIGHT_BOLD, pixels, -0.4);
        product = TextLayout(cr, "Norvane", PANGO_WEIGHT_NORMAL, pixels, -0.2);
        // The gap between the words scales with the size: 10.2 pixels at size 34.
        gap = pixels * 0.3;
        if (InkExtents(brand.get()).w + gap + InkExtents(product.get()).w <= room || pixels < 12)
            break;
    }
    const Rect brandInk = InkExtents(brand.get());
    // The word's ink, ascender to baseline, centred on the emblem.
    const double baseline = 2 + emblem / 2 - (brandInk.y + brandInk.Bottom()) / 2;
    DrawText(cr, brand.get(), left, baseline, {kInkNavy});
    // The second word starts after the first word's ink plus the gap, on the same baseline.
    DrawText(cr, product.get(), left + brandInk.w + gap, baseline, {kBrand});
}

void DrawMinimizeNormal(const CCanvas& canvas)
{
    MinimizeGlyph(canvas.Cr(), {kGlyphGrey});
}

void DrawMinimizeHot(const CCanvas& canvas)
{
    HoverTile(canvas.Cr(), kHoverGrey);
    MinimizeGlyph(canvas.Cr(), {kGlyphDark});
}

void DrawCloseNormal(const CCanvas& canvas)
{
    CloseGlyph(canvas.Cr(), {kGlyphGrey});
}

void DrawCloseHot(const CCanvas& canvas)
{
    HoverTile(canvas.Cr(), kCloseRed);
    CloseGlyph(canvas.Cr(), {kWhite});
}

void DrawPrimaryNormal(const CCanvas& canvas)
{
    // The fields, in order: gradient top, gradient bottom, border colour, border alpha, highlight
    // alpha, shadow alpha, pressed.
    PrimaryButton(canvas, {0x4C92EC, 0x2F74D8, 0x1F5BB8, 0.55, 0.3, 0.3, false});
}

void DrawPrimaryHover(const CCanvas& canvas)
{
    PrimaryButton(canvas, {0x63A5F4, 0x3B83E3, 0x2566C6, 0.5, 0.36, 0.36, false});
}

void DrawPrimaryPressed(const CCanvas& canvas)
{
    // The pressed face has no highlight, a faint shadow, and a darker top end.
    PrimaryButton(canvas, {0x2A67C6, 0x3173D5, 0x17479A, 0.6, 0, 0.12, true});
}

void DrawPrimaryDisabled(const CCanvas& canvas)
{
    PrimaryButton(canvas, {0xBFD3EF, 0xAFC6E8, 0x9FB8DE, 0.6, 0.25, 0, false});
}

void DrawBoxChecked(const CCanvas& canvas)
{
    cairo_t* cr = canvas.Cr();
    FillPath(
        cr,
        [](cairo_t* c) {
            RoundedRect(c, {0, 0, 14, 14}, 3);
        },
        LinearGradient(0, 0, 0, 14, {{0, {0x4389E6}}, {1, {0x2C6FD3}}}));
    // A check stroke of three points, painted white over the blue box.
    Polyline(cr, {{3.6, 7.3}, {6.0, 9.7}, {10.5, 4.6}}, 1.8, {kWhite});
}

void DrawBoxUnchecked(const CCanvas& canvas)
{
    cairo_t* cr = canvas.Cr();
    FillPath(
        cr,
        [](cairo_t* c) {
            // Inset by half a pixel, so the 1px border stroked over the fill lands on whole
            // pixels.
            RoundedRect(c, {0.5, 0.5, 13, 13}, 2.5);
        },
        Paint{kWhite});
    cairo_new_path(cr);
    RoundedRect(cr, {0.5, 0.5, 13, 13}, 2.5);
    cairo_set_line_width(cr, 1);
    SetPaint(cr, {kBoxBorder});
    cairo_stroke(cr);
}

void DrawFoldClosed(const CCanvas& canvas)
{
    // These are mirror images: the right-to-left variant flips x about 7, and the open variant
    // turns the chevron to point down.
    Chevron(canvas.Cr(), {{5.5, 3.5}, {9, 7}, {5.5, 10.5}});
}

void DrawFoldClosedRtl(const CCanvas& canvas)
{
    Chevron(canvas.Cr(), {{8.5, 3.5}, {5, 7}, {8.5, 10.5}});
}

void DrawFoldOpen(const CCanvas& canvas)
{
    Chevron(canvas.Cr(), {{3.5, 5.5}, {7, 9}, {10.5, 5.5}});
}

void DrawSecondaryNormal(const CCanvas& canvas)
{
    SecondaryButton(canvas, {0xFFFFFF, 0xF3F5F8, 0xC5CDD8, 1, 0, 0, false});
}

void DrawSecondaryHot(const CCanvas& canvas)
{
    SecondaryButton(canvas, {0xF6FAFF, 0xE6F0FD, 0x7EA8E5, 1, 0, 0, false});
}

void DrawProgressFill(const CCanvas& canvas)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    const auto whole = [w, h](cairo_t* c) { cairo_rectangle(c, 0, 0, w, h); };
    // A horizontal colour gradient, then a white gloss over it that fades from 0.18 to 0 alpha,
    // top to bottom.
    FillPath(cr, whole, LinearGradient(0, 0, w, 0, {{0, {kFillStart}}, {1, {kBrand}}}));
    FillPath(cr, whole,
             LinearGradient(0, 0, 0, h, {{0, {kWhite, 0.18}}, {0.5, {kWhite, 0.04}}, {1, {kWhite, 0}}}));
}

void DrawProgressTrack(const CCanvas& canvas)
{
    const double w = canvas.Width();
    const double h = canvas.Height();
    // A single flat colour over the whole canvas.
    FillPath(
        canvas.Cr(), [w, h](cairo_t* c) { cairo_rectangle(c, 0, 0, w, h); }, Paint{kTrack});
}

} // namespace artwork
