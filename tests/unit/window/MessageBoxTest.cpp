/*
 * Drives the modal message box against a live owner window, using injected input and a test clock.
 * MessageBox does not return until the box is answered, so each test schedules its action on the
 * owner's timer. ActInsideTheBox arms a timer that fires inside the box's own message loop, where
 * OwnerProc counts the tick and runs g_onTimer on the UI thread. Other tests answer through a
 * responder hook instead of a drawn box, or watch endings through an ended hook. A last group
 * checks the label and button tables directly.
 */
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <thread>

#include "WindowFixture.h"
#include "platform/Dialog.h"
#include "platform/Text.h"
#include "platform/linux/DialogInternal.h"
#include "support/TempDir.h"

using namespace plat;
using wintest::CRecorder;
using wintest::WindowTest;

namespace {

// Whatever the owner's timer should do while a box is open; runs on the UI thread.
std::function<void(WindowHandle)> g_onTimer;
// The counter is changed under g_tickLock even though it is atomic, so a thread waiting on
// g_ticked cannot read the count, miss the increment and then sleep through the notification.
std::atomic<int> g_ticks{0};
std::mutex g_tickLock;
std::condition_variable g_ticked;

// Counts each timer tick, wakes any waiter and then runs the current action; every other message
// goes to the recording procedure.
LResult OwnerProc(WindowHandle window, Uint message, WParam wParam, LParam lParam)
{
    if (message == kWM_Timer) {
        {
            std::lock_guard<std::mutex> lock(g_tickLock);
            ++g_ticks;
        }
        g_ticked.notify_all();
        if (g_onTimer)
            g_onTimer(window);
        return 0;
    }
    return wintest::RecordingProc(window, message, wParam, lParam);
}

class MessageBoxTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        test::ResetInput();
        g_ticks = 0;
        // The owner is shown, made active and drained before each test, so the box has an enabled,
        // active owner to disable and later hand back.
        m_owner = MakeWindow(400, 300);
        SetWindowProc(m_owner, OwnerProc);
        ShowWindow(m_owner, kSW_ShowNormal);
        SetActiveWindow(m_owner);
        Drain();
    }
    void TearDown() override
    {
        // The hooks and the action capture test locals by reference, so they are cleared before
        // those locals go out of scope.
        g_onTimer = nullptr;
        test::SetMessageBoxResponder({});
        test::SetMessageBoxEndedHook({});
        test::ResetInput();
        WindowTest::TearDown();
    }

    // The timer is due at once, so it fires inside the box's loop after the box has painted.
    void ActInsideTheBox(std::function<void(WindowHandle)> action)
    {
        // The action must call KillTimer itself, or it runs again on every later tick; the
        // close-button test relies on this to act twice.
        g_onTimer = std::move(action);
        SetTimer(m_owner, 1, 10);
        test::AdvanceClock(10);
    }

    static void Press(unsigned key)
    {
        test::InjectKey(key, true);
        test::InjectKey(key, false);
    }

    WindowHandle m_owner = nullptr;
};

TEST_F(MessageBoxTest, TheBoxIsDrawnAnswersFromTheKeyboardAndHandsTheOwnerBack)
{
    sktest::TempDir dir;
    // Starts true, so the test passes only if the box really disabled its owner.
    bool ownerWasEnabled = true;
    std::unique_ptr<CBitmap> frame;
    ActInsideTheBox([&](WindowHandle) {
        KillTimer(m_owner, 1);
        WindowHandle box = test::OpenMessageBox();
        ASSERT_NE(box, nullptr);
        ownerWasEnabled = IsWindowEnabled(m_owner);
        frame = test::CapturePresentedFrame(box);
        Press(kVK_Right); // from Yes to No
        // Return answers with the focused button, which is now No.
        Press(kVK_Return);
    });
    const int answer =
        MessageBox(m_owner, L"Stop the download and quit the setup?", L"Setup", kMB_YesNo | kMB_IconQuestion);
    EXPECT_EQ(answer, kID_No);
    EXPECT_FALSE(ownerWasEnabled);
    // Once the box closes, the owner must be enabled and active again, with no box left open.
    EXPECT_TRUE(IsWindowEnabled(m_owner));
    EXPECT_EQ(GetActiveWindow(), m_owner);
    EXPECT_EQ(test::OpenMessageBox(), nullptr);

    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Pixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(frame->Pixel(2, frame->Height() - 2), 0xFFF0F0F0u);
    EXPECT_TRUE(frame->SaveToPng(dir.Child("box.png")));
    // When SK_KEEP_FRAMES names a directory, the frame is also saved there for inspection.
    if (const char* keep = std::getenv("SK_KEEP_FRAMES"))
        frame->SaveToPng(std::string(keep) + "/messagebox-yesno.png");
}

