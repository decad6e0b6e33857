/*
 * Fires one line through a trigger set twice, once plainly and once asking for the list of
 * matches, and checks that asking changes neither the answers nor the messages shown. Each
 * recorded match is then turned into the trigger's position in the set, the matched text and its
 * substitution, and compared with the case's list. The cases cover word and wildcard patterns,
 * text already seen, triggers with no response and a response that cannot be filled in.
 */
#include "FakeUserInterface.h"

#include "connection/TriggerRunner.h"
#include "model/Trigger.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Rule {
    const char* pattern;
    const char* response;
    const char* substitution = nullptr; // substitute when set
};

// The comparable form of one recorded match: trigger is -1 when the match points at no trigger of
// the set.
struct Found {
    int trigger; // position in the set
    std::string text;
    std::string substitution;
    bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Found& f) {
    return os << "{" << f.trigger << ", \"" << f.text << "\", \"" << f.substitution << "\"}";
}

struct Case {
    const char* name;
    std::vector<Rule> rules;
    const char* text;
    // Bytes at the front of text already seen before; "an orc " is 7 bytes, so with 7 the first
    // orc lies in the seen part.
    std::size_t seen;
    std::vector<Found> matches;
    std::vector<std::string> answers;
};

class TriggerLineMatchTest : public ::testing::TestWithParam<Case> {};

TEST_P(TriggerLineMatchTest, RecordsEveryMatchWithoutChangingTheAnswers) {
    const Case& c = GetParam();
    CTriggerArray set("Default");
    for (const Rule& r : c.rules) {
        auto t = std::make_unique<CTrigger>(r.pattern, r.response);
        if (r.substitution) {
            t->m_extras.substitute = true;
            t->m_extras.substitution = r.substitution;
        }
        set.Add(std::move(t));
    }
    const TriggerInput input{c.text, CharacterSet::SevenBit, c.seen};

    FakeUserInterface plainUi;
    FireContext plainCtx{plainUi, true};
    TriggerRunner plain;
    const std::vector<std::string> without = plain.Fire(set, input, plainCtx);

    FakeUserInterface ui;
    FireContext ctx{ui, true};
    TriggerRunner runner;
    std::vector<TriggerLineMatch> matches;
    const std::vector<std::string> with = runner.Fire(set, input, ctx, &matches);

    EXPECT_EQ(with, c.answers);
    EXPECT_EQ(without, c.answers);
    EXPECT_EQ(ui.messages, plainUi.messages);

    std::vector<Found> found;
    for (const TriggerLineMatch& m : matches) {
        // Each match's range must lie inside the line, or building its text below would read past
        // the end.
        ASSERT_LE(m.begin, m.end);
        ASSERT_LE(m.end, std::string_view(c.text).size());
        // Found by comparing pointers; a match naming no trigger of the set keeps -1 and fails the
        // comparison.
        int index = -1;
        for (int i = 0; i < set.GetCount(); ++i)
            if (set.GetTrigger(i) == m.trigger)
                index = i;
        found.push_back({index, std::string(c.text + m.begin, c.text + m.end), m.substitution});
    }
    EXPECT_EQ(found, c.matches);
}

// As the cases show, a wildcard takes one word: "* tells you *" on the indented line matches "Bob
// tells you hello", fills %1 and %2, and leaves %3 (there is no third wildcard) and a bare % as
// written. Matches come grouped by trigger, each in text order, and answers follow that order. A
// response naming %1 on a pattern without wildcards answers nothing, yet both matches are
// recorded.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerLineMatchTest,
    ::testing::Values(
        Case{"WordsFromFirstToLast",
             {{"hungry", "eat bread"}},
             "You are hungry.\r\n",
             0,
             {{0, "hungry", ""}},
             {"eat bread"}},
        Case{"WildcardsAndSubstitution",
             {{"* tells you *", "reply %1", "<%1> %2 %3 100%"}},
             "  Bob tells you hello there\r\n",
             0,
             {{0, "Bob tells you hello", "<Bob> hello %3 100%"}},
             {"reply Bob"}},
        Case{"EveryMatchInTextOrderThenTriggerOrder",
             {{"orc", "kill orc"}, {"goblin", "flee"}},
             "an orc, a goblin and an orc\r\n",
             0,
             {{0, "orc", ""}, {0, "orc", ""}, {1, "goblin", ""}},
             {"kill orc", "kill orc", "flee"}},
        // The front was seen before: it answers nothing now but still counts
        // for what its line shows.
        Case{"SeenFrontMatchesButDoesNotAnswer",
             {{"orc", "kill orc"}},
             "an orc and an orc\r\n",
             7,
             {{0, "orc", ""}, {0, "orc", ""}},
             {"kill orc"}},
        // A trigger that only changes how its line looks has no answer; its
        // later matches are still found.
        Case{"NoAnswerStillMatchesEverywhere",
             {{"spam", "", "ham"}},
             "spam spam spam\r\n",
             0,
             {{0, "spam", "ham"}, {0, "spam", "ham"}, {0, "spam", "ham"}},
             {}},
        Case{"InvalidParameterStopsAnswersNotMatches",
             {{"orc", "kill %1"}},
             "orc orc\r\n",
             0,
             {{0, "orc", ""}, {0, "orc", ""}},
             {}},
        Case{"AllWildcardPattern",
             {{"*", "", "x"}},
             "one two\r\n",
             0,
             {{0, "one", "x"}, {0, "two", "x"}},
             {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
