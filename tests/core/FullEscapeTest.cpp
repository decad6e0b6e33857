/*
 * Tests the full escape grammar from raw reads to painted runs: EscapeLength measures CSI, OSC and
 * the older short sequences; HeldTail keeps back an incomplete sequence or UTF-8 character at the
 * end of a read, so a text split across two reads stores the same as when whole; OutputBuffer
 * keeps colour and link sequences in its lines and drops the rest; ColourState applies SGR
 * parameters; LineRuns splits a stored line into runs measured in display columns. In the cut
 * tests bytes go from a read callback through HeldTail::ReadBlock into OutputBuffer::AddText and
 * are read back with Line.
 */
#include "connection/HeldTail.h"
#include "display/Colours.h"
#include "display/Escape.h"
#include "display/LineRuns.h"
#include "display/OutputBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Reads lines from index LineCount()-1 down to 0, the order the expected lists are written in.
Lines StoredLines(const OutputBuffer& buffer) {
    Lines lines;
    for (int i = buffer.LineCount() - 1; i >= 0; --i)
        lines.emplace_back(buffer.Line(i));
    return lines;
}

// length is the byte count EscapeLength reports at the start of text; the 'x' after most sequences
// shows the count stops at the sequence's final byte.
struct LengthCase {
    const char* name;
    std::string text;
    std::size_t length;
};

// Gives gtest the case name to print instead of a dump of the struct's bytes.
void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class FullEscapeLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(FullEscapeLengthTest, MeasuresTheSequence) {
    EXPECT_EQ(EscapeLength(GetParam().text, EscapeGrammar::Full), GetParam().length);
}

// Worked case: "\x1b[38;5;214mx" is ESC, '[', eight parameter bytes and 'm', 11 bytes. Any
// sequence cut by the end of text, broken by a line end or control, or with a parameter after an
// intermediate measures 1, only the ESC. The OSC with UTF-8 counts bytes: ESC, ']', '2', ';', two
// bytes of the character and BEL make 7.
INSTANTIATE_TEST_SUITE_P(
    Grammar, FullEscapeLengthTest,
    ::testing::Values(
        LengthCase{"256 colour", "\x1b[38;5;214mx", 11},
        LengthCase{"24-bit", "\x1b[38;2;255;136;0mx", 17},
        LengthCase{"private mode", "\x1b[?25hx", 6},
        LengthCase{"intermediate", "\x1b[1 qx", 5},
        LengthCase{"three digits", "\x1b[100mx", 6},
        LengthCase{"no parameters", "\x1b[Hx", 3},
        LengthCase{"OSC ended by BEL", "\x1b]0;title\x07x", 10},
        LengthCase{"OSC ended by ESC backslash", "\x1b]0;t\x1b\\x", 7},
        LengthCase{"OSC with UTF-8", "\x1b]2;\xC3\xA9\x07", 7},
        LengthCase{"OSC cut by a line end", "\x1b]0;t\nx", 1},
        LengthCase{"OSC cut by the end", "\x1b]0;t", 1},
        LengthCase{"CSI cut by the end", "\x1b[38;5", 1},
        LengthCase{"CSI broken by a control", "\x1b[3\n1m", 1},
        LengthCase{"parameter after intermediate", "\x1b[ 1m", 1},
        LengthCase{"original short form", "\x1b(Bx", 3},
        LengthCase{"original two-byte form", "\x1b" "7x", 2},
        LengthCase{"lone ESC", "\x1bxy", 1}));

