/*
 * Tests of WorldVariables and ApplyVariableMatches. IsValidName, Set and Find must agree on which
 * names are allowed. Stored values have control characters replaced and are cut to a byte limit.
 * Trigger matches write their text into the variable each trigger names, in match order.
 */
#include "model/Trigger.h"
#include "model/WorldVariables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(WorldVariables, NamesAreAsciiWordsThatEndAtTheBrace) {
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"target", true},
        {"Target_2", true},
        {"_", true},
        {std::string(WorldVariables::kMaxNameLength, 'a'), true},
        {std::string(WorldVariables::kMaxNameLength + 1, 'a'), false},
        {"", false},
        {"my target", false},
        {"a}b", false},
        {"a.b", false},
        {"caf\xc3\xa9", false},
    };
    for (const auto& c : cases) {
        WorldVariables vars;
        // Set must refuse every name IsValidName refuses and store nothing, so Find also comes
        // back null for those names.
        EXPECT_EQ(WorldVariables::IsValidName(c.name), c.valid) << c.name;
        EXPECT_EQ(vars.Set(c.name, "x"), c.valid) << c.name;
        EXPECT_EQ(vars.Find(c.name) != nullptr, c.valid) << c.name;
    }
}

TEST(WorldVariables, ValuesCannotEndACommandLine) {
    WorldVariables vars;
    vars.Set("a", "north\r\nsouth\tand\x7f");
    // Each of CR, LF, tab and DEL becomes one space, so "\r\n" turns into two spaces.
    EXPECT_EQ(*vars.Find("a"), "north  south and ");
    // Cut to the limit, never inside a UTF-8 character.
    const std::string longValue = std::string(WorldVariables::kMaxValueLength - 1, 'x') + "\xc3\xa9";
    // This value is kMaxValueLength+1 bytes long. A plain cut at the limit would keep only the
    // first byte of the two-byte é, so the whole character is dropped instead, leaving
    // kMaxValueLength-1 bytes.
    vars.Set("b", longValue);
    EXPECT_EQ(*vars.Find("b"), std::string(WorldVariables::kMaxValueLength - 1, 'x'));
    vars.Set("b", "again");
    EXPECT_EQ(*vars.Find("b"), "again");
    // Remove reports true only when the name existed. After that only "a" is left, so size is 1.
    EXPECT_TRUE(vars.Remove("b"));
    EXPECT_FALSE(vars.Remove("b"));
    EXPECT_EQ(vars.size(), 1u);
}

TEST(WorldVariables, MatchesSetTheirTriggersVariablesInOrder) {
    CTrigger target("* attacks you", "");
    target.m_extras.setVariable = "target";
    CTrigger later("an orc *", "");
    later.m_extras.setVariable = "target";
    CTrigger room("You are in *", "");
    room.m_extras.setVariable = "room";
    CTrigger plain("hello", "wave");
    CTrigger badName("x", "");
    badName.m_extras.setVariable = "not a name";

    WorldVariables vars;
    vars.Set("kept", "as it was");
    const std::vector<TriggerLineMatch> matches = {
        {&target, 0, 5, {}, "orc"},
        {&plain, 0, 5, {}, "ignored"},
        {&room, 0, 5, {}, "the hall"},
        {&badName, 0, 1, {}, "never"},
        {nullptr, 0, 1, {}, "no trigger"},
        // A later match of the line wins.
        {&later, 0, 5, {}, "big orc"},
        // An empty value is a value.
        {&room, 6, 9, {}, ""},
    };
    // The result names each variable written, in match order and with repeats. Matches whose
    // trigger has no variable, an invalid variable name or no trigger at all are skipped.
    EXPECT_EQ(ApplyVariableMatches(matches, vars),
              (std::vector<std::string>{"target", "room", "target", "room"}));
    EXPECT_EQ(*vars.Find("target"), "big orc");
    EXPECT_EQ(*vars.Find("room"), "");
    EXPECT_EQ(*vars.Find("kept"), "as it was");
    EXPECT_EQ(vars.size(), 3u);
}
