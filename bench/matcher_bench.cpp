// Firing a trigger set over received text: trigger by trigger (what the
// incoming pipeline did) against TriggerSetMatcher, with 0 to 10000 triggers
// of the form `name verb * noun` answering `ack %1`.
//
// The corpus is generated MUD output with colour already stripped: room
// descriptions, exits, combat, tells and says, channel chatter and prompts,
// cut into blocks of 1 to 30 lines the way the server's packets arrive. The
// trigger names also turn up in lines that do not match, so the index sees
// hits that the exact attempt then rejects. About 1% of lines match.
// One benchmark iteration fires the whole set over one block.
//
// The Unicode cases read the words in the Automatic character set, over the
// same corpus and over one where a third of the lines are UTF-8 text
// (accents, Cyrillic, CJK, curly quotes) and the matching lines quote the
// watched words in curly quotes.

#include "model/TriggerSetMatcher.h"
#include "base/UserInterface.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class SilentUserInterface : public UserInterface {
public:
    void message(std::string_view) override {}
    bool askOkCancel(std::string_view) override { return true; }
    void playSound(const std::string&) override {}
    void beep() override {}
    void showHelp(int) override {}
};

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[below(v.size())];
    }

private:
    std::uint64_t m_state;
};

const std::vector<std::string> kVerbs = {"tells", "says", "gives", "shows", "asks", "whispers"};
const std::vector<std::string> kNouns = {
    "sword", "shield", "gold", "potion", "scroll", "ring", "bread", "torch", "key",  "map",
    "help",  "hello", "quest", "armor", "bow",   "arrow", "coins", "gem",   "herbs", "wand"};
const std::vector<std::string> kMobs = {
    "goblin", "orc", "rat", "skeleton", "troll", "guard", "spider", "wolf", "bandit", "zombie"};
const std::vector<std::string> kAttacks = {"hits", "slashes", "bites", "claws", "pierces",
                                           "misses", "crushes", "scratches"};
const std::vector<std::string> kAdverbs = {"hard", "very hard", "extremely hard", "lightly",
                                           "barely"};
const std::vector<std::string> kRoomWords = {
    "The", "narrow", "passage", "winds", "north", "through", "damp", "stone", "walls", "and",
    "a",   "faint",  "smell",   "of",    "smoke", "drifts",  "from", "the",   "east", "Moss",
    "covers", "floor", "while", "water", "drips", "somewhere", "in", "darkness", "ahead", "old",
    "torches", "line", "crumbling", "arches", "above", "you", "dusty", "banners", "hang"};
const std::vector<std::string> kExits = {"north", "south", "east", "west", "up", "down"};

std::vector<std::string> makeNames(std::size_t count) {
    static const std::vector<std::string> syllables = {"ka", "ro", "mi", "zan", "tor", "el",
                                                       "dra", "vis", "lun", "gor", "sha", "bri",
                                                       "tha", "quo", "fen", "yr", "mak", "ul"};
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; names.size() < count; ++i) {
        std::string name;
        std::size_t n = i;
        do {
            name += syllables[n % syllables.size()];
            n /= syllables.size();
        } while (n);
        name += syllables[(i * 7) % syllables.size()];
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        names.push_back(name);
    }
    return names;
}

// 20000 player names; trigger t watches names[t].
const std::vector<std::string>& names() {
    static const std::vector<std::string> all = makeNames(20000);
    return all;
}

std::string triggerNoun(std::size_t t) { return kNouns[(t * 3) % kNouns.size()]; }
std::string triggerVerb(std::size_t t) { return kVerbs[t % kVerbs.size()]; }

