/*
 * The native editor behind CEditUI. CEditBufferUI holds the text, the selection as anchor and
 * caret, and one undo snapshot, and it applies edits under read-only, digits-only and length-limit
 * rules. CEditWnd is a child window that turns keyboard, IME and mouse messages into buffer
 * operations. It is drawn by PaintInto during the owner's paint pass. After each change, Update
 * scrolls the caret into view, moves the system caret and IME area, and invalidates the owner;
 * NotifyChange copies the text into the owner and raises "textchanged". The window deletes itself
 * in OnWindowGone, and a weakly held Liveness object tells re-entrant callers whether that already
 * happened.
 */
#include "ui/control/EditWnd.h"

#include <algorithm>
#include <cwctype>
#include <optional>
#include <utility>

#include "platform/TextInput.h"
#include "ui/control/Edit.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"

namespace SkinUI {

namespace {
// The platform's own colours of an edit box.
constexpr ColorUI kWindowColor = 0xFFFFFFFF;
constexpr ColorUI kWindowTextColor = 0xFF000000;
constexpr ColorUI kGrayTextColor = 0xFF6D6D6D;
constexpr ColorUI kHighlightColor = 0xFF0078D7;
constexpr ColorUI kHighlightTextColor = 0xFFFFFFFF;

// Posted to itself after lending the keyboard to the skinned window: closes unless it came back.
constexpr plat::Uint kWM_CheckFocus = plat::kWM_User + 0x101;

// Letter keys are given as offsets from kVK_A; each one acts only with Ctrl held.
constexpr unsigned kKeyA = plat::kVK_A;
constexpr unsigned kKeyC = plat::kVK_A + 2;
constexpr unsigned kKeyV = plat::kVK_A + 21;
constexpr unsigned kKeyX = plat::kVK_A + 23;
constexpr unsigned kKeyZ = plat::kVK_A + 25;

bool IsControlCharacter(wchar_t ch)
{
    // Characters below 0x20 and DEL count as control characters. Both HandleChar and InsertText
    // drop them.
    return ch < 0x20 || ch == 0x7F;
}

bool KeyDown(unsigned key)
{
    // A negative key state means the key is down.
    return plat::GetKeyState(key) < 0;
}

int LowX(plat::LParam lParam)
{
    // Sign-extends the low 16 bits, so a point left of the window during a captured drag stays
    // negative: 0xFFFD reads as -3.
    return static_cast<int16_t>(static_cast<uint32_t>(lParam) & 0xFFFF);
}

int FontHeightOf(plat::CFont* font)
{
    return font != nullptr ? font->Metrics().height : 0;
}
} // namespace

// ---- CEditBufferUI ----------------------------------------------------------------------------------

void CEditBufferUI::SetText(std::wstring_view text)
{
    // Replacing the text puts the selection at 0, drops the undo step and ends any typing run, so
    // text set this way cannot be undone.
    m_text.assign(text);
    m_anchor = 0;
    m_caret = 0;
    m_undo.reset();
    m_typingRun = false;
}

void CEditBufferUI::SetSelection(int anchor, int caret)
{
    // Both ends are clamped: with length 5, SetSelection(-2, 9) gives anchor 0 and caret 5. It
    // also ends the typing run, so the next typed character starts a new undo step.
    m_anchor = std::clamp(anchor, 0, Length());
    m_caret = std::clamp(caret, 0, Length());
    m_typingRun = false;
}

std::wstring CEditBufferUI::SelectedText() const
{
    return m_text.substr(static_cast<size_t>(SelectionStart()),
                         static_cast<size_t>(SelectionEnd() - SelectionStart()));
}

void CEditBufferUI::MoveCaret(int position, bool extend)
{
    // Extending keeps the anchor. With anchor 2 and caret 2, MoveCaret(5, true) selects 2..5,
    // while MoveCaret(5, false) gives an empty selection at 5.
    const int caret = std::clamp(position, 0, Length());
    SetSelection(extend ? m_anchor : caret, caret);
}

int CEditBufferUI::WordLeft(int position) const
{
    // Skips blanks leftward, then the word before them. In "ab  cd", from 4 (the start of "cd") it
    // passes 3 and 2, then "ab", and returns 0.
    int p = std::clamp(position, 0, Length());
    while (p > 0 && std::iswspace(m_text[static_cast<size_t>(p - 1)]))
        --p;
    while (p > 0 && !std::iswspace(m_text[static_cast<size_t>(p - 1)]))
        --p;
    return p;
}

int CEditBufferUI::WordRight(int position) const
{
    // Skips the rest of the current word, then the blanks after it. In "ab  cd", from 0 it returns
    // 4, the start of "cd".
    int p = std::clamp(position, 0, Length());
    while (p < Length() && !std::iswspace(m_text[static_cast<size_t>(p)]))
        ++p;
    while (p < Length() && std::iswspace(m_text[static_cast<size_t>(p)]))
        ++p;
    return p;
}

void CEditBufferUI::SelectWordAt(int position)
{
    const auto blank = [this](int i) { return std::iswspace(m_text[static_cast<size_t>(i)]) != 0; };
    int start = std::clamp(position, 0, Length());
    int end = start;
    // On blanks the run of blanks is the word, as in the platform's own edit boxes.
    const bool onBlank = start < Length() ? blank(start) : (start > 0 && blank(start - 1));
    while (start > 0 && blank(start - 1) == onBlank)
        --start;
    while (end < Length() && blank(end) == onBlank)
        ++end;
    SetSelection(start, end);
}

bool CEditBufferUI::InsertText(std::wstring_view text)
{
    if (m_readOnly)
        return false;
    std::wstring accepted;
    for (wchar_t ch : text) {
        // In digits-only mode, anything outside '0'..'9' is dropped as well, so a paste such as
        // "1a2" inserts "12".
        if (IsControlCharacter(ch) || (m_numberOnly && (ch < L'0' || ch > L'9')))
            continue;
        accepted.push_back(ch);
    }
    const int start = SelectionStart();
    const int selected = SelectionEnd() - start;
    if (m_limit != 0) {
        // Room counts the selection as freed. With limit 10, length 8 and 2 selected, room is 4,
        // so 6 accepted characters are cut to 4. With no room, or nothing left after filtering,
        // the buffer is unchanged and the result is false.
        const long long room = static_cast<long long>(m_limit) - (Length() - selected);
        if (room <= 0)
            return false;
        if (static_cast<long long>(accepted.size()) > room)
            accepted.resize(static_cast<size_t>(room));
    }
    if (accepted.empty())
        return false;
    // Leaves the undo step alone; the public callers record it.
    m_text.replace(static_cast<size_t>(start), static_cast<size_t>(selected), accepted);
    m_anchor = m_caret = start + static_cast<int>(accepted.size());
    return true;
}

bool CEditBufferUI::EraseRange(int start, int end)
{
    if (m_readOnly || start >= end)
        return false;
    // Callers pass a range inside the text; only an empty or reversed range is refused here.
    m_text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    m_anchor = m_caret = start;
    return true;
}

CEditBufferUI::Snapshot CEditBufferUI::Take() const
{
    return Snapshot{m_text, m_anchor, m_caret};
}

void CEditBufferUI::Remember(Snapshot before, bool typing)
{
    // Within a typing run the first snapshot is kept, so typing "a", "b", "c" keeps the state
    // before "a", and one Undo removes all three. Any other edit replaces the snapshot.
    if (!(typing && m_typingRun && m_undo))
        m_undo = std::move(before);
    m_typingRun = typing;
}

bool CEditBufferUI::Insert(std::wstring_view text)
{
    Snapshot before = Take();
    if (!InsertText(text))
        return false;
    Remember(std::move(before), false);
    return true;
}

bool CEditBufferUI::Type(wchar_t ch)
{
    Snapshot before = Take();
    // Typing over a selection starts a new run, so that undo brings the selection back.
    const bool continues = !HasSelection();
    if (!InsertText(std::wstring_view(&ch, 1)))
        return false;
    // Typing over a selection ends the run before Remember, which then stores the state that still
    // has the selection.
    if (!continues)
        m_typingRun = false;
    Remember(std::move(before), true);
    return true;
}

bool CEditBufferUI::DeleteSelection()
{
    Snapshot before = Take();
    if (!EraseRange(SelectionStart(), SelectionEnd()))
        return false;
    Remember(std::move(before), false);
    return true;
}

bool CEditBufferUI::DeleteBackward()
{
    if (HasSelection())
        return DeleteSelection();
    Snapshot before = Take();
    // At the start of the text there is nothing to erase, and no undo step is recorded.
    if (m_caret == 0 || !EraseRange(m_caret - 1, m_caret))
        return false;
    Remember(std::move(before), false);
    return true;
}

bool CEditBufferUI::DeleteForward()
{
    if (HasSelection())
        return DeleteSelection();
    Snapshot before = Take();
    if (m_caret >= Length() || !EraseRange(m_caret, m_caret + 1))
        return false;
    Remember(std::move(before), false);
    return true;
}

bool CEditBufferUI::Undo()
{
    if (m_readOnly || !m_undo)
        return false;
    Snapshot current = Take();
    m_text = std::move(m_undo->text);
    m_anchor = m_undo->anchor;
    m_caret = m_undo->caret;
    // The current state becomes the undo step, so a second Undo redoes the first. Read-only mode
    // refuses both.
    m_undo = std::move(current);
    m_typingRun = false;
    return true;
}

// ---- CEditWnd: life ---------------------------------------------------------------------------------

CEditWnd::CEditWnd()
    : m_measureDc(plat::CDeviceContext::CreateMemory()), m_liveness(std::make_shared<Liveness>())
{}

CEditWnd::~CEditWnd() = default;

bool CEditWnd::Init(CEditUI* owner)
{
    m_owner = owner;
    CWindowManagerUI* manager = owner->GetManager();
    const std::weak_ptr<Liveness> alive = m_liveness;

    // The style is built from child and auto-scroll, the owner's extra styles, the alignment
    // (centre wins over right) and password mode.
    uint32_t style = uint32_t{plat::kWS_Child} | uint32_t{kES_AutoHScroll} | owner->GetWindowStyles();
    const unsigned textStyle = owner->GetTextStyle();
    if (textStyle & plat::kDT_Center)
        style |= kES_Center;
    else if (textStyle & plat::kDT_Right)
        style |= kES_Right;
    if (owner->IsPasswordMode())
        style |= kES_Password;
    m_styles = style;

    const RectUI pos = CalcPos();
    if (CreateNativeInRect(manager->GetWindowHandle(), L"", style, 0, pos, 0) == nullptr) {
        // A failed creation may already have run OnWindowGone and deleted this object; the weak
        // pointer tells, and only otherwise is the owner told and this deleted here.
        if (alive.expired())
            return false;
        owner->EditWindowGone(this);
        delete this;
        return false;
    }
    const plat::WindowHandle window = GetHWND();

    // All of this runs while m_initialized is false, so the NotifyChange inside SetEditText
    // returns early, and the starting text raises no "textchanged".
    SetEditFont(manager->FontById(owner->GetFont()));
    LimitText(owner->GetMaxChar());
    if (owner->IsPasswordMode())
        SetPasswordChar(owner->GetPasswordChar());
    SetNumberOnly((style & kES_Number) != 0);
    SetEditText(owner->GetText().View());
    SetModify(false);
    SetMargins(0, 0);
    plat::EnableWindow(window, owner->IsEnabled());
    SetReadOnly(owner->IsReadOnly());

    ShowNative(true, false);
    plat::SetFocus(window);
    // Taking the focus runs the skinned window's handlers, which may move the focus on and close us.
    if (alive.expired() || !plat::IsWindow(window))
        return false;
    // Selects everything. On empty text the end of 1 is clamped to 0.
    if (owner->IsAutoSelAll())
        SetSel(0, std::max(GetTextLength(), 1));
    else
        SetSel(GetTextLength(), GetTextLength());
    // From here on, NotifyChange reports changes to the owner.
    m_initialized = true;
    owner->Invalidate();
    return true;
}

void CEditWnd::OnWindowGone(plat::WindowHandle window)
{
    if (m_caretCreated) {
        plat::DestroyCaret();
        m_caretCreated = false;
    }
    plat::StopTextInput(window);
    // The owner pointer is taken and cleared before any callback runs. After the delete, no member
    // may be touched.
    CEditUI* owner = std::exchange(m_owner, nullptr);
    if (owner != nullptr) {
        owner->Invalidate();
        if (CWindowManagerUI* manager = owner->GetManager())
            manager->RemoveHostedWindow(window);
        owner->EditWindowGone(this);
    }
    delete this;
}

RectUI CEditWnd::CalcPos() const
{
    if (m_owner == nullptr)
        return {};
    RectUI pos = m_owner->GetRect();
    const RectUI& padding = m_owner->GetTextPadding();
    pos.left += padding.left;
    pos.top += padding.top;
    pos.right -= padding.right;
    pos.bottom -= padding.bottom;
    CWindowManagerUI* manager = m_owner->GetManager();
    FontRecord* record = manager != nullptr ? manager->FontRecordById(m_owner->GetFont()) : nullptr;
    int fontHeight = 0;
    if (record != nullptr)
        fontHeight = record->metrics.height > 0 ? record->metrics.height : FontHeightOf(record->handle.get());
    // The window is a font-high strip centred in the padded rect. A padded height of 24 with a
    // 16-pixel font moves the top down by 4 and sets the height to 16.
    if (fontHeight < pos.GetHeight()) {
        pos.top += (pos.GetHeight() - fontHeight) / 2;
        pos.bottom = pos.top + fontHeight;
    }
    for (CControlUI* parent = m_owner->GetParent(); parent != nullptr; parent = parent->GetParent()) {
        RectUI clipped;
        // Each ancestor's client rect clips the strip. A hidden ancestor or no overlap yields an
        // empty rect, which Reposition turns into a hidden window.
        if (!parent->IsVisible() || !clipped.Intersect(pos, parent->GetClientRect()))
            return {};
        pos = clipped;
    }
    return pos;
}

void CEditWnd::Reposition()
{
    const plat::WindowHandle window = GetHWND();
    if (window == nullptr)
        return;
    const RectUI pos = CalcPos();
    if (pos.IsEmpty()) {
        plat::ShowWindow(window, plat::kSW_Hide);
    } else {
        plat::SetWindowPos(window, nullptr, pos.left, pos.top, pos.GetWidth(), pos.GetHeight(),
                           plat::kSWP_NoZOrder | plat::kSWP_NoActivate);
        plat::ShowWindow(window, plat::kSW_ShowNoActivate);
    }
    // Runs after the move so that scroll and caret follow the new width.
    Update();
}

// ---- CEditWnd: messages -----------------------------------------------------------------------------

plat::LResult CEditWnd::OnMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam)
{
    switch (message) {
    case plat::kWM_Create:
        // Registers this window with the manager as hosted by the owner. m_owner is already set
        // because Init assigns it before creating the window.
        if (m_owner != nullptr && m_owner->GetManager() != nullptr)
            m_owner->GetManager()->AddHostedWindow(m_owner, GetHWND());
        return 0;
    case plat::kWM_KeyDown:
        // Return never reaches the buffer; it only raises "return" on the owner.
        if (wParam == plat::kVK_Return) {
            if (m_owner != nullptr && m_owner->GetManager() != nullptr)
                m_owner->GetManager()->RaiseNotification(m_owner, L"return");
            return 0;
        }
        if (HandleKeyDown(static_cast<unsigned>(wParam)))
            return 0;
        // Keys HandleKeyDown does not take fall through to the base window.
        break;
    case plat::kWM_Char:
        HandleChar(static_cast<wchar_t>(wParam));
        return 0;
    case plat::kWM_ImeComposition:
        HandleComposition();
        return 0;
    case plat::kWM_LButtonDown:
        HandleButtonDown(wParam, lParam);
        return 0;
    case plat::kWM_LButtonDblClk:
        // A double-click selects the word or run of blanks under the pointer, as SelectWordAt
        // defines it.
        m_buffer.SelectWordAt(IndexAtPoint(LowX(lParam)));
        Update();
        return 0;
    case plat::kWM_MouseMove:
        if (m_dragging)
            HandleMouseMove(lParam);
        return 0;
    case plat::kWM_LButtonUp:
        if (m_dragging) {
            m_dragging = false;
            plat::ReleaseCapture();
        }
        return 0;
    case plat::kWM_CaptureChanged:
        // Losing capture by any means ends the drag, so later moves stop extending the selection.
        m_dragging = false;
        return 0;
    case plat::kWM_SetFocus:
        HandleSetFocus();
        return 0;
    case plat::kWM_KillFocus:
        HandleKillFocus(wParam);
        return 0;
    case kWM_CheckFocus:
        CloseUnlessFocused();
        return 0;
    default:
        break;
    }
    return CWindowWnd::OnMessage(message, wParam, lParam);
}

