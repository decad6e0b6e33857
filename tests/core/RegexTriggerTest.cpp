// Regular-expression triggers, and the "stop" rule of both kinds: what a set
// answers for a text, and for the same text cut into reads anywhere.
#include "FakeUserInterface.h"

#include "connection/HeldTail.h"
#include "connection/IncomingPipeline.h"
#include "connection/StoreOutput.h"
#include "connection/TextOutput.h"
#include "connection/TriggerRunner.h"
#include "display/CharacterCoding.h"
#include "model/Trigger.h"
#include "model/TriggerRegex.h"
#include "model/TriggerRegexSet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Answers = std::vector<std::string>;

// One trigger to build: the pattern and response go to CTrigger and the rest to its TriggerExtras.
// By default it is a regular expression that does not stop and ignores case.
struct Rule {
    const char* pattern;
    const char* response;
    TriggerMatchKind kind = TriggerMatchKind::RegularExpression;
    bool stop = false;
    bool caseSensitive = false;
};
constexpr auto kWords = TriggerMatchKind::Words;

// Adds the rules in vector order, which is the set order that the order and stop tests depend on.
void AddRules(CTriggerArray& set, const std::vector<Rule>& rules) {
    for (const Rule& r : rules) {
        auto trigger = std::make_unique<CTrigger>(r.pattern, r.response);
        TriggerExtras extras;
        extras.kind = r.kind;
        extras.stop = r.stop;
        extras.caseSensitive = r.caseSensitive;
        trigger->SetExtras(extras);
        set.Add(std::move(trigger));
    }
}

// A world window's incoming side: blocks go through the pipeline as from
// the socket.
class Window {
public:
    explicit Window(CharacterSet set) : m_charset(set) {
        m_pipeline.SetCharset(&m_charset);
        // The held tail is told the same character set that the pipeline gets through m_charset.
        m_held.SetCharacterSet(set);
    }
    CTriggerArray& Triggers() { return m_triggers; }
    Answers ReceiveAll(const std::vector<std::string>& reads) {
        Answers all;
        for (const std::string& read : reads) {
            // Empty reads are skipped, since a cut at the very start or end of the text leaves an
            // empty piece.
            if (read.empty())
                continue;
            // HeldTail supplies each block and calls the lambda to fill it, which copies as much
            // of this read as the room it offers allows.
            const auto block = m_held.ReadBlock([&](char* dest, std::size_t max) -> long {
                const std::size_t n = std::min(max, read.size());
                std::memcpy(dest, read.data(), n);
                return static_cast<long>(n);
            });
            // Answers from every block are gathered in arrival order across all the reads.
            for (std::string& answer : m_pipeline.HandleBlock(*block, &m_triggers, m_ctx))
                all.push_back(std::move(answer));
        }
        return all;
    }
    FakeUserInterface& Ui() { return m_ui; }

private:
    FakeUserInterface m_ui;
    // Members are built in declaration order: the context needs m_ui, m_text needs m_store and
    // m_ui, and m_pipeline needs m_text, so each is declared after what it refers to.
    FireContext m_ctx{m_ui, false};
    SessionCharset m_charset;
    StoreOutput m_store;
    TextOutput m_text{m_store, m_ui};
    IncomingPipeline m_pipeline{m_text};
    CTriggerArray m_triggers{"Default"};
    HeldTail m_held;
};

// Fires one text through a fresh set and runner with a seen-front length of 0, so every line may
// answer. A caller can pass its own UI to inspect the messages afterwards.
Answers FireOnce(const std::vector<Rule>& rules, const std::string& text,
                 CharacterSet charset = CharacterSet::SevenBit,
                 FakeUserInterface* ui = nullptr) {
    FakeUserInterface own;
    FireContext ctx{ui ? *ui : own, false};
    CTriggerArray set("Default");
    AddRules(set, rules);
    TriggerRunner runner;
    return runner.Fire(set, {text.c_str(), charset, 0}, ctx);
}

