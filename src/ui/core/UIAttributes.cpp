/*
 * Turns skin attribute text into numbers, colours and geometry without ever failing. ParseInt and
 * ParseHex walk the text by hand, collect digits in 64 bits and saturate, and the range readers
 * only clamp ParseInt's answer. ParseFraction copies the characters that can form a number into a
 * narrow buffer for std::from_chars, so the decimal point is the same in every locale.
 * ParseIntList drives ParseInt through its end pointer, and the rect, size and point readers then
 * clamp each value to kMaxSkinPixels.
 */
#include "ui/core/UIAttributes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwchar>

namespace SkinUI {

namespace {

// Space plus the characters 9 to 13 (tab, line feed, vertical tab, form feed, carriage return),
// the blanks the C locale's iswspace accepts.
bool IsSpace(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

// Answers the digit's value, or -1 for anything else, so one call both tests and converts.
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

} // namespace

bool ParseBool(const wchar_t* text)
{
    // Case-sensitive: "True", "TRUE" and "1" all read as false.
    return text != nullptr && std::wcscmp(text, L"true") == 0;
}

int32_t ParseInt(const wchar_t* text, const wchar_t** end)
{
    // end is pointed at text first, so every early return reports that nothing was read.
    if (end)
        *end = text;
    if (text == nullptr)
        return 0;
    const wchar_t* p = text;
    while (IsSpace(*p))
        ++p;
    const bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+')
        ++p;
    if (*p < L'0' || *p > L'9')
        return 0;
    int64_t value = 0;
    // The limit is a magnitude; the negative side allows one more, so "-2147483648" reads exactly.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        // Digits past the limit are still consumed but no longer added, so "99999999999x" reads
        // 2147483647 with end at the x.
        if (value < limit)
            value = value * 10 + (*p - L'0');
    }
    if (value > limit)
        value = limit;
    if (end)
        *end = p;
    return static_cast<int32_t>(negative ? -value : value);
}

uint32_t ParseHex(const wchar_t* text, const wchar_t** end)
{
    if (end)
        *end = text;
    if (text == nullptr)
        return 0;
    const wchar_t* p = text;
    while (IsSpace(*p))
        ++p;
    const bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+')
        ++p;
    // "0x" is skipped only when a hex digit follows, so "0xg" reads the single 0 and end stops at
    // the x.
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && HexDigit(p[2]) >= 0)
        p += 2;
    if (HexDigit(*p) < 0)
        return 0;
    uint64_t value = 0;
    for (int d; (d = HexDigit(*p)) >= 0; ++p) {
        // Adding stops once the value passes 32 bits; any larger value answers 0xFFFFFFFF whatever
        // the sign.
        if (value <= 0xFFFFFFFFu)
            value = value * 16 + static_cast<uint64_t>(d);
    }
    if (end)
        *end = p;
    if (value > 0xFFFFFFFFu)
        return 0xFFFFFFFFu;
    const auto result = static_cast<uint32_t>(value);
    // A sign wraps modulo 2^32 as wcstoul does: "-1" reads as 0xFFFFFFFF.
    return negative ? 0u - result : result;
}

int32_t ParseIntInRange(const wchar_t* text, int32_t low, int32_t high)
{
    return std::clamp(ParseInt(text), low, high);
}

int32_t ParsePixels(const wchar_t* text, const wchar_t** end)
{
    return std::clamp(ParseInt(text, end), -kMaxSkinPixels, kMaxSkinPixels);
}

uint8_t ParseByte(const wchar_t* text)
{
    return static_cast<uint8_t>(ParseIntInRange(text, 0, 255));
}

double ParseFraction(const wchar_t* text, double low, double high, const wchar_t** end)
{
    if (end)
        *end = text;
    if (text == nullptr)
        return 0;
    const wchar_t* p = text;
    // Every character up to a space is skipped here, a wider set than IsSpace.
    while (*p != 0 && *p <= L' ')
        ++p;
    char narrow[64];
    size_t length = 0;
    // At most 63 characters go into the buffer, and only ones that may belong to a number;
    // from_chars then decides how many form one, so "1.5e" reads 1.5 with end at the e.
    for (const wchar_t* q = p; length + 1 < sizeof(narrow); ++q) {
        const wchar_t ch = *q;
        if (!((ch >= L'0' && ch <= L'9') || ch == L'.' || ch == L'+' || ch == L'-' || ch == L'e' || ch == L'E'))
            break;
        narrow[length++] = static_cast<char>(ch);
    }
    const char* first = narrow;
    // from_chars takes no leading "+".
    if (length > 0 && narrow[0] == '+')
        ++first;
    double value = 0;
    const auto result = std::from_chars(first, narrow + length, value);
    // Out of range ("1e999") reads as the nearest end; nothing readable as 0.
    if (result.ec == std::errc::result_out_of_range)
        value = first < narrow + length && *first == '-' ? low : high;
    else if (result.ec != std::errc())
        return 0;
    // Each wide character became one narrow one, so the narrow offset maps straight back into
    // text.
    if (end)
        *end = p + (result.ptr - narrow);
    if (std::isnan(value))
        return 0;
    return std::clamp(value, low, high);
}

ColorUI ParseColor(const wchar_t* text)
{
    // Only one "#" is dropped; the rest goes to ParseHex, so blanks, a sign or "0x" after it are
    // read as ParseHex reads them.
    if (text != nullptr && *text == L'#')
        ++text;
    return ParseHex(text);
}

ColorUI ParseColorAfterBlanks(const wchar_t* text)
{
    // The loop stops at the terminator, so an all-blank text reaches ParseColor as an empty one
    // and reads 0.
    while (text != nullptr && *text > 0 && *text <= L' ')
        ++text;
    return ParseColor(text);
}

int ParseIntList(const wchar_t* text, int32_t* values, int count)
{
    // A null text is read as an empty one.
    const wchar_t* p = text ? text : L"";
    int reached = 0;
    // Every slot is zeroed first, so the slots that a short text leaves unread are 0.
    for (int i = 0; i < count; ++i)
        values[i] = 0;
    for (int i = 0; i < count; ++i) {
        // Exactly one separator is stepped over, but never the terminator.
        if (i > 0) {
            if (*p == 0)
                break;
            ++p;
        }
        // ParseInt leaves p in place when no digit is read, so any character serves as a separator
        // and an empty field reads 0: "1,,2" gives 1, 0, 2.
        values[i] = ParseInt(p, &p);
        ++reached;
    }
    return reached;
}

namespace {

int32_t Pixels(int32_t value)
{
    return std::clamp(value, -kMaxSkinPixels, kMaxSkinPixels);
}

} // namespace

RectUI ParseRect(const wchar_t* text)
{
    // ParseIntList gives the values unclamped; each one is clamped here.
    int32_t v[4];
    ParseIntList(text, v, 4);
    return {Pixels(v[0]), Pixels(v[1]), Pixels(v[2]), Pixels(v[3])};
}

SizeUI ParseSize(const wchar_t* text)
{
    int32_t v[2];
    ParseIntList(text, v, 2);
    return {Pixels(v[0]), Pixels(v[1])};
}

PointUI ParsePoint(const wchar_t* text)
{
    int32_t v[2];
    ParseIntList(text, v, 2);
    return {Pixels(v[0]), Pixels(v[1])};
}

} // namespace SkinUI
