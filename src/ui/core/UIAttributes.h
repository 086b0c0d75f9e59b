#pragma once

#include <cstdint>

#include "ui/core/UIColor.h"
#include "ui/core/UIGeometry.h"

// Readers of skin attribute values. None fails: malformed text reads as 0 (or up to the first
// character that does not fit), and a null text reads as an empty one.
namespace SkinUI {

// True only for the exact text "true".
bool ParseBool(const wchar_t* text);

// Decimal as the C runtime's wcstol reads it into 32 bits: leading whitespace and one sign are
// accepted, digits are read up to the first non-digit, out-of-range values saturate. *end receives
// the first unread character, or text itself when no digit was read.
int32_t ParseInt(const wchar_t* text, const wchar_t** end = nullptr);

// Unsigned hexadecimal as wcstoul reads it into 32 bits (whitespace, sign and "0x" accepted).
uint32_t ParseHex(const wchar_t* text, const wchar_t** end = nullptr);

// One leading "#" is skipped, then hexadecimal: "#FFFFFFFF" and "FF1A57A9" both read.
ColorUI ParseColor(const wchar_t* text);
// Blanks (characters 1 to 32) before the "#" are skipped too.
ColorUI ParseColorAfterBlanks(const wchar_t* text);

// Skin numbers that stand for pixels (positions, sizes, borders, paddings, radii, offsets) are kept
// within this many pixels either way: far beyond any screen, and sums of thousands of them still
// fit in 32 bits.
inline constexpr int32_t kMaxSkinPixels = 100000;

// A decimal as ParseInt reads it, clamped to -kMaxSkinPixels..kMaxSkinPixels.
int32_t ParsePixels(const wchar_t* text, const wchar_t** end = nullptr);
// A decimal as ParseInt reads it, clamped to low..high.
int32_t ParseIntInRange(const wchar_t* text, int32_t low, int32_t high);
// 0..255 (opacities, fades): larger values read as 255, negative ones as 0.
uint8_t ParseByte(const wchar_t* text);
// A decimal fraction such as "0.5" or "-1.25e-1", read the same in every locale and clamped to
// low..high (so 1e300 or "nan" never reaches pixel arithmetic). *end receives the first unread
// character, or text itself when nothing was read.
double ParseFraction(const wchar_t* text, double low, double high, const wchar_t** end = nullptr);

// Reads count numbers: a number, one separator character of any kind, the next number, and so on.
// When the text ends early the remaining values are 0 and nothing past the terminator is read.
// Answers how many values were read from the text (at least one when count > 0).
int ParseIntList(const wchar_t* text, int32_t* values, int count);
// "l,t,r,b", each clamped like ParsePixels.
RectUI ParseRect(const wchar_t* text);
// "cx,cy", each clamped like ParsePixels.
SizeUI ParseSize(const wchar_t* text);
PointUI ParsePoint(const wchar_t* text);

} // namespace SkinUI
