/*
 * Draws a text inside a control and measures the size that text needs. Setters that change the
 * text, font, style, padding, markup mode or fixed size set m_measureNeeded. MeasureSize
 * recomputes m_measuredSize only while that flag is set and otherwise returns the cached size.
 * SetAttribute parses attributes, passing effect names to SetEffectAttribute and the rest to the
 * base control. PaintText adopts the window's default colours for any still 0, then draws through
 * the effect path or as plain or markup text in the padded rectangle.
 */
#include "ui/control/Label.h"

#include <cmath>
#include <cstdint>
#include <cwchar>
#include <numbers>

#include "ui/core/UIAttributes.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

namespace {

// A glow wider than this many pixels of blur shows nothing more.
constexpr double kMaxLuminousFuzzy = 100.0;

// Cell height (ascent + descent) of the font the index names.
int FontHeight(CWindowManagerUI* manager, int font)
{
    // An unknown font index gives 0; stored metrics are preferred, then the font handle's own
    // metrics, then 0.
    FontRecord* record = manager->FontRecordById(font);
    if (record == nullptr)
        return 0;
    if (record->metrics.height > 0)
        return record->metrics.height;
    return record->handle ? record->handle->Metrics().height : 0;
}

bool Contains(const wchar_t* text, const wchar_t* word)
{
    return std::wcsstr(text, word) != nullptr;
}

} // namespace

CLabelUI::CLabelUI() = default;

CLabelUI::~CLabelUI() = default;

CStringUI CLabelUI::GetClassName() const
{
    return L"Label";
}

void* CLabelUI::FindInterface(const wchar_t* name)
{
    // Only "Label" is answered here; any other name goes up the base chain.
    if (name != nullptr && std::wcscmp(name, L"Label") == 0)
        return this;
    return CControlUI::FindInterface(name);
}

void CLabelUI::SetText(const CStringUI& text)
{
    // An equal text keeps the cached measurement and skips the base call.
    if (m_text == text)
        return;
    CControlUI::SetText(text);
    m_measureNeeded = true;
}

void CLabelUI::SetFixedWidth(int width)
{
    // A new fixed width or height changes what MeasureSize returns, so the cached measurement is
    // dropped.
    CControlUI::SetFixedWidth(width);
    m_measureNeeded = true;
}

void CLabelUI::SetFixedHeight(int height)
{
    CControlUI::SetFixedHeight(height);
    m_measureNeeded = true;
}

void CLabelUI::ProcessEvent(ControlEvent& event)
{
    // Focus changes only record m_focused and are not passed on to the base control.
    if (event.kind == EventSetFocus || event.kind == EventKillFocus) {
        m_focused = event.kind == EventSetFocus;
        return;
    }
    CControlUI::ProcessEvent(event);
}

void CLabelUI::SetTextStyle(unsigned style)
{
    if (m_textStyle == style)
        return;
    m_textStyle = style;
    m_measureNeeded = true;
    Invalidate();
}

