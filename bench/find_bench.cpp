#include "MudCorpus.h"

#include "display/OutputBuffer.h"
#include "display/ScrollbackFind.h"

#include <benchmark/benchmark.h>

namespace {

// A full 100 000-line scroll-back of ordinary MUD text (colours, prompts,
// tabs), stored as a window stores it.
const OutputBuffer& Store() {
    static const OutputBuffer buffer = [] {
        OutputBuffer b(100000);
        TextSettings settings;
        settings.charset = CharacterSet::Automatic;
        while (b.LineCount() < 100000) {
            for (const std::string& read :
                 mudcorpus::SplitIntoReads(mudcorpus::MakeMudCorpus(4 << 20)))
                b.AddText(read, settings);
        }
        return b;
    }();
    return buffer;
}

FindOptions Query(int kind) {
    FindOptions o;
    switch (kind) {
    case 0: o.text = "necromancer"; break;
    case 1: o.text = "Necromancer"; o.matchCase = true; break; // never in the text: a full scan
    case 2: o.text = "troll"; o.wholeWords = true; break;
    default: o.text = "(OBLITERATE|MASSACRE)s? the \\w+"; o.regularExpression = true; break;
    }
    return o;
}

// The newest match from the bottom, as Enter in a fresh find bar; the
// store holds the text once it scrolled past the window, so the first
// match sits wherever the corpus puts it.
void BM_FindFirst(benchmark::State& state) {
    const OutputBuffer& buffer = Store();
    ScrollbackFinder finder;
    finder.SetQuery(Query(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(finder.FindOlder(buffer, std::nullopt, CharacterSet::Automatic));
}
BENCHMARK(BM_FindFirst)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The oldest match: a walk over every line, the worst a single step costs.
void BM_FindFromTheNewestToTheOldest(benchmark::State& state) {
    const OutputBuffer& buffer = Store();
    ScrollbackFinder finder;
    FindOptions o;
    o.text = "no such text anywhere";
    finder.SetQuery(o);
    for (auto _ : state)
        benchmark::DoNotOptimize(finder.FindOlder(buffer, std::nullopt, CharacterSet::Automatic));
}
BENCHMARK(BM_FindFromTheNewestToTheOldest)->Unit(benchmark::kMillisecond);

// "n of N": every match of the store counted.
void BM_CountAll(benchmark::State& state) {
    const OutputBuffer& buffer = Store();
    ScrollbackFinder finder;
    finder.SetQuery(Query(static_cast<int>(state.range(0))));
    int total = 0;
    for (auto _ : state) {
        total = finder.CountMatches(buffer, std::nullopt, CharacterSet::Automatic).total;
        benchmark::DoNotOptimize(total);
    }
    state.counters["matches"] = total;
}
BENCHMARK(BM_CountAll)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
