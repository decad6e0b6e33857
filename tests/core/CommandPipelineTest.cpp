#include "FakeUserInterface.h"

#include "connection/CommandPipeline.h"
#include "connection/TextBuffer.h"
#include "gamedata/GameData.h"
#include "model/Rules.h"
#include "model/World.h"
#include "persistence/MudDoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string Report(char c) {
    return std::string("%%% Invalid char in speedwalk string: '") + c + "'\n";
}
// The report for a count with no direction after it ends at its opening quote.
const std::string kReportAtEnd = "%%% Invalid char in speedwalk string: '";

std::string Repeat(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// The setting of the documented examples: stacking on with ';', speedwalk on
// with the prefix '#', a speedwalk set mapping n and s, echo on, connected.
class CommandPipelineTest : public ::testing::Test {
protected:
    CommandPipelineTest() {
        walks.Add(std::make_unique<CSpeedWalk>('n', "north"));
        walks.Add(std::make_unique<CSpeedWalk>('s', "south"));
        aliases.Add(std::make_unique<CAlias>("k", "kill"));
        aliases.Add(std::make_unique<CAlias>("kill", "slay"));
        aliases.Add(std::make_unique<CAlias>("ls", "look;score"));
        context.hasWorld = true;
        context.aliases = &aliases;
        context.speedWalks = &walks;
        context.settings = {true, ";", true, "#"};
        context.localEcho = true;
        context.connected = true;
    }

    CSpeedWalkArray walks;
    CAliasArray aliases;
    CommandContext context;
};

struct Case {
    const char* command;
    std::string sent;
    std::vector<std::string> reports; // shown before the echo
};

TEST_F(CommandPipelineTest, ExamplesAndSpeedwalkReading) {
    const Case cases[] = {
        {"look;say hi", "look\nsay hi\n", {}},
        {"#2ns", "north\nnorth\nsouth\n\n", {}},
        {"#2nx", "north\nnorth\n\n", {Report('x')}},
        {"#0n", "north\n\n", {Report('0')}},
        {"#3", "\n", {kReportAtEnd}},
        {"#10n", Repeat("north\n", 10) + "\n", {}},
        {"# 3n", "north\nnorth\nnorth\n\n", {}},
        {"#N", "north\n\n", {}},
        {"#n", "north\n\n", {}},
        {"#", "\n", {}},
        {"", "\n", {}},
        // A sign is not skipped: it is read as a direction, and the count it
        // gave (below 1) appends nothing; the 2 after it is read again.
        {"#-2n", "north\nnorth\n\n", {Report('-')}},
        {"#+2n", "north\nnorth\n\n", {Report('+')}},
        // Stacking ran first: the line feed and the command after it are
        // read as directions. atoi skips the line feed before the 3, but the
        // read position stays on it.
        {"#n;look",
         "north\n\n",
         {Report('\n'), Report('l'), Report('o'), Report('o'), Report('k')}},
        {"#2n;3s", "north\nnorth\nsouth\nsouth\nsouth\n\n", {Report('\n')}},
        {"look;#n", "look\n#n\n", {}},
        // The prefix compares without regard to case, the directions too.
        {"#nSx s", "north\nsouth\nsouth\n\n", {Report('x')}},
        // A line break a macro holds goes out as it is.
        {"say a\r\nsay b", "say a\r\nsay b\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const CommandOutcome out = RunCommand(c.command, context);
        EXPECT_EQ(out.queued, c.sent);
        std::vector<std::string> shown = c.reports;
        shown.push_back(c.sent); // the echo shows exactly what is sent
        EXPECT_EQ(out.shown, shown);
    }
}

TEST_F(CommandPipelineTest, SemicolonsAndSpacesAreSkippedWhenNotStacking) {
    context.settings.stackingEnabled = false;
    const CommandOutcome out = RunCommand("#n; s;;n", context);
    EXPECT_EQ(out.queued, "north\nsouth\nnorth\n\n");
    EXPECT_EQ(out.shown.size(), 1u);
}

TEST_F(CommandPipelineTest, SpeedwalkAppliesOnlyWithWorldAndSwitchOn) {
    context.settings.speedWalkEnabled = false;
    EXPECT_EQ(RunCommand("#2ns", context).queued, "#2ns\n");

    context.settings.speedWalkEnabled = true;
    context.hasWorld = false;
    const CommandOutcome out = RunCommand("#2ns;k orc", context);
    // Without a world: no speedwalk, no alias, but stacking and echo.
    EXPECT_EQ(out.queued, "#2ns\nk orc\n");
    EXPECT_EQ(out.shown, std::vector<std::string>{"#2ns\nk orc\n"});
}

TEST_F(CommandPipelineTest, LongerPrefixAnyCase) {
    context.settings.speedWalkPrefix = "/w";
    EXPECT_EQ(RunCommand("/W2n", context).queued, "north\nnorth\n\n");
    EXPECT_EQ(RunCommand("/", context).queued, "/\n");
    EXPECT_EQ(RunCommand("#n", context).queued, "#n\n");
}

TEST_F(CommandPipelineTest, EmptyPrefixNeverStartsASpeedwalk) {
    context.settings.speedWalkPrefix = "";
    const CommandOutcome out = RunCommand("north", context);
    EXPECT_EQ(out.queued, "north\n");
    EXPECT_EQ(out.shown.size(), 1u);
}

TEST_F(CommandPipelineTest, MissingSpeedwalkSetReportsEveryDirection) {
    context.speedWalks = nullptr;
    const CommandOutcome out = RunCommand("#2n s", context);
    EXPECT_EQ(out.queued, "\n");
    EXPECT_EQ(out.shown, (std::vector<std::string>{Report('n'), Report('s'), "\n"}));
}

TEST_F(CommandPipelineTest, EarlierSpeedwalkKeyWinsForBothCases) {
    CSpeedWalkArray set;
    set.Add(std::make_unique<CSpeedWalk>('n', "first"));
    set.Add(std::make_unique<CSpeedWalk>('N', "second"));
    context.speedWalks = &set;
    EXPECT_EQ(RunCommand("#nN", context).queued, "first\nfirst\n\n");
}

TEST_F(CommandPipelineTest, AliasesFirstMatchOnlyAndOnce) {
    const struct {
        const char* command;
        const char* sent;
    } cases[] = {
        {"k orc", "kill orc\n"}, // not translated again by "kill"
        {"K", "kill\n"},         {"kill orc", "slay orc\n"}, {"kobold", "kobold\n"},
        {"k\torc", "k\torc\n"},  {"ls", "look\nscore\n"}, // the alias's own stacking character
                                                          // splits
        {"ls;k", "ls\nk\n"}, // aliases come before stacking: "ls;k" is no alias word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(RunCommand(c.command, context).queued, c.sent);
    }
}

TEST_F(CommandPipelineTest, AliasWithoutStackingKeepsItsSeparator) {
    context.settings.stackingEnabled = false;
    EXPECT_EQ(RunCommand("ls", context).queued, "look;score\n");
}

TEST_F(CommandPipelineTest, AliasTextStartingAWalkIsExpanded) {
    aliases.Add(std::make_unique<CAlias>("go", "#2n"));
    // Aliases come before speedwalks, so an alias can stand for a walk.
    EXPECT_EQ(RunCommand("go", context).queued, "north\nnorth\n\n");
}

TEST_F(CommandPipelineTest, MissingAliasSetAppliesNoAlias) {
    context.aliases = nullptr;
    EXPECT_EQ(RunCommand("k orc", context).queued, "k orc\n");
}

TEST_F(CommandPipelineTest, EchoAndConnection) {
    context.localEcho = false;
    CommandOutcome out = RunCommand("#2nx", context);
    EXPECT_EQ(out.queued, "north\nnorth\n\n");
    EXPECT_EQ(out.shown, std::vector<std::string>{Report('x')}); // the report shows without echo

    context.localEcho = true;
    context.connected = false;
    out = RunCommand("say hi", context);
    EXPECT_EQ(out.queued, "");
    EXPECT_EQ(out.shown, std::vector<std::string>{"say hi\n"});

    context.localEcho = false;
    out = RunCommand("say hi", context);
    EXPECT_TRUE(out.queued.empty());
    EXPECT_TRUE(out.shown.empty());
}

TEST_F(CommandPipelineTest, StackingCharacterIsTheFirstOfItsString) {
    context.settings.stackingChar = "|;";
    EXPECT_EQ(RunCommand("a|b;c", context).queued, "a\nb;c\n");
    context.settings.stackingChar = "";
    EXPECT_EQ(RunCommand("a|b;c", context).queued, "a|b;c\n");
}

TEST_F(CommandPipelineTest, AZeroByteEndsTheCommand) {
    EXPECT_EQ(RunCommand(std::string("say hi\0secret", 13), context).queued, "say hi\n");
}

// Texts past the 32767-byte buffers: whole command lines up to the limit,
// every queued text still ends with a line feed, and expansion does not run
// away with memory.
TEST_F(CommandPipelineTest, LongTextsAreCutToWholeLines) {
    CommandOutcome out = RunCommand("#2000000000n", context);
    EXPECT_LE(out.queued.size(), kMaxTextLength);
    EXPECT_EQ(out.queued, Repeat("north\n", static_cast<int>(kMaxTextLength / 6)));
    EXPECT_EQ(out.shown, std::vector<std::string>{out.queued});

    // Reading goes on after the cap: later characters are still reported.
    out = RunCommand("#99999999999999nx", context);
    EXPECT_EQ(out.shown.front(), Report('x'));
    EXPECT_EQ(out.queued.back(), '\n');

    const std::string line(40000, 'a');
    out = RunCommand(line, context);
    EXPECT_EQ(out.queued, std::string(kMaxTextLength - 1, 'a') + "\n");

    // Exactly at the limit nothing is cut.
    const std::string fits(kMaxTextLength - 1, 'b');
    EXPECT_EQ(RunCommand(fits, context).queued, fits + "\n");
}

TEST(CommandContextFor, FindsTheWorldsSetsInTheDocument) {
    FakeUserInterface ui;
    CMudDoc doc({&ui, {}, {}});
    ASSERT_TRUE(doc.OnNewDocument());
    doc.m_speedWalkEnabled = 1;
    doc.m_speedWalkPrefix = "#";
    doc.m_stackingEnabled = 1;
    doc.FindAliasSet("Default")->Add(std::make_unique<CAlias>("x", "#ne"));

    CWorld world;
    world.m_aliasSet = "DEFAULT"; // names compare without regard to case
    world.m_speedWalkSet = "default";
    CommandOutcome out = RunCommand("x y", CommandContextFor(doc, &world, true, true));
    EXPECT_EQ(out.queued, "North\nEast\n\n");
    EXPECT_EQ(out.shown, (std::vector<std::string>{Report('y'), out.queued}));

    // Loading repairs alias set names but not speedwalk set names.
    world.m_speedWalkSet = "Gone";
    out = RunCommand("#n", CommandContextFor(doc, &world, false, true));
    EXPECT_EQ(out.queued, "\n");
    EXPECT_EQ(out.shown, std::vector<std::string>{Report('n')});

    out = RunCommand("x", CommandContextFor(doc, nullptr, false, false));
    EXPECT_TRUE(out.queued.empty());
}

TEST(FormatText, CutsAtTheBufferAndAtAZero) {
    EXPECT_EQ(FormatText("%%%%%% Connected to %s on port %d.\n", "mud.example", 4000),
              "%%% Connected to mud.example on port 4000.\n");
    EXPECT_EQ(FormatText("[%c]", '\0'), "[");
    const std::string huge(50000, 'z');
    EXPECT_EQ(FormatText("%s!", huge.c_str()), std::string(kMaxTextLength, 'z'));
}

} // namespace

// A game's values are filled in after the line has been read as the player
// typed it: a value can be neither an alias, a stack of commands nor a walk.
TEST_F(CommandPipelineTest, GameValuesAreFilledInAfterTheLineIsRead) {
    GameData data;
    data.Merge("Char.Say", GameJson::parse(R"({"walk":"#3n2s","alias":"k","stack":"a;b","hp":"7"})"));
    context.gameData = &data;
    const Case cases[] = {
        {"@{Char.Say.walk}", "#3n2s\n", {}},
        {"@{char.say.alias}", "k\n", {}},
        {"@{Char.Say.stack}", "a;b\n", {}},
        // The player's own alias still works around a value.
        {"k @{Char.Say.hp}", "kill 7\n", {}},
    };
    for (const Case& c : cases) {
        const CommandOutcome out = RunCommand(c.command, context);
        EXPECT_EQ(out.queued, c.sent) << c.command;
        std::vector<std::string> reports(out.shown.begin(), out.shown.end() - 1);
        EXPECT_EQ(reports, c.reports) << c.command;
    }
}
