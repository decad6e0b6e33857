/*
 * Tests for OutputBuffer, which stores display lines built from blocks passed to AddText under a
 * TextSettings. Each parameterised StoreCase feeds its blocks in order into a fresh buffer. It
 * then compares the stored lines, oldest first, and whether the newest line is complete. Those
 * suites cover line ends, byte filtering, escape sequences, wrapping and how printable runs end.
 * Separate tests check the 500-line cap, EndLine, the counts AddText returns (newLines,
 * continuedNewest, bells), and a seeded random stream whose stored lines must keep their shape.
 * Line(0) is always the newest line.
 */
#include "display/OutputBuffer.h"
#include "display/Escape.h"

#include <gtest/gtest.h>

#include <ostream>

#include <random>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The stored lines, oldest first, so that expectations read top to bottom.
Lines StoredLines(const OutputBuffer& buffer) {
    // Line(0) is the newest line, so walking from LineCount() - 1 down to 0 gives oldest first; an
    // empty buffer gives an empty list.
    Lines lines;
    for (int i = buffer.LineCount() - 1; i >= 0; --i)
        lines.emplace_back(buffer.Line(i));
    return lines;
}

// Returns an empty string when n is zero or negative.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Starts from a default TextSettings so fields not set here, such as charset and bellSound, keep
// their defaults; screenColumns only takes effect with wrapToScreen, as the "window columns unused
// without Screen" case expects.
TextSettings Settings(bool word, bool indent, bool toScreen = false, int columns = 80) {
    TextSettings s;
    s.wordWrap = word;
    s.indentWrapped = indent;
    s.wrapToScreen = toScreen;
    s.screenColumns = columns;
    return s;
}

// One row of the AddTextTest suites: each entry of blocks is a separate AddText call, expected is
// oldest first, and complete is the expected IsNewestLineComplete(); the default settings wrap at
// 80 columns.
struct StoreCase {
    const char* name;
    std::vector<std::string> blocks;
    Lines expected;
    bool complete;
    TextSettings settings = {};
};

// gtest calls this to print a parameter, so a failure shows the case name instead of a dump of its
// bytes.
void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

class AddTextTest : public ::testing::TestWithParam<StoreCase> {};

// Each case gets its own buffer, so no state carries over from an earlier case.
TEST_P(AddTextTest, StoresTheLines) {
    const auto& c = GetParam();
    OutputBuffer buffer;
    for (const auto& block : c.blocks)
        buffer.AddText(block, c.settings);
    EXPECT_EQ(StoredLines(buffer), c.expected) << c.name;
    EXPECT_EQ(buffer.IsNewestLineComplete(), c.complete) << c.name;
}

// CR, LF and either two-byte pair end one line, even when the pair is split across blocks or an
// empty block sits between its halves; a pair needs two different bytes, so LF LF ends two lines.
// For example, in "abc\n\r\n" the LF CR pair ends "abc" and the last LF ends an empty line.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, AddTextTest,
    ::testing::Values(
        StoreCase{"CR LF", {"abc\r\n"}, {"abc"}, true},
        StoreCase{"LF CR", {"abc\n\r"}, {"abc"}, true},
        StoreCase{"LF alone", {"abc\n"}, {"abc"}, true},
        StoreCase{"CR alone", {"abc\r"}, {"abc"}, true},
        StoreCase{"two LF give an empty line", {"abc\n\n"}, {"abc", ""}, true},
        StoreCase{"two CR give an empty line", {"abc\r\r"}, {"abc", ""}, true},
        StoreCase{"two CR LF", {"abc\r\n\r\n"}, {"abc", ""}, true},
        StoreCase{"LF CR LF", {"abc\n\r\n"}, {"abc", ""}, true},
        StoreCase{"no line end", {"abc"}, {"abc"}, false},
        StoreCase{"line end then more", {"abc\ndef"}, {"abc", "def"}, false},
        StoreCase{"empty block changes nothing", {"abc", ""}, {"abc"}, false},
        StoreCase{"continued on the same line", {"abc", "def\n"}, {"abcdef"}, true},
        StoreCase{"continued twice", {"ab", "cd", "ef\nx"}, {"abcdef", "x"}, false},
        StoreCase{"continued colour stays", {"\x1b[31mab", "cd\n"}, {"\x1b[31mabcd"}, true},
        StoreCase{"line end starts the next block", {"abc", "\ndef\n"}, {"abc", "def"}, true},
        StoreCase{"a lone line end", {"\n"}, {""}, true},
        StoreCase{"CR LF split between blocks", {"abc\r", "\ndef\n"}, {"abc", "def"}, true},
        StoreCase{"LF CR split between blocks", {"abc\n", "\rdef\n"}, {"abc", "def"}, true},
        StoreCase{"split pair across an empty block", {"abc\r", "", "\n"}, {"abc"}, true},
        StoreCase{"LF LF across blocks is two line ends", {"abc\n", "\n"}, {"abc", ""}, true},
        StoreCase{"CR LF CR LF across blocks", {"abc\r", "\n\r\n"}, {"abc", ""}, true}));

