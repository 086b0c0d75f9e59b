// Cost of one full layout pass: the installer window's tree at 650 x 360, and a tree of about a
// thousand controls. Both trees are built by code and attached to a window manager that paints
// into memory, so the labels measure their text with real fonts.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/Graphics.h"
#include "ui/control/Button.h"
#include "ui/control/CheckBox.h"
#include "ui/control/Container.h"
#include "ui/control/Control.h"
#include "ui/control/HorizontalLayout.h"
#include "ui/control/Label.h"
#include "ui/control/TabLayout.h"
#include "ui/control/VerticalLayout.h"
#include "ui/core/LayoutBuilder.h"
#include "ui/core/WindowManager.h"

namespace {

using namespace SkinUI;

template <typename T> T* Add(CContainerUI* parent, int width = 0, int height = 0)
{
    auto* control = new T;
    parent->AddChild(control);
    control->SetFixedWidth(width);
    control->SetFixedHeight(height);
    return control;
}

// A row of a stretch, one fixed control and another stretch.
void AddCentredRow(CContainerUI* parent, int height, int width)
{
    auto* row = Add<CHorizontalLayoutUI>(parent, 0, height);
    Add<CControlUI>(row);
    Add<CControlUI>(row, width, height);
    Add<CControlUI>(row);
}

// The installer window: a caption row, the page switch with the home page (logo area of 290 rows,
// the licence row with a check box, a label, a stretch and the 168 x 46 button) and the 75-row path
// panel, as the skin lays them out.
CControlUI* BuildInstallerTree()
{
    auto* root = new CVerticalLayoutUI;
    root->SetInset({1, 1, 1, 1});

    auto* caption = Add<CHorizontalLayoutUI>(root, 0, 37);
    caption->SetInset({10, 5, 10, 0});
    Add<CControlUI>(caption, 108, 32);
    Add<CControlUI>(caption);
    auto* systemButtons = Add<CHorizontalLayoutUI>(caption, 50, 32);
    systemButtons->SetChildPadding(10);
    systemButtons->SetInset({0, 6, 0, 6});
    Add<CButtonUI>(systemButtons, 20, 20);
    Add<CButtonUI>(systemButtons, 20, 20);

    auto* pages = Add<CTabLayoutUI>(root);
    auto* home = Add<CVerticalLayoutUI>(pages);
    auto* banner = Add<CVerticalLayoutUI>(pages);
    Add<CControlUI>(banner);

    auto* logoArea = Add<CVerticalLayoutUI>(home, 0, 290);
    logoArea->SetChildPadding(30);
    Add<CControlUI>(logoArea, 0, 35);
    AddCentredRow(logoArea, 52, 311);
    AddCentredRow(logoArea, 46, 168);
    Add<CControlUI>(logoArea);

    auto* licence = Add<CHorizontalLayoutUI>(home, 0, 30);
    licence->SetInset({20, 0, 20, 0});
    auto* agree = Add<CCheckBoxUI>(licence, 20);
    agree->SetAttribute(L"selected", L"true");
    auto* text = Add<CLabelUI>(licence, 0, 0);
    text->SetText(L"I've read and agreed to Valtrix License Agreement");
    text->SetFont(1);
    Add<CControlUI>(licence);
    auto* install = Add<CButtonUI>(licence, 168, 46);
    install->SetText(L"Install >>");
    install->SetFont(0);

    auto* pathPanel = Add<CVerticalLayoutUI>(root, 0, 75);
    Add<CControlUI>(pathPanel, 0, 1);
    auto* panelBody = Add<CVerticalLayoutUI>(pathPanel);
    panelBody->SetInset({40, 21, 40, 0});
    auto* pathRow = Add<CHorizontalLayoutUI>(panelBody, 0, 32);
    pathRow->SetChildPadding(15);
    auto* pathLabel = Add<CLabelUI>(pathRow);
    pathLabel->SetText(L"Installation Path:");
    pathLabel->SetFont(1);
    Add<CControlUI>(pathRow, 300, 32);
    auto* browse = Add<CButtonUI>(pathRow, 90, 32);
    browse->SetText(L"Browse...");
    browse->SetFont(1);
    return root;
}

// 40 rows of a label and 23 controls, fixed and stretching by turns, inside a page that floats a
// badge: 1,002 controls in all.
CControlUI* BuildThousandControlTree()
{
    auto* root = new CVerticalLayoutUI;
    root->SetChildPadding(2);
    for (int r = 0; r < 40; ++r) {
        auto* row = Add<CHorizontalLayoutUI>(root, 0, r % 4 == 0 ? 0 : 20);
        row->SetChildPadding(1);
        auto* label = Add<CLabelUI>(row, 60);
        label->SetText(L"Row");
        for (int c = 0; c < 23; ++c)
            Add<CControlUI>(row, c % 3 == 0 ? 0 : 12 + c, c % 2 == 0 ? 0 : 14);
    }
    auto* badge = Add<CControlUI>(root, 0, 0);
    badge->SetAttribute(L"pos", L"10,10,40,30");
    badge->SetFloat(true);
    return root;
}

// A window manager without a window, measuring fonts through a memory device context.
struct CScene
{
    explicit CScene(CControlUI* (*build)(CWindowManagerUI&))
        : surface(plat::CBitmap::CreateDib(1024, -768)), dc(plat::CDeviceContext::CreateMemory())
    {
        dc->SelectBitmap(surface.get());
        manager.SetWindowDC(dc.get());
        manager.CacheFont(0, L"Segoe UI Semibold", 26, false, false, false, false);
        manager.CacheFont(1, L"Segoe UI", 14, false, false, false, false);
        root = build(manager);
        manager.SetRootControl(root);
    }

