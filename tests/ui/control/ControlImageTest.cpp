#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Debug.h"
#include "ControlFixture.h"
#include "support/TempDir.h"
#include "ui/core/ResourceImage.h"
#include "unit/graphics/GraphicsFixture.h"

namespace {

using namespace SkinUI;
using controltest::ControlWindowTest;

constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// A 32-bit bottom-up BMP of one colour.
std::string SolidBmp(int width, int height, uint32_t argb)
{
    std::string out;
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const uint32_t imageSize = static_cast<uint32_t>(width * height * 4);
    out += "BM";
    put(14 + 40 + imageSize, 4);
    put(0, 4);
    put(14 + 40, 4);
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(32, 2);
    put(0, 4);
    put(imageSize, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int i = 0; i < width * height; ++i)
        put(argb, 4);
    return out;
}

// Skin images come from a scratch resource folder holding a 7 x 5 green "img/green.bmp".
class ControlImage : public ControlWindowTest
{
protected:
    void SetUp() override
    {
        CWindowManagerUI::SetSkinArchive(L"", false);
        m_dir.WriteFile("img/green.bmp", SolidBmp(7, 5, kGreen));
        CWindowManagerUI::SetResourceFolder(m_dir.WPath().c_str());
        ControlWindowTest::SetUp();
    }
    void TearDown() override
    {
        ControlWindowTest::TearDown();
        CWindowManagerUI::SetResourceFolder(L"");
    }

    sktest::TempDir m_dir;
};

TEST_F(ControlImage, AFloatingControlWithoutASizeTakesTheImagesSize)
{
    CControlUI* floating = Attach({0, 0, 0, 0});
    floating->SetAttribute(L"float", L"true");
    floating->SetAttribute(L"bkimage", L"img/green.bmp");
    ASSERT_NE(floating->GetBkImageInfo().image, nullptr);
    EXPECT_EQ(floating->GetFixedWidth(), 7);
    EXPECT_EQ(floating->GetFixedHeight(), 5);

    CControlUI* plain = Attach({0, 0, 0, 0});
    plain->SetAttribute(L"bkimage", L"img/green.bmp");
    EXPECT_EQ(plain->GetFixedWidth(), 0);

    CControlUI* sized = Attach({0, 0, 0, 0});
    sized->SetAttributeList(L"float=\"true\" height=\"3\" bkimage=\"file='img/green.bmp'\"");
    EXPECT_EQ(sized->GetFixedWidth(), 0);
    EXPECT_EQ(sized->GetFixedHeight(), 3);
}

TEST_F(ControlImage, TheImageIsDrawnWhereItsDestinationMeetsThePaintRectangle)
{
    CControlUI* control = Attach({10, 10, 30, 30});
    control->SetAttribute(L"bkimage", L"file='img/green.bmp' dest='0,0,10,10'");
    sktest::CCanvas canvas(40, 40);
    canvas.dc->FillSolidRect({0, 0, 40, 40}, kWhite);
    control->Paint(canvas.dc.get(), {20, 0, 40, 40}, nullptr);
    EXPECT_EQ(canvas.At(15, 15), kWhite);

    control->Paint(canvas.dc.get(), {0, 0, 15, 40}, nullptr);
    EXPECT_EQ(canvas.At(10, 10), kGreen);
    EXPECT_EQ(canvas.At(19, 19), kGreen);
    EXPECT_EQ(canvas.At(20, 15), kWhite);
    EXPECT_EQ(canvas.At(12, 20), kWhite);
}

TEST_F(ControlImage, WithoutAManagerTheFirstPaintLoadsTheImage)
{
    auto* control = new CControlUI;
    control->SetAttribute(L"bkimage", L"img/green.bmp");
    EXPECT_FALSE(control->GetBkImageInfo().parsed);
    EXPECT_EQ(control->GetBkImageInfo().image, nullptr);

    control->AttachManager(m_manager.get(), m_root, false);
    control->SetRect({0, 0, 20, 20}, false);
    sktest::CCanvas canvas(40, 40);
    control->Paint(canvas.dc.get(), {0, 0, 40, 40}, nullptr);
    EXPECT_NE(control->GetBkImageInfo().image, nullptr);
    EXPECT_EQ(canvas.At(5, 5), kGreen);
    control->DestroySelf();
}

TEST_F(ControlImage, AMissingImageIsTriedOnceUntilTheDescriptionChanges)
{
    CControlUI* control = Attach({0, 0, 20, 20});
    control->SetAttribute(L"bkimage", L"img/missing.bmp");
    EXPECT_TRUE(control->GetBkImageInfo().parsed);
    EXPECT_EQ(control->GetBkImageInfo().image, nullptr);

    m_dir.WriteFile("img/missing.bmp", SolidBmp(2, 2, kGreen));
    sktest::CCanvas canvas(40, 40);
    canvas.dc->FillSolidRect({0, 0, 40, 40}, kWhite);
    control->Paint(canvas.dc.get(), {0, 0, 40, 40}, nullptr);
    EXPECT_EQ(canvas.At(5, 5), kWhite);

    // The same description again is a new attempt, since nothing was loaded.
    control->SetAttribute(L"bkimage", L"img/missing.bmp");
    EXPECT_NE(control->GetBkImageInfo().image, nullptr);
    control->SetAttribute(L"bkimage", L"");
    EXPECT_EQ(control->GetBkImageInfo().image, nullptr);
    EXPECT_TRUE(control->GetBkImage().IsEmpty());
}

TEST_F(ControlImage, AnImageRegisteredAgainKeepsTheOldPixelsForTheControlDrawingThem)
{
    m_manager->CacheImage(L"img/green.bmp", nullptr, 0, false, false);
    CControlUI* control = Attach({0, 0, 20, 20});
    control->SetAttribute(L"bkimage", L"img/green.bmp");
    ASSERT_NE(control->GetBkImageInfo().image, nullptr);

    // Registered again (as an included file does) with a mask that clears every pixel: the table now
    // holds the new image, and the control still draws the one it loaded.
    CachedImage* again = m_manager->CacheImage(L"img/green.bmp", nullptr, kGreen, false, false);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, control->GetBkImageInfo().image.get());
    EXPECT_EQ(again->pixels[0], 0u);
    sktest::CCanvas canvas(40, 40);
    canvas.dc->FillSolidRect({0, 0, 40, 40}, kWhite);
    control->Paint(canvas.dc.get(), {0, 0, 40, 40}, nullptr);
    EXPECT_EQ(canvas.At(5, 5), kGreen);

