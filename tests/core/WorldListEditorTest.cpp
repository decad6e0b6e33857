#include "FakeNamePrompts.h"
#include "FakeUserInterface.h"

#include "editors/WorldListEditor.h"
#include "persistence/MudDoc.h"

#include <gtest/gtest.h>

namespace {

class WorldList : public ::testing::Test {
protected:
    WorldList() {
        doc.OnNewDocument();
        add("Zork", "zork.example", 4000);
        add("Aardwolf", "aard.example", 23);
    }
    void add(const std::string& name, const std::string& host, std::uint16_t port) {
        auto w = std::make_shared<CWorld>();
        w->m_name = name;
        w->m_host = host;
        w->m_port = port;
        doc.AddWorld(w);
    }
    // What the dialog does before each action: hand over the typed fields.
    bool type(const std::string& host, const std::string& port, const std::string& desc = "",
              const std::string& connect = "") {
        // Returns false when the port text is refused. The other fields are taken all the same, as
        // the port refusal test shows.
        return editor.TakeFields(host, port, desc, connect);
    }

    FakeUserInterface ui;
    FakeNamePrompts prompts;
    CMudDoc doc{CMudDoc::Environment{&ui, {}, {}}};
    // Declared last because members are built in declaration order, and the editor is constructed
    // from doc, ui and prompts, which must already exist.
    WorldListEditor editor{doc, ui, prompts};
};

} // namespace

TEST_F(WorldList, OpensOnTheStoredLine) {
    struct Case {
        int stored;
        const char* selected;
        const char* host;
    };
    // A stored line past the end (2 with two worlds) or a negative one selects nothing and leaves
    // the fields empty, yet the set names still read "Default".
    const Case cases[] = {
        {0, "Aardwolf", "aard.example"}, {1, "Zork", "zork.example"}, {2, "", ""}, {-1, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WorldListEditor e(doc, ui, prompts);
        e.Open(c.stored);
        EXPECT_EQ(e.m_fields.selected, c.selected);
        EXPECT_EQ(e.m_fields.host, c.host);
        EXPECT_EQ(e.m_fields.triggerSet, "Default");
    }
}

TEST_F(WorldList, EmptyListOpensEmptyAndConnectsNothing) {
    CMudDoc empty{CMudDoc::Environment{&ui, {}, {}}};
    WorldListEditor e(empty, ui, prompts);
    e.Open(0);
    EXPECT_EQ(e.m_fields.selected, "");
    EXPECT_EQ(e.m_fields.port, 0);
    int stored = 7;
    // With no lines, Finish returns null and leaves the stored line untouched, so the 7 survives.
    EXPECT_EQ(e.Finish(-1, stored), nullptr);
    EXPECT_EQ(stored, 7);
}

TEST_F(WorldList, SelectionChangeStoresIntoTheWorldLeft) {
    editor.Open(0);
    // The description is typed with a bare newline, and the check below expects it stored with CR
    // LF.
    ASSERT_TRUE(type("new.host", "5000", "line one\nline two", "connect"));
    // The typed fields go into the world that was selected before the change. The fields are then
    // refilled from the newly selected line.
    editor.SelectionChanged(1); // Zork
    CWorld* aard = doc.FindWorld("Aardwolf", 0);
    EXPECT_EQ(aard->m_host, "new.host");
    EXPECT_EQ(aard->m_port, 5000);
    EXPECT_EQ(aard->m_description, "line one\r\nline two");
    EXPECT_EQ(aard->m_connectText, "connect");
    EXPECT_EQ(editor.m_fields.host, "zork.example");
    EXPECT_EQ(editor.m_fields.port, 4000);
}

TEST_F(WorldList, AddKeepsEditsAndRefusesTakenNames) {
    struct Case {
        std::optional<std::string> typed;
        bool added;
        const char* message;
    };
    const char* taken = "That world name already exists, choose another name.";
    // Names are compared without regard to case, so another spelling of a listed name clashes.
    // They are not trimmed, so a leading space makes a new name. An empty answer and a cancel
    // (nullopt) add nothing and show no message.
    const Case cases[] = {{"Discworld", true, nullptr},   {"zork", false, taken},
                          {"AARDWOLF", false, taken},     {"", false, nullptr},
                          {std::nullopt, false, nullptr}, {" Zork", true, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or("<cancel>"));
        CMudDoc d{CMudDoc::Environment{&ui, {}, {}}};
        for (auto name : {"Zork", "Aardwolf"}) {
            auto w = std::make_shared<CWorld>();
            w->m_name = name;
            d.AddWorld(w);
        }
        FakeUserInterface u;
        FakeNamePrompts p;
        p.answers = {c.typed};
        WorldListEditor e(d, u, p);
        e.Open(1);
        // Edits typed before Add are stored into the selected world whether or not Add succeeds,
        // and the host check below confirms this for every case.
        ASSERT_TRUE(e.TakeFields("edited", "99", "", ""));
        EXPECT_EQ(e.Add(), c.added);
        EXPECT_EQ(p.prompts, std::vector<std::string>{"Enter a Name for the new world"});
        EXPECT_EQ(d.FindWorld("Zork", 0)->m_host, "edited");
        EXPECT_EQ(d.GetWorldCount(), c.added ? 3 : 2);
        EXPECT_EQ(u.messages,
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        // A new world becomes the selection with an empty host, port 0 and every set on "Default".
        if (c.added) {
            EXPECT_EQ(e.m_fields.selected, *c.typed);
            EXPECT_EQ(e.m_fields.host, "");
            EXPECT_EQ(e.m_fields.port, 0);
            EXPECT_EQ(e.m_fields.macroSet, "Default");
        }
    }
}

TEST_F(WorldList, PortRefusalKeepsThePreviousPortAndTakesTheRest) {
    editor.Open(1); // Zork, 4000
    // A non-number and a number above 65535 each get their own message. Both calls still take the
    // typed host.
    EXPECT_FALSE(type("other.host", "http"));
    EXPECT_FALSE(type("other.host", "70000"));
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"Please enter a positive integer.",
                                        "Please enter an integer between 1 and 65535."}));
    // Leaving the line stores the host typed last, but keeps the port from before the refusals,
    // 4000.
    editor.SelectionChanged(0); // Aardwolf
    CWorld* zork = doc.FindWorld("Zork", 0);
    EXPECT_EQ(zork->m_port, 4000);
    EXPECT_EQ(zork->m_host, "other.host");
}