// A CSI or OSC sequence, a UTF-8 character, or one of the original forms,
// between text; cut at every place across two reads, it reads as if whole.
struct CutCase {
    const char* name;
    std::string text;
    // The lines the buffer should hold after both reads, in StoredLines order.
    Lines expected;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class CutEverywhereTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutEverywhereTest, ReadsTheSameWhereverTheReadIsCut) {
    const CutCase& c = GetParam();
    TextSettings settings;
    settings.charset = CharacterSet::Automatic;
    // Every cut from 0 to size is tried, so the cases where the whole text comes in the first or
    // second read are covered too.
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
        // A fresh tail and buffer per cut, so nothing held from one cut point carries into the
        // next.
        HeldTail tail;
        tail.SetCharacterSet(CharacterSet::Automatic);
        OutputBuffer buffer;
        const std::string reads[2] = {c.text.substr(0, cut), c.text.substr(cut)};
        for (const std::string& r : reads) {
            // An empty half is not read, so each cut gives one or two reads.
            if (r.empty())
                continue;
            // The callback fills dest with up to max bytes of this half and returns how many it
            // wrote.
            auto block = tail.ReadBlock([&](char* dest, std::size_t max) {
                const std::size_t n = std::min(max, r.size());
                std::memcpy(dest, r.data(), n);
                return static_cast<long>(n);
            });
            // ReadBlock returns the part that is complete now; the rest stays in the tail for the
            // next read.
            ASSERT_TRUE(block.has_value());
            buffer.AddText(*block, settings);
        }
        EXPECT_EQ(StoredLines(buffer), c.expected) << c.name << " cut at " << cut;
        // Each text ends in plain "cd", so once the second read is in, nothing may still be held.
        EXPECT_EQ(tail.HeldLength(), 0u) << c.name << " cut at " << cut;
    }
}

// Colour sequences, OSC 8 links and UTF-8 characters stay in the stored line; every other sequence
// is removed. Erasing to the start of the line turns "ab" into two spaces so "cd" keeps its
// columns.
INSTANTIATE_TEST_SUITE_P(
    EveryForm, CutEverywhereTest,
    ::testing::Values(
        CutCase{"SGR 256", "ab\x1b[38;5;214mcd", {"ab\x1b[38;5;214mcd"}},
        CutCase{"SGR 24-bit", "ab\x1b[48;2;1;22;255mcd", {"ab\x1b[48;2;1;22;255mcd"}},
        CutCase{"private mode", "ab\x1b[?1049hcd", {"abcd"}},
        CutCase{"intermediate", "ab\x1b[2 qcd", {"abcd"}},
        CutCase{"erase line keeps columns", "ab\x1b[1Kcd", {"  cd"}},
        CutCase{"cursor", "ab\x1b[12;40Hcd", {"abcd"}},
        CutCase{"OSC BEL", "ab\x1b]0;a title\x07" "cd", {"abcd"}},
        CutCase{"OSC ST", "ab\x1b]2;a title\x1b\\cd", {"abcd"}},
        // A link is kept in the line, whole, for the display to find.
        CutCase{"link", "ab\x1b]8;;http://x\x1b\\cd", {"ab\x1b]8;;http://x\x1b\\cd"}},
        CutCase{"original charset form", "ab\x1b(Bcd", {"abcd"}},
        CutCase{"wide character", "ab\xE4\xBD\xA0" "cd", {"ab\xE4\xBD\xA0" "cd"}},
        CutCase{"four-byte character", "ab\xF0\x9F\x98\x80" "cd", {"ab\xF0\x9F\x98\x80" "cd"}},
        CutCase{"long OSC", "ab\x1b]0;" + std::string(100, 't') + "\x07" "cd", {"abcd"}}));

