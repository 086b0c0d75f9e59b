#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Window.h"
#include "ui/control/ControlContract.h"
#include "ui/core/UIColor.h"
#include "ui/core/UIGeometry.h"
#include "ui/core/WindowWnd.h"

namespace SkinUI {

class CEditUI;

// Styles of the single-line editor, with the classic numbering.
enum EditStyle : uint32_t
{
    kES_Left = 0x0000,
    kES_Center = 0x0001,
    kES_Right = 0x0002,
    kES_Password = 0x0020,
    kES_AutoHScroll = 0x0080,
    kES_ReadOnly = 0x0800,
    kES_Number = 0x2000,
};

// The text and selection of a single-line editor and the rules for changing them: the character
// limit, number-only input and read-only mode. Positions are character indexes from 0 to the length.
class CEditBufferUI
{
public:
    const std::wstring& Text() const { return m_text; }
    int Length() const { return static_cast<int>(m_text.size()); }
    // Replaces the whole text as a program does: the limit and the number-only rule do not apply. The
    // selection becomes empty at the start.
    void SetText(std::wstring_view text);

    // 0 means no limit.
    void SetLimit(unsigned limit) { m_limit = limit; }
    unsigned Limit() const { return m_limit; }
    void SetNumberOnly(bool numberOnly) { m_numberOnly = numberOnly; }
    bool IsNumberOnly() const { return m_numberOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }

    // The anchor stays where a selection started, the caret moves; both are clamped to the text.
    void SetSelection(int anchor, int caret);
    int Anchor() const { return m_anchor; }
    int Caret() const { return m_caret; }
    int SelectionStart() const { return m_anchor < m_caret ? m_anchor : m_caret; }
    int SelectionEnd() const { return m_anchor < m_caret ? m_caret : m_anchor; }
    bool HasSelection() const { return m_anchor != m_caret; }
    std::wstring SelectedText() const;

    // Moves the caret; with extend the anchor stays, else the selection becomes empty there.
    void MoveCaret(int position, bool extend);
    // Selects the word (or the run of blanks) at the position.
    void SelectWordAt(int position);
    // The start of the word before the position and the start of the word after it.
    int WordLeft(int position) const;
    int WordRight(int position) const;

    // Replaces the selection with what of text the rules let in: digits only in number-only mode, no
    // control characters, and no more than the limit leaves room for. False when nothing changed.
    bool Insert(std::wstring_view text);
    // One typed character: as Insert, but a run of typing at the caret is taken back in one undo.
    bool Type(wchar_t ch);
    // The selection, or else the character before (backward) or after the caret.
    bool DeleteBackward();
    bool DeleteForward();
    bool DeleteSelection();
    // Takes the last change (or run of typing) back; undoing again brings it back. A program's text
    // leaves nothing to undo.
    bool Undo();
    bool CanUndo() const { return m_undo.has_value(); }

private:
    struct Snapshot
    {
        std::wstring text;
        int anchor = 0;
        int caret = 0;
    };

    bool InsertText(std::wstring_view text);
    bool EraseRange(int start, int end);
    Snapshot Take() const;
    // Keeps before as what an undo returns to, unless the change goes on a run of typing.
    void Remember(Snapshot before, bool typing);

    std::wstring m_text;
    unsigned m_limit = 0;
    bool m_numberOnly = false;
    bool m_readOnly = false;
    int m_anchor = 0;
    int m_caret = 0;
    std::optional<Snapshot> m_undo;
    bool m_typingRun = false;
};

// The edit window of an edit control: a child window over the control's text area, open only while
// the control has the keyboard focus. It holds its own editor (caret, selection, clipboard, input
// method, horizontal scrolling) and draws it when the owner paints, since a child window has no
// pixels of its own. It deletes itself when its window is gone.
class CEditWnd final : public CWindowWnd
{
public:
    CEditWnd();
    ~CEditWnd() override;

    // Creates the window over the owner's text area, fills it from the owner and gives it the
    // keyboard focus. False when the window could not be made or was closed again before it was
    // ready (a handler moved the focus away): the object is gone then.
    bool Init(CEditUI* owner);
    // Where the window belongs now: the owner's text area within its ancestors, empty when they clip
    // it away or hide it.
    RectUI CalcPos() const;
    // Moves the window to the owner's current position, hiding it when that is empty.
    void Reposition();
    // The owner no longer exists; the window closes without calling it.
    void DetachOwner() { m_owner = nullptr; }
    // A press on the field itself made the skinned window take the keyboard; the editor takes it
    // back instead of closing.
    void TakeFocusBack();
    // Closes the editor when the keyboard focus is elsewhere.
    void CloseUnlessFocused();
    CEditUI* GetOwner() const { return m_owner; }

