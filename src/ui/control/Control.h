#pragma once

#include <cstdint>

#include "platform/Graphics.h"
#include "platform/Types.h"
#include "ui/control/ControlContract.h"
#include "ui/core/UIColor.h"
#include "ui/core/UIGeometry.h"
#include "ui/core/UIString.h"
#include "ui/core/UIStringMap.h"
#include "ui/render/DrawEngine.h"
#include "ui/render/ImageDescription.h"

namespace SkinUI {

class CWindowManagerUI;

// The base of every element of a skinned window: a rectangle inside the window's one native window
// with its geometry, appearance, state, texts and listener lists. Subclasses override the virtual
// operations of the contract and append their own after them.
class CControlUI : public CControlContractUI
{
public:
    CControlUI();
    ~CControlUI() override;

    // ---- The contract's operations, in their fixed order ------------------------------------------

    // Drops the control from the manager's mouse-leave watchers, then deletes it.
    void DestroySelf() override;
    CStringUI GetName() const override;
    void SetName(const CStringUI& name) override;
    CStringUI GetClassName() const override;
    void* FindInterface(const wchar_t* name) override;
    unsigned GetFlags() const override;
    plat::WindowHandle GetNativeHandle() const override;
    bool TryActivate() override;
    CWindowManagerUI* GetManager() const override;
    void AttachManager(CWindowManagerUI* manager, CControlUI* parent, bool init) override;
    CControlUI* GetParent() const override;
    CControlUI* GetOverlay() const override;
    // The control takes ownership; the old overlay is destroyed.
    void SetOverlay(CControlUI* control) override;
    CStringUI GetText() const override;
    void SetText(const CStringUI& text) override;
    const RectUI& GetRect() const override;
    RectUI GetRelativeRect() const override;
    RectUI GetClientRect() const override;
    void SetRect(const RectUI& rect, bool invalidate) override;
    void Offset(int dx, int dy, bool invalidate) override;
    int GetWidth() const override;
    int GetHeight() const override;
    int GetLeft() const override;
    int GetTop() const override;
    RectUI GetPadding() const override;
    void SetPadding(const RectUI& padding) override;
    SizeUI GetFloatOffset() const override;
    void SetFloatOffset(const SizeUI& offset) override;
    FloatPercent GetFloatPercent() const override;
    void SetFloatPercent(const FloatPercent& percent) override;
    int GetFixedWidth() const override;
    void SetFixedWidth(int width) override;
    int GetFixedHeight() const override;
    void SetFixedHeight(int height) override;
    int GetMinWidth() const override;
    void SetMinWidth(int width) override;
    // The larger of the maximum and the minimum width.
    int GetMaxWidth() const override;
    void SetMaxWidth(int width) override;
    int GetMinHeight() const override;
    void SetMinHeight(int height) override;
    // The larger of the maximum and the minimum height.
    int GetMaxHeight() const override;
    void SetMaxHeight(int height) override;
    CStringUI GetToolTip() const override;
    // Every "<n>" becomes a line break ("\r\n").
    void SetToolTip(const CStringUI& text) override;
    void SetToolTipWidth(int width) override;
    int GetToolTipWidth() const override;
    wchar_t GetShortcut() const override;
    void SetShortcut(wchar_t ch) override;
    bool IsContextMenuEnabled() const override;
    void SetContextMenuEnabled(bool enabled) override;
    const CStringUI& GetUserData() const override;
    void SetUserData(const CStringUI& text) override;
    uintptr_t GetTag() const override;
    void SetTag(uintptr_t tag) override;
    // Own visibility and the visibility the ancestors give.
    bool IsVisible() const override;
    void SetVisible(bool visible) override;
    void SetParentVisible(bool visible) override;
    bool IsEnabled() const override;
    void SetEnabled(bool enabled) override;
    bool IsMouseEnabled() const override;
    void SetMouseEnabled(bool enabled) override;
    bool IsKeyboardEnabled() const override;
    void SetKeyboardEnabled(bool enabled) override;
    bool IsFocused() const override;
    void SetFocus() override;
    bool IsFloat() const override;
    void SetFloat(bool floating) override;
    CControlUI* FindControl(FindControlProc proc, void* data, uint32_t flags) override;
    // InitSelf, then the init listeners.
    void Init() override;
    void InitSelf() override;
    // The event listeners may veto; otherwise ProcessEvent.
    void HandleEvent(ControlEvent& event) override;
    void ProcessEvent(ControlEvent& event) override;
    CStringUI GetAttribute(const wchar_t* name) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    CStringUI GetAttributeList() override;
    // name="value" pairs separated by single blanks; stops at the first pair of another shape.
    void SetAttributeList(const wchar_t* list) override;
    // The fixed size.
    SizeUI MeasureSize(SizeUI available) override;
    // False stops the whole paint pass (the stop control was reached).
    bool Paint(PaintDC dc, const RectUI& paintRect, CControlUI* stopControl) override;
    bool PaintSelf(PaintDC dc, const RectUI& paintRect, CControlUI* stopControl) override;
    void PaintBackColor(PaintDC dc) override;
    void PaintBackImage(PaintDC dc) override;
    void PaintStateImage(PaintDC dc) override;
    void PaintText(PaintDC dc) override;
    void PaintBorder(PaintDC dc) override;
    void PaintAfter(PaintDC dc, const RectUI& paintRect) override;
    // True when the skin marks this control's focus itself (a focus border or image); otherwise a
    // focused control gets a dotted mark inside its edge.
    virtual bool ShowsFocusItself() const;