bool CEditWnd::HandleKeyDown(unsigned key)
{
    const bool shift = KeyDown(plat::kVK_Shift);
    const bool ctrl = KeyDown(plat::kVK_Control);
    const int caret = m_buffer.Caret();
    bool changed = false;
    switch (key) {
    case plat::kVK_Left:
        // Without modifiers, an arrow collapses a selection to its near edge instead of moving.
        // With Shift, the caret moves and the anchor stays.
        if (!shift && !ctrl && m_buffer.HasSelection())
            m_buffer.MoveCaret(m_buffer.SelectionStart(), false);
        else
            m_buffer.MoveCaret(ctrl ? m_buffer.WordLeft(caret) : caret - 1, shift);
        break;
    case plat::kVK_Right:
        if (!shift && !ctrl && m_buffer.HasSelection())
            m_buffer.MoveCaret(m_buffer.SelectionEnd(), false);
        else
            m_buffer.MoveCaret(ctrl ? m_buffer.WordRight(caret) : caret + 1, shift);
        break;
    case plat::kVK_Home:
        m_buffer.MoveCaret(0, shift);
        break;
    case plat::kVK_End:
        m_buffer.MoveCaret(m_buffer.Length(), shift);
        break;
    case plat::kVK_Back:
        // Ctrl+Backspace first selects back to the previous word start and then deletes that
        // selection. In read-only mode the selection is left as it was.
        if (ctrl && !m_buffer.HasSelection() && !m_buffer.IsReadOnly())
            m_buffer.SetSelection(caret, m_buffer.WordLeft(caret));
        changed = m_buffer.DeleteBackward();
        break;
    case plat::kVK_Delete:
        // Shift+Delete cuts; Ctrl+Insert copies and Shift+Insert pastes. Insert is eaten even with
        // neither modifier.
        if (shift) {
            Cut();
            return true;
        }
        changed = m_buffer.DeleteForward();
        break;
    case plat::kVK_Insert:
        if (ctrl)
            Copy();
        else if (shift)
            Paste();
        return true;
    case kKeyA:
        if (!ctrl)
            return false;
        m_buffer.SetSelection(0, m_buffer.Length());
        break;
    case kKeyZ:
        if (!ctrl)
            return false;
        changed = m_buffer.Undo();
        break;
    case kKeyC:
        if (!ctrl)
            return false;
        Copy();
        return true;
    case kKeyX:
        if (!ctrl)
            return false;
        Cut();
        return true;
    case kKeyV:
        if (!ctrl)
            return false;
        Paste();
        return true;
    default:
        return false;
    }
    // Navigation also ends here and returns true. Only real edits mark the field modified and
    // notify.
    if (changed)
        m_modified = true;
    Update();
    if (changed)
        NotifyChange();
    return true;
}

