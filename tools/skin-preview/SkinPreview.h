#pragma once

#include <ostream>
#include <string>
#include <vector>

// Renders every tab page of a skin's window files to PNG files without a display, so that a vendor
// can check a skin without running an installation. Answers the process exit code: 0 when every
// file was rendered, 1 when a skin file could not be built or rendered, 2 for a wrong command line.
int RunSkinPreview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