TEST_F(WorldList, NewWorldsPortZeroIsRefusedAtTheNextTake) {
    prompts.answers = {"Fresh"};
    editor.Open(0);
    ASSERT_TRUE(editor.Add());
    // A new world starts at port 0, and the range check rejects it as soon as the fields are taken
    // with "0".
    EXPECT_FALSE(type("fresh.host", "0"));
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"Please enter an integer between 1 and 65535."});
}

TEST_F(WorldList, DeleteAsksThenClearsAndKeepsTheRecordForItsHolders) {
    editor.Open(1);
    // The window holds its own shared_ptr, so the record outlives its removal from the document
    // and stays unchanged.
    std::shared_ptr<CWorld> heldByWindow = editor.FindWorld("Zork");
    // The first question is answered no and the second yes. Each Delete that asks uses one answer.
    ui.answers = {false, true};
    EXPECT_FALSE(editor.Delete());
    EXPECT_EQ(doc.GetWorldCount(), 2);
    EXPECT_TRUE(editor.Delete());
    EXPECT_EQ(ui.questions,
              (std::vector<std::string>{"Delete world Zork ?", "Delete world Zork ?"}));
    EXPECT_EQ(doc.GetWorldCount(), 1);
    EXPECT_EQ(doc.FindWorld("Zork", 0), nullptr);
    EXPECT_EQ(heldByWindow->m_host, "zork.example");
    EXPECT_EQ(editor.m_fields.selected, "");
    EXPECT_EQ(editor.m_fields.aliasSet, "Default");
    // After the delete nothing is selected, so the set fields fall back to "Default" and
    // SelectedLine is -1.
    EXPECT_EQ(editor.SelectedLine(), -1);
    // Nothing selected now: Delete does nothing, and closing returns no world.
    EXPECT_FALSE(editor.Delete());
    // No selection means no question is asked, so the count stays at two.
    EXPECT_EQ(ui.questions.size(), 2u);
    int stored = 1;
    EXPECT_EQ(editor.Finish(editor.SelectedLine(), stored), nullptr);
    EXPECT_EQ(stored, -1) << "the next opening selects nothing either";
}

