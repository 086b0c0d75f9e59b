/*
 * Runs the skin-preview command in process and checks what it writes. It should give one PNG per
 * page of the tab layout named "switch" and per skin file, or a single PNG when there is no tab
 * layout, and an exit code with a message for each kind of bad input. Run clears both streams
 * before each call, and OutputLines splits the printed file paths. CentreOf reads a written
 * picture back to check its size and centre colour.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SkinBaseFixture.h"
#include "SkinPreview.h"
#include "ui/core/ResourceImage.h"
#include "unit/ui/ResourceTestSupport.h"

namespace {

// Two pages of different colours under a tab layout named "switch".
constexpr const char* kTabbedSkin = "<Window size=\"120,80\"><TabLayout name=\"switch\">"
                                    "<Control bkcolor=\"#FFFF0000\"/><Control bkcolor=\"#FF0000FF\"/>"
                                    "</TabLayout></Window>";

class SkinPreviewTest : public skinbasetest::SkinBaseTest
{
protected:
    int Run(std::vector<std::string> args)
    {
        // Clearing first means output and errors belong to the last run only.
        m_out.str("");
        m_err.str("");
        return RunSkinPreview(args, m_out, m_err);
    }

    std::vector<std::string> OutputLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(m_out.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The colour at the centre of a written PNG, 0 when it cannot be read.
    static uint32_t CentreOf(const std::string& path, int& width, int& height)
    {
        auto image = SkinUI::LoadImageData(SkinUI::CStringUI::FromUtf8(path).GetData(), nullptr, 0);
        // On a failed load width and height are left untouched.
        if (!image)
            return 0;
        width = image->width;
        height = image->height;
        // Row-major index of the centre pixel: for 120 x 80 it is 40 * 120 + 60 = 4860.
        return image->pixels[(height / 2) * width + width / 2];
    }

    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(SkinPreviewTest, FolderSkinGivesOnePictureForEveryTabPageAndDirection)
{
    m_dir.WriteFile("skin/main.xml", kTabbedSkin);
    m_dir.WriteFile("skin/main_rtl.xml", kTabbedSkin);
    const std::string out = m_dir.Child("out");

    // Options may come before or after the skin path, as the archive test shows.
    ASSERT_EQ(Run({"--out", out, m_dir.Child("skin")}), 0) << m_err.str();

    // Each name joins the skin file's base name, the tab layout's name and the page index; main
    // comes before main_rtl and pages go in order.
    EXPECT_EQ(OutputLines(),
              (std::vector<std::string>{out + "/main-switch-0.png", out + "/main-switch-1.png",
                                        out + "/main_rtl-switch-0.png", out + "/main_rtl-switch-1.png"}));
    int width = 0;
    int height = 0;
    // Page 0 carries the first Control's colour at the skin's own 120 x 80 size.
    EXPECT_EQ(CentreOf(out + "/main-switch-0.png", width, height), 0xFFFF0000u);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 80);
    EXPECT_EQ(CentreOf(out + "/main_rtl-switch-1.png", width, height), 0xFF0000FFu);
}

TEST_F(SkinPreviewTest, ArchiveSkinRendersAtTheGivenSizeAndASkinWithoutTabsGivesOnePicture)
{
    m_dir.WriteFile(
        "skin.zip",
        restest::MakeZip(m_dir, {{"main.xml", "<Window size=\"50,40\"><Control bkcolor=\"#FF00FF00\"/>"
                                              "</Window>"}}));
    const std::string out = m_dir.Child("out");

    // --size 64x48 overrides the skin's 50,40.
    ASSERT_EQ(Run({m_dir.Child("skin.zip"), "--size", "64x48", "--out", out}), 0) << m_err.str();

    // Without a tab layout the one picture is named after the skin file alone.
    EXPECT_EQ(OutputLines(), std::vector<std::string>{out + "/main.png"});
    int width = 0;
    int height = 0;
    EXPECT_EQ(CentreOf(out + "/main.png", width, height), 0xFF00FF00u);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
}

struct FailureCase
{
    const char* what;
    std::vector<std::string> args; // "DIR" stands for the test's folder
    // 2 for argument mistakes, 1 for a skin that cannot be found, read, built or written, per the
    // cases below.
    int exitCode;
    const char* message;
};

class SkinPreviewFailureTest : public SkinPreviewTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(SkinPreviewFailureTest, WrongInputEndsWithAClearMessageAndANonZeroCode)
{
    // Every case gets all five inputs, so any argument list can name any of them.
    m_dir.WriteFile("broken/main.xml", "<Window><Unclosed");
    m_dir.WriteFile("nothing/main.xml", "<Window><List/></Window>");
    m_dir.WriteFile("empty/readme.txt", "no skin here");
    m_dir.WriteFile("plain.txt", "not an archive");
    m_dir.WriteFile("good/main.xml", kTabbedSkin);
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args)
        args.push_back(arg.rfind("DIR", 0) == 0 ? m_dir.Path() + arg.substr(3) : arg);

    EXPECT_EQ(Run(args), GetParam().exitCode) << GetParam().what;
    // Only part of the message has to appear on the error stream.
    EXPECT_NE(m_err.str().find(GetParam().message), std::string::npos) << m_err.str();
}

// The "--size wants" cases show a zero side or a missing height is refused; "main.xml: " and
// "other.xml: " only require the failing file's name at the head of the message.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SkinPreviewFailureTest,
    ::testing::Values(
        FailureCase{"no skin", {}, 2, "no skin folder or archive given"},
        FailureCase{"two skins", {"DIR/good", "DIR/good"}, 2, "only one skin"},
        FailureCase{"unknown option", {"--colour", "DIR/good"}, 2, "unknown option --colour"},
        FailureCase{"size without value", {"DIR/good", "--size"}, 2, "--size needs a value"},
        FailureCase{"size of zero", {"--size", "0x10", "DIR/good"}, 2, "--size wants"},
        FailureCase{"size without height", {"--size", "10x", "DIR/good"}, 2, "--size wants"},
        FailureCase{"missing skin", {"DIR/missing"}, 1, "no such folder or file"},
        FailureCase{"not an archive", {"DIR/plain.txt"}, 1, "neither a folder nor a ZIP archive"},
        FailureCase{"no main.xml", {"DIR/empty"}, 1, "holds no main.xml"},
        FailureCase{"broken markup", {"--out", "DIR/out", "DIR/broken"}, 1, "main.xml: "},
        FailureCase{"no control", {"--out", "DIR/out", "DIR/nothing"}, 1, "builds no control"},
        FailureCase{
            "missing file", {"--out", "DIR/out", "--file", "other.xml", "DIR/good"}, 1, "other.xml: "},
        // A regular file where the output folder should be.
        FailureCase{"output over a file",
                    {"--out", "DIR/plain.txt/out", "DIR/good"},
                    1,
                    "cannot create the folder"}));

TEST_F(SkinPreviewTest, HelpPrintsTheUsageAndSucceeds)
{
    // Help goes to the output stream and leaves the error stream empty.
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(m_out.str().find("Usage: skin-preview"), std::string::npos);
    EXPECT_TRUE(m_err.str().empty());
}

} // namespace