void CEditWnd::HandleChar(wchar_t ch)
{
    // Control characters come from keys handled on key-down (Backspace, Return, Tab, Escape).
    if (IsControlCharacter(ch))
        return;
    // Ctrl without Alt types nothing, but AltGr characters, which report Ctrl and Alt together,
    // still type.
    if (KeyDown(plat::kVK_Control) && !KeyDown(plat::kVK_Menu))
        return;
    if (!m_buffer.Type(ch))
        return;
    m_modified = true;
    Update();
    NotifyChange();
}

void CEditWnd::HandleComposition()
{
    if (m_buffer.IsReadOnly()) {
        m_composition.clear();
        return;
    }
    const plat::Composition composition = plat::GetComposition();
    // The composition string is kept out of the buffer. DisplayText shows it at the selection
    // start until it is cleared.
    m_composition = composition.text;
    m_compositionCursor = composition.cursor;
    Update();
}

void CEditWnd::HandleButtonDown(plat::WParam wParam, plat::LParam lParam)
{
    const bool extend = (wParam & plat::kMK_Shift) != 0;
    // Shift extends from the current anchor instead of starting a new selection.
    m_buffer.MoveCaret(IndexAtPoint(LowX(lParam)), extend);
    // A right-button press places the caret too, but only the left button drags a selection.
    if (wParam & plat::kMK_LButton) {
        m_dragging = true;
        plat::SetCapture(GetHWND());
    }
    Update();
}

