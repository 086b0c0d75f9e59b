#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace sktest {

namespace {
std::wstring Widen(const std::string& s)
{
    // Test paths are ASCII; plain widening is enough.
    return std::wstring(s.begin(), s.end());
}
} // namespace

TempDir::TempDir()
{
    // create_directory makes a new folder or reports that the name is taken, so no two TempDirs
    // (of this process or another) ever share one.
    std::random_device seed;
    std::mt19937_64 random(seed());
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "sktest-%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        std::error_code ec;
        if (fs::create_directory(base / name, ec)) {
            fs::permissions(base / name, fs::perms::owner_all, ec);
            m_path = (base / name).string();
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::wstring TempDir::WPath() const
{
    return Widen(m_path);
}

std::wstring TempDir::WChild(const std::string& name) const
{
    return Widen(Child(name));
}

void TempDir::WriteFile(const std::string& name, const std::string& bytes) const
{
    fs::path p = Child(name);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::ReadFile(const std::string& name) const
{
    std::ifstream in(Child(name), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace sktest
