#pragma once

#include <string>

// The SHA-256 digest of a file's bytes as 64 lower-case hexadecimal digits; empty when the file
// cannot be read.
std::wstring FileSha256(const std::wstring& path);

// Whether a digest written in the configuration names the same bytes: case and blanks around it
// do not count.
bool SameDigest(const std::wstring& expected, const std::wstring& actual);
