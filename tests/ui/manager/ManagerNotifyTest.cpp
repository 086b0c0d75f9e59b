/*
 * Tests how the manager delivers notifications and drives control timers, using a probe tree whose
 * controls write every event into a shared journal. A notification raised with the queued flag
 * waits in the manager until the next pump, where notes of the same type from one sender may be
 * merged. A synchronous one goes to the sender's listeners first and then to each registered sink.
 * Timer tests advance the simulated clock and read the kWM_Timer messages the host saw to learn
 * which native ids the manager chose. Later tests cover a modal run that ends, and replacing the
 * root, where the old tree is freed from the message loop.
 */
#include "ManagerFixture.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/Dialog.h"

namespace mgrtest {
namespace {

using namespace SkinUI;

class ManagerNotifyTest : public ManagerTest
{
protected:
    // The wParam of a kWM_Timer message is the native timer id, so this list, in arrival order,
    // shows when an id is reused.
    std::vector<uintptr_t> TimerIdsSeen() const
    {
        std::vector<uintptr_t> ids;
        for (const auto& msg : m_host->seen)
            if (msg.message == plat::kWM_Timer)
                ids.push_back(msg.wParam);
        return ids;
    }
};

// The queued note keeps its type and wParam after its sender is destroyed, and arrives at the next
// pump with a null sender. The sender is taken out of the root before DestroySelf, so the root no
// longer lists it.
TEST_F(ManagerNotifyTest, AQueuedNotificationOutlivesItsSenderAndArrivesWithoutOne)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* sender = root->Add(new CProbeControl(m_journal, L"sender"), {0, 0, 50, 50});
    Install(root);
    Pump();
    m_journal.notes.clear();
    Manager().RaiseNotification(sender, L"later", 5, 0, true);
    root->Forget(sender);
    sender->DestroySelf();
    EXPECT_EQ(Manager().QueuedNotificationCount(), 1);
    Pump();
    ASSERT_EQ(m_journal.NoteTypes(), std::vector<CStringUI>{L"later"});
    EXPECT_EQ(m_journal.notes[0].sender, nullptr);
    EXPECT_EQ(m_journal.notes[0].wParam, 5u);
}

// Each case raises two queued notes from one sender and checks the wParams delivered at the next
// pump. With the same type and allowRepeat off, only the second, 2, arrives. With allowRepeat on
// or a different type, both arrive in the order raised. Nothing is delivered before the pump.
TEST_F(ManagerNotifyTest, QueuedNotificationsOfOneTypeFromOneControlAreDeliveredOnceWithTheLastValues)
{
    struct Case
    {
        const char* name;
        const wchar_t* secondType;
        bool allowRepeat;
        std::vector<uintptr_t> delivered;
    };
    const Case cases[] = {
        {"same type coalesces", L"scroll", false, {2}},
        {"allowRepeat keeps both", L"scroll", true, {1, 2}},
        {"another type is kept apart", L"other", false, {1, 2}},
    };
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* sender = root->Add(new CProbeControl(m_journal, L"sender"), {0, 0, 50, 50});
    Install(root);
    Pump();
    for (const Case& c : cases) {
        m_journal.notes.clear();
        Manager().RaiseNotification(sender, L"scroll", 1, 0, true, c.allowRepeat);
        Manager().RaiseNotification(sender, c.secondType, 2, 0, true, c.allowRepeat);
        EXPECT_TRUE(m_journal.notes.empty()) << c.name;
        Pump();
        std::vector<uintptr_t> delivered;
        for (const auto& note : m_journal.notes)
            delivered.push_back(note.wParam);
        EXPECT_EQ(delivered, c.delivered) << c.name;
    }
}

struct CListener
{
    Journal* journal = nullptr;
    // Records each notice with the prefix listener: so the journal shows whether the listener or a
    // sink heard it first.
    bool OnNotify(void* param)
    {
        auto* msg = static_cast<NotifyMessage*>(param);
        journal->notes.push_back({CStringUI(L"listener:") + msg->type, msg->sender, msg->wParam, 0, 0});
        return false;
    }
};

// The expected order puts the listener first, then one click entry per registered sink, two in
// all, one of them the sink added here.
TEST_F(ManagerNotifyTest, ASynchronousNotificationReachesTheListenersFirstAndThenEverySink)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* sender = root->Add(new CProbeControl(m_journal, L"sender"), {0, 0, 50, 50});
    Install(root);
    Pump();
    CListener listener{&m_journal};
    sender->NotifyListeners() += MakeDelegate(&listener, &CListener::OnNotify);
    CJournalSink second(m_journal);
    Manager().AddNotifySink(&second);
    m_journal.notes.clear();
    Manager().RaiseNotification(sender, L"click");
    EXPECT_EQ(m_journal.NoteTypes(), (std::vector<CStringUI>{L"listener:click", L"click", L"click"}));
    Manager().RemoveNotifySink(&second);
}

