/*
 * Brands a setup program from the command line. ParseArgs checks the options. Pack then reads the
 * stub, packs the skin and configuration folders into archives with PackFolder, builds the domain,
 * icon and version resources, attaches them all and hands the result to WriteOutput. Packing the
 * configuration also edits each UrlInfo.ini: it records the installer digest, refuses plain http
 * URLs under --no-digest, and converts the three profile files to UTF-16LE. Every step reports
 * through one Failure and stops at the first error, and the output is written only after every
 * step has succeeded.
 */
#include "SetupPack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <map>
#include <system_error>

#include <openssl/evp.h>

#include "config/Archive.h"
#include "config/SystemServices.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHelp = R"(usage: setup-pack --stub PROGRAM --skin FOLDER --config FOLDER --domain CODE
                  --icon ICON --version A.B.C.D --output FILE

Brands a setup program: copies the stub program to FILE with these resources attached.
  --stub PROGRAM    the setup program to brand (a table it already carries is replaced)
  --skin FOLDER     the skin (XML layouts and images), packed as the skin archive ("ZIPRES" 104)
  --config FOLDER   the configuration (language.ini, productInfo.ini and one folder per
                    language with text.ini, UrlInfo.ini and the banners), packed as RCDATA 105;
                    productInfo.ini, text.ini and UrlInfo.ini are UTF-8 and are stored as
                    UTF-16LE with a byte-order mark, everything else as it is
  --domain CODE     the market code, stored as RCDATA 106 followed by CR LF (at most 254 bytes
                    in all); an empty CODE stores no domain code
  --icon ICON       the window icon, an .ico or .png file (icon group 101)
  --version A.B.C.D the file version, four numbers from 0 to 65535
  --output FILE     the branded program; its file name without extension names the program's
                    lock and its working folder
One of these three is required: the setup program runs a downloaded installer only when its
SHA-256 matches the one recorded here, and refuses to download over plain http without one.
  --download-sha256 FILE
                    the SHA-256 of FILE (the product installer the configuration's download
                    URLs serve) is written as STR_DOWN_SHA256 and STR_DOWN_SHA256_X64 into the
                    [URL] section of every UrlInfo.ini, replacing values written there
  --download-sha256-hex DIGEST
                    the same with the digest given as 64 hexadecimal digits
  --no-digest       records no digest; refused when a download URL (STR_DOWN_URL or
                    STR_DOWN_URL_X64 of any UrlInfo.ini) is plain http
  --help            shows this text

The resource table is found from the end of the file: setup-pack must be the last step that
touches the program (strip it before, never after). Files of size 0 and names too long for the
program's unpacking folder are refused. Nothing is written unless every step succeeds.
)";

// Counts the CR LF, so the code itself may be at most 252 bytes.
constexpr size_t kMaxDomainBytes = 254;
constexpr uint16_t kIconGroup = 101;

struct Options
{
    // Each value option's text, keyed by the option's name, e.g. "--stub".
    std::map<std::string, std::string> values;
    bool help = false;
    bool noDigest = false;
};

// Reports one failure; every caller returns right after.
class Failure
{
public:
    explicit Failure(std::ostream& err) : m_err(err) {}
    // Returns false so a caller can report and fail in one statement, as in "return fail(...)".
    bool operator()(const std::string& message)
    {
        m_err << "setup-pack: error: " << message << "\n";
        return false;
    }

private:
    std::ostream& m_err;
};

constexpr const char* kDigestOption = "--download-sha256";
constexpr const char* kDigestHexOption = "--download-sha256-hex";
constexpr const char* kNoDigestOption = "--no-digest";

bool ParseArgs(const std::vector<std::string>& args, Options& options, Failure& fail)
{
    static const char* const kNames[] = {"--stub", "--skin",    "--config", "--domain",
                                         "--icon", "--version", "--output"};
    for (size_t i = 0; i < args.size(); ++i) {
        // --help stops parsing wherever it stands as an option name. After a value-taking option,
        // though, it is taken as that option's value.
        if (args[i] == "--help" || args[i] == "-h") {
            options.help = true;
            return true;
        }
        // --no-digest takes no value, and repeating it changes nothing.
        if (args[i] == kNoDigestOption) {
            options.noDigest = true;
            continue;
        }
        if (std::find(std::begin(kNames), std::end(kNames), args[i]) == std::end(kNames) &&
            args[i] != kDigestOption && args[i] != kDigestHexOption)
            return fail("unknown argument '" + args[i] + "' (see --help)");
        if (i + 1 >= args.size())
            return fail(args[i] + " needs a value");
        // emplace keeps the first value and reports false for a repeat.
        if (!options.values.emplace(args[i], args[i + 1]).second)
            return fail(args[i] + " given twice");
        ++i;
    }
    // All seven value options are required, --domain included, even though its value may be empty.
    for (const char* name : kNames) {
        if (!options.values.count(name))
            return fail(std::string("missing ") + name + " (see --help)");
    }
    // Exactly one digest source is allowed: --download-sha256 together with --no-digest gives 2
    // and is refused.
    const int digestSources = int(options.values.count(kDigestOption)) +
                              int(options.values.count(kDigestHexOption)) + int(options.noDigest);
    if (digestSources == 0)
        return fail(std::string("missing the installer's digest: give ") + kDigestOption + " FILE or " +
                    kDigestHexOption + " DIGEST (or " + kNoDigestOption +
                    " for https downloads; see --help)");
    if (digestSources > 1)
        return fail(std::string("give only one of ") + kDigestOption + ", " + kDigestHexOption + " and " +
                    kNoDigestOption);
    return true;
}

