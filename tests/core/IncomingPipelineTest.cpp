#include "FakeUserInterface.h"
#include "TextSinks.h"

#include "connection/IncomingPipeline.h"
#include "connection/LogLineEnds.h"
#include "display/CharacterCoding.h"
#include "connection/StoreOutput.h"
#include "connection/TextBuffer.h"
#include "connection/TextOutput.h"
#include "model/Trigger.h"
#include "model/World.h"
#include "persistence/MudDoc.h"

#include <gtest/gtest.h>

namespace {

class IncomingPipelineTest : public ::testing::Test {
protected:
    IncomingPipelineTest() {
        doc.OnNewDocument();
        world.m_triggerSet = "default";
        triggers = doc.FindTriggerSet("Default");
    }

    void AddTrigger(const char* pattern, const char* response) {
        triggers->Add(std::make_unique<CTrigger>(pattern, response));
    }
    std::vector<std::string> Handle(std::string_view block, const CWorld* w) {
        return pipeline.HandleBlock(block, doc, w, ctx);
    }

    FakeUserInterface ui;
    CMudDoc doc{{&ui, {}, {}}};
    CWorld world;
    CTriggerArray* triggers = nullptr;
    RecordingOutput output;
    RecordingLog log;
    TextOutput text{output, ui};
    IncomingPipeline pipeline{text};
    FireContext ctx{ui, true};
};

TEST_F(IncomingPipelineTest, TriggerTextStartsWithTheLineSoFar) {
    EXPECT_EQ(pipeline.TakeTriggerText("Bob waves.\r\n").text, "Bob waves.\r\n");
    const auto first = pipeline.TakeTriggerText("Bob waves.\r\nYou are \x1b[1;31mhun");
    EXPECT_EQ(first.seen, 0u);
    // Escape sequences go, every other byte stays: a lone ESC, control
    // characters, bytes of 0x80 and above. The front is what the last
    // trigger text held of the line, and counts as seen.
    const auto view = pipeline.TakeTriggerText("gry.\x1b[0m\x1b[2J\x1b[10;5H\x1bQ\a\xff\r\n");
    EXPECT_EQ(view.text, "You are hungry.\x1bQ\a\xff\r\n");
    EXPECT_EQ(view.seen, 11u);
}

TEST_F(IncomingPipelineTest, OnlyTheServerEndsItsLine) {
    pipeline.TakeTriggerText("kill the ");
    // The echo of a command ends the line in the store, not the server's.
    text.ShowText("say hi\n");
    EXPECT_EQ(pipeline.TakeTriggerText("orc\r\n").text, "kill the orc\r\n");
    pipeline.TakeTriggerText("Password: ");
    // A prompt mark (or the end of the connection) does.
    pipeline.EndLine();
    const auto view = pipeline.TakeTriggerText("Welcome!\r\n");
    EXPECT_EQ(view.text, "Welcome!\r\n");
    EXPECT_EQ(view.seen, 0u);
}

TEST_F(IncomingPipelineTest, TheLineSoFarIsBoundedAndTheBlockIsNeverCut) {
    std::string words;
    while (words.size() < 20000)
        words += "abc ";
    pipeline.TakeTriggerText(words + "ab");
    // The front keeps the end of the line, from a word's start.
    const auto view = pipeline.TakeTriggerText(std::string(30000, 'b'));
    ASSERT_LE(view.seen, IncomingPipeline::kLineSoFarLimit);
    EXPECT_GT(view.seen, IncomingPipeline::kLineSoFarLimit - 8);
    EXPECT_EQ(view.text.substr(0, 4), "abc ");
    EXPECT_EQ(view.text.substr(view.seen - 2), "ab" + std::string(30000, 'b'));
    // No word start within the limit: nothing in front.
    EXPECT_EQ(pipeline.TakeTriggerText("c").text, "c");
}

TEST_F(IncomingPipelineTest, TriggersSeeTheWholeLineWhenItArrivesInTwoBlocks) {
    AddTrigger("you are hungry", "eat bread");
    EXPECT_TRUE(Handle("You are hun", &world).empty());
    EXPECT_EQ(Handle("gry.\r\n", &world), std::vector<std::string>{"eat bread"});
    // The output gets each block once, as received.
    EXPECT_EQ(output.added, (std::vector<std::string>{"You are hun", "gry.\r\n"}));
}

TEST_F(IncomingPipelineTest, EveryTriggerIsTriedAndAnswersKeepTriggerOrder) {
    AddTrigger("hello", "wave");
    AddTrigger("hello", "");      // fires, answers nothing
    AddTrigger("goodbye", "bow"); // does not fire
    AddTrigger("* says", "nod %1");
    const auto answers = Handle("Bob says hello\r\n", &world);
    EXPECT_EQ(answers, (std::vector<std::string>{"wave", "nod Bob"}));
}

TEST_F(IncomingPipelineTest, ABadParameterIsReportedAndTheOtherTriggersStillFire) {
    AddTrigger("hello", "say %2");
    AddTrigger("hello", "wave");
    EXPECT_EQ(Handle("hello", &world), std::vector<std::string>{"wave"});
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"Invalid paramater (%) specified in trigger :hello"});
}

