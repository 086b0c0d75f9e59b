/*
 * Keeps a range, a value and a fore image description, and at each paint stretches that image over
 * the share of the item rectangle the value stands for. The setters only store and invalidate; the
 * range is repaired and the value clamped again in PaintStateImage, since min and max may be set
 * in any order. Markup attributes reach the same setters through SetAttribute.
 */
#include "ui/control/Progress.h"

#include <climits>
#include <cwchar>
#include <string_view>

#include "ui/core/UIAttributes.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

CProgressUI::CProgressUI()
{
    // Single-line, centred text, with a default height of kDefaultHeight (12) pixels.
    m_textStyle = plat::kDT_SingleLine | plat::kDT_Center;
    m_fixedSize.cy = kDefaultHeight;
}

CStringUI CProgressUI::GetClassName() const
{
    return L"Progress";
}

void* CProgressUI::FindInterface(const wchar_t* name)
{
    if (name != nullptr && std::wcscmp(name, L"Progress") == 0)
        return this;
    return CLabelUI::FindInterface(name);
}

void CProgressUI::SetAttribute(const wchar_t* name, const wchar_t* value)
{
    // A null name or value is treated as an empty string, so a null name falls through to the
    // label's own attributes.
    const wchar_t* text = value != nullptr ? value : L"";
    const std::wstring_view key = name != nullptr ? name : L"";
    if (key == L"foreimage")
        SetProgressImage(text);
    else if (key == L"hor")
        SetHorizontal(ParseBool(text));
    else if (key == L"min")
        SetMinValue(ParseInt(text));
    else if (key == L"max")
        SetMaxValue(ParseInt(text));
    else if (key == L"value")
        SetValue(ParseInt(text));
    else
        CLabelUI::SetAttribute(name, value);
}

void CProgressUI::SetHorizontal(bool horizontal)
{
    if (m_horizontal == horizontal)
        return;
    m_horizontal = horizontal;
    Invalidate();
}

void CProgressUI::SetMinValue(int value)
{
    m_min = value;
    Invalidate();
}

void CProgressUI::SetMaxValue(int value)
{
    m_max = value;
    Invalidate();
}

void CProgressUI::SetValue(int value)
{
    // The minimum wins over a maximum below it, which the next paint repairs.
    if (value > m_max)
        value = m_max;
    if (value < m_min)
        value = m_min;
    if (m_value == value)
        return;
    m_value = value;
    Invalidate();
}

void CProgressUI::SetProgressImage(const CStringUI& description)
{
    // Skipped only when the description is unchanged and an image is already loaded; otherwise the
    // description is set again, so an image that failed to load is tried again.
    if (m_progressImage.description == description && m_progressImage.image != nullptr)
        return;
    m_progressImage.SetDescription(description);
    Invalidate();
}

void CProgressUI::PaintStateImage(PaintDC dc)
{
    // Example: min 100 and max 50 give max 101. With min INT_MAX, min + 1 would overflow, so min
    // is first lowered to INT_MAX - 1.
    if (m_max <= m_min) {
        if (m_min == INT_MAX)
            m_min = INT_MAX - 1;
        m_max = m_min + 1;
    }
    if (m_value > m_max)
        m_value = m_max;
    if (m_value < m_min)
        m_value = m_min;

    // Parsed before dest is set, or the first paint's parse would put the description's dest back.
    if (!CDrawEngine::DrawImageDescription(nullptr, m_manager, m_itemRect, m_paintRect, m_progressImage))
        return;
    // Kept in 64 bits because width * (value - min) can pass the int range. Example: width 200,
    // range 0..100, value 25 gives a filled right edge of 50; vertical, height 40 gives a top of
    // 40 * 75 / 100 = 30, filling 30..40 from the bottom.
    const int64_t width = m_itemRect.GetWidth(), height = m_itemRect.GetHeight();
    // At least 1 after the repair above, so the division never divides by zero.
    const int64_t range = int64_t{m_max} - m_min;
    RectUI& dest = m_progressImage.dest;
    if (m_horizontal) {
        dest = {0, 0, static_cast<int32_t>(width * (int64_t{m_value} - m_min) / range),
                static_cast<int32_t>(height)};
    } else {
        dest = {0, static_cast<int32_t>(height * (int64_t{m_max} - m_value) / range),
                static_cast<int32_t>(width), static_cast<int32_t>(height)};
    }
    // The real draw, now with the paint DC and the filled dest.
    CDrawEngine::DrawImageDescription(dc, m_manager, m_itemRect, m_paintRect, m_progressImage);
}

} // namespace SkinUI
