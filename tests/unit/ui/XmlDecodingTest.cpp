/*
 * Checks that the XML loader turns one skin into the same tree whatever its byte encoding, and
 * probes the UTF-8 and UTF-16 decoders at their edges. Helpers build the byte forms of the skin.
 * Load runs LoadBytes and renders the result with Describe, or gives "failed: " plus the error, so
 * each case compares a single string. UTF-8 is also fed straight to XmlDecodeUtf8 at each
 * XmlDecodeSteps width, with multi-byte sequences moved across block edges, and every width must
 * agree with the others.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "ui/core/XmlDocument.h"

using SkinUI::CXmlDocument;
using SkinUI::XmlDecodeSteps;
using SkinUI::XmlEncoding;
using xmltest::Describe;

namespace {

using Bytes = std::vector<unsigned char>;

// The label holds two-, three- and four-byte UTF-8 sequences and the button holds entity
// references, so one load exercises both decoding and entity replacement.
const char kSkinUtf8[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<Window size=\"650,360\">\n"
                         "  <Label text=\"Caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\" font=\"1\"/>\n"
                         "  <Button text=\"Install &gt;&gt;\"/>\n"
                         "</Window>\n";

Bytes Utf8(bool mark)
{
    // sizeof counts the terminating NUL, so subtracting one keeps the NUL out of the bytes.
    Bytes out(kSkinUtf8, kSkinUtf8 + sizeof(kSkinUtf8) - 1);
    if (mark)
        out.insert(out.begin(), {0xEF, 0xBB, 0xBF});
    return out;
}

// Encodes each wchar_t as UTF-16 units in the chosen byte order; the mark U+FEFF comes out as FF
// FE little-endian and FE FF big-endian.
Bytes Utf16(const std::wstring& text, bool bigEndian, bool mark = true)
{
    std::vector<uint16_t> units;
    if (mark)
        units.push_back(0xFEFF);
    for (wchar_t wc : text) {
        const auto cp = static_cast<uint32_t>(wc);
        // A code point above the 16-bit range becomes a surrogate pair: for 0x1F600, 0x1F600 -
        // 0x10000 = 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00
        // + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            units.push_back(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(cp));
        }
    }
    Bytes out;
    for (uint16_t u : units) {
        const auto hi = static_cast<unsigned char>(u >> 8);
        const auto lo = static_cast<unsigned char>(u & 0xFF);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

std::wstring Load(const Bytes& bytes, XmlEncoding encoding)
{
    CXmlDocument doc;
    if (!doc.LoadBytes(bytes.data(), bytes.size(), encoding))
        return L"failed: " + std::wstring(doc.LastError());
    return Describe(doc);
}

// The emoji is one wchar_t here, so every decoder, UTF-16 included, must join a surrogate pair
// into a single code point to match.
const std::wstring kExpected = std::wstring(L"Window(size=650,360){\n  }[Label(text=Caf\u00E9 \u4E2D ") +
                               static_cast<wchar_t>(0x1F600) + L";font=1) Button(text=Install >>)]";

TEST(XmlDecoding, EveryEncodingGivesTheSameDocument)
{
    // This is the same skin in wide characters, and its declaration still says utf-8; the UTF-16
    // cases expect the same tree, so the XmlEncoding argument decides the decoding, not the
    // declaration.
    std::wstring wide =
        std::wstring(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window size=\"650,360\">\n"
                     L"  <Label text=\"Caf\u00E9 \u4E2D ") +
        static_cast<wchar_t>(0x1F600) +
        L"\" font=\"1\"/>\n  <Button text=\"Install &gt;&gt;\"/>\n</Window>\n";
    struct Case
    {
        const char* name;
        Bytes bytes;
        XmlEncoding encoding;
    };
    const Case cases[] = {
        {"utf-8", Utf8(false), XmlEncoding::Utf8},
        {"utf-8 with mark", Utf8(true), XmlEncoding::Utf8},
        {"ansi", Utf8(false), XmlEncoding::Ansi},
        {"utf-16le", Utf16(wide, false), XmlEncoding::Utf16},
        {"utf-16be", Utf16(wide, true), XmlEncoding::Utf16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Load(c.bytes, c.encoding), kExpected) << c.name;
    CXmlDocument fromText(wide.c_str());
    EXPECT_EQ(Describe(fromText), kExpected);
}

TEST(XmlDecoding, Utf16WithoutAMarkFailsAndLeavesNoDocument)
{
    const Bytes noMark = Utf16(L"<a/>", false, false);
    const Bytes cases[] = {noMark, Bytes{}, Bytes{0xFF}, Bytes{0x3C, 0x00}};
    for (const auto& bytes : cases) {
        // Each case starts from a loaded document, so the test also shows that a failed load drops
        // the earlier tree.
        CXmlDocument doc(L"<stale/>");
        ASSERT_TRUE(doc.IsLoaded());
        EXPECT_FALSE(doc.LoadBytes(bytes.data(), bytes.size(), XmlEncoding::Utf16));
        EXPECT_FALSE(doc.IsLoaded());
        EXPECT_FALSE(doc.Root().IsValid());
    }
}

TEST(XmlDecoding, Utf16DropsAnOddTrailingByteAndReplacesLoneSurrogates)
{
    Bytes bytes = Utf16(L"<a x=\"1\"/>", false);
    // The odd byte 0x41 cannot form a unit and must be dropped without changing the tree.
    bytes.push_back(0x41);
    EXPECT_EQ(Load(bytes, XmlEncoding::Utf16), L"a(x=1)");
    // A high surrogate followed by a plain unit, and a low surrogate on its own.
    const Bytes lone = {0xFF, 0xFE, '<',  0,   'a', 0,    ' ',  0,   'x', 0,   '=', 0,   '"',
                        0,    0x00, 0xD8, 'b', 0,   0x00, 0xDC, '"', 0,   '/', 0,   '>', 0};
    EXPECT_EQ(Load(lone, XmlEncoding::Utf16), L"a(x=\uFFFDb\uFFFD)");
    // A mark with nothing after it loads successfully with no root, so the result is an empty
    // string rather than a failure.
    EXPECT_EQ(Load(Bytes{0xFE, 0xFF}, XmlEncoding::Utf16), L"");
}

TEST(XmlDecoding, Utf8MarksAndMalformedBytes)
{
    struct Case
    {
        Bytes bytes;
        XmlEncoding encoding;
        std::wstring want;
    };
    // An empty input or a lone mark loads with no root, and 0xFF and the unfinished 0xC3 each
    // become U+FFFD; under Ansi the mark bytes are not stripped, so the parser meets them before
    // '<' and fails.
    const Case cases[] = {
        {{0xEF, 0xBB, 0xBF}, XmlEncoding::Utf8, L""},
        {{}, XmlEncoding::Utf8, L""},
        {{'<', 'a', ' ', 'x', '=', '"', 0xFF, 0xC3, '"', '/', '>'}, XmlEncoding::Utf8, L"a(x=\uFFFD\uFFFD)"},
        {{0xEF, 0xBB, 0xBF, '<', 'a', '/', '>'}, XmlEncoding::Ansi, L"failed: Expected start tag"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Load(c.bytes, c.encoding), c.want);
}

TEST(XmlDecoding, Utf8DecodesAlikeWhereverMultiByteSequencesFall)
{
    // The ASCII fast paths take sixteen or thirty-two bytes at a time: move the sequences across
    // those blocks.
    for (int shift = 0; shift < 72; ++shift) {
        // shift runs from 0 to 71, past two 32-byte blocks, so the sequences and the stray 0xFF
        // land at every offset within a block; the 20 'y' after them keep them away from the end
        // of the input.
        const std::string pad(static_cast<size_t>(shift), 'x');
        const std::string utf8 =
            "<a v=\"" + pad + "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xFF" + std::string(20, 'y') + "\"/>";
        const std::wstring want = L"a(v=" + std::wstring(pad.begin(), pad.end()) + L"\u00E9\u4E2D" +
                                  static_cast<wchar_t>(0x1F600) + L"\uFFFD" + std::wstring(20, L'y') + L")";
        EXPECT_EQ(Load(Bytes(utf8.begin(), utf8.end()), XmlEncoding::Utf8), want) << shift;
    }
}

TEST(XmlDecoding, EveryStepWidthDecodesAlike)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::wstring want;
    };
    const Case cases[] = {
        {"ascii", "abc", L"abc"},
        {"two bytes", "\xC3\xA9", L"\u00E9"},
        {"three bytes", "\xE4\xB8\xAD\xE4\xB8\xAD", L"\u4E2D\u4E2D"},
        {"four bytes", "\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
        {"lone continuation", "\x80z", L"\uFFFDz"},
        {"cut short by ascii", "\xE4\xB8z", L"\uFFFDz"},
        {"overlong", "\xC0\xAF", L"\uFFFD"},
        {"surrogate", "\xED\xA0\x80", L"\uFFFD"},
        {"past the last code point", "\xF4\x90\x80\x80", L"\uFFFD"},
        {"never a lead byte", "\xFF\xFE", L"\uFFFD\uFFFD"},
        {"nul", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    // Every width must give the same text; WideVectors is passed even on a processor that lacks
    // it.
    const XmlDecodeSteps steps[] = {XmlDecodeSteps::Bytes, XmlDecodeSteps::Vectors, XmlDecodeSteps::WideVectors};
    for (const auto& c : cases) {
        // Before, across and after the blocks of either width; with text after it or at the very end,
        // where a sequence may be cut short.
        for (size_t before = 0; before < 70; before += 3) {
            for (const std::string& after : {std::string(), std::string(45, 'q')}) {
                const std::string bytes = std::string(before, 'p') + c.bytes + after;
                const std::wstring want = std::wstring(before, L'p') + c.want + std::wstring(after.begin(), after.end());
                for (const XmlDecodeSteps step : steps) {
                    // The test gives one wchar_t of room per input byte; XmlDecodeUtf8 returns how
                    // many it wrote, and resize cuts off the unused '#' slots.
                    std::wstring out(bytes.size(), L'#');
                    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
                    out.resize(SkinUI::XmlDecodeUtf8(in, bytes.size(), out.data(), step));
                    EXPECT_EQ(out, want) << c.name << " after " << before << " steps " << static_cast<int>(step);
                }
            }
        }
        // Cut short at the end of the bytes.
        const std::string cut = std::string(40, 'p') + c.bytes.substr(0, c.bytes.size() - 1);
        std::wstring first;
        for (const XmlDecodeSteps step : steps) {
            std::wstring out(cut.size(), L'#');
            out.resize(SkinUI::XmlDecodeUtf8(reinterpret_cast<const unsigned char*>(cut.data()), cut.size(),
                                             out.data(), step));
            if (step == XmlDecodeSteps::Bytes)
                first = out;
            EXPECT_EQ(out, first) << c.name << " cut, steps " << static_cast<int>(step);
        }
    }
    // The log records that, on this processor, the WideVectors runs did not take the wide path.
    if (!SkinUI::XmlHasWideVectors())
        GTEST_LOG_(INFO) << "this processor has no wide vectors: that path was not run";
}

TEST(XmlDecoding, AFailureAtTheEndOfMultiByteTextReportsNoStaleCharacters)
{
    // The vector decoders store whole blocks past where the decoded text ends; the location of a
    // failure that steps over the terminator must not show them.
    std::string utf8 = "<a>";
    // Forty two-byte characters make 80 bytes of non-ASCII text, enough to pass through the vector
    // decoders before the unfinished tag.
    for (int i = 0; i < 40; ++i)
        utf8 += "\xC3\xA9";
    // Each ending leaves a tag open at the end of the text, so parsing fails at the terminator.
    for (const char* end : {"</a", "<b x=\"1\"", "</a b"}) {
        const std::string bytes = utf8 + end;
        CXmlDocument doc;
        EXPECT_FALSE(doc.LoadBytes(bytes.data(), bytes.size(), XmlEncoding::Utf8)) << end;
        EXPECT_STREQ(doc.LastErrorLocation(), L"") << end;
    }
}

TEST(XmlDecoding, AnEmbeddedNulEndsTheText)
{
    // Decoding stops at the NUL, so the "<b" after it is never parsed and the load succeeds with
    // only a.
    const Bytes bytes = {'<', 'a', '/', '>', 0, '<', 'b'};
    EXPECT_EQ(Load(bytes, XmlEncoding::Utf8), L"a");
}

} // namespace
