/*
 * Tests the sixteen-colour table, how the user's chosen text and background colours remap table
 * entries, how SGR escape sequences change ColourState, and how LineRuns splits a stored line into
 * coloured runs with their columns. ColourState carries across sequences and lines, so each test
 * builds its state from the same UserColours it later applies. The LineRuns tests share one state
 * through a fixture.
 */
#include "display/Colours.h"
#include "display/LineRuns.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

constexpr Colour kWhite = MakeColour(255, 255, 255);
constexpr Colour kDarkGrey = MakeColour(128, 128, 128);
constexpr Colour kDarkRed = MakeColour(128, 0, 0);
constexpr Colour kRed = MakeColour(255, 0, 0);
constexpr Colour kDarkBlue = MakeColour(0, 0, 128);

// Entries 8 to 15 are the bright forms of 0 to 7, and MakeColour puts red in the low byte.
TEST(ColourTable, HoldsTheSixteenColours) {
    EXPECT_EQ(kColourTable[0], kBlack);
    EXPECT_EQ(kColourTable[3], MakeColour(128, 128, 0));
    EXPECT_EQ(kColourTable[7], kLightGrey);
    EXPECT_EQ(kColourTable[8], kDarkGrey);
    EXPECT_EQ(kColourTable[13], MakeColour(255, 0, 255));
    EXPECT_EQ(kColourTable[15], kWhite);
    EXPECT_EQ(MakeColour(1, 2, 3), 0x030201u);
}

struct IndexCase {
    const char* name;
    Colour foreground;
    Colour background;
    int index;
    Colour expected;
};

void PrintTo(const IndexCase& c, std::ostream* os) {
    *os << c.name;
}

class ColourForTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(ColourForTest, AppliesTheUserColourRules) {
    const auto& c = GetParam();
    EXPECT_EQ(UserColours(c.foreground, c.background).ColourFor(c.index), c.expected) << c.name;
}

// Entry 0 is the user's background and entry 7 the user's text colour. An entry equal to the
// user's text colour turns light grey on a black background and black otherwise. An entry equal to
// the background turns black under light-grey text and light grey otherwise. When both match, as
// red on red, the text rule wins. User colours outside the table leave entries as they are.
INSTANTIATE_TEST_SUITE_P(
    Rules, ColourForTest,
    ::testing::Values(
        IndexCase{"0 is the user's background", kWhite, kDarkBlue, 0, kDarkBlue},
        IndexCase{"7 is the user's foreground", kRed, kBlack, 7, kRed},
        IndexCase{"foreground entry on black is light grey", kWhite, kBlack, 15, kLightGrey},
        IndexCase{"foreground entry on other is black", kWhite, kDarkBlue, 15, kBlack},
        IndexCase{"background entry with grey text is black", kLightGrey, kDarkBlue, 4, kBlack},
        IndexCase{"background entry with other text is grey", kWhite, kDarkBlue, 4, kLightGrey},
        IndexCase{"foreground rule before background rule", kRed, kRed, 9, kBlack},
        IndexCase{"colour outside the table", 0x123456, 0x654321, 15, kWhite},
        IndexCase{"plain entry", kLightGrey, kBlack, 9, kRed},
        IndexCase{"bold black is dark grey", kLightGrey, kBlack, 8, kDarkGrey}));

