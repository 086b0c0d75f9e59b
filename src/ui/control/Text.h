#pragma once

#include "ui/control/Label.h"

namespace SkinUI {

// A label that wraps its text over several lines and turns markup links into areas that send "link"
// with the index of the clicked segment.
class CTextUI : public CLabelUI
{
public:
    static constexpr int kMaxLinks = 8;

    CTextUI();

    CStringUI GetClassName() const override;
    void* FindInterface(const wchar_t* name) override;
    unsigned GetFlags() const override;
    void ProcessEvent(ControlEvent& event) override;
    void PaintText(PaintDC dc) override;

    // The link segments the last paint collected.
    int GetLinkCount() const { return m_linkCount; }
    RectUI GetLinkRect(int index) const;
    CStringUI GetLinkTarget(int index) const;
    // The segment under the mouse, -1 for none.
    int GetHoverLink() const { return m_hoverLink; }

private:
    // The segment containing the point, -1 for none.
    int LinkAt(PointUI point) const;

    RectUI m_links[kMaxLinks];
    CStringUI m_linkTargets[kMaxLinks];
    int m_linkCount = 0;
    int m_hoverLink = -1;
};

} // namespace SkinUI
