// The stages a received block passes through in the whole client, each on its
// own, over the streams bench/loopback_bench.py pours into the client: the
// plain mix (colour, tabs, prompts, a few Latin-1 bytes) and the UTF-8 mix (a
// third of the lines non-ASCII in 256-colour and 24-bit runs), both read in
// the Automatic character set as a fresh profile does. The trigger sets are
// the loopback benchmark's `kwNa kwNb * kwNc` plus its final trigger, so each
// stage's gain shows here before it shows in the end-to-end ratio.
//
//   BM_Store        OutputBuffer::AddText, 80 columns as the window wraps
//   BM_TriggerText  the trigger text of each block (escapes stripped)
//   BM_TriggerIndex the set matcher over those trigger texts
//   BM_CharsetGuess SessionCharset::NoteReceived over each block

#include "MudCorpus.h"

#include "base/UserInterface.h"
#include "connection/IncomingPipeline.h"
#include "connection/StoreOutput.h"
#include "connection/TextOutput.h"
#include "display/CharacterCoding.h"
#include "display/OutputBuffer.h"
#include "model/Trigger.h"
#include "model/TriggerSetMatcher.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class QuietUserInterface : public UserInterface {
public:
    void message(std::string_view) override {}
    bool askOkCancel(std::string_view) override { return true; }
    void playSound(const std::string&) override {}
    void beep() override {}
    void showHelp(int) override {}
};

const char* const kRooms[] = {
    "You are standing in a dimly lit tavern. A fire crackles in the hearth and the smell of ale",
    "hangs in the air. Several patrons sit hunched over their drinks, muttering quietly.",
    "A narrow path winds between ancient oaks; moss covers the stones underfoot.",
    "Obvious exits: north, east, south and down."};
const char* const kMobs[] = {"orc",    "goblin", "troll",    "rat",
                             "bandit", "wolf",   "skeleton", "knight"};
const char* const kNames[] = {"Bob", "Alice", "Zed", "Morgana", "Thrain", "Elric", "Nyx"};
const char* const kColours[] = {"\x1b[0m",    "\x1b[1;31m", "\x1b[32m",
                                "\x1b[1;33m", "\x1b[36m",   "\x1b[0;37m"};
const char* const kUtf8Texts[] = {
    "Le caf\xc3\xa9 na\xc3\xafve de la for\xc3\xaat \xe2\x80\x94 \xc3\xa0 c\xc3\xb4t\xc3\xa9.",
    "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xd1\x81\xd1\x82\xd1\x80\xd0\xb0\xd0\xbd"
    "\xd0\xbd\xd0\xb8\xd0\xba!",
    "\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe6\x97\x85\xe8\xa1\x8c\xe8\x80\x85\xe3\x80\x82",
    "\xe2\x9c\x93 quest done \xe2\x98\x85\xe2\x98\x85 \xe2\x86\x92 reward: 30 \xe2\x82\xac"};

// The loopback benchmark's mix, with 1 % of the lines matching one of
// `triggers` triggers.
std::string MakeStream(std::size_t bytes, int triggers, bool utf8) {
    mudcorpus::Random rnd(static_cast<std::uint64_t>(triggers) + 1);
    std::string out;
    out.reserve(bytes + 256);
    int matches = 0;
    while (out.size() < bytes) {
        const std::size_t r = rnd.Below(1000);
        if (utf8 && rnd.Below(100) < 28 && !(triggers > 0 && r < 10)) {
            out += "\x1b[38;5;" + std::to_string(rnd.Below(256)) + "m";
            out += rnd.Pick(kNames);
            out += " says '";
            out += rnd.Pick(kUtf8Texts);
            out += "'\x1b[0m\r\n";
        } else if (triggers > 0 && r < 10) {
            const std::string k =
                "kw" + std::to_string(rnd.Below(static_cast<std::size_t>(triggers)));
            out += k + "a " + k + "b " + rnd.Pick(kNames) + std::to_string(matches++) + " " + k +
                   "c with a grin.\r\n";
        } else if (r < 350) {
            out += rnd.Pick(kRooms);
            out += "\r\n";
        } else if (r < 650) {
            const char* mob = rnd.Pick(kMobs);
            out += rnd.Pick(kColours);
            out += "Your slash hits the ";
            out += mob;
            out += ".\x1b[0m The ";
            out += mob;
            out += " is bleeding.\r\n";
        } else if (r < 800) {
            out += "\x1b[1;35m";
            out += rnd.Pick(kNames);
            out += " tells you '\x1b[0mmeet me at the\tgate in " +
                   std::to_string(1 + rnd.Below(60)) + " minutes'\r\n";
        } else if (r < 920) {
            out += "<" + std::to_string(rnd.Below(500)) + "hp " + std::to_string(rnd.Below(300)) +
                   "m " + std::to_string(rnd.Below(900)) + "mv> ";
        } else {
            out += utf8 ? "The bard sings a song of caf\xc3\xa9s and na\xc3\xafve knights.\t\t(lvl "
                        : "The bard sings a song of caf\xe9s and na\xefve knights.\t\t(lvl ";
            out += std::to_string(1 + rnd.Below(50)) + ")\r\n";
        }
    }
    out += "\r\nThe benchmark zzqx is complete.\r\n";
    return out;
}

