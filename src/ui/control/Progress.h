#pragma once

#include "ui/control/Label.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

// A label that stretches its fore image over the part of its rectangle the value stands for: from
// the left when horizontal, from the bottom otherwise.
class CProgressUI : public CLabelUI
{
public:
    static constexpr int kDefaultHeight = 12;

    CProgressUI();

    CStringUI GetClassName() const override;
    void* FindInterface(const wchar_t* name) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintStateImage(PaintDC dc) override;

    bool IsHorizontal() const { return m_horizontal; }
    void SetHorizontal(bool horizontal);
    int GetMinValue() const { return m_min; }
    // Stored as given; a maximum not above the minimum is repaired at the next paint.
    void SetMinValue(int value);
    int GetMaxValue() const { return m_max; }
    void SetMaxValue(int value);
    int GetValue() const { return m_value; }
    // Clamped to the range.
    void SetValue(int value);

    // Its own "dest" is replaced at every paint by the filled part.
    void SetProgressImage(const CStringUI& description);
    const CStringUI& GetProgressImage() const { return m_progressImage.description; }
    // Where the last paint drew the filled part, relative to the control.
    const RectUI& GetFilledDest() const { return m_progressImage.dest; }

private:
    bool m_horizontal = true;
    int m_max = 100;
    int m_min = 0;
    int m_value = 0;
    ImageDrawInfo m_progressImage;
};

} // namespace SkinUI