TEST(RegexTrigger, AnswersOfOneText) {
    struct Case {
        const char* what;
        std::vector<Rule> rules;
        CharacterSet charset;
        std::string text;
        Answers answers;
    };
    // A line answers once per match, and a group that took no part fills in as empty. A response
    // naming a missing group, and a pattern that fails to compile, answer nothing, while later
    // triggers still run.
    const Case cases[] = {
        {"numbered groups", {{"^(\\w+) tells you '(.*)'$", "tell %1 got %2"}},
         CharacterSet::SevenBit, "Bob tells you 'hi there'\r\n", {"tell Bob got hi there"}},
        {"named groups", {{"(?<who>\\w+) arrives from the (?<dir>\\w+)", "look %{dir} %{who}"}},
         CharacterSet::SevenBit, "Ann arrives from the north.\r\n", {"look north Ann"}},
        {"a group that took no part is empty", {{"^(a)?b(c)", "x%1y%2"}},
         CharacterSet::SevenBit, "bc\n", {"xyc"}},
        {"not case sensitive by default", {{"DRAGON", "flee"}}, CharacterSet::SevenBit,
         "A red dragon lands.\r\n", {"flee"}},
        {"case sensitive when asked",
         {{"DRAGON", "flee", TriggerMatchKind::RegularExpression, false, true},
          {"dragon", "fight", TriggerMatchKind::RegularExpression, false, true}},
         CharacterSet::SevenBit, "A red dragon lands.\r\n", {"fight"}},
        {"every match of a line is one command", {{"(\\d+) gold", "count %1"}},
         CharacterSet::SevenBit, "5 gold, 7 gold and 9 silver\r\n", {"count 5", "count 7"}},
        {"anchors hold on every line of a block", {{"^You (\\w+)", "%1"}}, CharacterSet::SevenBit,
         "You hit.\r\nHe hits. You dodge.\r\nYou win.\r\n", {"hit", "win"}},
        {"a match never runs across a line end", {{"hit\\s+You", "x"}}, CharacterSet::SevenBit,
         "You hit\r\nYou win\r\n", {}},
        {"a prompt without a line end", {{"^<(\\d+)hp>", "hp %1"}}, CharacterSet::SevenBit,
         "You rest.\r\n<57hp> ", {"hp 57"}},
        {"UTF-8 read as characters", {{"^(\\w+) dit « (.+) »", "%1: %2"}}, CharacterSet::Utf8,
         "Élodie dit « ça va »\r\n", {"Élodie: ça va"}},
        {"UTF-8 letters fold without case", {{"ÉPÉE (\\w)", "take %1"}}, CharacterSet::Utf8,
         "une épée d\r\n", {"take d"}},
        {"Automatic with a stray Windows-1252 byte", {{"caf. (\\w+)", "%1"}},
         CharacterSet::Automatic, "caf\xE9 ouvert\r\n", {"ouvert"}},
        {"Windows-1252 bytes are their characters", {{"^(\\w+) \\w+$", "buy %1"}},
         CharacterSet::Windows1252, "caf\xE9 cr\xE8me\r\n", {"buy café"}},
        {"7-bit", {{"^(\\S+) bows", "bow %1"}}, CharacterSet::SevenBit, "Kim bows.\r\n",
         {"bow Kim"}},
        {"an answer naming a group the pattern lacks answers nothing", {{"(a)", "x %2"}},
         CharacterSet::SevenBit, "a\r\n", {}},
        {"a pattern that does not compile never fires",
         {{"(unclosed", "x"}, {"ok", "y"}}, CharacterSet::SevenBit, "(unclosed ok\r\n", {"y"}},
        {"an empty response answers nothing", {{"x", ""}}, CharacterSet::SevenBit, "x\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FireOnce(c.rules, c.text, c.charset), c.answers);
    }
}

TEST(RegexTrigger, AFaultyAnswerIsNamedOnce) {
    FakeUserInterface ui;
    // Three matches of a response naming an unknown group produce a single message, and that
    // message quotes the pattern.
    EXPECT_EQ(FireOnce({{"(a)", "x %{nope}"}}, "a a a\r\n", CharacterSet::SevenBit, &ui),
              Answers{});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("(a)"), std::string::npos);
}

