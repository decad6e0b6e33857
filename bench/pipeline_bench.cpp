// The whole handling of received text, as a world window does it per read:
// the escape hold-back, the trigger text, the line store and a trigger set of
// 0, 10, 100 or 1000 triggers. Throughput is in bytes of server text.

#include "MudCorpus.h"

#include "connection/HeldTail.h"
#include "connection/IncomingPipeline.h"
#include "connection/StoreOutput.h"
#include "connection/TextOutput.h"
#include "model/Trigger.h"
#include "base/UserInterface.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

class QuietUserInterface : public UserInterface {
public:
    void message(std::string_view) override {}
    bool askOkCancel(std::string_view) override { return true; }
    void playSound(const std::string&) override {}
    void beep() override {}
    void showHelp(int) override {}
};

const std::vector<std::string>& Reads() {
    static const std::vector<std::string> reads =
        mudcorpus::SplitIntoReads(mudcorpus::MakeMudCorpus(4 << 20));
    return reads;
}

std::size_t TotalBytes(const std::vector<std::string>& reads) {
    std::size_t n = 0;
    for (const auto& r : reads)
        n += r.size();
    return n;
}

// A set as players build them: a few that fire often (tells, combat,
// prompts); some on word pairs of the corpus's vocabulary, which fire now and
// then; the most on a common word followed by one the server never sends,
// which look promising to the matcher and then fail. One in ten ends with a
// wildcard.
std::unique_ptr<CTriggerArray> MakeTriggers(int count) {
    using namespace mudcorpus;
    static const char* const common[][2] = {{"* tells you *", "reply %2"},
                                            {"* bite * you", "flee"},
                                            {"Your slash MASSACRE *", "cheer %1"},
                                            {"Welcome back", "look"},
                                            {"Exits north east south", ""}};
    auto set = std::make_unique<CTriggerArray>("Bench");
    Random rnd(7);
    for (int i = 0; i < count; ++i) {
        if (i < 5 && i < count / 2) {
            set->Add(std::make_unique<CTrigger>(common[i][0], common[i][1]));
            continue;
        }
        std::string pattern = rnd.Pick(kWords);
        pattern += ' ';
        pattern += i % 20 == 0 ? std::string(rnd.Pick(kWords)) : "qz" + std::to_string(i);
        const bool wildcard = i % 10 == 0;
        if (wildcard)
            pattern += " *";
        set->Add(std::make_unique<CTrigger>(pattern, wildcard ? "say %1" : "say"));
    }
    return set;
}

void BM_ReceivedText(benchmark::State& state) {
    const auto& reads = Reads();
    const auto triggers = MakeTriggers(static_cast<int>(state.range(0)));
    QuietUserInterface ui;
    FireContext ctx{ui, false};
    std::size_t answers = 0;
    for (auto _ : state) {
        // A fresh window per pass, so every pass does the same work.
        StoreOutput store;
        TextOutput output(store, ui);
        IncomingPipeline pipeline(output);
        HeldTail tail;
        for (const std::string& read : reads) {
            auto block = tail.ReadBlock([&](char* dest, std::size_t max) -> long {
                const std::size_t n = std::min(max, read.size());
                std::memcpy(dest, read.data(), n);
                return static_cast<long>(n);
            });
            if (block)
                answers += pipeline.HandleBlock(*block, triggers.get(), ctx).size();
        }
        benchmark::DoNotOptimize(answers);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(TotalBytes(reads)));
    state.counters["answers/pass"] =
        static_cast<double>(answers) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReceivedText)
    ->ArgName("triggers")
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

// The same pour with 1000 triggers of which 300 change their lines: 100
// gag, 100 highlight the matched words and 100 substitute them. The three
// that fire most (tells, bites, massacres) are among them, so lines are
// shaped all through the pour.
void BM_ReceivedTextWithLineEffects(benchmark::State& state) {
    const auto& reads = Reads();
    const auto triggers = MakeTriggers(1000);
    int gags = 0, highlights = 0, substitutions = 0;
    for (int i = 0; i < triggers->GetCount(); ++i) {
        TriggerExtras& x = triggers->GetTrigger(i)->m_extras;
        const int kind = i < 3 ? i : i % 10; // three of every ten, and the first three
        if (kind == 0 && highlights < 100) {
            x.highlightForeground = {RuleColour::Kind::Palette, 11};
            ++highlights;
        } else if (kind == 1 && gags < 100) {
            x.gag = true;
            ++gags;
        } else if (kind == 2 && substitutions < 100) {
            x.substitute = true;
            x.substitution = "<%1>";
            ++substitutions;
        }
    }
    QuietUserInterface ui;
    FireContext ctx{ui, false};
    std::size_t answers = 0;
    for (auto _ : state) {
        StoreOutput store;
        TextOutput output(store, ui);
        IncomingPipeline pipeline(output);
        HeldTail tail;
        for (const std::string& read : reads) {
            auto block = tail.ReadBlock([&](char* dest, std::size_t max) -> long {
                const std::size_t n = std::min(max, read.size());
                std::memcpy(dest, read.data(), n);
                return static_cast<long>(n);
            });
            if (block)
                answers += pipeline.HandleBlock(*block, triggers.get(), ctx).size();
        }
        benchmark::DoNotOptimize(answers);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(TotalBytes(reads)));
    state.counters["answers/pass"] =
        static_cast<double>(answers) / static_cast<double>(state.iterations());
    state.counters["gags"] = gags;
    state.counters["highlights"] = highlights;
    state.counters["substitutions"] = substitutions;
}
BENCHMARK(BM_ReceivedTextWithLineEffects)->Unit(benchmark::kMillisecond);

} // namespace
