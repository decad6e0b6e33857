#include "display/OutputBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void AddNumbered(OutputBuffer& buffer, int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i)
        text += "line " + std::to_string(i) + "\n";
    buffer.AddText(text, {});
}

// Line(i) of a store that was given lines 1..last and keeps `kept`.
void ExpectNewest(const OutputBuffer& buffer, int last, int kept) {
    ASSERT_EQ(buffer.LineCount(), kept);
    for (int i = 0; i < kept; ++i)
        ASSERT_EQ(buffer.Line(i), "line " + std::to_string(last - i)) << "index " << i;
    EXPECT_EQ(buffer.Line(kept), "");
}

struct LengthCase {
    int limit;
    int added;
};

class ScrollbackLengthTest : public ::testing::TestWithParam<LengthCase> {};

// Lines come one block at a time, so the ring grows through every size on
// the way and wraps many times once full.
TEST_P(ScrollbackLengthTest, KeepsTheNewestLinesUpToTheLimit) {
    const LengthCase c = GetParam();
    OutputBuffer buffer(c.limit);
    for (int i = 1; i <= c.added; ++i) {
        buffer.AddText("line " + std::to_string(i) + "\n", {});
        ASSERT_EQ(buffer.LineCount(), std::min(i, c.limit));
    }
    ExpectNewest(buffer, c.added, std::min(c.added, c.limit));
}

INSTANTIATE_TEST_SUITE_P(Limits, ScrollbackLengthTest,
                         ::testing::Values(LengthCase{1, 5}, LengthCase{63, 200},
                                           LengthCase{64, 64}, LengthCase{65, 65},
                                           LengthCase{65, 300}, LengthCase{500, 1234},
                                           LengthCase{1000, 999}, LengthCase{5000, 12001}));

TEST(ScrollbackLength, LimitIsClamped) {
    EXPECT_EQ(OutputBuffer(0).MaxLines(), 1);
    EXPECT_EQ(OutputBuffer(-7).MaxLines(), 1);
    EXPECT_EQ(OutputBuffer(5000000).MaxLines(), OutputBuffer::kLongestScrollback);
    EXPECT_EQ(OutputBuffer().MaxLines(), 500);
}

TEST(ScrollbackLength, ALongerLimitKeepsWhatIsStoredAndGrowsFromThere) {
    OutputBuffer buffer;
    AddNumbered(buffer, 1, 700); // a full, wrapped 500-line ring
    buffer.SetMaxLines(2000);
    ExpectNewest(buffer, 700, 500);
    AddNumbered(buffer, 701, 3000);
    ExpectNewest(buffer, 3000, 2000);
}

TEST(ScrollbackLength, AShorterLimitDropsTheOldestAtOnce) {
    struct Case {
        int first, added, shorter;
    } cases[] = {
        {1000, 1500, 300}, // full and wrapped
        {1000, 700, 300},  // not yet full
        {1000, 700, 700},  // exactly what is stored
        {1000, 200, 300},  // fewer stored than the new limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "/" << c.added << "/" << c.shorter);
        OutputBuffer buffer(c.first);
        AddNumbered(buffer, 1, c.added);
        buffer.SetMaxLines(c.shorter);
        ExpectNewest(buffer, c.added, std::min(c.added, c.shorter));
        AddNumbered(buffer, c.added + 1, c.added + 1000);
        ExpectNewest(buffer, c.added + 1000, c.shorter);
    }
}

// An incomplete newest line is taken out and put back when continued; that
// must work at every stage of the ring: growing, just grown, full.
TEST(ScrollbackLength, ContinuesAnIncompleteLineWhileTheRingGrows) {
    OutputBuffer buffer(200);
    for (int i = 1; i <= 300; ++i) {
        buffer.AddText("par", {});
        buffer.AddText("t " + std::to_string(i) + "\n", {});
        ASSERT_EQ(buffer.Line(0), "part " + std::to_string(i));
        ASSERT_EQ(buffer.LineCount(), std::min(i, 200));
        if (i > 1) {
            ASSERT_EQ(buffer.Line(1), "part " + std::to_string(i - 1));
        }
    }
    buffer.AddText("open", {});
    buffer.SetMaxLines(50);
    buffer.AddText(" end\n", {});
    EXPECT_EQ(buffer.LineCount(), 50);
    EXPECT_EQ(buffer.Line(0), "open end");
    EXPECT_EQ(buffer.Line(49), "part 252");
}

} // namespace
