#include "FakeNamePrompts.h"
#include "FakeUserInterface.h"

#include "editors/SetManager.h"
#include "model/Rules.h"
#include "model/SetList.h"
#include "model/Trigger.h"
#include "model/World.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<CWorld> world(const std::string& name, const std::string& aliasSet) {
    auto w = std::make_shared<CWorld>();
    w->m_name = name;
    w->m_aliasSet = aliasSet;
    return w;
}

class SetManagerFixture : public ::testing::Test {
protected:
    SetManagerFixture() {
        auto def = std::make_shared<CAliasArray>("Default");
        auto combat = std::make_shared<CAliasArray>("Combat");
        combat->Add(std::make_unique<CAlias>("k", "kill"));
        aliases.Add(def);
        aliases.Add(combat);
        worlds = {world("Alpha", "Combat"), world("Beta", "Default"), world("Gamma", "Combat"),
                  world("Delta", "combat")};
    }
    SetManager manager() { return SetManager(aliases, SetKind::Alias, &worlds, ui, prompts); }

    CSetList aliases{CAliasArray::classCAliasArray};
    std::vector<std::shared_ptr<CWorld>> worlds;
    FakeUserInterface ui;
    FakeNamePrompts prompts;
};

} // namespace

TEST_F(SetManagerFixture, NewSetOfEachKind) {
    struct Case {
        SetKind kind;
        const ClassRecord* list;
        const char* prompt;
        int items;
    };
    const Case cases[] = {
        {SetKind::Trigger, &CTriggerArray::classCTriggerArray,
         "Enter a name for the new trigger set", 0},
        {SetKind::Macro, &CMacroArray::classCMacroArray, "Enter a name for the new Macro set", 10},
        {SetKind::Alias, &CAliasArray::classCAliasArray, "Enter a name for the new Alias set", 0},
        {SetKind::SpeedWalk, &CSpeedWalkArray::classCSpeedWalkArray,
         "Enter a name for the new SpeedWalk set", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        CSetList sets(*c.list);
        FakeUserInterface u;
        FakeNamePrompts p;
        p.answers = {"Fresh"};
        SetManager m(sets, c.kind, nullptr, u, p);
        ASSERT_TRUE(m.New());
        EXPECT_EQ(p.prompts, std::vector<std::string>{c.prompt});
        EXPECT_EQ(m.m_selected, "Fresh");
        auto* set = sets.FindSet("Fresh");
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(&set->GetRuntimeClass(), c.list);
        ASSERT_EQ(set->GetCount(), c.items);
        for (int i = 0; i < c.items; ++i) {
            EXPECT_EQ(set->GetAt(i)->GetName(), "F" + std::to_string(i + 1));
            EXPECT_EQ(static_cast<CMacro*>(set->GetAt(i))->m_text, "");
        }
    }
}

TEST_F(SetManagerFixture, NewAndCopyRefuseTakenOrEmptyNames) {
    struct Case {
        bool copy;
        std::optional<std::string> typed;
        const char* message; // null: no message
    };
    const char* taken = "A set with that name already exists, please choose another name.";
    const char* empty = "You must give a name to a set. Operation aborted.";
    const Case cases[] = {
        {false, "combat", taken},       {false, "DEFAULT", taken}, {false, "", empty},
        {false, std::nullopt, nullptr}, {true, "COMBAT", taken},   {true, "", empty},
        {true, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or("<cancel>"));
        ui.messages.clear();
        prompts.answers = {c.typed};
        auto m = manager();
        m.m_selected = "Combat";
        EXPECT_FALSE(c.copy ? m.Copy() : m.New());
        EXPECT_EQ(aliases.GetCount(), 2);
        EXPECT_EQ(ui.messages,
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(m.m_selected, "Combat");
    }
}

TEST_F(SetManagerFixture, CopyIsDeepAndIndependent) {
    prompts.answers = {"Combat2"};
    auto m = manager();
    m.m_selected = "Combat";
    ASSERT_TRUE(m.Copy());
    EXPECT_EQ(prompts.prompts,
              std::vector<std::string>{"Enter a name for the set you are copying to."});
    EXPECT_EQ(m.m_selected, "Combat2");
    auto* copy = static_cast<CAliasArray*>(aliases.FindSet("Combat2"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->GetRuntimeClass(), &CAliasArray::classCAliasArray);
    ASSERT_EQ(copy->GetCount(), 1);
    copy->GetAlias(0)->m_text = "changed";
    copy->Add(std::make_unique<CAlias>("x", "y"));
    auto* source = static_cast<CAliasArray*>(aliases.FindSet("Combat"));
    ASSERT_EQ(source->GetCount(), 1);
    EXPECT_EQ(source->GetAlias(0)->m_text, "kill");
    EXPECT_EQ(m.ListNames(), (std::vector<std::string>{"Combat", "Combat2", "Default"}));
}

TEST_F(SetManagerFixture, NothingSelectedMessages) {
    auto m = manager();
    EXPECT_EQ(m.EditTarget(), nullptr);
    EXPECT_FALSE(m.Copy());
    EXPECT_FALSE(m.Delete());
    EXPECT_FALSE(m.Ok());
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"Select An Alias set, then select edit.",
                                        "Please select a set to copy first.",
                                        "Please select a set to delete first.",
                                        "You must select a set before exiting this dialog."}));
    EXPECT_TRUE(prompts.prompts.empty());
    m.m_selected = "combat";
    EXPECT_EQ(m.EditTarget(), aliases.FindSet("Combat"));
    EXPECT_TRUE(m.Ok());
}

