/*
 * Gives tests a fixed set of fonts and rendering settings: the constructor makes a private
 * temporary folder, links chosen system font files into it, writes a fontconfig file fixing
 * antialiasing and hinting, and points FONTCONFIG_FILE at it; the destructor deletes the folder.
 */
#include "support/PinnedFonts.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace sktest {

CPinnedFonts::CPinnedFonts()
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    std::string pattern = (base / "sk-fonts-XXXXXX").string();
    // If the folder cannot be made nothing is set up and m_folder stays empty, so the destructor
    // removes nothing.
    if (mkdtemp(pattern.data()) == nullptr)
        return;
    m_folder = pattern;
    const std::filesystem::path fonts = m_folder / "fonts";
    std::filesystem::create_directories(fonts, error);
    for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
                             "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"}) {
        const std::filesystem::path target(file);
        // Links are made even when a target file is absent; any error lands in error and is
        // ignored.
        std::filesystem::create_symlink(target, fonts / target.filename(), error);
    }
    std::ofstream conf(m_folder / "fonts.conf");
    // Fixes antialiasing, slight hinting, no subpixel order or LCD filter and no embedded bitmaps,
    // so rendering depends on fewer machine settings.
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
         << "  <dir>" << fonts.string() << "</dir>\n"
         << "  <cachedir>" << (m_folder / "cache").string() << "</cachedir>\n"
         << "  <match target=\"font\">\n"
         << "    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>\n"
         << "    <edit name=\"hinting\" mode=\"assign\"><bool>true</bool></edit>\n"
         << "    <edit name=\"hintstyle\" mode=\"assign\"><const>hintslight</const></edit>\n"
         << "    <edit name=\"autohint\" mode=\"assign\"><bool>false</bool></edit>\n"
         << "    <edit name=\"rgba\" mode=\"assign\"><const>none</const></edit>\n"
         << "    <edit name=\"lcdfilter\" mode=\"assign\"><const>lcdnone</const></edit>\n"
         << "    <edit name=\"embeddedbitmap\" mode=\"assign\"><bool>false</bool></edit>\n"
         << "  </match>\n</fontconfig>\n";
    conf.close();
    // Overwrites any earlier value; only fontconfig setups loaded after this call read it.
    setenv("FONTCONFIG_FILE", (m_folder / "fonts.conf").c_str(), 1);
}

CPinnedFonts::~CPinnedFonts()
{
    std::error_code error;
    // remove_all deletes the links themselves, not the system fonts they point to.
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, error);
}

} // namespace sktest