std::string ordinaryLine(Random& rng) {
    std::string line;
    switch (rng.below(10)) {
    case 0:
    case 1: { // room description
        std::size_t n = 8 + rng.below(10);
        for (std::size_t i = 0; i < n; ++i)
            line += (i ? " " : "") + rng.pick(kRoomWords);
        line += ".";
        break;
    }
    case 2: {
        line = "[Exits:";
        std::size_t n = 1 + rng.below(4);
        for (std::size_t i = 0; i < n; ++i)
            line += " " + rng.pick(kExits);
        line += "]";
        break;
    }
    case 3:
        line = "The " + rng.pick(kMobs) + " " + rng.pick(kAttacks) + " you " +
               rng.pick(kAdverbs) + ".";
        break;
    case 4:
        line = "You " + rng.pick(kAttacks) + " the " + rng.pick(kMobs) + " " + rng.pick(kAdverbs) +
               "!";
        break;
    case 5: // a player line with a watched or unwatched name, rarely the watched words
        line = rng.pick(names()) + " " + rng.pick(kVerbs) + " you '" + rng.pick(kRoomWords) +
               " " + rng.pick(kNouns) + "'";
        break;
    case 6:
        line = rng.pick(names()) + " says '" + rng.pick(kRoomWords) + " " + rng.pick(kRoomWords) +
               "?'";
        break;
    case 7:
        line = "[Gossip] " + rng.pick(names()) + ": anyone selling a " + rng.pick(kNouns) + "?";
        break;
    case 8:
        line = "A " + rng.pick(kMobs) + " is here, looking for " + rng.pick(kNouns) + ".";
        break;
    default:
        line = "<" + std::to_string(rng.below(500)) + "hp " + std::to_string(rng.below(300)) +
               "m " + std::to_string(rng.below(200)) + "mv> ";
        break;
    }
    return line;
}

const std::vector<std::string> kUtf8Texts = {
    "Le caf\u00e9 na\u00efve de la for\u00eat \u2014 \u00e0 c\u00f4t\u00e9 du ch\u00e2teau.",
    "\u041f\u0440\u0438\u0432\u0435\u0442, \u0441\u0442\u0440\u0430\u043d\u043d\u0438\u043a! "
    "\u0414\u043e\u0440\u043e\u0433\u0430 \u0432\u0435\u0434\u0451\u0442 \u043d\u0430 "
    "\u0441\u0435\u0432\u0435\u0440.",
    "\u4f60\u597d\uff0c\u65c5\u884c\u8005\u3002\u5317\u8fb9\u6709\u4e00\u5ea7\u57ce\u5821\u3002",
    "\u2713 quest done \u2605\u2605\u2605 \u2192 reward: 30 \u20ac and a \u00absword\u00bb",
    "Gr\u00fc\u00dfe aus M\u00fcnchen \u2014 \u00c5ngstr\u00f6m \u00e9t\u00e9 \u00f1and\u00fa.",
};

struct Corpus {
    std::vector<std::string> blocks;
    std::size_t bytes = 0;
    std::size_t lines = 0;
};

// The same ordinary lines for every set size; 1% of lines are replaced by a
// line that one of the set's triggers answers. With utf8, a third of the
// other lines are UTF-8 text, and matching lines wear curly quotes.
Corpus makeCorpus(std::size_t triggers, bool utf8 = false) {
    Random rng(42);
    Corpus corpus;
    std::string block;
    std::size_t linesLeft = 0;
    while (corpus.bytes < 2 * 1024 * 1024) {
        if (linesLeft == 0) {
            if (!block.empty()) {
                corpus.bytes += block.size();
                corpus.blocks.push_back(std::move(block));
                block.clear();
            }
            linesLeft = 1 + rng.below(30);
        }
        std::string line = ordinaryLine(rng);
        if (utf8 && rng.chance(33))
            line = rng.pick(names()) + " says \u201c" + rng.pick(kUtf8Texts) + "\u201d";
        if (rng.chance(1) && triggers > 0) {
            std::size_t t = rng.below(triggers);
            line = names()[t] + " " + triggerVerb(t) + " you " + triggerNoun(t) + ".";
            if (utf8)
                line = "\u201c" + names()[t] + " " + triggerVerb(t) + " you\u00a0" +
                       triggerNoun(t) + "\u201d";
        }
        block += line + "\r\n";
        ++corpus.lines;
        --linesLeft;
    }
    return corpus;
}

CTriggerArray makeTriggers(std::size_t count) {
    CTriggerArray set("Default");
    for (std::size_t t = 0; t < count; ++t)
        set.Add(std::make_unique<CTrigger>(names()[t] + " " + triggerVerb(t) + " * " + triggerNoun(t),
                                           "ack %1"));
    return set;
}