// Tabs fill to the next multiple of 8: in "a\tb" the tab covers columns 1 to 7, so b lands at
// column 8, while a tab already at column 8 adds a full eight spaces. With the default charset,
// control bytes, DEL and bytes from 0x80 up are dropped. Colour sequences are kept, and other
// recognised sequences vanish. ESC[1K turns the earlier columns into spaces and removes their
// colour bytes. ESC[2K drops the row's text but keeps its column, so after 78 x's, "ab" fills
// columns 78 and 79 and c wraps.
INSTANTIATE_TEST_SUITE_P(
    Characters, AddTextTest,
    ::testing::Values(
        StoreCase{"tab to the next stop", {"a\tb\n"}, {"a       b"}, true},
        StoreCase{"tab at a stop is 8 spaces", {"abcdefgh\tX\n"}, {"abcdefgh        X"}, true},
        StoreCase{"tab one before a stop", {"abcdefg\tX\n"}, {"abcdefg X"}, true},
        StoreCase{"bell is dropped",
                  {"a\x07"
                   "b\n"},
                  {"ab"},
                  true},
        StoreCase{"controls and high bytes are dropped",
                  {std::string("a\x01\x7f\x80\xc3\xa9\xff\x0b", 8) + "b\n"},
                  {"ab"},
                  true},
        StoreCase{"a NUL byte is dropped, not the end", {std::string("a\0b\n", 4)}, {"ab"}, true},
        StoreCase{"telnet negotiation, printable option shown",
                  {"\xff\xfb\x01\xff\xfd"
                   "1hi\n"},
                  {"1hi"},
                  true},
        StoreCase{"colour sequences are kept",
                  {"\x1b[1;31mred\x1b[0m\r\n"},
                  {"\x1b[1;31mred\x1b[0m"},
                  true},
        StoreCase{"other sequences leave no trace",
                  {"a\x1b[2Jb\x1b[10;20Hc\x1b[Kd\x1b"
                   "7e\x1b(Bf\x1b#8g\x1b[3Kh\n"},
                  {"abcdefgh"},
                  true},
        StoreCase{"lone ESC is a character", {"a\x1bxb\n"}, {"a\x1bxb"}, true},
        StoreCase{"cut-off sequence shows as text", {"a\x1b[100mb\n"}, {"a\x1b[100mb"}, true},
        StoreCase{"erase to start blanks the row", {"abc\x1b[1Kd\n"}, {"   d"}, true},
        StoreCase{"erase to start blanks columns, not colour bytes",
                  {"\x1b[31mab\x1b[1Kc\n"},
                  {"  c"},
                  true},
        StoreCase{"erase line drops the row", {"abc\x1b[2Kd\n"}, {"d"}, true},
        StoreCase{"erase line keeps the column for wrapping",
                  {Repeat("x", 78) + "\x1b[2Kabc\n"},
                  {"ab", "c"},
                  true}));

