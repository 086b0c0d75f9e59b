/*
 * Tests the background images of controls and the window manager's image cache. A scratch folder,
 * set as the manager's resource folder, holds a generated solid-colour BMP. Controls are attached
 * under the fixture's root, and their paints on a test canvas are checked pixel by pixel. Cases
 * cover sizing a floating control from its image, clipping the destination, loading on the first
 * paint, remembered misses, replacing and releasing images, the per-window memory budget, and
 * extreme skin or layout numbers that must neither overflow nor draw outside the control.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlFixture.h"
#include "platform/Debug.h"
#include "support/TempDir.h"
#include "ui/control/Button.h"
#include "ui/control/HorizontalLayout.h"
#include "ui/control/Label.h"
#include "ui/control/VerticalLayout.h"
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
    // Appends the lowest bytes of value, least significant first, as the BMP format stores its
    // fields.
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const uint32_t imageSize = static_cast<uint32_t>(width * height * 4);
    out += "BM";
    // The file size is a 14-byte file header plus a 40-byte info header plus the pixels; for 7 x 5
    // that is 54 + 140 = 194.
    put(14 + 40 + imageSize, 4);
    put(0, 4);
    // The pixels start right after the two headers.
    put(14 + 40, 4);
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(32, 2);
    // Compression 0 means uncompressed pixels.
    put(0, 4);
    put(imageSize, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    // Each ARGB value written little-endian gives the bytes blue, green, red, alpha, the order of
    // a 32-bit BMP pixel.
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
        // The archive and folder are static settings, so they are set before the base SetUp makes
        // the manager.
        CWindowManagerUI::SetSkinArchive(L"", false);
        m_dir.WriteFile("img/green.bmp", SolidBmp(7, 5, kGreen));
        CWindowManagerUI::SetResourceFolder(m_dir.WPath().c_str());
        ControlWindowTest::SetUp();
    }
    void TearDown() override
    {
        ControlWindowTest::TearDown();
        // Reset after the base TearDown so that later tests do not read from this test's temporary
        // folder.
        CWindowManagerUI::SetResourceFolder(L"");
    }

    // The folder and the BMP in it are deleted when the fixture ends.
    sktest::TempDir m_dir;
};

TEST_F(ControlImage, AFloatingControlWithoutASizeTakesTheImagesSize)
{
    CControlUI* floating = Attach({0, 0, 0, 0});
    floating->SetAttribute(L"float", L"true");
    floating->SetAttribute(L"bkimage", L"img/green.bmp");
    ASSERT_NE(floating->GetBkImageInfo().image, nullptr);
    EXPECT_EQ(floating->GetFixedWidth(), 7);
    // Only a floating control with no size of its own takes the image's 7 x 5.
    EXPECT_EQ(floating->GetFixedHeight(), 5);

    CControlUI* plain = Attach({0, 0, 0, 0});
    plain->SetAttribute(L"bkimage", L"img/green.bmp");
    EXPECT_EQ(plain->GetFixedWidth(), 0);

    CControlUI* sized = Attach({0, 0, 0, 0});
    sized->SetAttributeList(L"float=\"true\" height=\"3\" bkimage=\"file='img/green.bmp'\"");
    EXPECT_EQ(sized->GetFixedWidth(), 0);
    // A given height stops the image from sizing the control, and the width stays 0 even though
    // none was given.
    EXPECT_EQ(sized->GetFixedHeight(), 3);
}

TEST_F(ControlImage, TheImageIsDrawnWhereItsDestinationMeetsThePaintRectangle)
{
    CControlUI* control = Attach({10, 10, 30, 30});
    // The destination is relative to the control, so the image covers (10, 10) to (20, 20) on the
    // canvas.
    control->SetAttribute(L"bkimage", L"file='img/green.bmp' dest='0,0,10,10'");
    sktest::CCanvas canvas(40, 40);
    canvas.dc->FillSolidRect({0, 0, 40, 40}, kWhite);
    control->Paint(canvas.dc.get(), {20, 0, 40, 40}, nullptr);
    // The paint rectangle starts at x = 20 and misses the destination, so nothing is drawn.
    EXPECT_EQ(canvas.At(15, 15), kWhite);

    control->Paint(canvas.dc.get(), {0, 0, 15, 40}, nullptr);
    EXPECT_EQ(canvas.At(10, 10), kGreen);
    // (19, 19) is green although it lies right of the paint rectangle's x = 15, so a destination
    // that meets the rectangle is drawn whole.
    EXPECT_EQ(canvas.At(19, 19), kGreen);
    EXPECT_EQ(canvas.At(20, 15), kWhite);
    // Pixels inside the control but outside the destination keep the white; no background colour
    // was set.
    EXPECT_EQ(canvas.At(12, 20), kWhite);
}

TEST_F(ControlImage, WithoutAManagerTheFirstPaintLoadsTheImage)
{
    auto* control = new CControlUI;
    control->SetAttribute(L"bkimage", L"img/green.bmp");
    // Without a manager the description is stored but not parsed, and nothing is loaded.
    EXPECT_FALSE(control->GetBkImageInfo().parsed);
    EXPECT_EQ(control->GetBkImageInfo().image, nullptr);

    control->AttachManager(m_manager.get(), m_root, false);
    control->SetRect({0, 0, 20, 20}, false);
    sktest::CCanvas canvas(40, 40);
    control->Paint(canvas.dc.get(), {0, 0, 40, 40}, nullptr);
    EXPECT_NE(control->GetBkImageInfo().image, nullptr);
    EXPECT_EQ(canvas.At(5, 5), kGreen);
    // This control was not made by Attach, so the test destroys it itself.
    control->DestroySelf();
}

TEST_F(ControlImage, AMissingImageIsTriedOnceUntilTheDescriptionChanges)
{
    CControlUI* control = Attach({0, 0, 20, 20});
    control->SetAttribute(L"bkimage", L"img/missing.bmp");
    // The description is parsed and the file is missing, so the image stays null.
    EXPECT_TRUE(control->GetBkImageInfo().parsed);
    EXPECT_EQ(control->GetBkImageInfo().image, nullptr);

    m_dir.WriteFile("img/missing.bmp", SolidBmp(2, 2, kGreen));
    sktest::CCanvas canvas(40, 40);
    canvas.dc->FillSolidRect({0, 0, 40, 40}, kWhite);
    control->Paint(canvas.dc.get(), {0, 0, 40, 40}, nullptr);
    // The file now exists, but the paint does not try again, so the area stays white.
    EXPECT_EQ(canvas.At(5, 5), kWhite);

    // The same description again is a new attempt, since nothing was loaded.
    control->SetAttribute(L"bkimage", L"img/missing.bmp");
    EXPECT_NE(control->GetBkImageInfo().image, nullptr);
    control->SetAttribute(L"bkimage", L"");
    EXPECT_EQ(control->GetBkImageInfo().image, nullptr);
    // An empty description drops the image and the stored description.
    EXPECT_TRUE(control->GetBkImage().IsEmpty());
}

TEST_F(ControlImage, AnImageRegisteredAgainKeepsTheOldPixelsForTheControlDrawingThem)
{
    // Registers the image first, so the control's load finds it in the table.
    m_manager->CacheImage(L"img/green.bmp", nullptr, 0, false, false);
    CControlUI* control = Attach({0, 0, 20, 20});
    control->SetAttribute(L"bkimage", L"img/green.bmp");
    ASSERT_NE(control->GetBkImageInfo().image, nullptr);

    // Registered again (as an included file does) with a mask that clears every pixel: the table now
    // holds the new image, and the control still draws the one it loaded.
    CachedImage* again = m_manager->CacheImage(L"img/green.bmp", nullptr, kGreen, false, false);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, control->GetBkImageInfo().image.get());
    // The mask matches every pixel of the green image, so the new copy's pixels are cleared.
    EXPECT_EQ(again->pixels[0], 0u);
    sktest::CCanvas canvas(40, 40);
    canvas.dc->FillSolidRect({0, 0, 40, 40}, kWhite);
    control->Paint(canvas.dc.get(), {0, 0, 40, 40}, nullptr);
    // The control holds its own reference to the old image, so it still paints green.
    EXPECT_EQ(canvas.At(5, 5), kGreen);

    // Released tables leave the drawn image whole too.
    m_manager->ReleaseImages(false);
    control->Paint(canvas.dc.get(), {0, 0, 40, 40}, nullptr);
    EXPECT_EQ(canvas.At(5, 5), kGreen);
    // After the release the control's image is still readable: width 7.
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
    // FindOrLoadImage is refused in the same way as CacheImage.
    EXPECT_EQ(m_manager->FindOrLoadImage(L"img/big.bmp", nullptr, 0, false), nullptr);
    // The hook is removed before any assertion can end the test while it still captures records.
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
    // After the release only the big image is held: 20 * 10 * 4 = 800 bytes.
    EXPECT_EQ(m_manager->ImageMemoryInUse(), 20u * 10 * 4);
}

TEST_F(ControlImage, APaintAskingForAMissingImageAgainDoesNotReadItAgain)
{
    EXPECT_EQ(m_manager->FindOrLoadImage(L"img/late.bmp", nullptr, 0, false), nullptr);
    m_dir.WriteFile("img/late.bmp", SolidBmp(2, 2, kGreen));
    // The first miss is remembered, so the file written afterwards is not read.
    EXPECT_EQ(m_manager->FindOrLoadImage(L"img/late.bmp", nullptr, 0, false), nullptr);
    // A new load of the skin (its images released) tries again.
    m_manager->ReleaseImages(false);
    // ReleaseImages also forgets the remembered misses.
    EXPECT_NE(m_manager->FindOrLoadImage(L"img/late.bmp", nullptr, 0, false), nullptr);
}

// Every pixel of the canvas outside rect still shows white.
bool UntouchedOutside(const sktest::CCanvas& canvas, int size, const RectUI& rect)
{
    // Checks every pixel of the square canvas, so any spill outside the control fails.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (!rect.Contains({x, y}) && canvas.At(x, y) != kWhite)
                return false;
    return true;
}

// Skin numbers at and past the ends of 32 bits go through the controls' own attribute parsing, the
// layout and the painting: nothing overflows (the sanitizer build checks), nothing loops through
// endless tiles, and nothing lands outside the control.
TEST_F(ControlImage, ExtremeSkinNumbersNeitherOverflowNorDrawOutsideTheControl)
{
    // The two ends of the 32-bit signed range, as text.
    const wchar_t* const kMax = L"2147483647";
    const wchar_t* const kMin = L"-2147483648";
    struct Attribute
    {
        const wchar_t* name;
        const wchar_t* value;
    };
    // Values past 32 bits (99999999999), huge and non-finite fractions (1e300, nan, 1e999), and
    // inverted or negative rectangles go through each attribute's own parser.
    const Attribute attributes[] = {
        {L"bkimage", L"file='img/green.bmp' dest='-2147483648,-2147483648,2147483647,2147483647' "
                     L"source='-2147483648,0,2147483647,2147483647' corner='-2147483648,2147483647,-5,99999999999' "
                     L"xtiled='true' ytiled='true' fade='99999'"},
        {L"bkimage", L"file='img/green.bmp' dest='-40,-40,3,3'"},
        {L"bkimage", L"file='img/green.bmp' corner='-3,-3,-3,-3'"},
        {L"bkimage", L"file='img/green.bmp' source='0,0,1,1' corner='2147483647,0,2147483647,0' xtiled='true'"},
        {L"bordersize", kMax},
        {L"bordersize", L"-2147483648,2147483647,2147483647,2147483647"},
        {L"bordersize", L"3,2147483647,99999999999,1"},
        {L"borderround", L"2147483647,2147483647"},
        {L"borderround", L"-2147483648,3"},
        {L"bkcolor2", L"#FF00FF00"},
        {L"bkcolor3", L"#800000FF"},
        {L"padding", L"-2147483648,-2147483648,2147483647,2147483647"},
        {L"pos", L"-2147483648,-2147483648,2147483647,2147483647"},
        {L"width", kMax},
        {L"height", kMin},
        {L"minwidth", kMax},
        {L"maxheight", kMax},
        {L"float", L"1e300,-1e300,nan,1e999"},
        {L"textpadding", L"-2147483648,-2147483648,2147483647,2147483647"},
        {L"text", L"extreme"},
        {L"gradientlength", kMax},
        {L"shadowoffset", L"2147483647,-2147483648"},
        {L"luminousfuzzy", L"1e300"},
    };
    constexpr int kSize = 60;
    const RectUI item{20, 20, 40, 40};
    sktest::CCanvas canvas(kSize, kSize);
    for (const Attribute& attribute : attributes) {
        // Plain controls, labels and buttons each paint differently, so every attribute is tried
        // on all three.
        for (int kind = 0; kind < 3; ++kind) {
            CControlUI* control = kind == 0   ? new CControlUI
                                  : kind == 1 ? static_cast<CControlUI*>(new CLabelUI)
                                              : static_cast<CControlUI*>(new CButtonUI);
            control->AttachManager(m_manager.get(), m_root, false);
            // A red background and a black border give the paint something that could spill; the
            // tested attribute comes afterwards so that it can override them.
            control->SetAttribute(L"bkcolor", L"#FFFF0000");
            control->SetAttribute(L"bordercolor", L"#FF000000");
            control->SetAttribute(attribute.name, attribute.value);
            // The rectangle is set last, so the control ends up on item whatever "pos" or the size
            // attributes asked for.
            control->SetRect(item, false);
            // Refilled white before each paint, so every case is judged on its own pixels alone.
            canvas.dc->FillSolidRect({0, 0, kSize, kSize}, kWhite);
            control->Paint(canvas.dc.get(), {0, 0, kSize, kSize}, nullptr);
            EXPECT_TRUE(UntouchedOutside(canvas, kSize, item)) << std::wstring(attribute.name) << L"=" << attribute.value;
            // Not made by Attach, so the control is destroyed here.
            control->DestroySelf();
        }
    }
}

TEST_F(ControlImage, ExtremeLayoutNumbersNeitherOverflowNorDrawOutsideTheLayout)
{
    constexpr int kSize = 60;
    const RectUI area{10, 10, 50, 50};
    auto* layout = new CVerticalLayoutUI;
    layout->AttachManager(m_manager.get(), m_root, false);
    // Extreme inset, padding and separator values on the layout itself, in addition to its
    // children's.
    layout->SetAttribute(L"inset", L"-2147483648,-2147483648,2147483647,-5");
    layout->SetAttribute(L"childpadding", L"2147483647");
    layout->SetAttribute(L"sepheight", L"-2147483648");
    const wchar_t* const heights[] = {L"2147483647", L"-2147483648", L"99999999999", L"0"};
    for (const wchar_t* height : heights) {
        auto* child = new CLabelUI;
        child->SetAttribute(L"height", height);
        child->SetAttribute(L"minheight", height);
        child->SetAttribute(L"width", L"2147483647");
        child->SetAttribute(L"bkcolor", L"#FF0000FF");
        child->SetAttribute(L"bkimage", L"file='img/green.bmp' dest='-2147483648,0,5,2147483647'");
        // The layout takes the child, and DestroySelf on the layout later releases it.
        layout->AddChild(child);
    }
    layout->SetRect(area, false);
    sktest::CCanvas canvas(kSize, kSize);
    canvas.dc->FillSolidRect({0, 0, kSize, kSize}, kWhite);
    layout->Paint(canvas.dc.get(), {0, 0, kSize, kSize}, nullptr);
    // Nothing from the layout or its children may appear outside the 40 x 40 area.
    EXPECT_TRUE(UntouchedOutside(canvas, kSize, area));
    layout->DestroySelf();
}

// Each number is inside what a skin may give, but tens of thousands of children (an include count
// of 1,000 of a file with a few dozen controls) add up past the int range: later children must
// still be placed after earlier ones, never wrapped round to before them.
TEST_F(ControlImage, ChildrenWhoseSizesAddUpPastTheIntRangeStayInOrder)
{
    // Each child takes 100000 plus 200000 of padding plus 100000 of child padding, so 20000
    // children need about 8e9 pixels, far past INT32_MAX.
    constexpr int kChildren = 20000;
    for (const bool vertical : {true, false}) {
        CContainerUI* layout = vertical ? static_cast<CContainerUI*>(new CVerticalLayoutUI)
                                        : static_cast<CContainerUI*>(new CHorizontalLayoutUI);
        layout->AttachManager(m_manager.get(), m_root, false);
        layout->SetAttribute(L"childpadding", L"100000");
        for (int i = 0; i < kChildren; ++i) {
            auto* child = new CControlUI;
            child->SetAttribute(vertical ? L"height" : L"width", L"100000");
            child->SetAttribute(L"padding", L"100000,100000,100000,100000");
            layout->AddChild(child);
        }
        auto* floating = new CControlUI;
        // Fractions outside 0 to 1 combined with a far "pos" give the floating child extreme
        // numbers too.
        floating->SetAttribute(L"float", L"-10,-10,10,10");
        floating->SetAttribute(L"pos", L"100000,100000,100000,100000");
        layout->AddChild(floating);
        // The widest rectangle there is, so that fractions of it are past the range too.
        layout->SetRect({-2000000000, -2000000000, 2000000000, 2000000000}, false);

        // Held as 64 bits so that the comparison itself cannot overflow.
        int64_t previous = INT32_MIN;
        for (int i = 0; i < kChildren; ++i) {
            const RectUI placed = layout->ChildAt(i)->GetRect();
            const int64_t start = vertical ? placed.top : placed.left;
            ASSERT_GE(start, previous) << (vertical ? "vertical" : "horizontal") << " child " << i;
            previous = start;
        }
        // The last child starts at INT32_MAX, so positions past the range stop at the limit
        // instead of wrapping.
        EXPECT_EQ(previous, INT32_MAX) << (vertical ? "vertical" : "horizontal");
        const RectUI floated = floating->GetRect();
        // The floating child's rectangle is never inverted.
        EXPECT_LE(floated.left, floated.right);
        EXPECT_LE(floated.top, floated.bottom);
        layout->DestroySelf();
    }
}

} // namespace