void CEditWnd::HandleMouseMove(plat::LParam lParam)
{
    m_buffer.MoveCaret(IndexAtPoint(LowX(lParam)), true);
    Update();
}

void CEditWnd::HandleSetFocus()
{
    const plat::WindowHandle host = HostWindow();
    // The caret belongs to the host window, whose DC the text is painted into. Its height is the
    // font height, kept within 1 and the window height.
    const int height = std::max(1, std::min(FontHeightOf(m_font), WindowRect().GetHeight()));
    if (host != nullptr && plat::CreateCaret(host, 1, height)) {
        m_caretCreated = true;
        m_caretShown = false;
    }
    const RectUI rect = WindowRect();
    // The IME area is given in this window's own coordinates.
    m_textInputStarted = plat::StartTextInput(GetHWND(), plat::Rect{0, 0, 1, std::max(rect.GetHeight(), 1)});
    Update();
}

bool CEditWnd::PointerOverOwner() const
{
    plat::Point point;
    // The cursor is mapped from screen to host client coordinates before being tested against the
    // owner's rect.
    if (m_owner == nullptr || !plat::GetCursorPos(point) || !plat::ScreenToClient(HostWindow(), point))
        return false;
    return m_owner->GetRect().Contains(PointUI{point.x, point.y});
}