TEST_F(IncomingPipelineTest, MissingSetOrNoWorldShowsAndLogsWithoutTriggers) {
    AddTrigger("hello", "wave");
    text.SetLog(&log);
    world.m_triggerSet = "Gone";
    EXPECT_TRUE(Handle("hello\n", &world).empty());
    EXPECT_TRUE(Handle("hello again\n", nullptr).empty());
    EXPECT_EQ(output.added, (std::vector<std::string>{"hello\n", "hello again\n"}));
    EXPECT_EQ(log.written, "hello\nhello again\n");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(IncomingPipelineTest, LogGetsTheBlockWithoutEscapesOrTheRepeatedLineStart) {
    text.SetLog(&log);
    output.newestComplete = false;
    output.newest = "You are hun";
    Handle("\x1b[32mgry.\x1b[0m\r\n\a\t!", &world);
    EXPECT_EQ(log.written, "gry.\r\n\a\t!");
    EXPECT_EQ(output.added, std::vector<std::string>{"\x1b[32mgry.\x1b[0m\r\n\a\t!"});
}

TEST_F(IncomingPipelineTest, LogWriteErrorIsReportedAndTheBlockStillHandled) {
    AddTrigger("hello", "wave");
    text.SetLog(&log);
    log.failures = 1;
    EXPECT_EQ(Handle("hello\n", &world), std::vector<std::string>{"wave"});
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"Error writing to log file:\nThe disk is full."});
    EXPECT_EQ(output.added.size(), 1u);
    Handle("next\n", &world);
    EXPECT_EQ(log.written, "next\n"); // logging stayed on
}

TEST_F(IncomingPipelineTest, ZeroBytesDoNotHideTheRestOfTheBlock) {
    AddTrigger("hello", "wave");
    text.SetLog(&log);
    const std::string block("prompt\r\0\nhello\n", 15);
    EXPECT_EQ(Handle(block, &world), std::vector<std::string>{"wave"});
    EXPECT_EQ(log.written, "prompt\r\nhello\n");
}

