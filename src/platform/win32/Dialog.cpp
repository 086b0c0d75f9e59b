/*
 * Shows a Win32 message box, unless a test responder is set, in which case the request goes to
 * that function instead. The responder lives in a global guarded by a mutex and is copied out
 * before each call, so tests can replace it while a box is being answered. When answering through
 * the responder, the calling thread keeps pumping its messages until the answer arrives.
 */
#include "platform/Dialog.h"

#include <memory>
#include <mutex>
#include <thread>

#include "platform/win32/Win32.h"
#include "platform/win32/WindowHandles.h"

namespace plat {

namespace {

std::mutex g_responderLock;
std::function<int(const MessageBoxRequest&)> g_responder;

// Returns a copy so the lock is not held while the responder runs.
std::function<int(const MessageBoxRequest&)> Responder()
{
    std::lock_guard<std::mutex> lock(g_responderLock);
    return g_responder;
}

struct EventCloser
{
    void operator()(HANDLE event) const { CloseHandle(event); }
};

// The responder answers on a thread of its own while this thread keeps dispatching its messages,
// as it would while a real box is open.
int AnswerThroughResponder(const std::function<int(const MessageBoxRequest&)>& responder,
                           const MessageBoxRequest& request)
{
    // Manual-reset event, unsignalled at first; if it cannot be made, the responder runs on this
    // thread without message pumping.
    const std::unique_ptr<void, EventCloser> answered(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!answered)
        return responder(request);
    int answer = 0;
    std::thread answering([&] {
        answer = responder(request);
        SetEvent(answered.get());
    });
    HANDLE event = answered.get();
    // Keeps waiting while the wake-up is caused by queued input, draining every queued message
    // each time; the loop ends once the event is signalled or the wait fails.
    while (MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // The worker captures answer and request by reference, so it must be joined before they go out
    // of scope.
    answering.join();
    return answer;
}

} // namespace

int MessageBox(WindowHandle owner, const std::wstring& text, const std::wstring& caption, uint32_t flags)
{
    if (auto responder = Responder())
        return AnswerThroughResponder(responder, MessageBoxRequest{owner, text, caption, flags});
    return MessageBoxW(ToHwnd(owner), text.c_str(), caption.c_str(), flags);
}

namespace test {
void SetMessageBoxResponder(std::function<int(const MessageBoxRequest&)> responder)
{
    std::lock_guard<std::mutex> lock(g_responderLock);
    g_responder = std::move(responder);
}
} // namespace test

} // namespace plat
