#pragma once

#include <cstdint>

#include "ui/control/ControlContract.h"
#include "ui/core/UIString.h"
#include "ui/core/UIStringMap.h"

namespace SkinUI {

class CNotifyPump;

// How a notification map entry calls its handler.
enum NotifyHandlerKind : int
{
    HandlerEnd = 0,
    HandlerWithParams = 1,
    HandlerWithMessage = 2,
};

// Handlers are member functions of the class that owns the pump; an entry calls one through a small
// function made for it, which finds the owning object from the pump.
using NotifyParamsHandler = void (*)(CNotifyPump& pump, uintptr_t wParam, intptr_t lParam);
using NotifyMessageHandler = void (*)(CNotifyPump& pump, const NotifyMessage& msg);

struct MessageMapEntry
{
    // Compared exactly with the notification's type.
    const wchar_t* type = L"";
    // Empty matches any sender.
    const wchar_t* controlName = L"";
    NotifyHandlerKind kind = HandlerEnd;
    NotifyParamsHandler withParams = nullptr;
    NotifyMessageHandler withMessage = nullptr;
};

struct MessageMapUI;
using MessageMapSource = const MessageMapUI* (*)();

// One class's notification map: its entries, ended by a HandlerEnd entry, and the map of the base
// class it falls back to (none when base is null).
struct MessageMapUI
{
    MessageMapSource base = nullptr;
    const MessageMapEntry* entries = nullptr;
};

namespace detail {
template <typename Member> struct MapHandlerTraits;
template <typename T> struct MapHandlerTraits<void (T::*)(const NotifyMessage&)>
{
    using Owner = T;
    static constexpr NotifyHandlerKind kKind = HandlerWithMessage;
};
template <typename T> struct MapHandlerTraits<void (T::*)(uintptr_t, intptr_t)>
{
    using Owner = T;
    static constexpr NotifyHandlerKind kKind = HandlerWithParams;
};
} // namespace detail

// An entry for a member function taking the NotifyMessage, or the notification's wParam and lParam.
template <auto Handler> MessageMapEntry MapEntry(const wchar_t* type, const wchar_t* controlName)
{
    using Traits = detail::MapHandlerTraits<decltype(Handler)>;
    using Owner = typename Traits::Owner;
    MessageMapEntry entry;
    entry.type = type;
    entry.controlName = controlName;
    entry.kind = Traits::kKind;
    if constexpr (Traits::kKind == HandlerWithMessage) {
        entry.withMessage = [](CNotifyPump& pump, const NotifyMessage& msg) {
            (static_cast<Owner&>(pump).*Handler)(msg);
        };
    } else {
        entry.withParams = [](CNotifyPump& pump, uintptr_t wParam, intptr_t lParam) {
            (static_cast<Owner&>(pump).*Handler)(wParam, lParam);
        };
    }
    return entry;
}

inline MessageMapEntry MapEnd()
{
    return MessageMapEntry{};
}

// Routes notifications to the handler tables of the class that derives from it.
class CNotifyPump
{
public:
    CNotifyPump() = default;
    CNotifyPump(const CNotifyPump&) = delete;
    CNotifyPump& operator=(const CNotifyPump&) = delete;

    // The most derived class's map; none for a pump without handlers.
    virtual const MessageMapUI* MessageMap() const { return nullptr; }

    // Pumps of virtual windows, by name; the pumps are not owned. False for an empty name, no pump or
    // a name taken already.
    bool AddVirtualWindow(const CStringUI& name, CNotifyPump* pump);
    bool RemoveVirtualWindow(const CStringUI& name);

    void PumpNotification(const NotifyMessage& msg);
    bool DispatchToMaps(const NotifyMessage& msg);

protected:
    // Never deleted through the pump: the owning class has the virtual destructor.
    ~CNotifyPump() = default;

private:
    CStringMapUI m_virtualWindowPumps;
};

} // namespace SkinUI

// Notification map declaration helpers. In the class:
//     SKINUI_DECLARE_MESSAGE_MAP()
// and in one source file (a handler takes either the NotifyMessage or its wParam and lParam):
//     SKINUI_BEGIN_MESSAGE_MAP(CMyWnd, CSkinWindowBase)   (or SKINUI_BEGIN_BASE_MESSAGE_MAP(CMyWnd))
//         SKINUI_ON_MSGTYPE(L"click", OnClick)
//         SKINUI_ON_MSGTYPE_CTRNAME(L"click", L"okbtn", OnOk)
//     SKINUI_END_MESSAGE_MAP()
#define SKINUI_DECLARE_MESSAGE_MAP()                                                                         \
public:                                                                                                      \
    static const ::SkinUI::MessageMapUI* ClassMessageMap();                                                  \
    const ::SkinUI::MessageMapUI* MessageMap() const override;

#define SKINUI_MESSAGE_MAP_OPEN_(theClass, baseSource)                                                       \
    const ::SkinUI::MessageMapUI* theClass::MessageMap() const                                               \
    {                                                                                                        \
        return theClass::ClassMessageMap();                                                                  \
    }                                                                                                        \
    const ::SkinUI::MessageMapUI* theClass::ClassMessageMap()                                                \
    {                                                                                                        \
        using MapOwner = theClass;                                                                           \
        constexpr ::SkinUI::MessageMapSource kBaseSource = baseSource;                                       \
        static const ::SkinUI::MessageMapEntry kEntries[] = {

#define SKINUI_BEGIN_MESSAGE_MAP(theClass, baseClass)                                                        \
    SKINUI_MESSAGE_MAP_OPEN_(theClass, &baseClass::ClassMessageMap)

#define SKINUI_BEGIN_BASE_MESSAGE_MAP(theClass) SKINUI_MESSAGE_MAP_OPEN_(theClass, nullptr)

#define SKINUI_ON_MSGTYPE(type, handler) ::SkinUI::MapEntry<&MapOwner::handler>(type, L""),

#define SKINUI_ON_MSGTYPE_CTRNAME(type, controlName, handler)                                                \
    ::SkinUI::MapEntry<&MapOwner::handler>(type, controlName),

#define SKINUI_END_MESSAGE_MAP()                                                                             \
    ::SkinUI::MapEnd()                                                                                       \
    }                                                                                                        \
    ;                                                                                                        \
    static const ::SkinUI::MessageMapUI kMap{kBaseSource, kEntries};                                         \
    return &kMap;                                                                                            \
    }