// One hundred letters with no space, so word wrap finds no place to cut and must hard-wrap.
const std::string k100 = Repeat("abcdefghij", 10);
// Ten words of nine letters; spaces stand at columns 9, 19, ..., 89.
const std::string kWords = [] {
    // Nine letters per word joined by single spaces: 10 * 9 + 9 = 99 characters.
    std::string s;
    for (char c = 'a'; c < 'a' + 10; ++c)
        s += (s.empty() ? "" : " ") + std::string(9, c);
    return s;
}();
// The space at column 79 is where word wrap cuts; substr(0, 79) ends before it and substr(80)
// starts after it, so the expected lines drop that space.
const std::string kWordLines[] = {kWords.substr(0, 79), kWords.substr(80)};

// The default width is 80. Exactly 80 columns followed by a line end gives one line and no empty
// extra line, and text continuing after a full row starts a new row. With indent and no word wrap,
// 160 a's become 80, then two spaces plus 78, then "  aa", since the indent takes columns. A space
// only at column 0 is not used as a cut point, so that row is hard-cut at 80. A width of 0 still
// gives one column per row. With a width of 2 and an indent, each row still takes at least one
// character, so the wrapping ends.
INSTANTIATE_TEST_SUITE_P(
    Wrapping, AddTextTest,
    ::testing::Values(
        StoreCase{"hard wrap at 80", {k100 + "\n"}, {k100.substr(0, 80), k100.substr(80)}, true},
        StoreCase{
            "exactly 80 then a line end", {k100.substr(0, 80) + "\n"}, {k100.substr(0, 80)}, true},
        StoreCase{"exactly 80 then the end", {k100.substr(0, 80)}, {k100.substr(0, 80)}, false},
        StoreCase{"exactly 80, continued",
                  {k100.substr(0, 80), "xy\n"},
                  {k100.substr(0, 80), "xy"},
                  true},
        StoreCase{"word wrap cuts at the last space",
                  {kWords + "\n"},
                  {kWordLines[0], kWordLines[1]},
                  true,
                  Settings(true, false)},
        StoreCase{"word wrap and indent",
                  {kWords + "\n"},
                  {kWordLines[0], "  " + kWordLines[1]},
                  true,
                  Settings(true, true)},
        StoreCase{"word wrap, one long word",
                  {k100 + "\n"},
                  {k100.substr(0, 80), k100.substr(80)},
                  true,
                  Settings(true, false)},
        StoreCase{"word wrap, space only at the start",
                  {" " + k100 + "\n"},
                  {" " + k100.substr(0, 79), k100.substr(79)},
                  true,
                  Settings(true, false)},
        StoreCase{"word wrap into the continued part",
                  {Repeat("x", 70) + " abcd", "efghij\n"},
                  {Repeat("x", 70), "abcdefghij"},
                  true,
                  Settings(true, false)},
        StoreCase{"indent without word wrap",
                  {Repeat("a", 160) + "\n"},
                  {Repeat("a", 80), "  " + Repeat("a", 78), "  aa"},
                  true,
                  Settings(false, true)},
        StoreCase{"wrap to the window's columns",
                  {Repeat("a", 50) + "\n"},
                  {Repeat("a", 40), Repeat("a", 10)},
                  true,
                  Settings(false, false, true, 40)},
        StoreCase{"window columns unused without Screen",
                  {Repeat("a", 50) + "\n"},
                  {Repeat("a", 50)},
                  true,
                  Settings(false, false, false, 40)},
        StoreCase{
            "tabs count as columns", {Repeat("\t", 10) + "x\n"}, {Repeat(" ", 80), "x"}, true},
        StoreCase{"colour sequences take no column",
                  {Repeat("\x1b[31mab", 40) + "\n"},
                  {Repeat("\x1b[31mab", 40)},
                  true},
        StoreCase{"width reached, a sequence before the line end",
                  {Repeat("a", 80) + "\x1b[0m\n"},
                  {Repeat("a", 80), "\x1b[0m"},
                  true},
        StoreCase{"one column per line in a tiny window",
                  {"abc\n"},
                  {"a", "b", "c"},
                  true,
                  Settings(false, false, true, 0)},
        StoreCase{"indent wider than the window still ends",
                  {"abc\n"},
                  {"ab", "  c"},
                  true,
                  Settings(false, true, true, 2)}));

