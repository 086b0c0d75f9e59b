/*
 * Entry point of the demo installer. It converts the UTF-8 arguments to wide text, then runs
 * either the worker stage, when started as "--worker <path> <progress>", or the installer stage,
 * which parses the setup program's command line. Any failure prints its reason to standard error
 * after "demo-installer:".
 */
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "DemoInstaller.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

void Fail(const std::wstring& why)
{
    std::cerr << "demo-installer: " << plat::WideToUtf8(why) << "\n";
}

// Reads the PRODUCT RCDATA resource from this program's own file. Without that resource the result
// is empty, and RunInstallWork then ends with code 3.
std::string ProductProgram()
{
    plat::ModuleHandle module = plat::LoadResourceModule(plat::GetModulePath());
    plat::ResourceHandle found =
        plat::FindResource(module, demo::kProductResource, plat::kResourceType_RcData);
    if (!found)
        return {};
    const void* bytes = plat::LockResource(plat::LoadResource(module, found));
    return bytes ? std::string(static_cast<const char*>(bytes), plat::SizeofResource(module, found))
                 : std::string();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(plat::Utf8ToWide(argv[i]));

    std::wstring why;
    if (args.size() == 3 && args[0] == L"--worker") {
        // The second process, started by the installer process below from its copy of this file.
        demo::InstallerArguments work{args[1], args[2]};
        const int code = demo::RunInstallWork(
            work, ProductProgram(),
            [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }, why);
        if (code != 0)
            Fail(why);
        return code;
    }

    demo::InstallerArguments parsed;
    if (!demo::ParseInstallerArguments(args, parsed, why)) {
        Fail(why);
        std::cerr << "usage: demo-installer /verysilent /valtrix_down /wait_run /path=\"<folder>/\" "
                     "/progress=\"<file>\"\n";
        // Code 2 marks a rejected command line, after the reason and the usage line.
        return 2;
    }
    const int code = demo::RunInstaller(parsed, why);
    if (code != 0)
        Fail(why);
    return code;
}
