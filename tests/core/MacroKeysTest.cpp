/*
 * Checks the macro-key helpers against the "Default" macro set of a new document. The world names
 * its set in m_macroSet; ActiveMacroSet finds it, MacroCaptions gives ten captions for F1 to F10,
 * ExpandMacroLineBreaks turns backslash-n into CR LF, and TakeMacroCommand returns what a key
 * press sends.
 */
#include "shell/MacroKeys.h"

#include "model/Rules.h"
#include "persistence/MudDoc.h"

#include <gtest/gtest.h>

namespace {

class MacroKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new document creates the "Default" set that the tests edit.
        doc.OnNewDocument();
        set = doc.FindMacroSet("Default");
        ASSERT_NE(set, nullptr);
        // The lower-case name must still select the "Default" set.
        world.m_macroSet = "default"; // names compare without regard to case
    }
    // Looks a key up by name; the result is null if the entry is not a CMacro.
    CMacro* Macro(const std::string& key) { return dynamic_cast<CMacro*>(set->FindByName(key)); }

    CMudDoc doc{CMudDoc::Environment{}};
    CMacroArray* set = nullptr;
    CWorld world;
};

// Captions are indexed from F1 at 0; text is cut to twelve bytes, so "kill the big dragon" becomes
// "kill the big", and a key with empty text gets an empty caption.
TEST_F(MacroKeysTest, CaptionsAreTheFirstTwelveCharacters) {
    Macro("F1")->m_text = "kill the big dragon";
    Macro("F2")->m_text = "look";
    Macro("F10")->m_text = "exactly12chr";
    const auto captions = MacroCaptions(*set);
    EXPECT_EQ(captions[0], "kill the big");
    EXPECT_EQ(captions[1], "look");
    EXPECT_EQ(captions[2], "");
    EXPECT_EQ(captions[9], "exactly12chr");
}

// A set holding only "f3" fills index 2; the lower-case key still counts as F3.
TEST_F(MacroKeysTest, SetWithoutSomeKeysLeavesThoseCaptionsEmpty) {
    CMacroArray partial("Partial");
    partial.Add(std::make_unique<CMacro>("f3", "three"));
    const auto captions = MacroCaptions(partial);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(captions[static_cast<std::size_t>(i)], i == 2 ? "three" : "") << i;
}

// Only backslash followed by lower-case n becomes CR LF; in "\\\\n" the first backslash stays and
// the second starts a break, while \t, \N and a trailing backslash pass through unchanged.
TEST_F(MacroKeysTest, LineBreakSequences) {
    const std::pair<std::string, std::string> cases[] = {
        {"look\\nscore", "look\r\nscore"},
        {"\\n", "\r\n"},
        {"a\\n\\nb", "a\r\n\r\nb"},
        {"\\\\n", "\\\r\n"},
        {"no breaks \\t here\\", "no breaks \\t here\\"},
        {"\\N stays", "\\N stays"},
    };
    for (const auto& [in, out] : cases) {
        std::string text = in;
        ExpandMacroLineBreaks(text);
        EXPECT_EQ(text, out) << in;
    }
}

// The whole text is returned however long, and the expanded form is also written back into the
// macro.
TEST_F(MacroKeysTest, TakingAMacroSendsTheWholeTextAndKeepsTheBreaksInTheMacro) {
    Macro("F4")->m_text = "look\\nscore and a long tail";
    EXPECT_EQ(TakeMacroCommand(&doc, &world, "F4"), "look\r\nscore and a long tail");
    EXPECT_EQ(Macro("F4")->m_text, "look\r\nscore and a long tail");
}

// An empty macro gives an empty string, not nullopt, so an empty line is still sent.
TEST_F(MacroKeysTest, EmptyMacroStillSendsAnEmptyLine) {
    EXPECT_EQ(TakeMacroCommand(&doc, &world, "F3"), std::string());
}

// nullopt means nothing is sent: a null document or world, a key with no macro such as F11, or a
// world whose set name matches no set.
TEST_F(MacroKeysTest, NothingIsSentWithoutWorldSetOrMacro) {
    EXPECT_EQ(TakeMacroCommand(&doc, nullptr, "F3"), std::nullopt);
    EXPECT_EQ(TakeMacroCommand(nullptr, &world, "F3"), std::nullopt);
    EXPECT_EQ(TakeMacroCommand(&doc, &world, "F11"), std::nullopt);
    CWorld elsewhere;
    elsewhere.m_macroSet = "Missing";
    EXPECT_EQ(TakeMacroCommand(&doc, &elsewhere, "F1"), std::nullopt);
    EXPECT_EQ(ActiveMacroSet(&doc, &elsewhere), nullptr);
    EXPECT_EQ(ActiveMacroSet(&doc, &world), set);
}

} // namespace
