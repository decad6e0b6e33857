#include "display/Colours.h"
#include "display/LineRuns.h"
#include "display/OutputBuffer.h"
#include "display/ScrollbackText.h"
#include "display/Selection.h"

#include <gtest/gtest.h>

namespace {

TEST(Selection, ContainsFollowsTheOrderedEnds) {
    // Dragged from line 2 column 5 (upper) down to line 0 column 3 (lower);
    // the same in reverse must select the same characters.
    for (const TextSelection& s : {TextSelection{{5, 2}, {3, 0}}, TextSelection{{3, 0}, {5, 2}}}) {
        EXPECT_FALSE(s.Contains(4, 2));
        EXPECT_TRUE(s.Contains(5, 2));
        EXPECT_TRUE(s.Contains(70, 2));
        EXPECT_TRUE(s.Contains(0, 1));
        EXPECT_TRUE(s.Contains(99, 1));
        EXPECT_TRUE(s.Contains(2, 0));
        EXPECT_FALSE(s.Contains(3, 0));
        EXPECT_FALSE(s.Contains(0, 3));
    }
    TextSelection oneLine{{8, 4}, {2, 4}};
    EXPECT_FALSE(oneLine.Contains(1, 4));
    EXPECT_TRUE(oneLine.Contains(2, 4));
    EXPECT_TRUE(oneLine.Contains(7, 4));
    EXPECT_FALSE(oneLine.Contains(8, 4));
    TextSelection none{{3, 1}, {3, 1}};
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(none.Contains(3, 1));
}

class SelectionTextTest : public ::testing::Test {
protected:
    void add(std::string_view text) { buffer.AddText(text, TextSettings{}); }
    OutputBuffer buffer;
};

TEST_F(SelectionTextTest, MiddleOfOneLineToMiddleOfTheNextWithoutColours) {
    add("\x1b[1;31mfirst\x1b[0m line\r\nsecond line\r\n");
    // Line 1 is "first line", line 0 "second line". From column 3 of the
    // first to column 4 of the second.
    EXPECT_EQ(SelectionText(buffer, {{3, 1}, {4, 0}}), "st line\r\nseco");
    EXPECT_EQ(SelectionText(buffer, {{4, 0}, {3, 1}}), "st line\r\nseco");
}

TEST_F(SelectionTextTest, WholeLinesBetweenAndPartsAtTheEnds) {
    add("aaaa\nbbbb\ncccc\ndddd\n");
    // lines: 3 aaaa, 2 bbbb, 1 cccc, 0 dddd
    EXPECT_EQ(SelectionText(buffer, {{2, 3}, {1, 0}}), "aa\r\nbbbb\r\ncccc\r\nd");
}

TEST_F(SelectionTextTest, WithinOneLine) {
    add("hello world\n");
    EXPECT_EQ(SelectionText(buffer, {{1, 0}, {4, 0}}), "ell");
    EXPECT_EQ(SelectionText(buffer, {{7, 0}, {60, 0}}), "orld");
    EXPECT_EQ(SelectionText(buffer, {{3, 0}, {3, 0}}), "");
}

TEST_F(SelectionTextTest, StartOnASpaceCopiesFromTheCharacterAfterIt) {
    add("ab cd\n");
    // Column 2 is the space: skipping 2 characters passes over it too.
    EXPECT_EQ(SelectionText(buffer, {{2, 0}, {5, 0}}), "cd");
}

TEST_F(SelectionTextTest, NegativeColumnsAndLinesPastTheStore) {
    add("only\n");
    EXPECT_EQ(SelectionText(buffer, {{-5, 0}, {2, 0}}), "on");
    // Dragged above the oldest line: lines that do not exist add nothing.
    EXPECT_EQ(SelectionText(buffer, {{0, 7}, {2, 0}}), "on");
}


// A line stored while another character set was chosen, then shown in 7-bit,
// must read exactly as the same text arriving in 7-bit: the runs painted,
// the columns, the clipboard and the accessible text.
TEST(SevenBitOfOlderLines, ShowAsTheSameTextArrivingNow) {
    const std::string text = "\x1b[1;32mcaf\xC3\xA9\x1b[0m na\xC3\xAFve \xE2\x9C\x93 done\n";
    const struct {
        const char* what;
        CharacterSet storedIn;
    } cases[] = {{"stored as UTF-8", CharacterSet::Utf8},
                 {"stored in Automatic", CharacterSet::Automatic},
                 {"stored as Windows-1252", CharacterSet::Windows1252}};
    OutputBuffer fresh;
    TextSettings seven;
    seven.charset = CharacterSet::SevenBit;
    fresh.AddText(text, seven);
    UserColours colours(0xC0C0C0, 0);
    // The cells the painter fills: each run's characters at its columns,
    // with the colour they are painted in.
    struct Cell {
        char c;
        Colour foreground;
        bool operator==(const Cell&) const = default;
    };
    auto painted = [&](const OutputBuffer& b) {
        ColourState state(colours);
        std::vector<Cell> cells;
        LineRuns runs(b.Line(0), state, colours, CharacterSet::SevenBit);
        for (TextRun run; runs.Next(run);) {
            EXPECT_EQ(run.columns, static_cast<int>(run.text.size()));
            cells.resize(std::max(cells.size(), static_cast<std::size_t>(run.column) + run.text.size()));
            for (std::size_t i = 0; i < run.text.size(); ++i)
                cells[static_cast<std::size_t>(run.column) + i] = {run.text[i], run.foreground};
        }
        return cells;
    };
    const std::vector<Cell> shown = painted(fresh);
    std::string chars;
    for (const Cell& cell : shown)
        chars += cell.c;
    ASSERT_EQ(chars, "caf nave  done");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OutputBuffer old;
        TextSettings then;
        then.charset = c.storedIn;
        old.AddText(text, then);
        EXPECT_TRUE(painted(old) == shown);
        EXPECT_EQ(LineColumns(old.Line(0), CharacterSet::SevenBit),
                  LineColumns(fresh.Line(0), CharacterSet::SevenBit));
        for (const TextSelection& s : {TextSelection{{0, 0}, {40, 0}}, TextSelection{{2, 0}, {7, 0}}})
            EXPECT_EQ(SelectionText(old, s, CharacterSet::SevenBit),
                      SelectionText(fresh, s, CharacterSet::SevenBit));
        ScrollbackText oldText, freshText;
        oldText.Start(old, CharacterSet::SevenBit);
        freshText.Start(fresh, CharacterSet::SevenBit);
        EXPECT_EQ(oldText.Text(0, oldText.Length()), freshText.Text(0, freshText.Length()));
    }
}

} // namespace
