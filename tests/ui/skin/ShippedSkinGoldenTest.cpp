/*
 * Renders the shipped skin's installer window in each reading direction and compares the presented
 * frame with stored golden pictures. Both tests first run OpenWithTexts, which opens the window
 * through the fixture, fills each named control with its text from the language's text.ini and
 * ticks the agree box. ShowBannerPage then switches the tab layout to its second page and sets the
 * banner image and a fixed progress value. ExpectFrame repaints, captures the frame, checks its
 * 650 by 360 size and compares it with the golden picture named after the page and the direction.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SkinFixture.h"
#include "platform/Window.h"
#include "ui/control/Option.h"
#include "ui/control/Progress.h"
#include "ui/control/TabLayout.h"

namespace skintest {
namespace {

using SkinUI::CControlUI;
using SkinUI::CStringUI;

// Percentage shown by both the bar and its label: with 30, the left-to-right bar gets 30 and the
// right-to-left bar gets 100 - 30 = 70.
constexpr int kShownProgress = 30;

// The installer's window in each direction, with the texts, banner and progress it would show.
class ShippedSkinGoldenTest : public ShippedSkinTest, public ::testing::WithParamInterface<Direction>
{
protected:
    // ASSERT inside a void helper only leaves the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    void SetText(const wchar_t* control, const wchar_t* key)
    {
        CControlUI* target = Find(control);
        ASSERT_NE(target, nullptr);
        const std::wstring text = Text(key);
        // Text returns an empty string for a key missing from text.ini, so this fails with the key
        // in UTF-8 rather than leaving a blank button in the picture.
        ASSERT_FALSE(text.empty()) << CStringUI(key).ToUtf8();
        target->SetText(CStringUI(std::wstring_view(text)));
    }

    void OpenWithTexts()
    {
        // Open must succeed first, because every later Find goes through the window it creates.
        ASSERT_NO_FATAL_FAILURE(Open(GetParam()));
        SetText(L"btn_install", L"STR_INSTALL");
        SetText(L"btn_hide", L"STR_HIDE");
        SetText(L"btn_cancel", L"STR_CANCEL");
        SetText(L"btn_start", L"STR_START");
        SetText(L"label_path", L"STR_INSTALL_PATH");
        SetText(L"btn_browse", L"STR_BROWSE");
        SetText(L"btn_lisence", L"STR_LISENCE");
        SetText(L"label_install", L"STR_INSTALLING");
        SetText(L"chk_fold", L"STR_CUSTOMIZE_INSTALL");
        auto* agree = dynamic_cast<SkinUI::COptionUI*>(Find(L"chk_agree"));
        ASSERT_NE(agree, nullptr);
        // The golden pictures show the agree box ticked.
        agree->SetSelected(true, false);
    }

    void ShowBannerPage()
    {
        auto* tabs = dynamic_cast<SkinUI::CTabLayoutUI*>(Find(L"switch"));
        ASSERT_NE(tabs, nullptr);
        // Index 1 is the tab layout's second page, the banner page; the test fails here if the
        // skin has fewer pages.
        ASSERT_TRUE(tabs->SelectTab(1, false));
        const std::string banner = LanguageFolder() + "/pr_1.png";
        // Checked first so a missing asset fails with its path instead of showing as an empty
        // banner in the picture.
        ASSERT_TRUE(std::filesystem::is_regular_file(banner)) << banner;
        Find(L"banner")->SetBkImage(CStringUI::FromUtf8(banner.c_str()));
        auto* bar = dynamic_cast<SkinUI::CProgressUI*>(Find(L"progress_download"));
        ASSERT_NE(bar, nullptr);
        // The right-to-left bar draws the part still to come.
        bar->SetValue(GetParam().rtl ? 100 - kShownProgress : kShownProgress);
        // The label reads "30 %" in both directions, even though the right-to-left bar's value is
        // 70.
        Find(L"label_progress")->SetText(CStringUI(std::to_wstring(kShownProgress) + L" %"));
    }

    void ExpectFrame(const std::string& page)
    {
        // Repaint dispatches pending messages and repaints the whole window, so the captured frame
        // holds every text and value set above.
        Repaint();
        std::unique_ptr<plat::CBitmap> frame = plat::test::CapturePresentedFrame(m_window->GetHWND());
        ASSERT_TRUE(frame);
        // The size is checked before the comparison so that a wrongly sized window fails plainly
        // and not as a pixel mismatch.
        ASSERT_EQ(frame->Width(), 650);
        ASSERT_EQ(frame->Height(), 360);
        // For example, the banner page in the right-to-left direction is compared with
        // "skin_banner_rtl".
        ExpectGolden(*frame, "skin_" + page + (GetParam().rtl ? "_rtl" : "_ltr"));
    }
};

TEST_P(ShippedSkinGoldenTest, HomePageMatchesTheReviewedPicture)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithTexts());
    ExpectFrame("home");
}

TEST_P(ShippedSkinGoldenTest, BannerPageMatchesTheReviewedPicture)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithTexts());
    ASSERT_NO_FATAL_FAILURE(ShowBannerPage());
    ExpectFrame("banner");
}

// Each test runs once per direction, and the name generator gives the instances the suffixes
// "LeftToRight" and "RightToLeft".
INSTANTIATE_TEST_SUITE_P(Directions, ShippedSkinGoldenTest, ::testing::Values(kLeftToRight, kRightToLeft),
                         [](const ::testing::TestParamInfo<Direction>& info) {
                             return info.param.rtl ? "RightToLeft" : "LeftToRight";
                         });

} // namespace
} // namespace skintest
