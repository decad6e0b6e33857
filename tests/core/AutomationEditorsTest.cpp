/*
 * Drives the timer list and world variables editors through a fake user interface that records
 * messages and hands out queued yes/no answers. The tests check what the editors refuse, what they
 * write to the model, and how answers gate deletes and overwrites.
 */
#include "FakeUserInterface.h"

#include "editors/TimerListEditor.h"
#include "editors/VariablesEditor.h"
#include "model/Timer.h"
#include "model/WorldVariables.h"

#include <gtest/gtest.h>

TEST(TimerListEditor, RefusesWhatCouldNeverRunAndEditsInPlace) {
    FakeUserInterface ui;
    CTimerArray set("Default");
    TimerListEditor editor(set, ui);
    ASSERT_TRUE(editor.Add({"save", "600", true, "save", true}));
    ASSERT_TRUE(editor.Add({"hi", "2.5", false, "say hi\nwave", false}));
    // Each entry is the name, a tab, then the schedule. A false third field gives "once after",
    // line breaks in the text become spaces, and a false last field adds "(off)".
    EXPECT_EQ(editor.Entries(), (std::vector<std::string>{"save\tevery 600 s: save",
                                                          "hi\tonce after 2.5 s: say hi wave (off)"}));
    // Names clash regardless of case. The intervals 0.05 and 86400.5 fall outside the accepted
    // range, whose low end of 0.1 is accepted below.
    const struct {
        TimerFields fields;
        const char* message;
    } refused[] = {
        {{"", "1", true, "x", true}, "Error: A timer needs a name"},
        {{"SAVE", "1", true, "x", true}, "Error: A timer of that name is already defined"},
        {{"fast", "0.05", true, "x", true}, "Error: The interval is a number of seconds"},
        {{"slow", "86400.5", true, "x", true}, "Error: The interval is a number of seconds"},
    };
    for (const auto& r : refused) {
        ui.messages.clear();
        EXPECT_FALSE(editor.Add(r.fields)) << r.fields.name;
        ASSERT_EQ(ui.messages.size(), 1u);
        // rfind at position 0 checks that the message starts with the expected text and allows
        // detail after it.
        EXPECT_EQ(ui.messages[0].rfind(r.message, 0), 0u) << ui.messages[0];
    }
    EXPECT_EQ(set.GetCount(), 2);

    // Its own name, in another case, is no clash.
    CTimer* save = editor.TimerAt(0);
    ASSERT_TRUE(editor.Edit(*save, {"Save", "0.1", true, "save", true}));
    EXPECT_EQ(save->GetName(), "Save");
    // Intervals are stored in tenths of a second, so 0.1 s is stored as 1.
    EXPECT_EQ(save->m_tenths, 1);
    EXPECT_FALSE(editor.Edit(*save, {"hi", "1", true, "x", true}));
    // FieldsOf turns the stored tenths back into text, so 2.5 comes back unchanged.
    EXPECT_EQ(TimerListEditor::FieldsOf(*editor.TimerAt(1)).seconds, "2.5");

    // Answers are used in order: the first delete is declined and the second is confirmed.
    ui.answers = {false, true};
    EXPECT_FALSE(editor.Delete(1));
    EXPECT_TRUE(editor.Delete(1));
    EXPECT_FALSE(editor.Delete(5));
    EXPECT_EQ(set.GetCount(), 1);
}

TEST(VariablesEditor, NamesAreCheckedAndRenamesMoveTheValue) {
    FakeUserInterface ui;
    WorldVariables vars;
    VariablesEditor editor(vars, ui);
    // A name containing a space is refused with a single message.
    EXPECT_FALSE(editor.Set("", "my target", "orc"));
    EXPECT_EQ(ui.messages.size(), 1u);
    ASSERT_TRUE(editor.Set("", "target", "orc"));
    ASSERT_TRUE(editor.Set("", "me", "Zed"));
    // Entries come back ordered by name, not by insertion order.
    EXPECT_EQ(editor.Entries(), (std::vector<std::string>{"me\tZed", "target\torc"}));
    EXPECT_EQ(editor.NameAt(1), "target");
    // An index past the last entry gives an empty name.
    EXPECT_EQ(editor.NameAt(2), "");

    // Renaming onto a name with a value asks; Cancel changes nothing.
    ui.answers = {false};
    // Renaming target to me would overwrite Zed, so the editor asks, and the false answer leaves
    // both variables as they were.
    EXPECT_FALSE(editor.Set("target", "me", "troll"));
    EXPECT_EQ(*vars.Find("me"), "Zed");
    ASSERT_TRUE(editor.Set("target", "foe", "troll"));
    EXPECT_EQ(vars.Find("target"), nullptr);
    EXPECT_EQ(*vars.Find("foe"), "troll");

    ui.answers = {true};
    EXPECT_TRUE(editor.Delete("foe"));
    EXPECT_FALSE(editor.Delete("foe"));
    EXPECT_EQ(vars.size(), 1u);
}