void CLabelUI::SetTextColor(ColorUI color)
{
    if (m_textColor == color)
        return;
    m_textColor = color;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(ColorUI color)
{
    if (m_disabledTextColor == color)
        return;
    m_disabledTextColor = color;
    Invalidate();
}

void CLabelUI::SetFont(int index)
{
    m_font = index;
    m_measureNeeded = true;
    Invalidate();
}

void CLabelUI::SetTextPadding(const RectUI& padding)
{
    m_textPadding = padding;
    m_measureNeeded = true;
    Invalidate();
}

void CLabelUI::SetShowHtml(bool showHtml)
{
    if (m_showHtml == showHtml)
        return;
    m_showHtml = showHtml;
    m_measureNeeded = true;
    Invalidate();
}

void CLabelUI::SetMultiLine(bool multiLine)
{
    unsigned style = m_textStyle;
    if (multiLine) {
        style &= ~plat::kDT_SingleLine;
        style |= plat::kDT_WordBreak;
    } else {
        style |= plat::kDT_SingleLine;
    }
    m_textStyle = style;
    m_measureNeeded = true;
    Invalidate();
}

void CLabelUI::SetTextEffect(const TextEffectUI& effect)
{
    // The measurement cache is kept, since MeasureText does not read the effect settings.
    m_effect = effect;
    Invalidate();
}

unsigned CLabelUI::ApplyAlign(unsigned style, const wchar_t* value)
{
    // Each word found is applied in the order left, center, right, so the last one wins: "center
    // right" first sets kDT_Center and then replaces it with kDT_Right. A value naming none leaves
    // the style unchanged.
    if (Contains(value, L"left"))
        style &= ~(plat::kDT_Center | plat::kDT_Right);
    if (Contains(value, L"center")) {
        style |= plat::kDT_Center;
        style &= ~plat::kDT_Right;
    }
    if (Contains(value, L"right")) {
        style |= plat::kDT_Right;
        style &= ~plat::kDT_Center;
    }
    return style;
}

unsigned CLabelUI::ApplyVAlign(unsigned style, const wchar_t* value)
{
    // Same scheme as ApplyAlign; vertical centring needs "vcenter", because a bare "center" is not
    // searched for here.
    if (Contains(value, L"top"))
        style &= ~(plat::kDT_VCenter | plat::kDT_Bottom);
    if (Contains(value, L"vcenter")) {
        style |= plat::kDT_VCenter;
        style &= ~plat::kDT_Bottom;
    }
    if (Contains(value, L"bottom")) {
        style |= plat::kDT_Bottom;
        style &= ~plat::kDT_VCenter;
    }
    return style;
}

void CLabelUI::SetAttribute(const wchar_t* name, const wchar_t* value)
{
    // A null value is parsed as an empty string, but the base control still receives the original
    // value.
    const wchar_t* text = value != nullptr ? value : L"";
    const std::wstring_view key = name != nullptr ? name : L"";
    if (key == L"align") {
        SetTextStyle(ApplyAlign(m_textStyle, text));
    } else if (key == L"valign") {
        SetTextStyle(ApplyVAlign(m_textStyle, text));
    } else if (key == L"endellipsis") {
        const unsigned style =
            ParseBool(text) ? (m_textStyle | plat::kDT_EndEllipsis) : (m_textStyle & ~plat::kDT_EndEllipsis);
        SetTextStyle(style);
    } else if (key == L"font") {
        SetFont(ParseInt(text));
    } else if (key == L"textcolor") {
        SetTextColor(ParseColor(text));
    } else if (key == L"disabledtextcolor") {
        SetDisabledTextColor(ParseColor(text));
    } else if (key == L"textpadding") {
        SetTextPadding(ParseRect(text));
    } else if (key == L"multiline") {
        SetMultiLine(ParseBool(text));
    } else if (key == L"showhtml") {
        SetShowHtml(ParseBool(text));
    } else if (!SetEffectAttribute(name, text)) {
        CControlUI::SetAttribute(name, value);
    }
}

bool CLabelUI::SetEffectAttribute(const wchar_t* name, const wchar_t* value)
{
    const std::wstring_view key = name != nullptr ? name : L"";
    // Changes go to a copy that is committed through SetTextEffect, which requests one repaint.
    TextEffectUI effect = m_effect;
    if (key == L"enabledeffect") {
        effect.enabled = ParseBool(value);
    } else if (key == L"enabledluminous") {
        effect.luminous = ParseBool(value);
    } else if (key == L"luminousfuzzy") {
        // The blur is parsed within 0..kMaxLuminousFuzzy; a result below 0.0001 leaves the setting
        // unchanged but still counts as handled.
        const auto fuzzy = static_cast<float>(ParseFraction(value, 0, kMaxLuminousFuzzy));
        if (fuzzy < 0.0001f)
            return true;
        effect.luminousFuzzy = fuzzy;
    } else if (key == L"gradientangle") {
        effect.gradientAngle = ParseIntInRange(value, -360, 360);
    } else if (key == L"gradientlength") {
        effect.gradientLength = ParsePixels(value);
    } else if (key == L"enabledstroke") {
        effect.stroke = ParseBool(value);
    } else if (key == L"enabledshadow") {
        effect.shadow = ParseBool(value);
    } else if (key == L"shadowoffset") {
        const PointUI offset = ParsePoint(value);
        // x is the distance and y the angle in degrees; an angle outside -180..180 keeps the old
        // values and still counts as handled.
        if (offset.y < -180 || offset.y > 180)
            return true;
        effect.shadowDistance = offset.x;
        effect.shadowAngle = offset.y;
    } else if (key == L"textcolor1") {
        effect.textColor1 = ParseColor(value);
    } else if (key == L"textshadowcolora") {
        effect.shadowColorA = ParseColor(value);
    } else if (key == L"textshadowcolorb") {
        effect.shadowColorB = ParseColor(value);
    } else if (key == L"strokecolor") {
        effect.strokeColor = ParseColor(value);
    } else {
        return false;
    }
    SetTextEffect(effect);
    return true;
}

SizeUI CLabelUI::MeasureSize(SizeUI available)
{
    const SizeUI fixed = m_fixedSize;
    // With both dimensions fixed the text is never measured.
    if (fixed.cx != 0 && fixed.cy != 0)
        return fixed;
    const bool singleLine = (m_textStyle & plat::kDT_SingleLine) != 0;
    // Multi-line text wraps to the available width, so a new available size invalidates the cache;
    // single-line text ignores it.
    if (!singleLine && available != m_lastAvailable)
        m_measureNeeded = true;
    // Without a manager there is no device context or font lookup, so the fixed size is returned
    // while a measurement is owed and the cached size otherwise.
    if (!m_measureNeeded || m_manager == nullptr)
        return m_measureNeeded ? fixed : m_measuredSize;

    m_lastAvailable = available;
    SizeUI size = fixed;
    const RectUI& pad = m_textPadding;
    plat::CDeviceContext* dc = m_manager->WindowDC();
    if (singleLine) {
        if (size.cy == 0)
            size.cy = FontHeight(m_manager, m_font) + 8 + pad.top + pad.bottom;
        if (size.cx == 0) {
            RectUI extent{0, 0, 9999, size.cy};
            // The width is measured with the horizontal alignment flags cleared, and then the
            // horizontal padding is added.
            const unsigned style = (m_textStyle & ~(plat::kDT_Center | plat::kDT_Right)) | plat::kDT_CalcRect;
            MeasureText(dc, extent, style);
            size.cx = extent.GetWidth() + pad.left + pad.right;
        }
    } else {
        // Multi-line width is the fixed width, or else the whole available width; the height
        // follows from wrapping the text between the horizontal paddings.
        if (size.cx == 0)
            size.cx = available.cx;
        RectUI extent{pad.left, 0, size.cx - pad.right, 9999};
        MeasureText(dc, extent, m_textStyle | plat::kDT_CalcRect);
        size.cy = extent.GetHeight() + pad.top + pad.bottom;
    }
    // Cached until a setter, or for multi-line text a new available size, sets m_measureNeeded
    // again.
    m_measuredSize = size;
    m_measureNeeded = false;
    return m_measuredSize;
}

void CLabelUI::MeasureText(PaintDC dc, RectUI& extent, unsigned style)
{
    // Empty text measures as an empty rectangle at the top-left of extent, without calling the
    // draw engine.
    if (m_text.IsEmpty()) {
        extent.right = extent.left;
        extent.bottom = extent.top;
        return;
    }
    if (m_showHtml) {
        int none = 0;
        CDrawEngine::DrawMarkupText(dc, m_manager, extent, m_text.GetData(), 0, nullptr, nullptr, none,
                                    m_font, style);
    } else {
        CDrawEngine::DrawPlainText(dc, m_manager, extent, m_text.GetData(), 0, m_font, style);
    }
}

void CLabelUI::AdoptDefaultColors()
{
    if (m_manager == nullptr)
        return;
    // Only colours still 0 are replaced, and once adopted they stay fixed, so later changes to the
    // window's defaults are not followed.
    if (m_textColor == 0)
        m_textColor = m_manager->GetDefaultColor(DefaultColorKind::TextColor);
    if (m_disabledTextColor == 0)
        m_disabledTextColor = m_manager->GetDefaultColor(DefaultColorKind::DisabledTextColor);
}

RectUI CLabelUI::TextRect() const
{
    RectUI rect = m_itemRect;
    rect.Deflate(m_textPadding);
    return rect;
}

void CLabelUI::DrawLabelText(PaintDC dc, ColorUI color)
{
    RectUI rect = TextRect();
    if (m_showHtml) {
        int none = 0;
        CDrawEngine::DrawMarkupText(dc, m_manager, rect, m_text.GetData(), color, nullptr, nullptr, none,
                                    m_font, m_textStyle);
    } else {
        CDrawEngine::DrawPlainText(dc, m_manager, rect, m_text.GetData(), color, m_font, m_textStyle);
    }
}

void CLabelUI::PaintText(PaintDC dc)
{
    AdoptDefaultColors();
    // Default colours are adopted even when there is no text to draw.
    if (m_text.IsEmpty())
        return;
    const ColorUI color = m_enabled ? m_textColor : m_disabledTextColor;
    if (m_effect.enabled) {
        DrawEffectText(dc, color);
        return;
    }
    DrawLabelText(dc, color);
}

void CLabelUI::DrawEffectText(PaintDC dc, ColorUI color)
{
    const RectUI rect = TextRect();
    // Each copy draws the plain text into the text rectangle moved by dx, dy in the given colour.
    const auto drawAt = [&](int dx, int dy, ColorUI inColor) {
        RectUI moved = rect;
        moved.Offset(dx, dy);
        CDrawEngine::DrawPlainText(dc, m_manager, moved, m_text.GetData(), inColor, m_font, m_textStyle);
    };
    if (m_effect.shadow && m_effect.shadowDistance != 0) {
        // Degrees become a pixel offset: distance 4 at angle 90 gives dx = lround(4 * cos 90°) = 0
        // and dy = 4. A distance of 0 draws no shadow.
        const double radians = m_effect.shadowAngle * std::numbers::pi / 180.0;
        const int dx = static_cast<int>(std::lround(m_effect.shadowDistance * std::cos(radians)));
        const int dy = static_cast<int>(std::lround(m_effect.shadowDistance * std::sin(radians)));
        drawAt(dx, dy, m_effect.shadowColorA);
    }
    // The stroke is eight copies one pixel away in every direction, diagonals included, drawn
    // after the shadow.
    if (m_effect.stroke) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0)
                    drawAt(dx, dy, m_effect.strokeColor);
    }
    // The text itself is drawn last so it lies over the shadow and the stroke.
    drawAt(0, 0, color);
}

} // namespace SkinUI
