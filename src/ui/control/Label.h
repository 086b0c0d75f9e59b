#pragma once

#include <cstdint>

#include "platform/Graphics.h"
#include "ui/control/Control.h"
#include "ui/core/UIColor.h"
#include "ui/core/UIGeometry.h"
#include "ui/core/UIString.h"

namespace SkinUI {

// The state bits of the buttons and of the edit control.
enum ControlStateBit : unsigned
{
    StateFocused = 0x1,
    StateSelected = 0x2,
    StateDisabled = 0x4,
    StateHot = 0x8,
    StatePushed = 0x10,
    StateCaptured = 0x40,
};

// Settings of the alternative text renderer: glow, stroke, shadow and a two-colour gradient.
struct TextEffectUI
{
    bool enabled = false;
    bool luminous = false;
    // Blur factor of the glow.
    float luminousFuzzy = 3.0f;
    int gradientAngle = 0;
    int gradientLength = 0;
    bool stroke = false;
    bool shadow = false;
    // Distance of the shadow and its direction in degrees (-180..180).
    int shadowDistance = 0;
    int shadowAngle = 0;
    // Second colour of the gradient.
    ColorUI textColor1 = 0;
    ColorUI shadowColorA = 0;
    ColorUI shadowColorB = 0;
    ColorUI strokeColor = 0;
};

// A text in one font and colour inside the control, aligned and padded, optionally with markup. It
// measures itself from its text.
class CLabelUI : public CControlUI
{
public:
    CLabelUI();
    ~CLabelUI() override;

    CStringUI GetClassName() const override;
    void* FindInterface(const wchar_t* name) override;

    void SetText(const CStringUI& text) override;
    void SetFixedWidth(int width) override;
    void SetFixedHeight(int height) override;
    void ProcessEvent(ControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SizeUI MeasureSize(SizeUI available) override;
    void PaintText(PaintDC dc) override;

    // kDT_ format flags.
    void SetTextStyle(unsigned style);
    unsigned GetTextStyle() const { return m_textStyle; }
    // 0 follows the window's TextColor, taken over at the first paint.
    void SetTextColor(ColorUI color);
    ColorUI GetTextColor() const { return m_textColor; }
    // 0 follows the window's DisabledTextColor, taken over at the first paint.
    void SetDisabledTextColor(ColorUI color);
    ColorUI GetDisabledTextColor() const { return m_disabledTextColor; }
    // -1 is the window's default font.
    void SetFont(int index);
    int GetFont() const { return m_font; }
    void SetTextPadding(const RectUI& padding);
    const RectUI& GetTextPadding() const { return m_textPadding; }
    void SetShowHtml(bool showHtml);
    bool IsShowHtml() const { return m_showHtml; }
    // True clears single line and sets word break; false sets single line and keeps word break.
    void SetMultiLine(bool multiLine);
    bool IsMultiLine() const { return (m_textStyle & plat::kDT_SingleLine) == 0; }

    const TextEffectUI& GetTextEffect() const { return m_effect; }
    void SetTextEffect(const TextEffectUI& effect);

protected:
    // Takes the window's colours over for the colours still 0.
    void AdoptDefaultColors();
    // The item rectangle less the text padding.
    RectUI TextRect() const;
    // The text drawn with the label's style into the text rectangle.
    void DrawLabelText(PaintDC dc, ColorUI color);
    // The text's extent within extent (markup or plain as configured); style includes kDT_CalcRect.
    void MeasureText(PaintDC dc, RectUI& extent, unsigned style);
    // Applies one "align" or "valign" value to the style.
    static unsigned ApplyAlign(unsigned style, const wchar_t* value);
    static unsigned ApplyVAlign(unsigned style, const wchar_t* value);
    // Shadow, stroke, then the text itself.
    void DrawEffectText(PaintDC dc, ColorUI color);
    bool SetEffectAttribute(const wchar_t* name, const wchar_t* value);

    ColorUI m_textColor = 0;
    ColorUI m_disabledTextColor = 0;
    int m_font = -1;
    unsigned m_textStyle = plat::kDT_SingleLine | plat::kDT_VCenter;
    RectUI m_textPadding;
    bool m_showHtml = false;
    bool m_measureNeeded = true;
    SizeUI m_lastAvailable;
    SizeUI m_measuredSize;
    TextEffectUI m_effect;
};

} // namespace SkinUI
