/*
 * Names the checkbox class "CheckBox" and answers that interface query with itself, leaving every
 * other name to the option.
 */
#include "ui/control/CheckBox.h"

#include <cwchar>

namespace SkinUI {

CStringUI CCheckBoxUI::GetClassName() const
{
    return L"CheckBox";
}

void* CCheckBoxUI::FindInterface(const wchar_t* name)
{
    if (name != nullptr && std::wcscmp(name, L"CheckBox") == 0)
        return this;
    return COptionUI::FindInterface(name);
}

} // namespace SkinUI