bool ReadFile(const std::string& path, std::string& bytes, Failure& fail)
{
    std::error_code ec;
    if (!fs::exists(path, ec))
        return fail("'" + path + "' does not exist");
    if (!fs::is_regular_file(path, ec))
        return fail("'" + path + "' is not a regular file");
    if (!plat::ReadFileBytes(plat::Utf8ToWide(path), bytes))
        return fail("cannot read '" + path + "'");
    return true;
}

std::string Utf16LeWithBom(const std::wstring& text)
{
    // Starts with the UTF-16LE byte-order mark. Code points above U+FFFF become surrogate pairs,
    // e.g. U+1F600 gives 0xD83D then 0xDE00. Each other code point is one unit, low byte first.
    std::string out = "\xff\xfe";
    auto put = [&out](uint32_t unit) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    };
    for (wchar_t c : text) {
        const auto cp = static_cast<uint32_t>(c);
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

bool IsWideProfile(const std::string& fileName)
{
    // Only these three file names are stored converted; every other file is packed byte for byte.
    return fileName == "productInfo.ini" || fileName == "text.ini" || fileName == "UrlInfo.ini";
}

// The UTF-8 source of a profile file as UTF-16LE with a byte-order mark; one already in UTF-16LE stays.
bool ConvertProfile(const std::string& path, std::string& bytes, Failure& fail)
{
    // A UTF-16LE byte-order mark means the file is already converted. A UTF-8 byte-order mark is
    // dropped so it does not become a character.
    if (bytes.compare(0, 2, "\xff\xfe") == 0)
        return true;
    if (bytes.compare(0, 3, "\xef\xbb\xbf") == 0)
        bytes.erase(0, 3);
    const std::wstring wide = plat::Utf8ToWide(bytes);
    // Bytes that do not come back unchanged through the wide form are refused as not UTF-8.
    if (plat::WideToUtf8(wide) != bytes)
        return fail("'" + path + "' is not UTF-8 text");
    bytes = Utf16LeWithBom(wide);
    return true;
}

struct PackRules
{
    // The skin is packed with all defaults, so it gets no conversion, no name check and no digest.
    // Pack sets these rules only for the configuration.
    bool convertProfiles = false;
    std::wstring unpackFolder;    // empty: names are not checked against a target folder
    std::string downloadDigest;   // lower-case hex; empty: UrlInfo.ini files stay as written
    bool refusePlainHttp = false; // no digest is recorded, so no download URL may be plain http
};

// The text of a profile file in UTF-8 or UTF-16LE (with its byte-order mark).
std::wstring ProfileText(const std::string& bytes)
{
    if (bytes.compare(0, 2, "\xff\xfe") != 0)
        return plat::Utf8ToWide(bytes.compare(0, 3, "\xef\xbb\xbf") == 0 ? bytes.substr(3) : bytes);
    std::wstring text;
    // Reads pairs of bytes as little-endian units after the mark; an odd trailing byte is ignored.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto unit =
            static_cast<wchar_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        text.push_back(unit);
    }
    return text;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The first download URL (STR_DOWN_URL or STR_DOWN_URL_X64, in any section) that is plain http.
std::string PlainHttpDownloadUrl(const std::string& bytes)
{
    const std::wstring text = ProfileText(bytes);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(L'\n', pos);
        end = end == std::wstring::npos ? text.size() : end;
        const std::wstring line = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t equals = line.find(L'=');
        if (equals == std::wstring::npos)
            continue;
        std::wstring key = line.substr(0, equals);
        key.erase(0, key.find_first_not_of(L" \t"));
        key.erase(key.find_last_not_of(L" \t") + 1);
        if (key != L"STR_DOWN_URL" && key != L"STR_DOWN_URL_X64")
            continue;
        std::wstring value = line.substr(equals + 1);
        value.erase(0, value.find_first_not_of(L" \t\"'"));
        if (Lower(value).rfind(L"http://", 0) == 0) {
            value.erase(value.find_last_not_of(L" \t\r\"'") + 1);
            return plat::WideToUtf8(value);
        }
    }
    return {};
}