    // ---- Layout and invalidation --------------------------------------------------------------------

    // The item rectangle, clipped by every ancestor, is repainted; nothing for an invisible control.
    void Invalidate();
    // Marks the control for the next layout pass.
    void RequestLayout();
    // Lays out the parent (or the control itself without one) at the next pass.
    void RequestParentLayout();
    // Set until SetRect gives the control its place.
    bool IsUpdateNeeded() const { return m_updateNeeded; }
    // The paint rectangle of the current pass: the one given to Paint within the item rectangle.
    const RectUI& GetPaintRect() const { return m_paintRect; }

    // ---- Appearance ---------------------------------------------------------------------------------

    // Passes the colour through the window's hue, saturation and lightness when HSL adjust is on.
    ColorUI GetAdjustedColor(ColorUI color) const;

    ColorUI GetBkColor() const { return m_bkColor1; }
    void SetBkColor(ColorUI color);
    ColorUI GetBkColor2() const { return m_bkColor2; }
    void SetBkColor2(ColorUI color);
    ColorUI GetBkColor3() const { return m_bkColor3; }
    void SetBkColor3(ColorUI color);
    const CStringUI& GetBkImage() const { return m_bkImage.description; }
    // Parses and loads the image at once when a manager is attached; a floating control without a
    // fixed size takes the image's.
    void SetBkImage(const CStringUI& description);
    const ImageDrawInfo& GetBkImageInfo() const { return m_bkImage; }
    ColorUI GetBorderColor() const { return m_borderColor; }
    void SetBorderColor(ColorUI color);
    ColorUI GetFocusBorderColor() const { return m_focusBorderColor; }
    void SetFocusBorderColor(ColorUI color);
    bool IsColorHSL() const { return m_colorHsl; }
    void SetColorHSL(bool colorHsl);
    // Widths of the left, top, right and bottom sides.
    const RectUI& GetBorderSize() const { return m_borderSize; }
    void SetBorderSize(const RectUI& size);
    // All four sides.
    void SetBorderSize(int size);
    int GetBorderStyle() const { return m_borderStyle; }
    // A platform pen style (plat::PenStyle).
    void SetBorderStyle(int style);
    const SizeUI& GetBorderRound() const { return m_borderRound; }
    void SetBorderRound(const SizeUI& round);

    // ---- Names and custom attributes ----------------------------------------------------------------

    // The own virtual-window name if not empty, else the parent's, recursively.
    CStringUI GetVirtualWindow() const;
    void SetVirtualWindow(const CStringUI& name);

    // Ignored when name or value is empty; the first value stored under a name stays.
    void AddCustomAttribute(const wchar_t* name, const wchar_t* value);
    // Null when there is none.
    const wchar_t* GetCustomAttribute(const wchar_t* name) const;
    bool RemoveCustomAttribute(const wchar_t* name);
    void RemoveAllCustomAttributes();
    int GetCustomAttributeCount() const { return m_customAttributes.GetSize(); }

