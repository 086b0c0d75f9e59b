/*
 * Builds one headless popup window that holds the skin's control classes in their looks: buttons
 * in the normal, hot, pushed and disabled states, check boxes, grouped options, markup text,
 * progress bars and edits. It does this once left to right with English texts and once right to
 * left with Arabic texts, and compares each captured frame with a stored golden picture. SetUp
 * writes the skin images into a temporary resource folder and points the window manager at it;
 * TearDown destroys the window and restores the previous folder. Build places every control
 * through Add and Pos, so the right-to-left build mirrors each position, then delivers mouse
 * events so the hot and pushed looks are shown before Frame captures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ControlsFixture.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "ui/control/Button.h"
#include "ui/control/CheckBox.h"
#include "ui/control/Container.h"
#include "ui/control/Edit.h"
#include "ui/control/Label.h"
#include "ui/control/Option.h"
#include "ui/control/Progress.h"
#include "ui/control/Text.h"

namespace {

using namespace ctltest;

// Window size; Pos mirrors every left and right edge against kWidth, so a mirrored control stays
// inside the same window.
constexpr int kWidth = 460;
constexpr int kHeight = 290;
// Shared fill of the normal button image, the tick box and the selected tab's frame, so these
// parts carry one colour in the picture.
constexpr uint32_t kBrand = 0xFF337BDD;

// A picture of one colour with a one-pixel frame of another.
void WriteFramed(const std::string& path, int width, int height, uint32_t fill, uint32_t frame)
{
    auto bitmap = plat::CBitmap::CreateDib(width, -height);
    ASSERT_TRUE(bitmap);
    // Rows are written one 32-bit pixel per column through Row(y), for y from 0 to height - 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Only the outermost rows and columns count as edge, so a 24 x 24 image gets a
            // one-pixel frame around a 22 x 22 fill.
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            bitmap->Row(y)[x] = edge ? frame : fill;
        }
    bitmap->MarkDirty();
    ASSERT_TRUE(bitmap->SaveToPng(path));
}

// A ticked box: a filled square with a white cross-stroke inside.
void WriteTick(const std::string& path)
{
    auto bitmap = plat::CBitmap::CreateDib(14, -14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x)
            bitmap->Row(y)[x] = kBrand;
    // Short stroke of the tick, going down and to the right from column 3, row 6 to column 6, row
    // 9.
    for (int i = 0; i < 4; ++i)
        bitmap->Row(6 + i)[3 + i] = kWhite;
    // Long stroke going up and to the right from column 6, row 9 (the same pixel where the short
    // stroke ends) to column 11, row 4, so the two strokes meet in a check mark.
    for (int i = 0; i < 6; ++i)
        bitmap->Row(9 - i)[6 + i] = kWhite;
    bitmap->MarkDirty();
    ASSERT_TRUE(bitmap->SaveToPng(path));
}

// Texts of the gallery in one reading direction.
struct GalleryTexts
{
    // Each field feeds one control in Build: path is the label before the path edit, browse the
    // browse button, install the four state buttons, customize the fold check box, tip the red
    // error line, first and second the two tab options, and installing the status under the bar.
    const wchar_t* path;
    const wchar_t* browse;
    const wchar_t* install;
    const wchar_t* customize;
    // agree and links carry markup, a colour span and two link spans, which are read as markup
    // only because the controls that show them set showhtml.
    const wchar_t* agree;
    const wchar_t* links;
    const wchar_t* installing;
    const wchar_t* tip;
    const wchar_t* first;
    const wchar_t* second;
};

// Used by the left-to-right build.
constexpr GalleryTexts kEnglish{
    L"Installation Path:",
    L"Browse...",
    L"Install",
    L"Customize",
    L"I've read and agreed to {c #337BDD}License Agreement{/c}",
    L"Read {a terms}the terms{/a} or {a help}ask for help{/a}, then go on with the install.",
    L"Installing...",
    L"The folder cannot be written.",
    L"Page one",
    L"Page two",
};

// Used by the right-to-left build; it keeps the same markup tags as kEnglish, so both builds
// exercise the same spans.
constexpr GalleryTexts kArabic{
    L"مسار التثبيت:",
    L"تصفح...",
    L"تثبيت",
    L"تخصيص",
    L"لقد قرأت ووافقت على {c #337BDD}اتفاقية الترخيص{/c}",
    L"اقرأ {a terms}الشروط{/a} أو {a help}اطلب المساعدة{/a}، ثم تابع التثبيت.",
    L"جارٍ التثبيت...",
    L"لا يمكن الكتابة في المجلد.",
    L"الصفحة الأولى",
    L"الصفحة الثانية",
};

// Every control class the installer's skin uses, in each of its looks, in one window drawn headless.
// Right to left mirrors the places and alignments the way the skin's right-to-left pages do, and
// lays markup lines out from the right as a right-to-left window does.
class GalleryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both switches are undone in TearDown in reverse order, so the next test starts with a
        // real clock and no input left over.
        plat::test::UseManualClock(true);
        plat::test::ResetInput();
        // The resource folder is set through a static call on CWindowManagerUI, so the old value
        // is kept here and put back in TearDown.
        m_previousFolder = CWindowManagerUI::ResourceFolder();
        // Image paths in the attribute lists, such as img/button_normal.png, are resolved against
        // this folder.
        CWindowManagerUI::SetResourceFolder(m_folder.WPath().c_str());
        // The img subfolder must exist before any image is written into it.
        std::filesystem::create_directories(m_folder.Child("img"));
        // The four button looks differ in both fill and frame, so each state can be told apart in
        // the captured frame.
        WriteFramed(m_folder.Child("img/button_normal.png"), 24, 24, kBrand, 0xFF2A66B8);
        WriteFramed(m_folder.Child("img/button_hover.png"), 24, 24, 0xFF4C8FE8, 0xFF2A66B8);
        WriteFramed(m_folder.Child("img/button_pressing.png"), 24, 24, 0xFF1E5AAE, 0xFF163F7A);
        WriteFramed(m_folder.Child("img/button_disable.png"), 24, 24, 0xFFC8C8C8, 0xFFB0B0B0);
        // The browse button's hot and pushed looks share the same image.
        WriteFramed(m_folder.Child("img/browse-df.png"), 16, 16, 0xFFF4F4F4, 0xFFC8C8C8);
        WriteFramed(m_folder.Child("img/browse-ho.png"), 16, 16, 0xFFE3EEFB, 0xFF337BDD);
        WriteFramed(m_folder.Child("img/unchecked.png"), 14, 14, kWhite, 0xFF9A9A9A);
        WriteTick(m_folder.Child("img/checked.png"));
        WriteFramed(m_folder.Child("img/tab.png"), 16, 16, 0xFFF0F0F0, 0xFFCCCCCC);
        WriteFramed(m_folder.Child("img/tab_selected.png"), 16, 16, kWhite, kBrand);
        // The two progress images match the two barLook variants: the right-to-left bar uses the
        // light image as its fill over a dark background colour.
        WriteImage(m_folder.Child("img/progress.png"), 8, 8, kBrand);
        WriteImage(m_folder.Child("img/progress_rtl.png"), 8, 8, 0xFFC3DBFF);
    }

    void TearDown() override
    {
        // The window may not exist if Build was never reached or stopped before creating it, so
        // the handle is checked before destroying.
        if (m_host && m_host->GetHWND() != nullptr)
            plat::DestroyWindow(m_host->GetHWND());
        m_host.reset();
        CWindowManagerUI::SetResourceFolder(m_previousFolder.GetData());
        plat::test::ResetInput();
        plat::test::UseManualClock(false);
    }

    // pos given left to right; mirrored for right to left.
    CStringUI Pos(int left, int top, int right, int bottom) const
    {
        // Swaps and mirrors the horizontal edges only; for example, left 12 and right 112 become
        // left 348 and right 448, the slot of the right-most button. Top and bottom stay the same.
        if (m_rtl) {
            const int mirroredLeft = kWidth - right;
            right = kWidth - left;
            left = mirroredLeft;
        }
        CStringUI text;
        text.Format(L"%d,%d,%d,%d", left, top, right, bottom);
        return text;
    }

    // Creates the control at its mirrored position with Floating, applies the attribute list, then
    // adds it to m_root; the pointer is returned so callers can change state afterwards.
    template <typename T> T* Add(int left, int top, int right, int bottom, const wchar_t* attributes)
    {
        T* control = Floating<T>(Pos(left, top, right, bottom).GetData());
        control->SetAttributeList(attributes);
        m_root->AddChild(control);
        return control;
    }

    // Start is the side where reading begins and End the opposite side, so the same alignment word
    // can serve both directions.
    const wchar_t* Start() const { return m_rtl ? L"right" : L"left"; }
    const wchar_t* End() const { return m_rtl ? L"left" : L"right"; }

    // Must run once per test before Frame; it sets m_rtl first because Pos, Start and End read it
    // in every Add call below.
    void Build(bool rtl)
    {
        m_rtl = rtl;
        const GalleryTexts& t = rtl ? kArabic : kEnglish;
        m_host = std::make_unique<CHostWindow>();
        // A popup at 0,0 of exactly kWidth x kHeight, so Pos's mirroring matches the window's
        // client width.
        ASSERT_NE(m_host->CreateNative(nullptr, L"gallery", plat::kWS_Popup, 0, 0, 0, kWidth, kHeight, 0),
                  nullptr);
        CWindowManagerUI& manager = m_host->manager;
        // Font index 0, bold at 17, is used by the install buttons through font="0"; index 1,
        // regular at 13, is used by the other controls through font="1".
        manager.SetDefaultFont(L"DejaVu Sans", 13, false, false, false, false);
        manager.CacheFont(0, L"DejaVu Sans", 17, true, false, false, false);
        manager.CacheFont(1, L"DejaVu Sans", 13, false, false, false, false);
        // Only the right-to-left build sets the window's direction attribute; Pos moves the
        // controls, but it does not change how text flows inside them.
        if (rtl)
            manager.AddCustomWindowAttribute(L"direction", L"rtl");
        m_root = new CContainerUI();
        // White background with a one-pixel grey border, so the window's edge shows in the
        // picture.
        m_root->SetAttributeList(L"bkcolor=\"#FFFFFFFF\" bordersize=\"1\" bordercolor=\"#FFCCCCCC\"");

        // Buttons first: the first tab stop takes the focus, and it must not be the edit.
        const CStringUI buttonLook =
            CStringUI(L"textcolor=\"#00FFFFFF\" disabledtextcolor=\"#00FFFFFF\" font=\"0\" text=\"") +
            t.install +
            L"\" normalimage=\"file='img/button_normal.png' corner='2,2,2,2'\" "
            L"hotimage=\"file='img/button_hover.png' corner='2,2,2,2'\" "
            L"pushedimage=\"file='img/button_pressing.png' corner='2,2,2,2'\" "
            L"disabledimage=\"file='img/button_disable.png' corner='2,2,2,2'\"";
        // Four identical buttons at 112-pixel steps. Only their state differs: the first stays
        // untouched, hot gets a mouse enter, pushed gets an enter and a button down, and the last
        // is disabled.
        CButtonUI* normal = Add<CButtonUI>(12, 62, 112, 94, buttonLook.GetData());
        CButtonUI* hot = Add<CButtonUI>(124, 62, 224, 94, buttonLook.GetData());
        CButtonUI* pushed = Add<CButtonUI>(236, 62, 336, 94, buttonLook.GetData());
        CButtonUI* disabled = Add<CButtonUI>(348, 62, 448, 94, buttonLook.GetData());
        disabled->SetEnabled(false);
        (void)normal;

        const CStringUI browseLook = CStringUI(L"text=\"") + t.browse +
                                     L"\" textcolor=\"#FF000000\" hottextcolor=\"#FF1A57A9\" font=\"1\" "
                                     L"normalimage=\"file='img/browse-df.png' corner='1,1,1,1'\" "
                                     L"hotimage=\"file='img/browse-ho.png' corner='1,1,1,1'\" "
                                     L"pushedimage=\"file='img/browse-ho.png' corner='1,1,1,1'\"";
        // Gets a mouse enter at the end of Build, so it shows the hover image and hot text colour.
        CButtonUI* browseHot = Add<CButtonUI>(358, 8, 448, 40, browseLook.GetData());

        // Aligned to End, so in both directions the label's text sits next to the path edit that
        // starts 12 pixels further on.
        Add<CLabelUI>(12, 8, 134, 40,
                      (CStringUI(L"font=\"1\" align=\"") + End() + L"\" text=\"" + t.path + L"\"").GetData());
        // The error tip is as tall as the skin makes it: shorter, it cuts off the Arabic marks below the line.
        Add<CLabelUI>(146, 40, 448, 60,
                      (CStringUI(L"font=\"1\" textcolor=\"#FFFF0000\" align=\"") + Start() + L"\" text=\"" +
                       t.tip + L"\"")
                          .GetData());

        // The skin's licence row: check box, licence line as markup, fold check box.
        const wchar_t* boxDest = m_rtl ? L"6,8,20,22" : L"0,8,14,22";
        // dest is relative to the 20 x 30 box. Left to right, the image spans columns 0 to 14, or
        // 12 to 26 in the window, ending 6 pixels before the licence text at 32. Mirrored, the box
        // is 428 to 448 and the image 434 to 448, again 6 pixels from the text, which ends at 428.
        const CStringUI agreeLook = CStringUI(L"selectedimage=\"file='img/checked.png' dest='") + boxDest +
                                    L"'\" normalimage=\"file='img/unchecked.png' dest='" + boxDest + L"'\"";
        // Checked, so the picture shows the tick image.
        CCheckBoxUI* agree = Add<CCheckBoxUI>(12, 104, 32, 134, agreeLook.GetData());
        agree->SetChecked(true);
        // The licence line is a button with showhtml, so its colour span is drawn in a second
        // colour next to the box.
        Add<CButtonUI>(
            32, 104, 318, 134,
            (CStringUI(L"showhtml=\"true\" font=\"1\" align=\"") + Start() + L"\" text=\"" + t.agree + L"\"")
                .GetData());
        // The control is 120 wide. The 20-pixel text padding on the start side leaves room for the
        // 14-pixel box, and the right-to-left dest 106 to 120 (120 - 14 = 106) puts the box at the
        // start side's end of the control.
        const CStringUI foldLook =
            CStringUI(L"font=\"1\" text=\"") + t.customize + L"\" align=\"" + Start() + L"\" textpadding=\"" +
            (m_rtl ? L"0,0,20,0" : L"20,0,0,0") + L"\" selectedimage=\"file='img/checked.png' dest='" +
            (m_rtl ? L"106,8,120,22" : L"0,8,14,22") + L"'\" normalimage=\"file='img/unchecked.png' dest='" +
            (m_rtl ? L"106,8,120,22" : L"0,8,14,22") + L"'\"";
        Add<CCheckBoxUI>(328, 104, 448, 134, foldLook.GetData());

        // The hidden tab bar's grouped options, one selected.
        const wchar_t* tabLook =
            L"group=\"tabs\" font=\"1\" normalimage=\"file='img/tab.png' corner='1,1,1,1'\" "
            L"selectedimage=\"file='img/tab_selected.png' corner='1,1,1,1'\" "
            L"selectedtextcolor=\"#FF337BDD\" textcolor=\"#FF666666\"";
        // Both options share the group tabs, so selecting one deselects the other.
        COptionUI* first = Add<COptionUI>(12, 144, 112, 172, tabLook);
        first->SetText(t.first);
        COptionUI* second = Add<COptionUI>(112, 144, 212, 172, tabLook);
        second->SetText(t.second);
        // The second argument false selects without notification, the silent form that OptionTest
        // checks.
        second->SetSelected(true, false);

        // Text with two links, wrapped.
        Add<CTextUI>(
            224, 142, 448, 182,
            (CStringUI(L"showhtml=\"true\" font=\"1\" align=\"") + Start() + L"\" text=\"" + t.links + L"\"")
                .GetData());

        // The progress column: bar over status and percentage.
        const wchar_t* barLook = m_rtl ? L"bkcolor=\"#FF337BDD\" foreimage=\"img\\progress_rtl.png\""
                                       : L"bkcolor=\"#FFC3DBFF\" foreimage=\"img\\progress.png\"";
        // The right-to-left look swaps colours: its light fore image covers 70 percent from the
        // left (value 100 - 30), and the dark background on the remaining right part reads as 30
        // percent filled from the right. Of the 436 columns, about 305 are light.
        CProgressUI* bar = Add<CProgressUI>(12, 196, 448, 202, barLook);
        // A second attribute list adds to the first; the height of 6 matches the rect's 196 to
        // 202.
        bar->SetAttributeList(L"height=\"6\" bordersize=\"0\" borderround=\"3,3\"");
        bar->SetValue(m_rtl ? 100 - 30 : 30);
        Add<CTextUI>(
            12, 206, 230, 230,
            (CStringUI(L"font=\"1\" align=\"") + Start() + L"\" text=\"" + t.installing + L"\"").GetData());
        // The percentage sits at the end side, across from the status text.
        Add<CTextUI>(230, 206, 448, 230,
                     (CStringUI(L"font=\"1\" align=\"") + End() + L"\" text=\"30 %\"").GetData());
        // Both builds show a full dark bar: left to right the dark fore image covers everything at
        // 100, and right to left value 0 leaves the dark background showing.
        CProgressUI* full = Add<CProgressUI>(12, 240, 448, 252, barLook);
        full->SetValue(m_rtl ? 0 : 100);

        // The path field last, so it never takes the first focus.
        CEditUI* edit =
            Add<CEditUI>(146, 8, 346, 40,
                         L"font=\"1\" bordersize=\"1\" bordercolor=\"#FFE0E0E0\" "
                         L"focusbordercolor=\"#FF337BDD\" borderround=\"2,2\" textpadding=\"4,0,4,0\"");
        // Read-only with a path, so the enabled edit look is drawn with text in it.
        edit->SetText(L"/opt/Valtrix/");
        edit->SetReadOnly(true);
        CEditUI* off =
            Add<CEditUI>(12, 262, 230, 284,
                         L"font=\"1\" bordersize=\"1\" bordercolor=\"#FFE0E0E0\" textpadding=\"4,0,4,0\"");
        off->SetText(L"disabled");
        // A disabled edit, for the disabled edit look.
        off->SetEnabled(false);

        // The root is attached only after all children have been added, and the call must succeed
        // for the picture to mean anything.
        ASSERT_TRUE(manager.SetRootControl(m_root));
        // Shows the window, lets it paint, then invalidates the whole client area and pumps again,
        // so a full paint has been presented before any mouse looks are applied.
        m_host->ShowNative(true, true);
        PumpMessages();
        plat::InvalidateRect(m_host->GetHWND(), nullptr, false);
        PumpMessages();

        // Looks that come from the mouse, given straight to the controls.
        for (CButtonUI* button : {hot, pushed, browseHot}) {
            const RectUI& r = button->GetRect();
            ControlEvent enter;
            enter.kind = EventMouseEnter;
            // The event goes to the centre of each button; for the left-to-right hot button,
            // 124..224 by 62..94, that point is 174, 78.
            enter.mousePoint = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            button->HandleEvent(enter);
        }
        // Must come after the mouse enter loop, which has already made the pushed button hot. The
        // press lands 5 pixels below its top edge, at 286, 67 left to right.
        ControlEvent down;
        down.kind = EventButtonDown;
        down.mousePoint = {(pushed->GetRect().left + pushed->GetRect().right) / 2, pushed->GetRect().top + 5};
        pushed->HandleEvent(down);
        // Repaints once more, so the captured frame shows the hot and pushed looks.
        plat::InvalidateRect(m_host->GetHWND(), nullptr, false);
        PumpMessages();
    }

    // Captures the frame last presented in the host window; tests assert it is not null before
    // comparing.
    std::unique_ptr<plat::CBitmap> Frame() { return plat::test::CapturePresentedFrame(m_host->GetHWND()); }

    // Temporary folder; Child joins a relative path to it and WPath gives the wide path the
    // manager takes.
    sktest::TempDir m_folder;
    CStringUI m_previousFolder;
    std::unique_ptr<CHostWindow> m_host;
    // Raw pointer set in Build and handed to the manager through SetRootControl.
    CContainerUI* m_root = nullptr;
    // Read by Pos, Start and End; false until Build sets it.
    bool m_rtl = false;
};

TEST_F(GalleryTest, LeftToRightMatchesTheReviewedPicture)
{
    // Builds with English texts and no mirroring, then compares against the gallery_ltr picture.
    Build(false);
    auto frame = Frame();
    ASSERT_TRUE(frame);
    ExpectGolden(*frame, "gallery_ltr");
}

TEST_F(GalleryTest, RightToLeftMatchesTheReviewedPicture)
{
    // Builds mirrored with Arabic texts and the right-to-left window attribute, then compares
    // against the gallery_rtl picture.
    Build(true);
    auto frame = Frame();
    ASSERT_TRUE(frame);
    ExpectGolden(*frame, "gallery_rtl");
}

} // namespace