// The 80 parameter bytes go past what the tail will hold; split at 70, the first read gives "ab"
// and holds nothing, and the second drops the rest of the sequence and gives "cd".
TEST(HeldTailFull, SequencePastTheBoundIsDroppedNotShown) {
    // An unknown CSI of 80 parameter bytes never shows, even cut in two.
    const std::string csi = "\x1b[" + std::string(80, '1') + "x";
    const std::string text = "ab" + csi + "cd";
    HeldTail tail;
    tail.SetCharacterSet(CharacterSet::Utf8);
    // The cut at 70 falls inside the parameters: two bytes of "ab", ESC and '[', then 66 of the 80
    // digits.
    std::string first = text.substr(0, 70), second = text.substr(70);
    auto read = [&](const std::string& r) {
        // This callback ignores max and copies the whole half.
        return *tail.ReadBlock([&](char* dest, std::size_t) {
            std::memcpy(dest, r.data(), r.size());
            return static_cast<long>(r.size());
        });
    };
    EXPECT_EQ(read(first), "ab");
    EXPECT_EQ(tail.HeldLength(), 0u);
    EXPECT_EQ(read(second), "cd");
}

// Complete returns how many bytes can be passed on now: the whole block with a new tail, and after
// Automatic only the 2 bytes of "ab", holding "\x1b[100" back.
TEST(HeldTailFull, SevenBitKeepsTheOriginalWalk) {
    // Three digits are not held back in 7-bit: the text shows as it came.
    HeldTail tail;
    std::string block = "ab\x1b[100";
    EXPECT_EQ(tail.Complete(block.data(), block.size()), block.size());
    tail.SetCharacterSet(CharacterSet::Automatic);
    block = "ab\x1b[100";
    EXPECT_EQ(tail.Complete(block.data(), block.size()), 2u);
}

// Of the sequences fed, only "\x1b[31m" is kept; the private-mode, marked SGR, OSC title and
// erase-screen sequences vanish, and "\r\n" ends the one line.
TEST(FullGrammarStore, UnknownSequencesLeaveNoTrace) {
    TextSettings settings;
    settings.charset = CharacterSet::Utf8;
    OutputBuffer buffer;
    buffer.AddText("a\x1b[?25lb\x1b[>4;2mc\x1b]0;t\x07" "d\x1b[2Je\x1b[31mf\x1bxg\r\n", settings);
    // A colour form with a private marker is no colour sequence; a lone ESC
    // still stands as a character.
    EXPECT_EQ(StoredLines(buffer), Lines{"abcde\x1b[31mf\x1bxg"});
}

// ---- colours ----

struct SgrCase {
    const char* name;
    std::string sequence;
    // full chooses the full grammar on the ColourState; false keeps the older set of SGR
    // parameters.
    bool full;
    // The colours PaintText and PaintBackground should give after the sequence.
    Colour text, background;
    bool underline = false;
};

void PrintTo(const SgrCase& c, std::ostream* os) {
    *os << c.name;
}

class SgrTest : public ::testing::TestWithParam<SgrCase> {};

TEST_P(SgrTest, PaintsInTheColour) {
    const SgrCase& c = GetParam();
    // The user's colours are light grey on black, so any parameter ignored or reset leaves exactly
    // those.
    const UserColours user(kLightGrey, kBlack);
    ColourState state(user);
    state.full = c.full;
    state.Apply(c.sequence, user);
    EXPECT_EQ(state.PaintText(), c.text);
    EXPECT_EQ(state.PaintBackground(), c.background);
    EXPECT_EQ(state.underline, c.underline);
}

