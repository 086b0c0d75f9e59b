/*
 * Produces the documents the XML benchmarks parse: skin-like markup generated from a seeded
 * Mersenne Twister, so one seed always gives the same bytes, and the shipped skin files read from
 * disk. Writer appends straight into the caller's string: Layout writes a container tag, mixes
 * nested layouts and Control elements by recursion until the string reaches the stop size, then
 * closes the tag. MakeCorpus keeps every document twice, as UTF-8 and as a UTF-16 file, and
 * CorpusNamed builds its three corpora once, on its first call.
 */
#include "SkinCorpus.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "XmlBenchCases.h"
#include "platform/Text.h"

namespace xmlbench {

namespace {

// Control picks from this array and from kTexts with Pick(8), so both must keep exactly eight
// entries.
const char* const kControls[] = {"Button", "Label",    "Text",     "Edit",
                                 "Option", "CheckBox", "Progress", "Control"};
const char* const kLayouts[] = {"VerticalLayout", "HorizontalLayout", "TabLayout"};
const char* const kTexts[] = {"Install &gt;&gt;",
                              "Installation Path:",
                              "Browe...",
                              "I have read and agree to the &quot;License Agreement&quot;",
                              "Installing...",
                              "Start Now",
                              "Caf\xC3\xA9 &amp; \xE4\xB8\xAD\xE6\x96\x87",
                              "%0"};

class Writer
{
public:
    Writer(std::string& out, unsigned seed) : m_out(out), m_random(seed) {}

    // Uniform over 0..n-1; n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    void Indent(int depth) { m_out.append(static_cast<size_t>(depth) * 2, ' '); }

    void Control(int depth)
    {
        Indent(depth);
        m_out += '<';
        m_out += kControls[Pick(8)];
        // m_serial grows by one per control, so names are unique within one Writer: ctl_0, ctl_1
        // and so on.
        m_out += " name=\"ctl_" + std::to_string(m_serial++) + "\"";
        m_out += " text=\"" + std::string(kTexts[Pick(8)]) + "\"";
        // Widths run from 20 to 319.
        m_out += " width=\"" + std::to_string(20 + Pick(300)) + "\" height=\"32\"";
        m_out += " textcolor=\"#FF000000\" hottextcolor=\"FF1A57A9\"";
        if (Pick(2))
            m_out += " disabledtextcolor=\"#00FFFFFF\" align=\"center\"";
        if (Pick(2))
            m_out += " bordercolor=\"#FFE0E0E0\" focusbordercolor=\"#FF337BDD\" bordersize=\"1\" borderround "
                     "=\"2,2\"";
        m_out += " font=\"" + std::to_string(Pick(2)) + "\"";
        if (Pick(3) == 0)
            m_out +=
                " normalimage=\"file='img\\browse-df.png' dest='0,0,14,14'\" hotimage=\"img\\browse-ho.png\"";
        m_out += "/>\n";
    }

    void Layout(int depth, size_t stopAt)
    {
        const char* name = kLayouts[Pick(3)];
        Indent(depth);
        m_out += '<';
        m_out += name;
        m_out += " height=\"" + std::to_string(30 + Pick(200)) + "\" childpadding=\"" +
                 std::to_string(Pick(30)) + "\" inset=\"50,20,50,10\" bkcolor=\"#FFFFFFFF\">\n";
        // One layout in four opens with a comment, which shows the current serial without
        // advancing it.
        if (Pick(4) == 0) {
            Indent(depth + 1);
            m_out += "<!-- row " + std::to_string(m_serial) + " -->\n";
        }
        // Two to seven children, but the loop stops once the output reaches stopAt, so a document
        // overshoots by what the last child wrote plus the closing tags still open.
        const int children = 2 + Pick(6);
        for (int i = 0; i < children && m_out.size() < stopAt; ++i) {
            // Nesting is allowed only below depth 6, so layouts sit at depths 1 to 6 and controls
            // reach depth 7 at most.
            if (depth < 6 && Pick(3) == 0)
                Layout(depth + 1, stopAt);
            else
                Control(depth + 1);
        }
        Indent(depth);
        m_out += "</";
        m_out += name;
        m_out += ">\n";
    }

private:
    std::string& m_out;
    std::mt19937 m_random;
    int m_serial = 0;
};

} // namespace

std::string MakeSkinDocument(size_t minBytes, unsigned seed)
{
    std::string out;
    out.reserve(minBytes + 4096);
    out += "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n";
    out += "<Window size=\"650,360\" sizebox=\"4,4,4,4\" caption=\"0,0,0,290\">\n";
    out += "  <Font id=\"0\" name=\"Segoe UI Semibold\" size=\"26\" bold=\"false\" italic=\"false\" />\n";
    out += "  <Font id=\"1\" name=\"Segoe UI\" size=\"14\" bold=\"false\" italic=\"false\" />\n";
    Writer writer(out, seed);
    // Top-level layouts are added until the size is reached; with minBytes 0 the document holds
    // only the header, the fonts and an empty Window.
    while (out.size() < minBytes)
        writer.Layout(1, minBytes);
    out += "</Window>\n";
    return out;
}

std::vector<std::string> MakeSmallSkinDocuments()
{
    std::vector<std::string> docs;
    // Sixteen documents from 1,024 up to 11,824 bytes (1024 + 15·720), each with its own seed, 100
    // to 115.
    for (unsigned i = 0; i < 16; ++i)
        docs.push_back(MakeSkinDocument(1024 + i * 720, 100 + i));
    return docs;
}

} // namespace xmlbench