    // Released tables leave the drawn image whole too.
    m_manager->ReleaseImages(false);
    control->Paint(canvas.dc.get(), {0, 0, 40, 40}, nullptr);
    EXPECT_EQ(canvas.At(5, 5), kGreen);
    EXPECT_EQ(control->GetBkImageInfo().image->width, 7);
}

TEST_F(ControlImage, ImagesPastTheWindowsBudgetAreRefusedWithARecord)
{
    std::vector<std::string> records;
    plat::SetDebugOutputHook([&records](const std::string& text) { records.push_back(text); });
    m_dir.WriteFile("img/big.bmp", SolidBmp(20, 10, kGreen));
    // Room for the 7 x 5 image and a little more, not for the 20 x 10 one beside it.
    m_manager->SetImageMemoryBudget(7 * 5 * 4 + 100);

    EXPECT_NE(m_manager->CacheImage(L"img/green.bmp", nullptr, 0, false, false), nullptr);
    EXPECT_EQ(m_manager->CacheImage(L"img/big.bmp", nullptr, 0, false, true), nullptr);
    EXPECT_EQ(m_manager->FindOrLoadImage(L"img/big.bmp", nullptr, 0, false), nullptr);
    plat::SetDebugOutputHook(nullptr);

    ASSERT_FALSE(records.empty());
    EXPECT_NE(records[0].find("image \"img/big.bmp\" not loaded: the window's decoded images would pass their "
                              "budget of 240 bytes (140 in use)"),
              std::string::npos)
        << records[0];
    // Releasing the images gives the budget back.
    m_manager->ReleaseImages(false);
    m_manager->SetImageMemoryBudget(kImageMemoryBudget);
    EXPECT_NE(m_manager->CacheImage(L"img/big.bmp", nullptr, 0, false, false), nullptr);
    EXPECT_EQ(m_manager->ImageMemoryInUse(), 20u * 10 * 4);
}

TEST_F(ControlImage, APaintAskingForAMissingImageAgainDoesNotReadItAgain)
{
    EXPECT_EQ(m_manager->FindOrLoadImage(L"img/late.bmp", nullptr, 0, false), nullptr);
    m_dir.WriteFile("img/late.bmp", SolidBmp(2, 2, kGreen));
    EXPECT_EQ(m_manager->FindOrLoadImage(L"img/late.bmp", nullptr, 0, false), nullptr);
    // A new load of the skin (its images released) tries again.
    m_manager->ReleaseImages(false);
    EXPECT_NE(m_manager->FindOrLoadImage(L"img/late.bmp", nullptr, 0, false), nullptr);
}

} // namespace