bool ParseHexDigest(const std::string& text, std::string& hex, Failure& fail)
{
    // Needs exactly 64 hex digits. They are lowered to the same form Sha256Hex writes.
    if (text.size() != 64 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return fail("'" + text + "' is not a SHA-256 digest (64 hexadecimal digits)");
    hex = text;
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    return true;
}

bool Sha256Hex(const std::string& bytes, std::string& hex)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    // SHA-256 yields 32 bytes, written below as 64 lower-case hex digits.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return false;
    static const char kDigits[] = "0123456789abcdef";
    hex.clear();
    for (unsigned i = 0; i < length; ++i) {
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 0xF]);
    }
    return true;
}

bool IsDigestKeyLine(const std::string& line)
{
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    std::string key = line.substr(0, equals);
    key.erase(0, key.find_first_not_of(" \t"));
    // The key is trimmed of blanks and a CR, and then compared case-sensitively.
    key.erase(key.find_last_not_of(" \t\r") + 1);
    return key == "STR_DOWN_SHA256" || key == "STR_DOWN_SHA256_X64";
}

// Writes both digest keys at the top of the [URL] section of a UTF-8 UrlInfo.ini (a section the
// file lacks is added at its end); earlier values of the keys anywhere in the file go.
bool AddDownloadDigest(const std::string& path, const std::string& digest, std::string& bytes, Failure& fail)
{
    // The edits work on UTF-8 bytes. PackFolder calls this before ConvertProfile, so a UTF-8
    // source is edited first and converted afterwards.
    if (bytes.compare(0, 2, "\xff\xfe") == 0)
        return fail("'" + path + "' is UTF-16; write it in UTF-8 to have the download digest added");
    const std::string keys = "STR_DOWN_SHA256=" + digest + "\nSTR_DOWN_SHA256_X64=" + digest + "\n";
    std::string out;
    bool added = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        // Each line keeps its '\n', so unedited lines are copied exactly.
        end = end == std::string::npos ? bytes.size() : end + 1;
        const std::string line = bytes.substr(pos, end - pos);
        pos = end;
        // Old digest lines are dropped wherever they are, so packing a file that already has them
        // never duplicates the keys.
        if (IsDigestKeyLine(line))
            continue;
        out += line;
        std::string trimmed = line;
        trimmed.erase(0, trimmed.find_first_not_of(" \t"));
        trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
        // Only the first [URL] header gets the keys. The header is compared after trimming blanks
        // and the line end, so "[URL]\r\n" matches.
        if (!added && trimmed == "[URL]") {
            // A [URL] header on the last line with no newline gets one before the keys.
            if (out.back() != '\n')
                out += '\n';
            out += keys;
            added = true;
        }
    }
    // With no [URL] section, one is appended on a new line at the end.
    if (!added) {
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        out += "[URL]\n" + keys;
    }
    bytes = out;
    return true;
}