std::unique_ptr<CTriggerArray> MakeTriggers(int count) {
    auto set = std::make_unique<CTriggerArray>("Bench");
    for (int i = 0; i < count; ++i) {
        const std::string k = "kw" + std::to_string(i);
        set->Add(std::make_unique<CTrigger>(k + "a " + k + "b * " + k + "c", "ack %1"));
    }
    set->Add(std::make_unique<CTrigger>("benchmark zzqx", "quit"));
    return set;
}

// Reads of the stream as the socket delivers them, per (triggers, utf8).
const std::vector<std::string>& Reads(int triggers, bool utf8) {
    static std::map<std::pair<int, bool>, std::vector<std::string>> cache;
    auto& reads = cache[{triggers, utf8}];
    if (reads.empty())
        reads = mudcorpus::SplitIntoReads(MakeStream(4 << 20, triggers, utf8));
    return reads;
}

std::int64_t TotalBytes(const std::vector<std::string>& reads) {
    std::int64_t n = 0;
    for (const auto& r : reads)
        n += static_cast<std::int64_t>(r.size());
    return n;
}

// Argument: 1 for the UTF-8 mix.
void BM_Store(benchmark::State& state) {
    const auto& reads = Reads(0, state.range(0) != 0);
    TextSettings settings;
    settings.charset = CharacterSet::Automatic;
    OutputBuffer buffer;
    int lines = 0;
    for (auto _ : state) {
        for (const auto& r : reads)
            lines += buffer.AddText(r, settings).newLines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes(reads));
}
BENCHMARK(BM_Store)->ArgName("utf8")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Argument: 1 for the UTF-8 mix.
void BM_TriggerText(benchmark::State& state) {
    const auto& reads = Reads(0, state.range(0) != 0);
    QuietUserInterface ui;
    StoreOutput store;
    TextOutput output(store, ui);
    SessionCharset charset(CharacterSet::Automatic);
    IncomingPipeline pipeline(output);
    pipeline.SetCharset(&charset);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& r : reads)
            bytes += pipeline.TakeTriggerText(r).text.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes(reads));
}
BENCHMARK(BM_TriggerText)->ArgName("utf8")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arguments: triggers, and 1 for the UTF-8 mix. The trigger texts are made
// once; only firing the set over them is timed.
void BM_TriggerIndex(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto& reads = Reads(count, state.range(1) != 0);
    QuietUserInterface ui;
    StoreOutput store;
    TextOutput output(store, ui);
    SessionCharset charset(CharacterSet::Automatic);
    IncomingPipeline pipeline(output);
    pipeline.SetCharset(&charset);
    std::vector<IncomingPipeline::TriggerView> views;
    for (const auto& r : reads)
        views.push_back(pipeline.TakeTriggerText(r));
    const auto set = MakeTriggers(count);
    TriggerSetMatcher matcher(*set, CharacterSet::Automatic);
    FireContext ctx{ui, false};
    std::size_t answers = 0;
    for (auto _ : state) {
        for (const auto& view : views)
            answers +=
                matcher.Fire({view.text.c_str(), CharacterSet::Automatic, view.seen}, ctx).size();
        benchmark::DoNotOptimize(answers);
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes(reads));
    state.counters["answers/pass"] =
        static_cast<double>(answers) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TriggerIndex)
    ->ArgNames({"triggers", "utf8"})
    ->ArgsProduct({{0, 1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Argument: 1 for the UTF-8 mix. A server that sends only UTF-8 keeps the
// guess looking at every block; the plain mix's Latin-1 bytes settle it at
// the first one, so the guess is measured on a fresh session per block.
void BM_CharsetGuess(benchmark::State& state) {
    const auto& reads = Reads(0, state.range(0) != 0);
    int legacy = 0;
    for (auto _ : state) {
        for (const auto& r : reads) {
            SessionCharset charset(CharacterSet::Automatic);
            legacy += charset.NoteReceived(r) ? 1 : 0;
        }
        benchmark::DoNotOptimize(legacy);
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes(reads));
}
BENCHMARK(BM_CharsetGuess)->ArgName("utf8")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