    std::unique_ptr<plat::CBitmap> surface;
    std::unique_ptr<plat::CDeviceContext> dc;
    CWindowManagerUI manager;
    CControlUI* root = nullptr;
};

CControlUI* CountControl(CControlUI* control, void* data)
{
    ++*static_cast<int*>(data);
    return nullptr;
}

// The installer's own skin (main.xml with its pages), built by the layout builder from the source
// tree, with the fonts and window settings it declares.
CControlUI* BuildShippedSkin(CWindowManagerUI& manager)
{
    CWindowManagerUI::SetResourceFolder(CStringUI::FromUtf8(SK_SKIN_SOURCE_DIR).GetData());
    CLayoutBuilder builder;
    return builder.Build(plat::ResourceId(L"main.xml"), nullptr, nullptr, &manager);
}

void RunLayoutPasses(benchmark::State& state, CControlUI* (*build)(CWindowManagerUI&), const RectUI& client)
{
    CScene scene(build);
    if (!scene.root) {
        state.SkipWithError("the tree could not be built");
        return;
    }
    // The first pass measures the texts; later passes are what a resize or relayout costs.
    scene.root->SetRect(client, true);
    int controls = 0;
    scene.root->FindControl(CountControl, &controls, 0);
    state.counters["controls"] = controls;
    for (auto _ : state) {
        scene.root->SetRect(client, true);
        benchmark::ClobberMemory();
    }
}

void InstallerWindowLayout(benchmark::State& state)
{
    RunLayoutPasses(state, [](CWindowManagerUI&) { return BuildInstallerTree(); }, {0, 0, 650, 360});
}
BENCHMARK(InstallerWindowLayout)->Unit(benchmark::kMicrosecond);

void ShippedSkinLayout(benchmark::State& state)
{
    RunLayoutPasses(state, BuildShippedSkin, {0, 0, 650, 360});
}
BENCHMARK(ShippedSkinLayout)->Unit(benchmark::kMicrosecond);

void ThousandControlLayout(benchmark::State& state)
{
    RunLayoutPasses(state, [](CWindowManagerUI&) { return BuildThousandControlTree(); }, {0, 0, 1000, 960});
}
BENCHMARK(ThousandControlLayout)->Unit(benchmark::kMicrosecond);

} // namespace
