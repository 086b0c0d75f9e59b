/*
 * MessageBox routes each request by thread. On the UI thread a test responder or a drawn window
 * answers it inside a nested message pump. From another thread the request waits until the UI
 * thread has no box open and is run there through CallOnThread, falling back to the responder, a
 * window on the main thread, or stderr. Box carries layout and answer state between LayOut, Paint
 * and BoxProc. CEndable lists each open box so EndMessageBoxes can answer it from outside, and
 * COwnerLock disables the owner and counts open boxes for waiting threads.
 */
#include "platform/Dialog.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/Graphics.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/linux/DialogInternal.h"
#include "platform/linux/WindowInternal.h"

// Message boxes are windows of their own on the UI thread, drawn with the platform's device
// contexts. Without any video device they are written to standard error and answered with the most
// cautious choice their buttons offer.
namespace plat {

using namespace detail;

namespace {
// RegisterBoxClass also accepts an existing class, so every box after the first reuses this
// registration.
constexpr const wchar_t* kBoxClass = L"PlatMessageBox";
constexpr int kMargin = 16;
constexpr int kGap = 8;
constexpr int kIconSize = 32;
// Text wider than this wraps onto more lines, which makes the box taller instead of wider.
constexpr int kMaxTextWidth = 440;
constexpr int kMinButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kBandPadding = 12;
constexpr int kMinWidth = 220;
constexpr Color kTopColor = 0xFFFFFF;
constexpr Color kBandColor = 0xF0F0F0;
constexpr Color kTextColor = 0x1A1A1A;

// Read through Responder() from any thread, so it is guarded by g_responderLock.
std::mutex g_responderLock;
std::function<int(const MessageBoxRequest&)> g_responder;

// Boxes open on the UI thread; a box asked for on another thread waits until none is.
std::mutex g_turnLock;
// g_openBoxes counts boxes open on the UI thread, those answered by a responder included; only
// OpenChanged changes it, and it notifies g_openChanged each time.
std::mutex g_openLock;
std::condition_variable g_openChanged;
int g_openBoxes = 0;
// Kept in opening order, so the last entry is the innermost box.
std::vector<WindowHandle> g_openWindows; // UI thread only

// A box its owner may end; the answer stays 0 until it is ended.
struct EndableBox
{
    // Points at a request in the frame that opened the box; CEndable removes the entry before that
    // frame ends.
    const MessageBoxRequest* request;
    // Points at the CEndable's m_answer, which EndMessageBoxes writes.
    int* endAnswer;
    WindowHandle window; // null while a responder answers
};
// Entries are added and removed by CEndable's scope, so nested boxes form a stack here.
std::vector<EndableBox> g_endable; // UI thread only
std::function<void(const MessageBoxRequest&, int)> g_endedHook;

// Registers a box in g_endable for its lifetime; the answer that EndMessageBoxes writes is read
// back through Answer().
class CEndable
{
public:
    CEndable(const MessageBoxRequest& request, WindowHandle window)
    {
        g_endable.push_back(EndableBox{&request, &m_answer, window});
    }
    ~CEndable()
    {
        // Matches on the address of m_answer, which is distinct for each live CEndable.
        g_endable.erase(std::remove_if(g_endable.begin(), g_endable.end(),
                                       [this](const EndableBox& box) { return box.endAnswer == &m_answer; }),
                        g_endable.end());
    }
    CEndable(const CEndable&) = delete;
    CEndable& operator=(const CEndable&) = delete;
    int Answer() const { return m_answer; }

private:
    int m_answer = 0;
};

// Returns a copy, so the responder runs without holding the lock and a later
// SetMessageBoxResponder does not affect a call in progress.
std::function<int(const MessageBoxRequest&)> Responder()
{
    std::lock_guard<std::mutex> lock(g_responderLock);
    return g_responder;
}

// Prints caption and text as UTF-8 and returns CautiousAnswer for the flags.
int AnswerOnStderr(const std::wstring& text, const std::wstring& caption, uint32_t flags)
{
    std::fprintf(stderr, "[%s] %s\n", WideToUtf8(caption).c_str(), WideToUtf8(text).c_str());
    return CautiousAnswer(flags);
}

// Lives in ShowBoxWindow's frame; its address becomes the create parameter that BoxProc stores as
// window user data.
struct Box
{
    std::wstring text;
    uint32_t flags = 0;
    std::vector<int> buttons;
    std::vector<Rect> buttonRects;
    const ButtonLabels* labels = nullptr;
    std::unique_ptr<CFont> font;
    std::unique_ptr<CFont> iconFont;
    Rect textRect;
    Rect iconRect;
    int bandTop = 0;
    int width = 0;
    int height = 0;
    // Index into buttons and buttonRects, which LayOut keeps the same length.
    size_t focused = 0;
    // Index of the button under a mouse press, or -1 when none.
    int pressed = -1;
    // Stays 0 until the user answers; any nonzero value ends the pump.
    int answer = 0;

