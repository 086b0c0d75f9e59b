/*
 * Linux debug helpers: a debugger counts as present when /proc/self/status shows a nonzero
 * TracerPid. Debug text goes to an optional hook, and to stderr only under a tracer.
 */
#include "platform/Debug.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

namespace plat {

bool IsDebuggerPresent()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The value follows the 10-character prefix, and stoi skips the whitespace left before it.
        if (line.rfind("TracerPid:", 0) == 0)
            return std::stoi(line.substr(10)) != 0;
    }
    return false;
}

namespace {

std::function<void(const std::string&)>& DebugOutputHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

} // namespace

void SetDebugOutputHook(std::function<void(const std::string&)> hook)
{
    DebugOutputHook() = std::move(hook);
}

void OutputDebugString(const char* text)
{
    if (text == nullptr)
        return;
    if (DebugOutputHook())
        DebugOutputHook()(text);
    if (IsDebuggerPresent())
        std::fputs(text, stderr);
}

void DebugBreak()
{
    if (IsDebuggerPresent())
        std::raise(SIGTRAP);
}

} // namespace plat
