#pragma once

// Comparing a rendering with its reviewed picture in tests/ui/golden. Header-only: it decodes the
// PNG with the toolkit's image decoder, which only test programs that link the toolkit have.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/Graphics.h"
#include "ui/core/ResourceImage.h"

namespace sktest {

// Channels may differ this much per pixel (font rasterisers round differently across versions).
inline constexpr int kGoldenTolerance = 24;

inline std::filesystem::path GoldenPicturePath(const std::string& name)
{
    return std::filesystem::path(SK_SOURCE_DIR) / "tests" / "ui" / "golden" / (name + ".png");
}

// Expects the bitmap to match tests/ui/golden/<name>.png within the tolerance; with
// SK_UPDATE_GOLDEN=1 it writes the picture anew instead (to be looked at before committing).
inline void ExpectGolden(const plat::CBitmap& bitmap, const std::string& name)
{
    const std::filesystem::path path = GoldenPicturePath(name);
    const char* update = std::getenv("SK_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(bitmap.SaveToPng(path.string()));
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no reviewed picture " << path;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    std::unique_ptr<SkinUI::CachedImage> golden = SkinUI::DecodeImageData(data.data(), data.size(), 0);
    ASSERT_TRUE(golden);
    ASSERT_EQ(golden->width, bitmap.Width());
    ASSERT_EQ(golden->height, bitmap.Height());
    int worst = 0, worstX = 0, worstY = 0;
    for (int y = 0; y < golden->height; ++y)
        for (int x = 0; x < golden->width; ++x) {
            const uint32_t a = golden->pixels[y * golden->width + x], b = bitmap.Pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                const int d =
                    std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
                if (d > worst)
                    worst = d, worstX = x, worstY = y;
            }
        }
    EXPECT_LE(worst, kGoldenTolerance) << name << " differs most at " << worstX << "," << worstY;
}

} // namespace sktest