TEST_F(WorldList, RenameRefusesAnyTakenNameIncludingItsOwn) {
    struct Case {
        std::optional<std::string> typed;
        const char* name; // of the world afterwards
        const char* message;
    };
    const char* taken = "That world name already exists, choose another name.";
    // A new name that differs from the world's own name only in case is also refused, not treated
    // as no change.
    const Case cases[] = {{"Frotz", "Frotz", nullptr},
                          {"ZORK", "Zork", taken},
                          {"aardwolf", "Zork", taken},
                          {"", "Zork", nullptr},
                          {std::nullopt, "Zork", nullptr}};
    const std::shared_ptr<CWorld> zork = doc.m_worlds[0];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or("<cancel>"));
        // The first case renames the shared record, so each case restores the name before opening
        // again.
        zork->m_name = "Zork";
        ui.messages.clear();
        prompts.renamed.clear();
        prompts.answers = {c.typed};
        editor.Open(1);
        editor.Rename();
        // Each rename offers the current name to the prompt, which records it in renamed.
        EXPECT_EQ(prompts.renamed, std::vector<std::string>{"Zork"});
        EXPECT_EQ(zork->m_name, c.name);
        EXPECT_EQ(editor.m_fields.selected, c.name);
        EXPECT_EQ(ui.messages,
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST_F(WorldList, ActionsNeedingAWorldSayWhenNoneIsSelected) {
    editor.Open(5);
    EXPECT_FALSE(editor.Rename());
    EXPECT_EQ(editor.BeginChangeSet(), nullptr);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Select a world to rename, first.",
                                                     "Select a world first."}));
    EXPECT_TRUE(prompts.renamed.empty());
}

TEST_F(WorldList, ChangeSetTakesTheManagersSelection) {
    doc.m_macroSets.Add(doc.m_macroSets.MakeSet("Combat"));
    editor.Open(1);
    ASSERT_TRUE(type("typed.host", "4001"));
    // BeginChangeSet takes the typed fields into the world first, so the set manager sees the host
    // just typed.
    auto world = editor.BeginChangeSet();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->m_host, "typed.host");

    // A named selection from the manager becomes both the world's set and the shown field.
    editor.EndChangeSet(*world, SetKind::Macro, "Combat");
    EXPECT_EQ(world->m_macroSet, "Combat");
    EXPECT_EQ(editor.m_fields.macroSet, "Combat");
    // Closed with nothing selected: the world keeps a set that exists.
    editor.EndChangeSet(*world, SetKind::Macro, "");
    EXPECT_EQ(world->m_macroSet, "Combat");
    // The set manager deleted the set and reset the world meanwhile.
    world->m_macroSet = "Default";
    editor.EndChangeSet(*world, SetKind::Macro, "Default");
    EXPECT_EQ(editor.m_fields.macroSet, "Default");
}

TEST_F(WorldList, FinishStoresTheLineAndReturnsTheWorld) {
    editor.Open(0);
    ASSERT_TRUE(type("h", "1234"));
    int stored = -5;
    auto chosen = editor.Finish(0, stored);
    EXPECT_EQ(stored, 0);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->m_name, "Aardwolf");
    EXPECT_EQ(chosen->m_port, 1234);
    EXPECT_EQ(chosen, doc.m_worlds[1]);
}