// Always wraps at the given screen width with no indent; charset defaults to SevenBit, which drops
// high bytes as in the "7-bit drops a high byte" case.
TextSettings Width(int columns, bool word = false,
                   CharacterSet charset = CharacterSet::SevenBit) {
    TextSettings s = Settings(word, false, true, columns);
    s.charset = charset;
    return s;
}

// Printable text goes into a line in runs that end at the wrap width, at a
// byte of another kind or at the end of a block: the cases where a run ends.
INSTANTIATE_TEST_SUITE_P(
    PlainRuns, AddTextTest,
    ::testing::Values(
        StoreCase{"run ends exactly at the width, then a colour",
                  {Repeat("a", 16) + "\x1b[31mb\n"},
                  {Repeat("a", 16), "\x1b[31mb"},
                  true,
                  Width(16)},
        StoreCase{"run ends exactly at the width, then a line end",
                  {Repeat("a", 16) + "\r\nb\n"},
                  {Repeat("a", 16), "b"},
                  true,
                  Width(16)},
        StoreCase{"run one past the width", {Repeat("a", 17) + "\n"}, {Repeat("a", 16), "a"}, true,
                  Width(16)},
        StoreCase{"run ends exactly at the width with the block",
                  {Repeat("a", 16), "b\n"},
                  {Repeat("a", 16), "b"},
                  true,
                  Width(16)},
        StoreCase{"a dropped byte at the width still ends the row",
                  {Repeat("a", 16) + "\x01" + "b\n"},
                  {Repeat("a", 16), "b"},
                  true,
                  Width(16)},
        StoreCase{"word wrap: space at the last column",
                  {"abcdefg hijk\n"},
                  {"abcdefg", "hijk"},
                  true,
                  Width(8, true)},
        StoreCase{"word wrap: space just past the width",
                  {"abcdefgh ijk\n"},
                  {"abcdefgh", " ijk"},
                  true,
                  Width(8, true)},
        StoreCase{"word wrap: run after a colour has the last space",
                  {"ab cd\x1b[31mef gh ij\n"},
                  {"ab cd\x1b[31mef", "gh ij"},
                  true,
                  Width(10, true)},
        StoreCase{"word wrap back into the earlier block past a full run",
                  {"aaaa bbbb", "cccccccc\n"},
                  {"aaaa", "bbbbcccccccc"},
                  true,
                  Width(12, true)},
        // The store never joins a sequence across two reads: the ESC and
        // what follows count as text, one column each.
        StoreCase{"an escape cut by a read is text",
                  {"abcd\x1b[3", "1mefgh\n"},
                  {"abcd\x1b[31me", "fgh"},
                  true,
                  Width(10)},
        StoreCase{"the same escape in one read", {"abcd\x1b[31mefgh\n"}, {"abcd\x1b[31mefgh"},
                  true, Width(10)},
        StoreCase{"an escape cut by a read, full grammar",
                  {"abcd\x1b[3", "1mefgh\n"},
                  {"abcd\x1b[31me", "fgh"},
                  true,
                  Width(10, false, CharacterSet::Automatic)},
        StoreCase{"7-bit drops a high byte at the end of a word",
                  {"caf\xe9x\n"},
                  {"cafx"},
                  true,
                  Width(4)},
        StoreCase{"a Windows-1252 byte at the end of a word takes a column",
                  {"caf\xe9x\n"},
                  {"caf\xe9", "x"},
                  true,
                  Width(4, false, CharacterSet::Automatic)},
        StoreCase{"a UTF-8 character at the end of a word takes a column",
                  {"caf\xc3\xa9x\n"},
                  {"caf\xc3\xa9", "x"},
                  true,
                  Width(4, false, CharacterSet::Automatic)},
        StoreCase{"a wide character does not take the last column",
                  {"abc\xe4\xbd\xa0\n"},
                  {"abc", "\xe4\xbd\xa0"},
                  true,
                  Width(4, false, CharacterSet::Utf8)},
        StoreCase{"a UTF-8 run ending exactly at the width",
                  {"ab\xc3\xa9\xd0\x9f" "x\n"},
                  {"ab\xc3\xa9\xd0\x9f", "x"},
                  true,
                  Width(4, false, CharacterSet::Utf8)},
        StoreCase{"a three-byte character at the end of a word takes a column",
                  {"ab\xe2\x82\xac" "x\n"},
                  {"ab\xe2\x82\xac", "x"},
                  true,
                  Width(3, false, CharacterSet::Automatic)},
        // Each read is its own text for the store: a character cut after an
        // ASCII run reads as the single bytes it was cut into.
        StoreCase{"a UTF-8 character cut by a read after an ASCII run",
                  {"abc\xc3", "\xa9xy\n"},
                  {"abc\xc3\xa9", "xy"},
                  true,
                  Width(5, false, CharacterSet::Automatic)},
        StoreCase{"the same character in one read",
                  {"abc\xc3\xa9xy\n"},
                  {"abc\xc3\xa9x", "y"},
                  true,
                  Width(5, false, CharacterSet::Automatic)},
        StoreCase{"a three-byte character cut by a read in UTF-8",
                  {"ab\xe2\x82", "\xacx\n"},
                  {"ab\xe2\x82\xac", "x"},
                  true,
                  Width(5, false, CharacterSet::Utf8)},
        StoreCase{"the edge bytes of the printable range are kept",
                  {" ~\x7f\x1f ~\n"},
                  {" ~ ~"},
                  true}));

