/*
 * Tests HeldTail, which reads socket data into a block and holds back an escape sequence cut off
 * at the end of a read, so the next read can finish it before the text is shown. CutOffEscapeStart
 * finds where such a tail begins; ReadBlock takes a reader callback, puts the held bytes in front
 * of the new ones and returns the block to show, or nothing when the read returns zero or less.
 * ReadLimit and Complete keep held plus new bytes inside kBlockSize. Split streams are compared
 * with whole ones through an OutputBuffer, which interprets the sequences.
 */
#include "connection/HeldTail.h"
#include "display/OutputBuffer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// start is the index where the held tail begins, or the text's length when nothing is held.
struct CutCase {
    const char* name;
    std::string text;
    std::size_t start;
};

// gtest calls PrintTo to label a parameter, so failures show the case name rather than raw bytes.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class CutOffEscapeTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutOffEscapeTest, FindsTheStartOfACutSequence) {
    const auto& c = GetParam();
    EXPECT_EQ(CutOffEscapeStart(c.text.data(), c.text.size()), c.start) << c.name;
}

// Held: a lone ESC, ESC [ and numbers of up to two digits with ; between them. Three digits, ESC (
// and ESC #, complete sequences and digits with no ESC before them pass. Only the last ESC counts,
// so "\x1b[1m\x1b" holds from 4.
INSTANTIATE_TEST_SUITE_P(
    Walk, CutOffEscapeTest,
    ::testing::Values(CutCase{"empty", "", 0}, CutCase{"plain text", "abc", 3},
                      CutCase{"ESC alone", "abc\x1b", 3}, CutCase{"ESC [", "ab\x1b[", 2},
                      CutCase{"one digit", "ab\x1b[3", 2}, CutCase{"two digits", "ab\x1b[31", 2},
                      CutCase{"separator", "ab\x1b[1;", 2},
                      CutCase{"two numbers", "ab\x1b[1;31", 2},
                      CutCase{"leading separator", "ab\x1b[;1", 2},
                      CutCase{"three digits pass", "ab\x1b[100", 7},
                      CutCase{"ESC ( passes", "ab\x1b(", 4}, CutCase{"ESC # passes", "ab\x1b#", 4},
                      CutCase{"complete sequence passes", "ab\x1b[31m", 7},
                      CutCase{"no ESC before the numbers", "ab[12;3", 7},
                      CutCase{"whole text is the cut sequence", "\x1b[12;34;56", 0},
                      CutCase{"digits at the first byte", "12", 2},
                      CutCase{"the last of two ESC", "\x1b[1m\x1b", 4}));

// Feeds a byte stream through the hold-back in reads that end at the given
// cut positions, as a socket would deliver it.
std::vector<std::string> ReadInPieces(const std::string& stream, std::vector<std::size_t> cuts) {
    HeldTail tail;
    std::vector<std::string> blocks;
    // The stream's size is added as a last cut, so the final read takes the rest; a cut at 0 makes
    // a zero-byte read, which ReadBlock reports as no block, so it adds nothing.
    cuts.push_back(stream.size());
    std::size_t from = 0;
    for (std::size_t to : cuts) {
        auto block = tail.ReadBlock([&](char* dest, std::size_t max) -> long {
            std::size_t n = std::min(max, to - from);
            std::copy_n(stream.data() + from, n, dest);
            from += n;
            return static_cast<long>(n);
        });
        if (block)
            blocks.push_back(*block);
    }
    return blocks;
}

Lines ShownLines(const std::vector<std::string>& blocks) {
    // All blocks go into one buffer so a sequence split between blocks meets again, as it would on
    // screen.
    OutputBuffer buffer;
    for (const auto& b : blocks)
        buffer.AddText(b, {});
    Lines lines;
    for (int i = buffer.LineCount() - 1; i >= 0; --i)
        lines.emplace_back(buffer.Line(i));
    return lines;
}

TEST(HeldTail, ColourSequenceCutAfterItsFirstDigit) {
    // Cut at 8, the first read ends with ESC [ 3, which is held and comes back at the head of the
    // second block.
    auto blocks = ReadInPieces("red: \x1b[31mX\x1b[0m\n", {8});
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], "red: ");
    EXPECT_EQ(blocks[1], "\x1b[31mX\x1b[0m\n");
}

TEST(HeldTail, ThreeDigitsArePassedOnAndShownAsText) {
    // Six bytes end just after 100; three digits are not held, so the split sequence shows as
    // text.
    auto blocks = ReadInPieces("a\x1b[100mb\n", {6});
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], "a\x1b[100");
    EXPECT_EQ(ShownLines(blocks), (Lines{"a\x1b[100mb"}));
}

TEST(HeldTail, AReadOfOnlyTheCutSequenceGivesAnEmptyBlock) {
    // The first five bytes are all held, giving a present but empty block, unlike a failed read.
    auto blocks = ReadInPieces("\x1b[1;3"
                               "2mgreen\n",
                               {5});
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], "");
    EXPECT_EQ(blocks[1], "\x1b[1;32mgreen\n");
}