void CEditWnd::TakeFocusBack()
{
    // Acts only while the focus is lent; otherwise the editor already holds the focus or is being
    // closed.
    if (!m_focusLent)
        return;
    m_focusLent = false;
    plat::SetFocus(GetHWND());
}

void CEditWnd::CloseUnlessFocused()
{
    m_focusLent = false;
    const plat::WindowHandle window = GetHWND();
    if (window == nullptr || plat::GetFocus() == window)
        return;
    // The current focus holder stands in as the window that gains focus, so CloseForFocusLoss can
    // decide whether to tell the host.
    CloseForFocusLoss(reinterpret_cast<plat::WParam>(plat::GetFocus()));
}

void CEditWnd::HandleKillFocus(plat::WParam wParam)
{
    const plat::WindowHandle gaining = reinterpret_cast<plat::WindowHandle>(wParam);
    // Every press makes the skinned window take the keyboard, a press on the field too: the field's
    // press handling gives it back, and a check closes the editor if nothing does.
    if (!m_focusLent && gaining != nullptr && gaining == HostWindow() && PointerOverOwner()) {
        m_focusLent = true;
        plat::PostMessage(GetHWND(), kWM_CheckFocus, 0, 0);
        return;
    }
    CloseForFocusLoss(wParam);
}

void CEditWnd::CloseForFocusLoss(plat::WParam wParam)
{
    m_focusLent = false;
    if (m_caretCreated) {
        plat::DestroyCaret();
        m_caretCreated = false;
        m_caretShown = false;
    }
    const plat::WindowHandle window = GetHWND();
    plat::StopTextInput(window);
    m_textInputStarted = false;
    const plat::WindowHandle host = HostWindow();
    const auto gaining = reinterpret_cast<plat::WindowHandle>(wParam);
    const std::weak_ptr<Liveness> alive = m_liveness;
    // The skinned window's manager must drop its own focus when another window takes it.
    if (host != nullptr && gaining != host)
        plat::SendMessage(host, plat::kWM_KillFocus, wParam, 0);
    // The host's kill-focus handling can itself close this editor, so the window is destroyed here
    // only if this object still exists. Destruction ends in OnWindowGone, which deletes it.
    if (!alive.expired())
        plat::DestroyWindow(window);
}