// Every byte outside the printable range, at every place in and around an
// eight-byte group, stops a run there; the bytes after it are stored.
TEST(OutputBuffer, AnyOtherByteStopsARunWhereverItStands) {
    // Built with an explicit length of 7 so the leading NUL byte is part of the string; every byte
    // here is dropped under the default settings, so the stored line must equal text.
    const std::string outside = std::string("\x00\x01\x1f\x7f\x80\xc3\xff", 7);
    const std::string text = "0123456789abcdefghi";
    for (const char byte : outside) {
        // at runs up to text.size() inclusive, so the byte is also tried after the last character.
        for (std::size_t at = 0; at <= text.size(); ++at) {
            std::string block = text;
            block.insert(at, 1, byte);
            OutputBuffer buffer;
            buffer.AddText(block + "\n", Settings(false, false));
            // The message prints the inserted byte as an unsigned number, so a failing case can be
            // named.
            ASSERT_EQ(StoredLines(buffer), Lines{text})
                << "byte " << static_cast<int>(static_cast<unsigned char>(byte)) << " at " << at;
        }
    }
}

// Plain text cut into reads anywhere is stored as if it came in one read.
// (Not so with the indent: a continued line reads its indent again as
// spaces, where word wrap may cut.)
TEST(OutputBuffer, PlainTextCutAnywhereStoresTheSameLines) {
    // The first line is 141 characters and must wrap, the second is 100 x's, and the prompt has no
    // line end, so the newest line stays incomplete.
    const std::string text = "You see a small " + Repeat("stone ", 20) + "here.\r\n" +
                             Repeat("x", 100) + "\r\nA prompt> ";
    // The settings are hard wrap at 80, word wrap at 80, and word wrap at 13 screen columns.
    for (const TextSettings& settings :
         {Settings(false, false), Settings(true, false), Settings(true, false, true, 13)}) {
        OutputBuffer whole;
        whole.AddText(text, settings);
        for (std::size_t cut = 1; cut < text.size(); ++cut) {
            // When second equals cut, the middle block is empty, which also checks that an empty
            // block changes nothing; stepping by 37 keeps the number of combinations small.
            for (std::size_t second = cut; second < text.size(); second += 37) {
                OutputBuffer pieces;
                pieces.AddText(text.substr(0, cut), settings);
                pieces.AddText(text.substr(cut, second - cut), settings);
                pieces.AddText(text.substr(second), settings);
                ASSERT_EQ(StoredLines(pieces), StoredLines(whole)) << cut << " " << second;
            }
        }
    }
}

// Line(0) on an empty buffer returns an empty string, and the buffer counts as complete, so the
// first text starts a new line.
TEST(OutputBuffer, StartsEmptyAndComplete) {
    OutputBuffer buffer;
    EXPECT_EQ(buffer.LineCount(), 0);
    EXPECT_TRUE(buffer.IsNewestLineComplete());
    EXPECT_EQ(buffer.Line(0), "");
}