// The line remembered for the next opening is the one left selected, and a
// cleared selection is remembered as none; only a list without lines keeps
// what was remembered before.
TEST_F(WorldList, FinishRemembersTheLineLeftOrThatNoneWas) {
    struct Case {
        const char* what;
        bool withWorlds;
        int listLine;
        int stored;
    };
    const Case cases[] = {{"line chosen", true, 1, 1},
                          {"selection cleared", true, -1, -1},
                          {"no lines at all", false, -1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMudDoc d{CMudDoc::Environment{&ui, {}, {}}};
        if (c.withWorlds)
            d.m_worlds = doc.m_worlds;
        WorldListEditor e(d, ui, prompts);
        e.Open(3);
        int stored = 3;
        e.Finish(c.listLine, stored);
        EXPECT_EQ(stored, c.stored);
        WorldListEditor next(d, ui, prompts);
        next.Open(stored);
        EXPECT_EQ(next.SelectedLine(), c.listLine);
    }
}

// With nothing selected there is no world to take a port into, so even "0" and "junk" pass without
// a message.
TEST_F(WorldList, NoWorldSelectedRefusesNoPort) {
    editor.Open(0);
    ui.answers = {true};
    ASSERT_TRUE(editor.Delete());
    EXPECT_TRUE(type("", "0"));
    EXPECT_TRUE(type("", "junk"));
    EXPECT_TRUE(ui.messages.empty());
}

// Older world lists may hold two worlds of one name (a host added from the
// command line twice). Every action works on the world of the line chosen,
// never on the first world that carries its name.
TEST_F(WorldList, WorldsOfOneNameAreKeptApartByTheirLine) {
    // Two worlds sharing one name are added after the fixture's two, at document indices 2 and 3.
    add("localhost", "first.example", 4000);
    add("localhost", "second.example", 5000);
    const auto first = doc.m_worlds[2];
    const auto second = doc.m_worlds[3];
    // Equal names keep the document's order.
    ASSERT_EQ(editor.ListNames(),
              (std::vector<std::string>{"Aardwolf", "localhost", "localhost", "Zork"}));

    editor.Open(2);
    EXPECT_EQ(editor.m_fields.port, 5000);
    EXPECT_EQ(editor.SelectedLine(), 2);
    ASSERT_TRUE(type("typed.example", "6000"));
    editor.SelectionChanged(1);
    EXPECT_EQ(second->m_port, 6000);
    EXPECT_EQ(second->m_host, "typed.example");
    EXPECT_EQ(first->m_port, 4000);
    EXPECT_EQ(editor.m_fields.host, "first.example");

    editor.SelectionChanged(2);
    prompts.answers = {"elsewhere"};
    ASSERT_TRUE(editor.Rename());
    EXPECT_EQ(second->m_name, "elsewhere");
    EXPECT_EQ(first->m_name, "localhost");

    second->m_name = "localhost";
    editor.SelectionChanged(2);
    ui.answers = {true};
    ASSERT_TRUE(editor.Delete());
    ASSERT_EQ(doc.GetWorldCount(), 3);
    // The survivor of the pair is the first one, now at document index 2.
    EXPECT_EQ(doc.m_worlds[2], first);

    add("localhost", "third.example", 7000);
    editor.SelectionChanged(2);
    int stored = 0;
    EXPECT_EQ(editor.Finish(2, stored), doc.m_worlds[3]);
    EXPECT_EQ(stored, 2);
}

// The world of the window the dialog was asked from wins over the line
// remembered; a world the document no longer holds does not count.
TEST_F(WorldList, OpensOnThePreferredWorld) {
    add("Zork", "zork2.example", 4001);
    const auto secondZork = doc.m_worlds[2];
    const CWorld gone;
    struct Case {
        const char* what;
        const CWorld* preferred;
        int stored;
        const char* host;
        int line;
    };
    const Case cases[] = {{"window's world", secondZork.get(), 0, "zork2.example", 2},
                          {"no window world", nullptr, 1, "zork.example", 1},
                          {"world not in the list", &gone, 0, "aard.example", 0},
                          {"neither", nullptr, 9, "", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorldListEditor e(doc, ui, prompts);
        e.Open(c.stored, c.preferred);
        EXPECT_EQ(e.m_fields.host, c.host);
        EXPECT_EQ(e.SelectedLine(), c.line);
    }
}