// ---- CEditWnd: editing operations -------------------------------------------------------------------

void CEditWnd::SetEditFont(plat::CFont* font)
{
    m_font = font;
    if (m_measureDc)
        m_measureDc->SelectFont(font);
    Update();
}

void CEditWnd::SetPasswordChar(wchar_t ch)
{
    m_passwordChar = ch;
    // A character of 0 turns masking off.
    if (ch != 0)
        m_styles |= kES_Password;
    else
        m_styles &= ~static_cast<uint32_t>(kES_Password);
    Update();
}

void CEditWnd::SetEditText(std::wstring_view text)
{
    m_buffer.SetText(text);
    // A pending composition would sit at a selection that no longer exists, so it is dropped.
    m_composition.clear();
    Update();
    NotifyChange();
}

void CEditWnd::SetMargins(int left, int right)
{
    // Negative margins are taken as 0.
    m_marginLeft = std::max(left, 0);
    m_marginRight = std::max(right, 0);
    Update();
}

void CEditWnd::SetReadOnly(bool readOnly)
{
    m_buffer.SetReadOnly(readOnly);
    if (readOnly)
        m_composition.clear();
    Update();
}

void CEditWnd::SetSel(int start, int end)
{
    // A start of -1 collapses the selection at the caret. An end of -1 means the end of the text,
    // so SetSel(2, -1) on "hello" selects 2..5.
    if (start == -1) {
        m_buffer.MoveCaret(m_buffer.Caret(), false);
    } else {
        if (end == -1)
            end = m_buffer.Length();
        m_buffer.SetSelection(start, end);
    }
    Update();
}

void CEditWnd::Copy()
{
    // A password never leaves the field.
    if ((m_styles & kES_Password) || !m_buffer.HasSelection())
        return;
    plat::SetClipboardText(m_buffer.SelectedText());
}

void CEditWnd::Cut()
{
    if ((m_styles & kES_Password) || m_buffer.IsReadOnly() || !m_buffer.HasSelection())
        return;
    Copy();
    // Copy runs first, so the text reaches the clipboard even though the deletion step can still
    // refuse.
    if (!m_buffer.DeleteSelection())
        return;
    m_modified = true;
    Update();
    NotifyChange();
}

void CEditWnd::Paste()
{
    if (m_buffer.IsReadOnly())
        return;
    std::wstring text = plat::GetClipboardText();
    // One line fits a single-line field: the rest of a pasted block is left out.
    const size_t lineEnd = text.find_first_of(L"\r\n");
    // With "12\r\n34" on the clipboard, "12" is inserted, and then only as far as the filters and
    // the limit allow.
    if (lineEnd != std::wstring::npos)
        text.resize(lineEnd);
    if (!m_buffer.Insert(text))
        return;
    m_modified = true;
    Update();
    NotifyChange();
}

bool CEditWnd::NotifyChange()
{
    // Before Init finishes, or once detached, there is nothing to notify; the result still counts
    // as alive.
    if (!m_initialized || m_owner == nullptr)
        return true;
    CEditUI* owner = m_owner;
    owner->TakeEditText(CStringUI(std::wstring_view(m_buffer.Text())));
    owner->Invalidate();
    const std::weak_ptr<Liveness> alive = m_liveness;
    if (CWindowManagerUI* manager = owner->GetManager())
        manager->RaiseNotification(owner, L"textchanged");
    // False means a "textchanged" handler destroyed this editor.
    return !alive.expired();
}