    const wchar_t* ClassName() const override { return L"EditWnd"; }
    uint32_t ClassStyle() const override { return 0; }
    plat::LResult OnMessage(plat::Uint message, plat::WParam wParam, plat::LParam lParam) override;
    void OnWindowGone(plat::WindowHandle window) override;

    // ---- What the owner asks of the editor -----------------------------------------------------

    void SetEditFont(plat::CFont* font);
    void LimitText(unsigned limit) { m_buffer.SetLimit(limit); }
    void SetPasswordChar(wchar_t ch);
    wchar_t GetPasswordChar() const { return m_passwordChar; }
    void SetNumberOnly(bool numberOnly) { m_buffer.SetNumberOnly(numberOnly); }
    // Puts a program's text in; reported as a change once the window is ready.
    void SetEditText(std::wstring_view text);
    std::wstring GetEditText() const { return m_buffer.Text(); }
    int GetTextLength() const { return m_buffer.Length(); }
    void SetModify(bool modified) { m_modified = modified; }
    bool GetModify() const { return m_modified; }
    void SetMargins(int left, int right);
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_buffer.IsReadOnly(); }
    // -1 as the start empties the selection at the caret; an end of -1 means the end of the text.
    void SetSel(int start, int end);
    int GetSelStart() const { return m_buffer.SelectionStart(); }
    int GetSelEnd() const { return m_buffer.SelectionEnd(); }
    int GetCaretIndex() const { return m_buffer.Caret(); }
    bool IsInitialized() const { return m_initialized; }
    // The input method's text being composed at the caret; empty when none.
    const std::wstring& GetComposition() const { return m_composition; }
    // Pixels the text is scrolled to the left by.
    int GetScrollOffset() const { return m_scroll; }
    // The caret's position in the skinned window's client coordinates.
    PointUI GetCaretPoint() const;

    // Draws the editor over its window's place, within paintRect.
    void PaintInto(PaintDC dc, const RectUI& paintRect);

private:
    // Handlers called out to may close the window and so delete this object; a weak reference to
    // this token tells the caller afterwards.
    struct Liveness
    {
    };

    // The skinned window's handle (the top-level window the edit window lies in).
    plat::WindowHandle HostWindow() const;
    RectUI WindowRect() const;
    // What is shown: the text (masked in password mode) with the composition at the caret.
    std::wstring DisplayText() const;
    int DisplayCaret() const;
    // x after each character of the displayed text, 0 first.
    std::vector<int> CaretPositions(std::wstring_view text) const;
    int TextOriginX(int textWidth) const;
    int IndexAtPoint(int x) const;

    // The mouse pointer lies over the owner (a press on it is what moved the focus).
    bool PointerOverOwner() const;
    bool HandleKeyDown(unsigned key);
    void HandleChar(wchar_t ch);
    void HandleComposition();
    void HandleButtonDown(plat::WParam wParam, plat::LParam lParam);
    void HandleMouseMove(plat::LParam lParam);
    void HandleSetFocus();
    // The loss of the keyboard focus ends the editing, unless a press on the field caused it.
    void HandleKillFocus(plat::WParam wParam);
    // Destroys the window (and so the object); the skinned window learns of the loss first.
    void CloseForFocusLoss(plat::WParam wParam);

    void Copy();
    void Cut();
    void Paste();

    // After a change of the text: the owner takes it over and reports it. False once the object is
    // gone (a handler of the report closed the window).
    bool NotifyChange();
    // After any change of what is shown: scroll, caret, input-method area and repaint.
    void Update();
    void KeepCaretInView();
    void PlaceCaret();
    void InvalidateOwner();

    CEditUI* m_owner = nullptr;
    bool m_initialized = false;
    bool m_caretShown = false;
    bool m_caretCreated = false;
    bool m_textInputStarted = false;
    CEditBufferUI m_buffer;
    wchar_t m_passwordChar = 0;
    uint32_t m_styles = 0;
    bool m_modified = false;
    bool m_dragging = false;
    // The skinned window holds the keyboard for a moment, for a press on this very field.
    bool m_focusLent = false;
    int m_marginLeft = 0;
    int m_marginRight = 0;
    int m_scroll = 0;
    std::wstring m_composition;
    int m_compositionCursor = 0;
    plat::CFont* m_font = nullptr;
    std::unique_ptr<plat::CDeviceContext> m_measureDc;
    std::shared_ptr<Liveness> m_liveness;
};

} // namespace SkinUI
