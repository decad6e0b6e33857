/*
 * Runs CTrigger::Fire over a table of pattern, response and text cases. It checks the commands
 * returned, the sounds the fake user interface is asked to play, and the one error message
 * reported for a bad response parameter. The fixture creates a small file in the temp directory
 * before each test, so triggers have an existing sound, and deletes it afterwards. Further tests
 * cover the sound switch, a missing sound file, more than ten wildcards and Clone's copy.
 */
#include "FakeUserInterface.h"

#include "model/Trigger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using Answers = std::vector<std::string>;

// Answers and matches are checked apart because a bad parameter still plays a sound per match
// while returning no commands; invalid means exactly one message naming the pattern is expected.
struct FireCase {
    const char* what;
    const char* pattern;
    const char* response;
    const char* text;
    Answers answers; // one command per match
    int matches;     // sounds played, one per match (the sound file exists)
    bool invalid;
};

class TriggerFire : public ::testing::Test {
protected:
    void SetUp() override {
        m_sound = (std::filesystem::temp_directory_path() / "tarn_trigger_test.wav").string();
        // Only the file's existence matters: writing four bytes creates it, and the missing-file
        // test uses a path beside it that is never created.
        std::ofstream(m_sound) << "RIFF";
    }
    void TearDown() override { std::remove(m_sound.c_str()); }

    std::string m_sound;
};

} // namespace

TEST_F(TriggerFire, DocumentedExamples) {
    const FireCase cases[] = {
        {"word at the end of a sentence", "hungry", "eat", "You are hungry.", {"eat"}, 1, false},
        {"the word alone", "hungry", "eat", "hungry", {"eat"}, 1, false},
        {"a longer word does not match", "hungry", "eat", "You are hungrier", {}, 0, false},
        {"case and trailing delimiter", "You are hungry", "eat", "you ARE hungry!", {"eat"}, 1, false},
        // Each match answers with a command of its own.
        {"two lines, two matches", "hungry", "eat;", "You are hungry.\r\nStill hungry\n",
         {"eat;", "eat;"}, 2, false},
        {"every word captured", "*", "%1", "Bob tells you hi", {"Bob", "tells", "you", "hi"}, 4,
         false},
        {"the worked example", "* tells you *", "tell %1 I heard %2",
         "Bob tells you hello there", {"tell Bob I heard hello"}, 1, false},
        {"%0 is invalid", "hi", "say %0", "hi", {}, 1, true},
        {"a lone % at the end", "hi", "say %", "hi", {}, 1, true},
        {"100%!", "hi", "100%!", "hi", {}, 1, true},
        {"%2 with one wildcard", "* hi", "%2", "Bob hi", {}, 1, true},
        {"%12 reads as twelve", "* hi", "%12", "Bob hi", {}, 1, true},
        {"%1s appends the s", "* arrives", "hug %1s", "Bob arrives", {"hug Bobs"}, 1, false},
        {"empty response plays the sound once", "hungry", "", "hungry hungry", {}, 1, false},
        {"leading spaces and tabs", "hungry", "eat", " \t hungry", {"eat"}, 1, false},
        // A block often starts with the line break that ends the server's
        // previous line; the first word after it is still a word of the text.
        {"a text that starts with a line break", "hungry", "eat", "\r\nhungry", {"eat"}, 1, false},
        {"line breaks and blanks before the first word", "You are hungry", "eat",
         "\r\n \n\tYou are hungry", {"eat"}, 1, false},
        {"a wildcard first after a line break", "* tells you *", "%1:%2",
         "\n\rBob tells you hi", {"Bob:hi"}, 1, false},
        {"apostrophe starts a capture", "* said *", "%1/%2", "'Hello' said Bob", {"/Bob"}, 1,
         false},
        {"a match runs across a line break", "you are", "x", "you\r\nare", {"x"}, 1, false},
        {"wildcard crosses nothing but words", "* dies", "loot %1", "The orc dies.",
         {"loot orc"}, 1, false},
        {"empty pattern never fires", "", "x", "anything", {}, 0, false},
        {"atoi skips blanks after %", "* hi", "% 1", "Bob hi", {"Bob1"}, 1, false},
    };
    // A fresh user interface per row keeps sounds and messages from leaking between cases; the
    // second FireContext field switches sound on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeUserInterface ui;
        FireContext ctx{ui, true};
        CTrigger t(c.pattern, c.response, m_sound);
        EXPECT_EQ(t.Fire(c.text, ctx), c.answers);
        EXPECT_EQ(static_cast<int>(ui.sounds.size()), c.matches);
        if (c.invalid) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0], std::string("Invalid paramater (%) specified in trigger :") +
                                          c.pattern);
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

TEST_F(TriggerFire, InvalidParameterDropsEarlierAnswers) {
    FakeUserInterface ui;
    FireContext ctx{ui, true};
    CTrigger t("* hi", "%1", "");
    // The second match answers too, so a lone trailing % in the response below makes the whole
    // call return nothing, dropping the first match's answer, and only one message is reported.
    EXPECT_EQ(t.Fire("Bob hi Ann hi", ctx), (Answers{"Bob", "Ann"}));
    CTrigger bad("* hi", "%1%", "");
    EXPECT_EQ(bad.Fire("Bob hi Ann hi", ctx), Answers{});
    EXPECT_EQ(ui.messages.size(), 1u);
}

// Sound needs both the context switch and an existing file; the same ui is shared, so the last
// check proves one play across all three calls.
TEST_F(TriggerFire, SoundNeedsTheSwitchAndAnExistingFile) {
    FakeUserInterface ui;
    FireContext off{ui, false};
    CTrigger t("hi", "yo", m_sound);
    EXPECT_EQ(t.Fire("hi", off), Answers{"yo"});
    EXPECT_TRUE(ui.sounds.empty());

    FireContext on{ui, true};
    CTrigger missing("hi", "yo", m_sound + ".missing");
    EXPECT_EQ(missing.Fire("hi", on), Answers{"yo"});
    EXPECT_TRUE(ui.sounds.empty());

    EXPECT_EQ(t.Fire("hi", on), Answers{"yo"});
    EXPECT_EQ(ui.sounds, std::vector<std::string>{m_sound});
}

TEST_F(TriggerFire, MoreThanTenWildcardsStillMatch) {
    FakeUserInterface ui;
    FireContext ctx{ui, true};
    // Twelve wildcards capture a to l; %9 picks the ninth, "i", with no error message.
    CTrigger t("* * * * * * * * * * * * end", "%9", "");
    EXPECT_EQ(t.Fire("a b c d e f g h i j k l end", ctx), Answers{"i"});
    EXPECT_TRUE(ui.messages.empty());
}

TEST(TriggerCopy, CloneIsIndependent) {
    CTrigger t("p", "r", "s.wav");
    auto copy = t.Clone();
    // Clone returns a base pointer, so the cast confirms the copy is a CTrigger before its fields
    // are read.
    auto* c = dynamic_cast<CTrigger*>(copy.get());
    ASSERT_NE(c, nullptr);
    // Editing the copy's response leaves the original's unchanged, while name and sound file carry
    // over.
    c->m_response = "changed";
    EXPECT_EQ(t.m_response, "r");
    EXPECT_EQ(c->GetName(), "p");
    EXPECT_EQ(c->m_soundFile, "s.wav");
}
