/*
 * Measures how fast the display layer takes server text. One generated corpus is cut into reads,
 * and every iteration feeds all of them either through OutputBuffer::AddText under several wrap
 * and character-set settings or through StripEscapes under either escape grammar. Throughput is
 * reported as input bytes per iteration.
 */
#include "MudCorpus.h"

#include "display/Escape.h"
#include "display/OutputBuffer.h"

#include <benchmark/benchmark.h>

namespace {

// Built on first call and kept for the whole process, so generating the corpus is never timed and
// both benchmarks see the same reads.
const std::vector<std::string>& Reads() {
    static const std::vector<std::string> reads =
        mudcorpus::SplitIntoReads(mudcorpus::MakeMudCorpus(8 << 20));
    return reads;
}

std::size_t TotalBytes(const std::vector<std::string>& reads) {
    std::size_t n = 0;
    for (const auto& r : reads)
        n += r.size();
    return n;
}

// Arguments: word wrap, indent, wrap to a 132-column window, and the
// character set (0: 7-bit, 1: Automatic, which reads UTF-8 and the full
// escape grammar).
void BM_AddText(benchmark::State& state) {
    const auto& reads = Reads();
    TextSettings settings;
    settings.wordWrap = state.range(0) != 0;
    settings.indentWrapped = state.range(1) != 0;
    settings.wrapToScreen = state.range(2) != 0;
    settings.screenColumns = 132;
    settings.charset = state.range(3) != 0 ? CharacterSet::Automatic : CharacterSet::SevenBit;
    // One buffer serves all iterations, so later passes add to text the earlier passes left in it.
    OutputBuffer buffer;
    int lines = 0;
    for (auto _ : state) {
        for (const auto& r : reads)
            lines += buffer.AddText(r, settings).newLines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(TotalBytes(reads)));
}
BENCHMARK(BM_AddText)
    ->ArgNames({"word", "indent", "screen", "auto"})
    ->Args({0, 0, 0, 0})
    ->Args({1, 1, 0, 0})
    ->Args({1, 0, 1, 0})
    ->Args({0, 0, 0, 1})
    ->Args({1, 1, 0, 1})
    ->Unit(benchmark::kMillisecond);

// Argument: 1 for the full escape grammar.
void BM_StripEscapes(benchmark::State& state) {
    const auto& reads = Reads();
    const EscapeGrammar grammar = state.range(0) != 0 ? EscapeGrammar::Full : EscapeGrammar::Original;
    // Every read is stripped into this same buffer, and copied only sums the returned counts so
    // the loop cannot be optimised away.
    std::string dest(32767, '\0');
    std::size_t copied = 0;
    for (auto _ : state) {
        for (const auto& r : reads)
            copied += StripEscapes(dest.data(), r, 0, dest.size() - 1, grammar);
        benchmark::DoNotOptimize(copied);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(TotalBytes(reads)));
}
BENCHMARK(BM_StripEscapes)->ArgName("full")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