// Starting id 7 again while it runs returns false, and its first tick uses native id 17 while
// reaching the control with its own id 7. After StopTimer, more clock time brings no tick.
// Restarting id 7 with a 300 ms interval reuses 17, while id 8 on the same control gets the next
// id, 18.
TEST_F(ManagerNotifyTest, TheFirstTimerGetsNativeId17AndKeepsItWhenStartedAgain)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* ticking = root->Add(new CProbeControl(m_journal, L"ticking"), {0, 0, 50, 50});
    Install(root);
    Pump();
    ASSERT_TRUE(Manager().StartTimer(ticking, 7, 100));
    EXPECT_FALSE(Manager().StartTimer(ticking, 7, 100));
    plat::test::AdvanceClock(100);
    Pump();
    EXPECT_EQ(TimerIdsSeen(), std::vector<uintptr_t>{17});
    const auto ticks = m_journal.Of(EventTimer);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].target, ticking);
    EXPECT_EQ(ticks[0].wParam, 7u);

    ASSERT_TRUE(Manager().StopTimer(ticking, 7));
    EXPECT_FALSE(Manager().StopTimer(ticking, 7));
    plat::test::AdvanceClock(100);
    Pump();
    EXPECT_EQ(TimerIdsSeen().size(), 1u);

    ASSERT_TRUE(Manager().StartTimer(ticking, 7, 300));
    plat::test::AdvanceClock(300);
    Pump();
    EXPECT_EQ(TimerIdsSeen(), (std::vector<uintptr_t>{17, 17}));
    ASSERT_TRUE(Manager().StartTimer(ticking, 8, 50));
    plat::test::AdvanceClock(50);
    Pump();
    EXPECT_EQ(TimerIdsSeen().back(), 18u);
}

// StopTimers ends both timers at once, so stopping id 1 afterwards reports false. Then 50 ms, five
// of their 10 ms intervals, bring no tick.
TEST_F(ManagerNotifyTest, StoppingAllTimersOfAControlEndsThemForGood)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* ticking = root->Add(new CProbeControl(m_journal, L"ticking"), {0, 0, 50, 50});
    Install(root);
    Pump();
    ASSERT_TRUE(Manager().StartTimer(ticking, 1, 10));
    ASSERT_TRUE(Manager().StartTimer(ticking, 2, 10));
    Manager().StopTimers(ticking);
    EXPECT_FALSE(Manager().StopTimer(ticking, 1));
    plat::test::AdvanceClock(50);
    Pump();
    EXPECT_TRUE(m_journal.Of(EventTimer).empty());
}

// Counts the "timer" notifications, which come on the UI thread while a responder waits elsewhere.
class CTickSink : public INotifyUI
{
public:
    // Only timer notices count; the count is raised under the lock and every waiter is woken so it
    // can recheck its target.
    void Notify(const NotifyMessage& msg) override
    {
        if (!(msg.type == L"timer"))
            return;
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_ticks;
        m_changed.notify_all();
    }
    // Blocks the calling thread until at least ticks timer notices have been counted. The
    // predicate is rechecked after each wake, so a spurious wake does not return early.
    void WaitFor(int ticks)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [&] { return m_ticks >= ticks; });
    }
    int Ticks()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_ticks;
    }

private:
    // Guards m_ticks, which Notify writes on the UI thread while WaitFor and Ticks read it from
    // other threads.
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_ticks = 0;
};

