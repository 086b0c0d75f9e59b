#include <gtest/gtest.h>

#include "platform/Text.h"

namespace {

struct Utf8Case
{
    const char* utf8;
    std::wstring wide;
};

TEST(Utf8Text, RoundTripsEveryPlane)
{
    const Utf8Case cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"Start\xC2\xA0Now", L"Start\u00A0Now"},
        {"\xE4\xB8\xAD\xE6\x96\x87", L"\u4E2D\u6587"},
        {"\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A", L"\u0639\u0631\u0628\u064A"},
        {"\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::Utf8ToWide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(plat::WideToUtf8(c.wide), c.utf8);
    }
}

TEST(Utf8Text, MalformedBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(plat::Utf8ToWide("a\xFF" "b"), L"a\uFFFDb");
    EXPECT_EQ(plat::Utf8ToWide("a\xE4\xB8"), L"a\uFFFD");          // cut sequence at the end
    EXPECT_EQ(plat::Utf8ToWide("\xC0\x80"), L"\uFFFD");             // over-long form
    EXPECT_EQ(plat::Utf8ToWide("\xED\xA0\x80"), L"\uFFFD");         // encoded surrogate
    EXPECT_EQ(plat::WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

} // namespace

namespace {

// The text with a "|" wherever a line may end inside it.
std::wstring MarkLineBreaks(std::wstring_view text)
{
    const std::vector<uint8_t> flags = plat::TextBoundaries(text);
    std::wstring marked;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && (flags[i] & plat::kBoundary_LineBreak))
            marked += L'|';
        marked += text[i];
    }
    return marked;
}

struct BreakCase
{
    const wchar_t* text;
    const wchar_t* marked;
};

TEST(TextBoundaries, LinesEndWhereTheUnicodeRulesAllowInEveryScript)
{
    const BreakCase cases[] = {
        {L"one two three", L"one |two |three"},
        // Non-ASCII letters are not break points: Latin with accents, Arabic words.
        {L"für Ärger", L"für |Ärger"},
        {L"لقد قرأت ووافقت", L"لقد |قرأت |ووافقت"},
        // Thai writes no blanks between words; the dictionary finds them.
        {L"ภาษาไทยง่าย", L"ภาษา|ไทย|ง่าย"},
        // Ideographs break between each other but never before closing punctuation or small kana.
        {L"日本語の文章。", L"日|本|語|の|文|章。"},
        {L"キャンセル", L"キャ|ン|セ|ル"},
        // No break before a full stop, after an opening bracket or inside a number.
        {L"end. (see 3.14)", L"end. |(see |3.14)"},
        {L"a-b", L"a-|b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkLineBreaks(c.text), c.marked) << testing::PrintToString(std::wstring(c.text));
}

TEST(TextBoundaries, ClustersKeepMarksWithTheirBaseAndLineFeedsForceABreak)
{
    // Thai vowel and tone marks sit on their consonant; a caret never lands between them.
    const std::wstring thai = L"น้ำ";
    const std::vector<uint8_t> flags = plat::TextBoundaries(thai);
    ASSERT_EQ(flags.size(), thai.size() + 1);
    EXPECT_TRUE(flags[0] & plat::kBoundary_Cluster);
    EXPECT_FALSE(flags[1] & plat::kBoundary_Cluster);
    EXPECT_TRUE(flags[thai.size()] & plat::kBoundary_Cluster);

    const std::vector<uint8_t> lines = plat::TextBoundaries(L"a\nb");
    EXPECT_TRUE(lines[2] & plat::kBoundary_Mandatory);
    EXPECT_FALSE(lines[1] & plat::kBoundary_Mandatory);
    EXPECT_EQ(plat::TextBoundaries(L"").size(), 1u);
}

} // namespace
