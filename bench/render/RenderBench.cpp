// Per-call costs of what the installer window draws most: its button (a nine-part image with a
// caption), its 650 x 290 banner and its licence line of markup. Images are generated here.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/Graphics.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"

namespace {

using namespace SkinUI;

// Markup with a colour tag around the agreement's name; both licence benchmarks use this same
// string, so their figures differ only by the flags and rectangle passed.
constexpr wchar_t kLicenceLine[] = L"I've read and agreed to {c #337BDD}Valtrix License Agreement{/c}";

// A bitmap with a soft vertical shade; translucent towards its edges when withAlpha.
std::unique_ptr<plat::CBitmap> MakeImage(int width, int height, bool withAlpha)
{
    auto bitmap = plat::CBitmap::CreateDib(width, -height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The outer three pixels on every side take alpha 0x80 when withAlpha is set; every
            // other pixel, and every pixel otherwise, is fully opaque.
            const uint32_t alpha =
                withAlpha && (x < 3 || y < 3 || x >= width - 3 || y >= height - 3) ? 0x80 : 0xFF;
            // The shade climbs from 0x40 at the top towards 0xC0 at the bottom and is then scaled
            // by alpha: for height 40 at y = 20, 0x40 + 0x80·20/40 = 0x80, and in an edge pixel
            // 0x80·0x80/255 gives 0x40.
            const uint32_t shade = static_cast<uint32_t>(0x40 + (y * 0x80) / height) * alpha / 255;
            // Alpha sits in the top byte, the shade in the next, half the shade below it and 0xC0
            // scaled by alpha in the lowest, so no colour byte ever exceeds alpha.
            bitmap->Row(y)[x] = alpha << 24 | shade << 16 | (shade / 2) << 8 | (alpha * 0xC0 / 255);
        }
    bitmap->MarkDirty();
    return bitmap;
}

struct CScene
{
    CScene() : surface(plat::CBitmap::CreateDib(700, -400)), dc(plat::CDeviceContext::CreateMemory())
    {
        dc->SelectBitmap(surface.get());
        dc->FillSolidRect({0, 0, 700, 400}, 0xFFFFFF);
        manager.SetWindowDC(dc.get());
        manager.CacheFont(1, L"Segoe UI", 14, false, false, false, false);
        // Font 2 is the caption font of the button benchmark; font 1 serves both licence-line
        // benchmarks.
        manager.CacheFont(2, L"Segoe UI Semibold", 20, false, false, false, false);
    }

