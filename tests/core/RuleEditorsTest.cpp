/*
 * Tests TriggerEditor and AliasEditor, which edit a CTriggerArray or a CAliasArray. A
 * FakeUserInterface records messages, questions and sounds, and FakeNamePrompts supplies typed
 * names. Each editor holds the selected rule's fields in public members: m_selected, m_output and
 * m_sound for triggers, m_current and m_translation for aliases. It writes them back to that rule
 * when the selection moves and before Add or Rename. Names compare without regard to case,
 * ListNames is sorted, and the tests pin the exact messages and prompts shown on refusals.
 */
#include "FakeNamePrompts.h"
#include "FakeUserInterface.h"

#include "editors/AliasEditor.h"
#include "editors/TriggerEditor.h"
#include "model/Rules.h"
#include "model/Trigger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class Triggers : public ::testing::Test {
protected:
    Triggers() {
        // In set order "zap" comes first although it sorts last.
        set.Add(std::make_unique<CTrigger>("zap you", "flee", "zap.wav"));
        set.Add(std::make_unique<CTrigger>("* hungry", "eat", ""));
        // Open selects the first trigger in set order and loads its fields into the editor.
        editor.Open();
    }
    CTriggerArray set{"Default"};
    FakeUserInterface ui;
    FakeNamePrompts prompts;
    // Declared after set, ui and prompts so that those members are built before the editor that
    // refers to them.
    TriggerEditor editor{set, ui, prompts};
};

// FindByName returns the base type; the sets in these tests hold only CTrigger objects.
CTrigger* trigger(CTriggerArray& set, const char* pattern) {
    return static_cast<CTrigger*>(set.FindByName(pattern));
}

} // namespace

TEST_F(Triggers, OpensOnTheFirstTriggerOfTheSet) {
    EXPECT_EQ(editor.m_selected, "zap you");
    EXPECT_EQ(editor.m_output, "flee");
    EXPECT_EQ(editor.m_sound, "zap.wav");
    EXPECT_EQ(editor.ListNames(), (std::vector<std::string>{"* hungry", "zap you"}));
}

TEST_F(Triggers, EditsStayWithTheirTriggerWhenTheSelectionMoves) {
    // The output typed for zap you is saved to it when the selection moves to * hungry. The sound
    // typed there is saved before Add appends the new trigger at index 2 and selects it with empty
    // fields.
    editor.m_output = "run";
    editor.SelectionChanged("* hungry");
    EXPECT_EQ(trigger(set, "zap you")->m_response, "run");
    EXPECT_EQ(editor.m_output, "eat");
    editor.m_sound = "food.wav";
    prompts.answers = {"new one"};
    ASSERT_TRUE(editor.Add());
    EXPECT_EQ(trigger(set, "* hungry")->m_soundFile, "food.wav");
    EXPECT_EQ(editor.m_selected, "new one");
    EXPECT_EQ(editor.m_output, "");
    EXPECT_EQ(editor.m_sound, "");
    EXPECT_EQ(set.GetAt(2)->GetName(), "new one");
}

