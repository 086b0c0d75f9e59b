// Builds, lays out and paints a whole skin from one input. The input holds several files: the text
// before the first line that starts with "@@@ " is "main.xml"; each such line names the next file,
// whose bytes follow it. All of them, with a few valid images, go into an in-memory skin archive, so
// includes, images and fonts resolve as they do in the shipped program.
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Graphics.h"
#include "ui/control/Control.h"
#include "ui/core/LayoutBuilder.h"
#include "ui/core/UIString.h"
#include "ui/core/WindowManager.h"

namespace {

using namespace SkinUI;

constexpr std::string_view kFileMark = "\n@@@ ";
constexpr size_t kMaxNameLength = 64;
// Large enough for every control of a real skin, small enough for thousands of paints a second.
constexpr int kMaxWidth = 480;
constexpr int kMaxHeight = 360;

void Put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A ZIP archive of stored entries: what the skin archive reader accepts, without compressing.
std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string zip;
    std::string central;
    for (const auto& [name, data] : files) {
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        const uint32_t offset = static_cast<uint32_t>(zip.size());
        Put32(zip, 0x04034B50);
        Put16(zip, 20);
        Put16(zip, 0);
        Put16(zip, 0);
        Put32(zip, 0);
        Put32(zip, crc);
        Put32(zip, static_cast<uint32_t>(data.size()));
        Put32(zip, static_cast<uint32_t>(data.size()));
        Put16(zip, static_cast<uint32_t>(name.size()));
        Put16(zip, 0);
        zip += name;
        zip += data;

        Put32(central, 0x02014B50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, crc);
        Put32(central, static_cast<uint32_t>(data.size()));
        Put32(central, static_cast<uint32_t>(data.size()));
        Put16(central, static_cast<uint32_t>(name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += name;
    }
    const uint32_t centralOffset = static_cast<uint32_t>(zip.size());
    zip += central;
    Put32(zip, 0x06054B50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, static_cast<uint32_t>(files.size()));
    Put16(zip, static_cast<uint32_t>(files.size()));
    Put32(zip, static_cast<uint32_t>(central.size()));
    Put32(zip, centralOffset);
    Put16(zip, 0);
    return zip;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 24-bit bottom-up BMP of a two-colour checker.
std::string MakeBmp(int width, int height)
{
    const uint32_t stride = static_cast<uint32_t>((width * 3 + 3) & ~3);
    const uint32_t pixels = stride * static_cast<uint32_t>(height);
    std::string bmp = "BM";
    Put32(bmp, 54 + pixels);
    Put32(bmp, 0);
    Put32(bmp, 54);
    Put32(bmp, 40);
    Put32(bmp, static_cast<uint32_t>(width));
    Put32(bmp, static_cast<uint32_t>(height));
    Put16(bmp, 1);
    Put16(bmp, 24);
    for (int i = 0; i < 6; ++i)
        Put32(bmp, 0);
    for (int y = 0; y < height; ++y) {
        std::string row(stride, '\0');
        for (int x = 0; x < width; ++x)
            row[static_cast<size_t>(x) * 3] = ((x + y) & 1) ? '\xFF' : '\x20';
        bmp += row;
    }
    return bmp;
}

struct CTarget
{
    CTarget()
    {
        char folder[] = "/tmp/sk-skin-fuzz-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            abort();
        const std::string dir(folder);
        // Images every input may name: a translucent strip, a larger opaque one, and a BMP.
        const std::pair<const char*, std::pair<int, int>> pngs[] = {{"a.png", {12, 6}}, {"bg.png", {40, 30}}};
        for (const auto& [name, size] : pngs) {
            auto image = plat::CBitmap::CreateDib(size.first, -size.second);
            for (int y = 0; y < size.second; ++y)
                for (int x = 0; x < size.first; ++x)
                    image->Row(y)[x] = x < size.first / 2 ? 0xFFFF0000u : 0x80000080u;
            image->MarkDirty();
            image->SaveToPng(dir + "/" + name);
            images.emplace_back(name, ReadFile(dir + "/" + name));
            unlink((dir + "/" + name).c_str());
        }
        images.emplace_back("c.bmp", MakeBmp(9, 7));
        // Resources that are not in the archive are looked for in an empty folder.
        CWindowManagerUI::SetResourceFolder(CStringUI::FromUtf8(dir + "/").GetData());
        CWindowManagerUI::SetLanguageString(1, L"Install");
        CWindowManagerUI::SetLanguageString(2, L"%[1] now");
        canvas = plat::CBitmap::CreateDib(8, -8);
        dc = plat::CDeviceContext::CreateMemory();
        dc->SelectBitmap(canvas.get());
    }

    std::vector<std::pair<std::string, std::string>> images;
    std::unique_ptr<plat::CBitmap> canvas;
    std::unique_ptr<plat::CDeviceContext> dc;
};

std::vector<std::pair<std::string, std::string>> SplitFiles(std::string_view input)
{
    std::vector<std::pair<std::string, std::string>> files;
    std::string name = "main.xml";
    for (;;) {
        const size_t mark = input.find(kFileMark);
        files.emplace_back(name, std::string(input.substr(0, mark)));
        if (mark == std::string_view::npos)
            break;
        input.remove_prefix(mark + kFileMark.size());
        const size_t end = input.find('\n');
        name = std::string(input.substr(0, std::min({end, input.size(), kMaxNameLength})));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }
    return files;
}

int Clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CTarget target;
    auto files = SplitFiles(std::string_view(reinterpret_cast<const char*>(data), size));
    files.insert(files.end(), target.images.begin(), target.images.end());
    const std::string zip = MakeStoredZip(files);
    // Forget the previous input's archive first: the same in-memory name is otherwise kept as it is.
    CWindowManagerUI::SetSkinArchive(L"", true);
    CWindowManagerUI::SetSkinArchiveBytes(zip.data(), zip.size());
    {
        CWindowManagerUI manager;
        manager.SetWindowDC(target.dc.get());
        CLayoutBuilder builder;
        CControlUI* root = builder.Build(L"main.xml", nullptr, nullptr, &manager, nullptr);
        if (root != nullptr) {
            manager.SetRootControl(root);
            const SizeUI initial = manager.GetInitialSize();
            const int width = Clamp(initial.cx > 0 ? initial.cx : 320, 1, kMaxWidth);
            const int height = Clamp(initial.cy > 0 ? initial.cy : 240, 1, kMaxHeight);
            root->SetRect(RectUI{0, 0, width, height}, true);
            CWindowManagerUI::RenderToBitmap(&manager, RectUI{0, 0, width, height}, nullptr, 0);
        }
    }
    CWindowManagerUI::SetSkinArchive(L"", true);
    return 0;
}
