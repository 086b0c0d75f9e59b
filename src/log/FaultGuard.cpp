#include "log/FaultGuard.h"

#include <cstdio>
#include <cwchar>

#include "platform/FaultGuard.h"

namespace sklog {

namespace {

// A wide record longer than this many characters is not written.
constexpr size_t kMaxWideChars = size_t(1) << 20;

// Runs formatter() with the guard armed; false when it faulted. The formatter only makes C calls,
// so the jump back skips no destructor.
template <typename Formatter> bool RunGuarded(Formatter& formatter)
{
    return plat::RunFaultGuarded([](void* context) { (*static_cast<Formatter*>(context))(); }, &formatter);
}

} // namespace

bool FormatGuarded(std::string& text, const char* format, va_list args)
{
    text.clear();
    int length = -1;
    auto measure = [&] {
        va_list copy;
        va_copy(copy, args);
        length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
    };
    if (!RunGuarded(measure))
        return false;
    if (length <= 0)
        return length == 0;
    text.resize(static_cast<size_t>(length) + 1);
    auto print = [&] {
        va_list copy;
        va_copy(copy, args);
        std::vsnprintf(text.data(), text.size(), format, copy);
        va_end(copy);
    };
    if (!RunGuarded(print))
        return false;
    text.resize(static_cast<size_t>(length));
    return true;
}

bool FormatGuarded(std::wstring& text, const wchar_t* format, va_list args)
{
    // vswprintf cannot measure: it fails for a short buffer (or, in some runtimes, reports the
    // length it wanted), so grow until the text fits.
    std::wstring buffer(256, L'\0');
    for (;;) {
        int length = -1;
        auto print = [&] {
            va_list copy;
            va_copy(copy, args);
            length = std::vswprintf(buffer.data(), buffer.size(), format, copy);
            va_end(copy);
        };
        if (!RunGuarded(print))
            return false;
        if (length >= 0 && static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            text.swap(buffer);
            return true;
        }
        if (buffer.size() >= kMaxWideChars)
            return false;
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace sklog