    bool Mirrored() const { return (flags & kMB_RtlReading) != 0; }
    bool RightAligned() const { return (flags & (kMB_Right | kMB_RtlReading)) != 0; }
    // Icon bits of the flags, compared against the kMB_Icon constants in PaintIcon; 0 means no
    // icon.
    int IconKind() const { return static_cast<int>(flags & 0xF0); }
};

void OpenChanged(int delta)
{
    std::lock_guard<std::mutex> lock(g_openLock);
    g_openBoxes += delta;
    g_openChanged.notify_all();
}

// DrawText with kDT_CalcRect grows the rect to the text's extent, wrapped at maxWidth, in a
// throwaway memory context. If the context or bitmap cannot be made, an empty size comes back.
Size MeasureText(CFont& font, const std::wstring& text, int maxWidth, unsigned format)
{
    auto dc = CDeviceContext::CreateMemory();
    auto bitmap = CBitmap::CreateDib(1, -1);
    if (!dc || !bitmap)
        return Size{};
    dc->SelectBitmap(bitmap.get());
    dc->SelectFont(&font);
    Rect rect{0, 0, maxWidth, 0};
    dc->DrawText(text, rect, format | kDT_CalcRect);
    return Size{rect.Width(), rect.Height()};
}

// Returns false only when a font cannot be created; ShowBoxWindow then answers on stderr.
bool LayOut(Box& box)
{
    FontDesc desc = StockGuiFont();
    desc.height = -13;
    box.font = CFont::Create(desc);
    desc.height = -22;
    desc.weight = kFW_Bold;
    box.iconFont = CFont::Create(desc);
    if (!box.font || !box.iconFont)
        return false;

    const Size text = MeasureText(*box.font, box.text, kMaxTextWidth, kDT_WordBreak | kDT_NoPrefix);
    int buttonWidth = kMinButtonWidth;
    for (int id : box.buttons) {
        const Size label =
            MeasureText(*box.font, LabelOf(*box.labels, id), 1000, kDT_SingleLine | kDT_NoPrefix);
        // Labels 60 and 70 wide give max(88, 84, 94) = 94, one width shared by every button.
        buttonWidth = std::max(buttonWidth, label.cx + 24);
    }
    const int count = static_cast<int>(box.buttons.size());
    // Three buttons of 94 take 3*94 + 2*8 = 298.
    const int buttonsWidth = count * buttonWidth + (count - 1) * kGap;
    const bool icon = box.IconKind() != 0;
    const int contentWidth = (icon ? kIconSize + kMargin : 0) + text.cx;
    // With an icon and text 300 wide: 32+16+300 = 348, plus margins 380, beating a narrower button
    // row and kMinWidth.
    box.width = std::max({contentWidth + 2 * kMargin, buttonsWidth + 2 * kMargin, kMinWidth});
    // Text 40 high beside a 32 icon gives upper 72 and total height 72 + 26 + 24 = 122.
    const int upper = std::max(icon ? kIconSize : 0, text.cy) + 2 * kMargin;
    box.bandTop = upper;
    box.height = upper + kButtonHeight + 2 * kBandPadding;

    const int iconLeft = box.Mirrored() ? box.width - kMargin - kIconSize : kMargin;
    box.iconRect = icon ? Rect{iconLeft, kMargin, iconLeft + kIconSize, kMargin + kIconSize} : Rect{};
    const int textLeft = icon && !box.Mirrored() ? kMargin + kIconSize + kMargin : kMargin;
    // Mirrored, the icon sits at the right, so the text ends a margin before it.
    const int textRight = icon && box.Mirrored() ? box.width - 2 * kMargin - kIconSize : box.width - kMargin;
    // Text shorter than the icon is centred against it: a height of 14 gives top 16 + 9 = 25.
    const int textTop = kMargin + (icon && text.cy < kIconSize ? (kIconSize - text.cy) / 2 : 0);
    box.textRect = Rect{textLeft, textTop, textRight, textTop + text.cy};

    // Right to left: the first button stands on the left edge's side of the row, mirrored.
    box.buttonRects.clear();
    const int top = box.bandTop + kBandPadding;
    for (int i = 0; i < count; ++i) {
        // Unmirrored, index 0 is leftmost and the last button touches the right margin; with 3
        // buttons of 94, index 0 sits 2*(94+8) = 204 further in.
        const int fromEdge = (count - 1 - i) * (buttonWidth + kGap);
        const int left = box.Mirrored() ? kMargin + fromEdge : box.width - kMargin - buttonWidth - fromEdge;
        box.buttonRects.push_back(Rect{left, top, left + buttonWidth, top + kButtonHeight});
    }
    // Only kMB_DefButton2 moves the initial focus, and only when there is a second button.
    box.focused = (box.flags & kMB_DefButton2) && count > 1 ? 1 : 0;
    return true;
}

// A kind with no table entry draws nothing. Save and Restore undo the clip region, font and
// colours set here.
void PaintIcon(CDeviceContext& dc, const Box& box)
{
    static const struct
    {
        int kind;
        Color fill;
        Color mark;
        const wchar_t* symbol;
    } kIcons[] = {
        {kMB_IconStop, 0xC42B1C, 0xFFFFFF, L"\u2715"},
        {kMB_IconQuestion, 0x1F6FC5, 0xFFFFFF, L"?"},
        {kMB_IconWarning, 0xF2B200, 0x1A1A1A, L"!"},
        {kMB_IconInformation, 0x1F6FC5, 0xFFFFFF, L"i"},
    };
    for (const auto& icon : kIcons) {
        if (icon.kind != box.IconKind())
            continue;
        const Rect& r = box.iconRect;
        dc.Save();
        // One pixel larger than iconRect, with corner ellipses the size of the icon, so the square
        // fill is clipped to a disc.
        CRegion disc = CRegion::RoundRect(r.left, r.top, r.right + 1, r.bottom + 1, kIconSize, kIconSize);
        dc.SelectClipRegion(&disc);
        dc.FillSolidRect(r, icon.fill);
        dc.SelectFont(box.iconFont.get());
        dc.SetBkMode(kBk_Transparent);
        dc.SetTextColor(icon.mark);
        Rect textRect = r;
        dc.DrawText(icon.symbol, textRect, kDT_Center | kDT_VCenter | kDT_SingleLine | kDT_NoPrefix);
        dc.Restore();
    }
}

// Relies on Paint having already selected box.font and a transparent background. The pressed
// button gets a lighter fill, and the focused one a double outline in the accent colour.
void PaintButton(CDeviceContext& dc, const Box& box, size_t index)
{
    const Rect& r = box.buttonRects[index];
    const bool focused = index == box.focused;
    dc.FillSolidRect(r, box.pressed == static_cast<int>(index) ? 0xCCE4F7 : 0xE1E1E1);
    Pen outline;
    outline.rgb = focused ? 0x0078D7 : 0xADADAD;
    dc.DrawRectOutline(r, outline);
    if (focused)
        dc.DrawRectOutline(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, outline);
    Rect label = r;
    dc.SetTextColor(kTextColor);
    dc.DrawText(LabelOf(*box.labels, box.buttons[index]), label,
                kDT_Center | kDT_VCenter | kDT_SingleLine | kDT_NoPrefix);
}

// Fills the upper area and the button band separately, split at bandTop.
void Paint(WindowHandle window, Box& box)
{
    PaintStruct ps;
    CDeviceContext* dc = BeginPaint(window, ps);
    if (!dc)
        return;
    dc->FillSolidRect(Rect{0, 0, box.width, box.bandTop}, kTopColor);
    dc->FillSolidRect(Rect{0, box.bandTop, box.width, box.height}, kBandColor);
    PaintIcon(*dc, box);
    dc->SelectFont(box.font.get());
    dc->SetBkMode(kBk_Transparent);
    dc->SetTextColor(kTextColor);
    Rect text = box.textRect;
    // Text is right-aligned for kMB_Right and for right-to-left reading.
    dc->DrawText(box.text, text, kDT_WordBreak | kDT_NoPrefix | (box.RightAligned() ? kDT_Right : kDT_Left));
    for (size_t i = 0; i < box.buttons.size(); ++i)
        PaintButton(*dc, box, i);
    EndPaint(window, ps);
}

// lParam packs the client x in the low 16 bits and y in the high 16, both signed, so points left
// of or above the window come out negative. Right and bottom edges are excluded.
int ButtonAt(const Box& box, LParam lParam)
{
    const int x = static_cast<int16_t>(lParam & 0xFFFF);
    const int y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    for (size_t i = 0; i < box.buttonRects.size(); ++i) {
        const Rect& r = box.buttonRects[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Arrow keys move in the direction they point, whichever way the row is mirrored.
void MoveFocus(WindowHandle window, Box& box, int step)
{
    const int count = static_cast<int>(box.buttons.size());
    // Adding count keeps the result non-negative: focus 0, step -1, count 3 gives (0 - 1 + 3) % 3
    // = 2.
    box.focused = static_cast<size_t>((static_cast<int>(box.focused) + step + count) % count);
    InvalidateRect(window, nullptr, false);
}

bool HandleKey(WindowHandle window, Box& box, unsigned key)
{
    // Mirrored rows put index 0 at the right, so the Right arrow must step down.
    const int forward = box.Mirrored() ? -1 : 1;
    switch (key) {
    case kVK_Return:
    case kVK_Space:
        // Return and Space answer with the focused button's id.
        box.answer = box.buttons[box.focused];
        return true;
    case kVK_Escape:
        // When CloseAnswer gives 0, Escape is swallowed and the box stays open.
        if (const int answer = CloseAnswer(box.flags))
            box.answer = answer;
        return true;
    case kVK_Tab:
        // Tab follows index order even when mirrored; a negative GetKeyState result is taken as
        // Shift held.
        MoveFocus(window, box, (GetKeyState(kVK_Shift) < 0) ? -1 : 1);
        return true;
    case kVK_Right:
        MoveFocus(window, box, forward);
        return true;
    case kVK_Left:
        MoveFocus(window, box, -forward);
        return true;
    default:
        return false;
    }
}

// The Box pointer is stored at kWM_NcCreate and cleared at kWM_NcDestroy; any message without it
// goes to DefWindowProc.
LResult BoxProc(WindowHandle window, Uint message, WParam wParam, LParam lParam)
{
    if (message == kWM_NcCreate) {
        SetWindowUserData(window, reinterpret_cast<const CreateStruct*>(lParam)->createParam);
        return 1;
    }
    auto* box = static_cast<Box*>(GetWindowUserData(window));
    if (!box)
        return DefWindowProc(window, message, wParam, lParam);
    switch (message) {
    case kWM_Paint:
        Paint(window, *box);
        return 0;
    case kWM_LButtonDown:
        // Pressing a button focuses it and captures the mouse, so the release still arrives if it
        // happens outside the window.
        box->pressed = ButtonAt(*box, lParam);
        if (box->pressed >= 0) {
            box->focused = static_cast<size_t>(box->pressed);
            SetCapture(window);
            InvalidateRect(window, nullptr, false);
        }
        return 0;
    case kWM_LButtonUp: {
        // Clearing pressed first makes the repaint draw the button unpressed.
        const int pressed = std::exchange(box->pressed, -1);
        if (pressed < 0)
            return 0;
        ReleaseCapture();
        InvalidateRect(window, nullptr, false);
        // Releasing over another spot or button answers nothing, so dragging off cancels.
        if (ButtonAt(*box, lParam) == pressed)
            box->answer = box->buttons[static_cast<size_t>(pressed)];
        return 0;
    }
    case kWM_KeyDown:
        // Keys HandleKey does not use are swallowed too.
        HandleKey(window, *box, static_cast<unsigned>(wParam));
        return 0;
    case kWM_Close:
        // As on Windows, a box without Cancel (or a lone OK) cannot be closed by its close button.
        if (const int answer = CloseAnswer(box->flags))
            box->answer = answer;
        return 0;
    case kWM_NcDestroy:
        // Later messages then reach DefWindowProc instead of a Box whose frame has ended.
        SetWindowUserData(window, nullptr);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// Centres on the owner while it is visible and not minimized, otherwise on the work area, then
// clamps into the work area. Owner at left 1800, width 400, box 380 in a 1920-wide area: x = 1810,
// clamped to 1540.
Point BoxPosition(WindowHandle owner, int width, int height)
{
    Rect area{0, 0, 1024, 768};
    GetMonitorWorkArea(owner, area);
    Rect reference = area;
    if (owner && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, reference);
    int x = reference.left + (reference.Width() - width) / 2;
    int y = reference.top + (reference.Height() - height) / 2;
    x = std::max(area.left, std::min(x, area.right - width));
    y = std::max(area.top, std::min(y, area.bottom - height));
    return Point{x, y};
}

// Disables the owner while the box is open; enables and activates it again afterwards.
class COwnerLock
{
public:
    // An owner that is no longer a window is treated as none.
    explicit COwnerLock(WindowHandle owner) : m_owner(IsWindow(owner) ? owner : nullptr)
    {
        // The destructor re-enables the owner only if this call returned false, so an owner that
        // an outer box disabled stays disabled when boxes nest.
        m_wasDisabled = m_owner && EnableWindow(m_owner, false);
        // Counting here means responder-answered boxes also hold back other threads' boxes.
        OpenChanged(1);
    }
    ~COwnerLock()
    {
        if (m_owner && IsWindow(m_owner)) {
            if (!m_wasDisabled)
                EnableWindow(m_owner, true);
            SetActiveWindow(m_owner);
        }
        OpenChanged(-1);
    }
    COwnerLock(const COwnerLock&) = delete;
    COwnerLock& operator=(const COwnerLock&) = delete;

private:
    WindowHandle m_owner;
    bool m_wasDisabled = false;
};

// Pumps the UI thread's messages until done says so; a WM_QUIT seen meanwhile is posted again.
template <typename Done> void PumpUntil(Done done)
{
    // done is checked only between messages, so whatever sets it from outside must post a message
    // to wake GetMessage. Reposting the quit lets the enclosing loop end once the box returns.
    bool quit = false;
    int quitCode = 0;
    Msg msg;
    while (!done()) {
        if (!GetMessage(msg, nullptr, 0, 0)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    if (quit)
        PostQuitMessage(quitCode);
}

// Counts as an open box and can be ended like a window, while a helper thread waits for the
// responder.
int AnswerThroughResponder(const std::function<int(const MessageBoxRequest&)>& responder,
                           const MessageBoxRequest& request)
{
    COwnerLock ownerLock(request.owner);
    CEndable endable(request, nullptr);
    // Atomic because the helper writes it while the pump reads it; answer itself is read only
    // after join.
    std::atomic<bool> answered{false};
    int answer = 0;
    const uint32_t uiThread = GetCurrentThreadId();
    // The responder answers on a thread of its own so this thread's timers and messages go on.
    std::thread helper([&] {
        answer = responder(request);
        answered = true;
        // The null message wakes GetMessage so the pump rechecks its condition.
        PostThreadMessage(uiThread, kWM_Null, 0, 0);
    });
    PumpUntil([&] { return answered.load() || endable.Answer() != 0; });
    // Even when EndMessageBoxes ended the box first, this still waits for the responder to return.
    helper.join(); // after a WM_QUIT the answer is awaited without dispatching anything more
    // An answer from EndMessageBoxes wins over the responder's.
    return endable.Answer() != 0 ? endable.Answer() : answer;
}

bool RegisterBoxClass()
{
    WindowClass boxClass;
    boxClass.name = kBoxClass;
    boxClass.proc = BoxProc;
    const int result = RegisterClass(boxClass);
    return result == kError_ClassRegistered || result == kError_ClassAlreadyExists;
}

// Lays out the box, creates its window centred on the owner, and pumps messages until it is
// answered, ended or destroyed. Any setup failure answers on stderr instead.
int ShowBoxWindow(const MessageBoxRequest& request)
{
    Box box;
    box.text = request.text;
    box.flags = request.flags;
    box.buttons = ButtonsFor(request.flags);
    box.labels = &LabelsFor(GetUserDefaultUILanguage());
    if (!RegisterBoxClass() || !LayOut(box))
        return AnswerOnStderr(request.text, request.caption, request.flags);
    const WindowHandle owner = IsWindow(request.owner) ? request.owner : nullptr;
    const Point at = BoxPosition(owner, box.width, box.height);
    // Declared before the window exists, so the owner stays disabled until after DestroyWindow and
    // the removal from g_endable.
    COwnerLock ownerLock(owner);
    WindowHandle window =
        CreateWindowEx(kWS_Ex_Topmost, kBoxClass, request.caption, kWS_Popup | kWS_Caption | kWS_SysMenu,
                       at.x, at.y, box.width, box.height, owner, 0, &box);
    if (!window)
        return AnswerOnStderr(request.text, request.caption, request.flags);
    g_openWindows.push_back(window);
    CEndable endable(request, window);
    ShowWindow(window, kSW_ShowNormal);
    if (request.flags & kMB_SetForeground)
        SetForegroundWindow(window);
    else
        SetActiveWindow(window);
    // A window destroyed elsewhere also ends the pump, with no answer set.
    PumpUntil([&] { return box.answer != 0 || endable.Answer() != 0 || !IsWindow(window); });
    g_openWindows.erase(std::remove(g_openWindows.begin(), g_openWindows.end(), window), g_openWindows.end());
    DestroyWindow(window);
    if (endable.Answer() != 0)
        return endable.Answer();
    // Destroyed without any answer, the box returns CautiousAnswer.
    return box.answer != 0 ? box.answer : CautiousAnswer(request.flags);
}

// On the UI thread (or the main thread before any window exists).
int MessageBoxHere(const MessageBoxRequest& request)
{
    if (auto responder = Responder())
        return AnswerThroughResponder(responder, request);
    return ShowBoxWindow(request);
}

// Treats the thread whose id equals the process id as the main thread.
bool IsMainThread()
{
    return static_cast<uint32_t>(getpid()) == GetCurrentThreadId();
}
} // namespace

// Builds the request and answers it on the UI thread if called there, otherwise by the route taken
// below.
int MessageBox(WindowHandle owner, const std::wstring& text, const std::wstring& caption, uint32_t flags)
{
    const MessageBoxRequest request{owner, text, caption, flags};
    if (IsUiThread())
        return MessageBoxHere(request);

    const std::shared_ptr<ThreadQueue> ui = UiQueue();
    if (ui) {
        // Another thread's box: one at a time, after the UI thread's own boxes, answered there.
        std::lock_guard<std::mutex> turn(g_turnLock);
        {
            std::unique_lock<std::mutex> lock(g_openLock);
            g_openChanged.wait(lock, [] { return g_openBoxes == 0; });
        }
        LResult answer = 0;
        // If the call cannot be run on the UI thread, control falls through to the responder or
        // stderr.
        if (CallOnThread(
                ui, [&] { return static_cast<LResult>(MessageBoxHere(request)); }, answer))
            return static_cast<int>(answer);
    }
    // With no UI queue, or when the call failed, the responder runs on this calling thread.
    if (auto responder = Responder())
        return responder(request);
    // Only the main thread may become the UI thread; a worker without one writes the box out.
    if (!ui && IsMainThread() && EnsureVideo())
        return ShowBoxWindow(request);
    return AnswerOnStderr(text, caption, flags);
}

// Works only on the UI thread, and an answer of 0 is ignored because 0 means unanswered. Every box
// with exactly this owner, a null owner included, that is not already ended gets the answer; the
// count is returned.
int EndMessageBoxes(WindowHandle owner, int answer)
{
    if (!IsUiThread() || answer == 0)
        return 0;
    int ended = 0;
    for (const EndableBox& box : g_endable) {
        if (box.request->owner != owner || *box.endAnswer != 0)
            continue;
        *box.endAnswer = answer;
        ++ended;
        // Gone from the screen at once, even while a box opened after it still holds the thread.
        if (box.window)
            ShowWindow(box.window, kSW_Hide);
        if (g_endedHook)
            g_endedHook(*box.request, answer);
    }
    // Wakes the pump of the innermost box; the outer ones see their answer when it returns.
    if (ended)
        PostThreadMessage(GetCurrentThreadId(), kWM_Null, 0, 0);
    return ended;
}

namespace test {
// Called on the UI thread from EndMessageBoxes for each box it ends.
void SetMessageBoxEndedHook(std::function<void(const MessageBoxRequest&, int answer)> hook)
{
    g_endedHook = std::move(hook);
}

void SetMessageBoxResponder(std::function<int(const MessageBoxRequest&)> responder)
{
    std::lock_guard<std::mutex> lock(g_responderLock);
    g_responder = std::move(responder);
}

// Returns the innermost box window, or null when none is open.
WindowHandle OpenMessageBox()
{
    return g_openWindows.empty() ? nullptr : g_openWindows.back();
}
} // namespace test

} // namespace plat