TEST(OutputBuffer, KeepsTheNewest500Lines) {
    OutputBuffer buffer;
    for (int i = 1; i <= 1234; ++i) {
        buffer.AddText("line " + std::to_string(i) + "\n", {});
        ASSERT_LE(buffer.LineCount(), OutputBuffer::kMaxLines);
    }
    ASSERT_EQ(buffer.LineCount(), 500);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(buffer.Line(i), "line " + std::to_string(1234 - i));
    EXPECT_EQ(buffer.Line(500), "");
}

// All 501 lines arrive in one AddText call, so the cap also applies inside a single block.
TEST(OutputBuffer, The501stLinePushesOutTheOldest) {
    OutputBuffer buffer;
    std::string text;
    for (int i = 1; i <= 501; ++i)
        text += std::to_string(i) + "\n";
    buffer.AddText(text, {});
    EXPECT_EQ(buffer.LineCount(), 500);
    EXPECT_EQ(buffer.Line(0), "501");
    EXPECT_EQ(buffer.Line(499), "2");
}

// The store is full with 500 lines when "ab" arrives. "cd\n" joins it in the newest slot rather
// than adding a line, so the count stays 500.
TEST(OutputBuffer, ContinuesAnIncompleteLineInAFullStore) {
    OutputBuffer buffer;
    for (int i = 0; i < 600; ++i)
        buffer.AddText("x\n", {});
    buffer.AddText("ab", {});
    buffer.AddText("cd\n", {});
    EXPECT_EQ(buffer.LineCount(), 500);
    EXPECT_EQ(buffer.Line(0), "abcd");
    EXPECT_EQ(buffer.Line(1), "x");
}

// EndLine after a trailing CR forgets that CR, so the next LF is not paired with it and ends an
// empty line of its own.
TEST(OutputBuffer, EndLineForgetsASplitLineEnd) {
    OutputBuffer buffer;
    buffer.AddText("abc\r", {});
    buffer.EndLine();
    buffer.AddText("\nnext\n", {});
    EXPECT_EQ(StoredLines(buffer), (Lines{"abc", "", "next"}));
}

// After EndLine the next text starts a line of its own, which counts as one new line and not as a
// continuation.
TEST(OutputBuffer, EndLineStartsANewLine) {
    OutputBuffer buffer;
    buffer.AddText("abc", {});
    buffer.EndLine();
    EXPECT_TRUE(buffer.IsNewestLineComplete());
    auto r = buffer.AddText("def", {});
    EXPECT_EQ(StoredLines(buffer), (Lines{"abc", "def"}));
    EXPECT_FALSE(r.continuedNewest);
    EXPECT_EQ(r.newLines, 1);
}