// Worked cube case: 214 - 16 = 198; 198 / 36 = 5 gives red 255, 198 % 36 = 18, 18 / 6 = 3 gives
// green 175, 18 % 6 = 0 gives blue 0. The grey ramp runs from 232 at 8 in steps of 10, so 255
// gives 238. Bold brightens only the eight basic colours: 31 with 1 paints 255,0,0, while palette
// entry 1 and 24-bit colours stay as given.
INSTANTIATE_TEST_SUITE_P(
    EachForm, SgrTest,
    ::testing::Values(
        SgrCase{"cube", "\x1b[38;5;214m", true, MakeColour(255, 175, 0), kBlack},
        SgrCase{"cube start", "\x1b[38;5;16m", true, MakeColour(0, 0, 0), kBlack},
        SgrCase{"cube blue", "\x1b[48;5;21m", true, kLightGrey, MakeColour(0, 0, 255)},
        SgrCase{"grey ramp first", "\x1b[38;5;232m", true, MakeColour(8, 8, 8), kBlack},
        SgrCase{"grey ramp last", "\x1b[38;5;255m", true, MakeColour(238, 238, 238), kBlack},
        SgrCase{"palette low is the table", "\x1b[38;5;9m", true, MakeColour(255, 0, 0), kBlack},
        SgrCase{"24-bit", "\x1b[38;2;255;136;0m", true, MakeColour(255, 136, 0), kBlack},
        SgrCase{"24-bit with colons", "\x1b[38:2:1:2:3m", true, MakeColour(1, 2, 3), kBlack},
        SgrCase{"24-bit background", "\x1b[48;2;10;20;30m", true, kLightGrey,
                MakeColour(10, 20, 30)},
        SgrCase{"out of range ignored", "\x1b[38;5;300m", true, kLightGrey, kBlack},
        SgrCase{"parameters after a colour still apply", "\x1b[38;5;196;44m", true,
                MakeColour(255, 0, 0), MakeColour(0, 0, 128)},
        SgrCase{"39 and 49 restore the user's", "\x1b[31;42;39;49m", true, kLightGrey, kBlack},
        SgrCase{"bold brightens the first 8", "\x1b[31;1m", true, MakeColour(255, 0, 0), kBlack},
        SgrCase{"bold leaves a palette colour", "\x1b[38;5;1;1m", true, MakeColour(128, 0, 0),
                kBlack},
        SgrCase{"bold leaves 24-bit", "\x1b[1;38;2;0;0;128m", true, MakeColour(0, 0, 128), kBlack},
        SgrCase{"22 ends bold", "\x1b[1;31;22m", true, MakeColour(128, 0, 0), kBlack},
        SgrCase{"bright 90s", "\x1b[91;104m", true, MakeColour(255, 0, 0), MakeColour(0, 0, 255)},
        SgrCase{"underline", "\x1b[4m", true, kLightGrey, kBlack, true},
        SgrCase{"underline off", "\x1b[4;24m", true, kLightGrey, kBlack},
        SgrCase{"reverse", "\x1b[31;7m", true, kBlack, MakeColour(128, 0, 0)},
        SgrCase{"reverse off", "\x1b[31;7;27m", true, MakeColour(128, 0, 0), kBlack},
        SgrCase{"7-bit ignores the new forms", "\x1b[38;5;21m", false, kLightGrey, kBlack},
        SgrCase{"7-bit ignores underline and reverse", "\x1b[4;7m", false, kLightGrey, kBlack}));

// Columns count display width, not bytes: "a" plus a wide character is 3 columns; "b", a
// zero-width combining accent and "c" make 2 columns starting at 3; "z" starts at 5 and is
// underlined.
TEST(LineRunsFull, ColumnsCountDisplayWidth) {
    const UserColours user(kLightGrey, kBlack);
    ColourState state(user);
    const std::string line = "a\xE4\xBD\xA0\x1b[38;5;214m" "b\xCC\x81" "c\x1b[4mz";
    LineRuns runs(line, state, user, CharacterSet::Utf8);
    TextRun run;
    ASSERT_TRUE(runs.Next(run));
    EXPECT_EQ(run.text, "a\xE4\xBD\xA0");
    EXPECT_EQ(run.column, 0);
    EXPECT_EQ(run.columns, 3);
    ASSERT_TRUE(runs.Next(run));
    EXPECT_EQ(run.column, 3);
    EXPECT_EQ(run.columns, 2);
    EXPECT_EQ(run.foreground, MakeColour(255, 175, 0));
    ASSERT_TRUE(runs.Next(run));
    EXPECT_EQ(run.column, 5);
    EXPECT_TRUE(run.underline);
    EXPECT_FALSE(runs.Next(run));
}

} // namespace
