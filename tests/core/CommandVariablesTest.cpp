#include "FakeUserInterface.h"

#include "connection/CommandPipeline.h"
#include "connection/CommandValues.h"
#include "connection/TimerScheduler.h"
#include "gamedata/GameData.h"
#include "model/Rules.h"
#include "model/Timer.h"
#include "model/Trigger.h"
#include "model/World.h"
#include "persistence/MudDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FixedClock : public TimerClock {
public:
    std::chrono::milliseconds Now() const override { return now; }
    std::chrono::milliseconds now{0};
};

// Where a command comes from: every place that reads "@{...}" today.
enum class From { Typed, Alias, TriggerAnswer, Timer };

struct Case {
    From from;
    const char* text; // what is typed, the server's line, or the timer's command
    std::string sent;
    std::vector<std::string> unknown;
};

// A world with variables, stacking on with ';' and speedwalks with "/w", an
// alias and a trigger that read variables.
class CommandVariablesTest : public ::testing::Test {
protected:
    CommandVariablesTest() {
        doc.OnNewDocument();
        doc.m_stackingEnabled = 1;
        doc.m_speedWalkEnabled = 1;
        doc.FindAliasSet("Default")->Add(std::make_unique<CAlias>("att", "kill @{v.target}"));
        doc.FindTriggerSet("Default")->Add(
            std::make_unique<CTrigger>("* arrives", "say hi @{v.me}"));
        world.m_settings.variables.Set("target", "orc");
        world.m_settings.variables.Set("me", "Zed");
        world.m_settings.variables.Set("walk", "/w3n");
        world.m_settings.variables.Set("stack", "a;b");
        world.m_settings.variables.Set("alias", "att");
        world.m_settings.variables.Set("other", "@{v.target}");
        world.m_settings.variables.Set("empty", "");
    }

    // What one command from `from` sends to the server.
    CommandOutcome run(From from, const char* text) {
        const CommandContext context = CommandContextFor(doc, &world, false, true);
        switch (from) {
        case From::Typed:
        case From::Alias:
            return RunCommand(text, context);
        case From::TriggerAnswer: {
            FireContext fire{ui, false};
            const auto answers = doc.FindTriggerSet("Default")->GetTrigger(0)->Fire(text, fire);
            EXPECT_EQ(answers.size(), 1u) << text;
            return RunCommand(answers.empty() ? "" : answers[0], context);
        }
        case From::Timer: {
            CTimerArray set{"Default"};
            set.Add(std::make_unique<CTimer>("t", 1, false, text));
            FixedClock clock;
            TimerScheduler scheduler(clock);
            scheduler.SetTimers(&set);
            scheduler.SetConnected(true);
            clock.now += std::chrono::milliseconds(100);
            const auto due = scheduler.TakeDue();
            EXPECT_EQ(due.size(), 1u) << text;
            return RunCommand(due.empty() ? "" : due[0], context);
        }
        }
        return {};
    }

    FakeUserInterface ui;
    CMudDoc doc{{&ui, {}, {}}};
    CWorld world;
};

} // namespace

// A variable is filled in after the line has been read as the player wrote
// it, wherever the line came from: its value is never an alias, a stack of
// commands, a walk or another value.
TEST_F(CommandVariablesTest, VariablesAreFilledInWhereverValuesAreRead) {
    const Case cases[] = {
        {From::Typed, "kill @{v.target}", "kill orc\n", {}},
        {From::Typed, "@{v.me}@{v.target}", "Zedorc\n", {}},
        {From::Typed, "@{v.walk}", "/w3n\n", {}},
        {From::Typed, "@{v.stack}", "a;b\n", {}},
        {From::Typed, "@{v.alias}", "att\n", {}},
        {From::Typed, "@{v.other}", "@{v.target}\n", {}},
        {From::Typed, "x@{v.empty}y", "xy\n", {}},
        {From::Typed, "say @{v.nobody} and @{v.nobody} @{v.gone}", "say  and  \n",
         {"nobody", "gone"}},
        // Not a variable name: the text stays as written.
        {From::Typed, "@{v.a b} @{v.target", "@{v.a b} @{v.target\n", {}},
        {From::Typed, "@{@{v.target}", "@{orc\n", {}},
        {From::Typed, "a;@{v.target}", "a\norc\n", {}},
        {From::Alias, "att", "kill orc\n", {}},
        {From::Alias, "att @{v.x};@{v.me}", "kill orc \nZed\n", {"x"}},
        {From::TriggerAnswer, "A dwarf arrives\r\n", "say hi Zed\n", {}},
        {From::Timer, "att @{v.me}", "kill orc Zed\n", {}},
        {From::Timer, "cast @{v.spell}", "cast \n", {"spell"}},
    };
    for (const Case& c : cases) {
        const CommandOutcome out = run(c.from, c.text);
        EXPECT_EQ(out.queued, c.sent) << c.text;
        EXPECT_EQ(out.unknownVariables, c.unknown) << c.text;
    }
}

TEST_F(CommandVariablesTest, VariablesAndGameValuesShareOneLine) {
    GameData data;
    data.Merge("Char", GameJson::parse(R"({"hp": 7, "v": {"x": "game"}})"));
    CommandContext context = CommandContextFor(doc, &world, false, true);
    context.gameData = &data;
    // "v." always names a variable once the world has them.
    EXPECT_EQ(RunCommand("@{Char.hp} @{v.target} @{Char.v.x} @{v.x}", context).queued,
              "7 orc game \n");
    // Without a world there are no variables: the text stays.
    CommandContext none = CommandContextFor(doc, nullptr, false, true);
    const CommandOutcome out = RunCommand("@{v.target}", none);
    EXPECT_EQ(out.queued, "@{v.target}\n");
    EXPECT_TRUE(out.unknownVariables.empty());
}

TEST(CommandValues, AValueThatBreaksTheLineBecomesSpaces) {
    // Only the file or a trigger gives values; both may hold what the
    // window cannot type.
    WorldVariables vars;
    vars.Set("a", "x");
    GameData data;
    data.Merge("G", GameJson::parse(R"({"s": "one\ntwo"})"));
    EXPECT_EQ(ExpandCommandValues("@{G.s}|@{v.a}", {&data, &vars}), "one two|x");
    EXPECT_EQ(ExpandCommandValues("@{G.s}", {nullptr, &vars}), "@{G.s}");
    EXPECT_EQ(ExpandCommandValues("@{v.a}", {&data, nullptr}), "@{v.a}");
}
