#pragma once

#include "ui/control/Option.h"

namespace SkinUI {

// An option under another class name; ungrouped, it toggles and reports "selectchanged".
class CCheckBoxUI : public COptionUI
{
public:
    CStringUI GetClassName() const override;
    void* FindInterface(const wchar_t* name) override;

    void SetChecked(bool checked) { SetSelected(checked, true); }
    bool IsChecked() const { return IsSelected(); }
};

} // namespace SkinUI
