#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/Graphics.h"
#include "support/GoldenPicture.h"
#include "ui/control/Control.h"
#include "ui/core/SkinWindowBase.h"

namespace skintest {

// The installer's window as the toolkit builds it from the staged skin archive, without the installer.
class CShippedSkinWnd : public SkinUI::CSkinWindowBase
{
public:
    explicit CShippedSkinWnd(std::wstring skinFile) : m_skinFile(std::move(skinFile)) {}

    const wchar_t* ClassName() const override { return L"ShippedSkinTestWnd"; }
    SkinUI::CStringUI SkinFolder() override { return SkinUI::CStringUI(); }
    SkinUI::CStringUI SkinFile() override { return SkinUI::CStringUI(std::wstring_view(m_skinFile)); }
    SkinUI::SkinSource SkinSourceKind() const override { return SkinUI::SkinFromArchiveFile; }
    SkinUI::CStringUI SkinArchiveFile() const override { return SkinUI::CStringUI(L"skin.zip"); }

private:
    std::wstring m_skinFile;
};

// One reading direction of the shipped skin: its layout file and the language whose texts it shows.
struct Direction
{
    const wchar_t* skinFile;
    const char* language;
    bool rtl;
};

constexpr Direction kLeftToRight{L"main.xml", "English", false};
constexpr Direction kRightToLeft{L"main_rtl.xml", "Arabic", true};

// Reads resources from the staged assets folder, pins the fonts and keeps message boxes and a failed
// skin from ending the process; the window is shown headless, painted and laid out.
class ShippedSkinTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the window at the given client size and lets it lay out and paint.
    void Open(const Direction& direction, int width = 650, int height = 360);
    // Gives the window a new client size, as the installer does when the path panel folds.
    void Resize(int width, int height);
    // Dispatches everything queued, then repaints the whole window.
    void Repaint();

    SkinUI::CControlUI* Find(const wchar_t* name);
    // The value of a key of the direction's staged text.ini, with the product's names filled in.
    std::wstring Text(const wchar_t* key) const;
    // The staged configuration folder of the direction's language.
    std::string LanguageFolder() const;

    std::unique_ptr<CShippedSkinWnd> m_window;
    Direction m_direction = kLeftToRight;
    int m_messageBoxes = 0;
    int m_skinFailures = 0;
};

// The control's width and height after layout.
std::pair<int, int> SizeOf(const SkinUI::CControlUI& control);

using sktest::ExpectGolden;

} // namespace skintest
