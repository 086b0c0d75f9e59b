/*
 * Turns the managed window's control tree into pixels. Invalidations become platform invalidations
 * for plain windows; in layered mode they collect in m_layeredDirty instead, and a repaint timer
 * is set while that mode is on. PaintPass is the driver: FindPaintRect picks the area, LayoutPass
 * lays out what needs it, tab focus is settled, then the tree paints either straight into the
 * window or into an off-screen bitmap that is blitted to it or, when layered, handed whole to the
 * layered-window update by ComposeLayered. PrintClient and RenderToBitmap paint the same tree into
 * other contexts and bitmaps.
 */
#include <algorithm>

#include "platform/Debug.h"
#include "ui/control/Control.h"
#include "ui/core/ResourceImage.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowManagerInternal.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

namespace {

// Bits of a print request's flags: with kPrintChildren set, PrintClient also prints each child
// window and adds kPrintNonClient to the flags it passes down.
constexpr plat::LParam kPrintChildren = 0x10;
constexpr plat::LParam kPrintNonClient = 0x02;

// The outline of every painted rectangle while showdirty is on.
const plat::Pen kDirtyPen{plat::kPS_Solid, 1, 0xDC0000, false};

// Answering the control stops the search below it: its own layout places its children.
CControlUI* CollectUpdateNeeded(CControlUI* control, void* data)
{
    // A control that needs no update answers null, so the search goes on beneath it.
    if (!control->IsUpdateNeeded())
        return nullptr;
    // data is the vector LayoutPass hands to FindControl.
    static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
    return control;
}

plat::Rect ToPlat(const RectUI& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

// Empty when there is no window yet or the platform query fails, so callers see a zero-size client
// in both cases.
RectUI CWindowManagerUI::ClientRect() const
{
    plat::Rect client;
    if (!m_window || !plat::GetClientRect(m_window, client))
        return {};
    return {client.left, client.top, client.right, client.bottom};
}

// ---- Invalidation -----------------------------------------------------------------------------

void CWindowManagerUI::InvalidateArea(const RectUI& rect)
{
    RectUI area = rect;
    // Clamped to the client origin and to a non-negative size: {-5, 10, -2, 30} becomes {0, 10, 0,
    // 30}, an empty area.
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::max(area.right, area.left);
    area.bottom = std::max(area.bottom, area.top);
    // Layered windows never use the platform update region; FindPaintRect reads this union
    // instead.
    if (m_layered) {
        m_layeredDirty.Union(m_layeredDirty, area);
        return;
    }
    if (m_window) {
        const plat::Rect platRect = ToPlat(area);
        plat::InvalidateRect(m_window, &platRect, false);
    }
}

void CWindowManagerUI::InvalidateAll()
{
    // Same split as InvalidateArea: layered windows mark the whole client in m_layeredDirty.
    if (m_layered) {
        m_layeredDirty.Union(m_layeredDirty, ClientRect());
        return;
    }
    if (m_window)
        plat::InvalidateRect(m_window, nullptr, false);
}

// ---- Opacity and layered mode -----------------------------------------------------------------

void CWindowManagerUI::SetOpacity(uint8_t alpha)
{
    m_opacity = alpha;
    if (!m_window)
        return;
    const uint32_t exStyle = plat::GetWindowExStyle(m_window);
    if (!(exStyle & plat::kWS_Ex_Layered))
        plat::SetWindowExStyle(m_window, exStyle | plat::kWS_Ex_Layered);
    plat::SetWindowOpacity(m_window, alpha);
    // Whole-window opacity is applied by the platform, so painting returns to the plain path that
    // reads the update region.
    m_layered = false;
    InvalidateAll();
}

void CWindowManagerUI::SetLayeredMode(bool on)
{
    // Does nothing without a window, when the mode is unchanged, or for a child window.
    if (!m_window || on == m_layered || (plat::GetWindowStyle(m_window) & plat::kWS_Child))
        return;
    if (!plat::HasLayeredWindows()) {
        // The fallback is reported once per manager, however often it is asked for.
        if (!m_layeredFallbackLogged) {
            m_layeredFallbackLogged = true;
            plat::OutputDebugString("CWindowManagerUI::SetLayeredMode: per-pixel translucent windows cannot "
                                    "be shown here; the window is painted as a plain one\n");
        }
        return;
    }
    const uint32_t exStyle = plat::GetWindowExStyle(m_window);
    const uint32_t wanted = on ? (exStyle | plat::kWS_Ex_Layered) : (exStyle & ~plat::kWS_Ex_Layered);
    // The timer runs only while layered mode is on.
    if (on)
        plat::SetTimer(m_window, kLayeredRepaintTimerId, kLayeredRepaintMs);
    else
        plat::KillTimer(m_window, kLayeredRepaintTimerId);
    if (wanted != exStyle)
        plat::SetWindowExStyle(m_window, wanted);
    m_layered = on;
    // The buffer's row order depends on m_layered, so the tree is laid out again after the switch.
    if (m_root)
        m_root->RequestLayout();
    else
        RequestRelayout();
    InvalidateAll();
}

void CWindowManagerUI::SetLayeredImage(const wchar_t* description)
{
    m_layeredImage.SetDescription(CStringUI(description ? description : L""));
    CDrawEngine::DrawImageDescription(nullptr, this, RectUI{}, RectUI{}, m_layeredImage);
}

void CWindowManagerUI::SetLayeredOpacity(uint8_t alpha)
{
    m_opacity = alpha;
    // m_layeredChanged makes the next LayoutPass clear the buffer and lay out the root, and makes
    // ComposeLayered redraw its background image.
    m_layeredChanged = true;
    InvalidateAll();
}

// ---- Off-screen buffers -----------------------------------------------------------------------

void CWindowManagerUI::DropOffscreen()
{
    // Bitmaps are taken out of their contexts before either is released.
    if (m_offscreenDC)
        m_offscreenDC->SelectBitmap(nullptr);
    if (m_backgroundDC)
        m_backgroundDC->SelectBitmap(nullptr);
    m_offscreenDC.reset();
    m_offscreenBitmap.reset();
    m_offscreenPixels = nullptr;
    m_backgroundDC.reset();
    m_backgroundBitmap.reset();
    m_backgroundPixels = nullptr;
}

bool CWindowManagerUI::EnsureOffscreen(const RectUI& client)
{
    // An existing pair is reused whatever the client size; LayoutPass drops it when the root is
    // laid out anew.
    if (m_offscreenBitmap && m_offscreenDC)
        return true;
    m_offscreenDC = plat::CDeviceContext::CreateMemory();
    // Layered pixels are a bottom-up section as the layered update expects; plain ones top-down.
    const int height = m_layered ? client.GetHeight() : -client.GetHeight();
    m_offscreenBitmap = plat::CBitmap::CreateDib(client.GetWidth(), height);
    // On failure both are released, so the next paint tries again from nothing.
    if (!m_offscreenDC || !m_offscreenBitmap) {
        DropOffscreen();
        return false;
    }
    m_offscreenPixels = m_offscreenBitmap->Bits();
    return true;
}

void CWindowManagerUI::ClearOffscreenPixels(const RectUI& rect)
{
    if (!m_offscreenBitmap)
        return;
    RectUI area;
    const RectUI whole{0, 0, m_offscreenBitmap->Width(), m_offscreenBitmap->Height()};
    // Clipped to the bitmap: {-10, -10, 20, 20} on a 100 by 50 bitmap clears {0, 0, 20, 20};
    // nothing is cleared when they do not overlap.
    if (!area.Intersect(rect, whole))
        return;
    for (int y = area.top; y < area.bottom; ++y)
        std::fill_n(m_offscreenBitmap->Row(y) + area.left, area.GetWidth(), 0u);
    // The rows were written directly, so the bitmap is told its pixels changed.
    m_offscreenBitmap->MarkDirty();
}

// ---- The paint pass ---------------------------------------------------------------------------

void CWindowManagerUI::PaintWithoutRoot()
{
    // Begin and end paint still run so the damaged area is validated, filled with one fixed
    // colour.
    plat::PaintStruct ps;
    plat::CDeviceContext* dc = plat::BeginPaint(m_window, ps);
    if (dc)
        CDrawEngine::FillColor(dc, FromPlatRect(ps.paint), 0xFF000000);
    plat::EndPaint(m_window, ps);
}

bool CWindowManagerUI::FindPaintRect(RectUI& paintRect)
{
    // Layered windows always paint through the off-screen buffer.
    if (m_layered) {
        m_offscreenPaint = true;
        paintRect = m_layeredDirty;
        if (paintRect.IsEmpty()) {
            // The empty begin/end pair validates the platform's update region so it stops asking
            // for paint.
            plat::PaintStruct ps;
            plat::BeginPaint(m_window, ps);
            plat::EndPaint(m_window, ps);
            return false;
        }
        const RectUI client = ClientRect();
        // Only the far edges need clipping; InvalidateArea already keeps left and top at zero or
        // more.
        paintRect.right = std::min(paintRect.right, client.right);
        paintRect.bottom = std::min(paintRect.bottom, client.bottom);
        m_layeredDirty.Clear();
        return true;
    }
    plat::Rect update;
    // No update region means nothing to paint this time.
    if (!plat::GetUpdateRect(m_window, update))
        return false;
    paintRect = FromPlatRect(update);
    return true;
}

bool CWindowManagerUI::LayoutPass()
{
    const RectUI client = ClientRect();
    // Two paths: with m_updateNeeded the tree is laid out, else a layered change forces a full
    // relayout.
    if (m_updateNeeded) {
        m_updateNeeded = false;
        // The flag is already cleared, so an empty client skips layout and the pass goes on.
        if (client.IsEmpty())
            return true;
        // A root relayout may change the size, so the buffers are dropped first and rebuilt at the
        // new size.
        if (m_root->IsUpdateNeeded()) {
            DropOffscreen();
            m_root->SetRect(client, true);
        } else {
            // Otherwise only the topmost controls that need updating are laid out again, each
            // within its current rectangle.
            m_foundControls.clear();
            m_root->FindControl(CollectUpdateNeeded, &m_foundControls,
                                FindVisible | FindUpdateTest | FindMeFirst);
            const std::vector<CControlUI*> found = m_foundControls;
            for (CControlUI* control : found) {
                // One laid out before may have destroyed a later one.
                if (std::find(m_foundControls.begin(), m_foundControls.end(), control) ==
                    m_foundControls.end())
                    continue;
                // Floating controls are placed by their relative rectangle.
                control->SetRect(control->IsFloat() ? control->GetRelativeRect() : control->GetRect(), true);
            }
        }
        if (m_firstLayout) {
            m_firstLayout = false;
            RaiseNotification(m_root, L"windowinit");
            // A layered window that changed during its first layout ends this pass unpainted and
            // asks for a whole new one; m_painting is reset here because PaintPass returns at
            // once.
            if (m_layered && m_layeredChanged) {
                InvalidateAll();
                m_painting = false;
                return false;
            }
        }
    } else if (m_layered && m_layeredChanged) {
        if (m_offscreenBitmap)
            ClearOffscreenPixels(RectUI{0, 0, m_offscreenBitmap->Width(), m_offscreenBitmap->Height()});
        m_root->SetRect(client, true);
    }
    return true;
}

void CWindowManagerUI::PaintPass()
{
    if (!m_root) {
        PaintWithoutRoot();
        return;
    }
    RectUI paintRect;
    if (!FindPaintRect(paintRect))
        return;
    // Set across layout and painting; LayoutPass and the end of this method clear it.
    m_painting = true;
    if (!LayoutPass())
        return;
    // After the layout, so the first tab stop is found in the laid-out tree within this pass.
    if (m_focusNeeded)
        FocusNextTabControl(true);
    // The layout or a notification may have replaced or released the tree.
    if (!m_root) {
        m_painting = false;
        PaintWithoutRoot();
        return;
    }
    const RectUI client = ClientRect();
    // If off-screen painting is wanted but the buffer cannot be made, neither branch below paints.
    const bool buffered = m_offscreenPaint && EnsureOffscreen(client);

    plat::PaintStruct ps;
    plat::CDeviceContext* windowDC = plat::BeginPaint(m_window, ps);
    // Plain windows paint everything that is invalid now, the layout's invalidations included.
    if (!m_layered && windowDC)
        paintRect = FromPlatRect(ps.paint);

    // A layered window needs no window context: ComposeLayered hands the whole bitmap to the
    // platform.
    if (buffered && (windowDC || m_layered)) {
        plat::CDeviceContext& offscreen = *m_offscreenDC;
        offscreen.SelectBitmap(m_offscreenBitmap.get());
        const int saved = offscreen.Save();
        // With no background image, the damaged pixels are reset to zero first so alpha left from
        // earlier frames does not show through.
        if (m_layered && m_layeredImage.description.IsEmpty())
            ClearOffscreenPixels(paintRect);
        m_root->Paint(&offscreen, paintRect, nullptr);
        if (m_layered) {
            // Hosted windows here draw nothing of their own; only the gone ones are forgotten.
            for (size_t i = 0; i < m_hostedWindows.size();) {
                if (plat::IsWindow(m_hostedWindows[i])) {
                    ++i;
                    continue;
                }
                // m_hostedWindows and m_hostedControls are index-aligned, so both lose the same
                // entry.
                m_hostedWindows.erase(m_hostedWindows.begin() + static_cast<std::ptrdiff_t>(i));
                m_hostedControls.erase(m_hostedControls.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // Iterates a copy and skips controls removed from the list by an earlier PaintAfter.
        const std::vector<CControlUI*> postPaint = m_postPaintControls;
        for (CControlUI* control : postPaint) {
            if (std::find(m_postPaintControls.begin(), m_postPaintControls.end(), control) !=
                m_postPaintControls.end())
                control->PaintAfter(&offscreen, paintRect);
        }
        // The context's saved state is restored before the buffer is composed or blitted.
        offscreen.Restore(saved);
        if (m_layered) {
            ComposeLayered(paintRect);
        } else if (!paintRect.IsEmpty()) {
            windowDC->BitBlt(paintRect.left, paintRect.top, paintRect.GetWidth(), paintRect.GetHeight(),
                             offscreen, paintRect.left, paintRect.top);
        }
        offscreen.SelectBitmap(nullptr);
        // The outline is drawn after the blit, on the window, so it never reaches the buffer.
        if (!m_layered && m_showDirty)
            windowDC->DrawRectOutline(ToPlat(paintRect), kDirtyPen);
    } else if (!m_offscreenPaint && windowDC) {
        const int saved = windowDC->Save();
        m_root->Paint(windowDC, paintRect, nullptr);
        windowDC->Restore(saved);
    }

    plat::EndPaint(m_window, ps);
    m_painting = false;
    // One full pass consumes a layered change.
    m_layeredChanged = false;
    // Something asked for layout during this pass, so another pass is queued.
    if (m_updateNeeded)
        InvalidateAll();
}

void CWindowManagerUI::ComposeLayered(const RectUI& paintRect)
{
    const RectUI client = ClientRect();
    // The background image is drawn once into its own bitmap and redrawn only on a layered change.
    if (!m_layeredImage.description.IsEmpty()) {
        if (!m_backgroundBitmap) {
            m_backgroundDC = plat::CDeviceContext::CreateMemory();
            m_backgroundBitmap = plat::CBitmap::CreateDib(client.GetWidth(), client.GetHeight());
            if (m_backgroundDC && m_backgroundBitmap) {
                m_backgroundPixels = m_backgroundBitmap->Bits();
                m_backgroundDC->SelectBitmap(m_backgroundBitmap.get());
                ClipState clip = CDrawEngine::ClipToRect(m_backgroundDC.get(), client);
                CDrawEngine::DrawImageDescription(m_backgroundDC.get(), this, client, client, m_layeredImage);
            }
        } else if (m_layeredChanged) {
            m_backgroundBitmap->Clear();
            ClipState clip = CDrawEngine::ClipToRect(m_backgroundDC.get(), client);
            CDrawEngine::DrawImageDescription(m_backgroundDC.get(), this, client, client, m_layeredImage);
        }
        // Only an image with alpha masks the buffer; otherwise the buffer is passed on as painted.
        if (m_backgroundBitmap && m_layeredImage.image && m_layeredImage.image->hasAlpha) {
            RectUI area;
            if (area.Intersect(paintRect, client)) {
                for (int y = area.top; y < area.bottom; ++y) {
                    uint32_t* row = m_offscreenBitmap->Row(y);
                    const uint32_t* background = m_backgroundBitmap->Row(y);
                    for (int x = area.left; x < area.right; ++x) {
                        // Each pixel takes the background's alpha and has its colour scaled by it:
                        // alpha 128 turns a channel of 200 into 200 * 128 / 255 = 100.
                        const uint32_t a = background[x] >> 24;
                        const uint32_t p = row[x];
                        const uint32_t b = (p & 0xFF) * a / 255;
                        const uint32_t g = ((p >> 8) & 0xFF) * a / 255;
                        const uint32_t r = ((p >> 16) & 0xFF) * a / 255;
                        row[x] = (a << 24) | (r << 16) | (g << 8) | b;
                    }
                }
                m_offscreenBitmap->MarkDirty();
            }
        }
    }
    // The whole bitmap is handed over each time, whatever paintRect was, with m_opacity applied.
    plat::UpdateLayeredWindow(m_window, *m_offscreenBitmap, m_opacity);
}

// ---- Printing ---------------------------------------------------------------------------------

void CWindowManagerUI::PrintClient(plat::CDeviceContext* dc, plat::LParam flags)
{
    if (!m_root || !dc)
        return;
    const int saved = dc->Save();
    // The whole client area is painted regardless of the context's own clipping.
    m_root->Paint(dc, ClientRect(), nullptr);
    if (flags & kPrintChildren) {
        const plat::LParam childFlags = flags | kPrintNonClient;
        for (plat::WindowHandle child = plat::GetWindow(m_window, plat::kGW_Child); child;
             child = plat::GetWindow(child, plat::kGW_HwndNext)) {
            // Child rectangles are converted to the managed window's client coordinates; empty or
            // hidden-size children are skipped.
            const plat::Rect rect = ToPlatRect(WindowRectInClient(m_window, child));
            if (rect.Width() <= 0 || rect.Height() <= 0)
                continue;
            // No origin can be moved on these contexts, so the child prints into a bitmap of its own.
            auto bitmap = plat::CBitmap::CreateDib(rect.Width(), -rect.Height());
            auto childDC = plat::CDeviceContext::CreateMemory();
            if (!bitmap || !childDC)
                continue;
            childDC->SelectBitmap(bitmap.get());
            plat::SendMessage(child, plat::kWM_Print, reinterpret_cast<plat::WParam>(childDC.get()),
                              childFlags);
            childDC->SelectBitmap(nullptr);
            // Each child's bitmap is laid over the result at full opacity, at the child's
            // position.
            dc->AlphaBlend(rect, *bitmap, plat::Rect{0, 0, rect.Width(), rect.Height()}, 255);
        }
    }
    dc->Restore(saved);
}

std::unique_ptr<plat::CBitmap> CWindowManagerUI::RenderToBitmap(CWindowManagerUI* manager, const RectUI& rect,
                                                                CControlUI* stopControl, ColorUI filterColor)
{
    // The rectangle must be non-empty and reach past the client origin.
    if (!manager || !manager->m_root || rect.IsEmpty() || rect.right <= 0 || rect.bottom <= 0)
        return nullptr;
    // The tree paints in client coordinates, so it is painted up to the rectangle's far corner first.
    auto canvas = plat::CBitmap::CreateDib(rect.right, -rect.bottom);
    auto result = plat::CBitmap::CreateDib(rect.GetWidth(), -rect.GetHeight());
    auto dc = plat::CDeviceContext::CreateMemory();
    if (!canvas || !result || !dc)
        return nullptr;
    dc->SelectBitmap(canvas.get());
    manager->m_root->Paint(dc.get(), rect, stopControl);
    dc->SelectBitmap(result.get());
    dc->BitBlt(0, 0, rect.GetWidth(), rect.GetHeight(), *canvas, rect.left, rect.top);
    // A filter colour with non-zero alpha is laid over the whole result.
    if (ColorAlpha(filterColor) != 0)
        CDrawEngine::FillColor(dc.get(), RectUI{0, 0, rect.GetWidth(), rect.GetHeight()}, filterColor);
    dc->SelectBitmap(nullptr);
    return result;
}

} // namespace SkinUI
