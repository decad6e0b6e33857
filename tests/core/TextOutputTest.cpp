#include "FakeUserInterface.h"
#include "TextSinks.h"

#include "connection/TextBuffer.h"
#include "connection/TextOutput.h"

#include <gtest/gtest.h>

namespace {

class TextOutputTest : public ::testing::Test {
protected:
    RecordingOutput output;
    RecordingLog log;
    FakeUserInterface ui;
    TextOutput text{output, ui};
};

TEST_F(TextOutputTest, ShowsWithoutLogWhileLoggingIsOff) {
    text.ShowFormat("%%%%%% Connected to %s on port %d.\n", "127.0.0.1", 4000);
    EXPECT_EQ(output.added, std::vector<std::string>{"%%% Connected to 127.0.0.1 on port 4000.\n"});
    EXPECT_TRUE(log.written.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TextOutputTest, LogsWhatItShowsInOrder) {
    text.SetLog(&log);
    text.ShowText("look\n");
    text.ShowFormat("%%%%%% Disconnected from server.\n");
    // The window's own line ends are the server's CR LF in the log.
    EXPECT_EQ(log.written, "look\r\n%%% Disconnected from server.\r\n");
    EXPECT_EQ(output.added,
              (std::vector<std::string>{"look\n", "%%% Disconnected from server.\n"}));
}

// A prompt's line ended before the next text starts a new row in the log
// too; a line already complete gets no empty one.
TEST_F(TextOutputTest, EndingAnUnfinishedLineEndsItInTheLogToo) {
    text.SetLog(&log);
    text.ShowText("HP:100> ");
    output.newestComplete = false;
    text.EndLine();
    text.EndLine();
    text.ShowText("You see a door.\r\n");
    EXPECT_EQ(log.written, "HP:100> \r\nYou see a door.\r\n");
    EXPECT_EQ(output.endLines, 1);
}

TEST_F(TextOutputTest, WriteErrorIsReportedEachTimeAndLoggingStaysOn) {
    text.SetLog(&log);
    log.failures = 2;
    text.ShowText("one\n");
    log.cause = FileAccessDenied;
    text.ShowText("two\n");
    text.ShowText("three\n");
    EXPECT_EQ(ui.messages, (std::vector<std::string>{
                               "Error writing to log file:\nThe disk is full.",
                               "Error writing to log file:\nThe File could not be accessed."}));
    // Failed writes still show; logging goes on with the next text.
    EXPECT_EQ(output.added.size(), 3u);
    EXPECT_TRUE(text.IsLogging());
    EXPECT_EQ(log.written, "three\r\n");
}

TEST_F(TextOutputTest, LongTextsAreCutAtTheBuffer) {
    text.SetLog(&log);
    const std::string huge(kTextBufferSize + 100, 'q');
    text.ShowText(huge);
    text.ShowFormat("%s", huge.c_str());
    ASSERT_EQ(output.added.size(), 2u);
    EXPECT_EQ(output.added[0], std::string(kMaxTextLength, 'q'));
    EXPECT_EQ(output.added[1], std::string(kMaxTextLength, 'q'));
    EXPECT_EQ(log.written.size(), 2 * kMaxTextLength);
}

} // namespace
