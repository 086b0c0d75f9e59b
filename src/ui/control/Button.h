#pragma once

#include <cstdint>

#include "ui/control/Label.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

// A label with state images, state text colours and the "click" notification. It can cross-fade
// between its normal and hot images.
class CButtonUI : public CLabelUI
{
public:
    // The fade runs on this control timer.
    static constexpr int kFadeTimerId = 11;
    static constexpr int kFadeTimerPeriodMs = 30;

    CButtonUI();

    CStringUI GetClassName() const override;
    void* FindInterface(const wchar_t* name) override;
    unsigned GetFlags() const override;
    bool TryActivate() override;
    void SetEnabled(bool enabled) override;
    void ProcessEvent(ControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SizeUI MeasureSize(SizeUI available) override;
    void PaintStateImage(PaintDC dc) override;
    bool ShowsFocusItself() const override;
    void PaintText(PaintDC dc) override;

    // ControlStateBit values.
    unsigned GetButtonState() const { return m_buttonState; }

    void SetNormalImage(const CStringUI& description);
    void SetHotImage(const CStringUI& description);
    void SetHotForeImage(const CStringUI& description);
    void SetPushedImage(const CStringUI& description);
    void SetPushedForeImage(const CStringUI& description);
    void SetFocusedImage(const CStringUI& description);
    void SetDisabledImage(const CStringUI& description);
    // One image cut into five equal slices: normal, pushed, hot, focused, disabled. Loaded at once.
    void SetFiveStatusImage(const CStringUI& description);
    const CStringUI& GetNormalImage() const { return m_normalImage.description; }
    const CStringUI& GetHotImage() const { return m_hotImage.description; }
    const CStringUI& GetHotForeImage() const { return m_hotForeImage.description; }
    const CStringUI& GetPushedImage() const { return m_pushedImage.description; }
    const CStringUI& GetPushedForeImage() const { return m_pushedForeImage.description; }
    const CStringUI& GetFocusedImage() const { return m_focusedImage.description; }
    const CStringUI& GetDisabledImage() const { return m_disabledImage.description; }

    // 0 switches fading off.
    void SetFadeDelta(uint8_t delta) { m_fadeDelta = delta; }
    uint8_t GetFadeDelta() const { return m_fadeDelta; }
    uint8_t GetFadeAlpha() const { return m_fadeAlpha; }

    void SetHotBkColor(ColorUI color);
    ColorUI GetHotBkColor() const { return m_hotBkColor; }
    void SetHotTextColor(ColorUI color);
    ColorUI GetHotTextColor() const { return m_hotTextColor; }
    void SetPushedTextColor(ColorUI color);
    ColorUI GetPushedTextColor() const { return m_pushedTextColor; }
    void SetFocusedTextColor(ColorUI color);
    ColorUI GetFocusedTextColor() const { return m_focusedTextColor; }

protected:
    // Stores a new description in the slot unless it is the one already loaded; the first paint loads it.
    void SetSlotImage(ImageDrawInfo& slot, const CStringUI& description);
    // The slot drawn over the item rectangle; false when it is empty or its image cannot be loaded.
    bool DrawSlot(PaintDC dc, ImageDrawInfo& slot);
    // The same at another fade than the description's own.
    bool DrawSlotAtFade(PaintDC dc, ImageDrawInfo& slot, uint8_t fade);
    // StateFocused from the focused flag, StateDisabled from not enabled.
    void RefreshStateBits();
    // The state's images; false when nothing more is to be drawn (the control's fore image included).
    bool PaintStateOnly(PaintDC dc);
    // The normal image, cross-faded with the hot one while a fade runs.
    void PaintNormalImage(PaintDC dc);
    // Pushed, hot, focused colour when set, in that order; else the label's.
    ColorUI StateTextColor() const;
    // Cuts a pending five-status image into the five slots once a manager can load it.
    bool SliceFiveStatusImage();
    void FadeTick();

    unsigned m_buttonState = 0;
    ColorUI m_hotBkColor = 0;
    ColorUI m_hotTextColor = 0;
    ColorUI m_pushedTextColor = 0;
    ColorUI m_focusedTextColor = 0;
    uint8_t m_fadeAlpha = 255;
    uint8_t m_fadeDelta = 0;
    ImageDrawInfo m_normalImage;
    ImageDrawInfo m_hotImage;
    ImageDrawInfo m_hotForeImage;
    ImageDrawInfo m_pushedImage;
    ImageDrawInfo m_pushedForeImage;
    ImageDrawInfo m_focusedImage;
    ImageDrawInfo m_disabledImage;
    // A five-status image waiting for a manager to load it.
    CStringUI m_fiveStatusImage;
};

} // namespace SkinUI
