#pragma once

#include <string>

#include "platform/Types.h"
#include "platform/Window.h"

// Text that comes from outside the keyboard's plain keys: the system clipboard and the input
// methods (IME) of the desktop. UI thread only.
namespace plat {

// Posted to the focus window whenever the composition of an input method changes; the text is read
// with GetComposition. An empty composition means the input method has ended it; the text it
// commits arrives as WM_CHAR.
enum : Uint
{
    kWM_ImeComposition = 0x010F,
};

// ---- Clipboard ---------------------------------------------------------------------------------

// False when the clipboard cannot be reached (no display yet on this thread).
bool SetClipboardText(const std::wstring& text);
// Empty when the clipboard holds no text.
std::wstring GetClipboardText();
bool HasClipboardText();

// ---- Input methods -------------------------------------------------------------------------------

// Turns the input method on for the window (it takes the keys' text from now on) and tells it
// where the text being edited lies (client coordinates of the window), so that its candidate list
// appears next to it. Starting again for another window moves it there.
bool StartTextInput(WindowHandle window, const Rect& area);
// Moves the candidate area of the window that has the text input.
bool SetTextInputArea(WindowHandle window, const Rect& area);
// Ends the input method for the window; nothing happens for a window that does not have it.
void StopTextInput(WindowHandle window);
// The window the text input was started for; null when it is stopped.
WindowHandle TextInputWindow();
// The candidate area of that window, in its client coordinates.
Rect TextInputArea();

struct Composition
{
    std::wstring text;
    // Cursor position inside the text, in characters.
    int cursor = 0;
};

// What the input method is composing now; empty text when nothing is composed.
Composition GetComposition();

namespace detail {
// The display's event translation hands every composition change here.
void OnComposition(const std::wstring& text, int cursor);
} // namespace detail

namespace test {
// A composition change as an input method makes it, fed through the same path as the display's.
void InjectComposition(const std::wstring& text, int cursor);
} // namespace test

} // namespace plat
