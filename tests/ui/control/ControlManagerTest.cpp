/*
 * Tests the window manager's bookkeeping for its controls. Covered are focus lost when a control
 * or an ancestor is hidden, references dropped when a control is destroyed or deleted, and the
 * name registry on rename and on clashes. Also covered are how HandleEvent turns events into
 * notifications or passes them to the parent, and settings that reach the manager through
 * attributes. Notifications are read from the fixture's m_log, and mouse input goes through
 * HandleMouse with window message codes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlFixture.h"

namespace {

using namespace SkinUI;
using controltest::ControlWindowTest;

using ControlFocus = ControlWindowTest;

TEST_F(ControlFocus, HidingTheFocusedControlClearsTheWindowsFocus)
{
    CControlUI* control = Attach({10, 10, 50, 50});
    control->SetFocus();
    ASSERT_EQ(m_manager->FocusedControl(), control);
    ASSERT_TRUE(control->IsFocused());

    // Hiding the control clears both the manager's focused control and the control's own focus
    // flag.
    control->SetVisible(false);
    EXPECT_EQ(m_manager->FocusedControl(), nullptr);
    EXPECT_FALSE(control->IsFocused());
}

TEST_F(ControlFocus, HidingAnAncestorClearsTheFocusToo)
{
    CControlUI* control = Attach({10, 10, 50, 50});
    control->SetFocus();
    control->SetParentVisible(false);
    EXPECT_EQ(m_manager->FocusedControl(), nullptr);

    // An overlay hidden with its control gives the focus up as well.
    auto* overlay = new CControlUI;
    // An overlay of the root is hidden whenever the root is.
    m_root->SetOverlay(overlay);
    overlay->SetFocus();
    ASSERT_EQ(m_manager->FocusedControl(), overlay);
    m_root->SetVisible(false);
    EXPECT_EQ(m_manager->FocusedControl(), nullptr);
    EXPECT_FALSE(overlay->IsVisible());
}

TEST_F(ControlFocus, HidingAnotherControlLeavesTheFocusAlone)
{
    CControlUI* focused = Attach({10, 10, 50, 50});
    CControlUI* other = Attach({60, 10, 90, 50});
    focused->SetFocus();
    // Hiding a control in either way affects the focus only when that control holds it.
    other->SetVisible(false);
    other->SetParentVisible(false);
    EXPECT_EQ(m_manager->FocusedControl(), focused);
}

TEST_F(ControlFocus, FocusEventsSetTheFlagAndRepaint)
{
    CControlUI* control = Attach({10, 10, 50, 50});
    ControlEvent event;
    event.kind = EventSetFocus;
    control->HandleEvent(event);
    EXPECT_TRUE(control->IsFocused());
    // The control lies inside the root unclipped, so the whole (10, 10, 50, 50) rectangle is
    // repainted; Validate then lets the kill-focus repaint be seen on its own.
    EXPECT_EQ(UpdateRect(), (RectUI{10, 10, 50, 50}));
    Validate();
    event.kind = EventKillFocus;
    control->HandleEvent(event);
    EXPECT_FALSE(control->IsFocused());
    EXPECT_EQ(UpdateRect(), (RectUI{10, 10, 50, 50}));
}

// ---- Destruction --------------------------------------------------------------------------------------

using ControlDestruction = ControlWindowTest;

TEST_F(ControlDestruction, ADestroyedControlLeavesNoReferenceInTheManager)
{
    auto* control = new CControlUI;
    control->SetName(L"doomed");
    // As an overlay of the root it is registered under its name, and the rectangle set next puts
    // the point (20, 20) inside it.
    m_root->SetOverlay(control);
    control->SetRect({10, 10, 50, 50}, false);
    ASSERT_EQ(m_manager->ControlByName(L"doomed"), control);
    ASSERT_TRUE(m_manager->AddMouseLeaveWatcher(control));

    HandleMouse(plat::kWM_MouseMove, 20, 20);
    ASSERT_EQ(m_manager->HoverControl(), control);
    // The press on the hovered control makes it both pressed and focused.
    HandleMouse(plat::kWM_LButtonDown, 20, 20);
    ASSERT_EQ(m_manager->PressedControl(), control);
    ASSERT_EQ(m_manager->FocusedControl(), control);

    // Clearing the overlay destroys the old one, and each reference the manager held to it must go
    // with it.
    m_root->SetOverlay(nullptr);
    EXPECT_EQ(m_root->GetOverlay(), nullptr);
    EXPECT_EQ(m_manager->HoverControl(), nullptr);
    EXPECT_EQ(m_manager->PressedControl(), nullptr);
    EXPECT_EQ(m_manager->FocusedControl(), nullptr);
    EXPECT_EQ(m_manager->ControlByName(L"doomed"), nullptr);
    // Only compares the pointer: the watcher was dropped already.
    EXPECT_FALSE(m_manager->RemoveMouseLeaveWatcher(control));

    // Leaving and releasing reach no control any more.
    HandleMouse(plat::kWM_MouseMove, 150, 80);
    // The release outside the old rectangle must not bring back a pressed control.
    HandleMouse(plat::kWM_LButtonUp, 150, 80);
    EXPECT_EQ(m_manager->PressedControl(), nullptr);
}

TEST_F(ControlDestruction, ADeletedControlIsNoWatcherEitherWithoutDestroySelf)
{
    auto* control = new CControlUI;
    // Attached without initialisation, then freed with a plain delete rather than DestroySelf.
    control->AttachManager(m_manager.get(), m_root, false);
    ASSERT_TRUE(m_manager->AddMouseLeaveWatcher(control));
    delete control;
    EXPECT_FALSE(m_manager->RemoveMouseLeaveWatcher(control));
    // These moves run after the delete, with the watcher list the manager now holds.
    HandleMouse(plat::kWM_MouseMove, 20, 20);
    HandleMouse(plat::kWM_MouseMove, 20, 20);
}

struct DestroyOrder
{
    // Records what the control still has while its destroy listeners run. The fields are static so
    // that Record works as a plain function delegate, and seenCustom starts at -1 so that a
    // listener that never ran cannot be mistaken for a count of 0.
    static bool Record(void* control)
    {
        auto* self = static_cast<CControlUI*>(control);
        seenOverlay = self->GetOverlay();
        seenCustom = self->GetCustomAttributeCount();
        ++calls;
        return true;
    }
    static inline CControlUI* seenOverlay = nullptr;
    static inline int seenCustom = -1;
    static inline int calls = 0;
};

TEST_F(ControlDestruction, DestroyListenersRunAfterTheOverlayAndCustomAttributesAreGone)
{
    auto* control = new CControlUI;
    control->AttachManager(m_manager.get(), m_root, false);
    control->SetOverlay(new CControlUI);
    control->SetAttribute(L"inset", L"1,1,1,1");
    control->DestroyListeners() += MakeDelegate(&DestroyOrder::Record);
    // By the time the destroy listeners run, the overlay is already null and the custom attribute
    // count is 0.
    control->DestroySelf();
    EXPECT_EQ(DestroyOrder::calls, 1);
    EXPECT_EQ(DestroyOrder::seenOverlay, nullptr);
    EXPECT_EQ(DestroyOrder::seenCustom, 0);
}

TEST_F(ControlDestruction, ReplacingTheOverlayDestroysTheOldOne)
{
    auto* first = new CControlUI;
    first->SetName(L"first");
    m_root->SetOverlay(first);
    ASSERT_EQ(m_manager->ControlByName(L"first"), first);
    auto* second = new CControlUI;
    m_root->SetOverlay(second);
    // The replaced overlay is destroyed, so its name leaves the registry; the new one is attached
    // under the root with the root's manager.
    EXPECT_EQ(m_manager->ControlByName(L"first"), nullptr);
    EXPECT_EQ(second->GetParent(), m_root);
    EXPECT_EQ(second->GetManager(), m_manager.get());
    // Setting the same overlay again keeps it.
    m_root->SetOverlay(second);
    EXPECT_EQ(m_root->GetOverlay(), second);
}

// ---- Names ------------------------------------------------------------------------------------------

using ControlNames = ControlWindowTest;

TEST_F(ControlNames, RenamingARegisteredControlMovesItsEntry)
{
    auto* control = new CControlUI;
    control->SetName(L"before");
    m_root->SetOverlay(control);
    ASSERT_EQ(m_manager->ControlByName(L"before"), control);

    // Renaming removes the old key from the registry and adds the new one.
    control->SetName(L"after");
    EXPECT_EQ(control->GetName(), L"after");
    EXPECT_EQ(m_manager->ControlByName(L"after"), control);
    EXPECT_EQ(m_manager->ControlByName(L"before"), nullptr);
}

TEST_F(ControlNames, ANameAnotherControlHoldsStaysWithThatControl)
{
    auto* holder = new CControlUI;
    holder->SetName(L"taken");
    m_root->SetOverlay(holder);
    CControlUI* other = Attach({0, 0, 10, 10});
    // The second control still takes the name itself, but the registry keeps pointing at the first
    // holder.
    other->SetName(L"taken");
    EXPECT_EQ(other->GetName(), L"taken");
    EXPECT_EQ(m_manager->ControlByName(L"taken"), holder);
}

TEST_F(ControlNames, ARegisteredControlKeepsItsNameWhenTheNewOneIsRefused)
{
    auto* holder = new CControlUI;
    holder->SetName(L"taken");
    m_root->SetOverlay(holder);
    auto* mine = new CControlUI;
    mine->SetName(L"mine");
    holder->SetOverlay(mine);
    ASSERT_EQ(m_manager->ControlByName(L"mine"), mine);

    // For a control that is already registered, a name held by another control and an empty name
    // are both refused outright, and its old name and entry stay.
    for (const wchar_t* refused : {L"taken", L""}) {
        mine->SetName(refused);
        EXPECT_EQ(mine->GetName(), L"mine");
        EXPECT_EQ(m_manager->ControlByName(L"mine"), mine);
    }
    EXPECT_EQ(m_manager->ControlByName(L"taken"), holder);

    // Removing the holder's overlay destroys the holder and its own overlay with it, so "mine"
    // leaves the registry as well.
    holder->SetOverlay(nullptr);
    EXPECT_EQ(m_manager->ControlByName(L"mine"), nullptr);
}

// ---- Events -----------------------------------------------------------------------------------------

// Records the events that reach its own ProcessEvent.
class CEventSink : public CControlUI
{
public:
    // Records each event kind that reaches it instead of handling it.
    void ProcessEvent(ControlEvent& event) override { m_kinds.push_back(event.kind); }
    std::vector<int> m_kinds;
};

using ControlEvents = ControlWindowTest;

TEST_F(ControlEvents, ATimerEventBecomesATimerNotification)
{
    CControlUI* control = Attach({0, 0, 10, 10});
    ControlEvent event;
    event.kind = EventTimer;
    event.wParam = 7;
    event.lParam = 99;
    // A timer event becomes a "timer" notification from the control, carrying the event's wParam
    // and lParam unchanged.
    control->HandleEvent(event);
    ASSERT_EQ(m_log.m_seen.size(), 1u);
    EXPECT_EQ(m_log.m_seen[0].type, L"timer");
    EXPECT_EQ(m_log.m_seen[0].sender, control);
    EXPECT_EQ(m_log.m_seen[0].wParam, 7u);
    EXPECT_EQ(m_log.m_seen[0].lParam, 99);
}

TEST_F(ControlEvents, AContextMenuNotifiesOnlyWhenTheMenuIsEnabled)
{
    CControlUI* control = Attach({0, 0, 10, 10});
    ControlEvent event;
    event.kind = EventContextMenu;
    event.wParam = 3;
    // The context menu is off by default, so this first event notifies nothing.
    control->HandleEvent(event);
    EXPECT_TRUE(m_log.m_seen.empty());

    control->SetAttribute(L"menu", L"true");
    control->HandleEvent(event);
    ASSERT_EQ(m_log.m_seen.size(), 1u);
    // Once the menu attribute is true, a "menu" notification is sent carrying the event's wParam.
    EXPECT_EQ(m_log.m_seen[0].type, L"menu");
    EXPECT_EQ(m_log.m_seen[0].wParam, 3u);
}

TEST_F(ControlEvents, OtherEventsGoToTheParent)
{
    CEventSink parent;
    auto* child = new CControlUI;
    // The parent is a stack object; the heap child is attached beneath it.
    child->AttachManager(m_manager.get(), &parent, false);
    for (int kind : {EventButtonDown, EventKeyDown, EventMouseEnter, EventWindowSize}) {
        ControlEvent event;
        event.kind = kind;
        child->HandleEvent(event);
    }
    // The four events reach the parent's ProcessEvent in the order they were sent.
    EXPECT_EQ(parent.m_kinds,
              (std::vector<int>{EventButtonDown, EventKeyDown, EventMouseEnter, EventWindowSize}));
    // The heap child is released through DestroySelf before the stack parent goes away.
    child->DestroySelf();
}

bool VetoEvent(void*)
{
    // A false return from an event listener stops the event before it reaches the parent.
    return false;
}

TEST_F(ControlEvents, AnEventListenerCanVetoTheEvent)
{
    CEventSink parent;
    CControlUI child;
    // No manager is needed for the veto to apply.
    child.AttachManager(nullptr, &parent, false);
    child.EventListeners() += MakeDelegate(VetoEvent);
    ControlEvent event;
    event.kind = EventButtonDown;
    child.HandleEvent(event);
    EXPECT_TRUE(parent.m_kinds.empty());
}

TEST_F(ControlEvents, SetCursorShowsTheArrow)
{
    CControlUI* control = Attach({0, 0, 10, 10});
    // The hand cursor is set first, so finding the arrow shows that the event changed it.
    plat::SetCursor(plat::kIDC_Hand);
    ControlEvent event;
    event.kind = EventSetCursor;
    control->HandleEvent(event);
    EXPECT_EQ(plat::GetCursor(), plat::kIDC_Arrow);
}

struct InitSeen
{
    // Appends each control whose init listeners run, in call order; static so it works as a plain
    // function delegate.
    static bool Record(void* control)
    {
        order.push_back(static_cast<CControlUI*>(control));
        return true;
    }
    static inline std::vector<CControlUI*> order;
};

TEST_F(ControlEvents, AttachingWithInitInitialisesTheOverlayFirst)
{
    InitSeen::order.clear();
    auto* control = new CControlUI;
    auto* overlay = new CControlUI;
    control->SetOverlay(overlay);
    control->InitListeners() += MakeDelegate(&InitSeen::Record);
    overlay->InitListeners() += MakeDelegate(&InitSeen::Record);
    // Attaching with init true initialises the overlay before the control, and the overlay
    // receives the same manager.
    control->AttachManager(m_manager.get(), m_root, true);
    EXPECT_EQ(InitSeen::order, (std::vector<CControlUI*>{overlay, control}));
    EXPECT_EQ(overlay->GetManager(), m_manager.get());

    // Without a parent there is nothing to initialise against.
    InitSeen::order.clear();
    control->AttachManager(m_manager.get(), nullptr, true);
    // With a null parent only the overlay is initialised; the control's own init listener does not
    // run.
    EXPECT_EQ(InitSeen::order, (std::vector<CControlUI*>{overlay}));
    control->DestroySelf();
}

TEST_F(ControlEvents, AVirtualWindowNameTurnsTheWindowsVirtualWindowsOn)
{
    CControlUI* control = Attach({0, 0, 10, 10});
    ASSERT_FALSE(m_manager->UsesVirtualWindows());
    // Giving a control a virtual window name switches the whole manager to virtual windows.
    control->SetAttribute(L"virtualwnd", L"page");
    EXPECT_TRUE(m_manager->UsesVirtualWindows());

    // A name given before the control had a manager counts once it is attached.
    CWindowManagerUI other;
    auto* early = new CControlUI;
    early->SetAttribute(L"virtualwnd", L"early");
    // The name was set while the control had no manager and takes effect on the new manager once
    // it is attached.
    early->AttachManager(&other, nullptr, false);
    EXPECT_TRUE(other.UsesVirtualWindows());
    early->DestroySelf();
}

TEST_F(ControlEvents, ColourAdjustmentFollowsTheWindowOnlyWhenAskedFor)
{
    CControlUI* control = Attach({0, 0, 10, 10});
    m_manager->SetHSL(180, 100, 50);
    // Without colorhsl the colour is returned unchanged, even though the manager has HSL values
    // set.
    EXPECT_EQ(control->GetAdjustedColor(0xFF804020), 0xFF804020u);
    control->SetAttribute(L"colorhsl", L"true");
    // With colorhsl on, the result equals the draw engine's adjustment using the manager's three
    // HSL values.
    EXPECT_EQ(control->GetAdjustedColor(0xFF804020), CDrawEngine::AdjustColorHSL(0xFF804020, 180, 100, 50));
    EXPECT_NE(control->GetAdjustedColor(0xFF804020), 0xFF804020u);
}

} // namespace