    std::unique_ptr<plat::CBitmap> surface;
    std::unique_ptr<plat::CDeviceContext> dc;
    CWindowManagerUI manager;
};

// One scene, built on first use, is shared by every benchmark in this file; all of them draw onto
// the same 700 x 400 surface, which is filled white only once.
CScene& Scene()
{
    static CScene scene;
    return scene;
}

void ButtonWithCaption(benchmark::State& state)
{
    CScene& scene = Scene();
    auto button = MakeImage(60, 40, true);
    const RectUI item{100, 320, 300, 370};
    for (auto _ : state) {
        // The 60 x 40 image is stretched over the 200 x 50 item with 6-pixel corner margins on all
        // four sides.
        CDrawEngine::DrawImageParts(scene.dc.get(), button.get(), item, item, {0, 0, 60, 40}, {6, 6, 6, 6},
                                    true, 255, false, false, false);
        // A fresh copy of the item each pass, so the caption box starts from the button's
        // rectangle every time.
        RectUI text = item;
        CDrawEngine::DrawPlainText(scene.dc.get(), &scene.manager, text, L"Install", 0xFFFFFFFF, 2,
                                   plat::kDT_SingleLine | plat::kDT_Center | plat::kDT_VCenter);
    }
}
BENCHMARK(ButtonWithCaption)->Unit(benchmark::kMicrosecond);

void BannerBlend(benchmark::State& state)
{
    CScene& scene = Scene();
    // Translucent edges with the flag set to true; BannerOpaqueCopy passes an opaque image with
    // the flag false, so the two figures set the two paths of the same call side by side.
    auto banner = MakeImage(650, 290, true);
    const RectUI item{0, 0, 650, 290};
    for (auto _ : state)
        CDrawEngine::DrawImageParts(scene.dc.get(), banner.get(), item, item, {0, 0, 650, 290}, {}, true, 255,
                                    false, false, false);
}
BENCHMARK(BannerBlend)->Unit(benchmark::kMicrosecond);

void BannerOpaqueCopy(benchmark::State& state)
{
    CScene& scene = Scene();
    auto banner = MakeImage(650, 290, false);
    const RectUI item{0, 0, 650, 290};
    for (auto _ : state)
        CDrawEngine::DrawImageParts(scene.dc.get(), banner.get(), item, item, {0, 0, 650, 290}, {}, false,
                                    255, false, false, false);
}
BENCHMARK(BannerOpaqueCopy)->Unit(benchmark::kMicrosecond);

void LicenceLineMeasure(benchmark::State& state)
{
    CScene& scene = Scene();
    // Handed to the markup call where it takes an int; nothing here reads it afterwards.
    int none = 0;
    for (auto _ : state) {
        // Rebuilt every pass so each measurement starts from the same box; its 9999-pixel width
        // keeps the single line from being cut.
        RectUI rect{0, 0, 9999, 100};
        CDrawEngine::DrawMarkupText(scene.dc.get(), &scene.manager, rect, kLicenceLine, 0xFF666666, nullptr,
                                    nullptr, none, 1, plat::kDT_SingleLine | plat::kDT_CalcRect);
        // Keeps the measured rectangle live so the measuring call is not dropped.
        benchmark::DoNotOptimize(rect);
    }
}
BENCHMARK(LicenceLineMeasure)->Unit(benchmark::kMicrosecond);

void LicenceLineDraw(benchmark::State& state)
{
    CScene& scene = Scene();
    int none = 0;
    for (auto _ : state) {
        RectUI rect{40, 300, 600, 320};
        CDrawEngine::DrawMarkupText(scene.dc.get(), &scene.manager, rect, kLicenceLine, 0xFF666666, nullptr,
                                    nullptr, none, 1, plat::kDT_SingleLine | plat::kDT_VCenter);
    }
}
BENCHMARK(LicenceLineDraw)->Unit(benchmark::kMicrosecond);

// A control 10,000 pixels tall with rounded corners (radius 8), scrolled so that 400 rows of its
// middle show. "Whole" builds the rounded shape over the control's full height and cuts it to what
// shows (how the clip was built before); "Visible" is the engine's clip, built over the shown rows.
constexpr RectUI kTallItem{20, -4800, 680, 5200};
// The item runs from -4800 to 5200, 10,000 rows; against the shown band 0..400 that is rows 4800
// to 5200 of the control, its middle.
constexpr RectUI kTallShown{0, 0, 700, 400};

void RoundClipTallControlWhole(benchmark::State& state)
{
    CScene& scene = Scene();
    for (auto _ : state) {
        // Corner radius 8 gives the 16 x 16 ellipse; the region is built one past the item's right
        // and bottom edges.
        plat::CRegion region = plat::CRegion::RoundRect(kTallItem.left, kTallItem.top, kTallItem.right + 1,
                                                        kTallItem.bottom + 1, 16, 16);
        region.Intersect(ToPlatRect(kTallShown));
        // Selected and then cleared in the same pass, so each iteration, and the next benchmark,
        // starts with no clip on the shared context.
        scene.dc->SelectClipRegion(&region);
        scene.dc->SelectClipRegion(nullptr);
    }
}
BENCHMARK(RoundClipTallControlWhole)->Unit(benchmark::kMicrosecond);

void RoundClipTallControlVisible(benchmark::State& state)
{
    CScene& scene = Scene();
    for (auto _ : state) {
        ClipState clip = CDrawEngine::ClipToRoundRect(scene.dc.get(), kTallShown, kTallItem, 16, 16);
        // Reading the clip's rectangle keeps the call's result live; clip goes out of scope at the
        // end of every pass.
        benchmark::DoNotOptimize(clip.GetRect());
    }
}
BENCHMARK(RoundClipTallControlVisible)->Unit(benchmark::kMicrosecond);

} // namespace