// ---- CEditWnd: geometry and drawing -----------------------------------------------------------------

plat::WindowHandle CEditWnd::HostWindow() const
{
    // The host is the native parent window.
    return GetHWND() != nullptr ? plat::GetParent(GetHWND()) : nullptr;
}

RectUI CEditWnd::WindowRect() const
{
    plat::Rect rect;
    if (GetHWND() == nullptr || !plat::GetWindowRect(GetHWND(), rect))
        return {};
    // The window rectangle is in screen coordinates; the owner paints in the host's client ones.
    plat::Point topLeft{rect.left, rect.top};
    if (!plat::ScreenToClient(HostWindow(), topLeft))
        return {};
    return RectUI{topLeft.x, topLeft.y, topLeft.x + rect.Width(), topLeft.y + rect.Height()};
}

std::wstring CEditWnd::DisplayText() const
{
    std::wstring shown = m_buffer.Text();
    // Masking replaces every buffer unit, but the composition inserted next is shown as typed.
    if (m_styles & kES_Password)
        shown.assign(shown.size(), m_passwordChar);
    if (!m_composition.empty())
        shown.insert(static_cast<size_t>(m_buffer.SelectionStart()), m_composition);
    return shown;
}

int CEditWnd::DisplayCaret() const
{
    if (!m_composition.empty())
        return m_buffer.SelectionStart() + m_compositionCursor;
    return m_buffer.Caret();
}

std::vector<int> CEditWnd::CaretPositions(std::wstring_view text) const
{
    // Entry 0 is the left edge, and each later entry is the x after one more character, so back()
    // is the total width. If the DC reports too few entries, the last one repeats: "ab" at widths
    // 7 and 6 gives {0, 7, 13}.
    std::vector<int> positions{0};
    if (!m_measureDc || text.empty())
        return positions;
    const std::vector<int> after = m_measureDc->GetTextCaretPositions(text);
    positions.insert(positions.end(), after.begin(), after.end());
    positions.resize(text.size() + 1, positions.back());
    return positions;
}

int CEditWnd::TextOriginX(int textWidth) const
{
    const int available = WindowRect().GetWidth() - m_marginLeft - m_marginRight;
    // Centre and right alignment apply only while the text fits. With 100 available and text 60
    // wide, centring starts at margin + 20; longer text scrolls from the left margin.
    if (textWidth < available) {
        if (m_styles & kES_Center)
            return m_marginLeft + (available - textWidth) / 2;
        if (m_styles & kES_Right)
            return m_marginLeft + available - textWidth;
    }
    return m_marginLeft - m_scroll;
}

int CEditWnd::IndexAtPoint(int x) const
{
    const std::wstring shown = DisplayText();
    const std::vector<int> positions = CaretPositions(shown);
    const int relative = x - TextOriginX(positions.back());
    int index = 0;
    // Each boundary is passed once the point reaches the midpoint of the character before it. With
    // {0, 7, 13}, a relative x of 4 gives index 1 and 3 gives 0.
    while (index + 1 < static_cast<int>(positions.size()) &&
           relative >=
               (positions[static_cast<size_t>(index)] + positions[static_cast<size_t>(index + 1)]) / 2)
        ++index;
    // A composition can make the shown text longer than the buffer, hence the clamp.
    return std::min(index, m_buffer.Length());
}

void CEditWnd::KeepCaretInView()
{
    const std::vector<int> positions = CaretPositions(DisplayText());
    // One pixel is held back for the caret itself.
    const int available = WindowRect().GetWidth() - m_marginLeft - m_marginRight - 1;
    const int textWidth = positions.back();
    const int caretX =
        positions[static_cast<size_t>(std::clamp(DisplayCaret(), 0, static_cast<int>(positions.size()) - 1))];
    // Text that fits never scrolls.
    if (available <= 0 || textWidth <= available) {
        m_scroll = 0;
        return;
    }
    // With 99 available, caret x 150 and scroll 0, the scroll becomes 51, so the caret sits at the
    // right edge.
    if (caretX - m_scroll > available)
        m_scroll = caretX - available;
    if (caretX - m_scroll < 0)
        m_scroll = caretX;
    // No empty space is left at the right while text lies scrolled out at the left.
    if (textWidth - m_scroll < available)
        m_scroll = std::max(0, textWidth - available);
}

PointUI CEditWnd::GetCaretPoint() const
{
    const RectUI rect = WindowRect();
    const std::vector<int> positions = CaretPositions(DisplayText());
    const int index = std::clamp(DisplayCaret(), 0, static_cast<int>(positions.size()) - 1);
    int x = rect.left + TextOriginX(positions.back()) + positions[static_cast<size_t>(index)];
    // The caret is kept inside the window even when the scroll leaves it beyond an edge.
    x = std::clamp(x, rect.left, std::max(rect.left, rect.right - 1));
    return {x, rect.top};
}