struct CloseCase
{
    const char* name;
    uint32_t flags;
    int closeAnswer; // 0: the close button does nothing
};

TEST_F(MessageBoxTest, TheCloseButtonCancelsOnlyBoxesThatHaveACancelOrALoneOk)
{
    const CloseCase cases[] = {
        {"ok", kMB_Ok, kID_Ok},
        {"ok cancel", kMB_OkCancel, kID_Cancel},
        {"yes no cancel", kMB_YesNoCancel, kID_Cancel},
        {"retry cancel", kMB_RetryCancel, kID_Cancel},
        {"yes no", kMB_YesNo, 0},
        {"abort retry ignore", kMB_AbortRetryIgnore, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts how often the action has run, because the timer stays armed after the first tick.
        int tick = 0;
        bool stillOpen = false;
        ActInsideTheBox([&](WindowHandle) {
            WindowHandle box = test::OpenMessageBox();
            // The first tick requests a close and advances the clock so the timer fires again; a
            // box that ignored the close is still open on the second tick, which answers with
            // Return.
            if (++tick == 1) {
                test::RequestClose(box);
                test::AdvanceClock(10);
                return;
            }
            KillTimer(m_owner, 1);
            stillOpen = box != nullptr;
            Press(kVK_Return); // the first button
        });
        const int answer = MessageBox(m_owner, L"text", L"caption", c.flags);
        if (c.closeAnswer) {
            EXPECT_EQ(answer, c.closeAnswer);
        } else {
            EXPECT_TRUE(stillOpen);
            // Return answers with the first button of the set, so the expected answer comes from
            // ButtonsFor.
            EXPECT_EQ(answer, detail::ButtonsFor(c.flags)[0]);
        }
        // Empties the queue before the next case reuses the owner and its timer.
        Drain();
    }
}

TEST_F(MessageBoxTest, AClickOnAButtonAnswersWithIt)
{
    ActInsideTheBox([&](WindowHandle) {
        KillTimer(m_owner, 1);
        WindowHandle box = test::OpenMessageBox();
        Rect client;
        GetClientRect(box, client);
        // The rightmost button of a left-to-right row sits at the bottom right corner.
        const int x = client.right - 16 - 10;
        const int y = client.bottom - 12 - 10;
        test::InjectMouseButton(box, kVK_LButton, true, x, y);
        test::InjectMouseButton(box, kVK_LButton, false, x, y);
    });
    // Ignore is the last of Abort, Retry, Ignore, so it is the button the bottom-right click hits.
    EXPECT_EQ(MessageBox(m_owner, L"Download failed.", L"Setup", kMB_AbortRetryIgnore | kMB_IconWarning),
              kID_Ignore);
}

TEST_F(MessageBoxTest, ARightToLeftBoxMirrorsItsRowAndLooksRight)
{
    std::unique_ptr<CBitmap> frame;
    ActInsideTheBox([&](WindowHandle) {
        KillTimer(m_owner, 1);
        WindowHandle box = test::OpenMessageBox();
        frame = test::CapturePresentedFrame(box);
        Rect client;
        GetClientRect(box, client);
        // Mirrored, the last button (No) sits at the bottom left corner.
        const int x = 16 + 10;
        const int y = client.bottom - 12 - 10;
        test::InjectMouseButton(box, kVK_LButton, true, x, y);
        test::InjectMouseButton(box, kVK_LButton, false, x, y);
    });
    const int answer = MessageBox(m_owner, L"هل تريد إيقاف التثبيت؟", L"الإعداد",
                                  kMB_YesNo | kMB_IconInformation | 0x190000);
    EXPECT_EQ(answer, kID_No);
    ASSERT_NE(frame, nullptr);
    if (const char* keep = std::getenv("SK_KEEP_FRAMES"))
        frame->SaveToPng(std::string(keep) + "/messagebox-rtl.png");
}

TEST_F(MessageBoxTest, TimersKeepFiringWhileTheResponderAnswers)
{
    std::vector<MessageBoxRequest> requests;
    // The responder stands in for a drawn box and records each request. It advances the clock and
    // then blocks until the owner's timer has ticked, so MessageBox only returns if that timer is
    // dispatched while the responder is still waiting.
    test::SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        requests.push_back(request);
        test::AdvanceClock(50);
        std::unique_lock<std::mutex> lock(g_tickLock);
        g_ticked.wait(lock, [] { return g_ticks >= 1; });
        return kID_Retry;
    });
    bool ownerWasEnabled = true;
    g_onTimer = [&](WindowHandle) {
        KillTimer(m_owner, 1);
        ownerWasEnabled = IsWindowEnabled(m_owner);
    };
    SetTimer(m_owner, 1, 50);
    EXPECT_EQ(MessageBox(m_owner, L"Retry?", L"Setup", kMB_RetryCancel), kID_Retry);
    EXPECT_GE(g_ticks.load(), 1);
    EXPECT_FALSE(ownerWasEnabled);
    EXPECT_TRUE(IsWindowEnabled(m_owner));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].owner, m_owner);
    EXPECT_EQ(requests[0].text, L"Retry?");
}

