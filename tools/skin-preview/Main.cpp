#include <cstdlib>
#include <iostream>

#include "SkinPreview.h"

int main(int argc, char** argv)
{
    // Headless whatever the desktop: the windows are only ever painted into bitmaps.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return RunSkinPreview(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
