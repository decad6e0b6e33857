/*
 * Tests ScrollbackFinder, which searches the text the scrollback shows rather than its stored
 * bytes. SetQuery takes FindOptions and returns a message only when the query cannot be used.
 * MatchesInLine then reports FindMatch values of line index, start column and width in columns.
 * FindOlder, FindNewer and CountMatches walk an OutputBuffer whose index 0 is the newest line.
 */
#include "display/ScrollbackFind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Matches = std::vector<FindMatch>;

// Options for a literal search; whole words and case matching stay off unless asked for.
FindOptions Plain(std::string text, bool matchCase = false, bool words = false) {
    FindOptions o;
    o.text = std::move(text);
    o.matchCase = matchCase;
    o.wholeWords = words;
    return o;
}

FindOptions Regex(std::string text, bool matchCase = false) {
    FindOptions o = Plain(std::move(text), matchCase);
    o.regularExpression = true;
    return o;
}

struct LineCase {
    const char* name;
    FindOptions options;
    std::string line; // stored bytes, escape sequences included
    CharacterSet charset;
    Matches expected; // line index is always 3 here
};

class FindInLineTest : public ::testing::TestWithParam<LineCase> {};

// SetQuery must accept every row's options before the line is searched.
TEST_P(FindInLineTest, FindsTheShownText) {
    const LineCase& c = GetParam();
    ScrollbackFinder finder;
    ASSERT_FALSE(finder.SetQuery(c.options).has_value());
    EXPECT_EQ(finder.MatchesInLine(c.line, 3, c.charset), c.expected);
}

const std::string kRed = "\x1b[31m";
const std::string kBold = "\x1b[1;32m";
const std::string kReset = "\x1b[0m";

