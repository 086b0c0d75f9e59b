// Parsing speed of the skin markup parser against pugixml (in place), tinyxml2 and expat. Every
// parser starts from the same in-memory file bytes; every figure counts the bytes of the UTF-8
// document, so MB/s compare directly across rows and encodings.
#include <benchmark/benchmark.h>

#include "SkinCorpus.h"
#include "XmlBenchCases.h"

namespace {

using namespace xmlbench;

// Bytes per run are the corpus's total UTF-8 size times the iterations, UTF-16 runs included, so
// rows compare in MB/s whatever encoding was parsed.
void Finish(benchmark::State& state, const Corpus& c)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.bytes));
    // The label tells whether the compared libraries were compiled with this build or taken as
    // installed, as SK_XML_PEERS_FROM_SOURCE selects.
    state.SetLabel(SK_XML_PEERS_FROM_SOURCE ? "peers built here" : "peers: installed libraries");
}

void OursUtf8(benchmark::State& state, const char* corpus)
{
    const Corpus& c = CorpusNamed(corpus);
    // One runner serves every iteration, so each Parse reloads the same document object rather
    // than making a new one.
    OursRunner ours;
    for (auto _ : state)
        for (const auto& bytes : c.utf8)
            if (!ours.Parse(bytes, SkinUI::XmlEncoding::Utf8))
                state.SkipWithError("parse failed");
    Finish(state, c);
}

void OursUtf16(benchmark::State& state, const char* corpus)
{
    const Corpus& c = CorpusNamed(corpus);
    OursRunner ours;
    for (auto _ : state)
        for (const auto& bytes : c.utf16)
            if (!ours.Parse(bytes, SkinUI::XmlEncoding::Utf16))
                state.SkipWithError("parse failed");
    Finish(state, c);
}

void OursUtf8AndVisit(benchmark::State& state, const char* corpus)
{
    const Corpus& c = CorpusNamed(corpus);
    OursRunner ours;
    for (auto _ : state)
        for (const auto& bytes : c.utf8) {
            if (!ours.Parse(bytes, SkinUI::XmlEncoding::Utf8))
                state.SkipWithError("parse failed");
            // The visit's checksum is kept live so the walk over names, texts and attributes is
            // not dropped.
            benchmark::DoNotOptimize(ours.Visit());
        }
    Finish(state, c);
}

void PugiInSituUtf8(benchmark::State& state, const char* corpus)
{
    const Corpus& c = CorpusNamed(corpus);
    PugiRunner pugi;
    for (auto _ : state)
        for (const auto& bytes : c.utf8)
            if (!pugi.ParseInSitu(bytes, pugi::encoding_utf8))
                state.SkipWithError("parse failed");
    Finish(state, c);
}

void PugiInSituUtf16(benchmark::State& state, const char* corpus)
{
    const Corpus& c = CorpusNamed(corpus);
    PugiRunner pugi;
    // The in-place parse first copies each document into the runner's buffer, so that copy is part
    // of every figure; the UTF-16 files are read as little-endian, as ToUtf16File writes them.
    for (auto _ : state)
        for (const auto& bytes : c.utf16)
            if (!pugi.ParseInSitu(bytes, pugi::encoding_utf16_le))
                state.SkipWithError("parse failed");
    Finish(state, c);
}

void PugiInSituUtf8AndVisit(benchmark::State& state, const char* corpus)
{
    const Corpus& c = CorpusNamed(corpus);
    PugiRunner pugi;
    for (auto _ : state)
        for (const auto& bytes : c.utf8) {
            if (!pugi.ParseInSitu(bytes, pugi::encoding_utf8))
                state.SkipWithError("parse failed");
            benchmark::DoNotOptimize(pugi.Visit());
        }
    Finish(state, c);
}

void TinyXml2Utf8(benchmark::State& state, const char* corpus)
{
    const Corpus& c = CorpusNamed(corpus);
    // ParseTinyXml2 builds a new document on every call, so its construction is timed as well.
    for (auto _ : state)
        for (const auto& bytes : c.utf8)
            if (!ParseTinyXml2(bytes))
                state.SkipWithError("parse failed");
    Finish(state, c);
}

void ExpatUtf8(benchmark::State& state, const char* corpus)
{
    const Corpus& c = CorpusNamed(corpus);
    for (auto _ : state)
        for (const auto& bytes : c.utf8) {
            // The count restarts for each document; DoNotOptimize keeps the handlers' tally live.
            size_t count = 0;
            if (!ParseExpat(bytes, count))
                state.SkipWithError("parse failed");
            benchmark::DoNotOptimize(count);
        }
    Finish(state, c);
}

// Registers a function three times, once per corpus, with the corpus name as its argument; the
// order of the lines below is the order of the report.
#define SK_XML_BENCH(fn)                                                                                     \
    BENCHMARK_CAPTURE(fn, large, "large");                                                                   \
    BENCHMARK_CAPTURE(fn, small, "small");                                                                   \
    BENCHMARK_CAPTURE(fn, shipped, "shipped")

SK_XML_BENCH(OursUtf8);
SK_XML_BENCH(PugiInSituUtf8);
SK_XML_BENCH(OursUtf16);
SK_XML_BENCH(PugiInSituUtf16);
SK_XML_BENCH(OursUtf8AndVisit);
SK_XML_BENCH(PugiInSituUtf8AndVisit);
SK_XML_BENCH(TinyXml2Utf8);
SK_XML_BENCH(ExpatUtf8);

} // namespace
