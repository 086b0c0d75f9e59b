#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Narrow texts are UTF-8 whatever the process locale; wide texts hold one code point per wchar_t.
namespace plat {

// Invalid UTF-8 sequences become U+FFFD each; never fails.
std::wstring Utf8ToWide(std::string_view text);
// Code points outside Unicode (and lone surrogates) become U+FFFD; never fails.
std::string WideToUtf8(std::wstring_view text);

// What the boundary before a character allows, by the Unicode segmentation and line-breaking rules.
enum TextBoundaryFlag : uint8_t
{
    kBoundary_Cluster = 0x1,   // a caret may stand here: no character is split
    kBoundary_LineBreak = 0x2, // a line may end here
    kBoundary_Mandatory = 0x4, // a line must end here (after a line feed)
};

// One set of flags per wchar_t of text (the boundary before it) and one more for the end of the
// text. Runs of text in different scripts (Thai, Japanese, Arabic) follow their own rules, so the
// whole paragraph should be passed at once; positions inside a UTF-16 surrogate pair get none.
std::vector<uint8_t> TextBoundaries(std::wstring_view text);

} // namespace plat