// The responder runs while MessageBox runs its own loop. For each tick it advances the clock by
// one 40 ms interval and waits for that tick's notice, so the box is answered only if the control
// timer keeps firing inside the box's loop.
TEST_F(ManagerNotifyTest, ControlTimersKeepFiringWhileAMessageBoxIsAnswered)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    auto* ticking = root->Add(new CProbeControl(m_journal, L"ticking"), {0, 0, 50, 50});
    Install(root);
    Pump();
    CTickSink ticks;
    Manager().AddNotifySink(&ticks);
    ASSERT_TRUE(Manager().StartTimer(ticking, 3, 40));
    plat::test::SetMessageBoxResponder([&](const plat::MessageBoxRequest&) {
        for (int tick = 1; tick <= 2; ++tick) {
            plat::test::AdvanceClock(40);
            ticks.WaitFor(tick);
        }
        return plat::kID_Ok;
    });
    EXPECT_EQ(plat::MessageBox(Window(), L"Keep going?", L"Setup", plat::kMB_OkCancel), plat::kID_Ok);
    // Clearing the responder stops later message boxes from being answered automatically.
    plat::test::SetMessageBoxResponder({});
    EXPECT_GE(ticks.Ticks(), 2);
    Manager().RemoveNotifySink(&ticks);
}

// Close(7) before RunModal makes the loop return 7 and leaves a null window handle. The hovered,
// focusable control's last event other than mouse moves is a kill focus, and a mouse-leave is
// raised, so the manager drops hover and focus while closing.
TEST_F(ManagerNotifyTest, RunModalReturnsTheCloseCodeAfterTheManagerLetsGoOfTheMouse)
{
    CreateHost(200, 100);
    CProbeBox* root = NewRoot();
    auto* hovered = root->Add(new CProbeControl(m_journal, L"hovered", FlagTabStop), {0, 0, 100, 100});
    Install(root);
    Pump();
    plat::test::InjectMouseMove(Window(), 20, 20);
    Pump();
    ASSERT_EQ(Manager().HoverControl(), hovered);
    m_host->Close(7);
    EXPECT_EQ(m_host->RunModal(), 7u);
    EXPECT_EQ(m_host->GetHWND(), nullptr);
    EXPECT_EQ(m_journal.KindsFor(hovered, {EventMouseMove}).back(), EventKillFocus);
    EXPECT_FALSE(m_journal.Of(EventMouseLeave).empty());
}

// Installing a second root unlinks the first at once, so lookup by name finds only second, but the
// first tree is destroyed only at the next pump. Each root raises windowinit once, first before
// second.
TEST_F(ManagerNotifyTest, ANewRootReplacesTheOldTreeWhichIsDeletedFromTheMessageLoop)
{
    CreateHost();
    CProbeBox* first = NewRoot();
    bool firstGone = false;
    first->destroyed = &firstGone;
    Install(first);
    Pump();
    CProbeBox* second = new CProbeBox(m_journal, L"second");
    Install(second);
    EXPECT_FALSE(firstGone);
    EXPECT_EQ(Manager().ControlByName(L"root"), nullptr);
    EXPECT_EQ(Manager().ControlByName(L"second"), second);
    Pump();
    EXPECT_TRUE(firstGone);
    std::vector<CControlUI*> initialized;
    for (const auto& note : m_journal.notes)
        if (note.type == L"windowinit")
            initialized.push_back(note.sender);
    EXPECT_EQ(initialized, (std::vector<CControlUI*>{first, second}));
}

// Installing the root that is already in place neither destroys it nor changes the root or its
// name lookup.
TEST_F(ManagerNotifyTest, InstallingTheSameRootAgainKeepsIt)
{
    CreateHost();
    CProbeBox* root = NewRoot();
    bool gone = false;
    root->destroyed = &gone;
    Install(root);
    Pump();
    Install(root);
    Pump();
    EXPECT_FALSE(gone);
    EXPECT_EQ(Manager().GetRoot(), root);
    EXPECT_EQ(Manager().ControlByName(L"root"), root);
    // The root outlives this body (the fixture frees it), the flag does not.
    root->destroyed = nullptr;
}

} // namespace
} // namespace mgrtest