TEST_F(SetManagerFixture, DeleteListsUsersAndResetsThemToDefault) {
    auto m = manager();
    m.m_selected = "Combat";
    ui.answers = {false, true};
    EXPECT_FALSE(m.Delete());
    EXPECT_NE(aliases.FindSet("Combat"), nullptr);
    EXPECT_EQ(worlds[0]->m_aliasSet, "Combat");

    EXPECT_TRUE(m.Delete());
    const std::string question =
        "The following worlds are using this list, and will be set to \n'default' if you delete "
        "this list.\n\nAlpha\nGamma\n\nDelete set Combat ?";
    EXPECT_EQ(ui.questions, (std::vector<std::string>{question, question}));
    EXPECT_EQ(aliases.FindSet("Combat"), nullptr);
    EXPECT_EQ(m.m_selected, "Default");
    EXPECT_EQ(worlds[0]->m_aliasSet, "Default");
    EXPECT_EQ(worlds[2]->m_aliasSet, "Default");
    // Only the exact name is a user of the set.
    EXPECT_EQ(worlds[3]->m_aliasSet, "combat");
    EXPECT_EQ(m.ListNames(), std::vector<std::string>{"Default"});
}

TEST_F(SetManagerFixture, DeleteOfUnusedSetAsksOnlyTheName) {
    aliases.Add(std::make_shared<CAliasArray>("Spare"));
    auto m = manager();
    m.m_selected = "Spare";
    EXPECT_TRUE(m.Delete());
    EXPECT_EQ(ui.questions, std::vector<std::string>{"Delete set Spare ?"});
}

TEST_F(SetManagerFixture, DefaultIsNeverDeleted) {
    for (const char* name : {"Default", "default"}) {
        SCOPED_TRACE(name);
        ui.messages.clear();
        auto m = manager();
        m.m_selected = name;
        EXPECT_FALSE(m.Delete());
        EXPECT_EQ(ui.messages, std::vector<std::string>{"You cannot delete the default set."});
        EXPECT_TRUE(ui.questions.empty());
        EXPECT_NE(aliases.FindSet("Default"), nullptr);
    }
}

TEST_F(SetManagerFixture, DeleteRemovesTheLinePickedAmongCaseTwins) {
    // A file can hold "combat" beside "Combat"; the line picked goes.
    aliases.Add(std::make_shared<CAliasArray>("combat"));
    auto m = manager();
    m.m_selected = "combat";
    EXPECT_TRUE(m.Delete());
    EXPECT_EQ(m.ListNames(), (std::vector<std::string>{"Combat", "Default"}));
    EXPECT_EQ(aliases.FindSet("Combat")->GetCount(), 1);
    EXPECT_EQ(worlds[3]->m_aliasSet, "Default");
    EXPECT_EQ(worlds[0]->m_aliasSet, "Combat");
}
