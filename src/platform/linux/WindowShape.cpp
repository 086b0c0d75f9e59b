#include <algorithm>
#include <atomic>
#include <map>

#include "platform/Debug.h"
#include "platform/linux/WindowInternal.h"

// Window regions and per-pixel translucent windows, as far as the displays SDL drives show them.
namespace plat {

namespace detail {

namespace {

// UI thread only, like the windows they belong to.
std::map<WindowHandle, CRegion>& Regions()
{
    static std::map<WindowHandle, CRegion> regions;
    return regions;
}

std::atomic<bool> g_layeredAvailable{false};

} // namespace

void ForgetWindowRegion(WindowHandle window)
{
    Regions().erase(window);
}

} // namespace detail

using namespace detail;

bool SetWindowRegion(WindowHandle window, const CRegion* region, bool redraw)
{
    auto record = FindOwnWindow(window);
    if (!record)
        return false;
    if (!region) {
        Regions().erase(window);
    } else {
        Regions()[window] = *region;
        // SDL can cut only windows it created as shaped ones, which these are not.
        static bool s_refusalLogged = false;
        if (!s_refusalLogged) {
            s_refusalLogged = true;
            OutputDebugString("SetWindowRegion: the display cannot cut windows to a region; the region is "
                              "kept but the whole window shows\n");
        }
    }
    if (redraw)
        InvalidateRect(window, nullptr, true);
    return true;
}

bool GetWindowRegion(WindowHandle window, CRegion& region)
{
    auto found = Regions().find(window);
    if (found == Regions().end() || !IsWindow(window))
        return false;
    region = found->second;
    return true;
}

bool HasLayeredWindows()
{
    return g_layeredAvailable.load();
}

bool UpdateLayeredWindow(WindowHandle window, const CBitmap& pixels, uint8_t constantAlpha)
{
    if (!HasLayeredWindows())
        return false;
    auto record = FindOwnWindow(window);
    if (!record || !record->sdl || !record->backBuffer)
        return false;
    CBitmap& buffer = *record->backBuffer;
    const int width = std::min(buffer.Width(), pixels.Width());
    const int height = std::min(buffer.Height(), pixels.Height());
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels.Row(y);
        uint32_t* dst = buffer.Row(y);
        for (int x = 0; x < width; ++x) {
            // Premultiplied pixels scaled by the constant alpha, shown over black.
            const uint32_t p = src[x];
            const uint32_t a = ((p >> 24) & 0xFF) * constantAlpha / 255;
            const uint32_t r = ((p >> 16) & 0xFF) * constantAlpha / 255;
            const uint32_t g = ((p >> 8) & 0xFF) * constantAlpha / 255;
            const uint32_t b = (p & 0xFF) * constantAlpha / 255;
            dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    buffer.MarkDirty();
    PresentToSdl(*record, Rect{0, 0, buffer.Width(), buffer.Height()});
    return true;
}

namespace test {
void SetLayeredWindowsAvailable(bool available)
{
    g_layeredAvailable.store(available);
}
} // namespace test

} // namespace plat