    // ---- Listener lists -----------------------------------------------------------------------------

    // Called with the control after Init.
    DelegateList& InitListeners() { return m_initListeners; }
    // Called with the control while it is destroyed.
    DelegateList& DestroyListeners() { return m_destroyListeners; }
    // Called with the control from SetRect.
    DelegateList& SizeListeners() { return m_sizeListeners; }
    // Called with the ControlEvent; a false answer vetoes it.
    DelegateList& EventListeners() { return m_eventListeners; }
    // Called by the window manager with the NotifyMessage of a notification this control raised.
    DelegateList& NotifyListeners() { return m_notifyListeners; }
    // Called with the control before it paints; a false answer skips its painting.
    DelegateList& PaintListeners() { return m_paintListeners; }
    // Called with the control from PaintAfter.
    DelegateList& PostPaintListeners() { return m_postPaintListeners; }

protected:
    // Clips area to every ancestor's rectangle; false when nothing is left.
    bool ClipToAncestors(RectUI& area) const;
    // As ClipToAncestors, and false as soon as an ancestor is invisible.
    bool ClipToVisibleAncestors(RectUI& area) const;
    // Invalidates area within the visible ancestors (the SetRect and Offset rule).
    void InvalidateWithinVisibleAncestors(RectUI area);
    // Places a visible overlay over the control without invalidation.
    void PlaceOverlay(const RectUI& rect);
    // Drops the manager's focus when it is this control.
    void ReleaseFocusFromManager();
    void PaintFocusMark(PaintDC dc);

    DelegateList m_initListeners;
    DelegateList m_destroyListeners;
    DelegateList m_sizeListeners;
    DelegateList m_eventListeners;
    DelegateList m_notifyListeners;
    DelegateList m_paintListeners;
    DelegateList m_postPaintListeners;
    CWindowManagerUI* m_manager = nullptr;
    CControlUI* m_parent = nullptr;
    // Owned.
    CControlUI* m_overlay = nullptr;
    CStringUI m_virtualWindow;
    CStringUI m_name;
    bool m_updateNeeded = true;
    bool m_contextMenuEnabled = false;
    // Window client coordinates.
    RectUI m_itemRect;
    // Outer margins used by the layouts.
    RectUI m_padding;
    // Position of a floating control relative to its parent.
    SizeUI m_floatOffset;
    // 0 means no fixed size.
    SizeUI m_fixedSize;
    SizeUI m_minSize;
    SizeUI m_maxSize{9999, 9999};
    bool m_visible = true;
    // False while an ancestor hides the control.
    bool m_internVisible = true;
    bool m_enabled = true;
    bool m_mouseEnabled = true;
    bool m_keyboardEnabled = true;
    bool m_focused = false;
    bool m_floating = false;
    FloatPercent m_floatPercent;
    // Stops size listeners from re-entering SetRect's call of them.
    bool m_inSetRect = false;
    CStringUI m_text;
    CStringUI m_toolTip;
    wchar_t m_shortcut = 0;
    CStringUI m_userData;
    uintptr_t m_tag = 0;
    ColorUI m_bkColor1 = 0;
    ColorUI m_bkColor2 = 0;
    ColorUI m_bkColor3 = 0;
    ImageDrawInfo m_bkImage;
    // Set and drawn only by the buttons.
    ImageDrawInfo m_foreImage;
    ColorUI m_borderColor = 0;
    // Used instead of the border colour while focused, when not 0.
    ColorUI m_focusBorderColor = 0;
    bool m_colorHsl = false;
    int m_borderStyle = plat::kPS_Solid;
    int m_toolTipWidth = 300;
    // Ellipse width and height of rounded corners.
    SizeUI m_borderRound;
    RectUI m_paintRect;
    RectUI m_borderSize;
    // Values are owned CStringUI objects; a lookup reorders a chain, hence mutable.
    mutable CStringMapUI m_customAttributes;

private:
    // Guards SetName against the manager's RenameControl calling it back.
    bool m_renaming = false;
};

} // namespace SkinUI
