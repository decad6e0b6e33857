#include "FakeUserInterface.h"
#include "TextSinks.h"

#include "connection/IncomingPipeline.h"
#include "connection/TextBuffer.h"
#include "connection/TextOutput.h"
#include "model/Trigger.h"
#include "model/World.h"
#include "persistence/MudDoc.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// Stands in for the escape grammar: removes ESC [ digits m only.
std::size_t StripColours(char* dest, std::string_view src, std::size_t, std::size_t max) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < src.size() && n < max; ++i) {
        if (src[i] == '\x1b' && i + 1 < src.size() && src[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < src.size() && std::isdigit(static_cast<unsigned char>(src[j])))
                ++j;
            if (j < src.size() && src[j] == 'm') {
                i = j;
                continue;
            }
        }
        dest[n++] = src[i];
    }
    dest[n] = '\0';
    return n;
}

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
    IncomingPipeline pipeline{text, StripColours};
    FireContext ctx{ui, true};
};

TEST_F(IncomingPipelineTest, TriggerTextStartsWithTheIncompleteNewestLine) {
    EXPECT_EQ(pipeline.TriggerText("gry.\r\n"), "gry.\r\n");
    output.newestComplete = false;
    output.newest = "You are \x1b[31mhun";
    EXPECT_EQ(pipeline.TriggerText("gry.\x1b[0m\r\n"), "You are hungry.\r\n");
}

TEST_F(IncomingPipelineTest, TriggerTextIsCutAtTheBuffer) {
    output.newestComplete = false;
    output.newest = std::string(20000, 'a');
    const std::string text = pipeline.TriggerText(std::string(20000, 'b'));
    EXPECT_EQ(text, std::string(20000, 'a') + std::string(kMaxTextLength - 20000, 'b'));
    // A stored line longer than the whole buffer leaves no room for the block.
    output.newest = std::string(kTextBufferSize + 5, 'c');
    EXPECT_EQ(pipeline.TriggerText("d"), std::string(kMaxTextLength, 'c'));
}

TEST_F(IncomingPipelineTest, TriggersSeeTheWholeLineWhenItArrivesInTwoBlocks) {
    AddTrigger("you are hungry", "eat bread");
    EXPECT_TRUE(Handle("You are hun", &world).empty());
    output.newestComplete = false;
    output.newest = "You are hun";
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
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Error writing to log file:\nThe disk is full."});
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
    EXPECT_EQ(pipeline.HandleBlock("a b", &set, ctx), std::vector<std::string>{"ab"});
    EXPECT_TRUE(pipeline.HandleBlock("a b", nullptr, ctx).empty());
}

} // namespace
