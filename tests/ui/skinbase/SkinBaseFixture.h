#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Window.h"
#include "support/TempDir.h"
#include "ui/core/SkinWindowBase.h"

namespace skinbasetest {

// A skinned window whose skin source the test chooses; a skin text starting with "<" is markup.
class CTestSkinWnd : public SkinUI::CSkinWindowBase
{
public:
    explicit CTestSkinWnd(std::wstring skinFile, SkinUI::SkinSource kind = SkinUI::SkinFromFolder)
        : m_skinFile(std::move(skinFile)), m_kind(kind)
    {}

    const wchar_t* ClassName() const override { return L"SkinBaseTestWnd"; }
    SkinUI::CStringUI SkinFolder() override { return SkinUI::CStringUI(); }
    SkinUI::CStringUI SkinFile() override { return SkinUI::CStringUI(std::wstring_view(m_skinFile)); }
    SkinUI::SkinSource SkinSourceKind() const override { return m_kind; }
    SkinUI::CStringUI SkinArchiveFile() const override { return SkinUI::CStringUI(L"skin.zip"); }
    plat::ResourceId SkinResourceId() const override { return plat::ResourceId(uint16_t{104}); }
    void OnSkinReady() override { ++skinReadyCalls; }

    // Posting this makes the window post itself a WM_CLOSE with kFallbackCloseCode once it is handled.
    static constexpr plat::Uint kPostFallbackClose = plat::kWM_User + 77;
    static constexpr plat::WParam kFallbackCloseCode = 99;

    plat::LResult OnOtherMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                 bool& handled) override
    {
        if (message != kPostFallbackClose)
            return CSkinWindowBase::OnOtherMessage(message, wParam, lParam, handled);
        PostMsg(plat::kWM_Close, kFallbackCloseCode);
        return 0;
    }

    // A hidden pop-up of 650 x 360 at the origin.
    plat::WindowHandle Create(int width = 650, int height = 360)
    {
        return CreateNative(nullptr, L"", plat::kWS_Popup, 0, 0, 0, width, height, 0);
    }

    int skinReadyCalls = 0;

private:
    std::wstring m_skinFile;
    SkinUI::SkinSource m_kind;
};

// Every test gets a fresh resource folder, answers message boxes itself and keeps the process alive
// when a skin fails.
class SkinBaseTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<plat::MessageBoxRequest> Boxes();
    std::vector<int> Exits();

    // Takes the WM_CLOSE messages queued for the window off the queue, undispatched; answers their wParams.
    std::vector<plat::WParam> TakeCloses(plat::WindowHandle window);

    sktest::TempDir m_dir;

private:
    std::mutex m_lock;
    std::vector<plat::MessageBoxRequest> m_boxes;
    std::vector<int> m_exits;
};

} // namespace skinbasetest
