#pragma once

#include <cstdint>

#include "ui/control/Label.h"
#include "ui/core/UIColor.h"
#include "ui/core/UIGeometry.h"
#include "ui/core/UIString.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

class CEditWnd;

// A single-line text field. Closed, it paints its text like a label; focused, it opens a CEditWnd
// over its text area that the user types into, and every change comes back as its text.
class CEditUI : public CLabelUI
{
public:
    CEditUI();
    ~CEditUI() override;

    CStringUI GetClassName() const override;
    void* FindInterface(const wchar_t* name) override;
    unsigned GetFlags() const override;
    plat::WindowHandle GetNativeHandle() const override;
    void SetText(const CStringUI& text) override;
    void SetRect(const RectUI& rect, bool invalidate) override;
    void Offset(int dx, int dy, bool invalidate) override;
    void SetVisible(bool visible) override;
    void SetParentVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    void ProcessEvent(ControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SizeUI MeasureSize(SizeUI available) override;
    void PaintStateImage(PaintDC dc) override;
    bool ShowsFocusItself() const override;
    void PaintText(PaintDC dc) override;

    // 0 means no limit.
    void SetMaxChar(unsigned maxChar);
    unsigned GetMaxChar() const { return m_maxChar; }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_readOnly; }
    // Takes effect when the edit window opens next.
    void SetNumberOnly(bool numberOnly);
    bool IsNumberOnly() const;
    void SetPasswordMode(bool passwordMode);
    bool IsPasswordMode() const { return m_passwordMode; }
    void SetPasswordChar(wchar_t ch);
    wchar_t GetPasswordChar() const { return m_passwordChar; }
    void SetAutoSelAll(bool autoSelAll) { m_autoSelAll = autoSelAll; }
    bool IsAutoSelAll() const { return m_autoSelAll; }
    // 0xFFFFFFFF leaves the edit window in the platform's own colours.
    void SetNativeEditBkColor(ColorUI color);
    ColorUI GetNativeEditBkColor() const { return m_nativeBkColor; }
    // Extra editor styles (kES_) given to the edit window when it opens.
    void SetWindowStyles(uint32_t styles) { m_windowStyles = styles; }
    uint32_t GetWindowStyles() const { return m_windowStyles; }

    void SetNormalImage(const CStringUI& description);
    void SetHotImage(const CStringUI& description);
    void SetFocusedImage(const CStringUI& description);
    void SetDisabledImage(const CStringUI& description);
    const CStringUI& GetNormalImage() const { return m_normalImage.description; }
    const CStringUI& GetHotImage() const { return m_hotImage.description; }
    const CStringUI& GetFocusedImage() const { return m_focusedImage.description; }
    const CStringUI& GetDisabledImage() const { return m_disabledImage.description; }

    unsigned GetButtonState() const { return m_buttonState; }
    // The open edit window; null while closed.
    CEditWnd* GetEditWindow() const { return m_window; }
    // The text shown while closed: the text, or one password character per character.
    CStringUI GetDisplayText() const;

private:
    friend class CEditWnd;

    // Opens the edit window unless one is open; the focus may move on (and close it) meanwhile.
    void OpenEditWindow();
    // Takes the edit window's text over after a change, without SetText's refresh of the window.
    void TakeEditText(const CStringUI& text) { m_text = text; }
    // Called by the edit window when it is gone.
    void EditWindowGone(CEditWnd* window);
    // Moves an open edit window to the recomputed position.
    void RepositionEditWindow();
    void DropFocusIfHidden();
    void SetSlotImage(ImageDrawInfo& slot, const CStringUI& description);
    bool DrawSlotImage(PaintDC dc, ImageDrawInfo& slot);

    CEditWnd* m_window = nullptr;
    unsigned m_maxChar = 255;
    bool m_readOnly = false;
    bool m_passwordMode = false;
    bool m_autoSelAll = false;
    wchar_t m_passwordChar = L'*';
    unsigned m_buttonState = 0;
    // Counts the focus losses, so that an open that lost the focus again is noticed.
    unsigned m_killFocusCount = 0;
    ColorUI m_nativeBkColor = 0xFFFFFFFF;
    uint32_t m_windowStyles = 0;
    ImageDrawInfo m_normalImage;
    ImageDrawInfo m_hotImage;
    ImageDrawInfo m_focusedImage;
    ImageDrawInfo m_disabledImage;
};

} // namespace SkinUI