// Cutting the stream at any one position must show exactly what one read of
// the whole stream shows.
TEST(HeldTail, ASequenceCutAtEveryPositionShowsAsIfUncut) {
    // The stream ends with the six-byte cut sequence ESC [ 1 ; 3 1, which stays held, so both
    // comparisons use the stream minus those six bytes.
    const std::string stream = "You see \x1b[1;31ma red door\x1b[0m.\r\n"
                               "\x1b[2J\x1b[10;20H\x1b[;1m> \x1b[0m\x1b[K\x1b[1Kdone\n\r"
                               "ESC\x1b"
                               "E \x1b[100m\x1b"
                               "7!\x1b[1;31";
    const Lines whole = ShownLines({stream.substr(0, stream.size() - 6)});
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        auto blocks = ReadInPieces(stream, {cut});
        EXPECT_EQ(ShownLines(blocks), whole) << "cut at " << cut;
        std::string joined;
        for (const auto& b : blocks)
            joined += b;
        // The cut-off sequence at the very end stays held until more text comes.
        EXPECT_EQ(joined, stream.substr(0, stream.size() - 6)) << "cut at " << cut;
    }
}

// Only ESC, ESC '[' and its numbers are held; a cut ESC '(' or ESC '#' goes
// on as it is, and its pieces then show as text.
TEST(HeldTail, OtherCutFormsArePassedOn) {
    auto blocks = ReadInPieces("a\x1b(Bb\n", {3});
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], "a\x1b(");
    EXPECT_EQ(ShownLines(blocks), (Lines{"a\x1b(Bb"}));
    // Read whole, ESC ( B is taken as a sequence and only "ab" shows.
    EXPECT_EQ(ShownLines({"a\x1b(Bb\n"}), (Lines{"ab"}));
}

TEST(HeldTail, AFailedReadDropsTheHeldTail) {
    HeldTail tail;
    // Five bytes: "ab" is shown and ESC [ 3 is held; a zero-byte read then gives nothing and
    // clears the hold, and -1 also gives nothing.
    auto first = tail.ReadBlock([](char* dest, std::size_t) -> long {
        std::copy_n("ab\x1b[3", 5, dest);
        return 5;
    });
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, "ab");
    EXPECT_EQ(tail.HeldLength(), 3u);
    EXPECT_FALSE(tail.ReadBlock([](char*, std::size_t) -> long { return 0; }));
    EXPECT_EQ(tail.HeldLength(), 0u);
    EXPECT_FALSE(tail.ReadBlock([](char*, std::size_t) -> long { return -1; }));
}

TEST(HeldTail, ReadsAreAtMost32717BytesAndShortenedByALongTail) {
    // The cases fit the smaller of 32717 and 32766 minus the held length: 49 held gives 32717, 50
    // gives 32716, 32765 gives 1.
    EXPECT_EQ(HeldTail::ReadLimit(0), 32717u);
    EXPECT_EQ(HeldTail::ReadLimit(49), 32717u);
    EXPECT_EQ(HeldTail::ReadLimit(50), 32716u);
    EXPECT_EQ(HeldTail::ReadLimit(32765), 1u);
}

// A hostile run of parameters after ESC '[' keeps growing the held tail; no
// read may overrun the block, and the stream must still get through.
TEST(HeldTail, AnEndlessParameterListNeverOverrunsTheBlock) {
    // About 100,000 bytes of "12;" after ESC [, far longer than one block.
    std::string stream = "\x1b[";
    while (stream.size() < 100000)
        stream += "12;";
    stream += "m end\n";

    HeldTail tail;
    std::size_t from = 0;
    std::string shown;
    // The read cap ends the loop instead of hanging if no progress is made.
    for (int reads = 0; reads < 200000 && from < stream.size(); ++reads) {
        const std::size_t held = tail.HeldLength();
        auto block = tail.ReadBlock([&](char* dest, std::size_t max) -> long {
            EXPECT_LE(max, HeldTail::kMaxRead);
            // Held bytes plus the read must leave the block one byte short of full, and max above
            // zero keeps the stream moving.
            EXPECT_LE(held + max, HeldTail::kBlockSize - 1);
            EXPECT_GT(max, 0u);
            std::size_t n = std::min(max, stream.size() - from);
            std::copy_n(stream.data() + from, n, dest);
            from += n;
            return static_cast<long>(n);
        });
        ASSERT_TRUE(block);
        ASSERT_LT(block->size(), HeldTail::kBlockSize);
        shown += *block;
    }
    EXPECT_EQ(from, stream.size());
    // Nothing is lost or repeated: shown bytes are a prefix of the stream and the rest is held.
    EXPECT_EQ(shown.size() + tail.HeldLength(), stream.size());
    EXPECT_EQ(shown, stream.substr(0, shown.size()));
}

TEST(HeldTail, RestoreAndCompleteStayInsideTheBlock) {
    HeldTail tail;
    // The 16 '#' bytes after kBlockSize catch any write past the block.
    std::string block(HeldTail::kBlockSize + 16, '#');
    // A text that is one long cut-off sequence filling the whole block.
    std::string text = "\x1b[" + std::string(HeldTail::kBlockSize - 3, '1');
    // A ; at every third position keeps each number at two digits, so all kBlockSize - 1 bytes
    // stay one cut-off sequence.
    for (std::size_t i = 3; i < text.size(); i += 3)
        text[i] = ';';
    std::copy(text.begin(), text.end(), block.begin());
    std::size_t shown = tail.Complete(block.data(), text.size());
    EXPECT_EQ(shown, text.size()); // holding it would leave no room to read
    EXPECT_EQ(tail.HeldLength(), 0u);
    EXPECT_EQ(block.substr(HeldTail::kBlockSize), std::string(16, '#'));
}

} // namespace
