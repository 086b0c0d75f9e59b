#include <cstdlib>
#include <iostream>

#include "SkinPreview.h"

// fontconfig keeps its parsed configuration for the life of the process on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    // Headless whatever the desktop: the windows are only ever painted into bitmaps.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return RunSkinPreview(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
