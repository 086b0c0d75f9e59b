#pragma once

#include <cstdint>
#include <functional>

#include "platform/Resources.h"
#include "platform/Window.h"
#include "ui/control/ControlContract.h"
#include "ui/core/LayoutBuilder.h"
#include "ui/core/NotifyPump.h"
#include "ui/core/UIInterfaces.h"
#include "ui/core/UIString.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

namespace SkinUI {

// Where a skinned window's skin comes from.
enum SkinSource : int
{
    // The skin files lie in the resource folder.
    SkinFromFolder = 1,
    // In the ZIP file SkinArchiveFile in the resource folder.
    SkinFromArchiveFile = 2,
    // The skin XML is a program resource of type "xml" whose id is SkinFile read as a decimal number.
    SkinFromResource = 3,
    // The ZIP archive is a program resource of type "ZIPRES" with id SkinResourceId.
    SkinFromArchiveResource = 4,
};

// The text, caption and icon of the box shown when a skin exists but builds no control.
inline constexpr const wchar_t* kSkinLoadFailedText = L"加载资源文件失败";
inline constexpr const wchar_t* kSkinLoadFailedCaption = L"SkinUI";
inline constexpr int kSkinLoadFailedExitCode = 1;

// The base of every skinned top-level window: on creation it loads the skin, builds the control
// tree into its window manager and registers itself for notifications; afterwards it answers the
// non-client messages that make a captionless window movable, resizable and maximizable, and routes
// notifications to the handler tables its classes declare.
class CSkinWindowBase : public CWindowWnd,
                        public CNotifyPump,
                        public INotifyUI,
                        public IMessageFilterUI,
                        public ILayoutBuilderCallback
{
public:
    CSkinWindowBase();

    uint32_t ClassStyle() const override;
    plat::LResult OnMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam) override;
    void OnWindowGone(plat::WindowHandle window) override;
    ~CSkinWindowBase() override;

    virtual void OnSkinReady();
    // The system buttons: "closebtn", "minbtn", "maxbtn" and "restorebtn".
    virtual void HandleClick(const NotifyMessage& msg);
    virtual CStringUI SkinFolder() = 0;
    virtual CStringUI SkinFile() = 0;
    // Escape closes the window with 1 and answers true; every other key answers false.
    virtual bool HandleDefaultKey(plat::WParam key);
    virtual SkinSource SkinSourceKind() const;
    virtual CStringUI SkinArchiveFile() const;
    virtual plat::ResourceId SkinResourceId() const;

    // Message handlers: handled is true on entry; a handler that does not handle the message clears
    // it and answers 0.
    virtual plat::LResult OnCloseMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                         bool& handled);
    virtual plat::LResult OnDestroyMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                           bool& handled);
    virtual plat::LResult OnNcActivateMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                              bool& handled);
    virtual plat::LResult OnNcCalcSizeMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                              bool& handled);
    virtual plat::LResult OnNcPaintMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                           bool& handled);
    virtual plat::LResult OnNcHitTestMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                             bool& handled);
    virtual plat::LResult OnMinMaxInfoMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                              bool& handled);
    virtual plat::LResult OnMouseWheelMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                              bool& handled);
    virtual plat::LResult OnMouseHoverMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                              bool& handled);
    virtual plat::LResult OnSizeMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                        bool& handled);
    virtual plat::LResult OnCharMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                        bool& handled);
    virtual plat::LResult OnSysCommandMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                              bool& handled);
    virtual plat::LResult OnCreateMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                          bool& handled);
    virtual plat::LResult OnKeyDownMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                           bool& handled);
    virtual plat::LResult OnKillFocusMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                             bool& handled);
    virtual plat::LResult OnSetFocusMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                            bool& handled);
    virtual plat::LResult OnLButtonDownMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                               bool& handled);
    virtual plat::LResult OnLButtonUpMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                             bool& handled);
    virtual plat::LResult OnMouseMoveMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                             bool& handled);
    virtual plat::LResult OnOtherMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                         bool& handled);
    // The window's style without the caption bits.
    virtual uint32_t FrameStyle() const;

    // Notifications raised in the window go to PumpNotification.
    void Notify(const NotifyMessage& msg) override;
    // The default-key filter: Enter and Escape key-downs reach HandleDefaultKey, unclaimed.
    plat::LResult MessageHandler(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                 bool& handled) override;
    // No custom controls.
    CControlUI* CreateCustomControl(const wchar_t* elementName) override;

    SKINUI_DECLARE_MESSAGE_MAP()

    CWindowManagerUI& Manager() { return m_manager; }
    const CWindowManagerUI& Manager() const { return m_manager; }

protected:
    bool IsMinimized() const;
    bool IsMaximized() const;

    CWindowManagerUI m_manager;

private:
    bool PrepareSkinSource(SkinSource kind);
    CControlUI* BuildSkin(SkinSource kind);
    void SkinFailed();
    void SwapMaxRestoreButtons(bool maximized);
};

namespace test {
// Called in place of ending the process when a skin fails to build (the window's creation then fails);
// an empty function restores the real exit.
void SetSkinFailureExit(std::function<void(int exitCode)> onExit);
} // namespace test

} // namespace SkinUI