// Packs a folder: sorted, every folder entry before the files inside it.
bool PackFolder(const std::string& root, const PackRules& rules, std::string& archive, Failure& fail)
{
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return fail("'" + root + "' is not a folder");
    std::vector<fs::path> paths;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        paths.push_back(it->path());
    if (ec)
        return fail("cannot list '" + root + "': " + ec.message());
    // Paths compare element by element, so "lang" sorts before "lang/text.ini", which puts each
    // folder before its contents. Sorting also makes the archive independent of the listing order.
    std::sort(paths.begin(), paths.end());
    if (paths.empty())
        return fail("'" + root + "' is empty");

    CZipBuilder builder;
    for (const fs::path& path : paths) {
        // Entry names are relative to root with '/' separators; a folder's length is checked with
        // a trailing '/'.
        const std::string name = path.lexically_relative(root).generic_string();
        const bool folder = fs::is_directory(path, ec);
        const std::string entry = folder ? name + "/" : name;
        // The check uses wide characters: the unpack folder's length plus the entry's must not
        // exceed kMaxArchivePath.
        if (!rules.unpackFolder.empty() &&
            rules.unpackFolder.size() + plat::Utf8ToWide(entry).size() > kMaxArchivePath)
            return fail("'" + path.string() + "': the name is too long for the program's unpacking folder");
        if (folder) {
            if (!builder.AddFolder(name))
                return fail("cannot pack '" + path.string() + "'");
            continue;
        }
        std::string bytes;
        if (!ReadFile(path.string(), bytes, fail))
            return false;
        if (bytes.empty())
            return fail("'" + path.string() + "' is empty (an empty entry would unpack as a folder)");
        // Order matters: the digest is added to the UTF-8 text, the plain http check then reads
        // the edited bytes, and conversion comes last.
        if (!rules.downloadDigest.empty() && path.filename() == "UrlInfo.ini" &&
            !AddDownloadDigest(path.string(), rules.downloadDigest, bytes, fail))
            return false;
        // refusePlainHttp is set only for --no-digest, when no digest goes into the file.
        if (rules.refusePlainHttp && path.filename() == "UrlInfo.ini") {
            const std::string url = PlainHttpDownloadUrl(bytes);
            if (!url.empty())
                return fail("'" + path.string() + "' downloads over plain http (" + url + "); " +
                            kNoDigestOption + " is only for https downloads: give the installer's digest");
        }
        if (rules.convertProfiles && IsWideProfile(path.filename().string()) &&
            !ConvertProfile(path.string(), bytes, fail))
            return false;
        if (!builder.AddFile(name, bytes))
            return fail("cannot pack '" + path.string() + "'");
    }
    if (!builder.Finish(archive))
        return fail("cannot finish the archive of '" + root + "'");
    return true;
}

bool ParseVersion(const std::string& text, uint16_t (&parts)[4], Failure& fail)
{
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = pos;
        // At most six digits per part, so stoul cannot overflow. "65536" fails the bound. "1.2.3"
        // fails because its third part must be followed by a dot. "1.2.3.4." fails because the
        // fourth part must end the text.
        while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end - pos < 6)
            ++end;
        const bool separatorOk = i == 3 ? end == text.size() : end < text.size() && text[end] == '.';
        if (end == pos || !separatorOk || std::stoul(text.substr(pos, end - pos)) > 0xFFFF)
            return fail("version '" + text + "' is not four numbers A.B.C.D from 0 to 65535");
        parts[i] = static_cast<uint16_t>(std::stoul(text.substr(pos, end - pos)));
        pos = end + 1;
    }
    return true;
}