TEST_F(MessageBoxTest, ABoxAskedForOnAnotherThreadIsAnsweredOnTheUiThreadWhileTheCallerWaits)
{
    // Holds the id of the thread that ran the timer action while the sent box was open.
    std::atomic<uint32_t> answeredWhileUiIn{0};
    const uint32_t uiThread = GetCurrentThreadId();
    test::SetMessageBoxResponder([&](const MessageBoxRequest&) { return kID_Yes; });
    std::atomic<bool> returned{false};
    int answer = 0;
    std::thread worker([&] {
        answer = MessageBox(m_owner, L"Free space is low. Continue?", L"Setup", kMB_YesNo);
        returned = true;
    });
    // Blocks until the worker's request has been sent to the UI thread, at which point the worker
    // must still be waiting.
    test::WaitForSentMessages(1);
    EXPECT_FALSE(returned.load());
    ActInsideTheBox([&](WindowHandle) {
        KillTimer(m_owner, 1);
        answeredWhileUiIn = GetCurrentThreadId();
    });
    Drain(); // the sent box runs here, with the owner's timer firing inside it
    worker.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(answer, kID_Yes);
    // The action ran on the UI thread, which is where the sent box was answered.
    EXPECT_EQ(answeredWhileUiIn.load(), uiThread);
}

TEST_F(MessageBoxTest, TheOwnerEndsItsOpenBoxWithTheAnswerItGivesAndNoOtherOwnersBox)
{
    WindowHandle other = MakeWindow(200, 100);
    int endedForOther = -1;
    int endedForOwner = -1;
    bool openAfterOther = false;
    ActInsideTheBox([&](WindowHandle) {
        KillTimer(m_owner, 1);
        // other owns no box, so nothing is ended and the owner's box stays open; ending the
        // owner's box returns 1 and makes MessageBox return No.
        endedForOther = EndMessageBoxes(other, kID_No);
        openAfterOther = test::OpenMessageBox() != nullptr;
        endedForOwner = EndMessageBoxes(m_owner, kID_No);
    });
    const int answer =
        MessageBox(m_owner, L"Stop the download and quit the setup?", L"Setup", kMB_YesNo | kMB_IconQuestion);
    EXPECT_EQ(answer, kID_No);
    EXPECT_EQ(endedForOther, 0);
    EXPECT_TRUE(openAfterOther);
    EXPECT_EQ(endedForOwner, 1);
    EXPECT_EQ(test::OpenMessageBox(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(m_owner));
    EXPECT_EQ(GetActiveWindow(), m_owner);
    EXPECT_EQ(EndMessageBoxes(m_owner, kID_No), 0); // nothing left to end
}

TEST_F(MessageBoxTest, AnEndedBoxGivesTheOwnersAnswerEvenWhenTheResponderAnswersLater)
{
    std::mutex lock;
    std::condition_variable changed;
    bool ended = false;
    int hookAnswer = 0;
    // The hook reports the answer an ended question got, then wakes the responder.
    test::SetMessageBoxEndedHook([&](const MessageBoxRequest& request, int answer) {
        EXPECT_EQ(request.owner, m_owner);
        std::lock_guard<std::mutex> guard(lock);
        ended = true;
        hookAnswer = answer;
        changed.notify_all();
    });
    // The responder blocks until the hook has run, so its Yes always comes after the owner has
    // ended the box with No.
    test::SetMessageBoxResponder([&](const MessageBoxRequest&) {
        test::AdvanceClock(10);
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return ended; });
        return kID_Yes; // too late: the question has been ended
    });
    g_onTimer = [&](WindowHandle) {
        KillTimer(m_owner, 1);
        EndMessageBoxes(m_owner, kID_No);
    };
    SetTimer(m_owner, 1, 10);
    EXPECT_EQ(MessageBox(m_owner, L"Quit?", L"Setup", kMB_YesNo), kID_No);
    test::SetMessageBoxEndedHook({});
    EXPECT_EQ(hookAnswer, kID_No);
    EXPECT_TRUE(IsWindowEnabled(m_owner));
}