void CEditWnd::PlaceCaret()
{
    const plat::WindowHandle window = GetHWND();
    const RectUI rect = WindowRect();
    const bool visible = window != nullptr && plat::IsWindowVisible(window) && !rect.IsEmpty();
    if (m_caretCreated) {
        if (!visible) {
            // m_caretShown keeps ShowCaret and HideCaret in step, so a failed call is not counted.
            if (m_caretShown && plat::HideCaret(HostWindow()))
                m_caretShown = false;
        } else {
            const PointUI point = GetCaretPoint();
            plat::SetCaretPos(point.x, point.y);
            if (!m_caretShown && plat::ShowCaret(HostWindow()))
                m_caretShown = true;
        }
    }
    if (m_textInputStarted && visible) {
        const PointUI point = GetCaretPoint();
        plat::SetTextInputArea(window,
                               plat::Rect{point.x - rect.left, 0, point.x - rect.left + 1, rect.GetHeight()});
    }
}

void CEditWnd::InvalidateOwner()
{
    if (m_owner != nullptr)
        m_owner->Invalidate();
}

void CEditWnd::Update()
{
    if (GetHWND() == nullptr)
        return;
    // The scroll comes first because the caret and IME positions depend on it.
    KeepCaretInView();
    PlaceCaret();
    InvalidateOwner();
}

void CEditWnd::PaintInto(PaintDC dc, const RectUI& paintRect)
{
    const plat::WindowHandle window = GetHWND();
    if (dc == nullptr || window == nullptr || !plat::IsWindowVisible(window) || m_owner == nullptr)
        return;
    const RectUI rect = WindowRect();
    RectUI area;
    // Nothing is drawn outside both the window and the owner's paint rect.
    if (!area.Intersect(rect, paintRect))
        return;
    ClipState clip = CDrawEngine::ClipToRect(dc, area);

    const ColorUI nativeBk = m_owner->GetNativeEditBkColor();
    const bool enabled = plat::IsWindowEnabled(window);
    // The skin's text colours hold while typing too; the platform's only stand in where none is set.
    const ColorUI skinColor = enabled ? m_owner->GetTextColor() : m_owner->GetDisabledTextColor();
    // A skin colour of 0 counts as unset and falls back to the platform's text colour, either
    // normal or disabled.
    const ColorUI textColor = skinColor != 0 ? skinColor : enabled ? kWindowTextColor : kGrayTextColor;
    // A stored 0xFFFFFFFF background means the platform's window colour.
    CDrawEngine::FillColor(dc, rect, nativeBk == 0xFFFFFFFF ? kWindowColor : nativeBk);

    const std::wstring shown = DisplayText();
    if (shown.empty())
        return;
    const std::vector<int> positions = CaretPositions(shown);
    const int originX = rect.left + TextOriginX(positions.back());
    const int saved = dc->Save();
    dc->SelectFont(m_font);
    dc->SetBkMode(plat::kBk_Transparent);
    // SetTextColor gets the colour without its top byte.
    dc->SetTextColor(textColor & 0xFFFFFF);
    dc->TextOut(originX, rect.top, shown);

    if (m_composition.empty() && m_buffer.HasSelection()) {
        const RectUI selection{originX + positions[static_cast<size_t>(m_buffer.SelectionStart())], rect.top,
                               originX + positions[static_cast<size_t>(m_buffer.SelectionEnd())],
                               rect.bottom};
        RectUI shownSelection;
        if (shownSelection.Intersect(selection, area)) {
            CDrawEngine::FillColor(dc, shownSelection, kHighlightColor);
            // The whole line is drawn again in highlight colours, clipped to the selected span, so
            // only that span changes colour.
            ClipState selectionClip = CDrawEngine::ClipToRect(dc, shownSelection);
            dc->SetTextColor(kHighlightTextColor & 0xFFFFFF);
            dc->TextOut(originX, rect.top, shown);
        }
    }
    if (!m_composition.empty()) {
        const size_t start = static_cast<size_t>(m_buffer.SelectionStart());
        const int underlineY = rect.top + std::max(1, std::min(FontHeightOf(m_font), rect.GetHeight())) - 1;
        // The underline runs under the composition, which starts at the selection start in the
        // shown text.
        const RectUI underline{originX + positions[start], underlineY,
                               originX + positions[start + m_composition.size()], underlineY};
        CDrawEngine::DrawLine(dc, underline, 1, textColor);
    }
    dc->Restore(saved);
}

} // namespace SkinUI