TEST_F(IncomingPipelineTest, ASetGivenDirectly) {
    CTriggerArray set;
    set.Add(std::make_unique<CTrigger>("*", "%1"));
    EXPECT_EQ(pipeline.HandleBlock("a b", &set, ctx), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(pipeline.HandleBlock("a b", nullptr, ctx).empty());
}

// The same road with the real line store: what the store keeps of a line
// cut by a read is what the triggers see again.
class IncomingWithStoreTest : public ::testing::Test {
protected:
    FakeUserInterface ui;
    StoreOutput store;
    RecordingLog log;
    TextOutput text{store, ui};
    IncomingPipeline pipeline{text};
    FireContext ctx{ui, true};
    CTriggerArray set;
};

TEST_F(IncomingWithStoreTest, ALineInTwoBlocksIsLoggedOnceAndTestedWhole) {
    set.Add(std::make_unique<CTrigger>("you are hungry", "eat"));
    set.Add(std::make_unique<CTrigger>("you", "me")); // matches the first part: fires then only
    text.SetLog(&log);
    EXPECT_EQ(pipeline.HandleBlock("\x1b[33mYou are hun", &set, ctx),
              std::vector<std::string>{"me"});
    EXPECT_EQ(pipeline.HandleBlock("gry.\r\n", &set, ctx), std::vector<std::string>{"eat"});
    EXPECT_EQ(log.written, "You are hungry.\r\n");
    ASSERT_EQ(store.Buffer().LineCount(), 1);
    EXPECT_EQ(store.Buffer().Line(0), "\x1b[33mYou are hungry.");
    EXPECT_TRUE(store.IsNewestLineComplete());
    // A complete newest line is not put in front again.
    EXPECT_EQ(pipeline.TakeTriggerText("next").text, "next");
}

TEST_F(IncomingWithStoreTest, AWrappedIncompleteLineIsRepeatedWhole) {
    const std::string longLine(100, 'x');
    pipeline.HandleBlock(longLine, &set, ctx); // stored as 80 + 20 columns
    EXPECT_EQ(pipeline.TakeTriggerText("y").text, longLine + "y");
}

} // namespace

namespace {

class IncomingCharsetTest : public ::testing::Test {
protected:
    FakeUserInterface ui;
    RecordingOutput output;
    RecordingLog log;
    TextOutput text{output, ui};
    IncomingPipeline pipeline{text};
    FireContext ctx{ui, true};
};

TEST_F(IncomingCharsetTest, AutomaticLogsTheShownTextAndSaysOnceWhenItTurnsToWindows1252) {
    SessionCharset charset(CharacterSet::Automatic);
    pipeline.SetCharset(&charset);
    text.SetLog(&log);
    pipeline.HandleBlock("\x1b[38;5;214mh\xC3\xA9llo\x1b]0;t\x07\r\n", nullptr, ctx);
    EXPECT_EQ(output.added.size(), 1u);
    EXPECT_EQ(charset.Outgoing(), CharacterSet::Utf8);
    pipeline.HandleBlock("caf\xE9\x1b[?25l\r\n", nullptr, ctx);
    pipeline.HandleBlock("na\xEFve\r\n", nullptr, ctx);
    // The log holds no escape sequence, and the Windows-1252 bytes as the
    // UTF-8 of what was shown; the status line comes once, after its block.
    EXPECT_EQ(log.written, std::string("h\xC3\xA9llo\r\ncaf\xC3\xA9\r\n") +
                               WithLineEnds(kLegacyServerStatus, "\r\n") + "na\xC3\xAFve\r\n");
    ASSERT_EQ(output.added.size(), 4u);
    EXPECT_EQ(output.added[2], kLegacyServerStatus);
    EXPECT_EQ(charset.Outgoing(), CharacterSet::Windows1252);
}

TEST_F(IncomingCharsetTest, TriggerTextDropsEveryCsiOutsideSevenBit) {
    SessionCharset charset(CharacterSet::Utf8);
    pipeline.SetCharset(&charset);
    EXPECT_EQ(
        pipeline.TakeTriggerText("a\x1b[38;2;1;2;3mb\x1b[?1049hc\x1b]2;x\x1b\\d\xE4\xBD\xA0\r\n").text,
        "abcd\xE4\xBD\xA0\r\n");
    // Without a character set the original grammar stands.
    pipeline.SetCharset(nullptr);
    EXPECT_EQ(pipeline.TakeTriggerText("a\x1b[100mb").text, "a\x1b[100mb");
}

} // namespace