struct SequenceCase {
    const char* name;
    std::vector<std::string> sequences;
    Colour text;
    Colour background;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

class ColourSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

// Light grey on black: F = 7, B = 0.
TEST_P(ColourSequenceTest, ChangesTheState) {
    const auto& c = GetParam();
    UserColours colours(kLightGrey, kBlack);
    // The state starts from the user colours; each Apply reads one whole sequence.
    ColourState state(colours);
    for (const auto& s : c.sequences)
        state.Apply(s, colours);
    EXPECT_EQ(state.text, c.text) << c.name;
    EXPECT_EQ(state.background, c.background) << c.name;
}

// Bold lifts the text index by 8 whether it comes before or after the colour, and it holds for
// later colours. After a reset the text index is 0, so bold alone gives entry 8, dark grey.
// Backgrounds are never brightened. An empty list or empty parameter resets, "100" is one unknown
// parameter rather than 10 and 0, and unknown values or sequences not ending in m change nothing.
INSTANTIATE_TEST_SUITE_P(
    Parameters, ColourSequenceTest,
    ::testing::Values(
        SequenceCase{"30 black", {"\x1b[30m"}, kBlack, kBlack},
        SequenceCase{"37 light grey", {"\x1b[37m"}, kLightGrey, kBlack},
        SequenceCase{"bold 37 white", {"\x1b[1;37m"}, kWhite, kBlack},
        SequenceCase{"31 dark red", {"\x1b[31m"}, kDarkRed, kBlack},
        SequenceCase{"bold 31 red", {"\x1b[1;31m"}, kRed, kBlack},
        SequenceCase{"31 then bold", {"\x1b[31;1m"}, kRed, kBlack},
        SequenceCase{"bold carries to a later colour",
                     {"\x1b[1m", "\x1b[32m"},
                     MakeColour(0, 255, 0),
                     kBlack},
        SequenceCase{"40 black", {"\x1b[40m"}, kLightGrey, kBlack},
        SequenceCase{"47 light grey", {"\x1b[47m"}, kLightGrey, kLightGrey},
        SequenceCase{"bold does not brighten the background", {"\x1b[1;44m"}, kDarkGrey, kDarkBlue},
        SequenceCase{
            "reset then bold is dark grey", {"\x1b[1;31m", "\x1b[0;1m"}, kDarkGrey, kBlack},
        SequenceCase{"empty list resets", {"\x1b[1;31;44m", "\x1b[m"}, kLightGrey, kBlack},
        SequenceCase{"empty parameter resets", {"\x1b[31;44m", "\x1b[;1m"}, kDarkGrey, kBlack},
        SequenceCase{"three digits taken whole", {"\x1b[100m"}, kLightGrey, kBlack},
        SequenceCase{"unknown parameters ignored", {"\x1b[5;38;4m"}, kLightGrey, kBlack},
        SequenceCase{"not a colour sequence", {"\x1b[31H", "31m"}, kLightGrey, kBlack}));

// Keeps its own copy of a run's text, so results can be compared after the line is gone.
struct PaintedRun {
    std::string text;
    int column;
    Colour foreground;
    Colour background;
    bool operator==(const PaintedRun&) const = default;
};

// Drains LineRuns; walking the line also advances the shared state past each sequence.
std::vector<PaintedRun> Runs(std::string_view line, ColourState& state,
                             const UserColours& colours) {
    std::vector<PaintedRun> runs;
    LineRuns walk(line, state, colours);
    for (TextRun r; walk.Next(r);)
        runs.push_back({std::string(r.text), r.column, r.foreground, r.background});
    return runs;
}

class LineRunsTest : public ::testing::Test {
protected:
    UserColours m_colours{kLightGrey, kBlack};
    ColourState m_state{m_colours};
};

// Columns count only shown characters: "You " takes 0–3, "see" 4–6, " a " 7–9, "door" 10–13 and
// "." 14.
TEST_F(LineRunsTest, SplitsAtColourSequences) {
    auto runs = Runs("You \x1b[1;31msee\x1b[0m a \x1b[44mdoor\x1b[0m.", m_state, m_colours);
    std::vector<PaintedRun> expected = {{"You ", 0, kLightGrey, kBlack},
                                        {"see", 4, kRed, kBlack},
                                        {" a ", 7, kLightGrey, kBlack},
                                        {"door", 10, kLightGrey, kDarkBlue},
                                        {".", 14, kLightGrey, kBlack}};
    EXPECT_EQ(runs, expected);
}

TEST_F(LineRunsTest, StateCarriesToTheNextLine) {
    EXPECT_EQ(Runs("\x1b[32mgreen", m_state, m_colours).size(), 1u);
    auto next = Runs("still", m_state, m_colours);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].foreground, MakeColour(0, 128, 0));
}

// A sequence at the end yields no run but still changes the state, and a line holding only a reset
// yields no runs yet resets the text colour.
TEST_F(LineRunsTest, TrailingSequenceAppliesBeforeTheEnd) {
    EXPECT_EQ(Runs("text\x1b[1;31m", m_state, m_colours).size(), 1u);
    EXPECT_EQ(m_state.text, kRed);
    EXPECT_TRUE(Runs("", m_state, m_colours).empty());
    EXPECT_TRUE(Runs("\x1b[0m", m_state, m_colours).empty());
    EXPECT_EQ(m_state.text, kLightGrey);
}

// An ESC not followed by "[" stays in the run and takes a column, so "b" starts at column 3, while
// the whole "[2J" sequence is removed and takes none.
TEST_F(LineRunsTest, LoneEscIsPartOfTheRunAndOtherSequencesTakeNoColumn) {
    auto runs = Runs("a\x1bz\x1b[2Jb", m_state, m_colours);
    std::vector<PaintedRun> expected = {{"a\x1bz", 0, kLightGrey, kBlack},
                                        {"b", 3, kLightGrey, kBlack}};
    EXPECT_EQ(runs, expected);
}

TEST_F(LineRunsTest, ResetStartsAfresh) {
    Runs("\x1b[1;33;44m", m_state, m_colours);
    m_state.Reset(m_colours);
    // After Reset the state equals a fresh one built from the same colours, with index 0 and bold
    // off.
    EXPECT_EQ(m_state, ColourState(m_colours));
    EXPECT_EQ(m_state.index, 0);
    EXPECT_FALSE(m_state.bold);
}

} // namespace