struct LabelCase
{
    uint16_t language;
    const wchar_t* yes;
    const wchar_t* cancel;
};

TEST(MessageBoxLabelsTest, ButtonsAreLabelledInTheUsersLanguageWithEnglishForOthers)
{
    // 9999 has no table of its own and gets the same labels as 1033.
    const LabelCase cases[] = {
        {1033, L"Yes", L"Cancel"},  {1031, L"Ja", L"Abbrechen"},    {1036, L"Oui", L"Annuler"},
        {2052, L"是", L"取消"},     {1041, L"はい", L"キャンセル"}, {1025, L"نعم", L"إلغاء الأمر"},
        {3082, L"Sí", L"Cancelar"}, {1054, L"ใช่", L"ยกเลิก"},        {9999, L"Yes", L"Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const auto& labels = detail::LabelsFor(c.language);
        EXPECT_STREQ(detail::LabelOf(labels, kID_Yes), c.yes);
        EXPECT_STREQ(detail::LabelOf(labels, kID_Cancel), c.cancel);
    }
    // Each listed language other than 1033 must have a table of its own, and each table a
    // non-empty label for all seven answers.
    for (uint16_t language : {1033, 2052, 1028, 1043, 1036, 1031, 1040, 1041, 3082, 2070, 1042, 1025, 1054,
                              1045, 1053, 1086, 1057}) {
        SCOPED_TRACE(language);
        const auto& labels = detail::LabelsFor(language);
        // Comparing addresses tells a table of its own apart from a fallback to 1033's.
        EXPECT_TRUE(language == 1033 || &labels != &detail::LabelsFor(1033));
        for (int id : {kID_Ok, kID_Cancel, kID_Abort, kID_Retry, kID_Ignore, kID_Yes, kID_No})
            EXPECT_NE(std::wstring(detail::LabelOf(labels, id)), L"");
    }
}

TEST(MessageBoxLabelsTest, ButtonSetsComeInReadingOrderAndUnseenBoxesGetTheCautiousAnswer)
{
    // Buttons come in reading order, and icon bits do not change the set.
    EXPECT_EQ(detail::ButtonsFor(kMB_Ok), (std::vector<int>{kID_Ok}));
    EXPECT_EQ(detail::ButtonsFor(kMB_OkCancel), (std::vector<int>{kID_Ok, kID_Cancel}));
    EXPECT_EQ(detail::ButtonsFor(kMB_AbortRetryIgnore), (std::vector<int>{kID_Abort, kID_Retry, kID_Ignore}));
    EXPECT_EQ(detail::ButtonsFor(kMB_YesNoCancel), (std::vector<int>{kID_Yes, kID_No, kID_Cancel}));
    EXPECT_EQ(detail::ButtonsFor(kMB_YesNo | kMB_IconStop), (std::vector<int>{kID_Yes, kID_No}));
    EXPECT_EQ(detail::ButtonsFor(kMB_RetryCancel), (std::vector<int>{kID_Retry, kID_Cancel}));
    // CautiousAnswer picks No over Yes, Abort out of Abort, Retry and Ignore, and Ok when Ok is
    // the only button.
    EXPECT_EQ(detail::CautiousAnswer(kMB_YesNo), kID_No);
    EXPECT_EQ(detail::CautiousAnswer(kMB_AbortRetryIgnore), kID_Abort);
    EXPECT_EQ(detail::CautiousAnswer(kMB_Ok), kID_Ok);
}

} // namespace