// ---- corpora ----

namespace xmlbench {

namespace {

std::string ToUtf16File(const std::string& utf8)
{
    // Byte-order mark of a little-endian file; every code unit after it goes low byte first.
    std::string out = "\xFF\xFE";
    for (const wchar_t c : plat::Utf8ToWide(utf8)) {
        auto unit = [&out](uint32_t u) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        };
        const auto cp = static_cast<uint32_t>(c);
        // Code points past the 16-bit range become a surrogate pair: 0x1F600 minus 0x10000 is
        // 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00. Where wchar_t is 16
        // bits the halves arrive already split and take the else branch.
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

std::vector<std::string> ShippedSkinFiles()
{
    std::vector<std::string> docs;
    for (const char* name :
         {"main.xml", "home.xml", "banner.xml", "main_rtl.xml", "home_rtl.xml", "banner_rtl.xml"}) {
        std::ifstream in(std::string(SK_SHIPPED_SKIN_DIR) + "/" + name, std::ios::binary);
        if (!in)
            throw std::runtime_error(std::string("missing shipped skin file ") + name);
        const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The skin writes some attributes with no blank after the previous value, which only our
        // parser accepts: one blank goes in there, so every parser reads the same bytes.
        std::string doc;
        for (size_t i = 0; i < file.size(); ++i) {
            doc += file[i];
            // A quote followed by a letter gets a blank unless the quote follows '=', which leaves
            // opening quotes alone: a="x"b="y" becomes a="x" b="y", while a="" is followed by a
            // blank too.
            if (file[i] == '"' && i + 1 < file.size() &&
                std::isalpha(static_cast<unsigned char>(file[i + 1])) && i > 0 && file[i - 1] != '=')
                doc += ' ';
        }
        docs.push_back(std::move(doc));
    }
    return docs;
}

} // namespace

Corpus MakeCorpus(std::vector<std::string> docs)
{
    Corpus c;
    for (auto& d : docs) {
        // bytes sums the UTF-8 sizes only, and the UTF-16 copy is made before the document is
        // moved out of docs.
        c.bytes += d.size();
        c.utf16.push_back(ToUtf16File(d));
        c.utf8.push_back(std::move(d));
    }
    return c;
}

const Corpus& CorpusNamed(const std::string& name)
{
    // 4u << 20 is 4,194,304 bytes; all three statics are built on the first call, whichever name
    // it asks for, so a missing shipped file fails even a request for "large".
    static const Corpus large = MakeCorpus({MakeSkinDocument(4u << 20, 1)});
    static const Corpus small = MakeCorpus(MakeSmallSkinDocuments());
    static const Corpus shipped = MakeCorpus(ShippedSkinFiles());
    if (name == "large")
        return large;
    if (name == "small")
        return small;
    if (name == "shipped")
        return shipped;
    // Any other name throws runtime_error.
    throw std::runtime_error("no corpus named " + name);
}

} // namespace xmlbench
