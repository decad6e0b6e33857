/*
 * Drives SaveBeforeQuitting through scripted steps: a save that fails on listed paths, a question
 * that takes its answers from a queue, and a picker that supplies another path. Each case checks
 * whether quitting is allowed, which paths were saved and which failures were asked about. It also
 * checks that every queued answer was consumed. A last test checks the plural and singular wording
 * of the connected-worlds question.
 */
#include "shell/ExitSave.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A save that fails for every path listed in `failing`, and answers to the
// questions taken from a queue; what was saved and asked is recorded.
struct ScriptedExit {
    Strings failing;
    std::deque<SaveFailureChoice> choices;
    std::deque<std::optional<std::string>> elsewhere;
    Strings saved;
    Strings asked;

    // The three callbacks are the save, the failure question and the choice of another path, in
    // that order. They capture this, so the ScriptedExit must outlive their use.
    ExitSaveSteps steps() {
        // A failure returns its text and records nothing; a success records the path and returns
        // nullopt.
        return {[this](const std::string& path) -> std::optional<std::string> {
                    for (const auto& f : failing)
                        if (f == path)
                            return "cannot write " + path;
                    saved.push_back(path);
                    return std::nullopt;
                },
                [this](const std::string& failure) {
                    asked.push_back(failure);
                    // Each question consumes one queued answer, so a case must queue exactly as
                    // many as are asked.
                    SaveFailureChoice c = choices.front();
                    choices.pop_front();
                    return c;
                },
                [this]() {
                    auto p = elsewhere.front();
                    elsewhere.pop_front();
                    return p;
                }};
    }
};

} // namespace

// A SaveElsewhere with no file chosen goes back to the question. A failed save elsewhere asks
// again, naming the new path.
TEST(ExitSave, QuitsOnlyAfterASaveOrAnExplicitDiscard) {
    using C = SaveFailureChoice;
    const struct {
        const char* what;
        Strings failing;
        std::deque<C> choices;
        std::deque<std::optional<std::string>> elsewhere;
        bool quits;
        Strings saved;
        Strings asked;
    } cases[] = {
        {"saved at once", {}, {}, {}, true, {"list"}, {}},
        {"stay", {"list"}, {C::Cancel}, {}, false, {}, {"cannot write list"}},
        {"discard", {"list"}, {C::Discard}, {}, true, {}, {"cannot write list"}},
        {"retry fails, then stay",
         {"list"},
         {C::Retry, C::Cancel},
         {},
         false,
         {},
         {"cannot write list", "cannot write list"}},
        {"saved elsewhere", {"list"}, {C::SaveElsewhere}, {"other"}, true, {"other"},
         {"cannot write list"}},
        {"no file chosen asks again",
         {"list"},
         {C::SaveElsewhere, C::Discard},
         {std::nullopt},
         true,
         {},
         {"cannot write list", "cannot write list"}},
        {"elsewhere fails, then another place works",
         {"list", "bad"},
         {C::SaveElsewhere, C::SaveElsewhere},
         {"bad", "good"},
         true,
         {"good"},
         {"cannot write list", "cannot write bad"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedExit s;
        s.failing = c.failing;
        s.choices = c.choices;
        s.elsewhere = c.elsewhere;
        // The first save is always tried at "list".
        EXPECT_EQ(SaveBeforeQuitting("list", s.steps()), c.quits);
        EXPECT_EQ(s.saved, c.saved);
        EXPECT_EQ(s.asked, c.asked);
        EXPECT_TRUE(s.choices.empty()) << "every answer was used";
    }
}

TEST(ExitSave, ConnectedWorldsAreCountedInTheQuestion) {
    EXPECT_EQ(QuitWithConnectedQuestion(3), "3 worlds are connected. Disconnect and quit?");
    EXPECT_EQ(QuitWithConnectedQuestion(1), "1 world is connected. Disconnect and quit?");
}
