// Runs one parser over one corpus a fixed number of times, for instruction counts under callgrind,
// which stay repeatable on a loaded machine where wall-clock figures do not.
// Usage: bench_xml_count CASE CORPUS [REPEATS]
//   CASE: ours-utf8, ours-utf16, ours-utf8-visit, pugi-utf8, pugi-utf16, pugi-utf8-visit
//   CORPUS: large, small, shipped
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SkinCorpus.h"
#include "XmlBenchCases.h"

int main(int argc, char** argv)
{
    using namespace xmlbench;
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_xml_count CASE CORPUS [REPEATS]\n");
        return 2;
    }
    const std::string which = argv[1];
    const Corpus& c = CorpusNamed(argv[2]);
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 10;
    OursRunner ours;
    PugiRunner pugi;
    size_t sink = 0;
    for (int r = 0; r < repeats; ++r) {
        for (size_t i = 0; i < c.utf8.size(); ++i) {
            bool ok = true;
            if (which == "ours-utf8") {
                ok = ours.Parse(c.utf8[i], SkinUI::XmlEncoding::Utf8);
            } else if (which == "ours-utf16") {
                ok = ours.Parse(c.utf16[i], SkinUI::XmlEncoding::Utf16);
            } else if (which == "ours-utf8-visit") {
                ok = ours.Parse(c.utf8[i], SkinUI::XmlEncoding::Utf8);
                sink += ours.Visit();
            } else if (which == "pugi-utf8") {
                ok = pugi.ParseInSitu(c.utf8[i], pugi::encoding_utf8);
            } else if (which == "pugi-utf16") {
                ok = pugi.ParseInSitu(c.utf16[i], pugi::encoding_utf16_le);
            } else if (which == "pugi-utf8-visit") {
                ok = pugi.ParseInSitu(c.utf8[i], pugi::encoding_utf8);
                sink += pugi.Visit();
            } else {
                std::fprintf(stderr, "unknown case %s\n", which.c_str());
                return 2;
            }
            if (!ok) {
                std::fprintf(stderr, "parse failed\n");
                return 1;
            }
        }
    }
    std::printf("%zu\n", sink);
    return 0;
}
