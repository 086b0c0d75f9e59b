#pragma once

#include "ui/control/Button.h"

namespace SkinUI {

// A button with a selected state: alone it toggles, in a named group it is one of a set of radio
// buttons. The window manager keeps the members of each group.
class COptionUI : public CButtonUI
{
public:
    COptionUI();
    ~COptionUI() override;

    CStringUI GetClassName() const override;
    void* FindInterface(const wchar_t* name) override;
    bool TryActivate() override;
    void AttachManager(CWindowManagerUI* manager, CControlUI* parent, bool init) override;
    void SetEnabled(bool enabled) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintStateImage(PaintDC dc) override;
    void PaintText(PaintDC dc) override;

    // Selecting a grouped option deselects the others of its group. "selectchanged" comes from the
    // option that was selected, or from an ungrouped one in both directions, when notify is set.
    virtual void SetSelected(bool selected, bool notify = true);
    bool IsSelected() const { return m_selected; }

    // Null or empty leaves every group.
    void SetGroup(const wchar_t* name);
    const CStringUI& GetGroup() const { return m_group; }

    void SetSelectedImage(const CStringUI& description);
    const CStringUI& GetSelectedImage() const { return m_selectedImage.description; }
    void SetSelectedHotImage(const CStringUI& description);
    const CStringUI& GetSelectedHotImage() const { return m_selectedHotImage.description; }
    // The option's own fore image, drawn last; it takes the place of the control's fore image.
    void SetOptionForeImage(const CStringUI& description);
    const CStringUI& GetOptionForeImage() const { return m_optionForeImage.description; }
    void SetSelectedBkColor(ColorUI color);
    ColorUI GetSelectedBkColor() const { return m_selectedBkColor; }
    void SetSelectedTextColor(ColorUI color);
    ColorUI GetSelectedTextColor() const { return m_selectedTextColor; }

private:
    bool m_selected = false;
    CStringUI m_group;
    ColorUI m_selectedBkColor = 0;
    ColorUI m_selectedTextColor = 0;
    ImageDrawInfo m_selectedImage;
    ImageDrawInfo m_selectedHotImage;
    ImageDrawInfo m_optionForeImage;
};

} // namespace SkinUI