// The rows cover case folding, literal signs, whole words judged by the characters on each side
// (so "-x-" inside "a-x-b" is refused), regex, dropped empty matches, invisible colour sequences
// and 7-bit dropping high bytes. They also cover UTF-8 columns: a wide character takes two, a
// letter with its combining mark takes one, so "a", a wide character and "b" span 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindInLineTest,
    ::testing::Values(
        LineCase{"PlainIgnoresCase", Plain("orc"), "An Orc and an orc.", CharacterSet::SevenBit,
                 {{3, 3, 3}, {3, 14, 3}}},
        LineCase{"MatchCase", Plain("orc", true), "An Orc and an orc.", CharacterSet::SevenBit,
                 {{3, 14, 3}}},
        LineCase{"SignsAreLiteral", Plain("a.b (c)"), "axb (c) a.b (c)", CharacterSet::SevenBit,
                 {{3, 8, 7}}},
        LineCase{"WholeWords", Plain("orc", false, true), "orcs orc sorc orc.",
                 CharacterSet::SevenBit, {{3, 5, 3}, {3, 14, 3}}},
        LineCase{"WholeWordsWithSigns", Plain("-x-", false, true), "a-x-b -x- c",
                 CharacterSet::SevenBit, {{3, 6, 3}}},
        LineCase{"Regex", Regex("\\d+ gold"), "You get 15 gold and 3 gold.",
                 CharacterSet::SevenBit, {{3, 8, 7}, {3, 20, 6}}},
        LineCase{"RegexCaseSensitive", Regex("[A-Z]\\w+", true), "the Dragon sleeps",
                 CharacterSet::SevenBit, {{3, 4, 6}}},
        LineCase{"EmptyMatchesShowNothing", Regex("x*"), "abxxc", CharacterSet::SevenBit,
                 {{3, 2, 2}}},
        LineCase{"AcrossColourRuns", Plain("dragon"),
                 "A " + kRed + "dra" + kBold + "gon" + kReset + " roars", CharacterSet::SevenBit,
                 {{3, 2, 6}}},
        LineCase{"ColoursDoNotMatch", Plain("31m"), kRed + "red", CharacterSet::SevenBit, {}},
        LineCase{"NoMatch", Plain("troll"), "An orc.", CharacterSet::SevenBit, {}},
        LineCase{"SevenBitDropsHighBytes", Plain("cafe"), "caf\xc3\xa9 cafe",
                 CharacterSet::SevenBit, {{3, 4, 4}}},
        LineCase{"Utf8Columns", Plain("sword"), "\xc3\xa9p\xc3\xa9\x65 sword",
                 CharacterSet::Utf8, {{3, 5, 5}}},
        LineCase{"Utf8CaseFolding", Plain("\xc3\x89P\xc3\x89\x45"), "une \xc3\xa9p\xc3\xa9\x65",
                 CharacterSet::Utf8, {{3, 4, 4}}},
        // Two wide characters take four columns; the match after them starts at 5.
        LineCase{"WideCharacters", Plain("\xe5\x89\xa3"), "\xe9\x95\xb7\xe5\x89\xa3 \xe5\x89\xa3",
                 CharacterSet::Utf8, {{3, 2, 2}, {3, 5, 2}}},
        LineCase{"RegexDotTakesAWideCharacter", Regex("a.b"), "a\xe5\x89\xa3\x62",
                 CharacterSet::Utf8, {{3, 0, 4}}},
        // "e" followed by a combining acute is one character: "e" alone is
        // not found in it, the pair is, and so is the word holding it.
        LineCase{"CombinedCharacterIsOne", Plain("e"), "e\xcc\x81 e", CharacterSet::Utf8,
                 {{3, 2, 1}}},
        LineCase{"CombinedCharacterFoundWhole", Plain("e\xcc\x81"), "caf" "e\xcc\x81 e",
                 CharacterSet::Utf8, {{3, 3, 1}}},
        LineCase{"RegexDotCannotSplitAMark", Regex("caf."), "cafe\xcc\x81", CharacterSet::Utf8, {}},
        LineCase{"WindowsCodePageAutomatic", Plain("caf\xc3\xa9"), "caf\xe9!",
                 CharacterSet::Automatic, {{3, 0, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty search text is accepted but sets no query, so nothing matches.
TEST(ScrollbackFind, EmptyTextFindsNothingAndIsNoError) {
    ScrollbackFinder finder;
    EXPECT_FALSE(finder.SetQuery(Plain("")).has_value());
    EXPECT_FALSE(finder.HasQuery());
    EXPECT_TRUE(finder.MatchesInLine("anything", 0, CharacterSet::SevenBit).empty());
}

// A bad pattern returns a message naming the character where parsing failed. It also drops the
// earlier "orc" query, so HasQuery turns false and lines find nothing until a usable query is set.
TEST(ScrollbackFind, InvalidRegexGivesAMessageAndFindsNothing) {
    ScrollbackFinder finder;
    ASSERT_FALSE(finder.SetQuery(Plain("orc")).has_value());
    const auto message = finder.SetQuery(Regex("(orc"));
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->rfind("Invalid regular expression: ", 0), 0u) << *message;
    EXPECT_NE(message->find("(at character 4)"), std::string::npos) << *message;
    EXPECT_FALSE(finder.HasQuery());
    EXPECT_TRUE(finder.MatchesInLine("orc (orc", 0, CharacterSet::SevenBit).empty());
    // The same text as plain text is fine.
    EXPECT_FALSE(finder.SetQuery(Plain("(orc")).has_value());
    EXPECT_EQ(finder.MatchesInLine("orc (orc", 0, CharacterSet::SevenBit), (Matches{{0, 4, 4}}));
}

// A store of five lines, oldest first:
//   4: "orc one orc"
//   3: "nothing"
//   2: "an ORC"
//   1: ""
//   0: "orc"
class FindInStore : public ::testing::Test {
protected:
    void SetUp() override {
        buffer.AddText("orc one orc\nnothing\nan ORC\n\norc\n", {});
        ASSERT_EQ(buffer.LineCount(), 5);
        ASSERT_FALSE(finder.SetQuery(Plain("orc")).has_value());
    }
    OutputBuffer buffer;
    ScrollbackFinder finder;
};

// From no current match, FindOlder starts at the newest line. Within "orc one orc" it takes column
// 8 before column 0, and past the oldest match it returns nothing instead of wrapping.
TEST_F(FindInStore, OlderWalksUpTheWindowAndStopsAtTheOldest) {
    const Matches expected{{0, 0, 3}, {2, 3, 3}, {4, 8, 3}, {4, 0, 3}};
    std::optional<FindMatch> at;
    for (const FindMatch& m : expected) {
        at = finder.FindOlder(buffer, at, CharacterSet::SevenBit);
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(*at, m);
    }
    EXPECT_FALSE(finder.FindOlder(buffer, at, CharacterSet::SevenBit).has_value());
}

TEST_F(FindInStore, NewerWalksDownTheWindow) {
    std::optional<FindMatch> at = FindMatch{4, 0, 3};
    const Matches expected{{4, 8, 3}, {2, 3, 3}, {0, 0, 3}};
    for (const FindMatch& m : expected) {
        at = finder.FindNewer(buffer, at, CharacterSet::SevenBit);
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(*at, m);
    }
    EXPECT_FALSE(finder.FindNewer(buffer, at, CharacterSet::SevenBit).has_value());
    EXPECT_FALSE(finder.FindNewer(buffer, std::nullopt, CharacterSet::SevenBit).has_value());
}

TEST_F(FindInStore, CountsFromTheNewest) {
    struct Case {
        std::optional<FindMatch> current;
        int position;
    } cases[] = {
        {std::nullopt, 0}, {FindMatch{0, 0, 3}, 1}, {FindMatch{2, 3, 3}, 2},
        {FindMatch{4, 8, 3}, 3}, {FindMatch{4, 0, 3}, 4}, {FindMatch{3, 0, 3}, 0},
    };
    for (const Case& c : cases) {
        const auto count = finder.CountMatches(buffer, c.current, CharacterSet::SevenBit);
        EXPECT_EQ(count.total, 4);
        EXPECT_EQ(count.position, c.position);
    }
}

TEST_F(FindInStore, WholeWordsMatchCaseTogether) {
    ASSERT_FALSE(finder.SetQuery(Plain("ORC", true, true)).has_value());
    EXPECT_EQ(finder.CountMatches(buffer, std::nullopt, CharacterSet::SevenBit).total, 1);
    EXPECT_EQ(finder.FindOlder(buffer, std::nullopt, CharacterSet::SevenBit),
              (FindMatch{2, 3, 3}));
}

} // namespace
