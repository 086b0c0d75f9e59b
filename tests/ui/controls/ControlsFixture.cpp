/*
 * Shared plumbing for the control tests. Notifications land in a log the tests read back, and
 * images are written as solid-colour PNGs into a temporary resource folder. ControlTest points a
 * window manager at a memory device context, so a control's Paint lands in a bitmap whose pixels
 * the ink helpers scan against white. The resource folder is process-wide, so each fixture saves
 * it in SetUp and restores it in TearDown.
 */
#include "ControlsFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Window.h"
#include "support/PinnedFonts.h"
#include "ui/core/ResourceImage.h"

// fontconfig keeps its parsed configuration for the life of the process on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads this newline-separated list and ignores leaks reported from the
    // fontconfig and SDL2 libraries.
    return "leak:libfontconfig.so\nleak:libSDL2\n";
}

namespace ctltest {

namespace {

const sktest::CPinnedFonts g_pinnedFonts;

} // namespace

plat::LResult CHostWindow::OnMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam)
{
    // The manager is bound on kWM_Create, before it handles that message, so each later message
    // reaches a bound manager.
    if (message == plat::kWM_Create)
        manager.BindWindow(GetHWND(), L"controls-test");
    plat::LResult result = 0;
    if (manager.HandleWindowMessage(message, wParam, lParam, result))
        return result;
    return CWindowWnd::OnMessage(message, wParam, lParam);
}

void PumpMessages()
{
    plat::Msg msg;
    // At most 10000 messages per call, so a queue that keeps refilling cannot hang a test.
    for (int guard = 0; guard < 10000 && plat::PeekMessage(msg, nullptr, 0, 0, plat::kPM_Remove); ++guard) {
        if (CWindowManagerUI::PreTranslate(msg))
            continue;
        plat::TranslateMessage(msg);
        plat::DispatchMessage(msg);
    }
}

void CNotifyLog::Notify(const NotifyMessage& msg)
{
    entries.push_back({msg.type.ToStdWString(), msg.sender, msg.wParam});
}

std::vector<std::wstring> CNotifyLog::Types() const
{
    std::vector<std::wstring> types;
    for (const Entry& entry : entries)
        if (entry.type != L"setfocus" && entry.type != L"killfocus" && entry.type != L"windowinit")
            types.push_back(entry.type);
    return types;
}

void WriteImage(const std::string& path, int width, int height, uint32_t color)
{
    auto bitmap = plat::CBitmap::CreateDib(width, -height);
    ASSERT_TRUE(bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->Row(y)[x] = color;
    bitmap->MarkDirty();
    // Creates parent folders such as img first. An ASSERT failure here returns only from this
    // helper, but gtest still marks the test as failed.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(bitmap->SaveToPng(path));
}

void ControlTest::SetUp()
{
    m_previousFolder = CWindowManagerUI::ResourceFolder();
    CWindowManagerUI::SetResourceFolder(m_folder.WPath().c_str());
    m_bitmap = plat::CBitmap::CreateDib(240, -120);
    m_dc = plat::CDeviceContext::CreateMemory();
    m_dc->SelectBitmap(m_bitmap.get());
    m_manager.SetWindowDC(m_dc.get());
    m_manager.SetDefaultFont(L"DejaVu Sans", 14, false, false, false, false);
    // Removed again in TearDown, because m_log is destroyed before m_manager.
    m_manager.AddNotifySink(&m_log);
}

void ControlTest::TearDown()
{
    m_manager.RemoveNotifySink(&m_log);
    CWindowManagerUI::SetResourceFolder(m_previousFolder.GetData());
}

void ControlTest::Place(CControlUI& control, const RectUI& rect)
{
    control.AttachManager(&m_manager, nullptr, true);
    control.SetRect(rect, false);
}

void ControlTest::Paint(CControlUI& control)
{
    // The whole canvas is reset to white first, so nothing from an earlier paint survives for the
    // helpers, which treat white as empty.
    m_dc->FillSolidRect({0, 0, m_bitmap->Width(), m_bitmap->Height()}, kWhite);
    control.Paint(m_dc.get(), control.GetRect(), nullptr);
}

int ControlTest::Inked(const RectUI& area) const
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            count += At(x, y) != kWhite;
    return count;
}

RectUI ControlTest::InkBox(const RectUI& area) const
{
    // Starts inverted, and each inked pixel widens it. One inked pixel at (5,7) gives {5,7,6,8};
    // with none, right stays -1 and an empty rect is returned.
    RectUI box{10000, 10000, -1, -1};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (At(x, y) != kWhite)
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
    return box.right < 0 ? RectUI{} : box;
}

bool ControlTest::HasInkOf(uint32_t color, const RectUI& area) const
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t p = At(x, y);
            int worst = 0;
            // Compares the three colour bytes and ignores alpha; a pixel matches when no channel
            // is off by 90 or more. For example, 0xFF30D020 against kGreen differs by 32, 47 and
            // 48, so it counts.
            for (int s : {0, 8, 16})
                worst = std::max(worst, std::abs(static_cast<int>((p >> s) & 0xFF) -
                                                 static_cast<int>((color >> s) & 0xFF)));
            if (worst < 90)
                return true;
        }
    return false;
}

plat::Size ControlTest::TextExtent(const std::wstring& text, int font)
{
    plat::CFont* previous = m_dc->SelectFont(m_manager.FontById(font));
    const plat::Size size = m_dc->GetTextExtent(text);
    // Restores the earlier font so later drawing on the shared DC is unaffected.
    m_dc->SelectFont(previous);
    return size;
}

int ControlTest::FontHeight(int font)
{
    return m_manager.FontRecordById(font)->handle->Metrics().height;
}

ControlEvent ControlTest::Event(int kind, PointUI point, uint16_t key)
{
    ControlEvent event;
    event.kind = kind;
    event.mousePoint = point;
    event.key = key;
    return event;
}

} // namespace ctltest
