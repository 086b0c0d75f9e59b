/*
 * Computes a file's SHA-256 through OpenSSL's EVP interface as lowercase hex, and compares two
 * digest strings ignoring surrounding whitespace and letter case. An empty string from FileSha256
 * means the file could not be opened, read or hashed.
 */
#include "installer/FileDigest.h"

#include <openssl/evp.h>

#include <cwctype>
#include <memory>

#include "platform/System.h"

namespace {

struct DigestContextFree
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::wstring Trimmed(const std::wstring& text)
{
    // Space, tab, CR and LF are trimmed; text made only of these becomes empty.
    const size_t begin = text.find_first_not_of(L" \t\r\n");
    if (begin == std::wstring::npos)
        return {};
    const size_t end = text.find_last_not_of(L" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

} // namespace

std::wstring FileSha256(const std::wstring& path)
{
    plat::FilePtr file = plat::OpenFile(path, "rb");
    if (!file)
        return {};
    // DigestContextFree frees the context on every return path.
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    char buffer[65536];
    size_t got = 0;
    // Reads in 64 KiB blocks, so any file size hashes in fixed memory. The loop ends at end of
    // file or on an error, and ferror tells the two apart.
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (EVP_DigestUpdate(context.get(), buffer, got) != 1)
            return {};
    }
    if (std::ferror(file.get()))
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring text;
    // Each byte gives two hex digits, high nibble first, so SHA-256's 32 bytes give 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0xF];
    }
    return text;
}

bool SameDigest(const std::wstring& expected, const std::wstring& actual)
{
    const std::wstring a = Trimmed(expected);
    const std::wstring b = Trimmed(actual);
    // An empty expected value never matches, so a missing digest, or FileSha256 failing on both
    // sides, is not taken as agreement.
    if (a.empty() || a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return true;
}