TEST_F(Triggers, AddRefusals) {
    struct Case {
        std::optional<std::string> typed;
        const char* message;
    };
    // A name that matches an existing trigger in another case is refused with a message. An empty
    // name or a cancelled prompt (nullopt) is refused silently. The set keeps two triggers in
    // every case.
    const Case cases[] = {
        {"ZAP YOU", "That trigger already exists."}, {"", nullptr}, {std::nullopt, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or("<cancel>"));
        ui.messages.clear();
        prompts.answers = {c.typed};
        EXPECT_FALSE(editor.Add());
        EXPECT_EQ(set.GetCount(), 2);
        EXPECT_EQ(ui.messages,
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    EXPECT_EQ(prompts.prompts.front(),
              "Enter the text that will cause the trigger to be activated.");
}

TEST_F(Triggers, DeleteShowsTheFirstTriggerAfterwards) {
    editor.SelectionChanged("* hungry");
    // Delete(true) removes the selected trigger without asking, since questions stays empty, and
    // the first trigger left becomes selected.
    editor.Delete(true);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(editor.m_selected, "zap you");
    EXPECT_TRUE(ui.questions.empty());

    // Delete(false) removes nothing and shows the select-a-trigger message instead.
    editor.Delete(false);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Select a trigger, then hit delete"});
    EXPECT_EQ(set.GetCount(), 1);

    ASSERT_TRUE(editor.HasTrigger());
    EXPECT_FALSE(editor.m_output.empty());
    editor.Delete(true);
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_TRUE(editor.ListNames().empty());
    // The last trigger's fields go with it.
    EXPECT_FALSE(editor.HasTrigger());
    EXPECT_EQ(editor.m_selected, "");
    EXPECT_EQ(editor.m_output, "");
    EXPECT_EQ(editor.m_sound, "");
    // With the set empty, Delete(false) shows the same message again, which makes two.
    editor.Delete(false);
    EXPECT_EQ(ui.messages.size(), 2u);
}

// Test plays m_sound through the UI only when the file exists. An empty name does nothing, a
// missing file shows one message, and the written file is played once.
TEST_F(Triggers, TestPlaysOnlyAnExistingFile) {
    const auto wav = std::filesystem::temp_directory_path() / "tarn_editor_test.wav";
    std::ofstream(wav) << "RIFF";
    editor.m_sound = "";
    editor.Test();
    editor.m_sound = (wav.string() + ".missing");
    editor.Test();
    editor.m_sound = wav.string();
    editor.Test();
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Couldn't find specified sound file."});
    EXPECT_EQ(ui.sounds, std::vector<std::string>{wav.string()});
    std::filesystem::remove(wav);
}

namespace {

class Aliases : public ::testing::Test {
protected:
    Aliases() {
        set.Add(std::make_unique<CAlias>("kill", "kill the orc"));
        set.Add(std::make_unique<CAlias>("drink", "drink water"));
        set.Add(std::make_unique<CAlias>("killall", "kill all"));
        // Refill selects the first name in sorted order, which is drink, although kill was added
        // first.
        editor.Refill();
    }
    CAlias* alias(const char* name) { return static_cast<CAlias*>(set.FindByName(name)); }

    CAliasArray set{"Default"};
    FakeUserInterface ui;
    FakeNamePrompts prompts;
    AliasEditor editor{set, ui, prompts};
};

} // namespace

TEST_F(Aliases, OpensOnTheFirstLineAndKeepsEditsOnSelection) {
    EXPECT_EQ(editor.m_current, "drink");
    EXPECT_EQ(editor.m_translation, "drink water");
    // Multi-line text with CRLF is kept exactly as typed.
    editor.m_translation = "drink wine\r\nburp";
    editor.SelectionChanged("kill");
    EXPECT_EQ(alias("drink")->m_text, "drink wine\r\nburp");
    EXPECT_EQ(editor.m_translation, "kill the orc");
}

TEST_F(Aliases, AddSelectsTheNewAlias) {
    struct Case {
        std::optional<std::string> typed;
        const char* current;
        const char* message;
    };
    const char* taken = "An Alias with that name already exists, please choose another name.";
    // Each case builds its own set with kill and drink, with drink selected. Whatever the answer,
    // drink's text is saved as typed, and only a new, unused name moves the selection.
    const Case cases[] = {
        {"k", "k", nullptr},
        {"KILL", "drink", taken},
        {"", "drink", "You must give a name to an Alias. Operation aborted."},
        {std::nullopt, "drink", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or("<cancel>"));
        CAliasArray s("x");
        s.Add(std::make_unique<CAlias>("kill", "a"));
        s.Add(std::make_unique<CAlias>("drink", "b"));
        FakeUserInterface u;
        FakeNamePrompts p;
        p.answers = {c.typed};
        AliasEditor e(s, u, p);
        e.Refill();
        e.m_translation = "typed";
        e.Add();
        EXPECT_EQ(e.m_current, c.current);
        EXPECT_EQ(static_cast<CAlias*>(s.FindByName("drink"))->m_text, "typed");
        EXPECT_EQ(u.messages,
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        // The name prompt is shown exactly once for each Add.
        EXPECT_EQ(p.prompts,
                  std::vector<std::string>{
                      "Enter the alias name\nThis is the text you will type to use the alias."});
    }
}

TEST_F(Aliases, RenameFindsItselfAndAllowsAnEmptyName) {
    struct Case {
        std::optional<std::string> typed;
        const char* nameAfter;
        bool refused;
    };
    // Rename gives the prompt the current name, which is recorded in renamed. A name held by any
    // alias, itself included and in any case, is refused with one message. An empty name is
    // accepted, and cancel keeps the old name. The typed text reaches kill every time.
    const Case cases[] = {{"KILL", "kill", true},  {"kill", "kill", true},
                          {"drink", "kill", true}, {"slay", "slay", false},
                          {"", "", false},         {std::nullopt, "kill", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or("<cancel>"));
        CAliasArray s("x");
        auto* kill = s.Add(std::make_unique<CAlias>("kill", "a"));
        s.Add(std::make_unique<CAlias>("drink", "b"));
        FakeUserInterface u;
        FakeNamePrompts p;
        p.answers = {c.typed};
        AliasEditor e(s, u, p);
        e.SelectionChanged("kill");
        e.m_translation = "typed";
        e.Rename();
        EXPECT_EQ(p.renamed, std::vector<std::string>{"kill"});
        EXPECT_EQ(kill->GetName(), c.nameAfter);
        EXPECT_EQ(kill->m_text, "typed");
        EXPECT_EQ(u.messages.size(), c.refused ? 1u : 0u);
    }
}

TEST_F(Aliases, DeleteSelectsTheNextByPrefixAndKeepsTypingOnCancel) {
    editor.SelectionChanged("kill");
    editor.m_translation = "typed";
    // ui.answers queues the replies to the confirmation. The first, No, keeps the selection and
    // the typed text. The second, Yes, deletes kill and selects killall, the next name beginning
    // with kill.
    ui.answers = {false, true};
    EXPECT_FALSE(editor.Delete());
    EXPECT_EQ(editor.m_current, "kill");
    EXPECT_EQ(editor.m_translation, "typed");
    EXPECT_TRUE(editor.Delete());
    EXPECT_EQ(ui.questions,
              (std::vector<std::string>{"Delete Alias kill ?", "Delete Alias kill ?"}));
    EXPECT_EQ(editor.m_current, "killall");
    EXPECT_EQ(editor.m_translation, "kill all");
    EXPECT_EQ(editor.ListNames(), (std::vector<std::string>{"drink", "killall"}));
}

TEST_F(Aliases, EmptySetAsksToSelectFirst) {
    CAliasArray empty("x");
    AliasEditor e(empty, ui, prompts);
    e.Refill();
    EXPECT_EQ(e.m_current, "");
    // With nothing selected, Delete and Rename each refuse with their own message and return
    // false.
    EXPECT_FALSE(e.Delete());
    EXPECT_FALSE(e.Rename());
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Please select an Alias to delete first.",
                                                     "Select an Alias to rename, first."}));
}
