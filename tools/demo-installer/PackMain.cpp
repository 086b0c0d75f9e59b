// demo-installer-pack: puts the demo product program inside a copy of the demo installer.
#include <iostream>
#include <string>

#include "DemoInstaller.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Text.h"

// Exit code is 2 for a wrong argument count, 1 for any failed step and 0 once the output is
// written. Nothing is written unless both inputs were read and the resource was attached.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: demo-installer-pack <demo-installer> <product program> <output>\n";
        return 2;
    }
    std::string installer;
    std::string product;
    if (!plat::ReadFileBytes(plat::Utf8ToWide(argv[1]), installer)) {
        std::cerr << "demo-installer-pack: cannot read " << argv[1] << "\n";
        return 1;
    }
    // An empty product is refused because the worker treats an empty product program as missing
    // and exits with code 3.
    if (!plat::ReadFileBytes(plat::Utf8ToWide(argv[2]), product) || product.empty()) {
        std::cerr << "demo-installer-pack: cannot read " << argv[2] << "\n";
        return 1;
    }
    // Any resource table the installer already carries is removed first, so only the new product
    // resource goes in.
    installer = plat::StripResources(installer);
    if (!plat::AttachResources(installer, {{plat::kResourceType_RcData, demo::kProductResource, product}})) {
        std::cerr << "demo-installer-pack: cannot attach the product program\n";
        return 1;
    }
    const std::wstring output = plat::Utf8ToWide(argv[3]);
    if (!plat::WriteFileBytes(output, installer.data(), installer.size())) {
        std::cerr << "demo-installer-pack: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
