/*
 * Checks the staged skin and the archive built from it: each listed image decodes at its listed
 * size with some visible pixel, images of one control's states differ, and the right-to-left fold
 * arrow mirrors the left-to-right one. The layouts must parse with a Window root, together name
 * exactly the staged images, name the same controls in both directions and keep specific attribute
 * values. ReadBytes, LoadLayout and WalkElements feed ReadFacts, which gathers includes, image
 * files, control names and attributes from a set of layouts into one LayoutFacts. A final test
 * reads each staged file back out of the archive and compares the bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ui/core/ResourceArchive.h"
#include "ui/core/ResourceImage.h"
#include "ui/core/XmlDocument.h"

// The staged skin (layouts plus drawn images) and its archive, made by the sk_skin_assets target.
namespace {

namespace fs = std::filesystem;
using SkinUI::CXmlDocument;
using SkinUI::CXmlNode;

// Both paths come from build-time definitions: kStage is the directory of staged files, kArchive
// the packed archive.
const fs::path kStage = SK_SKIN_STAGE;
const fs::path kArchive = SK_SKIN_ARCHIVE;

// An image's path relative to kStage and its expected width and height in pixels.
struct ImageSize
{
    const char* name;
    int width;
    int height;
};

// Every picture of the skin archive with the size the window shows it at.
constexpr ImageSize kImages[] = {
    {"img/left_log.png", 108, 32},
    {"img/logo.png", 311, 52},
    {"img/minzoom-df.png", 20, 20},
    {"img/minzoom-ho.png", 20, 20},
    {"img/close-df.png", 20, 20},
    {"img/close-ho.png", 20, 20},
    {"img/button_normal.png", 168, 46},
    {"img/button_hover.png", 168, 46},
    {"img/button_pressing.png", 168, 46},
    {"img/button_disable.png", 168, 46},
    {"img/checked.png", 14, 14},
    {"img/unchecked.png", 14, 14},
    {"img/fold.png", 14, 14},
    {"img/fold_rtl.png", 14, 14},
    {"img/unfold.png", 14, 14},
    {"img/browse-df.png", 90, 32},
    {"img/browse-ho.png", 90, 32},
    {"img/hide-df.png", 90, 32},
    {"img/hide-ho.png", 90, 32},
    {"img/progress.png", 254, 99},
    {"img/progress_rtl.png", 254, 99},
};

// Three left-to-right layouts and their three right-to-left counterparts.
constexpr const char* kLayouts[] = {"main.xml",     "home.xml",     "banner.xml",
                                    "main_rtl.xml", "home_rtl.xml", "banner_rtl.xml"};

// Attributes whose values are image descriptions.
constexpr const wchar_t* kImageAttributes[] = {L"bkimage",       L"normalimage",   L"hotimage",
                                               L"pushedimage",   L"disabledimage", L"focusedimage",
                                               L"selectedimage", L"foreimage",     L"hotforeimage"};

// Returns the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Decodes a staged image from its bytes; the tests treat a null result as a failed decode.
std::unique_ptr<SkinUI::CachedImage> DecodeStaged(const char* name)
{
    const std::string bytes = ReadBytes(kStage / name);
    return SkinUI::DecodeImageData(bytes.data(), bytes.size(), 0);
}

// The empty check makes a missing or unreadable layout fail before the parser is even called.
bool LoadLayout(CXmlDocument& doc, const char* name)
{
    const std::string bytes = ReadBytes(kStage / name);
    return !bytes.empty() && doc.LoadBytes(bytes.data(), bytes.size(), SkinUI::XmlEncoding::Utf8);
}

// Visits each node, then its whole subtree, then its following siblings, so passing a root covers
// every element in document order.
void WalkElements(const CXmlNode& first, const std::function<void(const CXmlNode&)>& visit)
{
    for (CXmlNode node = first; node.IsValid(); node = node.NextSibling()) {
        visit(node);
        WalkElements(node.FirstChild(), visit);
    }
}

// Copies each wide character into a char, which keeps only plain ASCII names intact.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The file an image description names, with "/" separators; empty for a colour image.
std::string DescribedFile(std::wstring description)
{
    if (description.find(L"color='") != std::wstring::npos)
        return {};
    const size_t file = description.find(L"file='");
    if (file != std::wstring::npos) {
        const size_t begin = file + 6;
        description = description.substr(begin, description.find(L'\'', begin) - begin);
    }
    std::replace(description.begin(), description.end(), L'\\', L'/');
    return Narrow(description);
}

// Image files are stored with "/" separators; includes keep document order and duplicates, so
// tests compare them as a sequence.
struct LayoutFacts
{
    std::set<std::string> images;
    std::set<std::string> names;
    std::vector<std::string> includes;
    // control name -> attribute -> value
    std::map<std::string, std::map<std::string, std::wstring>> attributes;
};

// A layout that fails to load is reported but not fatal, so the remaining layouts are still read.
// Font elements are left out of names and attributes even when they carry a name attribute. When a
// control name repeats across layouts, the later attribute values overwrite the earlier ones.
LayoutFacts ReadFacts(std::initializer_list<const char*> layouts)
{
    LayoutFacts facts;
    for (const char* layout : layouts) {
        CXmlDocument doc;
        EXPECT_TRUE(LoadLayout(doc, layout)) << layout;
        WalkElements(doc.Root(), [&](const CXmlNode& node) {
            if (std::wstring(node.Name()) == L"Include")
                facts.includes.push_back(Narrow(node.FindAttributeValue(L"source")));
            for (const wchar_t* attribute : kImageAttributes) {
                if (const wchar_t* value = node.FindAttributeValue(attribute)) {
                    const std::string file = DescribedFile(value);
                    if (!file.empty())
                        facts.images.insert(file);
                }
            }
            const wchar_t* name = node.FindAttributeValue(L"name");
            if (name == nullptr || std::wstring(node.Name()) == L"Font")
                return;
            facts.names.insert(Narrow(name));
            for (int i = 0; i < node.AttributeCount(); ++i)
                facts.attributes[Narrow(name)][Narrow(node.AttributeName(i))] = node.AttributeValue(i);
        });
    }
    return facts;
}

// The top 8 bits of each pixel are its alpha, so at least one nonzero alpha means something is
// visible.
TEST(SkinAssets, EveryImageIsDrawnAtTheSizeItIsShownAt)
{
    for (const ImageSize& image : kImages) {
        SCOPED_TRACE(image.name);
        const auto decoded = DecodeStaged(image.name);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->width, image.width);
        EXPECT_EQ(decoded->height, image.height);
        const uint32_t* begin = decoded->pixels;
        // The pixel buffer holds width * height values, one per pixel, row after row.
        const uint32_t* end = begin + decoded->width * decoded->height;
        EXPECT_TRUE(std::any_of(begin, end, [](uint32_t pixel) { return (pixel >> 24) != 0; }))
            << "nothing is drawn";
    }
}

// Every pair inside a group is compared, for example four button states give six pairs. Images in
// one group share a size per kImages, so count taken from the first stays inside both buffers.
TEST(SkinAssets, EachStateOfAControlLooksDifferent)
{
    const std::vector<std::vector<const char*>> groups = {
        {"img/button_normal.png", "img/button_hover.png", "img/button_pressing.png",
         "img/button_disable.png"},
        {"img/browse-df.png", "img/browse-ho.png"},
        {"img/hide-df.png", "img/hide-ho.png"},
        {"img/close-df.png", "img/close-ho.png", "img/minzoom-df.png", "img/minzoom-ho.png"},
        {"img/checked.png", "img/unchecked.png", "img/fold.png", "img/fold_rtl.png", "img/unfold.png"},
        {"img/progress.png", "img/progress_rtl.png"},
    };
    for (const auto& group : groups) {
        for (size_t a = 0; a < group.size(); ++a) {
            for (size_t b = a + 1; b < group.size(); ++b) {
                const auto first = DecodeStaged(group[a]);
                const auto second = DecodeStaged(group[b]);
                ASSERT_TRUE(first && second);
                const size_t count = static_cast<size_t>(first->width) * first->height;
                EXPECT_FALSE(std::equal(first->pixels, first->pixels + count, second->pixels))
                    << group[a] << " and " << group[b] << " look the same";
            }
        }
    }
}

// Pixel x of each row in fold.png is compared with pixel width - 1 - x of the same row in
// fold_rtl.png; for 14 pixels, 0 pairs with 13. worst ends as the largest difference in any of the
// four 8-bit channels.
TEST(SkinAssets, RightToLeftFoldArrowMirrorsTheLeftToRightOne)
{
    const auto ltr = DecodeStaged("img/fold.png");
    const auto rtl = DecodeStaged("img/fold_rtl.png");
    ASSERT_TRUE(ltr && rtl);
    int worst = 0;
    for (int y = 0; y < ltr->height; ++y) {
        for (int x = 0; x < ltr->width; ++x) {
            const uint32_t a = ltr->pixels[y * ltr->width + x];
            const uint32_t b = rtl->pixels[y * rtl->width + (rtl->width - 1 - x)];
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                 static_cast<int>((b >> shift) & 0xFF)));
        }
    }
    // Anti-aliasing may round a mirrored edge a step differently.
    EXPECT_LE(worst, 8);
}

// On a parse failure the parser's last error is printed.
TEST(SkinAssets, EveryLayoutParsesAsAWindow)
{
    for (const char* layout : kLayouts) {
        SCOPED_TRACE(layout);
        CXmlDocument doc;
        ASSERT_TRUE(LoadLayout(doc, layout)) << Narrow(doc.LastError());
        EXPECT_STREQ(doc.Root().Name(), L"Window");
        EXPECT_TRUE(doc.Root().HasChildren());
    }
}

// The staged img directory must hold exactly the images of kImages, and the layouts must refer to
// exactly that set. The one reference allowed outside img/ is the banner's "language\\pr_01.png",
// normalised by DescribedFile; rfind at position 0 tests for the "img/" prefix.
TEST(SkinAssets, LayoutsNameEveryDrawnImageAndNoOther)
{
    const LayoutFacts facts =
        ReadFacts({"main.xml", "home.xml", "banner.xml", "main_rtl.xml", "home_rtl.xml", "banner_rtl.xml"});
    std::set<std::string> drawn;
    for (const auto& entry : fs::directory_iterator(kStage / "img"))
        drawn.insert("img/" + entry.path().filename().string());
    std::set<std::string> expected;
    for (const ImageSize& image : kImages)
        expected.insert(image.name);
    EXPECT_EQ(drawn, expected);

    std::set<std::string> named;
    for (const std::string& image : facts.images) {
        if (image.rfind("img/", 0) == 0)
            named.insert(image);
        else
            EXPECT_EQ(image, "language/pr_01.png") << "an image outside img/";
    }
    EXPECT_EQ(named, expected);
}

// Beyond matching name sets, 24 controls must each be present, and each direction must include its
// own home and banner layouts in that order.
TEST(SkinAssets, BothDirectionsNameTheSameControls)
{
    const LayoutFacts ltr = ReadFacts({"main.xml", "home.xml", "banner.xml"});
    const LayoutFacts rtl = ReadFacts({"main_rtl.xml", "home_rtl.xml", "banner_rtl.xml"});
    EXPECT_EQ(ltr.names, rtl.names);
    for (const char* name :
         {"examine",   "trojan",      "LayoutSpace",       "switch",        "bottomLayout",   "label_path",
          "edit_path", "btn_browse",  "label_tip",         "minbtn",        "closebtn",       "btn_install",
          "btn_start", "control_tip", "lineLayout",        "customLayout",  "chk_agree",      "btn_lisence",
          "chk_fold",  "banner",      "progress_download", "label_install", "label_progress", "btn_hide"})
        EXPECT_EQ(ltr.names.count(name), 1u) << name;
    EXPECT_EQ(ltr.includes, (std::vector<std::string>{"home.xml", "banner.xml"}));
    EXPECT_EQ(rtl.includes, (std::vector<std::string>{"home_rtl.xml", "banner_rtl.xml"}));
}

// rightToLeft selects which direction's facts the expected value is read from.
struct AttributeCase
{
    bool rightToLeft;
    const char* control;
    const char* attribute;
    const wchar_t* value;
};

// Values the window and its handlers rely on, quirks included, read back through the skin parser.
TEST(SkinAssets, ControlsKeepTheValuesTheWindowReliesOn)
{
    // Values are compared exactly as stored, so backslash paths and misspelled text must stay as
    // they are.
    const LayoutFacts ltr = ReadFacts({"main.xml", "home.xml", "banner.xml"});
    const LayoutFacts rtl = ReadFacts({"main_rtl.xml", "home_rtl.xml", "banner_rtl.xml"});
    const AttributeCase cases[] = {
        {false, "btn_install", "text", L"Install >>"},
        {false, "btn_install", "disabledtextcolor", L"#00FFFFFF"},
        {false, "btn_install", "align", L"center"},
        {false, "btn_start", "align", L"center"},
        {false, "btn_browse", "text", L"Browe..."},
        {false, "btn_hide", "hottextcolor", L"FF1A57A9"},
        {false, "banner", "bkimage", L"language\\pr_01.png"},
        {false, "bottomLayout", "height", L"75"},
        {false, "bottomLayout", "visible", L"false"},
        {false, "examine", "selected", L"true"},
        {false, "edit_path", "width", L"300"},
        {false, "progress_download", "foreimage", L"img\\progress.png"},
        {false, "chk_fold", "normalimage", L"file='img/fold.png' dest='182,8,196,22'"},
        {true, "edit_path", "width", L"370"},
        {true, "label_path", "align", L"left"},
        {true, "label_tip", "align", L"right"},
        {true, "progress_download", "bkcolor", L"#FF337BDD"},
        {true, "progress_download", "foreimage", L"img\\progress_rtl.png"},
        {true, "chk_fold", "normalimage", L"file='img/fold_rtl.png' dest='0,8,14,22'"},
        {true, "btn_install", "disabledtextcolor", L"#00FFFFFF"},
        {true, "btn_install", "align", L"center"},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(std::string(c.rightToLeft ? "rtl " : "ltr ") + c.control + " " + c.attribute);
        const auto& attributes = (c.rightToLeft ? rtl : ltr).attributes;
        // ASSERT stops at the first control or attribute that is missing, since at would throw for
        // it.
        ASSERT_EQ(attributes.count(c.control), 1u);
        const auto& control = attributes.at(c.control);
        ASSERT_EQ(control.count(c.attribute), 1u);
        EXPECT_EQ(control.at(c.attribute), c.value);
    }
}

// The archive must hold the six layouts plus every image of kImages, and each entry's bytes must
// equal the staged file's.
TEST(SkinAssets, ArchiveHoldsEveryStagedFileUnderItsSkinName)
{
    auto archive = SkinUI::CSkinArchiveUI::OpenFile(kArchive.wstring());
    ASSERT_NE(archive, nullptr);
    std::vector<std::string> files(std::begin(kLayouts), std::end(kLayouts));
    for (const ImageSize& image : kImages)
        files.push_back(image.name);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // The skin names its images with "\", as the window asks for them.
        std::wstring entry(file.begin(), file.end());
        // For example "img/logo.png" is looked up as "img\\logo.png", while layout names have no
        // separator and stay unchanged.
        std::replace(entry.begin(), entry.end(), L'/', L'\\');
        std::string bytes;
        ASSERT_EQ(archive->ReadEntry(entry.c_str(), 1 << 20, bytes), SkinUI::kEntry_Read);
        EXPECT_EQ(bytes, ReadBytes(kStage / file));
    }
}

} // namespace
