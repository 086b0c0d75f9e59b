/*
 * Converts between UTF-8 and wide strings in two passes each: one call asks for the length, a
 * second fills a buffer of exactly that size. Empty input, and any failure reported by the length
 * query, gives an empty string. Since explicit lengths are passed, no terminator is counted or
 * written.
 */
#include "platform/Text.h"

#include "platform/win32/Win32.h"

namespace plat {

// Both conversions replace what cannot be converted (invalid UTF-8, lone surrogates) with U+FFFD.
std::wstring Utf8ToWide(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
    return out;
}

std::string WideToUtf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

} // namespace plat
