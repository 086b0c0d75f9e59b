/*
 * Holds one process-wide text input session, made of its window, candidate area and current IME
 * composition, and passes it to SDL; thin SDL clipboard wrappers sit beside it. StartTextInput
 * binds the session to a window with an SDL top-level ancestor, and SetTextInputArea and
 * StopTextInput act only for that same window. OnComposition stores the composition and posts
 * kWM_ImeComposition so that the window can fetch it with GetComposition.
 */
#include "platform/TextInput.h"

#include <SDL.h>

#include "platform/Text.h"
#include "platform/linux/WindowInternal.h"

namespace plat {

using namespace detail;

namespace {
struct TextInputState
{
    WindowHandle window = nullptr;
    Rect area;
    Composition composition;
};

TextInputState& State()
{
    static TextInputState state;
    return state;
}

// The top-level window that holds window (itself for a top-level one), and window's client origin
// in that window's client coordinates.
std::shared_ptr<WindowRecord> TopLevelOf(WindowHandle window, Point& origin)
{
    // Walks up the parent chain, adding each child's offset, until it reaches a record with an SDL
    // window, and returns null when the chain ends without one. Example: a child at (10, 20)
    // inside a child at (5, 5) of a top-level window gives an origin of (15, 25).
    auto record = FindOwnWindow(window);
    origin = Point{0, 0};
    while (record && !record->sdl && record->parent) {
        origin.x += record->rect.left;
        origin.y += record->rect.top;
        record = FindOwnWindow(record->parent);
    }
    return record && record->sdl ? record : nullptr;
}

// SDL takes the candidate area in the coordinates of the window that has its keyboard focus.
void ApplyArea(WindowHandle window, const Rect& area)
{
    Point origin;
    auto top = TopLevelOf(window, origin);
    if (!top)
        return;
    SDL_Rect rect{area.left + origin.x, area.top + origin.y, area.Width(), area.Height()};
    SDL_SetTextInputRect(&rect);
}
} // namespace

bool SetClipboardText(const std::wstring& text)
{
    if (!EnsureVideo())
        return false;
    return SDL_SetClipboardText(WideToUtf8(text).c_str()) == 0;
}

std::wstring GetClipboardText()
{
    if (!EnsureVideo())
        return {};
    // The returned string is SDL's allocation and must be released with SDL_free.
    char* text = SDL_GetClipboardText();
    if (!text)
        return {};
    std::wstring result = Utf8ToWide(text);
    SDL_free(text);
    return result;
}

bool HasClipboardText()
{
    return EnsureVideo() && SDL_HasClipboardText() == SDL_TRUE;
}

bool StartTextInput(WindowHandle window, const Rect& area)
{
    Point origin;
    if (!TopLevelOf(window, origin))
        return false;
    TextInputState& state = State();
    state.window = window;
    state.area = area;
    // Cleared so that a composition from an earlier session is not reported for this one.
    state.composition = Composition{};
    SDL_StartTextInput();
    ApplyArea(window, area);
    return true;
}

bool SetTextInputArea(WindowHandle window, const Rect& area)
{
    TextInputState& state = State();
    if (!window || state.window != window)
        return false;
    state.area = area;
    ApplyArea(window, area);
    return true;
}

void StopTextInput(WindowHandle window)
{
    TextInputState& state = State();
    if (!window || state.window != window)
        return;
    state = TextInputState{};
    if (EnsureVideo())
        SDL_StopTextInput();
}

WindowHandle TextInputWindow()
{
    // The window may have been destroyed since StartTextInput.
    return IsWindow(State().window) ? State().window : nullptr;
}

Rect TextInputArea()
{
    return State().area;
}

Composition GetComposition()
{
    return State().composition;
}

namespace detail {
void OnComposition(const std::wstring& text, int cursor)
{
    TextInputState& state = State();
    // The cursor is clamped to [0, text length]: -3 becomes 0, and 9 on a 4-character text becomes
    // 4.
    if (cursor < 0)
        cursor = 0;
    if (cursor > static_cast<int>(text.size()))
        cursor = static_cast<int>(text.size());
    state.composition = Composition{text, cursor};
    // Posted to the focused window, else to the active one; with neither, the composition is only
    // stored.
    WindowHandle target = GetFocus();
    if (!target)
        target = GetActiveWindow();
    if (target)
        PostMessage(target, kWM_ImeComposition, 0, 0);
}
} // namespace detail

namespace test {
void InjectComposition(const std::wstring& text, int cursor)
{
    OnComposition(text, cursor);
}
} // namespace test

} // namespace plat