void report(benchmark::State& state, const Corpus& corpus, std::size_t bytes, std::size_t answers,
            std::size_t blocks) {
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["answers/line"] = blocks ? static_cast<double>(answers) /
                                                  (static_cast<double>(blocks) *
                                                   static_cast<double>(corpus.lines) /
                                                   static_cast<double>(corpus.blocks.size()))
                                            : 0;
}

void BM_OneByOne(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const Corpus corpus = makeCorpus(count);
    const CTriggerArray set = makeTriggers(count);
    SilentUserInterface ui;
    FireContext ctx{ui, true};
    std::size_t at = 0, bytes = 0, answers = 0, blocks = 0;
    for (auto _ : state) {
        const std::string& block = corpus.blocks[at];
        at = (at + 1) % corpus.blocks.size();
        for (int i = 0; i < set.GetCount(); ++i) {
            auto fired = set.GetTrigger(i)->Fire(block.c_str(), ctx);
            answers += fired.size();
            benchmark::DoNotOptimize(fired);
        }
        bytes += block.size();
        ++blocks;
    }
    report(state, corpus, bytes, answers, blocks);
}

void BM_Matcher(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const Corpus corpus = makeCorpus(count);
    const CTriggerArray set = makeTriggers(count);
    TriggerSetMatcher matcher(set);
    SilentUserInterface ui;
    FireContext ctx{ui, true};
    std::size_t at = 0, bytes = 0, answers = 0, blocks = 0;
    for (auto _ : state) {
        const std::string& block = corpus.blocks[at];
        at = (at + 1) % corpus.blocks.size();
        auto fired = matcher.Fire(block.c_str(), ctx);
        answers += fired.size();
        benchmark::DoNotOptimize(fired);
        bytes += block.size();
        ++blocks;
    }
    report(state, corpus, bytes, answers, blocks);
}

// An owner that cannot tell when the set changed checks before every block.
void BM_MatcherCheckingCurrent(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const Corpus corpus = makeCorpus(count);
    const CTriggerArray set = makeTriggers(count);
    TriggerSetMatcher matcher(set);
    SilentUserInterface ui;
    FireContext ctx{ui, true};
    std::size_t at = 0, bytes = 0, answers = 0, blocks = 0;
    for (auto _ : state) {
        const std::string& block = corpus.blocks[at];
        at = (at + 1) % corpus.blocks.size();
        if (!matcher.IsCurrent(set))
            matcher.Rebuild(set);
        auto fired = matcher.Fire(block.c_str(), ctx);
        answers += fired.size();
        benchmark::DoNotOptimize(fired);
        bytes += block.size();
        ++blocks;
    }
    report(state, corpus, bytes, answers, blocks);
}

// Words read in the Automatic character set: range(1) 0 is the plain
// corpus, 1 the UTF-8 one.
void BM_MatcherAutomatic(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const Corpus corpus = makeCorpus(count, state.range(1) != 0);
    const CTriggerArray set = makeTriggers(count);
    TriggerSetMatcher matcher(set, CharacterSet::Automatic);
    SilentUserInterface ui;
    FireContext ctx{ui, true};
    std::size_t at = 0, bytes = 0, answers = 0, blocks = 0;
    for (auto _ : state) {
        const std::string& block = corpus.blocks[at];
        at = (at + 1) % corpus.blocks.size();
        auto fired = matcher.Fire({block.c_str(), CharacterSet::Automatic}, ctx);
        answers += fired.size();
        benchmark::DoNotOptimize(fired);
        bytes += block.size();
        ++blocks;
    }
    report(state, corpus, bytes, answers, blocks);
}

void BM_Rebuild(benchmark::State& state) {
    const CTriggerArray set = makeTriggers(static_cast<std::size_t>(state.range(0)));
    TriggerSetMatcher matcher;
    for (auto _ : state)
        matcher.Rebuild(set);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_OneByOne)->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Matcher)->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_MatcherAutomatic)
    ->ArgNames({"triggers", "utf8"})
    ->ArgsProduct({{0, 10, 1000, 10000}, {0, 1}});
BENCHMARK(BM_MatcherCheckingCurrent)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Rebuild)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
