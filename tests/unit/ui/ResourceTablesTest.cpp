/*
 * Exercises the per-window and process-wide resource tables of CWindowManagerUI: cached images,
 * fonts, default colours, default attribute lists and language strings. A window looks in its own
 * table first and falls back to the shared table. The tests therefore build two windows, plus
 * temporary ones, and watch which entries each of them can see. Shared state lives in the process
 * and outlives a single test, so tests that change the shared default font or text colour put the
 * earlier values back before they end. Images come from small bitmaps that the fixture writes into
 * the test directory before each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ResourceTestSupport.h"
#include "platform/Graphics.h"
#include "ui/core/WindowManager.h"

namespace {

using SkinUI::CachedImage;
using SkinUI::CWindowManagerUI;
using SkinUI::DefaultColorKind;
using SkinUI::FontHandleUI;
using SkinUI::FontRecord;

// Gives every test two independent windows. An entry that one window sees and the other does not
// shows that it landed in that window's own table rather than the shared one.
class ResourceTablesTest : public restest::ResourceTest
{
protected:
    void SetUp() override
    {
        restest::ResourceTest::SetUp();
        // green.bmp is 2×1, holding one opaque pixel and one with alpha 0x80, which lets tests
        // check masking and alpha handling. blue.bmp is a single opaque pixel.
        m_dir.WriteFile("green.bmp", restest::MakeBmp(2, 1, {0xFF00FF00, 0x80C86433}));
        m_dir.WriteFile("blue.bmp", restest::MakeBmp(1, 1, {0xFF0000FF}));
    }

    CWindowManagerUI m_window;
    CWindowManagerUI m_other;
};

TEST_F(ResourceTablesTest, ImagesGoToTheWindowUnlessSharedOrForced)
{
    // The last argument false means not shared, so the entry goes only into m_window's table and
    // m_other cannot find it.
    CachedImage* own = m_window.CacheImage(L"green.bmp", nullptr, 0, false, false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(m_window.FindImage(L"green.bmp"), own);
    EXPECT_EQ(m_other.FindImage(L"green.bmp"), nullptr);

    // Passing true as the last argument puts blue.bmp in the process table, which every window
    // consults.
    CachedImage* shared = m_window.CacheImage(L"blue.bmp", nullptr, 0, false, true);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(m_other.FindImage(L"blue.bmp"), shared);

    // With forcing on, m_other stores even a non-shared request in the shared table.
    m_other.SetForceSharedResources(true);
    CachedImage* forced = m_other.CacheImage(L"green.bmp", nullptr, 0, false, false);
    ASSERT_NE(forced, nullptr);
    // The window's own entry hides the shared one of the same name.
    EXPECT_EQ(m_window.FindImage(L"green.bmp"), own);
    // A freshly built window has no entries of its own, so it sees the forced shared entry
    // directly.
    EXPECT_EQ(CWindowManagerUI().FindImage(L"green.bmp"), forced);

    // false clears only the window's own images, which uncovers the shared green.bmp. true also
    // empties the shared table, so m_other loses blue.bmp as well.
    m_window.ReleaseImages(false);
    EXPECT_EQ(m_window.FindImage(L"green.bmp"), forced);
    m_window.ReleaseImages(true);
    EXPECT_EQ(m_window.FindImage(L"green.bmp"), nullptr);
    EXPECT_EQ(m_other.FindImage(L"blue.bmp"), nullptr);
}

TEST_F(ResourceTablesTest, CachingAnImageAgainReplacesTheEntry)
{
    CachedImage* first = m_window.CacheImage(L"green.bmp", nullptr, 0, false, false);
    ASSERT_NE(first, nullptr);
    // Caching the same name again swaps in a new entry. Here it has mask colour 0xFF00FF00 and
    // keepsSource set, so the source pixels are kept.
    CachedImage* second = m_window.CacheImage(L"green.bmp", nullptr, 0xFF00FF00, true, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_window.FindImage(L"green.bmp"), second);
    EXPECT_EQ(second->maskColour, 0xFF00FF00u);
    EXPECT_TRUE(second->keepsSource);
    ASSERT_NE(second->sourcePixels, nullptr);
    // The first pixel equals the mask colour and is stored as 0. The second, 0x80C86433, has each
    // colour channel scaled by its alpha, 0x80 out of 255, and rounded down: 0xC8 → 0x64, 0x64 →
    // 0x32, 0x33 → 0x19.
    EXPECT_EQ(second->sourcePixels[0], 0u);
    EXPECT_EQ(second->sourcePixels[1], 0x80643219u);
}

TEST_F(ResourceTablesTest, ImagesThatCannotLoadAreNotCached)
{
    // Null comes back for an empty name, a null name, a missing file and a file whose bytes are
    // not an image, and a failed load leaves no entry behind.
    EXPECT_EQ(m_window.CacheImage(L"", nullptr, 0, false, false), nullptr);
    EXPECT_EQ(m_window.CacheImage(nullptr, nullptr, 0, false, false), nullptr);
    EXPECT_EQ(m_window.CacheImage(L"missing.bmp", nullptr, 0, false, false), nullptr);
    m_dir.WriteFile("text.bmp", "not an image");
    EXPECT_EQ(m_window.FindOrLoadImage(L"text.bmp", nullptr, 0, false), nullptr);
    EXPECT_EQ(m_window.FindImage(L"text.bmp"), nullptr);
}

TEST_F(ResourceTablesTest, FindOrLoadImageLoadsOnceIntoTheWindow)
{
    CachedImage* loaded = m_window.FindOrLoadImage(L"green.bmp", nullptr, 0, false);
    ASSERT_NE(loaded, nullptr);
    // Once an image is cached, the existing entry is returned unchanged, even though this call
    // asks for a different mask colour.
    EXPECT_EQ(m_window.FindOrLoadImage(L"green.bmp", nullptr, 0xFF00FF00, false), loaded);
    EXPECT_EQ(m_other.FindImage(L"green.bmp"), nullptr);
}

TEST_F(ResourceTablesTest, ColourWrittenWithALeadingDigitIsNotAResourceId)
{
    // With the *COLOR* type the name is read as colour text, not as a file. "00FF00FF" parses to
    // 0x00FF00FF, whose alpha byte is zero, and the stored pixel comes out as 0.
    CachedImage* image = m_window.CacheImage(L"00FF00FF", L"*COLOR*", 0, false, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels[0], 0u);
    CachedImage* green = m_window.CacheImage(L"#FF00FF00", L"*COLOR*", 0, false, false);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->pixels[0], 0xFF00FF00u);
    // An opaque colour gives an image without alpha, and the type text is stored on the entry.
    EXPECT_FALSE(green->hasAlpha);
    EXPECT_STREQ(green->resourceType.GetData(), L"*COLOR*");
}

TEST_F(ResourceTablesTest, DefaultFontIsTheStockGuiFont)
{
    const plat::FontDesc stock = plat::StockGuiFont();
    FontRecord* record = m_window.DefaultFontRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->handle, nullptr);
    EXPECT_EQ(record->face.ToStdWString(), stock.face);
    EXPECT_EQ(record->size, 11);
    EXPECT_FALSE(record->bold);
    EXPECT_FALSE(record->underline);
    EXPECT_FALSE(record->italic);
    // Id -1 and an id that was never cached, such as 5, both resolve to the default font's handle
    // and record.
    EXPECT_EQ(m_window.FontById(-1), record->handle.get());
    EXPECT_EQ(m_window.FontById(5), record->handle.get());
    EXPECT_EQ(m_window.FontRecordById(5), record);
}

TEST_F(ResourceTablesTest, CachingAFontWithAKnownIdReplacesIt)
{
    FontHandleUI first = m_window.CacheFont(0, L"Segoe UI Semibold", 26, false, false, false, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_window.FontById(0), first);
    // Caching under an id that already exists replaces its record, so the first font's description
    // no longer matches any cached font.
    FontHandleUI second = m_window.CacheFont(0, L"Segoe UI", 12, true, true, false, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_window.FontById(0), second);
    FontRecord* record = m_window.FontRecordById(0);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->face.GetData(), L"Segoe UI");
    EXPECT_EQ(record->size, 12);
    EXPECT_TRUE(record->bold);
    EXPECT_TRUE(record->underline);
    // Size 12 becomes a height of -12, and bold adds 700 to the stock weight.
    EXPECT_EQ(record->handle->Desc().height, -12);
    EXPECT_EQ(record->handle->Desc().weight, plat::StockGuiFont().weight + 700);
    EXPECT_TRUE(record->handle->Desc().underline);
    EXPECT_EQ(m_window.FindCachedFont(L"Segoe UI Semibold", 26, false, false, false), nullptr);
    EXPECT_EQ(m_window.FindCachedFont(L"Segoe UI", 12, true, true, false), second);
    // Face names are compared case-sensitively, so "segoe ui" finds nothing.
    EXPECT_EQ(m_window.FindCachedFont(L"segoe ui", 12, true, true, false), nullptr);
    EXPECT_EQ(m_window.FontRecordByHandle(second), record);
}

TEST_F(ResourceTablesTest, FontsFollowTheSameTablesAsImages)
{
    FontHandleUI shared = m_window.CacheFont(3, L"Segoe UI", 14, false, false, false, true);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(m_other.FontById(3), shared);
    // m_other's own font under id 3 hides the shared one, but only for m_other.
    FontHandleUI own = m_other.CacheFont(3, L"Segoe UI", 16, false, false, true, false);
    EXPECT_EQ(m_other.FontById(3), own);
    EXPECT_EQ(m_window.FontById(3), shared);
    EXPECT_EQ(m_window.FindCachedFont(L"Segoe UI", 14, false, false, false), shared);
    // A handle from another window's own table is unknown to m_window, which answers with its
    // default record instead of null.
    EXPECT_EQ(m_window.FontRecordByHandle(own), m_window.DefaultFontRecord());

    // Fonts follow the same release rules as images. false drops m_other's own font and reveals
    // the shared one; true also clears the shared table, so id 3 falls back to the default font.
    m_other.ReleaseFonts(false);
    EXPECT_EQ(m_other.FontById(3), shared);
    m_other.ReleaseFonts(true);
    EXPECT_EQ(m_other.FontById(3), m_other.DefaultFontRecord()->handle.get());
}

TEST_F(ResourceTablesTest, MetricsAreFilledOnceADeviceContextIsAtHand)
{
    m_window.CacheFont(1, L"Segoe UI", 20, false, false, false, false);
    // Without a device context the metrics stay zero.
    EXPECT_EQ(m_window.FontRecordById(1)->metrics.height, 0);

    auto dc = plat::CDeviceContext::CreateMemory();
    ASSERT_TRUE(dc);
    // Attaching a context fills in metrics for the fonts already cached, the default one included,
    // and leaves no font selected in the context afterwards.
    m_window.SetWindowDC(dc.get());
    FontRecord* record = m_window.FontRecordById(1);
    EXPECT_EQ(record->metrics.height, record->handle->Metrics().height);
    EXPECT_GT(record->metrics.height, 0);
    EXPECT_EQ(dc->Font(), nullptr);
    EXPECT_GT(m_window.DefaultFontRecord()->metrics.height, 0);

    // With the context attached, a new font gets its metrics at once, and the larger size gives a
    // taller height.
    m_window.CacheFont(2, L"Segoe UI", 30, false, false, false, false);
    EXPECT_GT(m_window.FontRecordById(2)->metrics.height, record->metrics.height);
    // Detaches the context before dc is destroyed at the end of the test.
    m_window.SetWindowDC(nullptr);
}

TEST_F(ResourceTablesTest, WindowDefaultFontOverridesTheProcessOneOnlyForThatWindow)
{
    FontRecord* process = m_window.DefaultFontRecord();
    // The last argument false keeps the new default in m_window only, so m_other still sees the
    // process default record.
    m_window.SetDefaultFont(L"Segoe UI", 18, true, false, false, false);
    FontRecord* own = m_window.DefaultFontRecord();
    EXPECT_NE(own, process);
    EXPECT_STREQ(own->face.GetData(), L"Segoe UI");
    EXPECT_EQ(own->size, 18);
    EXPECT_EQ(m_window.FontById(-1), own->handle.get());
    EXPECT_EQ(m_other.DefaultFontRecord(), process);
}

TEST_F(ResourceTablesTest, ProcessDefaultFontChangeReachesEveryWindowWithoutItsOwn)
{
    const plat::FontDesc stock = plat::StockGuiFont();
    m_window.SetDefaultFont(L"Segoe UI", 18, false, false, false, false);
    // Passing true as the last argument changes the process default. A new window sees the italic
    // font, while m_window keeps its own size-18 default.
    m_other.SetDefaultFont(L"Segoe UI", 15, false, false, true, true);
    EXPECT_EQ(m_other.DefaultFontRecord()->size, 15);
    EXPECT_TRUE(CWindowManagerUI().DefaultFontRecord()->italic);
    EXPECT_EQ(m_window.DefaultFontRecord()->size, 18);
    // Restores the process default to the stock font, because the shared default outlives this
    // test.
    m_other.SetDefaultFont(stock.face.c_str(), -stock.height, false, false, false, true);
}

TEST_F(ResourceTablesTest, DefaultColoursFollowTheProcessValuesUntilChanged)
{
    // These are the process defaults that every window starts with.
    EXPECT_EQ(m_window.GetDefaultColor(DefaultColorKind::DisabledTextColor), 0xFFA7A6AAu);
    EXPECT_EQ(m_window.GetDefaultColor(DefaultColorKind::TextColor), 0xFF000000u);
    EXPECT_EQ(m_window.GetDefaultColor(DefaultColorKind::LinkTextColor), 0xFF0000FFu);
    EXPECT_EQ(m_window.GetDefaultColor(DefaultColorKind::LinkHoverTextColor), 0xFFD3215Fu);
    EXPECT_EQ(m_window.GetDefaultColor(DefaultColorKind::SelectedBackColor), 0xFFBAE4FFu);

    // false changes m_other only. true changes m_window and the process value, which a new window
    // then sees while m_other keeps its own override.
    m_other.SetDefaultColor(DefaultColorKind::TextColor, 0xFF101010, false);
    m_window.SetDefaultColor(DefaultColorKind::TextColor, 0xFF202020, true);
    EXPECT_EQ(m_window.GetDefaultColor(DefaultColorKind::TextColor), 0xFF202020u);
    EXPECT_EQ(m_other.GetDefaultColor(DefaultColorKind::TextColor), 0xFF101010u);
    EXPECT_EQ(CWindowManagerUI::SharedDefaultColor(DefaultColorKind::TextColor), 0xFF202020u);
    EXPECT_EQ(CWindowManagerUI().GetDefaultColor(DefaultColorKind::TextColor), 0xFF202020u);
    // Puts the shared text colour back to its starting value.
    m_window.SetDefaultColor(DefaultColorKind::TextColor, 0xFF000000, true);
}

TEST_F(ResourceTablesTest, DefaultAttributeListsMatchTheExactElementName)
{
    // Element names must match exactly, so "button" has no entry. A null list is stored as an
    // empty string, and true shares the Label list with every window.
    m_window.SetDefaultAttributes(L"Button", L"height=\"30\"", false);
    m_window.SetDefaultAttributes(L"Label", L"font=\"1\"", true);
    m_window.SetDefaultAttributes(L"VScrollBar", nullptr, false);
    EXPECT_STREQ(m_window.DefaultAttributesFor(L"Button"), L"height=\"30\"");
    EXPECT_EQ(m_window.DefaultAttributesFor(L"button"), nullptr);
    EXPECT_STREQ(m_window.DefaultAttributesFor(L"Label"), L"font=\"1\"");
    EXPECT_STREQ(m_window.DefaultAttributesFor(L"VScrollBar"), L"");
    EXPECT_EQ(m_other.DefaultAttributesFor(L"Button"), nullptr);
    EXPECT_STREQ(m_other.DefaultAttributesFor(L"Label"), L"font=\"1\"");

    // Setting a name again replaces its list. With forcing on, m_other's non-shared Option list
    // goes to the shared table, where m_window can see it.
    m_window.SetDefaultAttributes(L"Button", L"height=\"40\"", false);
    EXPECT_STREQ(m_window.DefaultAttributesFor(L"Button"), L"height=\"40\"");
    m_other.SetForceSharedResources(true);
    m_other.SetDefaultAttributes(L"Option", L"width=\"10\"", false);
    EXPECT_STREQ(m_window.DefaultAttributesFor(L"Option"), L"width=\"10\"");
}

TEST_F(ResourceTablesTest, LanguageStringsAreReplacedById)
{
    // An unknown id gives null, and setting an id again replaces its string.
    EXPECT_EQ(CWindowManagerUI::LanguageString(3), nullptr);
    CWindowManagerUI::SetLanguageString(3, L"Install");
    CWindowManagerUI::SetLanguageString(3, L"Installer");
    EXPECT_STREQ(CWindowManagerUI::LanguageString(3), L"Installer");
}

TEST_F(ResourceTablesTest, LanguageTokensWithAStringAreReplacedEverywhere)
{
    CWindowManagerUI::SetLanguageString(3, L"Install");
    CWindowManagerUI::SetLanguageString(12, L"Start %{3}");
    CWindowManagerUI::SetLanguageString(7, L"%{7}!");
    CWindowManagerUI::SetLanguageString(13, L"Go: %{12}, %{3}");
    struct Case
    {
        const wchar_t* text;
        const wchar_t* expanded;
    };
    // A token is %{, then decimal digits, then }, and leading zeros are allowed. Malformed text,
    // unknown ids and ids too large to read stay as literal text. In "%%{3}%" a % not followed by
    // { is copied as is, so only the second % starts a token.
    const Case cases[] = {
        {L"%{3} now, %{3} later", L"Install now, Install later"},
        {L"%{03}", L"Install"},
        {L"%{x}", L"%{x}"},
        {L"%{3", L"%{3"},
        {L"%{}", L"%{}"},
        {L"%{4}", L"%{4}"},
        {L"%%{3}%", L"%Install%"},
        {L"{3} % {3}", L"{3} % {3}"},
        // A string's own tokens are put in too, from its second character on.
        {L"%{12}", L"Start Install"},
        {L"%{13}", L"Go: Start Install, Install"},
        {L"%{7}", L"%{7}!"},
        {L"%{99999999999999999999}", L"%{99999999999999999999}"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CWindowManagerUI::ExpandLanguageTokens(c.text).GetData(), c.expanded) << c.text;
}

TEST_F(ResourceTablesTest, StringsThatNameThemselvesStopGrowingAtTheExpansionLimit)
{
    // String 8 puts one x before its own token, so "%{8}" → "x%{8}" → "xx%{8}". This stops after
    // kMaxLanguageTokenExpansions rounds, with that many x's followed by the token left as is.
    CWindowManagerUI::SetLanguageString(8, L"x%{8}");
    // String 9 is twelve 4-character tokens, 48 characters, so each expansion adds at most that
    // much. The bound allows one more such string plus the 8 characters of the input.
    CWindowManagerUI::SetLanguageString(9, L"%{9}%{9}%{9}%{9}%{9}%{9}%{9}%{9}%{9}%{9}%{9}%{9}");
    const SkinUI::CStringUI grown = CWindowManagerUI::ExpandLanguageTokens(L"%{8}");
    const std::wstring want = std::wstring(CWindowManagerUI::kMaxLanguageTokenExpansions, L'x') + L"%{8}";
    EXPECT_EQ(grown.ToStdWString(), want);
    const SkinUI::CStringUI wide = CWindowManagerUI::ExpandLanguageTokens(L"%{9} end");
    // Each expansion adds one string of 48 characters at most.
    EXPECT_LE(wide.GetLength(), (CWindowManagerUI::kMaxLanguageTokenExpansions + 1) * 48 + 8);
    // The text after the token survives the cap.
    EXPECT_EQ(wide.ToStdWString().substr(static_cast<size_t>(wide.GetLength()) - 4), L" end");
}

} // namespace