// A PNG becomes an icon file with that one image.
std::string IcoFromPng(const std::string& png)
{
    // Reads a big-endian number; a PNG's width and height sit at offsets 16 and 20.
    auto be32 = [&png](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    const uint32_t width = be32(16);
    const uint32_t height = be32(20);
    // ICO header: two reserved zero bytes, type 1 (icon), one image.
    std::string ico = {0, 0, 1, 0, 1, 0};
    // 256 or more is stored as 0, which the ICO format reads as 256.
    ico.push_back(static_cast<char>(width >= 256 ? 0 : width));
    ico.push_back(static_cast<char>(height >= 256 ? 0 : height));
    ico += std::string("\0\0\1\0\x20\0", 6);
    const uint32_t size = static_cast<uint32_t>(png.size());
    // The 6-byte header plus one 16-byte entry is 22 bytes, so the PNG follows right after.
    const uint32_t offset = 22;
    // Image size, then offset, each as four little-endian bytes.
    for (uint32_t value : {size, offset})
        for (int i = 0; i < 4; ++i)
            ico.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return ico + png;
}

bool LoadIcon(const std::string& path, std::vector<plat::Resource>& resources, Failure& fail)
{
    std::string bytes;
    if (!ReadFile(path, bytes, fail))
        return false;
    // The 24-byte minimum keeps be32's reads at offsets 16 and 20 inside the data.
    const bool png = bytes.size() >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
    // Anything without the PNG signature is handed over as an .ico file; a rejection is reported
    // as an unknown format.
    if (!plat::MakeIconResources(png ? IcoFromPng(bytes) : bytes, kIconGroup, 1, resources))
        return fail("'" + path + "' is neither an .ico nor a .png file");
    return true;
}

bool DomainResource(const std::string& code, std::vector<plat::Resource>& resources, Failure& fail)
{
    if (code.empty())
        return true;
    // Refuses bytes below 0x20, so the CR LF appended below is the only line break. UTF-8 bytes of
    // 0x80 and above pass.
    if (std::any_of(code.begin(), code.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return fail("the domain code must not hold control characters");
    const std::string bytes = code + "\r\n";
    // A 252-byte code gives 254 bytes and fits; 253 gives 255 and is refused.
    if (bytes.size() > kMaxDomainBytes)
        return fail("the domain code is " + std::to_string(bytes.size()) + " bytes with its CR LF; at most " +
                    std::to_string(kMaxDomainBytes) + " fit");
    resources.push_back(
        {plat::ResourceId(plat::kResourceType_RcData), plat::ResourceId(uint16_t{106}), bytes});
    return true;
}

// Writes next to the output and renames, so a failure never leaves a half-written program.
bool WriteOutput(const std::string& output, const std::string& bytes, mode_t mode, Failure& fail)
{
    // The temporary file is in the output's folder, so rename replaces the output in one step on
    // the same filesystem.
    std::string temp = output + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return fail("cannot write '" + output +
                    "': " + std::error_code(errno, std::generic_category()).message());
    size_t done = 0;
    while (done < bytes.size()) {
        // write may write fewer bytes than asked, so it loops; an error or zero stops the loop and
        // the size check below fails.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // The mode is set and the data synced before the rename, so the file that appears under the
    // output name is complete.
    const bool written = done == bytes.size() && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), output.c_str()) != 0) {
        // errno is read before unlink, which could change it. The temporary file is removed on
        // every failure.
        const std::string reason = std::error_code(errno, std::generic_category()).message();
        unlink(temp.c_str());
        return fail("cannot write '" + output + "': " + reason);
    }
    return true;
}

bool Pack(const Options& options, Failure& fail)
{
    const auto& v = options.values;
    std::string program;
    if (!ReadFile(v.at("--stub"), program, fail))
        return false;
    struct stat st
    {
    };
    // Keeps the stub's permission bits and adds owner rwx; falls back to 0755 when stat fails.
    const mode_t mode = stat(v.at("--stub").c_str(), &st) == 0 ? (st.st_mode & 07777) | 0700 : 0755;

    uint16_t version[4];
    if (!ParseVersion(v.at("--version"), version, fail))
        return false;

    std::vector<plat::Resource> resources;
    std::string skin;
    if (!PackFolder(v.at("--skin"), PackRules{}, skin, fail))
        return false;
    resources.push_back({plat::ResourceId(L"ZIPRES"), plat::ResourceId(uint16_t{104}), skin});

    // Where the program unpacks its configuration: the working folder named by the output's stem.
    const std::wstring stem = GetFileStem(plat::Utf8ToWide(v.at("--output")));
    // For an output /out/demo-setup.bin this is the program files folder followed by
    // "valtrix_down/demo-setup/language/". Configuration entry names are checked against its
    // length.
    const std::wstring unpackFolder = GetProgramFilesFolder() + L"valtrix_down/" + stem + L"/language/";
    // Profiles are converted and names checked; the digest is filled in below, and plain http is
    // refused only under --no-digest.
    PackRules configRules{true, unpackFolder, {}, options.noDigest};
    // ParseArgs allows at most one of the two digest options, so at most one of these blocks fills
    // downloadDigest.
    if (v.count(kDigestHexOption) &&
        !ParseHexDigest(v.at(kDigestHexOption), configRules.downloadDigest, fail))
        return false;
    if (v.count(kDigestOption)) {
        std::string installer;
        if (!ReadFile(v.at(kDigestOption), installer, fail))
            return false;
        if (!Sha256Hex(installer, configRules.downloadDigest))
            return fail("cannot compute the SHA-256 of '" + v.at(kDigestOption) + "'");
    }
    std::string config;
    if (!PackFolder(v.at("--config"), configRules, config, fail))
        return false;
    resources.push_back(
        {plat::ResourceId(plat::kResourceType_RcData), plat::ResourceId(uint16_t{105}), config});

    // The domain resource is optional: an empty code adds nothing.
    if (!DomainResource(v.at("--domain"), resources, fail) || !LoadIcon(v.at("--icon"), resources, fail))
        return false;
    resources.push_back({plat::ResourceId(plat::kResourceType_Version), plat::ResourceId(uint16_t{1}),
                         plat::MakeVersionResource(version[0], version[1], version[2], version[3])});

    // Everything is attached only after all resources were built, so no failure can leave a
    // partial output.
    if (!plat::AttachResources(program, resources))
        return fail("cannot attach the resources");
    return WriteOutput(v.at("--output"), program, mode, fail);
}

} // namespace

// Returns kPack_Usage for bad arguments, kPack_Failed for a failed step, and kPack_Success after
// --help or a written output.
int RunSetupPack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Failure fail(err);
    Options options;
    if (!ParseArgs(args, options, fail))
        return kPack_Usage;
    if (options.help) {
        out << kHelp;
        return kPack_Success;
    }
    if (!Pack(options, fail))
        return kPack_Failed;
    out << "setup-pack: wrote " << options.values["--output"] << "\n";
    return kPack_Success;
}
