/*
 * Delivers a notification to the handler tables of the class that derives from the pump, or first
 * to pumps registered under a virtual-window name. Dispatch walks the map chain from the most
 * derived class through each base map, and the first map with a matching entry decides the
 * outcome. Within a map, an entry that names the sender wins over entries that name no control.
 */
#include "ui/core/NotifyPump.h"

#include <cwchar>

#include "ui/control/Control.h"

namespace SkinUI {

namespace {

// A null entry text counts as empty, and the comparison keeps case.
bool SameText(const wchar_t* entryText, const CStringUI& text)
{
    return text.Equals(entryText ? entryText : L"");
}

bool IsEmptyText(const wchar_t* text)
{
    return text == nullptr || *text == L'\0';
}

// The exact entry for the type and sender, else the last entry of the type that names no control.
const MessageMapEntry* FindEntry(const MessageMapUI& map, const NotifyMessage& msg,
                                 const CStringUI& senderName, bool hasSender)
{
    const MessageMapEntry* anySender = nullptr;
    // Worked example: with the entries click/"" then click/okbtn then click/"" again, a click from
    // okbtn returns the second entry at once. A click from any other control, or with no sender,
    // returns the third.
    for (const MessageMapEntry* entry = map.entries; entry && entry->kind != HandlerEnd; ++entry) {
        if (!SameText(entry->type, msg.type))
            continue;
        if (IsEmptyText(entry->controlName))
            anySender = entry;
        else if (hasSender && SameText(entry->controlName, senderName))
            return entry;
    }
    return anySender;
}

} // namespace

bool CNotifyPump::AddVirtualWindow(const CStringUI& name, CNotifyPump* pump)
{
    if (name.IsEmpty() || pump == nullptr)
        return false;
    return m_virtualWindowPumps.Insert(name.GetData(), pump);
}

bool CNotifyPump::RemoveVirtualWindow(const CStringUI& name)
{
    if (name.IsEmpty())
        return false;
    return m_virtualWindowPumps.Remove(name.GetData()) != nullptr;
}

void CNotifyPump::PumpNotification(const NotifyMessage& msg)
{
    if (!msg.virtualWindow.IsEmpty()) {
        bool handled = false;
        // Every registered pump is visited, and names are compared ignoring case. Once one pump
        // handles the message, the rest are passed over; if none handles it, this pump's own maps
        // get it.
        m_virtualWindowPumps.ForEach([&](const wchar_t* key, void* value) {
            if (handled || !msg.virtualWindow.EqualsNoCase(key))
                return;
            handled = static_cast<CNotifyPump*>(value)->DispatchToMaps(msg);
        });
        if (handled)
            return;
    }
    DispatchToMaps(msg);
}

bool CNotifyPump::DispatchToMaps(const NotifyMessage& msg)
{
    const bool hasSender = msg.sender != nullptr;
    const CStringUI senderName = hasSender ? msg.sender->GetName() : CStringUI();
    // A map with no matching entry passes the message on to its base map. A matching entry with no
    // function ends dispatch as unhandled without trying the base maps.
    for (const MessageMapUI* map = MessageMap(); map != nullptr; map = map->base ? map->base() : nullptr) {
        const MessageMapEntry* entry = FindEntry(*map, msg, senderName, hasSender);
        if (entry == nullptr)
            continue;
        switch (entry->kind) {
        case HandlerWithParams:
            if (entry->withParams == nullptr)
                return false;
            entry->withParams(*this, msg.wParam, msg.lParam);
            return true;
        case HandlerWithMessage:
            if (entry->withMessage == nullptr)
                return false;
            entry->withMessage(*this, msg);
            return true;
        default:
            return false;
        }
    }
    return false;
}

} // namespace SkinUI
