// Norvane: the demo product the demo installer puts in place. A small skinned window of its own,
// built with the toolkit from a skin archive carried in its program file, that says it is installed
// and names the market code the setup program left beside it.
#include <string>

#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "ui/control/Label.h"
#include "ui/core/SkinWindowBase.h"
#include "ui/core/WindowManager.h"

namespace {

using namespace SkinUI;

class CProductWnd : public CSkinWindowBase
{
public:
    const wchar_t* ClassName() const override { return L"NorvaneMainFrame"; }
    CStringUI SkinFolder() override { return CStringUI(); }
    CStringUI SkinFile() override { return CStringUI(L"main.xml"); }
    SkinSource SkinSourceKind() const override { return SkinFromArchiveResource; }
    plat::ResourceId SkinResourceId() const override { return plat::ResourceId(uint16_t{104}); }

    void OnSkinReady() override
    {
        // The setup program writes the market code into the product folder before the installer runs.
        std::string domain;
        const std::wstring folder = CWindowManagerUI::ProgramFolder().GetData();
        if (plat::ReadFileBytes(folder + L"domain", domain) && !domain.empty()) {
            if (CControlUI* market = m_manager.ControlByName(L"market"))
                market->SetText(CStringUI((L"Market: " + plat::Utf8ToWide(domain)).c_str()));
        }
    }

    void HandleClick(const NotifyMessage& msg) override
    {
        if (msg.sender && msg.sender->GetName() == L"btn_close") {
            Close(0);
            return;
        }
        CSkinWindowBase::HandleClick(msg);
    }

    plat::LResult OnDestroyMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                   bool& handled) override
    {
        plat::PostQuitMessage(0);
        return CSkinWindowBase::OnDestroyMessage(message, wParam, lParam, handled);
    }
};

} // namespace

int main()
{
    CWindowManagerUI::SetProgramInstance(plat::GetModuleResources());
    CWindowManagerUI::SetResourceFolder(CWindowManagerUI::ProgramFolder().GetData());
    CProductWnd window;
    if (!window.CreateNative(nullptr, L"Valtrix Norvane", 0x96C80000u, 0, plat::kCW_UseDefault,
                             plat::kCW_UseDefault, plat::kCW_UseDefault, plat::kCW_UseDefault, 0))
        return 1;
    window.CenterOnOwner();
    window.RunModal();
    return 0;
}
