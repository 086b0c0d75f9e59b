// sk-attach-skin: gives a program file its skin archive ("ZIPRES" 104), replacing a table it carries.
#include <iostream>
#include <string>

#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Text.h"

// Attaches the archive as "ZIPRES" 104; 104 is the id the Norvane window gives as its skin
// resource. Exit code is 2 for a wrong argument count and 1 for any failed step.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: sk-attach-skin <program> <skin.zip> <output>\n";
        return 2;
    }
    std::string program;
    std::string skin;
    if (!plat::ReadFileBytes(plat::Utf8ToWide(argv[1]), program) ||
        !plat::ReadFileBytes(plat::Utf8ToWide(argv[2]), skin) || skin.empty()) {
        std::cerr << "sk-attach-skin: cannot read " << argv[1] << " or " << argv[2] << "\n";
        return 1;
    }
    // Stripping first drops the program's old table, so the skin is the only resource left.
    program = plat::StripResources(program);
    if (!plat::AttachResources(program,
                               {{plat::ResourceId(L"ZIPRES"), plat::ResourceId(uint16_t{104}), skin}})) {
        std::cerr << "sk-attach-skin: cannot attach the skin\n";
        return 1;
    }
    if (!plat::WriteFileBytes(plat::Utf8ToWide(argv[3]), program.data(), program.size())) {
        std::cerr << "sk-attach-skin: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
