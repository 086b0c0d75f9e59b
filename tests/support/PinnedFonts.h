#pragma once

#include <filesystem>

namespace sktest {

// Text pictures must not depend on the fonts of the machine: constructed before anything loads a
// font (a global of the test program), it gives the process a fontconfig configuration that knows
// only the four DejaVu Sans files of fonts-dejavu-core (Latin and Arabic), Noto Sans Thai and Noto
// Sans CJK (the fallbacks for Thai and for Chinese, Japanese and Korean), with fixed anti-aliasing
// and hinting. Its temporary folder goes with it.
class CPinnedFonts
{
public:
    CPinnedFonts();
    ~CPinnedFonts();
    CPinnedFonts(const CPinnedFonts&) = delete;
    CPinnedFonts& operator=(const CPinnedFonts&) = delete;

private:
    std::filesystem::path m_folder;
};

} // namespace sktest
