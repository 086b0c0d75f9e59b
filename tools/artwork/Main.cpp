// sk-artwork: draws the pictures of the configuration and skin archives at build time, so the
// repository holds no binary images.
//
//   sk-artwork GROUP OUTPUT-FOLDER    writes every picture of the group as PNG into the folder
//   sk-artwork --list                 names the groups and their pictures

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Banners.h"
#include "SkinImages.h"

namespace {

// One output picture: its group, its path relative to the output folder, its size in pixels, and
// the function that paints it.
struct Artwork
{
    // Selected by the GROUP argument in main. Rows sharing a group are written together.
    const char* group;
    // May contain subfolders, such as "img/". Render creates them.
    const char* fileName;
    int width;
    int height;
    // Paints onto a canvas already sized to width x height.
    void (*draw)(const artwork::CCanvas&);
};

// One row per picture; a new group (such as the skin's buttons and icons) only adds rows.
constexpr Artwork kArtworks[] = {
    {"banners", "pr_1.png", 650, 290, artwork::DrawBannerProductWindow},
    {"banners", "pr_2.png", 650, 290, artwork::DrawBannerShield},
    {"banners", "pr_3.png", 650, 290, artwork::DrawBannerCharts},
    {"banners", "pr_4.png", 650, 290, artwork::DrawBannerCloud},
    {"banners", "pr_5.png", 650, 290, artwork::DrawBannerSpeed},
    {"skin", "img/left_log.png", 108, 32, artwork::DrawTitleLogo},
    {"skin", "img/logo.png", 311, 52, artwork::DrawProductLogo},
    {"skin", "img/minzoom-df.png", 20, 20, artwork::DrawMinimizeNormal},
    {"skin", "img/minzoom-ho.png", 20, 20, artwork::DrawMinimizeHot},
    {"skin", "img/close-df.png", 20, 20, artwork::DrawCloseNormal},
    {"skin", "img/close-ho.png", 20, 20, artwork::DrawCloseHot},
    {"skin", "img/button_normal.png", 168, 46, artwork::DrawPrimaryNormal},
    {"skin", "img/button_hover.png", 168, 46, artwork::DrawPrimaryHover},
    {"skin", "img/button_pressing.png", 168, 46, artwork::DrawPrimaryPressed},
    {"skin", "img/button_disable.png", 168, 46, artwork::DrawPrimaryDisabled},
    {"skin", "img/checked.png", 14, 14, artwork::DrawBoxChecked},
    {"skin", "img/unchecked.png", 14, 14, artwork::DrawBoxUnchecked},
    {"skin", "img/fold.png", 14, 14, artwork::DrawFoldClosed},
    {"skin", "img/fold_rtl.png", 14, 14, artwork::DrawFoldClosedRtl},
    {"skin", "img/unfold.png", 14, 14, artwork::DrawFoldOpen},
    {"skin", "img/browse-df.png", 90, 32, artwork::DrawSecondaryNormal},
    {"skin", "img/browse-ho.png", 90, 32, artwork::DrawSecondaryHot},
    {"skin", "img/hide-df.png", 90, 32, artwork::DrawSecondaryNormal},
    {"skin", "img/hide-ho.png", 90, 32, artwork::DrawSecondaryHot},
    {"skin", "img/progress.png", 254, 99, artwork::DrawProgressFill},
    {"skin", "img/progress_rtl.png", 254, 99, artwork::DrawProgressTrack},
    {"icon", "valtrix.png", 256, 256, artwork::DrawAppIcon},
};

// Exit code 2 marks a usage error, apart from 1 for failed work.
int Usage()
{
    std::fprintf(stderr, "usage: sk-artwork GROUP OUTPUT-FOLDER\n       sk-artwork --list\n");
    return 2;
}

int List()
{
    for (const Artwork& art : kArtworks)
        std::printf("%s\t%s\t%dx%d\n", art.group, art.fileName, art.width, art.height);
    return 0;
}

// Paints one picture and writes it as PNG under the folder. Returns false after printing why.
bool Render(const Artwork& art, const std::filesystem::path& folder)
{
    artwork::CCanvas canvas(art.width, art.height);
    if (!canvas.IsValid()) {
        std::fprintf(stderr, "sk-artwork: cannot create a %dx%d canvas for %s\n", art.width, art.height,
                     art.fileName);
        return false;
    }
    // draw may leave the canvas unusable, so validity is checked again before writing.
    art.draw(canvas);
    const std::filesystem::path file = folder / art.fileName;
    const std::string path = file.string();
    std::error_code error;
    // File names like "img/logo.png" need their subfolder made first. An existing folder is not an
    // error.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error || !canvas.IsValid() || !canvas.WritePng(path)) {
        std::fprintf(stderr, "sk-artwork: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // --list is accepted only as the sole argument.
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0)
        return List();
    if (argc != 3)
        return Usage();

    const std::string group = argv[1];
    const std::filesystem::path folder = argv[2];
    std::error_code error;
    // The folder is made up front so that a bad path fails once, with the system's reason.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "sk-artwork: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }

    int written = 0;
    for (const Artwork& art : kArtworks) {
        if (group != art.group)
            continue;
        // The first failure stops the run with exit code 1. Pictures already written stay.
        if (!Render(art, folder))
            return 1;
        ++written;
    }
    // An unknown or misspelt group matches no row, and is treated as an error instead of silently
    // writing nothing.
    if (written == 0) {
        std::fprintf(stderr, "sk-artwork: no pictures in group %s\n", group.c_str());
        return 1;
    }
    return 0;
}