TEST(RegexTrigger, SetOrderAndStop) {
    struct Case {
        const char* what;
        std::vector<Rule> rules;
        std::string text;
        Answers answers;
    };
    // Answers are ordered by trigger first and line second: each trigger goes through the whole
    // text before the next, which is why r1 appears twice before w2. A stop removes later triggers
    // only on the lines it matched, and triggers before it keep their answers.
    const Case cases[] = {
        {"answers come in set order, whatever the kind",
         {{"orc", "r1"}, {"orc", "w2", kWords}, {"^An", "r3"}},
         "An orc.\r\nAn orc.\r\n", {"r1", "r1", "w2", "w2", "r3", "r3"}},
        {"a regular expression that stops its line",
         {{"orc", "first", TriggerMatchKind::RegularExpression, true},
          {"orc", "second"}, {"orc", "third", kWords}},
         "An orc.\r\nAn elf.\r\n", {"first"}},
        {"stop holds only on the line it matched",
         {{"orc", "first", TriggerMatchKind::RegularExpression, true},
          {"An", "second", kWords}},
         "An orc.\r\nAn elf.\r\n", {"first", "second"}},
        {"a word trigger that stops its line",
         {{"orc", "w1", kWords, true}, {"An", "r2"}, {"An", "w3", kWords}},
         "An orc.\r\nAn elf.\r\n", {"w1", "r2", "w3"}},
        {"triggers before the stop still answer",
         {{"An", "w1", kWords}, {"elf", "r2", TriggerMatchKind::RegularExpression, true},
          {"An", "w3", kWords}},
         "An elf.\r\nAn orc.\r\n", {"w1", "w1", "r2", "w3"}},
        {"a stop trigger that answers nothing still stops",
         {{"spam", "", TriggerMatchKind::RegularExpression, true}, {".", "x"}},
         "spam spam\r\n", {}},
        {"a word match across a line end is kept when a stop matched elsewhere",
         {{"orc", "", kWords, true}, {"you are", "w2", kWords}},
         "An orc.\r\nyou\r\nare\r\n", {"w2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FireOnce(c.rules, c.text), c.answers);
    }
}

// The same text cut into two or three reads anywhere answers as it does in
// one: each match once, with its whole groups.
TEST(RegexTrigger, ALineCutAnywhereAnswersOnce) {
    struct Case {
        const char* what;
        CharacterSet charset;
        std::string text;
        Answers answers;
    };
    const std::vector<Rule> rules = {
        {"^(\\w+) tells you '(.*)'$", "reply %1 %2"},
        {"dragon", "kill"},
        {"^You see an? (\\w+)", "look %1"},
        {"^<(\\d+)hp> $", "hp %1"},
        {"see", "ws", kWords},
    };
    // "^<(\\d+)hp> $" could still grow with the rest of the unfinished last
    // line, so it waits for it and does not answer.
    const Case cases[] = {
        {"plain", CharacterSet::SevenBit,
         "Bob tells you 'hi there'\r\nYou see a dragon.\r\n<12hp> ",
         {"reply Bob hi there", "kill", "look dragon", "ws"}},
        {"colour inside the match", CharacterSet::SevenBit,
         "You see a \x1b[1;31mdragon\x1b[0m!\r\n", {"kill", "look dragon", "ws"}},
        {"UTF-8", CharacterSet::Utf8, "Zoë tells you 'ça'\r\nYou see an élan.\r\n",
         {"reply Zoë ça", "look élan", "ws"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // i runs over every cut point and j over every seventh point from i, giving three reads.
        // Both lists are sorted because a cut can change the order in which answers arrive.
        for (std::size_t i = 0; i <= c.text.size(); ++i) {
            for (std::size_t j = i; j <= c.text.size(); j += 7) {
                Window window(c.charset);
                AddRules(window.Triggers(), rules);
                Answers answers = window.ReceiveAll(
                    {c.text.substr(0, i), c.text.substr(i, j - i), c.text.substr(j)});
                Answers expected = c.answers;
                std::sort(answers.begin(), answers.end());
                std::sort(expected.begin(), expected.end());
                // ASSERT ends the test at the first bad pair of cuts, so one fault does not flood
                // the output.
                ASSERT_EQ(answers, expected) << "cut at " << i << " and " << j;
            }
        }
    }
}

// A set large enough to be prefiltered answers what each expression run on
// every line would: the prefilter only leaves out lines an expression cannot
// match, whatever its shape.
TEST(RegexTrigger, APrefilteredSetMissesNothing) {
    struct Shape {
        const char* pattern; // {n} stands for the trigger's number
        const char* response;
        const char* line;
        const char* answer;
    };
    // Each shape keeps a plain literal search from finding its line in a different way: optional
    // leading groups, alternation, a lookbehind, a backreference, upper case against lower-case
    // text, and a non-ASCII letter that folds.
    const Shape shapes[] = {
        {"^(?:<[^>]*> )*k{n}a (\\w+)$", "%1", "<5hp> k{n}a Bob", "Bob"},
        {"\\bk{n}a (\\w+) k{n}c\\b", "%1", "so k{n}a Ann k{n}c.", "Ann"},
        {"(?:k{n}a|k{n}x) (?<w>\\w+)", "%{w}", "k{n}x Zed", "Zed"},
        {"^.*k{n}a\\s+(\\S+).*$", "%1", "xx k{n}a Kim yy", "Kim"},
        {"\\Ak{n}a (\\w+)", "%1", "k{n}a Lou", "Lou"},
        {"K{n}A (\\w+)", "%1", "k{n}a Max", "Max"},
        {"(?<=<)k{n}a (\\w+)", "%1", "<k{n}a Ned", "Ned"},
        {"k{n}a\\s(\\w+)\\s\\1", "%1", "k{n}a Oz Oz", "Oz"},
        {"é{n} (\\w+)", "%1", "É{n} Åsa", "Åsa"},
    };
    // Replaces every {n} with the trigger's number, so each pattern and line belongs to one
    // trigger only.
    auto fill = [](std::string text, int n) {
        for (std::size_t at; (at = text.find("{n}")) != std::string::npos;)
            text.replace(at, 3, std::to_string(n));
        return text;
    };
    constexpr int kRules = 45;
    // The compile-time check keeps the set large enough to be prefiltered even if kPrefilterFrom
    // grows.
    static_assert(kRules >= static_cast<int>(TriggerRegexSet::kPrefilterFrom));
    std::vector<std::string> patterns;
    // The noise line uses number 99, which no trigger has, so it must answer nothing.
    std::string text = "noise k99a nobody\r\n";
    Answers expected;
    for (int n = 0; n < kRules; ++n) {
        const Shape& shape = shapes[n % std::size(shapes)];
        patterns.push_back(fill(shape.pattern, n));
        // Every other trigger finds its line.
        if (n % 2 == 0) {
            text += fill(shape.line, n) + "\r\n";
            expected.push_back(shape.answer);
        }
    }
    // patterns owns the strings and is not changed again, so the c_str pointers kept in rules stay
    // valid.
    std::vector<Rule> rules;
    for (int n = 0; n < kRules; ++n)
        rules.push_back({patterns[static_cast<std::size_t>(n)].c_str(),
                         shapes[n % std::size(shapes)].response});
    // expected was built in trigger order, which is the order the set answers in, because each
    // trigger goes through the whole text before the next.
    EXPECT_EQ(FireOnce(rules, text, CharacterSet::Utf8), expected);
}

TEST(RegexTrigger, APromptFiresWhenItArrivesAndNotAgain) {
    Window window(CharacterSet::SevenBit);
    AddRules(window.Triggers(), {{"^Password:", "secret"}});
    // The prompt answers as soon as it arrives without a line end. The blank and the line end that
    // finish that line later must not fire it again, while a new prompt on the next line does.
    EXPECT_EQ(window.ReceiveAll({"Password:"}), Answers{"secret"});
    EXPECT_EQ(window.ReceiveAll({" "}), Answers{});
    EXPECT_EQ(window.ReceiveAll({"\r\n"}), Answers{});
    EXPECT_EQ(window.ReceiveAll({"Password:"}), Answers{"secret"});
}

TEST(RegexTrigger, MatchesGiveOffsetsIntoTheText) {
    FakeUserInterface ui;
    FireContext ctx{ui, false};
    CTriggerArray set("Default");
    auto trigger = std::make_unique<CTrigger>("(\\w+) au (?<what>\\w+)", "");
    TriggerExtras extras;
    extras.kind = TriggerMatchKind::RegularExpression;
    extras.substitute = true;
    extras.substitution = "[%{what} + %1]";
    extras.setVariable = "drink";
    extras.variableValue = "%2";
    trigger->SetExtras(extras);
    const CTrigger* raw = trigger.get();
    set.Add(std::move(trigger));
    TriggerRunner runner;
    // Windows-1252: the match is found in the converted line, the offsets
    // are the line's own bytes.
    const std::string text = "x\r\ncaf\xE9 au lait\r\n";
    std::vector<TriggerLineMatch> matches;
    runner.Fire(set, {text.c_str(), CharacterSet::Windows1252, 0}, ctx, &matches);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].trigger, raw);
    // begin 3 is just past the first line, and end stops before the final line end. The
    // substitution and the variable value use the converted text, so the Windows-1252 byte comes
    // out as its character.
    EXPECT_EQ(matches[0].begin, 3u);
    EXPECT_EQ(matches[0].end, text.size() - 2);
    EXPECT_EQ(matches[0].substitution, "[lait + café]");
    EXPECT_EQ(matches[0].variableValue, "lait");

    // In the seen front: still a match, no answer.
    matches.clear();
    // A seen-front length covering the whole text marks the lines as already handled: the match is
    // still reported, but no command is answered.
    EXPECT_EQ(runner.Fire(set, {text.c_str(), CharacterSet::Windows1252, text.size()}, ctx,
                          &matches),
              Answers{});
    EXPECT_EQ(matches.size(), 1u);
}

TEST(RegexTrigger, ChangingTheKindIsNoticed) {
    FakeUserInterface ui;
    FireContext ctx{ui, false};
    CTriggerArray set("Default");
    AddRules(set, {{"a.c", "x", kWords}});
    TriggerRunner runner;
    // With the Words kind, a.c is taken literally and does not match abc.
    EXPECT_EQ(runner.Fire(set, {"abc\r\n", CharacterSet::SevenBit, 0}, ctx), Answers{});
    TriggerExtras extras;
    extras.kind = TriggerMatchKind::RegularExpression;
    set.GetTrigger(0)->SetExtras(extras);
    // The same set and runner are reused after the kind changes, so the runner must not keep
    // anything it built for the old kind.
    EXPECT_EQ(runner.Fire(set, {"abc\r\n", CharacterSet::SevenBit, 0}, ctx), Answers{"x"});
}

TEST(RegexTrigger, AHostileLineCannotMakeAPatternRunAway) {
    // Nested quantifiers backtrack exponentially on a line that almost
    // matches; the search gives up at its limits and the next trigger runs.
    const std::string line = std::string(5000, 'a') + "!\r\n";
    // The two runaway patterns end without answering, and the third still answers z.
    EXPECT_EQ(FireOnce({{"^(a+)+$", "x"}, {"(a|aa)*b", "y"}, {"!", "z"}}, line), Answers{"z"});
}

TEST(RegexTrigger, CompileErrorsNameTheirPlace) {
    // Check returns an error only for a pattern that does not compile. Offset 4 is the end of
    // ab(c, where the missing parenthesis is detected, and Describe includes the reason.
    const auto error = TriggerRegex::Check("ab(c", false);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->offset, 4u);
    EXPECT_NE(error->Describe().find("missing closing parenthesis"), std::string::npos);
    EXPECT_FALSE(TriggerRegex::Check("ab(c)", false));
}

} // namespace