// The before blocks go in first; only the result of the AddText call for block is checked.
struct CountCase {
    const char* name;
    std::vector<std::string> before;
    std::string block;
    int newLines;
    bool continued;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

class NewLineCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(NewLineCountTest, CountsLinesThatScrolledIn) {
    const auto& c = GetParam();
    OutputBuffer buffer;
    for (const auto& b : c.before)
        buffer.AddText(b, {});
    auto r = buffer.AddText(c.block, {});
    EXPECT_EQ(r.newLines, c.newLines) << c.name;
    EXPECT_EQ(r.continuedNewest, c.continued) << c.name;
}

// In "wrapped lines count", 200 columns at width 80 split into rows of 80, 80 and 40, giving three
// new lines. A continued line is reported through continuedNewest and adds nothing to newLines. An
// empty block after an incomplete line reports neither.
INSTANTIATE_TEST_SUITE_P(
    Scrolling, NewLineCountTest,
    ::testing::Values(CountCase{"three full lines", {}, "a\nb\nc\n", 3, false},
                      CountCase{"a line without end counts", {}, "a\nb", 2, false},
                      CountCase{"continued line counts once", {"x"}, "y\n", 0, true},
                      CountCase{"continued, then a new line", {"x"}, "y\nz\n", 1, true},
                      CountCase{"after a complete line", {"x\n"}, "y\n", 1, false},
                      CountCase{"wrapped lines count", {}, k100 + k100 + "\n", 3, false},
                      CountCase{"empty block", {"x"}, "", 0, false}));

// A default TextSettings has the bell sound on, so each BEL byte is counted, 2 here; with it off
// the count is 0. Either way the BEL is dropped from the stored text, which ends as "ab".
TEST(OutputBuffer, ReportsBellsOnlyWithTheBellSound) {
    OutputBuffer buffer;
    TextSettings on;
    TextSettings off;
    off.bellSound = false;
    EXPECT_EQ(buffer
                  .AddText("a\x07\x07"
                           "b",
                           on)
                  .bells,
              2);
    EXPECT_EQ(buffer.AddText("\x07\n", off).bells, 0);
    EXPECT_EQ(StoredLines(buffer), (Lines{"ab"}));
}

// Lines keep the wrap they were stored with: 60 a's stored at 80 columns stay whole after a later
// block wraps at 40.
TEST(OutputBuffer, DoesNotRewrapStoredLinesWhenSettingsChange) {
    OutputBuffer buffer;
    buffer.AddText(Repeat("a", 60) + "\n", Settings(false, false, false, 80));
    buffer.AddText("b\n", Settings(false, false, true, 40));
    EXPECT_EQ(StoredLines(buffer), (Lines{Repeat("a", 60), "b"}));
}

// Three blocks of 30000 colour bytes land on one line before the text. The stored line must still
// be shorter than kLineBufferSize, end with the last colour and the text, and remain the only
// line.
TEST(OutputBuffer, ALineCrowdedWithColoursStaysInItsBuffer) {
    OutputBuffer buffer;
    const std::string colours = Repeat("\x1b[31m", 6000); // 30000 bytes a block
    for (int i = 0; i < 3; ++i)
        buffer.AddText(colours, {});
    buffer.AddText("visible text\n", {});
    std::string_view line = buffer.Line(0);
    EXPECT_LT(line.size(), OutputBuffer::kLineBufferSize);
    EXPECT_TRUE(line.ends_with("\x1b[31mvisible text")) << line.substr(line.size() - 30);
    EXPECT_EQ(buffer.LineCount(), 1);
}

// Random streams built from the bytes that matter to the grammar, in random
// blocks and settings: whatever comes, a stored line holds only printable
// characters and ESC, keeps to the wrap width and fits its buffer.
TEST(OutputBuffer, StoredLinesKeepTheirShapeWhateverArrives) {
    // ESC, '[' and ';' appear several times to make sequences more likely; the second part is
    // built with an explicit length of 4 so its NUL byte is kept.
    const std::string alphabet = std::string("\x1b\x1b\x1b[[[;;0123456789mmKKJH  abcz\r\n\t\x07") +
                                 std::string("\x00\x80\xff\x01", 4);
    // A fixed seed makes every failing round reproducible.
    std::mt19937 rnd(12345);
    for (int round = 0; round < 300; ++round) {
        // Word wrap, indent and wrap-to-screen are each picked at random, with screen widths from
        // 8 to 107 columns.
        TextSettings settings =
            Settings(rnd() % 2, rnd() % 2, rnd() % 2, static_cast<int>(rnd() % 100) + 8);
        OutputBuffer buffer;
        for (int block = 0; block < 20; ++block) {
            std::string text(rnd() % 300, ' ');
            for (char& c : text)
                c = alphabet[rnd() % alphabet.size()];
            buffer.AddText(text, settings);
        }
        ASSERT_LE(buffer.LineCount(), OutputBuffer::kMaxLines);
        for (int i = 0; i < buffer.LineCount(); ++i) {
            std::string_view line = buffer.Line(i);
            for (char c : line) {
                auto u = static_cast<unsigned char>(c);
                ASSERT_TRUE((u >= 0x20 && u <= 0x7E) || c == '\x1b') << round << ": " << line;
            }
            // StripEscapes removes the sequences so only visible columns are measured against the
            // wrap width, with seven columns of slack allowed.
            const auto visible = StripEscapes(line).size();
            ASSERT_LE(visible, static_cast<std::size_t>(settings.WrapWidth() + 7))
                << round << ": " << line;
        }
    }
}

} // namespace
