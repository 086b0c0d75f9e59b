#pragma once

#include "platform/Window.h"
#include "ui/control/ControlContract.h"

// The three interfaces application objects implement to take part in a window's traffic: they
// receive notifications, see native messages before the window manager does, and translate
// keyboard accelerators before a message is dispatched.
namespace SkinUI {

class INotifyUI
{
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(const NotifyMessage& msg) = 0;
};

class IMessageFilterUI
{
public:
    virtual ~IMessageFilterUI() = default;
    // Setting handled claims the message; the answer is then its result.
    virtual plat::LResult MessageHandler(plat::Uint message, plat::WParam wParam, plat::LParam lParam,
                                         bool& handled) = 0;
};

class ITranslateAccelerator
{
public:
    virtual ~ITranslateAccelerator() = default;
    // 0 means the message was translated and must not be dispatched.
    virtual plat::LResult TranslateAccelerator(const plat::Msg& msg) = 0;
};

} // namespace SkinUI
